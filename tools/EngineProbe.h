// Watches the engine from between a plug-in and whatever engine it loads, so the
// stand-ins can report what the engine really got with any engine: the plug-in's
// GetProcAddress import is swapped, and the engine's table it binds is a copy whose
// CreateInstance, SetPort, Render and Command words (and the host's call-back) are
// wrappers that take figures and pass every call through unchanged.
// One probe per process; everything runs on the player's thread.
#pragma once

#include <windows.h>

#include "BFVisualAPI.h"

struct EngineFigures {
    char          engineName[128];     // the engine's display name ("" before binding)
    char          hostDesc[256];       // the description the plug-in gave CreateInstance
    long          instances;           // CreateInstance calls that made one
    long          ports;               // SetPort calls
    unsigned long portFlags;           // of the last one
    bool          portHasRect;
    BFRect        portRect;

    long          frames;              // RenderFcn calls
    DWORD         firstFrameMS, lastFrameMS;   // timeGetTime at their starts
    DWORD         minGapMS, maxGapMS;
    double        drawMSSum, drawMSMax;        // time spent inside RenderFcn
    long          lastDelay;           // RenderFcn's last answer
    double        delaySum;

    long          soundFrames;         // "GetS" answered with samples
    long          waveCount, spectrumCount;    // of the last one
    double        rmsSum, rmsMin, rmsMax, peak;
    double        spectrumMeanSum;
    double        spectrumSum[16];     // first 16 values, summed over frames
    long          emptySound;          // "GetS" answered with no samples

    long          tracks;              // "Trck" messages
    BFTrackInfo   lastTrack;
    long          coverAsks, coverGiven, coverBack;   // "GArt", "GArt" answered 0, "RArt"
    long          coverSize;           // bytes of the last picture lent
};

namespace EngineProbe {

// Swaps inPlugin's GetProcAddress import. False when the module imports none.
bool Attach(HMODULE inPlugin);
// Figures so far, and a fresh start.
const EngineFigures& Figures();
void Reset();

}  // namespace EngineProbe
