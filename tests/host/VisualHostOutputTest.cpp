// Output of BFVisualHost: windows and device contexts handed to the engine, the redraw
// timer paced by real window timers, and the idle clock.
#include "HostFixture.h"

#include "BFTime.h"

using namespace hosttest;

namespace {

class VisualHostOutput : public HostTest {};

TEST_F(VisualHostOutput, WindowWithoutInstanceRecordsOnlyFullscreen)
{
    BFVisualHost host;
    HWND w = Window();
    // Of the two flags only fullscreen is remembered. The window, the output flags and the timer
    // wait for an instance, so mOutputFlags stays 0 although 0x1000 was passed.
    host.SetOutputWind(w, kBFOutput_Fullscreen | 0x1000);
    EXPECT_TRUE(host.mFullscreen);
    EXPECT_EQ(nullptr, host.mOutputWind);
    EXPECT_FALSE(host.mWindowOutput);
    EXPECT_EQ(0u, host.mOutputFlags);
    host.SetOutputWind(w, 0);
    EXPECT_FALSE(host.mFullscreen);
    EXPECT_TRUE(TimerCalls().empty());
}

TEST_F(VisualHostOutput, WindowIsHandedOverWithWindowFlag)
{
    // The engine gets the caller's flags with 0x4 set. The bit is combined and not added: 0x1004
    // stays 0x1004 when the caller has already set it. Fullscreen follows 0x400 alone.
    struct Case {
        unsigned long flags;
        unsigned long wantPortFlags;
        bool wantFullscreen;
    } cases[] = {
        { 0, 0x4, false },
        { 0x400, 0x404, true },
        { 0x1000 | 0x4, 0x1004, false },
    };
    for (const Case& c : cases) {
        sEngine.Reset();
        BFVisualHost host;
        Start(host);
        HWND w = Window();
        HDC dc = GetDC(w);
        // Put there so that its clearing can be seen: a window and a device context are not kept
        // as output together.
        host.mOutputDC = dc;
        host.SetOutputWind(w, c.flags);
        ReleaseDC(w, dc);

        auto ports = sEngine.Calls(kREC_SetPort);
        ASSERT_EQ(1u, ports.size());
        EXPECT_EQ((void*)w, ports[0].port);
        EXPECT_FALSE(ports[0].hasRect);
        EXPECT_EQ(c.wantPortFlags, ports[0].flags);
        EXPECT_EQ(c.wantFullscreen, host.mFullscreen);
        EXPECT_EQ(w, host.mOutputWind);
        EXPECT_EQ(nullptr, host.mOutputDC);
        EXPECT_TRUE(host.mWindowOutput);
        // The host keeps the flags as the caller gave them; the 0x4 added for the engine is not
        // stored.
        EXPECT_EQ(c.flags, host.mOutputFlags);
    }
}

TEST_F(VisualHostOutput, NullWindowStopsTimerOfTheOldWindow)
{
    BFVisualHost host;
    Start(host);
    HWND w = Window();
    host.SetOutputWind(w, 0);
    TimerCalls().clear();

    // A null window ends the output but is still passed on to the engine, so the engine lets go of
    // the old one.
    host.SetOutputWind(nullptr, 0x1000);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    // A window timer is known by its window and its id together, so it has to be killed before the
    // host forgets the old window.
    EXPECT_EQ(w, TimerCalls()[0].wind);
    EXPECT_EQ((UINT_PTR)&host, TimerCalls()[0].id);
    EXPECT_TRUE(TimerCalls()[0].ok);

    auto ports = sEngine.Calls(kREC_SetPort);
    // The first entry is the real window, the second the null one. That one too carries 0x4 next
    // to the caller's 0x1000.
    ASSERT_EQ(2u, ports.size());
    EXPECT_EQ(nullptr, ports[1].port);
    EXPECT_EQ(0x1004u, ports[1].flags);
    EXPECT_EQ(nullptr, host.mOutputWind);
    EXPECT_FALSE(host.mWindowOutput);
    // The flags of the last call are kept even though no window is left.
    EXPECT_EQ(0x1000u, host.mOutputFlags);
    EXPECT_EQ(0, host.mFrameDelay);
    EXPECT_EQ(-1, host.mTimerInterval);
}

// A second window replaces the first; no timer may keep firing into the first.
TEST_F(VisualHostOutput, SecondWindowKillsTimerOfFirst)
{
    BFVisualHost host;
    Start(host);
    HWND first = Window(50, 50);
    HWND second = Window(400, 50);
    host.SetOutputWind(first, 0);
    TimerCalls().clear();

    host.SetOutputWind(second, 0);
    // The old timer is killed first, then the new one armed. In between mOutputWind changes, and
    // after that the first window could no longer be named to KillTimer.
    ASSERT_EQ(2u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_EQ(first, TimerCalls()[0].wind);
    EXPECT_TRUE(TimerCalls()[0].ok);
    EXPECT_TRUE(TimerCalls()[1].arm);
    EXPECT_EQ(second, TimerCalls()[1].wind);
    EXPECT_EQ(host.mOutputWind, second);

    // The same window again re-arms in place and kills nothing.
    TimerCalls().clear();
    host.SetOutputWind(second, 0);
    // SetTimer with the same window and id replaces the running timer, so no kill is needed.
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_TRUE(TimerCalls()[0].arm);
}

TEST_F(VisualHostOutput, DeviceContextOutput)
{
    // A device context goes out with 0x8, plus 0x400 for fullscreen. The 0x1000 given with the
    // window before it must not turn up in either value.
    struct Case {
        bool fullscreen;
        unsigned long wantFlags;
    } cases[] = { { false, 0x8 }, { true, 0x408 } };
    for (const Case& c : cases) {
        sEngine.Reset();
        BFVisualHost host;
        Start(host);
        HWND w = Window();
        host.SetOutputWind(w, 0x1000);
        // Only what SetOutputDC does to the timer is wanted: one kill and no new arming.
        TimerCalls().clear();
        HDC dc = GetDC(w);
        host.SetOutputDC(dc, c.fullscreen);

        auto ports = sEngine.Calls(kREC_SetPort);
        ASSERT_EQ(2u, ports.size());
        EXPECT_EQ((void*)dc, ports[1].port);
        EXPECT_FALSE(ports[1].hasRect);
        EXPECT_EQ(c.wantFlags, ports[1].flags);
        EXPECT_EQ(dc, host.mOutputDC);
        EXPECT_EQ(nullptr, host.mOutputWind);
        EXPECT_EQ(0u, host.mOutputFlags);
        EXPECT_EQ(c.fullscreen, host.mFullscreen);
        EXPECT_TRUE(host.mWindowOutput);   // left as it was
        ASSERT_EQ(1u, TimerCalls().size());
        EXPECT_FALSE(TimerCalls()[0].arm);
        EXPECT_TRUE(TimerCalls()[0].ok);
        // The host runs no redraw timer for a device context, so delay and interval go back to
        // their values for off.
        EXPECT_EQ(0, host.mFrameDelay);
        EXPECT_EQ(-1, host.mTimerInterval);
        // The instance goes before the context is given back, so the engine does not hold a
        // context that has been released.
        host.ReleaseInstance();
        ReleaseDC(w, dc);
    }
}

TEST_F(VisualHostOutput, DeviceContextWithoutInstanceStillStopsTimer)
{
    BFVisualHost host;
    // Both are set by hand, as a fresh host already has the interval at -1 and the delay at 0, and
    // a reset would not show.
    host.mFrameDelay = 33;
    host.mTimerInterval = 33;
    HWND w = Window();
    HDC dc = GetDC(w);
    host.SetOutputDC(dc, true);
    ReleaseDC(w, dc);
    // As with a window, fullscreen is recorded without an instance, while the context itself is
    // not.
    EXPECT_TRUE(host.mFullscreen);
    EXPECT_EQ(0, host.mFrameDelay);
    EXPECT_EQ(-1, host.mTimerInterval);
    EXPECT_EQ(nullptr, host.mOutputDC);
    EXPECT_EQ(0, sEngine.CallCount());
}

TEST_F(VisualHostOutput, StopOutputClearsOutput)
{
    BFVisualHost host;
    Start(host);
    HWND w = Window();
    host.SetOutputWind(w, 0x400);
    host.StopOutput();
    auto stops = sEngine.Calls(kREC_StopOutput);
    ASSERT_EQ(1u, stops.size());
    // Stopping output ends the output only; the instance stays and can be given another window.
    EXPECT_EQ(host.mInstance, stops[0].instance);
    EXPECT_EQ(nullptr, host.mOutputWind);
    EXPECT_EQ(nullptr, host.mOutputDC);
    EXPECT_EQ(0u, host.mOutputFlags);
    EXPECT_FALSE(host.mWindowOutput);
    EXPECT_EQ(0, host.mFrameDelay);
    EXPECT_EQ(-1, host.mTimerInterval);
    // The last timer call must be a kill that succeeded, since SetOutputWind had armed the timer
    // just before.
    EXPECT_FALSE(TimerCalls().back().arm);
    EXPECT_TRUE(TimerCalls().back().ok);
}

// The periods the host asks Windows for, from real timer ticks: each is the delay of
// the frame before the one just drawn plus 5 ms; the first arming uses -1 + 5.
TEST_F(VisualHostOutput, RedrawTimerPeriodsFollowFrameDelays)
{
    // An arming uses the stored interval plus 5 and then stores the current frame delay for the
    // next one. So the first period is -1 + 5 = 4, the second comes from the delay of 1 set at
    // creation, and the third from the first frame: 20 + 5 = 25, or 20 + 7 + 5 = 32 with the extra
    // delay. The second frame's 30 would show only in a fourth period.
    struct Case {
        long extra;
        UINT want[3];
    } cases[] = {
        { 0, { 4, 1 + 5, 20 + 5 } },
        { 7, { 4, 1 + 5, 20 + 7 + 5 } },
    };
    for (const Case& c : cases) {
        sEngine.Reset();
        TimerCalls().clear();
        const long delays[] = { 20, 30 };
        sEngine.SetFrameDelays(delays, 2);
        BFVisualHost host;
        host.mExtraDelay = c.extra;
        Start(host);
        HWND w = Window();
        host.SetOutputWind(w, 0);
        // SetOutputWind arms once and each tick once more, so two frames are enough for the three
        // periods compared.
        ASSERT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Render).size() >= 2; }));
        host.StopOutput();

        // Kills are recorded in the same list and have no period to compare, so only armings are
        // collected.
        std::vector<UINT> periods;
        for (const TimerCall& t : TimerCalls()) {
            if (t.arm) {
                periods.push_back(t.period);
                EXPECT_EQ(w, t.wind);
                EXPECT_EQ((UINT_PTR)&host, t.id);
            }
        }
        // At least three, since another tick may come in before the output is stopped.
        ASSERT_GE(periods.size(), 3u);
        EXPECT_EQ(c.want[0], periods[0]);
        EXPECT_EQ(c.want[1], periods[1]);
        EXPECT_EQ(c.want[2], periods[2]);
        for (const REC_Call& r : sEngine.Calls(kREC_Render))
            EXPECT_EQ(1u, r.flags);   // window output
    }
}

