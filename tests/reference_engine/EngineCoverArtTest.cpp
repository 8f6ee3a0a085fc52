// Cover art: whatever "GArt" lends is decoded at once and given back with "RArt"
// straight after; a picture shows in the top right corner, bytes that are no image
// show nothing and are still given back, and a new track asks again.
#include "EngineFixture.h"

#include <wincodec.h>

#include "TestImages.h"

namespace {

const uint32_t kCoverColour = 0x00E67814;   // orange: far from every colour of the sky

}  // namespace

TEST_F(EngineTest, CoverArtIsShownWhenDecodableAndAlwaysGivenBack)
{
    std::string png = MakeEncoded(GUID_ContainerFormatPng, 120, 120, kCoverColour);
    std::string jpeg = MakeEncoded(GUID_ContainerFormatJpeg, 96, 96, kCoverColour);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    struct {
        const char* what;
        std::string bytes;
        long kind;
        long result;          // "GArt" answer
        bool lendsRef;        // the host sets hostRef even when it has no picture (still its own)
        bool wantShown;
        int wantReleases;
    } cases[] = {
        { "PNG", png, kBFImage_FileBytes, 0, false, true, 1 },
        { "JPEG", jpeg, kBFImage_FileBytes, 0, false, true, 1 },
        { "BMP", MakeBmp(80, 60, kCoverColour), kBFImage_FileBytes, 0, false, true, 1 },
        { "GIF", MakeGif1x1(kCoverColour), kBFImage_FileBytes, 0, false, true, 1 },
        { "large BMP", MakeBmp(1400, 1000, kCoverColour), kBFImage_FileBytes, 0, false, true, 1 },
        { "not an image", "This is the text of a liner note, not a picture.", kBFImage_FileBytes, 0, false,
          false, 1 },
        { "cut-off PNG", png.substr(0, 60), kBFImage_FileBytes, 0, false, false, 1 },
        { "BMP header only", MakeBmp(80, 60, kCoverColour).substr(0, 54), kBFImage_FileBytes, 0, false, false,
          1 },
        { "another kind of image reference", png, bf_fourcc("PICT"), 0, false, false, 1 },
        { "no cover art", "", kBFImage_FileBytes, -55104, false, false, 0 },
        { "no cover art, a reference left beside the error", "", kBFImage_FileBytes, -55027, true, false, 0 },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.cover = c.bytes;
        host.coverKind = c.kind;
        host.coverResult = c.result;
        host.noCoverResult = c.result;
        host.noCoverLendsRef = c.lendsRef;
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(320, 240);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        for (int i = 0; i < 3; ++i)
            api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);

        long coloured = canvas.CountNear(kCoverCorner, kCoverColour);
        if (c.wantShown) {
            EXPECT_GT(coloured, canvas.PixelsIn(kCoverCorner) / 4) << c.what;
        } else {
            EXPECT_EQ(coloured, 0) << c.what;
        }
        EXPECT_LT(canvas.CountNear({ 0, 0, 0.6, 1 }, kCoverColour), 20) << c.what << ": only in the corner";

        ASSERT_EQ(host.Count(kBFReq_GetCoverArt), 1) << c.what << ": asked once, not per frame";
        ASSERT_EQ(host.Count(kBFReq_ReleaseCoverArt), c.wantReleases) << c.what;
        if (c.wantReleases == 1) {
            // Given back at once, with the host's reference as lent.
            size_t asked = 0;
            while (host.requests[asked].code != kBFReq_GetCoverArt)
                ++asked;
            ASSERT_LT(asked + 1, host.requests.size());
            const FakeRequest& back = host.requests[asked + 1];
            EXPECT_EQ(back.code, kBFReq_ReleaseCoverArt) << c.what;
            EXPECT_EQ(back.image.hostRef, host.coverHostRef) << c.what;
            EXPECT_EQ(back.image.hostRef, host.requests[asked].image.hostRef) << c.what;
            EXPECT_EQ(back.image.data, host.requests[asked].image.data) << c.what;
        }
        Release(inst);
    }
}

TEST_F(EngineTest, ANewTrackAsksForItsCoverArtAndLosesTheOldOne)
{
    FakeHost host;
    host.cover = MakeBmp(64, 64, kCoverColour);
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(320, 240);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    ASSERT_GT(canvas.CountNear(kCoverCorner, kCoverColour), 1000);

    // The next track has a blue cover.
    const uint32_t blue = 0x002040F0;
    host.cover = MakeBmp(64, 64, blue);
    BFTrackInfo next = Track(L"Next", L"", L"");
    ASSERT_EQ(Send(inst, kBFMsg_Track, (intptr_t)&next), 1);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_EQ(host.Count(kBFReq_GetCoverArt), 2);
    EXPECT_EQ(canvas.CountNear(kCoverCorner, kCoverColour), 0);
    EXPECT_GT(canvas.CountNear(kCoverCorner, blue), 1000);

    // And the one after has none.
    host.cover.clear();
    ASSERT_EQ(Send(inst, kBFMsg_Track, (intptr_t)&next), 1);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_EQ(host.Count(kBFReq_GetCoverArt), 3);
    EXPECT_EQ(canvas.CountNear(kCoverCorner, blue), 0);
    EXPECT_EQ(host.Count(kBFReq_ReleaseCoverArt), 2);
}

TEST_F(EngineTest, CoverArtFollowsAResizeOfThePort)
{
    FakeHost host;
    host.cover = MakeBmp(64, 64, kCoverColour);
    BFInstanceRef inst = Make(host);
    struct {
        long width, height;
    } sizes[] = { { 320, 240 }, { 640, 480 }, { 200, 150 } };
    for (const auto& size : sizes) {
        TestCanvas canvas(size.width, size.height);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        // The corner picture is a quarter of the shorter side, in the top right corner.
        long side = size.height / 4;
        long coloured = canvas.CountNear(kCoverCorner, kCoverColour);
        EXPECT_GT(coloured, side * side * 8 / 10) << size.width << "x" << size.height;
        EXPECT_LT(coloured, side * side * 12 / 10) << size.width << "x" << size.height;
    }
    EXPECT_EQ(host.Count(kBFReq_GetCoverArt), 1) << "decoded once, laid out again";
}

TEST_F(EngineTest, DecodingLeavesTheThreadsComAsItFoundIt)
{
    // The host thread may have no COM, a single-threaded or a multithreaded apartment.
    struct {
        const char* what;
        bool init;
        DWORD model;
    } cases[] = {
        { "no COM", false, 0 },
        { "single-threaded apartment", true, COINIT_APARTMENTTHREADED },
        { "multithreaded apartment", true, COINIT_MULTITHREADED },
    };
    for (const auto& c : cases) {
        if (c.init) {
            ASSERT_EQ(CoInitializeEx(nullptr, c.model), S_OK) << c.what;
        }
        FakeHost host;
        host.cover = MakeBmp(32, 32, kCoverColour);
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(320, 240);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        EXPECT_GT(canvas.CountNear(kCoverCorner, kCoverColour), 1000) << c.what;
        Release(inst);

        if (!c.init) {
            // Still uninitialised: a first initialisation here succeeds as the first.
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << c.what;
            CoUninitialize();
        } else {
            // Still in the same apartment, initialised once: one more init says so, and
            // two uninits end it, after which a new init is the first again.
            EXPECT_EQ(CoInitializeEx(nullptr, c.model), S_FALSE) << c.what;
            CoUninitialize();
            CoUninitialize();
            EXPECT_EQ(CoInitializeEx(nullptr, c.model), S_OK) << c.what;
            CoUninitialize();
        }
    }
}
