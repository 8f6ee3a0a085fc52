// The Media Player plug-in created, used and released again and again in one process, as
// Media Player does: it frees idle in-process servers (CoFreeUnusedLibraries once
// DllCanUnloadNow says S_OK) and loads them again when the visualization is picked again.
// Every life must give back what it took, down to the last TLS index and handle.
#include <windows.h>
#include <ole2.h>

#include <cstring>

#include <gtest/gtest.h>

#include "DoubleLibrary.h"
#include "EnduranceRun.h"
#include "EngineInstall.h"
#include "FakeCore.h"
#include "FakeMedia.h"
#include "MessagePump.h"
#include "NebulonWMP.h"
#include "RecordingEngine.h"
#include "TempFolder.h"
#include "NativeText.h"
#include "WMPInterfaces.h"
#include "WMPPublishedIDs.h"


namespace {

const char kPicture[] = "\x89PNG endurance cover";

typedef HRESULT(STDAPICALLTYPE* ServerProc)();

class WMPEndurance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As in the iTunes suite: a player holds the multimedia library itself.
        mWinmm = LoadLibraryW(L"winmm.dll");
        ASSERT_NE(nullptr, mWinmm);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        mCOM = true;
        EngineInstall::RemoveAny();
        ASSERT_TRUE(mInstall.Install(RECORDING_ENGINE_DLL));

        // Registered once, as an installer does; the lives then load it through COM only.
        HMODULE dll = LoadLibraryW(mDllPath.c_str());
        ASSERT_NE(nullptr, dll);
        ServerProc reg = reinterpret_cast<ServerProc>(reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
        HRESULT hr = reg != nullptr ? reg() : E_FAIL;
        FreeLibrary(dll);
        ASSERT_EQ(S_OK, hr);
        PumpFor(0);

        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PolarEndurancePlayer";
        RegisterClassW(&wc);
        // The frame stays hidden: a shown one takes Wine's X driver seconds to destroy.
        mFrame = CreateWindowExW(0, wc.lpszClassName, L"Endurance player", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        mVis = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, mFrame, nullptr,
                               wc.hInstance, nullptr);
        ASSERT_NE(nullptr, mVis);

        std::memset(&mLevels, 0, sizeof(mLevels));
        for (int i = 0; i < 1024; i++) {
            mLevels.waveform[0][i] = mLevels.waveform[1][i] = (unsigned char)(128 + (i % 64) - 32);
            mLevels.frequency[0][i] = mLevels.frequency[1][i] = (unsigned char)(i % 256);
        }
        mLevels.state = 1;
        mMedia.attributes[L"Title"] = L"Endless Track";
        mMedia.attributes[L"Artist"] = L"Loop Artist";
        mMedia.attributes[L"WM/AlbumTitle"] = L"Cycle Album";
        // The item's picture, a file the player names by URL: downloaded at every new item.
        std::string url = "file:///";
        for (char ch : mFolder.WriteFile("cover.png", std::string(kPicture, sizeof(kPicture) - 1)))
            url += ch == '\\' ? '/' : ch;
        mPicture = new FakePicture(Widen(url).c_str());
        mMedia.picture = mPicture;
        mCore = FakeCore::New();
        mCore->mPlayState = wmppsPlaying;
    }

    void TearDown() override
    {
        if (mCore != nullptr)
            mCore->Release();
        mMedia.picture = nullptr;
        delete mPicture;
        if (mFrame != nullptr)
            DestroyWindow(mFrame);
        PumpFor(0);
        CoFreeUnusedLibraries();
        mEngine.Unbind();
        mInstall.Remove();
        if (mCOM)
            CoUninitialize();
        if (mWinmm)
            FreeLibrary(mWinmm);
    }

