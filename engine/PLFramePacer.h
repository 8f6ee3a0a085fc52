// Frame pacing at 60 frames per second, measured with the performance counter. Each
// frame's due time follows the previous one by exactly one period, so a host that
// adds its own slack to the delay it is given is caught up by shorter delays; a host
// that fell more than a frame behind starts a fresh schedule rather than bursting.
#pragma once

#include <stdint.h>

class PLFramePacer {
public:
    static constexpr int kFramesPerSecond = 60;

    PLFramePacer();

    // Seconds since the pacer was made (the animation clock).
    double Now() const;
    // Books the frame being drawn now; call once per frame, before drawing.
    void FrameStarted();
    // Milliseconds from now until the next frame is due (rounded up), 0 when overdue.
    long MillisecondsLeft() const;

private:
    int64_t Ticks() const;

    int64_t mFrequency;   // ticks per second
    bool    mUseCounter;  // else GetTickCount milliseconds
    int64_t mStart;
    int64_t mNextDue;     // ticks; 0 until the first frame
};
