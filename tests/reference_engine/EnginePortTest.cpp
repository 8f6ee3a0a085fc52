// Ports: a device context with or without a rectangle, a window's client area that is
// followed through resizes, a rectangle inside a window, and ports that are refused.
#include "EngineFixture.h"

#include "BFError.h"
#include "TestImages.h"

namespace {

const uint32_t kUnpainted = 0x00FF00FF;   // what the tests fill ports with beforehand

// Splits 0x00RRGGBB into channels because a COLORREF keeps red in the lowest byte: 0x00E67814
// becomes RGB(0xE6, 0x78, 0x14), stored as 0x001478E6.
void PaintWindow(HWND inWind, uint32_t inColour)
{
    RECT client;
    GetClientRect(inWind, &client);
    HDC dc = GetDC(inWind);
    HBRUSH brush = CreateSolidBrush(RGB((inColour >> 16) & 0xFF, (inColour >> 8) & 0xFF, inColour & 0xFF));
    FillRect(dc, &client, brush);
    // FillRect does not leave the brush selected in the DC, so it can be deleted at once.
    DeleteObject(brush);
    ReleaseDC(inWind, dc);
    // GDI may hold drawing calls in a batch; flushing finishes the fill before the engine draws
    // over it.
    GdiFlush();
}

}  // namespace

TEST_F(EngineTest, DcPortRectangleIsDrawnAndNothingOutsideIt)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    // A new TestCanvas already holds kUnpainted, which is why the counts below need no Fill first.
    TestCanvas canvas(320, 240);
    BFRect rect = { 40, 30, 240, 180 };   // 200 x 150
    // The two extra flag bits must not get the port refused or change where it draws.
    ASSERT_EQ(api->SetPortFcn(inst, canvas.DC(), &rect, kBFOutput_DC | 0x1000 | 0x8000), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);

    // The .0 matters: 40 / 320 in integers would be 0 and move the region to the corner.
    const Region inside = { 40 / 320.0, 30 / 240.0, 240 / 320.0, 180 / 240.0 };
    EXPECT_EQ(canvas.CountNear(inside, kUnpainted, 0), 0);
    // 76800 pixels less the 30000 of the rectangle leaves 46800 that must keep their colour.
    EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 320 * 240 - 200 * 150);
}

TEST_F(EngineTest, DcPortWithoutRectangleFillsTheClipBoxAndFollowsANewRectangle)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(200, 100);
    ASSERT_EQ(api->SetPortFcn(inst, canvas.DC(), nullptr, kBFOutput_DC), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 0);

    // A host that hands the same DC with a smaller rectangle (a resized player).
    canvas.Fill(kUnpainted);
    BFRect half = { 0, 0, 100, 100 };
    // The DC is unchanged and only the rectangle differs, so the engine must not take the call for
    // a repeat of the port it has. The left 100 columns are painted and the 10000 pixels to the
    // right stay as filled.
    ASSERT_EQ(api->SetPortFcn(inst, canvas.DC(), &half, kBFOutput_DC), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_EQ(canvas.CountNear({ 0, 0, 0.5, 1 }, kUnpainted, 0), 0);
    EXPECT_EQ(canvas.CountNear({ 0.5, 0, 1, 1 }, kUnpainted, 0), 100 * 100);
}

// The port is set once, before the loop. No later SetPortFcn call tells the engine of a new size,
// so it has to notice each one while rendering, both growing and shrinking.
TEST_F(EngineTest, WindowPortFollowsTheClientAreaThroughResizes)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestWindow window(240, 180);
    ASSERT_NE(window.Wind(), nullptr);
    ASSERT_EQ(api->SetPortFcn(inst, window.Wind(), nullptr, kBFOutput_Window), 0);

    struct {
        long width, height;
    } sizes[] = { { 240, 180 }, { 360, 260 }, { 160, 120 } };
    for (const auto& size : sizes) {
        window.SetClientSize(size.width, size.height);
        RECT client;
        GetClientRect(window.Wind(), &client);
        // Confirms that the window really took the size; otherwise the canvas compared below would
        // not match the client area.
        ASSERT_EQ(client.right, size.width);
        ASSERT_EQ(client.bottom, size.height);
        // Painted after the resize, so that newly exposed parts also start in the marker colour.
        PaintWindow(window.Wind(), kUnpainted);
        api->RenderFcn(inst, 0, kBFRender_Frame);
        TestCanvas shown(size.width, size.height);
        ASSERT_TRUE(shown.CopyFromWindow(window.Wind()));
        EXPECT_EQ(shown.CountNear(kWhole, kUnpainted, 0), 0) << size.width << "x" << size.height;
    }
}

