// A player that breaks the rules: it unloads the plug-in without the visual "clr ",
// hands over track records whose recordLength is 0 or past the sizes known, sends render
// data while paused, and destroys its port window while the plug-in's procedure runs it.
#include "RobustnessFixture.h"

using namespace robust;

namespace {

class MisbehavingPlayer : public RobustTest {
protected:
    // Dispatches this thread's messages until the port window's own procedure has seen
    // the port timer (55, every 700 ms) or inTimeoutMS passed.
    bool PortTimerReachesThePlayer(DWORD inTimeoutMS = 5000)
    {
        FakePlayerWindows::sPortMessages.clear();
        DWORD start = GetTickCount();
        while (GetTickCount() - start < inTimeoutMS) {
            FakePumpMessages();
            for (const FakeWindowMessage& m : FakePlayerWindows::PortMessagesOf(WM_TIMER))
                if (m.wParam == 55)
                    return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
    }

    // The port runs the player's own procedure and a message sent to it arrives there.
    void ExpectPortIsThePlayersAgain()
    {
        ASSERT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
        FakePlayerWindows::sPortMessages.clear();
        SendMessageA(mWindows.Port(), WM_USER + 7, 0, 0);
        EXPECT_EQ(1u, FakePlayerWindows::PortMessagesOf(WM_USER + 7).size());
    }
};

// The visual "clr " never comes: the port window (or the newer set's view, without its
// "Vdct") still runs the plug-in's procedure when the library goes. It must have its own
// back by then, and the port timer the plug-in started must keep reaching it.
TEST_F(MisbehavingPlayer, UnloadedWithoutTheVisualCleanupThePortGetsItsOwnProcedureBack)
{
    enum How { kEntryCleanupThenFree, kVisualCleanupTooLate, kFreeAlone };
    struct Case {
        const char* what;
        How how;
    } cases[] = {
        {"the entry point's clr, then FreeLibrary", kEntryCleanupThenFree},
        {"the entry point's clr, the visual clr after it, then FreeLibrary", kVisualCleanupTooLate},
        {"FreeLibrary alone", kFreeAlone},
    };
    const ITMessageSet sets[] = {kITMessageSet105, kITMessageSet107};
    for (ITMessageSet set : sets)
    for (const Case& c : cases) {
        SCOPED_TRACE(set == kITMessageSet107 ? "newer set" : "10.5");
        SCOPED_TRACE(c.what);
        if (mPlayer.Module() && mPlayer.Set() != set)
            mPlayer.Unload();
        if (!mPlayer.Module()) {
            mPlayer.mPlayerVersion[1] = set == kITMessageSet107 ? 9 : 5;
            ASSERT_TRUE(mPlayer.Load(POLAR_ITUNES_DLL));
            ASSERT_EQ(0, mPlayer.Main(kPluginInitMessage));
            ASSERT_EQ(set, mPlayer.Set());
        }
        mEngine.Reset();
        StartShowing();
        ASSERT_NE(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));

        FakeClock::Uninstall();
        if (c.how != kVisualCleanupTooLate)
            mPlayer.mRefCon = nullptr;   // the player forgets the plug-in without telling it
        if (c.how != kFreeAlone) {
            ASSERT_EQ(0, mPlayer.Main(kPluginCleanupMessage));
            ExpectPortIsThePlayersAgain();
            // Nothing of the engine's still calls back into the library about to go.
            HOS_Counts counts = mEngine.Counts();
            EXPECT_EQ(0, counts.liveInstances);
            EXPECT_EQ(1, counts.releaseAPI);
            if (c.how == kVisualCleanupTooLate) {
                // The object is still the player's reference value, and closes normally.
                ASSERT_EQ(0, mPlayer.Cleanup());
                ExpectPortIsThePlayersAgain();
            }
        }
        mPlayer.FreeWithoutCleanup();
        ExpectPortIsThePlayersAgain();
        EXPECT_TRUE(PortTimerReachesThePlayer());
    }

    // Loaded again, the new copy subclasses the same window and gives it back on "clr ".
    ASSERT_TRUE(mPlayer.Load(POLAR_ITUNES_DLL));
    ASSERT_EQ(0, mPlayer.Main(kPluginInitMessage));
    mEngine.Reset();
    StartShowing();
    ASSERT_NE(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
    ASSERT_EQ(0, mPlayer.Cleanup());
    ExpectPortIsThePlayersAgain();
    mPlayer.Unload();
    ExpectPortIsThePlayersAgain();
    // The plug-in object freed without any "clr " still holds the engine library.
    DropLeakedEngine();
}

// recordLength is the size the player filled: only that much of the record is read, and
// never more than the 4692 bytes this interface knows, even when the record ends right
// before memory that cannot be read.
TEST_F(MisbehavingPlayer, TrackRecordsAreReadOnlyAsFarAsTheyAreKnownAndFilled)
{
    struct Case {
        const char* what;
        unsigned long recordLength;
        const wchar_t* name;
        bool wantTrack;
        const wchar_t* wantArtist;
    } cases[] = {
        {"the whole record", 4692, L"Whole", true, L"Sample Artist"},
        {"nothing filled", 0, L"Nothing", false, L""},
        {"up to the name only", 520, L"Name only", true, L""},
        {"past the known size", 100000, L"Longer", true, L"Sample Artist"},
        {"the largest length", 0xFFFFFFFF, L"Largest", true, L"Sample Artist"},
    };
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const DWORD page = info.dwPageSize;
    const DWORD pages = (sizeof(ITTrackInfo) + page - 1) / page + 1;
    BYTE* block = (BYTE*)VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(nullptr, block);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(block + (pages - 1) * page, page, PAGE_NOACCESS, &old));
    // The record ends where the no-access page begins.
    ITTrackInfo* record = (ITTrackInfo*)(block + (pages - 1) * page - sizeof(ITTrackInfo));

