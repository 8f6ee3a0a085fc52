/*
 * Builds the surroundings each host test runs in and checks what the test leaves behind. The suite
 * set-up installs and binds one recording engine, shared through static members; before each test
 * its log, the timer calls, the keys and the string ledger are reset. Tests take hosts and windows
 * from the helpers here, and the tear-down deletes the hosts, then counts leftovers.
 */
#include "WMPHostFixture.h"

#include "BSTRLedger.h"

namespace wmptest {

std::string MediaPlayerText()
{
    // 71 characters of text and 26 spaces make the 97 that the engine tests expect.
    return "TARG=\"WMP\" Name=\"Windows Media Player\" Real=1 FS=2 Kybd=0 Mous=1 HAud=1" + std::string(26, ' ');
}

std::string MediaCenterText()
{
    return "TARG=\"WMC\" Name=\"Windows Media Center\" Real=1 FS=0 Kybd=0 Mous=0 HAud=1 nGUI=1" +
           std::string(19, ' ');
}

HWND MakeWindow(int inW, int inH, HWND inParent)
{
    return MakeTestWindow(inParent != nullptr ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, inW, inH, inParent);
}

EngineInstall WMPHostTest::sInstall;
RecordingEngine WMPHostTest::sEngine;

void WMPHostTest::WriteEngineInfo(const char* inText)
{
    std::wstring dll = sInstall.InstalledDll();
    std::wstring info = dll.substr(0, dll.rfind(L'\\')) + L"\\Resources\\info.txt";
    // Deleting first means null leaves no description at all, which is how tests get an engine
    // that can't be found.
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
    InstallTimerRecorder();
}

void WMPHostTest::TearDownTestSuite()
{
    // Unbound before the removal, since Windows won't delete a DLL that is still loaded.
    sEngine.Unbind();
    sInstall.Remove();
    BSTRLedger::Uninstall();
}

void WMPHostTest::SetUp()
{
    ASSERT_NE(nullptr, sEngine.lib);
    sEngine.Reset();
    TimerCalls().clear();
    SetKeysDown({});
    BSTRLedger::Reset();
    DrainQueue();
}

void WMPHostTest::TearDown()
{
    // Hosts must go before the checks and before their windows: their destructors clear timer
    // entries that would otherwise count as leftovers.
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
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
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
    // Ends at the first index with no call; a CallCount() taken earlier as inFrom yields just the
    // later calls.
    for (int i = inFrom; sEngine.GetCall(i, &call); ++i)
        if (inEntry == 0 || call.entry == inEntry)
            out.push_back(call);
    return out;
}

}  // namespace wmptest
