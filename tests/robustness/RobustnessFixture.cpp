#include "RobustnessFixture.h"

namespace robust {

namespace {

// Where an installed media library records its folder (value QTSysDir).
const wchar_t kQTKey[] = L"SOFTWARE\\Apple Computer, Inc.\\QuickTime";

void RemoveQTSysDir()
{
    const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (HKEY root : roots) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, kQTKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"QTSysDir");
            RegCloseKey(key);
        }
    }
}

}  // namespace

void RobustTest::SetUp()
{
    RemoveQTSysDir();
    if (WantMediaLibrary()) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kQTKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                                 &key, nullptr));
        std::wstring dir = FakeQTML::FolderOf(FAKE_QTML_DLL);
        LONG err = RegSetValueExW(key, L"QTSysDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                                  (DWORD)((dir.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        ASSERT_EQ(ERROR_SUCCESS, err);
        ASSERT_TRUE(mQT.Bind(FAKE_QTML_DLL));
        mQT.Reset();
    }
    EngineInstall::RemoveAny();
    ASSERT_TRUE(mInstall.Install(EngineDll()));
    if (CanBindEngine()) {
        ASSERT_TRUE(mEngine.Bind(mInstall.InstalledDllA().c_str()));
        mEngine.Reset();
    }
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
    mPlayer.mOnRequest = nullptr;
    if (mPlayer.Module() && mPlayer.mRefCon)
        mPlayer.Cleanup();
    FakeClock::Uninstall();
    mPlayer.Unload();
    mWindows.Destroy();
    mEngine.Unbind();
    mInstall.Remove();
    mQT.Unbind();
    RemoveQTSysDir();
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
    for (HMODULE lib = GetModuleHandleW(dll.c_str()); lib != nullptr; lib = GetModuleHandleW(dll.c_str()))
        FreeLibrary(lib);
}

}  // namespace robust