// Delays the engine should not answer still give a period a window timer takes: below
// -5 the shortest (0, which Windows raises to its minimum) so frames keep coming, and at
// the top of the range the longest a timer has, without wrapping round.
TEST_F(VisualHostOutput, ExtremeFrameDelaysKeepThePeriodInRange)
{
    // -6 + 5 is below zero and becomes 0, and -5 + 5 is exactly 0. At the top, 2147483647 - 5 + 5
    // just reaches USER_TIMER_MAXIMUM, while 2147483647 + 5 would overflow a 32-bit long and has
    // to be held at that limit.
    struct Case {
        long delay;
        UINT wantThird;   // the period armed after the second tick: the first frame's delay + 5
        bool framesGoOn;
    } cases[] = {
        { -6, 0, true },
        { -100, 0, true },
        { -2147483647 - 1, 0, true },
        { -5, 0, true },
        { 2147483647, USER_TIMER_MAXIMUM, false },
        { 2147483647 - 5, USER_TIMER_MAXIMUM, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        sEngine.Reset();
        TimerCalls().clear();
        sEngine.SetFrameDelays(&c.delay, 1);
        BFVisualHost host;
        Start(host);
        HWND w = Window();
        host.SetOutputWind(w, 0);
        // The first two frames come with the periods 4 and 6, before the engine's delay has any
        // effect, so they arrive in every case.
        ASSERT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Render).size() >= 2; }, 5000));
        // With the longest period the next tick is more than 24 days away, so further frames are
        // awaited only for the short ones.
        if (c.framesGoOn) {
            EXPECT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Render).size() >= 6; }, 5000));
        }
        host.StopOutput();

        std::vector<UINT> periods;
        for (const TimerCall& t : TimerCalls())
            if (t.arm)
                periods.push_back(t.period);
        ASSERT_GE(periods.size(), 3u);
        // The first two periods do not depend on what the engine answers, so they are the same for
        // every case.
        EXPECT_EQ(4u, periods[0]);
        EXPECT_EQ(1u + 5, periods[1]);
        EXPECT_EQ(c.wantThird, periods[2]);
    }
}

