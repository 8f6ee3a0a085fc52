#include "WMPHostFixture.h"

#include "BSTRLedger.h"

namespace wmptest {

namespace {

const char kWindowClass[] = "PolarWMPHostTestWindow";

std::vector<TimerCall> sTimerCalls;

UINT_PTR WINAPI RecordSetTimer(HWND inWind, UINT_PTR inID, UINT inPeriod, TIMERPROC inProc)
{
    UINT_PTR made = SetTimer(inWind, inID, inPeriod, inProc);
    sTimerCalls.push_back({ true, inWind, inID, inPeriod, made != 0 });
    return made;
}

BOOL WINAPI RecordKillTimer(HWND inWind, UINT_PTR inID)
{
    BOOL killed = KillTimer(inWind, inID);
    sTimerCalls.push_back({ false, inWind, inID, 0, killed });
    return killed;
}

}  // namespace

std::string MediaPlayerText()
{
    return "TARG=\"WMP\" Name=\"Windows Media Player\" Real=1 FS=2 Kybd=0 Mous=1 HAud=1" + std::string(26, ' ');
}

std::string MediaCenterText()
{
    return "TARG=\"WMC\" Name=\"Windows Media Center\" Real=1 FS=0 Kybd=0 Mous=0 HAud=1 nGUI=1" +
           std::string(19, ' ');
}

std::vector<TimerCall>& TimerCalls()
{
    return sTimerCalls;
}

HWND MakeWindow(int inW, int inH, HWND inParent)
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
    DWORD style = inParent != nullptr ? WS_CHILD : WS_OVERLAPPEDWINDOW;
    return CreateWindowExA(0, kWindowClass, "wmp host test", style, 0, 0, inW, inH, inParent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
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

EngineInstall WMPHostTest::sInstall;
RecordingEngine WMPHostTest::sEngine;

void WMPHostTest::WriteEngineInfo(const char* inText)
{
    std::wstring dll = sInstall.InstalledDll();
    std::wstring info = dll.substr(0, dll.rfind(L'\\')) + L"\\Resources\\info.txt";
    DeleteFileW(info.c_str());
    if (inText == nullptr)
        return;
    HANDLE file = CreateFileW(info.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, inText, (DWORD)strlen(inText), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(strlen(inText), (size_t)written);
}

void WMPHostTest::RestoreEngineInfo()
{
    // As EngineInstall writes it.
    WriteEngineInfo("Polar Lights\r\nRecordingEngine.dll\r\n*\r\n");
}

void WMPHostTest::SetUpTestSuite()
{
    if (sEngine.lib != nullptr)
        return;
    EngineInstall::RemoveAny();
    ASSERT_TRUE(sInstall.Install(RECORDING_ENGINE_DLL)) << RECORDING_ENGINE_DLL;
    ASSERT_TRUE(sEngine.Bind(sInstall.InstalledDllA().c_str())) << sInstall.InstalledDllA();
    ASSERT_TRUE(BSTRLedger::Install());
    BFRedrawTimer::sFuncs.mSetTimer = RecordSetTimer;
    BFRedrawTimer::sFuncs.mKillTimer = RecordKillTimer;
}

void WMPHostTest::TearDownTestSuite()
{
    sEngine.Unbind();
    sInstall.Remove();
    BSTRLedger::Uninstall();
}

void WMPHostTest::SetUp()
{
    ASSERT_NE(nullptr, sEngine.lib);
    sEngine.Reset();
    sTimerCalls.clear();
    SetKeysDown({});
    BSTRLedger::Reset();
    DrainQueue();
}

void WMPHostTest::TearDown()
{
    mHosts.clear();
    for (int i = 0; i < kWMPNumTimerSlots; ++i)
        EXPECT_EQ(nullptr, WMPVisualHost::sTimerTable[i]) << "timer entry " << i << " left behind";
    EXPECT_EQ(0, sEngine.LiveInstances());
    EXPECT_EQ(0, sEngine.TablesOut());
    EXPECT_EQ(0, BSTRLedger::GivenOutstanding()) << "strings of the player not freed";
    EXPECT_EQ(0, BSTRLedger::HostOutstanding()) << "strings of the host not freed";
    EXPECT_EQ(0, BSTRLedger::UnknownFrees()) << "strings freed that were not the host's to free";
    SetKeysDown({});
    for (HWND w : mWindows)
        if (IsWindow(w))
            DestroyWindow(w);
    DrainQueue();
}

WMPVisualHost& WMPHostTest::NewHost()
{
    mHosts.emplace_back(new WMPVisualHost());
    return *mHosts.back();
}

WMPVisualHost& WMPHostTest::StartedHost()
{
    WMPVisualHost& host = NewHost();
    host.CreateEngineInstance();
    EXPECT_NE(nullptr, Fields(host).mInstance);
    return host;
}

HWND WMPHostTest::Window(int inW, int inH, HWND inParent)
{
    HWND w = MakeWindow(inW, inH, inParent);
    EXPECT_NE(nullptr, w);
    mWindows.push_back(w);
    return w;
}

std::vector<REC_Call> WMPHostTest::CallsFrom(int inFrom, long inEntry)
{
    std::vector<REC_Call> out;
    REC_Call call;
    for (int i = inFrom; sEngine.GetCall(i, &call); ++i)
        if (inEntry == 0 || call.entry == inEntry)
            out.push_back(call);
    return out;
}

}  // namespace wmptest
