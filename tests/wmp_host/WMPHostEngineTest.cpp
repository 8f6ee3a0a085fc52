// Engine start and end, the engine instance and the host text, and the choice between
// Media Player and Media Center made from the executable's name (checked in copies of
// this program run as child processes under other names).
#include "WMPHostFixture.h"

#include "BFError.h"
#include "DoubleLibrary.h"
#include "TempFolder.h"
#include "TextOf.h"
#include "NativeText.h"

using namespace wmptest;

namespace {

class WMPHostEngine : public WMPHostTest {};

TEST_F(WMPHostEngine, ConstructionLeavesTheEngineAlone)
{
    WMPVisualHost& host = NewHost();
    EXPECT_EQ(1, Fields(host).mRefCount);
    EXPECT_FALSE(Fields(host).mSessionStarted);
    EXPECT_FALSE(Fields(host).mEngineFound);
    EXPECT_EQ(-1, Fields(host).mTimerSlot);
    EXPECT_EQ(nullptr, Fields(host).mInstance);
    EXPECT_TRUE(Fields(host).mOutputChanged);
    EXPECT_TRUE(Fields(host).mRefreshPending);
    EXPECT_EQ(0, Fields(host).mSubFrame);
    EXPECT_EQ(0, Fields(host).mCoverArt.Length());
    EXPECT_EQ(3100, Fields(host).mTrackInfo.size);
    EXPECT_EQ(224, Fields(host).mTrackInfo.version);
    EXPECT_EQ(0, sEngine.CallCount());
}

TEST_F(WMPHostEngine, FirstUseStartsTheInstalledEngineOnce)
{
    WMPVisualHost& host = NewHost();
    BFVisualAPI* api = host.GetAPI();
    ASSERT_NE(nullptr, api);
    EXPECT_TRUE(Fields(host).mSessionStarted);
    EXPECT_TRUE(Fields(host).mEngineFound);
    EXPECT_EQ("Polar Lights", TextOf(Fields(host).mEngineName));
    EXPECT_EQ(0, lstrcmpiW(sInstall.InstalledDll().c_str(), Widen(TextOf(Fields(host).mEngineLib.Path())).c_str()))
        << TextOf(Fields(host).mEngineLib.Path());
    EXPECT_EQ(api, host.GetAPI());
    auto starts = sEngine.Calls(kREC_GetAPI);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(14, starts[0].arg1);
    EXPECT_EQ(1, sEngine.TablesOut());

    host.EndEngine();
    EXPECT_FALSE(Fields(host).mSessionStarted);
    EXPECT_EQ(0, sEngine.TablesOut());
}

TEST_F(WMPHostEngine, MissingEngineIsLookedUpAgainAtTheNextUse)
{
    struct Case {
        const char* info;   // the installed description, null for none
        long want;
    } cases[] = {
        { nullptr, kBFErrFolderNotFound },                            // no engine folder with a description
        { "Polar Lights\r\nMissing.dll\r\n", kBFErrNotAvailable },    // the library is not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info ? c.info : "no description");
        WriteEngineInfo(c.info);
        WMPVisualHost host;
        EXPECT_EQ(c.want, host.StartEngine());
        EXPECT_FALSE(Fields(host).mEngineFound);
        EXPECT_FALSE(Fields(host).mSessionStarted);
        EXPECT_EQ(nullptr, host.GetAPI());

        // Without an engine a window still gets its timer, and ticks come at 100 + 6 ms.
        HWND w = Window();
        host.SetOutputWindow(w);
        EXPECT_EQ(nullptr, Fields(host).mInstance);
        EXPECT_EQ(0, Fields(host).mTimerSlot);
        host.RedrawTick();
        EXPECT_EQ(100, Fields(host).mFrameDelay);

        RestoreEngineInfo();
        EXPECT_NE(nullptr, host.GetAPI());
        EXPECT_TRUE(Fields(host).mEngineFound);
        host.SetOutputWindow(nullptr);
        host.EndEngine();
        TimerCalls().clear();
    }
    EXPECT_EQ(0, sEngine.TablesOut());
}

TEST_F(WMPHostEngine, SessionThatFailsIsNotTriedAgain)
{
    sEngine.SetGetAPIResult(-5, false);
    WMPVisualHost& host = NewHost();
    EXPECT_EQ(-5, host.StartEngine());
    EXPECT_TRUE(Fields(host).mEngineFound);
    EXPECT_TRUE(Fields(host).mSessionStarted);
    EXPECT_EQ(nullptr, host.GetAPI());

    sEngine.SetGetAPIResult(0, true);
    EXPECT_EQ(nullptr, host.GetAPI());
    HWND w = Window();
    host.SetOutputWindow(w);
    EXPECT_EQ(nullptr, Fields(host).mInstance);
    EXPECT_EQ(1u, sEngine.Calls(kREC_GetAPI).size());
    host.SetOutputWindow(nullptr);
}

// An engine library built for the other processor where the host looks: not found,
// nothing loaded, and no window gets an instance.
TEST_F(WMPHostEngine, EngineOfTheOtherArchitectureStartsNoInstance)
{
    std::wstring dll = sInstall.InstalledDll();
    std::wstring other = dll.substr(0, dll.rfind(L'\\')) + L"\\OtherArchitecture.dll";
    ASSERT_TRUE(CopyFileW(doubles::NativePath(OTHER_ARCH_RECORDING_ENGINE_DLL).c_str(), other.c_str(), FALSE))
        << OTHER_ARCH_RECORDING_ENGINE_DLL;
    WriteEngineInfo("Polar Lights\r\nOtherArchitecture.dll\r\n");
    {
        WMPVisualHost host;
        EXPECT_EQ(kBFErrFileNotFound, host.StartEngine());
        EXPECT_EQ(nullptr, host.GetAPI());
        HWND w = Window();
        host.SetOutputWindow(w);
        EXPECT_EQ(nullptr, Fields(host).mInstance);
        EXPECT_EQ(nullptr, GetModuleHandleW(other.c_str()));
        host.SetOutputWindow(nullptr);
        host.EndEngine();
    }
    EXPECT_EQ(0u, sEngine.Calls(kREC_GetAPI).size());
    RestoreEngineInfo();
    EXPECT_TRUE(DeleteFileW(other.c_str()));
    TimerCalls().clear();
}

TEST_F(WMPHostEngine, InstanceGetsTheHostTextAndTheTrackRecord)
{
    WMPVisualHost& host = NewHost();
    EXPECT_TRUE(Fields(host).mMediaCenter);   // this program is no wmplayer.exe
    Fields(host).mPlaying = true;
    Fields(host).mPlayState = 11;
    Fields(host).mFrameDelay = 77;
    Fields(host).mSubFrame = 4;
    Fields(host).mWave[5] = 9;
    Fields(host).mSpectrum[1023] = 3;

    host.CreateEngineInstance();
    ASSERT_NE(nullptr, Fields(host).mInstance);
    EXPECT_FALSE(Fields(host).mPlaying);
    EXPECT_EQ(10, Fields(host).mPlayState);
    EXPECT_EQ(0, Fields(host).mFrameDelay);
    EXPECT_EQ(0, Fields(host).mSubFrame);
    EXPECT_EQ(0, Fields(host).mWave[5]);
    EXPECT_EQ(0, Fields(host).mSpectrum[1023]);

    auto calls = sEngine.Calls();
    ASSERT_EQ(3u, calls.size());   // the table, the instance, the track record
    EXPECT_EQ(kREC_GetAPI, calls[0].entry);
    EXPECT_EQ(kREC_CreateInstance, calls[1].entry);
    EXPECT_EQ((void*)&host, calls[1].hostRef);
    EXPECT_EQ(0, calls[1].arg1);
    EXPECT_EQ(MediaCenterText(), std::string(calls[1].hostDesc));
    EXPECT_EQ(97u, strlen(calls[1].hostDesc));
    EXPECT_EQ(kREC_Command, calls[2].entry);
    EXPECT_EQ(kTrck, calls[2].message);
    EXPECT_EQ((intptr_t)&Fields(host).mTrackInfo, calls[2].arg1);
    EXPECT_EQ(0, calls[2].arg2);
    EXPECT_EQ(Fields(host).mInstance, calls[2].instance);

    // A second instance replaces the first.
    BFInstanceRef first = Fields(host).mInstance;
    host.CreateEngineInstance();
    auto again = CallsFrom(3);
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(kREC_ReleaseInstance, again[0].entry);
    EXPECT_EQ(first, again[0].instance);
    EXPECT_EQ(kREC_CreateInstance, again[1].entry);
    EXPECT_EQ(1, sEngine.LiveInstances());
}

TEST_F(WMPHostEngine, ReleaseStopsTheOutputFirst)
{
    WMPVisualHost& host = NewHost();
    HWND w = Window();
    host.SetOutputWindow(w);
    BFInstanceRef instance = Fields(host).mInstance;
    ASSERT_NE(nullptr, instance);
    int mark = sEngine.CallCount();
    TimerCalls().clear();

    host.ReleaseEngineInstance();
    auto calls = CallsFrom(mark);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(kREC_StopOutput, calls[0].entry);
    EXPECT_EQ(kREC_ReleaseInstance, calls[1].entry);
    EXPECT_EQ(instance, calls[1].instance);
    EXPECT_EQ(nullptr, Fields(host).mInstance);
    EXPECT_EQ(nullptr, Fields(host).mOutputWind);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_EQ(w, TimerCalls()[0].wind);
    EXPECT_EQ(100u, TimerCalls()[0].id);
    EXPECT_TRUE(TimerCalls()[0].ok);

    // Nothing more to release.
    mark = sEngine.CallCount();
    host.ReleaseEngineInstance();
    host.EndEngine();
    auto after = CallsFrom(mark);
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(kREC_ReleaseAPI, after[0].entry);
}

TEST_F(WMPHostEngine, EngineWithoutInstanceIsTriedAgainWithAnotherWindow)
{
    sEngine.SetCreateFails(true);
    WMPVisualHost& host = NewHost();
    HWND w1 = Window();
    host.SetOutputWindow(w1);
    EXPECT_EQ(nullptr, Fields(host).mInstance);
    EXPECT_TRUE(sEngine.Calls(kREC_Command).empty());   // no track record without an instance

    // The same window again changes nothing; another one tries again.
    host.SetOutputWindow(w1);
    EXPECT_EQ(1u, sEngine.Calls(kREC_CreateInstance).size());
    sEngine.SetCreateFails(false);
    host.SetOutputWindow(Window());
    EXPECT_NE(nullptr, Fields(host).mInstance);
    EXPECT_EQ(2u, sEngine.Calls(kREC_CreateInstance).size());
    host.EndEngine();
}

// A host deleted while its window still runs a redraw timer (no instance could be
// made) leaves no timer and no table entry behind to fire into freed memory.
TEST_F(WMPHostEngine, DeletedHostLeavesNoTimer)
{
    sEngine.SetCreateFails(true);
    HWND w = Window();
    {
        WMPVisualHost host;
        WMPVisualHost::sCurrentHost = &host;
        host.SetOutputWindow(w);
        EXPECT_EQ(nullptr, Fields(host).mInstance);
        EXPECT_EQ(&host, WMPVisualHost::sTimerTable[0]);
        TimerCalls().clear();
    }
    EXPECT_EQ(nullptr, WMPVisualHost::sTimerTable[0]);
    EXPECT_EQ(nullptr, WMPVisualHost::sCurrentHost);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_EQ(w, TimerCalls()[0].wind);
    EXPECT_TRUE(TimerCalls()[0].ok);
    EXPECT_FALSE(KillTimer(w, 100));
}

// --- Media Player or Media Center, from the executable's name ---------------------

const char kChildWantVar[] = "POLAR_WMP_CHILD_REPORT";

// Runs only in a copy of this program (see below), outside the fixture, which would
// install the engine again: a host with the engine that lies beside
// the executable; writes what it decided and which text the engine got.
TEST(WMPHostChild, DISABLED_ReportsItsHostText)
{
    char reportPath[MAX_PATH] = {0};
    ASSERT_NE(0u, GetEnvironmentVariableA(kChildWantVar, reportPath, MAX_PATH));
    WMPVisualHost host;
    ASSERT_NE(nullptr, host.GetAPI());
    host.CreateEngineInstance();
    ASSERT_NE(nullptr, Fields(host).mInstance);

    // The engine the host loaded is the one beside this program.
    RecordingEngine beside;
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dll = exe;
    dll = dll.substr(0, dll.rfind(L'\\')) + L"\\RecordingEngine.dll";
    ASSERT_TRUE(beside.Bind(Narrow(dll).c_str()));
    auto creates = beside.Calls(kREC_CreateInstance);
    ASSERT_EQ(1u, creates.size());

    std::string report = std::string(Fields(host).mMediaCenter ? "center" : "player") + "|" +
                         TextOf(Fields(host).mEngineName) + "|" + creates[0].hostDesc;
    HANDLE file = CreateFileA(reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD put = 0;
    WriteFile(file, report.data(), (DWORD)report.size(), &put, nullptr);
    CloseHandle(file);
    host.EndEngine();
    beside.Unbind();
}

// Runs a copy of this program as inName, in a folder with the recording engine beside
// it, and returns the child's report ("" when it wrote none).
std::string RunChildAs(const TempFolder& inFolder, const std::string& inName)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = Widen(inFolder.PathOf(inName));
    EXPECT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    std::string report = inFolder.PathOf(inName + ".report");
    SetEnvironmentVariableA(kChildWantVar, report.c_str());

    std::wstring cmd = L"\"" + copy + L"\" --gtest_also_run_disabled_tests "
                       L"--gtest_filter=WMPHostChild.DISABLED_ReportsItsHostText";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(CreateProcessW(copy.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableA(kChildWantVar, nullptr);
    if (pi.hProcess == nullptr)
        return "";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(0u, code) << inName;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string out;
    TempFolder::ReadAll(report, &out);
    return out;
}

TEST_F(WMPHostEngine, TextFollowsTheExecutableName)
{
    // Only the engine beside the executable is there to be found.
    WriteEngineInfo(nullptr);
    struct Restore {
        ~Restore() { RestoreEngineInfo(); }
    } restore;

    TempFolder folder;
    folder.MakeFolder("Resources");
    folder.WriteFile("Resources\\info.txt", std::string("Beside\r\nRecordingEngine.dll\r\n"));
    ASSERT_TRUE(CopyFileW(doubles::NativePath(RECORDING_ENGINE_DLL).c_str(),
                          Widen(folder.PathOf("RecordingEngine.dll")).c_str(), FALSE));

    struct Case {
        const char* name;
        bool center;
    } cases[] = {
        { "wmplayer.exe", false },
        { "WMPlayer.exe", false },
        { "WMPLAYER.EXE", false },
        { "wMpLaYeR.ExE", false },
        { "ehshell.exe", true },
        { "wmplayer2.exe", true },
        { "mywmplayer.exe", false },   // the name is looked for anywhere in the path
    };
    for (const Case& c : cases) {
        std::string want = std::string(c.center ? "center" : "player") + "|Beside|" +
                           (c.center ? MediaCenterText() : MediaPlayerText());
        EXPECT_EQ(want, RunChildAs(folder, c.name)) << c.name;
    }
}

}  // namespace
