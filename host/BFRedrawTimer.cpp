/*
 * Sums delay and slack in 64 bits, so nothing overflows before the clamp to 0 through
 * USER_TIMER_MAXIMUM.
 */
#include "BFRedrawTimer.h"

BFWindowTimerFuncs BFRedrawTimer::sFuncs = { SetTimer, KillTimer };

UINT BFRedrawTimer::Period(long inDelay, long inSlack)
{
    long long period = (long long)inDelay + inSlack;
    if (period < 0)
        period = 0;
    if (period > USER_TIMER_MAXIMUM)
        period = USER_TIMER_MAXIMUM;
    return (UINT)period;
}
