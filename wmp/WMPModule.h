// The COM server's module state: the library's own handle and path, and the module lock
// count that DllCanUnloadNow answers from. Effects objects, LockServer and references to
// the class object each hold one lock.
#pragma once

#include <windows.h>

class WMPModule {
public:
    // Library entry point: process attach and detach.
    static void Init(HINSTANCE inInstance);
    static void End();

    static HINSTANCE Handle() { return sInstance; }
    // The library file's full path into outPath (inCapacity units); false when it does
    // not fit or cannot be read.
    static bool Path(wchar_t* outPath, DWORD inCapacity);

    static void Lock();
    static void Unlock();
    static long LockCount();

private:
    static HINSTANCE     sInstance;
    static volatile LONG sLockCount;
};
