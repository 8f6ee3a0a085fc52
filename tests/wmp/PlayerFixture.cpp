#include "PlayerFixture.h"
#include "WMPPublishedIDs.h"

namespace {

const long kFrameDelay = 44;   // the engine's frames then come 50 ms apart

HWND NewWindow(const wchar_t* inClass, DWORD inStyle, HWND inParent, int inWidth, int inHeight)
{
    return CreateWindowExW(0, inClass, L"Polar test player", inStyle, 0, 0, inWidth, inHeight, inParent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

void PlayerTest::SetUp()
{
    ASSERT_TRUE(mCOM.Ok());
    EngineInstall::RemoveAny();
    if (WantEngine()) {
        RecordingEngine::ShareLog(Bridged());
        ASSERT_TRUE(mInstall.Install(Bridged() ? OTHER_ARCH_RECORDING_ENGINE_DLL : RECORDING_ENGINE_DLL));
        // A bridged engine is built for the other architecture and cannot be loaded into this
        // process, so mEngine binds to this build's own recording DLL and relies on the shared
        // log. Otherwise it binds to the installed copy.
        ASSERT_TRUE(mEngine.Bind(Bridged() ? RECORDING_ENGINE_DLL : mInstall.InstalledDllA().c_str()));
        mEngine.Reset();
        mEngine.SetFrameDelays(&kFrameDelay, 1);
    }
    mDll = LoadLibraryW(WmpDllPath().c_str());
    ASSERT_NE(nullptr, mDll);
    auto regsvr = Export<DllRegisterServerProc>(mDll, "DllRegisterServer");
    ASSERT_NE(nullptr, regsvr);
    ASSERT_EQ(S_OK, regsvr());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarTestPlayerFrame";
    RegisterClassW(&wc);
    mFrame = NewWindow(wc.lpszClassName, WS_OVERLAPPEDWINDOW, nullptr, 700, 560);
    ASSERT_NE(nullptr, mFrame);
    mVis = NewWindow(wc.lpszClassName, WS_CHILD | WS_VISIBLE, mFrame, 320, 240);
    mVis2 = NewWindow(wc.lpszClassName, WS_CHILD | WS_VISIBLE, mFrame, 200, 150);
    ASSERT_NE(nullptr, mVis);
    ASSERT_NE(nullptr, mVis2);
    // The frame stays hidden: a shown one takes Wine's X driver seconds to destroy.
}

void PlayerTest::TearDown()
{
    for (IWMPEffects2* effects : mLeft) {
        // Disconnecting first drops the reference held by the core's connection, so the Release
        // after it can be the last.
        effects->SetCore(nullptr);
        effects->Release();
    }
    mLeft.clear();
    if (mFrame != nullptr)
        DestroyWindow(mFrame);
    // Destroying the frame destroys its two children as well, so all three handles are stale.
    mFrame = mVis = mVis2 = nullptr;
    PumpFor(0);
    if (mDll != nullptr)
        FreeLibrary(mDll);
    mDll = nullptr;
    // FreeLibrary gave back only the fixture's own load; COM holds another from CoCreateInstance
    // and is asked to drop it here.
    CoFreeUnusedLibraries();
    mEngine.Unbind();
    RecordingEngine::ShareLog(false);
    mInstall.Remove();
}

IWMPEffects2* PlayerTest::NewEffects()
{
    IWMPEffects2* effects = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Nebulon_WMP, nullptr, CLSCTX_INPROC_SERVER, kWMPIID_IWMPEffects2,
                                  reinterpret_cast<void**>(&effects));
    EXPECT_EQ(S_OK, hr);
    return effects;
}

HRESULT PlayerTest::CanUnloadNow()
{
    auto fcn = Export<DllCanUnloadNowProc>(mDll, "DllCanUnloadNow");
    return fcn != nullptr ? fcn() : E_FAIL;
}

std::vector<REC_Call> PlayerTest::Calls(long inEntry, long inCode) const
{
    std::vector<REC_Call> out;
    if (mEngine.lib == nullptr)
        return out;
    for (const REC_Call& call : mEngine.Calls(inEntry))
        if (inCode == 0 || call.message == inCode)
            out.push_back(call);
    return out;
}

bool PlayerTest::WaitForMore(long inEntry, size_t inBefore, long inCode, DWORD inMillis)
{
    // The count must exceed inBefore, so callers count before they trigger the action; 0 waits for
    // the first call.
    return PumpUntil([&] { return Count(inEntry, inCode) > inBefore; }, inMillis);
}

void PlayerTest::ScriptCallback(long inDuring, long inCode, long inArgKind)
{
    REC_Script script;
    std::memset(&script, 0, sizeof(script));
    script.duringEntry = inDuring;
    script.code = inCode;
    script.argKind = inArgKind;
    script.repeat = 1;
    mEngine.AddScript(&script);
}

void PlayerTest::ScriptSoundData()
{
    mEngine.AskSoundEveryFrame(1024, 1024, 1);
}

void PlayerTest::Feed(IWMPEffects2* inEffects, const TimedLevel& inBlock, DWORD inMillis)
{
    TimedLevel block = inBlock;
    DWORD start = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < inMillis) {
        inEffects->RenderWindowed(&block, FALSE);
        PumpFor(20);
    }
}
