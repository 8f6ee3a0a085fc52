// Frame delays an engine should not answer: negative, zero, the extremes of a 32-bit
// value. Render messages keep drawing while the delay has passed; a delay that never
// passes stops the frames until the player hands over a port again.
#include "RobustnessFixture.h"

using namespace robust;

namespace {

class FrameDelay : public RobustTest {};

TEST_F(FrameDelay, RenderMessagesDrawWheneverTheDelayHasPassed)
{
    struct Case {
        long delay;
        int wantFrames;   // of three render messages 1 ms apart, after the frame of "show"
    } cases[] = {
        {-100, 3},
        {-2147483647 - 1, 3},
        {0, 3},
        {1, 3},
        {2, 2},            // the first (1001 ms after "show") and the third (2 ms after it)
        {2147483647, 0},   // the first comes 1001 ms after "show": far from due
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        mEngine.Reset();
        mEngine.SetDelay(c.delay);
        StartShowing();
        ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
        ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
        int before = mEngine.Counts().render;
        for (int i = 0; i < 3; i++) {
            FakeClock::Advance(1);
            ASSERT_EQ(0, mPlayer.Render(&mData));
        }
        EXPECT_EQ(before + c.wantFrames, mEngine.Counts().render);

        // A new port draws at once, whatever the delay was.
        ASSERT_EQ(0, mPlayer.ShowWindow(mWindows.Port(), Rect{0, 0, 240, 320}, false,
                                        kVisualPluginSetWindowMessage));
        EXPECT_EQ(before + c.wantFrames + 1, mEngine.Counts().render);
        ASSERT_EQ(0, mPlayer.Cleanup());
    }
}

}  // namespace
