// The newer set's view: "Vact" makes it the port, "Vmov"/"Vfrm" hand its client area over
// again, "Vdct" gives it back; pulses pace the frames and tell the player the rate the
// engine wants; "Vdrw", "dchn" and "null".
#include "PluginFixture.h"

namespace {

WNDPROC ProcOf(HWND inWind)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(inWind, GWLP_WNDPROC));
}

class ViewTest : public PluginTest {
protected:
    ITMessageSet PlayerSet() const override { return kITMessageSet107; }

    bool RunsPluginProc(HWND inWind) const
    {
        return InModule(mPlayer.Module(), reinterpret_cast<const void*>(ProcOf(inWind)));
    }
    void ResizeView(int inWidth, int inHeight)
    {
        SetWindowPos(mWindows.Port(), nullptr, 0, 0, inWidth, inHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    size_t Frames() const { return EngineCalls(kREC_Render).size(); }
    void Pulse()
    {
        static RenderVisualData data;
        ASSERT_EQ(0, mPlayer.Render(&data));
    }
};

TEST_F(ViewTest, ActivationHandsTheWholeViewToANewInstanceAndAsksForTheCoverArt)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    ResizeView(300, 200);
    mPlayer.ClearCalls();
    // The rectangle of the fake's message is not the view's: the view's own area counts.
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{5, 5, 10, 10}, false));

    std::vector<REC_Call> created = EngineCalls(kREC_CreateInstance);
    ASSERT_EQ(1u, created.size());
    EXPECT_STREQ(kHostDesc, created[0].hostDesc);
    std::vector<REC_Call> ports = EngineCalls(kREC_SetPort);
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ(mWindows.Port(), ports[0].port);
    ASSERT_TRUE(ports[0].hasRect);
    EXPECT_EQ(0, ports[0].rect.left);
    EXPECT_EQ(0, ports[0].rect.top);
    EXPECT_EQ(300, ports[0].rect.right);
    EXPECT_EQ(200, ports[0].rect.bottom);
    EXPECT_EQ(0x4u, ports[0].flags);
    EXPECT_EQ(1u, Frames());
    EXPECT_TRUE(RunsPluginProc(mWindows.Port()));

    std::vector<FakePlayerCall> rart = mPlayer.Calls(it107::kPlayerRequestCurrentTrackCoverArtMessage);
    ASSERT_EQ(1u, rart.size());
    EXPECT_TRUE(rart[0].newerSet);
    const unsigned char* body = reinterpret_cast<const unsigned char*>(&rart[0].info107.u);
    for (size_t i = 0; i < sizeof(rart[0].info107.u); i++)
        EXPECT_EQ(0, body[i]) << "byte " << i;   // "rart" has no payload
}

TEST_F(ViewTest, MovedOrResizedTheViewsAreaIsHandedOverAgain)
{
    const unsigned long messages[] = {it107::kVisualPluginWindowChangedMessage, it107::kVisualPluginFrameChangedMessage};
    StartShowing();
    int width = 400;
    for (unsigned long message : messages) {
        SCOPED_TRACE(message == it107::kVisualPluginWindowChangedMessage ? "Vmov" : "Vfrm");
        width += 20;
        ResizeView(width, 150);
        size_t frames = Frames();
        ASSERT_EQ(0, mPlayer.SendEmpty(message));
        std::vector<REC_Call> ports = EngineCalls(kREC_SetPort);
        EXPECT_EQ(mWindows.Port(), ports.back().port);
        EXPECT_EQ(width, ports.back().rect.right);
        EXPECT_EQ(150, ports.back().rect.bottom);
        EXPECT_EQ(frames + 1, Frames());   // drawn at once
        EXPECT_EQ(1u, EngineCalls(kREC_CreateInstance).size());
    }
    // Subclassed once: leaving gives the player's own procedure back.
    ASSERT_EQ(0, mPlayer.Hide());
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
}

TEST_F(ViewTest, DeactivationGivesTheViewItsProcedureBackAndKeepsTheInstance)
{
    StartShowing();
    ASSERT_TRUE(RunsPluginProc(mWindows.Port()));
    ASSERT_EQ(0, mPlayer.Hide());
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
    EXPECT_EQ(1u, EngineCalls(kREC_StopOutput).size());
    EXPECT_EQ(1, mEngine.LiveInstances());

    // Without a view, changes of it and pulses hand nothing over and draw nothing.
    size_t ports = EngineCalls(kREC_SetPort).size();
    size_t frames = Frames();
    ASSERT_EQ(0, mPlayer.SendEmpty(it107::kVisualPluginFrameChangedMessage));
    FakeClock::Advance(100);
    Pulse();
    EXPECT_EQ(ports, EngineCalls(kREC_SetPort).size());
    EXPECT_EQ(frames, Frames());
}

TEST_F(ViewTest, AViewDestroyedBeforeDeactivationIsLetGoOf)
{
    StartShowing();
    FakePlayerWindows::sPortMessages.clear();
    DestroyWindow(mWindows.Port());
    std::vector<FakeWindowMessage> destroy = FakePlayerWindows::PortMessagesOf(WM_DESTROY);
    ASSERT_EQ(1u, destroy.size());
    EXPECT_EQ(FakePlayerWindows::PortProc(), destroy[0].windowProc);
    EXPECT_EQ(1u, EngineCalls(kREC_StopOutput).size());

    // Nothing is drawn into the dead view, and the late "Vdct" and changes are harmless.
    size_t frames = Frames();
    FakeClock::Advance(100);
    Pulse();
    ASSERT_EQ(0, mPlayer.SendEmpty(it107::kVisualPluginWindowChangedMessage));
    ASSERT_EQ(0, mPlayer.Hide());
    EXPECT_EQ(frames, Frames());

    // A new view is taken as the first was.
    ASSERT_TRUE(mWindows.Create());
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 0, 0}, false));
    EXPECT_EQ(mWindows.Port(), EngineCalls(kREC_SetPort).back().port);
    EXPECT_TRUE(RunsPluginProc(mWindows.Port()));
    EXPECT_EQ(1, mEngine.LiveInstances());
}