    StartShowing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *record = FakeTrack(c.name, L"Sample Artist", L"Sample Album");
        record->recordLength = c.recordLength;
        int tracks = mEngine.LastTrack(nullptr);
        ASSERT_EQ(0, mPlayer.Play(record, nullptr));   // "vply" reports at once
        BFTrackInfo told = {};
        ASSERT_EQ(tracks + (c.wantTrack ? 1 : 0), mEngine.LastTrack(&told));
        if (c.wantTrack) {
            EXPECT_EQ(std::wstring(c.name), std::wstring(told.title));
            EXPECT_EQ(std::wstring(c.wantArtist), std::wstring(told.artist));
        }
        ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginStopMessage));
    }
    VirtualFree(block, 0, MEM_RELEASE);
}

// Render data keeps coming while the player is paused: frames are drawn without sound,
// and the data is not kept for a later frame either.
TEST_F(MisbehavingPlayer, RenderDataWhilePausedIsNeitherHandedOnNorKept)
{
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    mEngine.Script(kHOS_AtRender, kGetS, kHOS_RecGood, 0, true);

    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));            // due: drawn
    RenderVisualData kept = mData;
    std::memset(kept.waveformData, 200, sizeof(kept.waveformData));
    FakeClock::Advance(1);
    ASSERT_EQ(0, mPlayer.Render(&kept));             // early while playing: kept

    ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginPauseMessage));
    RenderVisualData loud = mData;
    std::memset(loud.waveformData, 255, sizeof(loud.waveformData));
    FakeClock::Advance(20);
    size_t before = mEngine.ResultsOf(kGetS).size();
    ASSERT_EQ(0, mPlayer.Render(&loud));             // due while paused: drawn, no sound
    std::vector<HOS_Result> sound = mEngine.ResultsOf(kGetS);
    ASSERT_EQ(before + 1, sound.size());
    EXPECT_EQ(0, sound.back().result);
    EXPECT_EQ(0, sound.back().after.sound.waveformCount);
    EXPECT_EQ(0, sound.back().after.sound.spectrumCount);
    FakeClock::Advance(1);
    ASSERT_EQ(0, mPlayer.Render(&loud));             // early while paused: not kept

    ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginUnpauseMessage));
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(nullptr));           // due, no data: the copy kept while playing
    sound = mEngine.ResultsOf(kGetS);
    ASSERT_EQ(before + 2, sound.size());
    EXPECT_EQ(256, sound.back().after.sound.waveformCount);
    EXPECT_FLOAT_EQ((4 * 200 - 512) * 0.0021f, sound.back().firstWave);
}

// The player destroys the port window while the plug-in's procedure is installed, also
// after "hide", when the plug-in no longer draws there; later ports and the unload work.
TEST_F(MisbehavingPlayer, APortDestroyedWhileSubclassedLeavesNothingBehind)
{
    struct Case {
        const char* what;
        bool hideFirst;
    } cases[] = {
        {"while shown", false},
        {"after hide", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mWindows.Create());
        mEngine.Reset();
        StartShowing();
        if (c.hideFirst) {
            ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginHideWindowMessage));
        }
        HWND dead = mWindows.Port();
        FakePlayerWindows::sPortMessages.clear();
        ASSERT_TRUE(DestroyWindow(dead));
        // The player's procedure saw the end of its window, with its own procedure back.
        std::vector<FakeWindowMessage> ends = FakePlayerWindows::PortMessagesOf(WM_NCDESTROY);
        ASSERT_EQ(1u, ends.size());
        EXPECT_EQ(FakePlayerWindows::PortProc(), ends[0].windowProc);

        // The dead window handed over again, idle time, then a live port.
        EXPECT_EQ(0, mPlayer.ShowWindow(dead, Rect{0, 0, 100, 100}, false, kVisualPluginSetWindowMessage));
        EXPECT_EQ(0, mPlayer.SendEmpty(kVisualPluginIdleMessage));
        ASSERT_TRUE(mWindows.Create());
        ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false,
                                        kVisualPluginSetWindowMessage));
        EXPECT_NE(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
        // Leaving the new port gives it its own procedure, not the dead window's.
        ASSERT_EQ(0, mPlayer.ShowWindow(nullptr, Rect{0, 0, 0, 0}, false, kVisualPluginSetWindowMessage));
        ExpectPortIsThePlayersAgain();
        ASSERT_EQ(0, mPlayer.Cleanup());
    }
}

}  // namespace
