/*
 * Keeps one process-wide list and two wrappers that pass each timer call on to Windows and append
 * its arguments and outcome.
 */
#include "TimerRecorder.h"

#include "BFRedrawTimer.h"

namespace {

std::vector<TimerCall> sTimerCalls;

UINT_PTR WINAPI RecordSetTimer(HWND inWind, UINT_PTR inID, UINT inPeriod, TIMERPROC inProc)
{
    UINT_PTR made = SetTimer(inWind, inID, inPeriod, inProc);
    // Stored after the real call, as ok needs its result; id is the one asked for.
    sTimerCalls.push_back({ true, inWind, inID, inPeriod, made != 0 });
    return made;
}

BOOL WINAPI RecordKillTimer(HWND inWind, UINT_PTR inID)
{
    BOOL killed = KillTimer(inWind, inID);
    sTimerCalls.push_back({ false, inWind, inID, 0, killed });
    return killed;
}

}  // namespace

void InstallTimerRecorder()
{
    BFRedrawTimer::sFuncs.mSetTimer = RecordSetTimer;
    BFRedrawTimer::sFuncs.mKillTimer = RecordKillTimer;
}

std::vector<TimerCall>& TimerCalls()
{
    return sTimerCalls;
}
