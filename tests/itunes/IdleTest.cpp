// "null" (and the newer set's pulse without sound): the 20-second rule that releases an
// instance without output, what a new instance is told afterwards, and the display checks.
// The same in both sets.
#include "ImportPatch.h"
#include "PluginFixture.h"

namespace {

class IdleTest : public BothSetsTest {
protected:
    long Idle() { return mPlayer.Idle(); }
    void NoPort() { ASSERT_EQ(0, mPlayer.Hide()); }
};

TEST_P(IdleTest, AnInstanceWithoutOutputIsReleasedAfterTwentySeconds)
{
    StartShowing();
    NoPort();
    FakeClock::Advance(19000);
    ASSERT_EQ(0, Idle());
    EXPECT_TRUE(EngineCalls(kREC_ReleaseInstance).empty());
    FakeClock::Advance(1000);
    ASSERT_EQ(0, Idle());
    EXPECT_EQ(1u, EngineCalls(kREC_ReleaseInstance).size());
    EXPECT_EQ(0, mEngine.LiveInstances());

    // The next window makes a new instance.
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 100, 100}, false));
    EXPECT_EQ(2u, EngineCalls(kREC_CreateInstance).size());
    EXPECT_EQ(1, mEngine.LiveInstances());
}

TEST_P(IdleTest, AnInstanceWithAWindowIsNeverReleased)
{
    StartShowing();
    FakeClock::Advance(60000);
    ASSERT_EQ(0, Idle());
    EXPECT_TRUE(EngineCalls(kREC_ReleaseInstance).empty());
}

TEST_P(IdleTest, ANewInstanceHearsTheTrackAgain)
{
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Sample Title", L"Sample Artist", L"Sample Album");
    ASSERT_EQ(0, mPlayer.Play(&song, nullptr));
    ASSERT_EQ(1u, TrackCalls().size());
    NoPort();
    FakeClock::Advance(20000);
    ASSERT_EQ(0, Idle());
    ASSERT_EQ(0, mEngine.LiveInstances());
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 100, 100}, false));
    std::vector<REC_Call> tracks = TrackCalls();
    ASSERT_EQ(2u, tracks.size());
    EXPECT_EQ(L"Sample Title", TrackText(tracks[1].track.title));
    EXPECT_EQ(L"Sample Artist", TrackText(tracks[1].track.artist));
    EXPECT_TRUE(tracks[1].knownInstance);
}

TEST_P(IdleTest, AfterAStopTheNewInstanceHearsNoOldTrack)
{
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Sample Title", L"Sample Artist", L"Sample Album");
    ASSERT_EQ(0, mPlayer.Play(&song, nullptr));
    ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginStopMessage));
    NoPort();
    FakeClock::Advance(20000);
    ASSERT_EQ(0, Idle());
    ASSERT_EQ(0, mEngine.LiveInstances());
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 100, 100}, false));
    EXPECT_EQ(1u, TrackCalls().size());
}

TEST_P(IdleTest, IdleWithoutAnyInstanceDoesNothing)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    FakeClock::Advance(30000);
    ASSERT_EQ(0, Idle());
    EXPECT_TRUE(EngineCalls(kREC_ReleaseInstance).empty());
    EXPECT_TRUE(EngineCalls(kREC_Render).empty());
}

// Every look at the display without a port window asks for the player's main window
// by its class; counting those lookups counts the display checks.
int sPlayerWindowLookups = 0;
HWND WINAPI CountingFindWindowA(LPCSTR inClass, LPCSTR inTitle)
{
    if (inClass && std::strcmp(inClass, "iTunes") == 0)
        sPlayerWindowLookups++;
    return FindWindowA(inClass, inTitle);
}

TEST_P(IdleTest, TheDisplayIsExaminedAtMostEvery400msOrAtOnceWhenTheClockWentBack)
{
    ASSERT_EQ(0, mPlayer.VisualInit());   // "init" examines the display: the last check is now
    void* original = FakeSwapImport(mPlayer.Module(), "user32.dll", "FindWindowA", (void*)CountingFindWindowA);
    ASSERT_NE(nullptr, original);
    sPlayerWindowLookups = 0;

    struct Step {
        const char* what;
        long advanceMS;   // negative: the tick is turned back
        int wantChecks;   // display checks so far
    } steps[] = {
        {"100 ms after init", 100, 0},
        {"exactly 400 ms after", 300, 0},
        {"401 ms after", 1, 1},
        {"100 ms after that check", 100, 1},
        {"another 300 ms: 400 after the check", 300, 1},
        {"clock back 50 ms, still after the last check", -50, 1},
        {"clock back 500 ms: earlier than the last check", -500, 2},
        {"100 ms after the check made then", 100, 2},
        {"401 ms after it", 301, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.advanceMS >= 0)
            FakeClock::Advance((unsigned long)s.advanceMS);
        else
            FakeClock::SetTick(FakeClock::Tick() - (unsigned long)-s.advanceMS);
        ASSERT_EQ(0, Idle());
        EXPECT_EQ(s.wantChecks, sPlayerWindowLookups);
    }
    FakeSwapImport(mPlayer.Module(), "user32.dll", "FindWindowA", original);
}

POLAR_BOTH_SETS(IdleTest);

}  // namespace
