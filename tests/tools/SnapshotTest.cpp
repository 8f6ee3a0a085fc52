// The snapshot writer on a window of known colours, and the stand-ins' pictures with the
// reference engine, loosely: after two seconds of loud audio the lower part of the
// picture holds lit pixels that silence does not; with a title, the title area differs
// from the same frame without one; with a BMP or PNG cover, the corner holds its colour;
// a picture larger than a small screen is whole to its right and bottom edges. The same
// for the Media Player plug-in's windowless output, in-process and through the bridge.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ChildProcess.h"
#include "DoubleLibrary.h"
#include "PngPixels.h"
#include "Snapshot.h"
#include "TempFolder.h"
#include "WavFiles.h"
#include "NativeText.h"

namespace {

struct ComScope {
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
};

LRESULT CALLBACK TwoColourProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    if (inMsg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(inWind, &ps);
        RECT left = {0, 0, 40, 30}, right = {40, 0, 80, 30};
        HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
        HBRUSH blue = CreateSolidBrush(RGB(5, 30, 220));
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(inWind, &ps);
        return 0;
    }
    return DefWindowProcA(inWind, inMsg, inWParam, inLParam);
}

TEST(Snapshot, WritesTheClientAreaAsAnOpaquePNG)
{
    ComScope com;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TwoColourProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SnapshotTestWindow";
    RegisterClassA(&wc);
    // A popup without borders: its client area is the whole 80x30 window.
    HWND wind = CreateWindowExA(0, "SnapshotTestWindow", "", WS_POPUP | WS_VISIBLE, 20, 20, 80, 30, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, wind);
    UpdateWindow(wind);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);

    TempFolder dir;
    std::wstring path = Widen(dir.PathOf("window.png"));
    std::string error;
    bool ok = Snapshot::WriteWindowPNG(wind, path, &error);
    DestroyWindow(wind);
    ASSERT_TRUE(ok) << error;
    Pixels got;
    ASSERT_TRUE(ReadPNG(path, &got));
    ASSERT_EQ(80, got.width);
    ASSERT_EQ(30, got.height);
    struct Probe {
        int x, y;
        unsigned char b, g, r;
    } probes[] = {{0, 0, 20, 10, 200}, {39, 29, 20, 10, 200}, {40, 0, 220, 30, 5}, {79, 29, 220, 30, 5}};
    for (const Probe& p : probes) {
        const unsigned char* px = got.At(p.x, p.y);
        EXPECT_EQ(p.b, px[0]) << p.x << "," << p.y;
        EXPECT_EQ(p.g, px[1]) << p.x << "," << p.y;
        EXPECT_EQ(p.r, px[2]) << p.x << "," << p.y;
        EXPECT_EQ(255, px[3]) << p.x << "," << p.y;
    }

    // A window that is gone gives a reason, and no file.
    std::wstring gone = Widen(dir.PathOf("gone.png"));
    EXPECT_FALSE(Snapshot::WriteWindowPNG(wind, gone, &error));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(gone.c_str()));
}

// ---------------------------------------------------------------------------------------
// The stand-ins' pictures.

// Wider than 1280: a picture the engine draws in bands on all its workers.
const int kWidth = 1920;
const int kHeight = 1080;

