#include "HostFixture.h"

namespace hosttest {

namespace {

const char kWindowClass[] = "PolarHostTestWindow";

std::vector<TimerCall> sTimerCalls;

UINT_PTR WINAPI RecordSetTimer(HWND inWind, UINT_PTR inID, UINT inPeriod, TIMERPROC inProc)
{
    sTimerCalls.push_back({ true, inWind, inID, inPeriod, FALSE });
    return SetTimer(inWind, inID, inPeriod, inProc);
}

BOOL WINAPI RecordKillTimer(HWND inWind, UINT_PTR inID)
{
    BOOL killed = KillTimer(inWind, inID);
    sTimerCalls.push_back({ false, inWind, inID, 0, killed });
    return killed;
}

}  // namespace

std::vector<TimerCall>& TimerCalls()
{
    return sTimerCalls;
}

HWND MakeWindow(bool inVisible, int inX, int inY, int inW, int inH)
{
    static bool sRegistered = false;
    if (!sRegistered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kWindowClass;
        wc.style = CS_DBLCLKS;
        sRegistered = RegisterClassA(&wc) != 0;
    }
    HWND w = CreateWindowExA(0, kWindowClass, "host test", WS_OVERLAPPEDWINDOW | (inVisible ? WS_VISIBLE : 0), inX, inY,
                             inW, inH, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return w;
}

void DrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void SetKeysDown(std::initializer_list<int> inVKeys)
{
    BYTE keys[256] = {};
    for (int vk : inVKeys)
        keys[vk] = 0x80;
    SetKeyboardState(keys);
}

namespace {
const wchar_t kVendorKey[] = L"SOFTWARE\\Apple Computer, Inc.";
const wchar_t kQTKey[] = L"SOFTWARE\\Apple Computer, Inc.\\QuickTime";
}

QTSysDirValue::QTSysDirValue(HKEY inRoot, const std::wstring& inDir)
    : mRoot(inRoot), mOk(false)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(inRoot, kQTKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    mOk = RegSetValueExW(key, L"QTSysDir", 0, REG_SZ, (const BYTE*)inDir.c_str(),
                         (DWORD)((inDir.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
}

QTSysDirValue::~QTSysDirValue()
{
    RegDeleteKeyW(mRoot, kQTKey);
    RegDeleteKeyW(mRoot, kVendorKey);   // only goes when empty
}

void QTSysDirValue::RemoveAll()
{
    for (HKEY root : { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER }) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, kQTKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"QTSysDir");
            RegCloseKey(key);
        }
    }
}

RecordingEngine HostTest::sEngine;
BFVisualAPI* HostTest::sAPI = nullptr;

void HostTest::SetUpTestSuite()
{
    if (sEngine.lib != nullptr)
        return;
    ASSERT_TRUE(sEngine.Bind(RECORDING_ENGINE_DLL)) << RECORDING_ENGINE_DLL;
    ASSERT_EQ(0, sEngine.GetAPI(kBFVisualAPIVersion, &sAPI, 0));
    ASSERT_NE(nullptr, sAPI);
    BFRedrawTimer::sFuncs.mSetTimer = RecordSetTimer;
    BFRedrawTimer::sFuncs.mKillTimer = RecordKillTimer;
}

void HostTest::SetUp()
{
    ASSERT_NE(nullptr, sAPI);
    sEngine.Reset();
    sTimerCalls.clear();
    SetKeysDown({});
    BFVisualHost::sLastMouseDownTime = 0;
    DrainQueue();
}

void HostTest::TearDown()
{
    SetKeysDown({});
    for (HWND w : mWindows)
        if (IsWindow(w))
            DestroyWindow(w);
    DrainQueue();
}

HWND HostTest::Window(int inX, int inY, bool inVisible)
{
    HWND w = MakeWindow(inVisible, inX, inY);
    EXPECT_NE(nullptr, w);
    mWindows.push_back(w);
    return w;
}

void HostTest::Start(BFVisualHost& ioHost, const char* inDesc)
{
    ioHost.SpecifyEngine(sAPI);
    ioHost.CreateInstance(inDesc);
    ASSERT_NE(nullptr, ioHost.mInstance);
}

void OutputWindowTest::SetUp()
{
    HostTest::SetUp();
    Start(mHost);
    mWind = Window();
    mHost.SetOutputWind(mWind, 0);
    mMark = sEngine.CallCount();
}

void OutputWindowTest::TearDown()
{
    mHost.ReleaseInstance();
    HostTest::TearDown();
}

std::vector<REC_Call> OutputWindowTest::NewCommands() const
{
    std::vector<REC_Call> out;
    REC_Call call;
    for (int i = mMark; sEngine.GetCall(i, &call); ++i)
        if (call.entry == kREC_Command)
            out.push_back(call);
    return out;
}

}  // namespace hosttest
