// Pacing: RenderFcn answers the time left until the next frame of a 60 frames per second
// schedule. A host that waits as told gets 60 frames a second; one that adds slack to every
// wait is caught up; one that comes late gets a fresh frame period.
//
// The engine's performance counter is the test's own (its imports of the counter and its
// frequency swapped), and moves only when the test says: the answers are exact, however
// long the machine takes over a frame.
#include "EngineFixture.h"

#include "ImportPatch.h"

namespace {

const LONGLONG kTicksPerSecond = 1000000;                      // a tick a microsecond
const LONGLONG kPeriod = kTicksPerSecond / 60;                 // 16666 ticks
LONGLONG sTicks = 0;

BOOL WINAPI TestCounter(LARGE_INTEGER* outCount)
{
    outCount->QuadPart = sTicks;
    return TRUE;
}

BOOL WINAPI TestFrequency(LARGE_INTEGER* outFrequency)
{
    outFrequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

void AdvanceMS(long inMS)
{
    sTicks += (LONGLONG)inMS * (kTicksPerSecond / 1000);
}

}  // namespace

class EnginePacingTest : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        sTicks = 5 * kTicksPerSecond;   // not 0: a counter has run for a while
        ASSERT_NE(FakeSwapImport(engine.lib, "kernel32.dll", "QueryPerformanceCounter", (void*)TestCounter), nullptr);
        ASSERT_NE(FakeSwapImport(engine.lib, "kernel32.dll", "QueryPerformanceFrequency", (void*)TestFrequency),
                  nullptr);
    }

    long Frame(BFInstanceRef inInst) { return api->RenderFcn(inInst, 0, kBFRender_Frame | kBFRender_NoWindow); }
};

TEST_F(EnginePacingTest, HostsThatWaitAsToldGetSixtyFramesASecondEvenWithSlack)
{
    // Each frame is due one period after the one before, and an answer is rounded up to the
    // millisecond: 60 frames take 60 periods, plus the host's slack and a millisecond at most.
    // A constant answer of 17 ms would take 60 x (17 + slack).
    const long slacks[] = { 0, 6 };   // what the host adds to each wait (the players add 5 or 6 ms)
    for (long slack : slacks) {
        FakeHost host;
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(64, 48);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        long delay = Frame(inst);
        EXPECT_EQ(delay, 17) << "slack " << slack << ": a whole period, rounded up";
        const LONGLONG start = sTicks;
        long longest = delay;
        for (int frame = 0; frame < 60; ++frame) {
            AdvanceMS(delay + slack);
            delay = Frame(inst);
            ASSERT_GE(delay, 0);
            longest = delay > longest ? delay : longest;
        }
        const LONGLONG took = sTicks - start;
        EXPECT_GE(took, 60 * kPeriod) << "slack " << slack << ": faster than 60 frames a second";
        EXPECT_LE(took, 60 * kPeriod + (slack + 1) * 1000) << "slack " << slack;
        EXPECT_LE(longest, 17) << "slack " << slack << ": no answer is longer than one frame";
        Release(inst);
    }
}

TEST_F(EnginePacingTest, AnEarlyFrameKeepsTheDueTimeAndALateOneStartsAFreshPeriod)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(64, 48);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    EXPECT_EQ(Frame(inst), 17);   // 16.67 ms, rounded up

    // Asked again 8 ms later, before the frame is due: what is left of the same period.
    AdvanceMS(8);
    EXPECT_EQ(Frame(inst), 9);    // 8.67 ms
    // Asked 5.33 ms after it was due: the next frame keeps to the schedule, due two periods
    // after the first (33.33 ms), 11.33 ms from now.
    AdvanceMS(14);
    EXPECT_EQ(Frame(inst), 12);
    // Long after the next frame was due: one full period from now, not 0 (no burst of frames).
    AdvanceMS(60);
    EXPECT_EQ(Frame(inst), 17);
}

TEST_F(EnginePacingTest, PacesAndAsksForSoundWithoutAnyPort)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    EXPECT_EQ(Frame(inst), 17);
    EXPECT_EQ(host.Count(kBFReq_GetSoundData), 1);
}