bool Exists(const char* inBuildPath)
{
    return GetFileAttributesW(doubles::NativePath(inBuildPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// 3 seconds of stereo 22050 Hz: a loud chord of many tones, or silence.
std::string ThreeSeconds(bool inLoud)
{
    const double kPi = 3.14159265358979323846;
    std::vector<short> samples;
    const int rate = 22050;
    for (int i = 0; i < rate * 3; i++) {
        double s = 0;
        if (inLoud)
            for (int k = 1; k <= 24; k++)
                s += std::sin(2 * kPi * 110.0 * k * i / rate + k) / 6.0;
        short v = (short)std::lround(std::fmax(-1.0, std::fmin(1.0, s)) * 30000);
        samples.push_back(v);
        samples.push_back(v);
    }
    WavSpec spec;
    spec.channels = 2;
    spec.rate = rate;
    return MakeWav(spec, Samples16(samples));
}

struct Region {
    int left, top, right, bottom;   // in pixels of the picture
};

long Count(const Pixels& inPixels, const Region& inRegion, bool (*inTest)(const unsigned char* inBGRA))
{
    long n = 0;
    for (int y = inRegion.top; y < inRegion.bottom; y++)
        for (int x = inRegion.left; x < inRegion.right; x++)
            n += inTest(inPixels.At(x, y)) ? 1 : 0;
    return n;
}

bool Lit(const unsigned char* p)
{
    return p[0] + p[1] + p[2] >= 180;
}
bool Bright(const unsigned char* p)
{
    return p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
}
bool Black(const unsigned char* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}
bool Red(const unsigned char* p)
{
    return p[2] >= 200 && p[1] <= 60 && p[0] <= 60;
}
bool Green(const unsigned char* p)
{
    return p[1] >= 200 && p[2] <= 60 && p[0] <= 60;
}

class StandInPictureTest : public ::testing::Test {
protected:
    // Runs the stand-in for two seconds and reads its picture.
    // inOptions: further options of the stand-in.
    void Run(const char* inExe, const std::string& inWav, const std::wstring& inTitle, const std::string& inCover,
             const char* inName, Pixels* outPixels, int inWidth = kWidth, int inHeight = kHeight,
             const std::wstring& inOptions = L"")
    {
        std::wstring png = Widen(mDir.PathOf(std::string(inName) + ".png"));
        std::wstring args = L"--seconds 2 --size " + std::to_wstring(inWidth) + L"x" + std::to_wstring(inHeight) +
                            L" --wav \"" + Widen(inWav) + L"\" --title \"" + inTitle + L"\" --cover \"" +
                            Widen(inCover) + L"\" --snapshot \"" + png + L"\"" + inOptions;
        ChildResult got = RunChild(inExe, args, 90000);
        ASSERT_TRUE(got.started);
        ASSERT_FALSE(got.timedOut) << got.output;
        ASSERT_EQ(0u, got.exitCode) << got.output;
        ASSERT_TRUE(ReadPNG(png, outPixels)) << got.output;
        ASSERT_EQ(inWidth, outPixels->width);
        ASSERT_EQ(inHeight, outPixels->height);
    }

    // The largest picture the stand-ins take, far wider and taller than a small screen
    // (1280 x 1024). The engine paints every pixel of a frame and none black, so black at the
    // right or bottom edge is a part of the window that was off the screen; the cover, near
    // the right edge, is there as well.
    void CheckLargePicture(const char* inExe)
    {
        ComScope com;
        const int kLargeWidth = 4096, kLargeHeight = 4096, kBand = 16;
        std::string loud = mDir.WriteFile("loud.wav", ThreeSeconds(true));
        std::string redBMP = mDir.WriteFile("red.bmp", RedBMP());
        Pixels large;
        ASSERT_NO_FATAL_FAILURE(
            Run(inExe, loud, L"Curtains of Light", redBMP, "large", &large, kLargeWidth, kLargeHeight));
        Region right = {kLargeWidth - kBand, 0, kLargeWidth, kLargeHeight};
        Region bottom = {0, kLargeHeight - kBand, kLargeWidth, kLargeHeight};
        EXPECT_EQ(0, Count(large, right, Black)) << "black pixels along the right edge";
        EXPECT_EQ(0, Count(large, bottom, Black)) << "black pixels along the bottom edge";
        Region corner = {kLargeWidth / 2, 0, kLargeWidth, kLargeHeight / 3};
        EXPECT_GT(Count(large, corner, Red), 400) << "the cover in the top right corner";
    }

    void CheckPictures(const char* inExe, const std::wstring& inOptions = L"")
    {
        ComScope com;
        std::string loud = mDir.WriteFile("loud.wav", ThreeSeconds(true));
        std::string quiet = mDir.WriteFile("quiet.wav", ThreeSeconds(false));
        std::string redBMP = mDir.WriteFile("red.bmp", RedBMP());
        std::string greenPNG = mDir.PathOf("green.png");
        ASSERT_TRUE(WriteOneColourPNG(Widen(greenPNG), 40, 40, 0, 255, 0));

        Pixels loudTitled, quietTitled, quietUntitled;
        ASSERT_NO_FATAL_FAILURE(
            Run(inExe, loud, L"Curtains of Light", redBMP, "loud", &loudTitled, kWidth, kHeight, inOptions));
        ASSERT_NO_FATAL_FAILURE(
            Run(inExe, quiet, L"Curtains of Light", greenPNG, "quiet", &quietTitled, kWidth, kHeight, inOptions));
        ASSERT_NO_FATAL_FAILURE(
            Run(inExe, quiet, L"", greenPNG, "untitled", &quietUntitled, kWidth, kHeight, inOptions));

        // The lower part: below the title and the cover, down to the bottom.
        Region lower = {0, kHeight / 3, kWidth, kHeight};
        long loudLit = Count(loudTitled, lower, Lit);
        long quietLit = Count(quietTitled, lower, Lit);
        std::printf("lit pixels in the lower part: loud %ld, silence %ld of %d\n", loudLit, quietLit,
                    kWidth * (kHeight - kHeight / 3));
        EXPECT_GT(loudLit, quietLit + kWidth * 4) << "loud " << loudLit << ", silence " << quietLit;

        // The title area: the upper left.
        Region title = {0, 0, kWidth / 2, kHeight / 4};
        long titled = Count(quietTitled, title, Bright);
        long untitled = Count(quietUntitled, title, Bright);
        std::printf("bright pixels in the title area: with a title %ld, without %ld\n", titled, untitled);
        EXPECT_GT(titled, untitled + 100) << "with " << titled << ", without " << untitled;

        // The cover's corner: the upper right.
        Region corner = {kWidth / 2, 0, kWidth, kHeight / 3};
        long red = Count(loudTitled, corner, Red);
        long green = Count(quietTitled, corner, Green);
        std::printf("cover colour in the corner: red (BMP) %ld, green (PNG) %ld\n", red, green);
        EXPECT_GT(red, 400);
        EXPECT_GT(green, 400);
        EXPECT_EQ(0, Count(quietTitled, corner, Red));
        EXPECT_EQ(0, Count(loudTitled, corner, Green));
    }

    // A 32x32 pure red 24-bit BMP.
    static std::string RedBMP()
    {
        std::string out = "BM";
        auto put32 = [&out](unsigned long v) {
            for (int i = 0; i < 4; i++)
                out += (char)((v >> (8 * i)) & 0xFF);
        };
        auto put16 = [&out](unsigned v) {
            out += (char)(v & 0xFF);
            out += (char)((v >> 8) & 0xFF);
        };
        const unsigned long kPixels = 32 * 32 * 3;
        put32(54 + kPixels);
        put32(0);
        put32(54);
        put32(40);
        put32(32);
        put32(32);
        put16(1);
        put16(24);
        put32(0);
        put32(kPixels);
        put32(0);
        put32(0);
        put32(0);
        put32(0);
        for (unsigned long i = 0; i < 32 * 32; i++)
            out += std::string("\x00\x00\xFF", 3);
        return out;
    }

    TempFolder mDir;
};

TEST_F(StandInPictureTest, ITunesWithTheReferenceEngine)
{
    if (!Exists(POLAR_REFERENCE_ENGINE_DLL))
        GTEST_SKIP() << "the reference engine is not built";
    CheckPictures(ITUNES_STANDIN_EXE);
}

TEST_F(StandInPictureTest, ITunesLargerThanASmallScreenToItsEdges)
{
    if (!Exists(POLAR_REFERENCE_ENGINE_DLL))
        GTEST_SKIP() << "the reference engine is not built";
    CheckLargePicture(ITUNES_STANDIN_EXE);
}

#ifdef WMP_STANDIN_EXE
TEST_F(StandInPictureTest, MediaPlayerWithTheReferenceEngine)
{
    if (!Exists(POLAR_REFERENCE_ENGINE_DLL) || !Exists(POLAR_WMP_DLL))
        GTEST_SKIP() << "the reference engine or the Media Player plug-in is not built";
    CheckPictures(WMP_STANDIN_EXE);
}

TEST_F(StandInPictureTest, MediaPlayerLargerThanASmallScreenToItsEdges)
{
    if (!Exists(POLAR_REFERENCE_ENGINE_DLL) || !Exists(POLAR_WMP_DLL))
        GTEST_SKIP() << "the reference engine or the Media Player plug-in is not built";
    CheckLargePicture(WMP_STANDIN_EXE);
}

// The windowless Render into the player's device context, with the engine in the player's
// process, and (64-bit) with the 32-bit engine drawing in the bridge's process.
TEST_F(StandInPictureTest, MediaPlayerWindowlessWithTheReferenceEngine)
{
    if (!Exists(POLAR_REFERENCE_ENGINE_DLL) || !Exists(POLAR_WMP_DLL))
        GTEST_SKIP() << "the reference engine or the Media Player plug-in is not built";
    CheckPictures(WMP_STANDIN_EXE, L" --windowless");
}

TEST_F(StandInPictureTest, MediaPlayerWindowlessThroughTheBridge)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "a 32-bit player runs the 32-bit engine itself";
    if (!Exists(X86_REFERENCE_ENGINE_DLL) || !Exists(POLAR_WMP_DLL))
        GTEST_SKIP() << "the 32-bit reference engine or the Media Player plug-in is not built";
    CheckPictures(WMP_STANDIN_EXE, L" --engine bridged --windowless");
}
#endif

}  // namespace