TEST_F(EngineTest, WindowPortWithRectangleDrawsOnlyThere)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestWindow window(300, 200);
    BFRect rect = { 50, 40, 250, 160 };   // the player's drawing rectangle in its window
    ASSERT_EQ(api->SetPortFcn(inst, window.Wind(), &rect, kBFOutput_Window), 0);
    PaintWindow(window.Wind(), kUnpainted);
    api->RenderFcn(inst, 0, kBFRender_Frame);
    TestCanvas shown(300, 200);
    ASSERT_TRUE(shown.CopyFromWindow(window.Wind()));
    EXPECT_EQ(shown.CountNear({ 50 / 300.0, 40 / 200.0, 250 / 300.0, 160 / 200.0 }, kUnpainted, 0), 0);
    // The rectangle is 200 x 120, so 24000 of the 60000 pixels are painted and 36000 are not.
    EXPECT_EQ(shown.CountNear(kWhole, kUnpainted, 0), 300 * 200 - 200 * 120);
}

// A real handle under the wrong flag is accepted, so the answer depends on what the handle is and
// not on the flag alone. A null port is no error either: it answers 0, unlike a value that is no
// handle.
TEST_F(EngineTest, PortsThatAreNeitherWindowNorDcAreRefusedAndDrawNothing)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(100, 80);
    TestWindow window(100, 80);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);

    struct {
        const char* what;
        void* port;
        unsigned long flags;
        long want;
    } cases[] = {
        { "garbage as a window", (void*)0x00123456, kBFOutput_Window, kBFErrBadParam },
        { "garbage as a DC", (void*)0x00123456, kBFOutput_DC, kBFErrBadParam },
        { "garbage full screen", (void*)0x00123456, kBFOutput_Window | kBFOutput_Fullscreen, kBFErrBadParam },
        { "a window flagged as a DC", window.Wind(), kBFOutput_DC, 0 },
        { "a DC flagged as a window", canvas.DC(), kBFOutput_Window, 0 },
        { "no port", nullptr, kBFOutput_Window, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(api->SetPortFcn(inst, c.port, nullptr, c.flags), c.want) << c.what;

    // After a refused port nothing is drawn anywhere.
    ASSERT_EQ(api->SetPortFcn(inst, (void*)0x00123456, nullptr, kBFOutput_DC), kBFErrBadParam);
    canvas.Fill(kUnpainted);
    long delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    // A frame without a usable port still answers a waiting time, so the host's timer can go on.
    EXPECT_GE(delay, 0);
    EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 100 * 80);
}

TEST_F(EngineTest, StoppedOrNullOutputDrawsNothingUntilANewPort)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(120, 90);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    // Shows that this port does get painted, without which the untouched canvas later would prove
    // nothing.
    ASSERT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 0);

    // Way 0 stops the output and way 1 sets a null port; both must leave the instance able to draw
    // again.
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            EXPECT_EQ(api->StopOutputFcn(inst), 0);
        else
            EXPECT_EQ(api->SetPortFcn(inst, nullptr, nullptr, kBFOutput_Window), 0);
        canvas.Fill(kUnpainted);
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        // Refresh counts as taken even with nowhere to draw, and must not bring back the port that
        // was dropped.
        EXPECT_EQ(Send(inst, kBFMsg_Refresh), 1);
        EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 120 * 90) << "way " << way;
        // Proves that drawing resumes, and also gives the second way a live port to drop.
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 0) << "way " << way;
    }
}

// No RenderFcn call comes between the Fill and the checks, so the pixels can only come from the
// message itself. The equal corner suggests the kept frame was shown again.
TEST_F(EngineTest, RefreshRepaintsTheLastFrameAtOnce)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(160, 120);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    uint32_t corner = canvas.Pixel(0, 0);
    canvas.Fill(kUnpainted);   // as if the window had been uncovered
    EXPECT_EQ(Send(inst, kBFMsg_Refresh), 1);
    EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 0);
    EXPECT_EQ(canvas.Pixel(0, 0), corner);
}

