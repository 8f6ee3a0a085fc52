// The engine's full-screen requests: "FSHt" becomes the player's "sful", "FSPr" becomes
// the settings record the player stores at "clr ". The same in both sets, each request in
// the layout of the set.
#include "ImportPatch.h"
#include "PluginFixture.h"

namespace {

// The windows the plug-in asks Windows to bring to the foreground.
std::vector<HWND> sForegroundRequests;
// Stands in for the plug-in's import, so its signature and calling convention must match the real
// function. Only the plug-in module's import is swapped, so the call below still reaches Windows
// and does not come back here.
BOOL WINAPI RecordingSetForegroundWindow(HWND inWind)
{
    sForegroundRequests.push_back(inWind);
    return SetForegroundWindow(inWind);
}

class FullscreenTest : public BothSetsTest {
protected:
    // The two message sets use records of different sizes, and each request must state the size
    // belonging to the set in use.
    unsigned long InfoSize() const
    {
        return Newer() ? sizeof(it107::PlayerMessageInfo) : sizeof(PlayerMessageInfo);
    }
};

// Each case sends one request through the engine and follows it to the player and back. A player
// status of 0 reaches the engine as 0; a refusal with -50 reaches it as -55010, not as the
// player's own code.
TEST_P(FullscreenTest, EngineFullScreenRequestGoesToThePlayer)
{
    struct Case {
        const char* what;
        long enter;
        long playerStatus;
        unsigned char wantByte;
        long wantAnswer;
    } cases[] = {
        {"enter", 1, 0, 1, 0},
        {"leave", 0, 0, 0, 0},
        {"player refuses", 1, -50, 1, -55010},
    };
    StartShowing();
    void* original = FakeSwapImport(mPlayer.Module(), "user32.dll", "SetForegroundWindow",
                                    (void*)RecordingSetForegroundWindow);
    ASSERT_NE(nullptr, original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are emptied for each case, so the checks below can demand exactly one
        // "sful" and one foreground request.
        mPlayer.ClearCalls();
        sForegroundRequests.clear();
        mPlayer.mFullScreenStatus = c.playerStatus;
        size_t before = CallbackCount(kBFReq_SetFullscreen);
        ScriptCallback(kREC_Command, kBFReq_SetFullscreen, kREC_ArgValue, c.enter, false);
        ASSERT_EQ(0, mPlayer.Repaint());   // "Refr" carries the request
        std::vector<FakePlayerCall> sful = mPlayer.Calls(kPlayerSetFullScreenMessage);
        ASSERT_EQ(1u, sful.size());
        EXPECT_EQ(c.wantByte, sful[0].Message<PlayerSetFullScreenMessage>().fullScreen);
        EXPECT_EQ(InfoSize(), sful[0].InfoSize());
        EXPECT_EQ(c.wantAnswer, NewCallback(kBFReq_SetFullscreen, before).result);
        // The player's main window (class "iTunes") is brought forward first.
        EXPECT_EQ(std::vector<HWND>{mWindows.Main()}, sForegroundRequests);
    }
    // Puts the real function back, so that later calls from the plug-in no longer land in the
    // recorder.
    FakeSwapImport(mPlayer.Module(), "user32.dll", "SetForegroundWindow", original);
}

TEST_P(FullscreenTest, PreferredModeFromTheEngineIsStoredAtCleanup)
{
    // The expected bytes are little-endian: the record size 32, then width, height and depth, with
    // the fourth value at byte 14. For 1280 x 1024 x 16 with 7, the width 0x500 is stored as 00
    // 05, the height 0x400 as 00 04, then 16 0 and 7 0. The bytes not listed are zero.
    struct Case {
        const char* what;
        BFFullscreenRes res;
        unsigned char want[32];
    } cases[] = {
        {"1024 x 768 x 32", {1024, 768, 32, 0},
         {32, 0, 0, 0, 0x00, 0x04, 0, 0, 0x00, 0x03, 0, 0, 32, 0, 0, 0}},
        {"fourth value carried", {1280, 1024, 16, 7},
         {32, 0, 0, 0, 0x00, 0x05, 0, 0, 0x00, 0x04, 0, 0, 16, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPlayer.ClearCalls();
        // Cleanup ends the session at the bottom of the loop, so each case has to start the
        // visualizer again.
        StartShowing();
        // Filled in by hand because the request takes a whole resolution record, while
        // ScriptCallback passes a single value.
        REC_Script script;
        std::memset(&script, 0, sizeof(script));
        script.duringEntry = kREC_Command;
        script.code = kBFReq_FullscreenPrefs;
        script.argKind = kREC_ArgFullscreenRes;
        script.res = c.res;
        size_t before = CallbackCount(kBFReq_FullscreenPrefs);
        mEngine.AddScript(&script);
        ASSERT_EQ(0, mPlayer.Repaint());
        EXPECT_EQ(0, NewCallback(kBFReq_FullscreenPrefs, before).result);

        // Not applied at once: stored when the visualizer closes.
        EXPECT_TRUE(mPlayer.Calls(kPlayerSetPluginDataMessage).empty());
        ASSERT_EQ(0, mPlayer.Cleanup());
        std::vector<FakePlayerCall> sprf = mPlayer.Calls(kPlayerSetPluginDataMessage);
        ASSERT_EQ(1u, sprf.size());
        EXPECT_EQ(32u, sprf[0].Message<PlayerSetPluginDataMessage>().dataSize);
        EXPECT_EQ(InfoSize(), sprf[0].InfoSize());
        // Compares the full 32 bytes, so stray data in the unused tail would fail too.
        EXPECT_EQ(std::vector<unsigned char>(c.want, c.want + 32), sprf[0].data);
    }
}

TEST_P(FullscreenTest, APreferenceRequestWithoutARecordChangesNothing)
{
    StartShowing();
    // The value 0 reaches the plug-in as a null record pointer. It must be refused with -55011 and
    // leave nothing behind for Cleanup to store.
    ScriptCallback(kREC_Command, kBFReq_FullscreenPrefs, kREC_ArgValue, 0, false);
    ASSERT_EQ(0, mPlayer.Repaint());
    EXPECT_EQ(-55011, NewCallback(kBFReq_FullscreenPrefs, 0).result);
    ASSERT_EQ(0, mPlayer.Cleanup());
    EXPECT_TRUE(mPlayer.Calls(kPlayerSetPluginDataMessage).empty());
}

// The bridged runs put the same requests through the bridge program, with the same results
// expected.
POLAR_BOTH_SETS_AND_BRIDGED(FullscreenTest);

}  // namespace
