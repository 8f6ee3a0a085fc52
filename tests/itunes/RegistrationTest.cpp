// The entry point's "init" by the player's version: "regv" with the newer record for a
// player of 10.7 and later, the 10.5 "rvis" for older ones and for a player that refuses
// "regv".
#include "PluginFixture.h"

namespace {

class RegistrationTest : public PluginTest {
protected:
    // Loads the plug-in afresh and sends the entry point's "init" as a player of this version.
    long RegisterAs(unsigned long inMajor, unsigned long inMinor)
    {
        // The order matters: the old module goes first, its calls are cleared, and the version is
        // set before the new load, so the recorded calls belong to this registration alone.
        mPlayer.Unload();
        mPlayer.ClearCalls();
        mPlayer.mPlayerVersion[0] = inMajor;
        mPlayer.mPlayerVersion[1] = inMinor;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(mPlayer.Load(POLAR_ITUNES_DLL));
        return mPlayer.Main(kPluginInitMessage);
    }
};

TEST_F(RegistrationTest, ThePlayersVersionChoosesTheSet)
{
    // 10.6 and 10.7 sit on either side of the limit. 11.0 has a minor number below 7 and still
    // counts as newer, so the minor number may decide only when the major is 10.
    struct Case {
        unsigned long major, minor;
        bool newer;
    } cases[] = {
        {9, 2, false}, {10, 5, false}, {10, 6, false}, {10, 7, true}, {10, 9, true}, {11, 0, true}, {12, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.major << "." << c.minor);
        ASSERT_EQ(0, RegisterAs(c.major, c.minor));
        std::vector<FakePlayerCall> calls = mPlayer.Calls();
        // A single call shows that an accepted newer registration isn't followed by the older one.
        ASSERT_EQ(1u, calls.size());
        if (c.newer) {
            // Both sets use the same constant name; the it107 prefix is what tells the newer
            // selector from the older one below.
            EXPECT_EQ(it107::kPlayerRegisterVisualPluginMessage, calls[0].selector);
            EXPECT_TRUE(calls[0].newerSet);
            EXPECT_EQ(kITMessageSet107, mPlayer.Set());
        } else {
            EXPECT_EQ(kPlayerRegisterVisualPluginMessage, calls[0].selector);
            EXPECT_FALSE(calls[0].newerSet);
            EXPECT_EQ(kITMessageSet105, mPlayer.Set());
        }
    }
}

TEST_F(RegistrationTest, TheNewerRecordHoldsExactlyTheseValues)
{
    ASSERT_EQ(0, RegisterAs(10, 9));
    std::vector<FakePlayerCall> calls = mPlayer.Calls(it107::kPlayerRegisterVisualPluginMessage);
    ASSERT_EQ(1u, calls.size());
    const FakePlayerCall& call = calls[0];
    EXPECT_EQ(&mPlayer, call.cookie);
    // The record states 10.7 although the player here is 10.9: it names the version of the message
    // set, not the player's.
    EXPECT_EQ(10u, call.info107.messageMajorVersion);
    EXPECT_EQ(7u, call.info107.messageMinorVersion);
    EXPECT_EQ(sizeof(it107::PlayerMessageInfo), call.info107.messageInfoSize);

    // Byte by byte, the handler's and the reference value's words aside: the name as a
    // length-prefixed UTF-16 text, the words after it little-endian.
    const it107::PlayerRegisterVisualPluginMessage& reg = call.info107.u.registerVisualPluginMessage;
    const size_t size = sizeof(it107::PlayerRegisterVisualPluginMessage);
    // Starting from zeros makes every byte not written below an expected zero, including padding
    // and the unused end of the name field.
    std::vector<unsigned char> want(size, 0);
    const char name[] = "Polar Lights";
    // "Polar Lights" has 12 characters. The length takes bytes 0 and 1, so character i lies at
    // byte 2 + 2i: 'P' at 2, the final 's' at 24. The odd bytes stay 0, as the text is ASCII.
    want[0] = 12;
    for (int i = 0; i < 12; i++)
        want[2 + 2 * i] = (unsigned char)name[i];
    // Lowest byte first: 200 becomes C8 00 00 00.
    auto word = [&](size_t inAt, unsigned long inValue) {
        for (int b = 0; b < 4; b++)
            want[inAt + b] = (unsigned char)(inValue >> (8 * b));
    };
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, options), 8);
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, creator), 0x686F6F6B);   // "hook"
    const size_t version = offsetof(it107::PlayerRegisterVisualPluginMessage, pluginVersion);
    // The four version bytes are therefore 01 00 80 00, compared in memory order and not as one
    // number.
    want[version] = 1;
    want[version + 2] = 0x80;
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, pulseRateInHz), 60);
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, numWaveformChannels), 2);
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, numSpectrumChannels), 2);
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, minWidth), 200);
    word(offsetof(it107::PlayerRegisterVisualPluginMessage, minHeight), 100);
    // maxWidth and maxHeight stay 0: no limit.
    const size_t handler = offsetof(it107::PlayerRegisterVisualPluginMessage, handler);
    const unsigned char* got = reinterpret_cast<const unsigned char*>(&reg);
    // The handler's address depends on where the module was loaded, so its 4 or 8 bytes are left
    // out here and checked below by the module they lie in.
    for (size_t i = 0; i < size; i++) {
        if (i >= handler && i < handler + sizeof(void*))
            continue;
        EXPECT_EQ(want[i], got[i]) << "byte " << i;
    }
    EXPECT_EQ(nullptr, reg.registerRefCon);
    EXPECT_TRUE(InModule(mPlayer.Module(), reinterpret_cast<void*>(reg.handler)));
    // The rest of the union is zero too.
    const unsigned char* all = reinterpret_cast<const unsigned char*>(&call.info107.u);
    for (size_t i = size; i < sizeof(call.info107.u); i++)
        EXPECT_EQ(0, all[i]) << "union byte " << i;
}

