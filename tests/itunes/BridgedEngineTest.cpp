// The 64-bit plug-in with a 32-bit engine (the reference engine of the 32-bit build)
// installed as "Polar Lights": "init" starts it in the bridge program beside the plug-in,
// which draws the frames iTunes asks for into the port window. Built for x64 only.
#include "PluginFixture.h"

#include <cmath>

#include "ChildProcesses.h"

namespace {

class BridgedEngineTest : public PluginTest {
protected:
    bool WantEngine() const override { return false; }

    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_TRUE(mInstall.Install(OTHER_ARCH_REFERENCE_ENGINE_DLL)) << OTHER_ARCH_REFERENCE_ENGINE_DLL;
    }
};

// One bridge per engine session: "init" starts it, frames are drawn through it, "clr "
// ends it. (What it draws into the port window cannot be read back here: Wine keeps what
// another process draws into a window only on the screen.)
TEST_F(BridgedEngineTest, OneBridgeRunsFromInitToCleanup)
{
    EXPECT_EQ(0, CountChildProcesses(L"PolarLightsBridge32.exe"));
    ASSERT_EQ(0, mPlayer.VisualInit());
    EXPECT_EQ(1, CountChildProcesses(L"PolarLightsBridge32.exe"));
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 240, 320}, false));
    RenderVisualData data;
    std::memset(&data, 128, sizeof(data));
    data.numWaveformChannels = 2;
    data.numSpectrumChannels = 2;
    for (int frame = 0; frame < 10; ++frame) {
        for (int i = 0; i < 512; ++i)
            data.waveformData[0][i] = data.waveformData[1][i] =
                (unsigned char)(128 + 100 * std::sin((i + frame * 9) * 0.07));
        FakeClock::Advance(20);
        ASSERT_EQ(0, mPlayer.Render(&data));
    }
    EXPECT_EQ(1, CountChildProcesses(L"PolarLightsBridge32.exe"));
    // The library was never this process's.
    EXPECT_EQ(nullptr, GetModuleHandleW(mInstall.InstalledDll().c_str()));
    ASSERT_EQ(0, mPlayer.Cleanup());
    EXPECT_EQ(0, WaitForChildProcesses(L"PolarLightsBridge32.exe", 0, 10000));
}

// The 32-bit recording engine through the bridge, with today's player handing over picture
// bytes (sound, track records, keys, full screen and play state run bridged in their own
// suites).
class BridgedRecordingTest : public PluginTest {
protected:
    ITMessageSet PlayerSet() const override { return kITMessageSet107; }
    bool Bridged() const override { return true; }
};

TEST_F(BridgedRecordingTest, ThePlayersPictureIsLentWithItsBytesAndComesBack)
{
    StartShowing();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0", 10) + std::string(3000, 'p') + "end"},
        {"the next track's picture", "\xFF\xD8\xFF JFIF second picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, mPlayer.CoverArt(c.bytes.data(), (unsigned long)c.bytes.size(), it107::kCoverArtPNG));
        REC_Call got = AskOnce(kBFReq_GetCoverArt);
        ASSERT_EQ(0, got.result);
        EXPECT_EQ(kBFImage_FileBytes, got.after.image.kind);
        EXPECT_EQ((long)c.bytes.size(), got.after.image.size);
        EXPECT_EQ(c.bytes, mEngine.LastPictureBytes());
        EXPECT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
        // Nothing is lent any more: the plug-in's refusal comes back through the bridge.
        EXPECT_EQ(-55011, AskOnce(kBFReq_ReleaseCoverArt).result);
    }
    EXPECT_EQ(nullptr, GetModuleHandleW(mInstall.InstalledDll().c_str()));
}

}  // namespace