// Twice the frame rate the delay stands for, so that a frame falls due at most half a
// delay before a pulse comes.
TEST_F(ViewTest, APulseAsksForTheRateTheEnginesDelayWants)
{
    struct Case {
        const char* what;
        long delay;
        unsigned long wantRate;
    } cases[] = {
        {"16 ms: twice 62.5 Hz, at most 120", 16, 120},
        {"25 ms: twice 40 Hz", 25, 80},
        {"40 ms", 40, 50},
        {"70 ms: 28.57 rounded down", 70, 28},
        {"1 ms", 1, 120},
        {"0 ms", 0, 120},
        {"a negative delay", -40, 120},
        {"1 s", 1000, 2},
        {"5 s: at least 1", 5000, 1},
    };
    StartShowing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.SetFrameDelays(&c.delay, 1);
        FakeClock::Advance(10000);   // due whatever the last delay was
        size_t frames = Frames();
        mPlayer.mPulseRate = 60;
        Pulse();
        ASSERT_EQ(frames + 1, Frames());
        EXPECT_EQ(c.wantRate, mPlayer.mPulseRate);
    }

    // Nothing drawn: the player's rate stays.
    ASSERT_EQ(0, mPlayer.Hide());
    mPlayer.mPulseRate = 33;
    Pulse();
    EXPECT_EQ(33u, mPlayer.mPulseRate);
}

TEST_F(ViewTest, DrawRepaintsThenDrawsAFrameAtOnce)
{
    const long delays[] = {1000};
    mEngine.SetFrameDelays(delays, 1);
    StartShowing();
    size_t frames = Frames();
    size_t commands = EngineCalls(kREC_Command).size();
    ASSERT_EQ(0, mPlayer.SendEmpty(it107::kVisualPluginDrawMessage));   // long before the frame is due
    std::vector<REC_Call> calls = mEngine.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(kREC_Command, calls[calls.size() - 2].entry);
    EXPECT_EQ(kBFMsg_Refresh, calls[calls.size() - 2].message);
    EXPECT_EQ(kREC_Render, calls.back().entry);
    EXPECT_EQ(commands + 1, EngineCalls(kREC_Command).size());
    EXPECT_EQ(frames + 1, Frames());
    // Drawn just now: the next pulse waits for the engine's delay again.
    FakeClock::Advance(500);
    Pulse();
    EXPECT_EQ(frames + 1, Frames());
}

TEST_F(ViewTest, IdleMessagesNeverDrawButStillReleaseAnIdleInstance)
{
    StartShowing();
    size_t frames = Frames();
    FakeClock::Advance(100);
    ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginIdleMessage));   // stopped and due: 10.5 would draw
    EXPECT_EQ(frames, Frames());

    ASSERT_EQ(0, mPlayer.Hide());
    FakeClock::Advance(20000);
    ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginIdleMessage));
    EXPECT_EQ(0, mEngine.LiveInstances());
}

TEST_F(ViewTest, ADisplayChangeSendsTheFullScreenOptionsAgain)
{
    StartShowing();
    mPlayer.ClearCalls();
    it107::VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.displayChangedMessage.flags = 1;   // depth
    ASSERT_EQ(0, mPlayer.Send(it107::kVisualPluginDisplayChangedMessage, &info));
    std::vector<FakePlayerCall> sfop = mPlayer.Calls(kPlayerSetFullScreenOptionsMessage);
    ASSERT_EQ(1u, sfop.size());
    EXPECT_TRUE(sfop[0].newerSet);
    const PlayerSetFullScreenOptionsMessage& opt = sfop[0].Message<PlayerSetFullScreenOptionsMessage>();
    EXPECT_EQ(32, opt.maxBitDepth);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), opt.desiredWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), opt.desiredHeight);
}

TEST_F(ViewTest, EveryNewTrackAsksForItsCoverArt)
{
    StartShowing();
    mPlayer.ClearCalls();
    ITTrackInfo first = FakeTrack(L"First", L"A", L"B");
    ITTrackInfo second = FakeTrack(L"Second", L"A", L"B");
    ASSERT_EQ(0, mPlayer.Play(&first, nullptr));
    EXPECT_EQ(1u, mPlayer.Calls(it107::kPlayerRequestCurrentTrackCoverArtMessage).size());
    ASSERT_EQ(0, mPlayer.ChangeTrack(&second, nullptr));
    EXPECT_EQ(2u, mPlayer.Calls(it107::kPlayerRequestCurrentTrackCoverArtMessage).size());
}

TEST_F(ViewTest, MessagesThatNeedARecordRefuseToGoWithout)
{
    StartShowing();
    const unsigned long needRecord[] = {it107::kVisualPluginActivateMessage, it107::kVisualPluginPulseMessage,
                                        it107::kVisualPluginPlayMessage, it107::kVisualPluginChangeTrackMessage,
                                        it107::kVisualPluginCoverArtMessage};
    for (unsigned long code : needRecord)
        EXPECT_EQ(-50, mPlayer.ViewHandler()(code, nullptr, mPlayer.mRefCon)) << code;
    EXPECT_EQ(-4, mPlayer.SendEmpty(ITFourCC("wxyz")));
    EXPECT_EQ(-4, mPlayer.SendEmpty(kVisualPluginEventMessage));   // no events in this set
    EXPECT_EQ(1, mEngine.LiveInstances());
}

}  // namespace
