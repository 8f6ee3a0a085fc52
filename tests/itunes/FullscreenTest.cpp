// The engine's full-screen requests: "FSHt" becomes the player's "sful", "FSPr" becomes
// the settings record the player stores at "clr ".
#include "PluginFixture.h"

namespace {

long Update(FakeITunes& ioPlayer)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    return ioPlayer.Send(kVisualPluginUpdateMessage, &info);
}

TEST_F(PluginTest, EngineFullScreenRequestGoesToThePlayer)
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPlayer.ClearCalls();
        mPlayer.mFullScreenStatus = c.playerStatus;
        ScriptCallback(kREC_Command, kBFReq_SetFullscreen, kREC_ArgValue, c.enter, false);
        ASSERT_EQ(0, Update(mPlayer));   // "Refr" is the command the request rides on
        std::vector<FakePlayerCall> sful = mPlayer.Calls(kPlayerSetFullScreenMessage);
        ASSERT_EQ(1u, sful.size());
        EXPECT_EQ(c.wantByte, sful[0].info.u.setFullScreenMessage.fullScreen);
        EXPECT_EQ(124u, sful[0].info.messageInfoSize);
        std::vector<REC_Call> asked = EngineCalls(kREC_Callback, kBFReq_SetFullscreen);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(c.wantAnswer, asked.back().result);
    }
}

TEST_F(PluginTest, PreferredModeFromTheEngineIsStoredAtCleanup)
{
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
        StartShowing();
        REC_Script script;
        std::memset(&script, 0, sizeof(script));
        script.duringEntry = kREC_Command;
        script.code = kBFReq_FullscreenPrefs;
        script.argKind = kREC_ArgFullscreenRes;
        script.res = c.res;
        mEngine.AddScript(&script);
        ASSERT_EQ(0, Update(mPlayer));
        std::vector<REC_Call> asked = EngineCalls(kREC_Callback, kBFReq_FullscreenPrefs);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(0, asked.back().result);

        // Not applied at once: stored when the visualizer closes.
        EXPECT_TRUE(mPlayer.Calls(kPlayerSetPluginDataMessage).empty());
        ASSERT_EQ(0, mPlayer.Cleanup());
        std::vector<FakePlayerCall> sprf = mPlayer.Calls(kPlayerSetPluginDataMessage);
        ASSERT_EQ(1u, sprf.size());
        EXPECT_EQ(32u, sprf[0].info.u.setPluginDataMessage.dataSize);
        EXPECT_EQ(std::vector<unsigned char>(c.want, c.want + 32), sprf[0].data);
    }
}

TEST_F(PluginTest, APreferenceRequestWithoutARecordChangesNothing)
{
    StartShowing();
    ScriptCallback(kREC_Command, kBFReq_FullscreenPrefs, kREC_ArgValue, 0, false);
    ASSERT_EQ(0, Update(mPlayer));
    std::vector<REC_Call> asked = EngineCalls(kREC_Callback, kBFReq_FullscreenPrefs);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(-55011, asked.back().result);
    ASSERT_EQ(0, mPlayer.Cleanup());
    EXPECT_TRUE(mPlayer.Calls(kPlayerSetPluginDataMessage).empty());
}

}  // namespace
