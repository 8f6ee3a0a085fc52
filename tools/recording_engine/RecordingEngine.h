// Interface of RecordingEngine.dll, a visual engine that draws nothing: it records every
// call it gets, answers with scripted frame delays and command results, and calls back
// into its host when asked. The tests and the stand-ins' "--engine recording" include
// this header and bind the DLL with RecordingEngine::Bind (LoadLibrary + GetProcAddress).
//
// The log lives in the loaded module: a test reaches the copy its host loaded by binding
// the same file (LoadLibraryW of that path gives the same module). After ShareLog(true) it
// lives in a section every engine loaded from then on shares, of either architecture: a
// test reaches a 32-bit engine in a bridge process by binding the engine of its own build.
// EngineDesc's display name is "Recording Engine" unless a test sets another with
// SetDisplayName.
#pragma once

#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"

// Which entry point a log entry records.
enum : long {
    kREC_GetAPI = 1,        // GetBFVisualAPI: arg1 = version, result
    kREC_ReleaseAPI,        // ReleaseBFVisualAPI: arg1 = table address
    kREC_CreateInstance,    // instance made (null when scripted to fail), hostRef, hostDesc
    kREC_ReleaseInstance,
    kREC_SetPort,           // port, hasRect/rect, flags
    kREC_StopOutput,
    kREC_Render,            // flags, arg1 = reserved argument, result = delay returned
    kREC_Command,           // message, arg1, arg2, result; track when message is "Trck"
    kREC_Callback           // a call the engine made to its host: message = request code,
                            // arg1/arg2 as sent, result = host's answer, after = record after
};

// How a scripted call-back builds its first argument.
enum : long {
    kREC_ArgValue = 0,      // arg1 as given (0 gives a null record)
    kREC_ArgSoundParams,    // an engine-owned BF_GetSoundData_Params with the script's sound fields
    kREC_ArgImageRef,       // the engine-owned BFImageRef (zeroed before a "GArt", kept for "RArt")
    kREC_ArgFullscreenRes,  // an engine-owned BFFullscreenRes with the script's res
    kREC_ArgPlayState       // an engine-owned long, set to kREC_Unset before the call
};

const long kREC_Unset = 0x7EADBEEF;
const int kREC_MaxSamples = 1024;   // capacity of the engine's sound buffers

struct REC_Script {
    long            duringEntry;     // kREC_Render, kREC_Command, kREC_SetPort, kREC_CreateInstance ...
    long            code;            // request code ("GetS", "FSPr", ..., or anything)
    long            argKind;
    intptr_t        arg1;            // for kREC_ArgValue
    intptr_t        arg2;
    int             repeat;          // 0: fire once; nonzero: on every such call
    // kREC_ArgSoundParams: capacities are clipped to kREC_MaxSamples.
    long            waveformCapacity;
    float           waveformScale;
    long            spectrumCapacity;
    long            binsPerValue;
    long            firstBin;
    BFFullscreenRes res;             // kREC_ArgFullscreenRes
};

struct REC_Call {
    long          entry;
    BFInstanceRef instance;
    bool          knownInstance;     // instance was made by CreateInstance and not released
    void*         port;
    bool          hasRect;
    BFRect        rect;
    unsigned long flags;
    long          message;
    intptr_t      arg1;              // pointer-sized: "Trck" passes an address
    intptr_t      arg2;
    long          result;
    void*         hostRef;           // kREC_CreateInstance
    char          hostDesc[256];     // kREC_CreateInstance, cut to 255 bytes
    BFTrackInfo   track;             // kREC_Command with "Trck" (zero otherwise)
    union {                          // kREC_Callback: the record after the host answered
        BF_GetSoundData_Params sound;
        BFImageRef             image;
        BFFullscreenRes        res;
        long                   playState;
    } after;
};

