// GDI objects: everything the engine makes (surface, text mask, fonts) is gone once
// its instances are released. Windows counts a process's GDI objects for us
// (GetGuiResources); Wine 8 answers 0 there, so the count is then taken by asking
// GetObjectType about every handle slot (Wine accepts a handle's slot without its
// upper word).
#include "EngineFixture.h"

#include "TestImages.h"

namespace {

long CountGdiObjects()
{
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0)
        return (long)counted;
    long n = 0;
    for (ULONG_PTR slot = 0; slot < 0x10000; ++slot)
        n += GetObjectType((HGDIOBJ)slot) != 0 ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(EngineTest, NoGdiObjectsAreLeftAfterRelease)
{
    TestCanvas canvas(320, 240), second(200, 150);
    // A window without a frame: the system paints a frame the first time in the colours
    // of an inactive window with a brush it makes then and keeps, so a framed window
    // counts one object more once another program has taken the foreground.
    TestWindow window(240, 180, WS_POPUP);
    std::string cover = MakeBmp(64, 64, 0x00E67814);

    // Two instances through their whole life: ports, track text, cover art, a resize.
    // Returns the count while both were still live.
    auto round = [&]() -> long {
        FakeHost hostA, hostB;
        hostA.sound = FakeSound::kLoud;
        hostA.cover = cover;
        BFInstanceRef a = Make(hostA);
        BFInstanceRef b = Make(hostB);
        BFTrackInfo track = Track(L"A Title", L"An Artist", L"An Album");
        EXPECT_EQ(GiveCanvas(a, canvas), 0);
        EXPECT_EQ(api->SetPortFcn(b, window.Wind(), nullptr, kBFOutput_Window), 0);
        Send(a, kBFMsg_Track, (intptr_t)&track);
        Send(b, kBFMsg_Track, (intptr_t)&track);
        for (int i = 0; i < 5; ++i) {
            api->RenderFcn(a, 0, kBFRender_Frame | kBFRender_NoWindow);
            api->RenderFcn(b, 0, kBFRender_Frame);
        }
        EXPECT_EQ(GiveCanvas(a, second), 0);
        window.SetClientSize(300, 200);
        api->RenderFcn(a, 0, kBFRender_Frame | kBFRender_NoWindow);
        api->RenderFcn(b, 0, kBFRender_Frame);
        Send(b, kBFMsg_Refresh);
        long during = CountGdiObjects();
        api->StopOutputFcn(b);
        Release(a);
        Release(b);
        window.SetClientSize(240, 180);
        return during;
    };

    // The window's own update region comes and goes with the display's expose events:
    // settle it before each count, so that only objects of ours are compared.
    auto settled = [&]() {
        window.Pump();
        ValidateRect(window.Wind(), nullptr);
        GdiFlush();
        return CountGdiObjects();
    };

    // The first round also lets the system make what it keeps for the window (its DC
    // cache) and the fonts; the count is taken after it.
    round();
    long before = settled();
    ASSERT_GT(before, 0) << "the probe sees no GDI objects at all";
    long during = 0;
    for (int i = 0; i < 4; ++i) {
        // The window loses the foreground and gets it back, as when another program
        // running beside the test takes it.
        SendMessageW(window.Wind(), WM_NCACTIVATE, FALSE, 0);
        SendMessageW(window.Wind(), WM_NCACTIVATE, TRUE, 0);
        during = round();
    }
    EXPECT_GT(during, before) << "the probe did not see the engine's own objects";
    EXPECT_EQ(settled(), before);
}