TEST_F(VisualHostOutput, DisablingLeavesDelayZeroAndIntervalOff)
{
    const long delays[] = { 40 };
    sEngine.SetFrameDelays(delays, 1);
    BFVisualHost host;
    Start(host);
    HWND w = Window();
    host.SetOutputWind(w, 0);
    ASSERT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Render).size() >= 1; }));
    // After one frame its delay is both the current frame delay and the interval kept for the next
    // arming, which would ask for 45.
    EXPECT_EQ(40, host.mFrameDelay);
    EXPECT_EQ(40, host.mTimerInterval);
    host.SetOutputWind(nullptr, 0);
    EXPECT_EQ(0, host.mFrameDelay);
    EXPECT_EQ(-1, host.mTimerInterval);
    ASSERT_FALSE(TimerCalls().empty());
    // The timer running here was armed again by the tick, so the kill has to name the same window
    // and id as that arming did.
    EXPECT_FALSE(TimerCalls().back().arm);
    EXPECT_TRUE(TimerCalls().back().ok) << "the running timer was not the one killed";

    // No more ticks reach the engine once the timer is off.
    size_t renders = sEngine.Calls(kREC_Render).size();
    // The condition is never met, so messages are pumped for the full 150 ms. The last period
    // asked for was 6 ms, so a timer still running would have ticked within that time.
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(renders, sEngine.Calls(kREC_Render).size());

    // The next arming starts again from -1 + 5.
    TimerCalls().clear();
    host.SetOutputWind(w, 0);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_EQ(4u, TimerCalls()[0].period);
    EXPECT_EQ(0, host.mTimerInterval);   // the disabled frame delay
}

