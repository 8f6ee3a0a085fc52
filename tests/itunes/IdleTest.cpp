// "null": the 20-second rule that releases an instance without output, and what a new
// instance is told afterwards.
#include "PluginFixture.h"

namespace {

class IdleTest : public PluginTest {
protected:
    long Idle()
    {
        VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        return mPlayer.Send(kVisualPluginIdleMessage, &info);
    }
    long StopMessage()
    {
        VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        return mPlayer.Send(kVisualPluginStopMessage, &info);
    }
    void NoPort()
    {
        ASSERT_EQ(0, mPlayer.ShowWindow(nullptr, Rect{0, 0, 0, 0}, false, kVisualPluginSetWindowMessage));
    }
};

TEST_F(IdleTest, AnInstanceWithoutOutputIsReleasedAfterTwentySeconds)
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
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false, kVisualPluginSetWindowMessage));
    EXPECT_EQ(2u, EngineCalls(kREC_CreateInstance).size());
    EXPECT_EQ(1, mEngine.LiveInstances());
}

TEST_F(IdleTest, AnInstanceWithAWindowIsNeverReleased)
{
    StartShowing();
    FakeClock::Advance(60000);
    ASSERT_EQ(0, Idle());
    EXPECT_TRUE(EngineCalls(kREC_ReleaseInstance).empty());
}

TEST_F(IdleTest, ANewInstanceHearsTheTrackAgain)
{
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Aurora", L"The Lights", L"North");
    ASSERT_EQ(0, mPlayer.Play(&song, nullptr));
    ASSERT_EQ(1u, TrackCalls().size());
    NoPort();
    FakeClock::Advance(20000);
    ASSERT_EQ(0, Idle());
    ASSERT_EQ(0, mEngine.LiveInstances());
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false, kVisualPluginSetWindowMessage));
    std::vector<REC_Call> tracks = TrackCalls();
    ASSERT_EQ(2u, tracks.size());
    EXPECT_EQ(L"Aurora", TrackText(tracks[1].track.title));
    EXPECT_EQ(L"The Lights", TrackText(tracks[1].track.artist));
    EXPECT_TRUE(tracks[1].knownInstance);
}

TEST_F(IdleTest, AfterAStopTheNewInstanceHearsNoOldTrack)
{
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Aurora", L"The Lights", L"North");
    ASSERT_EQ(0, mPlayer.Play(&song, nullptr));
    ASSERT_EQ(0, StopMessage());
    NoPort();
    FakeClock::Advance(20000);
    ASSERT_EQ(0, Idle());
    ASSERT_EQ(0, mEngine.LiveInstances());
    ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 100, 100}, false, kVisualPluginSetWindowMessage));
    EXPECT_EQ(1u, TrackCalls().size());
}

TEST_F(IdleTest, IdleWithoutAnyInstanceDoesNothing)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    FakeClock::Advance(30000);
    ASSERT_EQ(0, Idle());
    EXPECT_TRUE(EngineCalls(kREC_ReleaseInstance).empty());
    EXPECT_TRUE(EngineCalls(kREC_Render).empty());
}

}  // namespace
