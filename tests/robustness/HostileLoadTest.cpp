// An engine that fails at load or at instance creation: the player hears "engine not
// found" or gets no picture, and nothing else happens. An engine description that is
// null or whose name runs into memory that cannot be read gives a name cut where it ends.
#include "RobustnessFixture.h"

#include "BFVisualAPISession.h"
#include "DoubleLibrary.h"

using namespace robust;

namespace {

class HostileLoad : public RobustTest {};

// Every visual message after a failed "init" reaches the handler with no object.
void ExpectMessagesIgnored(FakeITunes& ioPlayer, HWND inPort)
{
    EXPECT_EQ(0, ioPlayer.ShowWindow(inPort, Rect{0, 0, 100, 100}, false));
    RenderVisualData data = {};
    EXPECT_EQ(0, ioPlayer.Render(&data));
    EXPECT_EQ(0, ioPlayer.SendEmpty(kVisualPluginIdleMessage));
    EXPECT_EQ(0, ioPlayer.SendEmpty(kVisualPluginUpdateMessage));
    EXPECT_EQ(0, ioPlayer.Cleanup());
}

TEST_F(HostileLoad, AnEngineWithoutAUsableTableIsNotFound)
{
    struct Case {
        const char* what;
        long answer;
        long table;
    } cases[] = {
        {"an error and no table", -1234, kHOS_TableNull},
        {"an error and a table", 7, kHOS_TableGood},
        {"success without a table", 0, kHOS_TableNull},
        {"success with a table that cannot be read", 0, kHOS_TableUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.Reset();
        mEngine.SetTable(c.answer, c.table);
        EXPECT_EQ(kEngineNotFound, mPlayer.VisualInit());
        EXPECT_EQ(nullptr, mPlayer.mRefCon);
        HOS_Counts counts = mEngine.Counts();
        EXPECT_EQ(1, counts.getAPI);
        EXPECT_EQ(0, counts.create);
        ExpectMessagesIgnored(mPlayer, mWindows.Port());
        EXPECT_EQ(0, mEngine.Counts().create);
    }
}

class BareEngineLoad : public RobustTest {
protected:
    const char* EngineDll() const override { return HOSTILE_ENGINE_BARE_DLL; }
    bool CanBindEngine() const override { return false; }
};

TEST_F(BareEngineLoad, ALibraryExportingNothingIsNotFoundAndUnloadedAgain)
{
    EXPECT_EQ(kEngineNotFound, mPlayer.VisualInit());
    EXPECT_EQ(nullptr, GetModuleHandleW(mInstall.InstalledDll().c_str()));
    ExpectMessagesIgnored(mPlayer, mWindows.Port());
    // The player can ask again; it hears the same.
    EXPECT_EQ(kEngineNotFound, mPlayer.VisualInit());
}

TEST_F(HostileLoad, AnEngineThatMakesNoInstanceGetsNoWindowUntilItDoes)
{
    struct Case {
        const char* what;
        long answer;
        bool makes;
        bool wantOutput;   // the host judges by the instance alone, not by the answer
    } cases[] = {
        {"no instance, success claimed", 0, false, false},
        {"no instance, an error", -1, false, false},
        {"an instance, an error claimed", -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.Reset();
        mEngine.SetCreate(c.answer, c.makes);
        ASSERT_EQ(0, mPlayer.VisualInit());
        ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false));
        HOS_Counts counts = mEngine.Counts();
        EXPECT_EQ(1, counts.create);
        EXPECT_EQ(c.wantOutput ? 1 : 0, counts.setPort);
        EXPECT_EQ(c.wantOutput ? 1 : 0, counts.render);
        bool subclassed = ProcOf(mWindows.Port()) != FakePlayerWindows::PortProc();
        EXPECT_EQ(c.wantOutput, subclassed);

        // Frames, idle time and events without an instance do nothing.
        FakeClock::Advance(50);
        EXPECT_EQ(0, mPlayer.Render(&mData));
        EXPECT_EQ(0, mPlayer.SendEmpty(kVisualPluginIdleMessage));
        EventRecord key = {};
        key.what = 3;   // keyDown
        key.message = 'a';
        EXPECT_EQ(-4, mPlayer.Event(&key));

        if (!c.makes) {
            // The engine comes round: the next "swin" creates and draws.
            mEngine.SetCreate(0, true);
            ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false,
                                            kVisualPluginSetWindowMessage));
            counts = mEngine.Counts();
            EXPECT_EQ(2, counts.create);
            EXPECT_EQ(1, counts.setPort);
            EXPECT_EQ(1, counts.liveInstances);
        }
        ASSERT_EQ(0, mPlayer.Cleanup());
        EXPECT_EQ(0, mEngine.Counts().liveInstances);
        EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
    }
}

// A session started straight from the library takes its name from the description
// record: as far as it is terminated, readable and at most 127 bytes long.
TEST(HostileEngineDesc, TheNameIsReadOnlyAsFarAsItIsReadableAndTerminated)
{
    std::string alphabet127;
    for (int i = 0; i < 127; i++)
        alphabet127 += (char)('a' + i % 26);
    struct Case {
        const char* what;
        long desc;
        std::string wantName;
    } cases[] = {
        {"a plain name", kHOS_DescNamed, "Hostile Engine"},
        {"no record", kHOS_DescNull, ""},
        {"a record without a name", kHOS_DescNullName, ""},
        {"a name that runs into a no-access page", kHOS_DescUnterminated, "Unterminated"},
        {"a record in a no-access page", kHOS_DescUnreadable, ""},
        {"a name of 300 letters", kHOS_DescLong, alphabet127},
    };
    std::wstring wide = doubles::NativePath(HOSTILE_ENGINE_DLL);
    std::string path(wide.begin(), wide.end());
    HostileEngine engine;
    ASSERT_TRUE(engine.Bind(HOSTILE_ENGINE_DLL));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.Reset();
        engine.SetDesc(c.desc);
        BFFileSpec lib;
        lib.AssignAbsolutePath(path.c_str());
        BFVisualAPISession session;
        ASSERT_EQ(0, session.StartSessionFromDynamicLib(lib));
        EXPECT_TRUE(session.SessionOpen());
        EXPECT_EQ(c.wantName, std::string(session.EngineName().CStr(), (size_t)session.EngineName().Length()));
        session.EndSession();
        EXPECT_EQ(1, engine.Counts().releaseAPI);
    }
    engine.Unbind();
}

}  // namespace