// The calendar clock, stepped by the test.
time_t sNow = 1000000000;
// Reads sNow on each call, so a test moves time by changing the variable and needs no waiting.
time_t TestCalendar() { return sNow; }

// Replaces the calendar clock after the base fixture is set up and puts the normal one back before
// the base is torn down, so no other test runs on the stepped time.
class IdleClock : public VisualHostOutput {
protected:
    void SetUp() override
    {
        VisualHostOutput::SetUp();
        BFClockSource clock = { nullptr, TestCalendar };
        BFSetClockSource(&clock);
    }
    void TearDown() override
    {
        BFSetClockSource(nullptr);
        VisualHostOutput::TearDown();
    }
};

TEST_F(IdleClock, NumSecsIdleCountsOnlyWithoutOutput)
{
    // Set before the host is constructed, because the idle time counts from construction. It also
    // undoes steps left in the shared variable by an earlier run.
    sNow = 1000000000;
    BFVisualHost host;
    sNow += 30;
    EXPECT_EQ(0, host.NumSecsIdle());   // no instance

    Start(host);
    // Creating the instance does not restart the count: the 30 seconds passed before Start.
    EXPECT_EQ(30, host.NumSecsIdle());  // since construction

    HWND w = Window();
    host.SetOutputWind(w, 0);
    sNow += 100;
    // While a window is set the host is not idle, however far the clock moves.
    EXPECT_EQ(0, host.NumSecsIdle());

    host.StopOutput();
    sNow += 7;
    // The count starts again at the stop, so it is 7 and not 107 or 137.
    EXPECT_EQ(7, host.NumSecsIdle());

    HDC dc = GetDC(w);
    host.SetOutputDC(dc, false);
    // A device context counts as output too. The clock has not moved since the last answer, so
    // without that the result would still be 7.
    EXPECT_EQ(0, host.NumSecsIdle());
    host.StopOutput();
    ReleaseDC(w, dc);
    sNow += 20;
    // Stopping the context restarts the count as well: 20, not 27.
    EXPECT_EQ(20, host.NumSecsIdle());
}

}  // namespace
