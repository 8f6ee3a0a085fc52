// "vevt": toolbox events become engine messages; unhandled ones answer -4.
#include "PluginFixture.h"

namespace {

// 10.5 only: the newer set has no event message.
class EventTest : public BothSetsTest {};

// Sends each event once to a showing visualizer and checks both directions: the command and
// arguments the engine receives, and the status the player gets. For a key, an engine answer of 1
// becomes 0 and an answer of 0 becomes -4; an update event gives -4 even when the engine answers
// 1.
TEST_P(EventTest, EventsReachTheEngineAndItsAnswerDecidesTheResult)
{
    // Shift arrives as 1 in the second argument, and an auto-repeat looks just like a first press.
    // The up arrow (0x1E) is not sent as a key but as kBFMsg_Joystick with 0x810000 and 90.
    struct Case {
        const char* what;
        unsigned short kind;
        unsigned long message;
        unsigned short modifiers;
        long engineAnswer;
        long wantResult;
        long wantCommand;   // 0: no command expected
        long wantArg1, wantArg2;
    } cases[] = {
        {"key consumed", keyDown, 0x61, 0, 1, 0, kBFMsg_Key, 0x61, 0},
        {"key not consumed", keyDown, 0x61, 0, 0, -4, kBFMsg_Key, 0x61, 0},
        {"shifted key", keyDown, 0x41, shiftKey, 1, 0, kBFMsg_Key, 0x41, 1},
        {"auto-repeat", autoKey, 0x62, 0, 1, 0, kBFMsg_Key, 0x62, 0},
        {"up arrow", keyDown, 0x1E, 0, 1, 0, kBFMsg_Joystick, 0x810000, 90},
        {"update", updateEvt, 0, 0, 1, -4, kBFMsg_Refresh, 0, 0},
        {"null event", nullEvent, 0, 0, 1, -4, 0, 0, 0},
    };
    StartShowing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.SetCommandResult(c.engineAnswer);
        // StartShowing and earlier cases may already have sent commands, so only growth from this
        // count is judged.
        size_t before = EngineCalls(kREC_Command).size();
        EventRecord event;
        std::memset(&event, 0, sizeof(event));
        event.what = c.kind;
        event.message = c.message;
        event.modifiers = c.modifiers;
        event.when = 1000;
        EXPECT_EQ(c.wantResult, mPlayer.Event(&event));
        std::vector<REC_Call> commands = EngineCalls(kREC_Command);
        // The null event must not reach the engine at all, so the count stays put and there is no
        // new command to inspect.
        if (c.wantCommand == 0) {
            EXPECT_EQ(before, commands.size());
            continue;
        }
        ASSERT_EQ(before + 1, commands.size());
        EXPECT_EQ(c.wantCommand, commands.back().message);
        EXPECT_EQ(c.wantArg1, commands.back().arg1);
        EXPECT_EQ(c.wantArg2, commands.back().arg2);
    }
}

INSTANTIATE_TEST_SUITE_P(Older, EventTest, ::testing::ValuesIn(PluginRuns({kITMessageSet105}, true)), RunName);

TEST_F(PluginTest, AnEventMessageWithoutARecordIsNotHandled)
{
    // With the visualizer already showing, the -4 comes from the null record and not from a
    // missing engine.
    StartShowing();
    EXPECT_EQ(-4, mPlayer.Event(nullptr));
}

// The same in both sets.
class QuietMessagesTest : public BothSetsTest {};

TEST_P(QuietMessagesTest, UnknownVisualMessagesAreNotHandled)
{
    StartShowing();
    EXPECT_EQ(-4, mPlayer.SendEmpty(ITFourCC("wxyz")));
    // These four are accepted with 0, unlike the unknown code above, which gets -4.
    const unsigned long quiet[] = {kVisualPluginConfigureMessage, kVisualPluginSetPositionMessage,
                                   kVisualPluginDisableMessage, kVisualPluginEnableMessage};
    for (unsigned long code : quiet)
        EXPECT_EQ(0, mPlayer.SendEmpty(code));
}

POLAR_BOTH_SETS(QuietMessagesTest);

}  // namespace