    // One life: the class created through its registration, SetCore, Create, frames
    // through RenderWindowed, NotifyNewMedia (the engine borrows the item's picture and
    // gives it back), Destroy, SetCore(NULL), the last release, CoFreeUnusedLibraries.
    // Afterwards neither the plug-in nor the engine is loaded.
    bool Life(int inIndex)
    {
        SCOPED_TRACE(testing::Message() << "life " << inIndex);
        bool ok = mEngine.Bind(mInstall.InstalledDllA().c_str());
        EXPECT_TRUE(ok) << "the installed engine does not load";
        if (!ok)
            return false;
        mEngine.Reset();
        const long delays[] = {0};
        mEngine.SetFrameDelays(delays, 1);
        mEngine.AskSoundEveryFrame(512, 512, 2);

        IWMPEffects2* fx = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_Nebulon_WMP, nullptr, CLSCTX_INPROC_SERVER, kWMPIID_IWMPEffects2,
                                      reinterpret_cast<void**>(&fx));
        EXPECT_EQ(S_OK, hr) << "CoCreateInstance of the registered class";
        if (FAILED(hr) || fx == nullptr) {
            mEngine.Unbind();
            return false;
        }
        EXPECT_EQ(S_OK, fx->SetCore(mCore));
        EXPECT_EQ(S_OK, fx->Create(mVis));
        for (int i = 0; i < 4; i++) {
            TimedLevel levels = mLevels;
            EXPECT_EQ(S_OK, fx->RenderWindowed(&levels, FALSE));
            PumpFor(15);
        }
        REC_Script lend;
        std::memset(&lend, 0, sizeof(lend));
        lend.duringEntry = kREC_Command;
        lend.code = kBFReq_GetCoverArt;
        lend.argKind = kREC_ArgImageRef;
        mEngine.AddScript(&lend);
        lend.code = kBFReq_ReleaseCoverArt;
        mEngine.AddScript(&lend);
        EXPECT_EQ(S_OK, fx->NotifyNewMedia(&mMedia));
        PumpFor(15);
        int frames = 0, tracks = 0, sound = 0, art = 0;
        for (const REC_Call& call : mEngine.Calls()) {
            frames += call.entry == kREC_Render;
            tracks += call.entry == kREC_Command && call.message == kBFMsg_Track;
            sound += call.entry == kREC_Callback && call.message == kBFReq_GetSoundData && call.result == 0;
            art += call.entry == kREC_Callback && call.message == kBFReq_GetCoverArt && call.result == 0 &&
                   call.after.image.size == (long)sizeof(kPicture) - 1;
        }
        EXPECT_EQ(1, mEngine.LiveInstances()) << "no engine instance while the window was drawn";
        EXPECT_GE(frames, 1) << "frames drawn";
        EXPECT_GE(sound, 1) << "sound requests answered";
        EXPECT_GE(tracks, 1) << "track records sent";
        EXPECT_EQ(1, art) << "the item's picture lent";
        ok = frames >= 1 && sound >= 1 && tracks >= 1 && art == 1;

        EXPECT_EQ(S_OK, fx->Destroy());
        EXPECT_EQ(S_OK, fx->SetCore(nullptr));
        EXPECT_EQ(0u, fx->Release()) << "references left on the effects object";
        PumpFor(0);
        CoFreeUnusedLibraries();

        EXPECT_EQ(0, mEngine.LiveInstances()) << "engine instance not released";
        EXPECT_EQ(0, mEngine.TablesOut()) << "engine table not given back";
        ok = ok && mEngine.LiveInstances() == 0 && mEngine.TablesOut() == 0;
        mEngine.Unbind();
        bool pluginGone = GetModuleHandleW(mDllPath.c_str()) == nullptr;
        bool engineGone = GetModuleHandleW(mInstall.InstalledDll().c_str()) == nullptr;
        EXPECT_TRUE(pluginGone) << "CoFreeUnusedLibraries left the plug-in loaded";
        EXPECT_TRUE(engineGone) << "the engine stayed loaded";
        mMedia.asked.clear();
        mMedia.askedByType.clear();
        return ok && pluginGone && engineGone;
    }

    const std::wstring mDllPath = doubles::NativePath(POLAR_WMP_DLL);
    HMODULE mWinmm = nullptr;
    bool mCOM = false;
    EngineInstall mInstall;
    RecordingEngine mEngine;
    HWND mFrame = nullptr;
    HWND mVis = nullptr;
    FakeCore* mCore = nullptr;
    TempFolder mFolder;
    FakeMedia mMedia;
    FakePicture* mPicture = nullptr;
    TimedLevel mLevels;
};

TEST_F(WMPEndurance, EveryLifeGivesBackWhatItTook)
{
    // The same limits as the iTunes plug-in's: one leaked index, handle or small block per
    // life passes them within the test's cycles.
    const EnduranceSlack slack = {1, 4, 32, 16 * 1024, 256 * 1024};
    RunEndurance("Media Player plug-in", 20, EnduranceCycles(200), slack, [this](int i) { return Life(i); });
}

}  // namespace
