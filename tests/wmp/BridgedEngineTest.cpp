// The 64-bit plug-in with a 32-bit engine (the reference engine of the 32-bit build)
// installed as "Polar Lights": the engine runs in the bridge program beside the plug-in, one
// per session, and draws as if it were loaded here; windowless, into the player's device
// context. Built for x64 only.
#include "PlayerFixture.h"

#include "ChildProcesses.h"
#include "FakeCore.h"

namespace {

const wchar_t kBridgeProgram[] = L"PolarLightsBridge32.exe";

// A 32-bit top-down DIB selected into a memory DC, every pixel set to one value first.
struct PlayerDC {
    static constexpr DWORD kUntouched = 0x00123456;

    PlayerDC(int inW, int inH) : width(inW), height(inH)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = inW;
        info.bmiHeader.biHeight = -inH;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        for (int i = 0; bits != nullptr && i < inW * inH; ++i)
            bits[i] = kUntouched;
    }
    ~PlayerDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Pixels inside [left, right) x [top, bottom) no longer untouched, and those outside.
    void Count(const RECT& inRect, int* outInside, int* outOutside) const
    {
        GdiFlush();
        *outInside = *outOutside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool inside = x >= inRect.left && x < inRect.right && y >= inRect.top && y < inRect.bottom;
                if (bits[y * width + x] != kUntouched)
                    ++(inside ? *outInside : *outOutside);
            }
    }

    int width, height;
    HBITMAP bitmap = nullptr;
    DWORD* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

class BridgedEngineTest : public PlayerTest {
protected:
    bool WantEngine() const override { return false; }

    void SetUp() override
    {
        PlayerTest::SetUp();
        ASSERT_TRUE(mInstall.Install(OTHER_ARCH_REFERENCE_ENGINE_DLL)) << OTHER_ARCH_REFERENCE_ENGINE_DLL;
        mFx = NewEffects();
        ASSERT_NE(nullptr, mFx);
        mCore = FakeCore::New();
        mCore->mPlayState = wmppsPlaying;
        ASSERT_EQ(S_OK, mFx->SetCore(mCore));
    }
    void TearDown() override
    {
        if (mFx != nullptr) {
            mFx->Destroy();
            mFx->SetCore(nullptr);
            mLeft.clear();
            mFx->Release();
        }
        // The library was never this process's: it can go at once.
        EXPECT_EQ(nullptr, GetModuleHandleW(mInstall.InstalledDll().c_str()));
        PlayerTest::TearDown();
    }

    IWMPEffects2* mFx = nullptr;
    FakeCore* mCore = nullptr;
};

TEST_F(BridgedEngineTest, WindowlessOutputArrivesAsPixelsInThePlayersDC)
{
    PlayerDC player(160, 120);
    ASSERT_NE(nullptr, player.bits);
    RECT rect = {20, 10, 140, 100};
    TimedLevel block = Levels(200, 60, 180, 120);
    for (int frame = 0; frame < 3; ++frame) {
        // A rectangle of another place each time, so that every call draws.
        RECT moved = rect;
        OffsetRect(&moved, frame % 2, 0);
        EXPECT_EQ(S_OK, mFx->Render(&block, player.dc, &moved));
    }
    RECT drawnArea = {rect.left, rect.top, rect.right + 1, rect.bottom};
    int inside = 0, outside = 0;
    player.Count(drawnArea, &inside, &outside);
    EXPECT_GE(inside, (rect.right - rect.left) * (rect.bottom - rect.top));
    EXPECT_EQ(0, outside);
}

// One bridge per engine session: started with the first window, ended with the last
// effects object. (What it draws into a window cannot be read back here: Wine keeps what
// another process draws into a window only on the screen.)
TEST_F(BridgedEngineTest, OneBridgeRunsWhileTheEngineDrawsIntoTheWindow)
{
    EXPECT_EQ(0, CountChildProcesses(kBridgeProgram));
    ASSERT_EQ(S_OK, mFx->Create(mVis));
    TimedLevel block = Levels(220, 40, 200, 160);
    Feed(mFx, block, 300);
    EXPECT_EQ(1, CountChildProcesses(kBridgeProgram));
    EXPECT_EQ(S_OK, mFx->Destroy());
    mFx->SetCore(nullptr);
    mLeft.clear();
    EXPECT_EQ(0u, mFx->Release());
    mFx = nullptr;
    EXPECT_EQ(0, WaitForChildProcesses(kBridgeProgram, 0, 10000));
}

}  // namespace
