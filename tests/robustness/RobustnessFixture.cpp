/*
 * Builds the surroundings of one robustness test and takes them down again. SetUp puts the engine
 * in place before the plug-in loads, and the fake clock before the plug-in gets its first message.
 * StartShowing goes on from there to a live engine instance, and TearDown also copes with a SetUp
 * that stopped halfway.
 */
#include "RobustnessFixture.h"

namespace robust {

void RobustTest::SetUp()
{
    QTSysDirValue::RemoveAll();
    if (WantMediaLibrary()) {
        mQTDir.reset(new QTSysDirValue(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL)));
        ASSERT_TRUE(mQTDir->Ok());
        ASSERT_TRUE(mQT.Bind(FAKE_QTML_DLL));
        mQT.Reset();
    }
    EngineInstall::RemoveAny();
    ASSERT_TRUE(mInstall.Install(EngineDll()));
    if (CanBindEngine()) {
        ASSERT_TRUE(mEngine.Bind(mInstall.InstalledDllA().c_str()));
        mEngine.Reset();
    }
    // Fills the counts with 128 bytes too, so both channel counts are set afterwards.
    std::memset(&mData, 128, sizeof(mData));
    mData.numWaveformChannels = 2;
    mData.numSpectrumChannels = 2;
    ASSERT_TRUE(mWindows.Create());
    ASSERT_TRUE(mPlayer.Load(POLAR_ITUNES_DLL));
    ASSERT_TRUE(FakeClock::Install(mPlayer.Module()));
    ASSERT_EQ(0, mPlayer.Main(kPluginInitMessage));
    ASSERT_NE(nullptr, mPlayer.Handler());
}

void RobustTest::TearDown()
{
    // A test's callback may refer to locals that are gone by now, and Cleanup could still cause
    // requests.
    mPlayer.mOnRequest = nullptr;
    if (mPlayer.Module() && mPlayer.mRefCon)
        mPlayer.Cleanup();
    FakeClock::Uninstall();
    mPlayer.Unload();
    mWindows.Destroy();
    mEngine.Unbind();
    mInstall.Remove();
    mQT.Unbind();
    mQTDir.reset();
    QTSysDirValue::RemoveAll();
}

void RobustTest::StartShowing()
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 480, 640}, false));
    ASSERT_EQ(1, mEngine.Counts().liveInstances);
}

void RobustTest::DropLeakedEngine()
{
    mEngine.Unbind();
    const std::wstring& dll = mInstall.InstalledDll();
    // GetModuleHandleW adds no reference, so each pass drops one until the module is gone.
    for (HMODULE lib = GetModuleHandleW(dll.c_str()); lib != nullptr; lib = GetModuleHandleW(dll.c_str()))
        FreeLibrary(lib);
}

}  // namespace robust