// The DLL's exported test interface, bound by name.
struct RecordingEngine : doubles::DoubleLibrary {
    BFGetVisualAPIProc GetAPI = nullptr;
    BFReleaseVisualAPIProc ReleaseAPI = nullptr;
    void (*Reset)() = nullptr;                           // log, scripts, instances, results
    int (*CallCount)() = nullptr;
    bool (*GetCall)(int inIndex, REC_Call* outCall) = nullptr;
    void (*SetFrameDelays)(const long* inDelays, int inCount) = nullptr;  // last one repeats
    void (*SetCommandResult)(long inResult) = nullptr;   // CommandFcn's answer, default 0
    void (*SetCreateFails)(bool inFails) = nullptr;
    void (*SetGetAPIResult)(long inResult, bool inGiveTable) = nullptr;  // default 0, table
    void (*SetDisplayName)(const char* inName) = nullptr;                 // null: default
    void (*AddScript)(const REC_Script* inScript) = nullptr;             // up to 32
    int (*LiveInstances)() = nullptr;
    int (*TablesOut)() = nullptr;                        // GetBFVisualAPI minus releases
    // Waveform and spectrum floats of the last "GetS", up to inMax each; returns the counts.
    void (*LastSoundData)(float* outWave, float* outSpectrum, int inMax, long* outWaveCount,
                          long* outSpecCount) = nullptr;
    // The last picture a "GArt" was lent: its first bytes (up to inMax, at most 4096) as the
    // engine read them; returns its size (0: none since Reset).
    long (*LastPicture)(void* outBytes, long inMax) = nullptr;

    // Binds the DLL at a build path (Unix paths are reached through Wine's drive Z:).
    bool Bind(const char* inBuildPath)
    {
        lib = LoadLibraryW(doubles::NativePath(inBuildPath).c_str());
        if (lib == nullptr)
            return false;
        return Resolve(GetAPI, "GetBFVisualAPI") && Resolve(ReleaseAPI, "ReleaseBFVisualAPI") &&
               Resolve(Reset, "REC_Reset") && Resolve(CallCount, "REC_CallCount") &&
               Resolve(GetCall, "REC_GetCall") && Resolve(SetFrameDelays, "REC_SetFrameDelays") &&
               Resolve(SetCommandResult, "REC_SetCommandResult") &&
               Resolve(SetCreateFails, "REC_SetCreateFails") &&
               Resolve(SetGetAPIResult, "REC_SetGetAPIResult") &&
               Resolve(SetDisplayName, "REC_SetDisplayName") && Resolve(AddScript, "REC_AddScript") &&
               Resolve(LiveInstances, "REC_LiveInstances") && Resolve(TablesOut, "REC_TablesOut") &&
               Resolve(LastSoundData, "REC_LastSoundData") && Resolve(LastPicture, "REC_LastPicture");
    }

    // The last picture lent, whole when it fits the engine's copy.
    std::string LastPictureBytes() const
    {
        std::string bytes(4096, '\0');
        long size = LastPicture(&bytes[0], (long)bytes.size());
        bytes.resize(size < (long)bytes.size() ? (size_t)size : bytes.size());
        return bytes;
    }

    // Makes the engines this process loads from now on, and those of the processes it
    // starts (a bridge running the engine of the other architecture), keep one log in a
    // section named after this process; false: each module keeps its own again.
    static void ShareLog(bool inShare)
    {
        char name[64];
        snprintf(name, sizeof(name), "Local\\PolarRecordingEngine-%lu", (unsigned long)GetCurrentProcessId());
        SetEnvironmentVariableA("REC_SHARED_STATE", inShare ? name : nullptr);
    }

    // Scripts a "GetS" during every frame the engine draws: waveform scale 1, spectrum
    // from bin 0, with these capacities.
    void AskSoundEveryFrame(long inWaveformCapacity, long inSpectrumCapacity, long inBinsPerValue) const
    {
        REC_Script script = {};
        script.duringEntry = kREC_Render;
        script.code = kBFReq_GetSoundData;
        script.argKind = kREC_ArgSoundParams;
        script.repeat = 1;
        script.waveformCapacity = inWaveformCapacity;
        script.waveformScale = 1.0f;
        script.spectrumCapacity = inSpectrumCapacity;
        script.binsPerValue = inBinsPerValue;
        AddScript(&script);
    }

    // The logged calls of one entry point (0: every call), in order.
    std::vector<REC_Call> Calls(long inEntry = 0) const
    {
        std::vector<REC_Call> out;
        for (const REC_Call& call : ReadLog(GetCall))
            if (inEntry == 0 || call.entry == inEntry)
                out.push_back(call);
        return out;
    }
};
