// The window timers both player hosts pace their frames with: one table of the two
// Windows calls that arm and kill them, and the period a frame delay asks for. Each host
// keeps its own identifiers and slack (the time it adds to the engine's delay).
#pragma once

#include <windows.h>

// SetTimer/KillTimer unless a test installs recording wrappers (once, before any host
// exists).
struct BFWindowTimerFuncs {
    UINT_PTR (WINAPI* mSetTimer)(HWND, UINT_PTR, UINT, TIMERPROC);
    BOOL (WINAPI* mKillTimer)(HWND, UINT_PTR);
};

class BFRedrawTimer {
public:
    static BFWindowTimerFuncs sFuncs;

    // Arms timer inID of the window, or re-arms it (replacing the running one); whether
    // Windows took it.
    static bool Arm(HWND inWind, UINT_PTR inID, UINT inPeriod, TIMERPROC inProc)
    {
        return sFuncs.mSetTimer(inWind, inID, inPeriod, inProc) != 0;
    }
    static void Kill(HWND inWind, UINT_PTR inID) { sFuncs.mKillTimer(inWind, inID); }

    // A timer's period for a frame delay plus slack, within what a timer takes: a delay
    // far below zero asks for the next frame at once (0, which Windows raises to its
    // minimum) rather than for a period that wraps round to weeks.
    static UINT Period(long inDelay, long inSlack);
};
