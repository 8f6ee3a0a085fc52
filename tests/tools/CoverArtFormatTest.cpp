// The cover as a player of the newer iTunes set hands it over: PNG and JPEG bytes as they
// are, any other picture (the generated BMP) re-encoded as PNG with the same pixels.
#include <gtest/gtest.h>

#include <windows.h>

#include "CoverArt.h"
#include "PngPixels.h"
#include "TempFolder.h"
#include "NativeText.h"

namespace {

// Declared first in each test, so COM is shut down after the test's other locals are gone. ReadPNG
// and WriteOneColourPNG need it running.
struct ComScope {
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
};

TEST(CoverArtFormat, ABMPBecomesAPNGOfTheSamePixels)
{
    ComScope com;
    std::vector<unsigned char> bmp = CoverArt::Generated();
    std::vector<unsigned char> png;
    // Starts as the wrong answer, so the check below passes only if the call sets it.
    bool jpeg = true;
    ASSERT_TRUE(CoverArt::AsPNGOrJPEG(bmp, &png, &jpeg));
    EXPECT_FALSE(jpeg);
    // A PNG signature is 8 bytes long; this also keeps the two index checks below within the data.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(0x89, png[0]);
    EXPECT_EQ('P', png[1]);

    TempFolder dir;
    std::string path = dir.WriteFile("cover.png", reinterpret_cast<const char*>(png.data()), png.size());
    Pixels got;
    ASSERT_TRUE(ReadPNG(Widen(path), &got));
    ASSERT_EQ(64, got.width);
    ASSERT_EQ(64, got.height);
    // The BMP's rows run bottom-up after its 54-byte header, 3 bytes a pixel (blue first).
    const int points[][2] = {{0, 0}, {32, 40}, {63, 63}, {40, 20}};
    for (const auto& p : points) {
        // Picture row y is stored as row 63 - y. For point (32, 40) that is row 23, so the offset
        // is 54 + 23 * 192 + 96 = 4566. A row of 64 * 3 = 192 bytes is a multiple of 4 and needs
        // no BMP padding.
        const unsigned char* src = &bmp[54 + (size_t)(63 - p[1]) * 64 * 3 + (size_t)p[0] * 3];
        const unsigned char* dst = got.At(p[0], p[1]);
        EXPECT_EQ(src[0], dst[0]) << p[0] << "," << p[1];
        EXPECT_EQ(src[1], dst[1]) << p[0] << "," << p[1];
        EXPECT_EQ(src[2], dst[2]) << p[0] << "," << p[1];
    }
}

TEST(CoverArtFormat, PNGAndJPEGBytesPassUnchangedAndOthersThatDoNotDecodeAreRefused)
{
    ComScope com;
    TempFolder dir;
    std::wstring pngPath = Widen(dir.PathOf("one.png"));
    ASSERT_TRUE(WriteOneColourPNG(pngPath, 8, 4, 10, 20, 30));
    std::string pngText;
    ASSERT_TRUE(TempFolder::ReadAll(dir.PathOf("one.png"), &pngText));
    const std::vector<unsigned char> png(pngText.begin(), pngText.end());
    // Just the opening bytes of a JPEG with no image data, so passing them on cannot depend on a
    // full decode.
    const std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 'J', 'F', 'I', 'F'};
    const std::vector<unsigned char> junk = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};

    struct Case {
        const char* what;
        const std::vector<unsigned char>* in;
        bool ok, isJPEG, same;
    } cases[] = {
        {"PNG", &png, true, false, true},
        {"JPEG", &jpeg, true, true, true},
        {"no picture", &junk, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> out = {1, 2, 3};
        // Begins as the opposite of the expected value, so a call that leaves it alone fails the
        // check.
        bool isJPEG = !c.isJPEG;
        EXPECT_EQ(c.ok, CoverArt::AsPNGOrJPEG(*c.in, &out, &isJPEG));
        // For refused input only the return value is checked, not what is left in out or isJPEG.
        if (!c.ok)
            continue;
        EXPECT_EQ(c.isJPEG, isJPEG);
        EXPECT_EQ(c.same, out == *c.in);
    }
}

}  // namespace