TEST_F(RegistrationTest, APlayerThatRefusesTheNewerSetGetsTheOlderRegistration)
{
    // RegisterAs doesn't reset this status, so the refusal also holds for the second registration
    // at the end of the test.
    mPlayer.mRegisterViewStatus = kITUnimpErr;
    ASSERT_EQ(0, RegisterAs(10, 9));
    std::vector<FakePlayerCall> calls = mPlayer.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(it107::kPlayerRegisterVisualPluginMessage, calls[0].selector);
    EXPECT_EQ(kPlayerRegisterVisualPluginMessage, calls[1].selector);
    // The record contains pointers, so its size differs between 64-bit and 32-bit builds.
    EXPECT_EQ(sizeof(void*) == 8 ? 144u : 124u, calls[1].info.messageInfoSize);   // the 10.5 record's size
    EXPECT_EQ(kITMessageSet105, mPlayer.Set());
    ASSERT_NE(nullptr, mPlayer.Handler());

    // The older set then works as with an older player.
    StartShowing();
    EXPECT_EQ(1u, EngineCalls(kREC_SetPort).size());

    // Refused both ways: the older registration's status is the answer.
    ASSERT_EQ(0, mPlayer.Cleanup());
    // The newer registration is still refused from above, so -50 can come from the older one
    // alone, and two calls show that both were tried.
    mPlayer.mRegisterStatus = -50;
    EXPECT_EQ(-50, RegisterAs(10, 9));
    EXPECT_EQ(2u, mPlayer.Calls().size());
}

class NewerInitTest : public PluginTest {
protected:
    ITMessageSet PlayerSet() const override { return kITMessageSet107; }
};

TEST_F(NewerInitTest, InitAnswersWithTheObjectAndLeavesTheUnusedWordAlone)
{
    // 0x77 is a marker put into the unused word beforehand; finding it again below shows that the
    // plug-in didn't write there.
    ASSERT_EQ(0, mPlayer.VisualInit(nullptr, 0x77));
    EXPECT_NE(nullptr, mPlayer.mRefCon);
    // The object the player keeps must be the one the init message handed back.
    EXPECT_EQ(mPlayer.mRefCon, mPlayer.mLastInit107.refCon);
    EXPECT_EQ(0x77u, mPlayer.mLastInit107.unused);
    EXPECT_EQ(1u, EngineCalls(kREC_GetAPI).size());
    // The settings are asked for in the newer layout.
    std::vector<FakePlayerCall> gprf = mPlayer.Calls(kPlayerGetPluginDataMessage);
    ASSERT_EQ(1u, gprf.size());
    EXPECT_TRUE(gprf[0].newerSet);
    // The size of the buffer offered for the settings, which has to be 32 bytes in this layout.
    EXPECT_EQ(32u, gprf[0].Message<PlayerGetPluginDataMessage>().dataBufferSize);
}

class NewerNoEngineTest : public NewerInitTest {
protected:
    // Everything else is inherited from the newer-set fixture, so the missing engine is the one
    // difference.
    bool WantEngine() const override { return false; }
};

TEST_F(NewerNoEngineTest, WithoutAnEngineInitFailsAndEveryMessageIsIgnored)
{
    // A marker address that is compared and not dereferenced. It shows that a failed init leaves
    // refCon as the player passed it.
    void* const untouched = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(-43, mPlayer.VisualInit(untouched, 0));
    EXPECT_EQ(untouched, mPlayer.mLastInit107.refCon);
    EXPECT_EQ(nullptr, mPlayer.mRefCon);

    struct {
        // Four characters and the closing zero; the trailing space in codes such as "clr " is part
        // of the code.
        char code[5];
    } cases[] = {{"clr "}, {"Vact"}, {"Vdct"}, {"Vmov"}, {"Vfrm"}, {"Vpls"}, {"Vdrw"}, {"Vply"}, {"Ctrk"}, {"vstp"},
                 {"setp"}, {"Vart"}, {"dchn"}, {"null"}, {"cnfg"}, {"von "}, {"voff"}, {"vevt"}, {"wxyz"}};
    it107::VisualPluginMessageInfo info;
    for (const auto& c : cases) {
        // Cleared for each code, so that nothing one message wrote can reach the next.
        std::memset(&info, 0, sizeof(info));
        mPlayer.ClearCalls();
        // The null reference value matches the failed init, which left no object. Even the unknown
        // "wxyz" must answer 0, and the handler must not call the player back.
        EXPECT_EQ(0, mPlayer.ViewHandler()(ITFourCC(c.code), &info, nullptr)) << c.code;
        EXPECT_TRUE(mPlayer.Calls().empty()) << c.code;
    }
}

}  // namespace
