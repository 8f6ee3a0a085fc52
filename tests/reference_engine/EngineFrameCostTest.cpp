// Steady frames cost no memory: once a port, a track and cover art are in place, the
// engine draws frame after frame without a single heap block more or less, and its
// buffers (and GDI objects) are made only when the port changes.
#include "EngineFixture.h"

#include "ProcessFootprint.h"
#include "TestImages.h"

TEST_F(EngineTest, SteadyFramesAllocateNothing)
{
    struct {
        const char* what;
        bool window;
    } cases[] = { { "DC port", false }, { "window port", true } };
    for (const auto& c : cases) {
        FakeHost host;
        host.sound = FakeSound::kLoud;
        host.cover = MakeBmp(64, 64, 0x00E67814);
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(320, 240);
        TestWindow window(320, 240);
        if (c.window)
            ASSERT_EQ(api->SetPortFcn(inst, window.Wind(), nullptr, kBFOutput_Window), 0);
        else
            ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        BFTrackInfo track = Track(L"Steady", L"State", L"Album");
        ASSERT_EQ(Send(inst, kBFMsg_Track, (intptr_t)&track), 1);
        host.recording = false;
        for (int i = 0; i < 10; ++i)   // cover art, text and buffers are made here
            api->RenderFcn(inst, 0, kBFRender_Frame);

        ProcessFootprint before = ProcessFootprint::Take();
        for (int i = 0; i < 200; ++i)
            api->RenderFcn(inst, 0, kBFRender_Frame);
        ProcessFootprint after = ProcessFootprint::Take();
        EXPECT_EQ(after.heapBlocks, before.heapBlocks) << c.what;
        EXPECT_EQ(after.heapBytes, before.heapBytes) << c.what;
        Release(inst);
    }
}
