// "show"/"swin" (and where the newer set's view does the same, "Vact"/"Vdct"): the
// instance, the port handed to the engine, the window procedure.
#include "ImportPatch.h"
#include "PluginFixture.h"

namespace {

WNDPROC ProcOf(HWND inWind)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(inWind, GWLP_WNDPROC));
}

// Whether the window runs a procedure of the plug-in's (its replacement procedure).
bool RunsProcOf(HMODULE inPlugin, HWND inWind)
{
    return InModule(inPlugin, reinterpret_cast<const void*>(ProcOf(inWind)));
}

class PortTest : public PluginTest {
protected:
    bool RunsPluginProc(HWND inWind) const { return RunsProcOf(mPlayer.Module(), inWind); }
};

// The port of 10.5 and the view of the newer set, where both are handled alike.
class WindowTest : public BothSetsTest {
protected:
    bool RunsPluginProc(HWND inWind) const { return RunsProcOf(mPlayer.Module(), inWind); }
};

TEST_F(PortTest, FirstShowCreatesTheInstanceAndHandsOverTheWindow)
{
    static_assert(sizeof(kHostDesc) == 98, "the host text is 97 characters");
    ASSERT_EQ(0, mPlayer.VisualInit());
    Rect rect = {5, 10, 305, 410};   // top, left, bottom, right
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), rect, false));

    std::vector<REC_Call> created = EngineCalls(kREC_CreateInstance);
    ASSERT_EQ(1u, created.size());
    EXPECT_STREQ(kHostDesc, created[0].hostDesc);
    EXPECT_EQ(mPlayer.mRefCon, created[0].hostRef);

    std::vector<REC_Call> ports = EngineCalls(kREC_SetPort);
    ASSERT_EQ(1u, ports.size());
    EXPECT_TRUE(ports[0].knownInstance);
    EXPECT_EQ(mWindows.Port(), ports[0].port);
    ASSERT_TRUE(ports[0].hasRect);
    EXPECT_EQ(10, ports[0].rect.left);
    EXPECT_EQ(5, ports[0].rect.top);
    EXPECT_EQ(410, ports[0].rect.right);
    EXPECT_EQ(305, ports[0].rect.bottom);
    EXPECT_EQ(0x4u, ports[0].flags);

    // One frame at once, drawn for a window (render flags 1).
    std::vector<REC_Call> renders = EngineCalls(kREC_Render);
    ASSERT_EQ(1u, renders.size());
    EXPECT_EQ(1u, renders[0].flags);

    // The windowed port now runs the plug-in's procedure.
    EXPECT_TRUE(RunsPluginProc(mWindows.Port()));
}

// The plug-in's own SetTimer calls, recorded on their way to Windows.
struct TimerRequest {
    HWND wind;
    UINT_PTR id;
    UINT ms;
};
std::vector<TimerRequest> sTimerRequests;
UINT_PTR WINAPI RecordingSetTimer(HWND inWind, UINT_PTR inID, UINT inMS, TIMERPROC inProc)
{
    sTimerRequests.push_back(TimerRequest{inWind, inID, inMS});
    return SetTimer(inWind, inID, inMS, inProc);
}

TEST_F(PortTest, PortTimerIsAskedForEvery700ms)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    void* original = FakeSwapImport(mPlayer.Module(), "user32.dll", "SetTimer", (void*)RecordingSetTimer);
    ASSERT_NE(nullptr, original);
    sTimerRequests.clear();
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 480, 640}, false));
    FakeSwapImport(mPlayer.Module(), "user32.dll", "SetTimer", original);

    int portTimers = 0;
    for (const TimerRequest& r : sTimerRequests) {
        if (r.id != 55)
            continue;
        portTimers++;
        EXPECT_EQ(mWindows.Port(), r.wind);
        EXPECT_EQ(700u, r.ms);
    }
    EXPECT_EQ(1, portTimers);

    // Windows holds that timer for the port: it can be killed once.
    EXPECT_TRUE(KillTimer(mWindows.Port(), 55));
    EXPECT_FALSE(KillTimer(mWindows.Port(), 55));
}

TEST_F(PortTest, ShowReportsTheCurrentTrackToTheNewInstance)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    ITTrackInfo track = FakeTrack(L"Sample Title", L"Sample Artist", L"Sample Album");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    EXPECT_TRUE(TrackCalls().empty());   // no instance yet
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 200}, false));
    std::vector<REC_Call> tracks = TrackCalls();
    ASSERT_EQ(1u, tracks.size());
    EXPECT_EQ(L"Sample Title", TrackText(tracks[0].track.title));
}

