// Engine table and instance life of BFVisualHost: what reaches the engine and in which
// order, and that a host without an instance does nothing.
#include "HostFixture.h"

#include "BFError.h"

using namespace hosttest;

namespace {

class VisualHostInstance : public HostTest {};

TEST_F(VisualHostInstance, ConstructorValues)
{
    BFVisualHost host;
    EXPECT_EQ(nullptr, host.mInstance);
    EXPECT_EQ(nullptr, host.mAPI);
    EXPECT_EQ(0, host.mFrameDelay);
    EXPECT_EQ(0, host.mExtraDelay);
    // -1 stands for no timer running; stopping output brings the interval back to it.
    EXPECT_EQ(-1, host.mTimerInterval);
    EXPECT_FALSE(host.mFullscreen);
    EXPECT_EQ(10, host.mPlayState);
    EXPECT_FALSE(host.mWindowOutput);
    EXPECT_EQ(0u, host.mOutputFlags);
    EXPECT_EQ(nullptr, host.mOutputWind);
    EXPECT_EQ(nullptr, host.mOutputDC);
    EXPECT_EQ(1024, host.mFullscreenRes.width);
    EXPECT_EQ(768, host.mFullscreenRes.height);
    EXPECT_EQ(32, host.mFullscreenRes.bitDepth);
    EXPECT_EQ(0, host.mFullscreenRes.reserved);
    // Construction alone must not reach the engine.
    EXPECT_EQ(0, sEngine.CallCount());
}

TEST_F(VisualHostInstance, CreateWithoutTableDoesNothing)
{
    BFVisualHost host;
    // SpecifyEngine has not been called, so there is no table to create an instance through.
    host.CreateInstance("TARG=\"TEST\"");
    EXPECT_EQ(nullptr, host.mInstance);
    EXPECT_EQ(0, host.mFrameDelay);   // not even the instance defaults
    EXPECT_EQ(0, sEngine.CallCount());
}

TEST_F(VisualHostInstance, CreatePassesDescriptionCallbackAndHost)
{
    BFVisualHost host;
    // Both flags are set beforehand so that their reset by the creation can be seen; a fresh host
    // has them false already.
    host.mFullscreen = true;
    host.mWindowOutput = true;
    Start(host, "TARG=\"TEST\" Name=\"Host\"  ");

    auto creates = sEngine.Calls(kREC_CreateInstance);
    ASSERT_EQ(1u, creates.size());
    EXPECT_EQ(host.mInstance, creates[0].instance);
    EXPECT_EQ(0, creates[0].arg1);
    EXPECT_EQ(&host, creates[0].hostRef);
    // The description arrives unchanged, down to its trailing spaces.
    EXPECT_STREQ("TARG=\"TEST\" Name=\"Host\"  ", creates[0].hostDesc);
    // Creation sets the delay from 0 to 1, the value the second redraw period is computed from
    // before a frame has been drawn.
    EXPECT_EQ(1, host.mFrameDelay);
    EXPECT_FALSE(host.mFullscreen);
    EXPECT_FALSE(host.mWindowOutput);
}

TEST_F(VisualHostInstance, CreateAgainReleasesTheFirstInstance)
{
    BFVisualHost host;
    Start(host);
    BFInstanceRef first = host.mInstance;
    host.CreateInstance("second");

    auto calls = sEngine.Calls();
    // Create, stop, release, create: the old instance is gone before the new one is asked for, so
    // two never live at once. The stop is sent although no output was ever set.
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(kREC_CreateInstance, calls[0].entry);
    EXPECT_EQ(kREC_StopOutput, calls[1].entry);
    EXPECT_EQ(first, calls[1].instance);
    EXPECT_EQ(kREC_ReleaseInstance, calls[2].entry);
    EXPECT_EQ(first, calls[2].instance);
    EXPECT_EQ(kREC_CreateInstance, calls[3].entry);
    EXPECT_STREQ("second", calls[3].hostDesc);
    EXPECT_EQ(1, sEngine.LiveInstances());
}

TEST_F(VisualHostInstance, ReleaseStopsOutputThenReleases)
{
    BFVisualHost host;
    Start(host);
    HWND w = Window();
    host.SetOutputWind(w, 0);
    // Kept because the release clears mInstance, and the recorded call has to be compared with the
    // old value.
    BFInstanceRef inst = host.mInstance;
    // Drops the arming done by SetOutputWind, so the one entry left afterwards is the kill.
    TimerCalls().clear();

    host.ReleaseInstance();
    EXPECT_EQ(nullptr, host.mInstance);
    EXPECT_EQ(nullptr, host.mOutputWind);
    EXPECT_EQ(0, sEngine.LiveInstances());
    auto calls = sEngine.Calls();
    // Handing over the window was recorded as well, so only the last two calls are compared.
    // Output has to stop while the instance still exists.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(kREC_StopOutput, calls[calls.size() - 2].entry);
    EXPECT_EQ(kREC_ReleaseInstance, calls.back().entry);
    EXPECT_EQ(inst, calls.back().instance);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_TRUE(TimerCalls()[0].ok);

    int before = sEngine.CallCount();
    host.ReleaseInstance();   // none left: nothing
    EXPECT_EQ(before, sEngine.CallCount());
}

TEST_F(VisualHostInstance, DestructorAndSpecifyEngineRelease)
{
    {
        // Left with its window still set, so the destructor has to stop the timer itself. The
        // timer's id is the address of the host, which means nothing once the host is gone.
        BFVisualHost host;
        Start(host);
        HWND w = Window();
        host.SetOutputWind(w, 0);
    }
    EXPECT_EQ(0, sEngine.LiveInstances());
    ASSERT_FALSE(TimerCalls().empty());
    EXPECT_FALSE(TimerCalls().back().arm);
    EXPECT_TRUE(TimerCalls().back().ok);

    BFVisualHost host;
    Start(host);
    // The instance has to be released through the old table before the table is dropped;
    // afterwards there would be nothing left to call.
    host.SpecifyEngine(nullptr);
    EXPECT_EQ(nullptr, host.mInstance);
    EXPECT_EQ(nullptr, host.mAPI);
    EXPECT_EQ(0, sEngine.LiveInstances());
    // With the table gone, a creation attempt leaves the host without an instance.
    host.CreateInstance("detached");
    EXPECT_EQ(nullptr, host.mInstance);
}

// An engine that refuses: every operation that needs an instance stays away from it.
TEST_F(VisualHostInstance, FailedCreateLeavesHostInert)
{
    sEngine.SetCreateFails(true);
    BFVisualHost host;
    host.SpecifyEngine(sAPI);
    host.CreateInstance("x");
    EXPECT_EQ(nullptr, host.mInstance);
    // Counted after the attempt, because the refused creation may itself be recorded. From here on
    // the number must not move.
    int afterCreate = sEngine.CallCount();

    HWND w = Window();
    // Without an instance the window is not taken on and no timer is armed, which the last check
    // of this test relies on.
    host.SetOutputWind(w, kBFOutput_Fullscreen);
    HDC dc = GetDC(w);
    host.SetOutputDC(dc, false);
    ReleaseDC(w, dc);
    host.RenderFrame();
    host.Refresh();
    host.StopOutput();
    EventRecord ev = {};
    ev.what = keyDown;
    ev.message = 'a';
    EXPECT_FALSE(host.HandleEvent(ev));
    EXPECT_EQ(0, host.NumSecsIdle());
    // Starts as neither true nor false, so the check below shows that OnWindowMessage writes it
    // even when it does nothing else.
    int handled = 7;
    // -1 is the answer for a message that was not dealt with, and handled comes back false along
    // with it.
    EXPECT_EQ(-1, host.OnWindowMessage(WM_KEYDOWN, 'B', 0x00300001, handled));
    EXPECT_FALSE(handled);
    host.ReleaseInstance();
    EXPECT_EQ(afterCreate, sEngine.CallCount());
    EXPECT_TRUE(TimerCalls().empty());   // no window was ever taken on
}

TEST_F(VisualHostInstance, RenderFlagsAndDelay)
{
    // The flags are 1 for window output and 3 without it. The delay is the engine's answer plus
    // the extra delay: 20 + 9 = 29, and 0 - 4 = -4, which is stored as it is and not raised to
    // zero.
    struct Case {
        bool windowOutput;
        long extra;
        long engineDelay;
        unsigned long wantFlags;
        long wantDelay;
    } cases[] = {
        { true, 0, 16, 1, 16 },
        { false, 0, 16, 3, 16 },
        { true, 9, 20, 1, 29 },
        { false, -4, 0, 3, -4 },
    };
    for (const Case& c : cases) {
        // Clears the records of the case before, so exactly one render is found below.
        sEngine.Reset();
        sEngine.SetFrameDelays(&c.engineDelay, 1);
        BFVisualHost host;
        Start(host);
        // Set after Start, because creating the instance resets mWindowOutput to false.
        host.mWindowOutput = c.windowOutput;
        host.mExtraDelay = c.extra;
        host.RenderFrame();
        auto renders = sEngine.Calls(kREC_Render);
        ASSERT_EQ(1u, renders.size());
        EXPECT_EQ(c.wantFlags, renders[0].flags) << c.windowOutput;
        EXPECT_EQ(0, renders[0].arg1);
        EXPECT_EQ(host.mInstance, renders[0].instance);
        EXPECT_EQ(c.wantDelay, host.mFrameDelay);
    }
}

TEST_F(VisualHostInstance, RefreshSendsFullRedraw)
{
    BFVisualHost host;
    Start(host);
    // A result other than zero must not make Refresh send anything more than its one command.
    sEngine.SetCommandResult(1);
    host.Refresh();
    auto cmds = Commands();
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(kRefr, cmds[0].message);
    EXPECT_EQ(0, cmds[0].arg1);
    EXPECT_EQ(0, cmds[0].arg2);
}

TEST_F(VisualHostInstance, PlayStateIsStored)
{
    BFVisualHost host;
    // The play state needs neither a table nor an instance; the host only keeps the number.
    EXPECT_EQ(10, host.GetPlayState());
    host.SetPlayState(11);
    EXPECT_EQ(11, host.GetPlayState());
    host.SetPlayState(12);
    EXPECT_EQ(12, host.mPlayState);
}

TEST_F(VisualHostInstance, PlayerAnswersDefaultToUnsupported)
{
    BFVisualHost host;
    BFImageRef image = {};
    // These are the answers of BFVisualHost itself, given without an instance and without touching
    // the image.
    EXPECT_EQ(kBFErrUnsupported, host.SetFullscreen(true));
    EXPECT_EQ(kBFErrUnsupported, host.GetCoverArt(&image));
    EXPECT_EQ(kBFErrUnsupported, host.ReleaseCoverArt(&image));
}

}  // namespace
