// Interface of the fake QuickTime.qts, the media library of the iTunes stand-in and the
// tests: the six media-library calls the hosts make, each recorded, with handles a test
// (or the stand-in) creates. Its GlobalToLocal subtracts an origin the
// test sets, so a converted point shows which way it was converted. Tests include this
// header and bind the module with FakeQTML::Bind (after the host loaded it, or first).
#pragma once

#include <windows.h>
#include <string>
#include <vector>

#include "BFToolbox.h"
#include "DoubleLibrary.h"

enum : long {
    kFQT_HLock = 1,
    kFQT_HUnlock,
    kFQT_GetHandleSize,   // result = the size answered
    kFQT_DisposeHandle,
    kFQT_MacSetPort,      // port
    kFQT_GlobalToLocal    // in = the point given, out = the point handed back
};

struct FQT_Call {
    long   entry;
    Handle handle;
    void*  port;
    Point  in;
    Point  out;
    long   result;
};

struct FakeQTML : doubles::DoubleLibrary {
    void (*Reset)() = nullptr;                        // log, origin and every handle
    int (*CallCount)() = nullptr;
    bool (*GetCall)(int inIndex, FQT_Call* outCall) = nullptr;
    void (*SetLocalOrigin)(short inH, short inV) = nullptr;   // GlobalToLocal subtracts it
    // A handle holding a copy of the bytes, as the player would hand out; up to 64 live.
    Handle (*NewHandle)(const void* inData, long inSize) = nullptr;
    // Lock count, and whether DisposeHandle freed it; false for a handle it never made.
    bool (*HandleState)(Handle inHandle, long* outLocks, bool* outDisposed) = nullptr;
    int (*LiveHandles)() = nullptr;                   // made and not yet disposed

    // Binds the module at a build path (Unix paths are reached through Wine's drive Z:).
    bool Bind(const char* inBuildPath) { return BindModule(LoadLibraryW(doubles::NativePath(inBuildPath).c_str())); }

    bool BindModule(HMODULE inLib)
    {
        lib = inLib;
        return lib != nullptr && Resolve(Reset, "FQT_Reset") && Resolve(CallCount, "FQT_CallCount") &&
               Resolve(GetCall, "FQT_GetCall") && Resolve(SetLocalOrigin, "FQT_SetLocalOrigin") &&
               Resolve(NewHandle, "FQT_NewHandle") && Resolve(HandleState, "FQT_HandleState") &&
               Resolve(LiveHandles, "FQT_LiveHandles");
    }

    std::vector<FQT_Call> Calls() const { return ReadLog(GetCall); }

    // The folder the DLL lies in, in Windows form: what QTSysDir must name.
    static std::wstring FolderOf(const char* inBuildPath)
    {
        std::wstring path = doubles::NativePath(inBuildPath);
        return path.substr(0, path.find_last_of(L'\\'));
    }
};
