#include "PLFramePacer.h"

#include <windows.h>

PLFramePacer::PLFramePacer()
    : mFrequency(1000), mUseCounter(false), mStart(0), mNextDue(0)
{
    LARGE_INTEGER freq;
    if (QueryPerformanceFrequency(&freq) && freq.QuadPart >= 1000) {
        mFrequency = freq.QuadPart;
        mUseCounter = true;
    }
    mStart = Ticks();
}

int64_t PLFramePacer::Ticks() const
{
    LARGE_INTEGER now;
    if (mUseCounter && QueryPerformanceCounter(&now))
        return now.QuadPart;
    return (int64_t)GetTickCount();   // milliseconds, when there is no counter
}

double PLFramePacer::Now() const
{
    return (double)(Ticks() - mStart) / (double)mFrequency;
}

void PLFramePacer::FrameStarted()
{
    int64_t period = mFrequency / kFramesPerSecond;
    int64_t now = Ticks();
    if (mNextDue == 0 || now - mNextDue > period)
        mNextDue = now;   // first frame, or more than a frame late: a fresh schedule
    // A frame asked for early (a host on its own clock) keeps the due time it came before.
    int64_t tolerance = mFrequency / 1000;
    if (now >= mNextDue - tolerance)
        mNextDue += period;
}

long PLFramePacer::MillisecondsLeft() const
{
    int64_t left = mNextDue - Ticks();
    if (left <= 0)
        return 0;
    // Rounded up: a host that waits exactly this long finds the frame due.
    return (long)((left * 1000 + mFrequency - 1) / mFrequency);
}