TEST_F(EngineTest, OversizedRectangleIsSurvivedAndDrawsNothing)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(100, 80);
    // 100000 x 100000 is 10,000,000,000 pixels, more than a 32-bit count can hold. The port is
    // still accepted with 0; the size only tells when a frame is to be drawn, and then the canvas
    // stays untouched.
    BFRect huge = { 0, 0, 100000, 100000 };
    ASSERT_EQ(api->SetPortFcn(inst, canvas.DC(), &huge, kBFOutput_DC), 0);
    for (int i = 0; i < 3; ++i) {
        long delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        EXPECT_GE(delay, 0);
        // 17 ms is one frame period at 60 frames a second, 16.67 ms, rounded up: pacing goes on as
        // usual although nothing is drawn.
        EXPECT_LE(delay, 17);
    }
    EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 100 * 80);
    // A sensible port afterwards draws again.
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 0);
}

// Loud sound, cover art and a long title are all in play, so every part of the picture has to cope
// with sizes down to a single pixel. One instance goes through all sizes, changing port each time.
TEST_F(EngineTest, TinyAndOddSizedPortsAreDrawnWhole)
{
    FakeHost host;
    host.sound = FakeSound::kLoud;
    host.cover = MakeBmp(40, 30, 0x00E67814);
    BFInstanceRef inst = Make(host);
    BFTrackInfo track = Track(L"A title far too long for a picture this small", L"Artist", L"Album");
    ASSERT_EQ(Send(inst, kBFMsg_Track, (long)&track), 1);
    struct {
        long width, height;
    } sizes[] = { { 1, 1 }, { 2, 3 }, { 7, 1 }, { 1, 9 }, { 33, 17 }, { 641, 479 } };
    for (const auto& size : sizes) {
        TestCanvas canvas(size.width, size.height);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        for (int i = 0; i < 3; ++i)
            api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        EXPECT_EQ(canvas.CountNear(kWhole, kUnpainted, 0), 0) << size.width << "x" << size.height;
    }
}

// The engine's own picture starts black at each new size (a fresh DIB section), and the
// sky is never black: a black pixel in the first frame is one that frame did not paint.
// Loud music, so that the curtains and the ribbon cover a good part of each picture.
TEST_F(EngineTest, TheFirstFrameAtANewSizePaintsEveryPixel)
{
    FakeHost host;
    host.sound = FakeSound::kLoud;
    BFInstanceRef inst = Make(host);
    // Levels are raised on a size that is not in the list below, so that even the first entry is a
    // new size to the engine.
    TestCanvas warm(200, 150);
    ASSERT_EQ(GiveCanvas(inst, warm), 0);
    RunFor(inst, 0.5);   // the levels rise to the music

    struct {
        long width, height;
    } sizes[] = { { 320, 240 }, { 321, 241 }, { 97, 63 }, { 640, 481 }, { 1921, 1081 }, { 2, 3 }, { 7, 1 }, { 1, 9 }, { 1, 1 } };
    // The second pass goes from 1 x 1 back to 320 x 240, so every size is new again under the
    // other look.
    for (int look = 0; look < 2; ++look) {
        for (const auto& size : sizes) {
            TestCanvas canvas(size.width, size.height);
            ASSERT_EQ(GiveCanvas(inst, canvas), 0);
            // Exactly one frame: a second could paint over a gap that the first one left.
            api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
            EXPECT_EQ(canvas.CountNear(kWhole, 0x000000, 0), 0) << size.width << "x" << size.height << " look " << look;
            // Smaller pictures have too few pixels for a share to mean much. At 97 x 63 the region
            // is roughly 39 x 19 pixels, so some 37 lit ones are enough.
            if (size.width >= 97) {
                EXPECT_GT(canvas.CountLit({ 0.3, 0.3, 0.7, 0.6 }, 100), canvas.PixelsIn({ 0.3, 0.3, 0.7, 0.6 }) / 20)
                    << size.width << "x" << size.height << ": curtains";
            }
        }
        ASSERT_EQ(Send(inst, kBFMsg_Key, ' '), 1);   // the other look
    }
}
