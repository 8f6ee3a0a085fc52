// Pacing: RenderFcn answers the measured time left until the next frame of a 60 frames
// per second schedule. A host that waits as told gets 60 frames a second; one that
// adds slack to every wait is caught up; one that comes late gets a fresh frame period.
#include "EngineFixture.h"

namespace {

double Seconds()
{
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return (double)now.QuadPart / (double)freq.QuadPart;
}

}  // namespace

// Timing is measured against the wall clock: these run alone (see CMakeLists.txt).
class EnginePacingTest : public EngineTest {};

TEST_F(EnginePacingTest, HostsThatWaitAsToldGetSixtyFramesASecondEvenWithSlack)
{
    // 60 frames take one second; a constant answer of 16 ms would take 60 x (16 + slack).
    struct {
        long slack;       // what the host adds to each wait (the players add 5 or 6 ms)
        double atMost;    // seconds for 60 frames
    } cases[] = { { 0, 1.2 }, { 6, 1.2 } };
    for (const auto& c : cases) {
        FakeHost host;
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(64, 48);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        long delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        double start = Seconds();
        long longest = delay;
        for (int frame = 0; frame < 60; ++frame) {
            Sleep((DWORD)(delay + c.slack));
            delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
            longest = delay > longest ? delay : longest;
            ASSERT_GE(delay, 0);
        }
        double took = Seconds() - start;
        EXPECT_GE(took, 0.95) << "slack " << c.slack << ": faster than 60 frames a second";
        EXPECT_LE(took, c.atMost) << "slack " << c.slack;
        EXPECT_LE(longest, 17) << "no answer is longer than one frame";
    }
}

TEST_F(EnginePacingTest, AnEarlyFrameKeepsTheDueTimeAndALateOneStartsAFreshPeriod)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(64, 48);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);

    // Asked again before the next frame is due, the engine answers what is left of the
    // same period: the first answer less the time that has passed since.
    long first = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    double answeredAt = Seconds();
    EXPECT_GE(first, 14);
    EXPECT_LE(first, 17);
    Sleep(8);
    double passed = (Seconds() - answeredAt) * 1000.0;
    long rest = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    if (passed < first - 2) {   // still early (the machine did not stall the test)
        EXPECT_LE(rest, (long)(first - passed) + 1) << passed << " ms passed";
        EXPECT_GE(rest, (long)(first - passed) - 4) << passed << " ms passed";
    }

    // Long after the frame was due: one full period from now, not 0 (no burst of frames).
    Sleep(60);
    long fresh = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_GE(fresh, 12);
    EXPECT_LE(fresh, 17);
}

TEST_F(EnginePacingTest, PacesAndAsksForSoundWithoutAnyPort)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    long delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 17);
    EXPECT_EQ(host.Count(kBFReq_GetSoundData), 1);
}
