// The few media-library calls the hosts need (handles of cover art, event positions),
// bound at run time from an installed QuickTime.qts. Found through the folder the
// library registers as QTSysDir; every call is safe, and does nothing, when it is absent.
#pragma once

#include "BFToolbox.h"

class BFQuickTime {
public:
    // Loads the library on the first call (later calls reuse the outcome).
    static bool Available();

    static void HLock(Handle inHandle);
    static void HUnlock(Handle inHandle);
    static long GetHandleSize(Handle inHandle);   // 0 when absent or for a null handle
    static void DisposeHandle(Handle inHandle);
    static void MacSetPort(GrafPtr inPort);
    // False (point untouched) when the library is absent.
    static bool GlobalToLocal(Point* ioPoint);

    // Frees the library; the next call searches again. For unload and for tests.
    static void Release();
};
