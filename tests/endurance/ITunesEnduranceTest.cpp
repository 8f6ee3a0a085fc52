// The iTunes plug-in loaded, used and unloaded again and again in one process, as a player
// does when the visualizer is chosen, turned off and chosen again: every life must give
// back what it took, down to the last TLS index and handle.
#include <windows.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "DoubleLibrary.h"
#include "EngineInstall.h"
#include "EnduranceRun.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "FakeQTML.h"
#include "QTSysDirValue.h"
#include "RecordingEngine.h"

namespace {

const int kFramesPerLife = 4;

// Whether a module of this path is loaded in the process.
bool IsLoaded(const std::wstring& inPath)
{
    return GetModuleHandleW(inPath.c_str()) != nullptr;
}

class ITunesEndurance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A media player has the multimedia library loaded for its own sound. Were it
        // loaded and freed with the plug-in, Wine's audio codec manager under it would
        // leave six registry keys open at every unload, a leak that is not ours.
        mWinmm = LoadLibraryW(L"winmm.dll");
        ASSERT_NE(nullptr, mWinmm);
        EngineInstall::RemoveAny();
        ASSERT_TRUE(mInstall.Install(RECORDING_ENGINE_DLL));
        // The fake media library, which the plug-in loads for cover art.
        mQTDir.reset(new QTSysDirValue(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL)));
        ASSERT_TRUE(mQTDir->Ok());
        ASSERT_TRUE(mWindows.Create());
        std::memset(&mData, 0, sizeof(mData));
        mData.numWaveformChannels = 2;
        mData.numSpectrumChannels = 2;
        for (int i = 0; i < 512; i++) {
            mData.waveformData[0][i] = (unsigned char)(128 + (i % 64) - 32);
            mData.waveformData[1][i] = (unsigned char)(128 - (i % 64) + 32);
            mData.spectrumData[0][i] = mData.spectrumData[1][i] = (unsigned char)(i % 256);
        }
        mTrack = FakeTrack(L"Endless Track", L"Loop Artist", L"Cycle Album");
        mStream = FakeStream(L"", L"");
    }

    void TearDown() override
    {
        mPlayer.Unload();
        mEngine.Unbind();
        mQT.Unbind();
        mWindows.Destroy();
        mInstall.Remove();
        mQTDir.reset();
        if (mWinmm)
            FreeLibrary(mWinmm);
    }

    // One life as the player gives it: entry "init", visual "init", "play", "show", frames,
    // the cover art lent and given back, "hide", visual "clr ", entry "clr ", FreeLibrary;
    // in the newer set "Vply", "Vact", pulses, the picture's bytes with "Vart", "Vdrw" and
    // "Vdct" in their places. The test holds the engine and the media library during the
    // life only to script and read them; afterwards none of the three is loaded any more.
    bool Life(int inIndex, ITMessageSet inSet)
    {
        const bool newer = inSet == kITMessageSet107;
        mPlayer.mPlayerVersion[0] = 10;
        mPlayer.mPlayerVersion[1] = newer ? 9 : 5;
        SCOPED_TRACE(testing::Message() << "life " << inIndex);
        bool ok = mEngine.Bind(mInstall.InstalledDllA().c_str());
        EXPECT_TRUE(ok) << "the installed engine does not load";
        if (!ok)
            return false;
        mEngine.Reset();
        const long delays[] = {0};
        mEngine.SetFrameDelays(delays, 1);
        mEngine.AskSoundEveryFrame(256, 256, 2);
        ok = mQT.Bind(FAKE_QTML_DLL);
        EXPECT_TRUE(ok) << "the fake media library does not load";
        if (!ok)
            return false;
        mQT.Reset();
        const char picture[] = "\x89PNG endurance";
        mPlayer.mCoverArt = newer ? nullptr : mQT.NewHandle(picture, sizeof(picture) - 1);
        mPlayer.mCoverArtFormat = ITFourCC("PNGf");

        ok = mPlayer.Load(POLAR_ITUNES_DLL);
        EXPECT_TRUE(ok) << "the plug-in does not load";
        ok = ok && mPlayer.Main(kPluginInitMessage) == 0 && (mPlayer.Handler() || mPlayer.ViewHandler());
        EXPECT_TRUE(ok) << "the entry point's \"init\" failed";
        ok = ok && mPlayer.Set() == inSet;
        EXPECT_TRUE(ok) << "registered with the other set";
        ok = ok && mPlayer.VisualInit() == 0;
        EXPECT_TRUE(ok) << "visual \"init\" failed";
        ok = ok && mPlayer.Play(&mTrack, &mStream) == 0;
        ok = ok && mPlayer.Show(mWindows.Port(), Rect{0, 0, 480, 640}, false) == 0;
        if (newer)
            ok = ok && mPlayer.CoverArt(picture, sizeof(picture) - 1, it107::kCoverArtPNG) == 0;
        EXPECT_TRUE(ok) << "\"play\" or \"show\" failed";
        ok = ok && mEngine.LiveInstances() == 1;
        EXPECT_TRUE(ok) << "no engine instance after \"show\"";
        for (int f = 0; ok && f < kFramesPerLife; f++)
            ok = mPlayer.Render(&mData) == 0;
        if (ok) {
            // The engine borrows the cover art on the next command and gives it back.
            REC_Script art;
            std::memset(&art, 0, sizeof(art));
            art.duringEntry = kREC_Command;
            art.code = kBFReq_GetCoverArt;
            art.argKind = kREC_ArgImageRef;
            mEngine.AddScript(&art);
            art.code = kBFReq_ReleaseCoverArt;
            mEngine.AddScript(&art);
            ok = mPlayer.Repaint() == 0;
        }
        FakePumpMessages();
        if (ok) {
            int frames = 0, sound = 0, lent = 0, givenBack = 0;
            for (const REC_Call& call : mEngine.Calls()) {
                frames += call.entry == kREC_Render;
                sound += call.entry == kREC_Callback && call.message == kBFReq_GetSoundData && call.result == 0 &&
                         call.after.sound.waveformCount > 0;
                lent += call.entry == kREC_Callback && call.message == kBFReq_GetCoverArt && call.result == 0;
                givenBack += call.entry == kREC_Callback && call.message == kBFReq_ReleaseCoverArt && call.result == 0;
            }
            EXPECT_EQ(1, lent) << "cover art lent";
            EXPECT_EQ(1, givenBack) << "cover art given back";
            EXPECT_EQ(0, mQT.LiveHandles()) << "the cover art given back was not disposed";
            ok = lent == 1 && givenBack == 1 && mQT.LiveHandles() == 0;
            // "show" may draw one more, without sound.
            EXPECT_GE(frames, kFramesPerLife) << "frames drawn";
            EXPECT_GE(sound, kFramesPerLife) << "frames that got sound data";
            ok = ok && frames >= kFramesPerLife && sound >= kFramesPerLife;
        }
        if (mPlayer.mRefCon) {
            EXPECT_EQ(0, mPlayer.Hide());
            EXPECT_EQ(0, mPlayer.Cleanup());
        }
        FakePumpMessages();
        mPlayer.Unload();
        mPlayer.ClearCalls();
        FakePlayerWindows::sPortMessages.clear();

        EXPECT_EQ(0, mEngine.LiveInstances()) << "engine instance not released";
        EXPECT_EQ(0, mEngine.TablesOut()) << "engine table not given back";
        ok = ok && mEngine.LiveInstances() == 0 && mEngine.TablesOut() == 0;
        mEngine.Unbind();
        mQT.Unbind();
        const std::wstring plugin = doubles::NativePath(POLAR_ITUNES_DLL);
        EXPECT_FALSE(IsLoaded(plugin)) << "the plug-in stayed loaded";
        EXPECT_FALSE(IsLoaded(mInstall.InstalledDll())) << "the engine stayed loaded";
        const std::wstring mediaLibrary = doubles::NativePath(FAKE_QTML_DLL);
        EXPECT_FALSE(IsLoaded(mediaLibrary)) << "the media library stayed loaded";
        return ok && !IsLoaded(plugin) && !IsLoaded(mInstall.InstalledDll()) && !IsLoaded(mediaLibrary);
    }

    HMODULE mWinmm = nullptr;
    std::unique_ptr<QTSysDirValue> mQTDir;
    FakeQTML mQT;
    EngineInstall mInstall;
    RecordingEngine mEngine;
    FakePlayerWindows mWindows;
    FakeITunes mPlayer;
    RenderVisualData mData;
    ITTrackInfo mTrack;
    ITStreamInfo mStream;
};

TEST_F(ITunesEndurance, EveryLifeGivesBackWhatItTook)
{
    // A leak of one TLS index, one handle or one 64-byte block per life shows up well
    // beyond these limits within the test's cycles; they cover what Wine itself keeps.
    const EnduranceSlack slack = {1, 4, 32, 16 * 1024, 256 * 1024};
    RunEndurance("iTunes plug-in", 20, EnduranceCycles(300), slack,
                 [this](int i) { return Life(i, kITMessageSet105); });
}

TEST_F(ITunesEndurance, EveryLifeThroughTheNewerSetGivesBackWhatItTook)
{
    const EnduranceSlack slack = {1, 4, 32, 16 * 1024, 256 * 1024};
    RunEndurance("iTunes plug-in, newer set", 20, EnduranceCycles(300), slack,
                 [this](int i) { return Life(i, kITMessageSet107); });
}

}  // namespace
