// The 64-bit plug-in with a 32-bit engine (the reference engine of the 32-bit build)
// installed as "Polar Lights": the engine runs in the bridge program beside the plug-in, one
// per session, and draws as if it were loaded here; windowless, into the player's device
// context. Built for x64 only.
#include "PlayerFixture.h"

#include "ChildProcesses.h"
#include "FakeCore.h"
#include "FakeMedia.h"
#include "TempFolder.h"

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

// The 32-bit recording engine through the bridge (the session's other steps run bridged
// in PlayerSessionTest.cpp).
class BridgedRecordingTest : public PlayerTest {
protected:
    bool Bridged() const override { return true; }

    // An effects object of a playing core, drawing into the window: the engine has its
    // instance in the bridge.
    IWMPEffects2* Started()
    {
        IWMPEffects2* fx = NewEffects();
        if (fx == nullptr)
            return nullptr;
        mLeft.push_back(fx);
        mCore = FakeCore::New();
        mCore->mPlayState = wmppsPlaying;
        EXPECT_EQ(S_OK, fx->SetCore(mCore));
        EXPECT_EQ(S_OK, fx->Create(mVis));
        Feed(fx, Levels(128, 128, 0, 0), 200);
        EXPECT_EQ(1u, Count(kREC_CreateInstance));
        return fx;
    }
    void TearDown() override
    {
        PlayerTest::TearDown();
        if (mCore != nullptr)
            mCore->Release();
        EXPECT_EQ(nullptr, GetModuleHandleW(mInstall.InstalledDll().c_str()));
    }

    FakeCore* mCore = nullptr;
};

// The keys the player's main window was sent.
std::vector<WPARAM> sPlayerKeys;
LRESULT CALLBACK PlayerWindowProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    if (inMsg == WM_SYSKEYDOWN)
        sPlayerKeys.push_back(inWParam);
    return DefWindowProcA(inWind, inMsg, inWParam, inLParam);
}

TEST_F(BridgedRecordingTest, FullScreenRequestsFromTheEngineReachThePlayer)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlayerWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WMPlayerApp";
    RegisterClassA(&wc);
    HWND player = CreateWindowExA(0, "WMPlayerApp", "player", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(nullptr, player);
    ASSERT_NE(nullptr, Started());
    struct Case {
        const char* what;
        long code;
        long argKind;
        intptr_t arg1;
        long want;
        std::vector<WPARAM> wantKeys;   // Alt+Enter: the player's own full-screen toggle
    } cases[] = {
        {"enter", kBFReq_SetFullscreen, kREC_ArgValue, 1, 0, {VK_RETURN}},
        {"leave while windowed", kBFReq_SetFullscreen, kREC_ArgValue, 0, 0, {}},
        {"preferred mode: Media Player keeps none", kBFReq_FullscreenPrefs, kREC_ArgFullscreenRes, 0, -55012, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sPlayerKeys.clear();
        REC_Script script = {};
        script.duringEntry = kREC_Render;
        script.code = c.code;
        script.argKind = c.argKind;
        script.arg1 = c.arg1;
        script.res = {800, 600, 32, 0};
        size_t before = Count(kREC_Callback, c.code);
        mEngine.AddScript(&script);
        ASSERT_TRUE(WaitForMore(kREC_Callback, before, c.code));
        PumpFor(50);   // what was posted to the player
        std::vector<REC_Call> asked = Calls(kREC_Callback, c.code);
        ASSERT_EQ(before + 1, asked.size());
        EXPECT_EQ(c.want, asked.back().result);
        EXPECT_EQ(c.wantKeys, sPlayerKeys);
    }
    DestroyWindow(player);
    UnregisterClassA("WMPlayerApp", wc.hInstance);
}

TEST_F(BridgedRecordingTest, TheItemsTextsAndPictureReachTheEngineAndThePictureComesBack)
{
    TempFolder folder;
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'c') + "end of cover";
    folder.WriteFile("cover.png", bytes);
    FakePicture picture(Widen(folder.PathOf("cover.png")).c_str());
    FakeMedia media;
    media.attributes[L"Title"] = L"Aurora \u00e9t\u00e9";
    media.attributes[L"Artist"] = L"North";
    media.attributes[L"WM/AlbumTitle"] = L"Lights";
    media.picture = &picture;

    IWMPEffects2* fx = Started();
    ASSERT_NE(nullptr, fx);

    // Every frame from now on borrows the picture and gives it back.
    ScriptCallback(kREC_Render, kBFReq_GetCoverArt, kREC_ArgImageRef);
    ScriptCallback(kREC_Render, kBFReq_ReleaseCoverArt, kREC_ArgImageRef);
    size_t tracks = Count(kREC_Command, kBFMsg_Track);
    ASSERT_EQ(S_OK, fx->NotifyNewMedia(&media));
    std::vector<REC_Call> trck = Calls(kREC_Command, kBFMsg_Track);
    ASSERT_EQ(tracks + 1, trck.size());
    EXPECT_EQ(std::wstring(L"Aurora \u00e9t\u00e9"), trck.back().track.title);
    EXPECT_EQ(std::wstring(L"North"), trck.back().track.artist);
    EXPECT_EQ(std::wstring(L"Lights"), trck.back().track.album);

    size_t lent = Count(kREC_Callback, kBFReq_GetCoverArt);
    ASSERT_TRUE(WaitForMore(kREC_Callback, lent + 2, kBFReq_GetCoverArt));
    std::vector<REC_Call> loans = Calls(kREC_Callback, kBFReq_GetCoverArt);
    std::vector<REC_Call> returns = Calls(kREC_Callback, kBFReq_ReleaseCoverArt);
    ASSERT_EQ(loans.size(), returns.size());
    for (size_t i = lent; i < loans.size(); ++i) {
        EXPECT_EQ(0, loans[i].result) << "loan " << i;
        EXPECT_EQ((long)bytes.size(), loans[i].after.image.size) << "loan " << i;
        EXPECT_EQ(0, returns[i].result) << "return " << i;
    }
    EXPECT_EQ(bytes, mEngine.LastPictureBytes());

    ASSERT_EQ(S_OK, fx->Destroy());
    ASSERT_EQ(S_OK, fx->SetCore(nullptr));
    mLeft.clear();
    EXPECT_EQ(0u, fx->Release());
    EXPECT_EQ(0, mEngine.LiveInstances());
    EXPECT_EQ(1, picture.refs);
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
