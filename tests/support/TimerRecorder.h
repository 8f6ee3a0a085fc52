// The redraw timers the hosts arm and kill, recorded on their way to Windows: installed
// into the hosts' one table of timer calls before any host exists.
#pragma once

#include <windows.h>

#include <vector>

struct TimerCall {
    bool     arm;       // SetTimer, else KillTimer
    HWND     wind;
    UINT_PTR id;
    UINT     period;    // SetTimer only
    BOOL     ok;        // SetTimer gave an id / KillTimer found the timer
};

// Puts the recording calls into the hosts' table (once per process is enough).
void InstallTimerRecorder();

// Every SetTimer/KillTimer of the hosts since the last clear.
std::vector<TimerCall>& TimerCalls();