TEST_F(PortTest, SetWindowWithTheSameWindowKeepsTheFirstSavedProcedure)
{
    StartShowing();
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{20, 30, 220, 330}, false, kVisualPluginSetWindowMessage));
    std::vector<REC_Call> ports = EngineCalls(kREC_SetPort);
    ASSERT_EQ(2u, ports.size());
    EXPECT_EQ(30, ports[1].rect.left);
    EXPECT_EQ(20, ports[1].rect.top);
    EXPECT_EQ(330, ports[1].rect.right);
    EXPECT_EQ(220, ports[1].rect.bottom);
    EXPECT_EQ(1u, EngineCalls(kREC_CreateInstance).size());

    // Leaving the port gives the window back the player's own procedure, not the
    // plug-in's (which a second subclassing would have saved).
    ASSERT_EQ(0, mPlayer.ShowWindow(nullptr, Rect{0, 0, 0, 0}, false, kVisualPluginSetWindowMessage));
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
}

TEST_P(WindowTest, FullScreenPortGetsFlag0x400AndKeepsItsProcedure)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 1024, 1280}, true));
    std::vector<REC_Call> ports = EngineCalls(kREC_SetPort);
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ(0x404u, ports[0].flags);
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
}

TEST_F(PortTest, FromWindowedToFullScreenTheWindowGetsItsProcedureBack)
{
    StartShowing();
    ASSERT_TRUE(RunsPluginProc(mWindows.Port()));
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 1024, 1280}, true, kVisualPluginSetWindowMessage));
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
    EXPECT_EQ(0x404u, EngineCalls(kREC_SetPort).back().flags);
}

TEST_F(PortTest, NullPortStopsOutputAndKeepsTheInstance)
{
    StartShowing();
    ASSERT_EQ(0, mPlayer.ShowWindow(nullptr, Rect{0, 0, 0, 0}, false, kVisualPluginSetWindowMessage));
    EXPECT_EQ(1u, EngineCalls(kREC_StopOutput).size());
    EXPECT_TRUE(EngineCalls(kREC_ReleaseInstance).empty());
    EXPECT_EQ(1, mEngine.LiveInstances());
    EXPECT_EQ(1u, EngineCalls(kREC_SetPort).size());   // the null port is not handed over
}

TEST_P(WindowTest, HideStopsOutput)
{
    StartShowing();
    ASSERT_EQ(0, mPlayer.Hide());
    EXPECT_EQ(1u, EngineCalls(kREC_StopOutput).size());
    EXPECT_EQ(1, mEngine.LiveInstances());
}

TEST_F(PortTest, CreateRefusedByTheEngineHandsOverNothingAndTheNextShowTriesAgain)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    mEngine.SetCreateFails(true);
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false));
    EXPECT_TRUE(EngineCalls(kREC_SetPort).empty());
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
    mEngine.SetCreateFails(false);
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false, kVisualPluginSetWindowMessage));
    EXPECT_EQ(2u, EngineCalls(kREC_CreateInstance).size());
    EXPECT_EQ(1u, EngineCalls(kREC_SetPort).size());
}

// Button releases in the windowed port reach the host; everything else goes to the
// player's own procedure untouched.
TEST_P(WindowTest, ButtonReleasesInThePortReachTheEngine)
{
    struct Case {
        const char* what;
        UINT msg;
        long engineAnswer;   // CommandFcn's result: nonzero = consumed
        bool wantMouse;
        long wantFlags;
        bool playerSeesIt;
    } cases[] = {
        {"left release, consumed", WM_LBUTTONUP, 1, true, 0x10, false},
        {"left release, not consumed", WM_LBUTTONUP, 0, true, 0x10, true},
        {"right release, consumed", WM_RBUTTONUP, 1, true, 0x20, false},
        {"right release, not consumed", WM_RBUTTONUP, 0, true, 0x20, true},
        {"left press", WM_LBUTTONDOWN, 1, false, 0, true},
        {"right press", WM_RBUTTONDOWN, 1, false, 0, true},
    };
    StartShowing();
    const LPARAM pos = MAKELPARAM(37, 21);   // x 37, y 21
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.SetCommandResult(c.engineAnswer);
        size_t before = EngineCalls(kREC_Command, kBFMsg_Mouse).size();
        FakePlayerWindows::sPortMessages.clear();
        SendMessageA(mWindows.Port(), c.msg, 0, pos);

        std::vector<REC_Call> mice = EngineCalls(kREC_Command, kBFMsg_Mouse);
        if (c.wantMouse) {
            ASSERT_EQ(before + 1, mice.size());
            EXPECT_EQ((long)pos, mice.back().arg1);
            EXPECT_EQ(c.wantFlags, mice.back().arg2);
        } else {
            EXPECT_EQ(before, mice.size());
        }
        std::vector<FakeWindowMessage> seen = FakePlayerWindows::PortMessagesOf(c.msg);
        if (c.playerSeesIt) {
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ(0u, seen[0].wParam);
            EXPECT_EQ(pos, seen[0].lParam);
        } else {
            EXPECT_TRUE(seen.empty());
        }
    }
}

