// Harness interface of NullEngine.dll: an engine that draws nothing, asks its host for
// sound data a set number of times per frame and answers either a fixed frame delay or
// the measured time left until the next frame of a fixed rate is due. It keeps no log,
// so what a harness times is the host's own cost. Bound with NullEngine::Bind.
#pragma once

#include <windows.h>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"

struct NullEngine : doubles::DoubleLibrary {
    void (*Reset)() = nullptr;                  // counters, delay 0, one "GetS" per frame
    void (*SetDelay)(long inMS) = nullptr;      // every frame answers this delay
    void (*SetPace)(long inFPS) = nullptr;      // frames due at this rate, measured
    void (*SetSoundRequests)(long inCount) = nullptr;
    long (*Renders)() = nullptr;                // RenderFcn calls since Reset
    // QueryPerformanceCounter value when the first instance since Reset was made; 0 = none.
    long long (*FirstInstanceTicks)() = nullptr;

    bool Bind(const wchar_t* inPath)
    {
        lib = LoadLibraryW(inPath);
        return lib != nullptr && Resolve(Reset, "NE_Reset") && Resolve(SetDelay, "NE_SetDelay") &&
               Resolve(SetPace, "NE_SetPace") && Resolve(SetSoundRequests, "NE_SetSoundRequests") &&
               Resolve(Renders, "NE_Renders") && Resolve(FirstInstanceTicks, "NE_FirstInstanceTicks");
    }
};