// The newer set has no event message, so the keys of its view come to the view window;
// a 10.5 player sends keys as events, and its port's key messages stay the player's.
TEST_P(WindowTest, KeysInTheViewReachTheEngine)
{
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        UINT waitingChar;     // a WM_CHAR queued for the window first, or 0
        long engineAnswer;
        long wantMessage;     // what the newer set sends the engine
        long wantArg1, wantArg2;
    } cases[] = {
        {"left arrow", WM_KEYDOWN, VK_LEFT, 0, 1, kBFMsg_Joystick, 0x810000, 180},
        {"down arrow", WM_KEYDOWN, VK_DOWN, 0, 1, kBFMsg_Joystick, 0x810000, 270},
        {"a letter with its character waiting", WM_KEYDOWN, 'F', 'f', 1, kBFMsg_Key, 'f', 0},
        {"a letter, not consumed", WM_KEYDOWN, 'F', 'f', 0, kBFMsg_Key, 'f', 0},
        {"Alt and a letter", WM_SYSCHAR, 'x', 0, 1, kBFMsg_Key, 'x', 2},
    };
    StartShowing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.SetCommandResult(c.engineAnswer);
        size_t before = EngineCalls(kREC_Command).size();
        FakePlayerWindows::sPortMessages.clear();
        if (c.waitingChar)
            PostMessageA(mWindows.Port(), WM_CHAR, c.waitingChar, 0);
        SendMessageA(mWindows.Port(), c.msg, c.wParam, 0);
        FakePumpMessages();

        std::vector<REC_Call> commands = EngineCalls(kREC_Command);
        bool consumed = false;
        if (Newer()) {
            ASSERT_EQ(before + 1, commands.size());
            EXPECT_EQ(c.wantMessage, commands.back().message);
            EXPECT_EQ(c.wantArg1, commands.back().arg1);
            EXPECT_EQ(c.wantArg2, commands.back().arg2);
            consumed = c.engineAnswer != 0;
        } else {
            EXPECT_EQ(before, commands.size());
        }
        EXPECT_EQ(consumed ? 0u : 1u, FakePlayerWindows::PortMessagesOf(c.msg).size());
    }
}

TEST_F(PortTest, DestroyedPortGetsItsProcedureBackBeforeItGoes)
{
    StartShowing();
    HWND port = mWindows.Port();
    FakePlayerWindows::sPortMessages.clear();
    DestroyWindow(port);
    // The player's procedure still saw the destruction, with its own procedure already
    // back in place.
    std::vector<FakeWindowMessage> destroy = FakePlayerWindows::PortMessagesOf(WM_DESTROY);
    ASSERT_EQ(1u, destroy.size());
    EXPECT_EQ(FakePlayerWindows::PortProc(), destroy[0].windowProc);
    // A new port after that is handed over and subclassed normally.
    ASSERT_TRUE(mWindows.Create());
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 50, 50}, false, kVisualPluginSetWindowMessage));
    EXPECT_EQ(mWindows.Port(), EngineCalls(kREC_SetPort).back().port);
    EXPECT_TRUE(RunsPluginProc(mWindows.Port()));
}

// "hide" stops the output and forgets the port, but the window still runs the
// plug-in's procedure; whatever comes next must give it back the player's own.
TEST_F(PortTest, AHiddenPortGetsItsProcedureBackWhenThePlugInLetsGo)
{
    enum Next { kClose, kOtherWindowed, kOtherFullScreen, kSameAgain };
    struct Case {
        const char* what;
        Next next;
        bool portKeepsPluginProc;
    } cases[] = {
        {"the visualizer closes", kClose, false},
        {"a windowed port elsewhere", kOtherWindowed, false},
        {"a full-screen port elsewhere", kOtherFullScreen, false},
        {"the same window again", kSameAgain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mWindows.Create());
        FakePlayerWindows other;
        ASSERT_TRUE(other.Create(320, 240));
        StartShowing();
        ASSERT_TRUE(RunsPluginProc(mWindows.Port()));

        ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginHideWindowMessage));
        switch (c.next) {
            case kClose:
                ASSERT_EQ(0, mPlayer.Cleanup());
                break;
            case kOtherWindowed:
                ASSERT_EQ(0, mPlayer.ShowWindow(other.Port(), Rect{0, 0, 240, 320}, false));
                EXPECT_TRUE(RunsPluginProc(other.Port()));
                break;
            case kOtherFullScreen:
                ASSERT_EQ(0, mPlayer.ShowWindow(other.Port(), Rect{0, 0, 240, 320}, true));
                EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(other.Port()));
                break;
            case kSameAgain:
                ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 480, 640}, false));
                break;
        }
        if (c.portKeepsPluginProc) {
            EXPECT_TRUE(RunsPluginProc(mWindows.Port()));
        } else {
            EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
        }

        // Messages to the old port reach the player's procedure either way.
        FakePlayerWindows::sPortMessages.clear();
        SendMessageA(mWindows.Port(), WM_USER + 7, 0, 0);
        EXPECT_EQ(1u, FakePlayerWindows::PortMessagesOf(WM_USER + 7).size());

        if (mPlayer.mRefCon) {
            ASSERT_EQ(0, mPlayer.Cleanup());
        }
        mEngine.Reset();
    }
}

POLAR_BOTH_SETS_AND_BRIDGED(WindowTest);

}  // namespace
