// What running the engine through the bridge program costs: the same frame drawn by an
// engine loaded in this process and by the same engine in a bridge process (the round
// trip, with its call-backs, is the difference), and the pace a bridged engine keeps.
#include "Benches.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BFBridgeSession.h"
#include "BFVisualAPI.h"
#include "DoubleLibrary.h"

namespace {

// With five runs the median is the third value after sorting.
const int kRepeats = 5;

BFFileSpec BuiltFile(const char* inBuildPath)
{
    BFFileSpec spec;
    spec.AssignAbsolutePath(doubles::NativePath(inBuildPath).c_str());
    return spec;
}

// The host side: "GetS" gets a moving signal, "PSta" playing; the rest is refused.
long BF_CDECL AnswerLikeAHost(void* inRef, long inCode, intptr_t inArg1, intptr_t)
{
    // inRef is the address of the engine object's mFrame, so raising that number in Frame() is
    // what moves the signal.
    long& frame = *static_cast<long*>(inRef);
    if (inCode == kBFReq_GetPlayState && inArg1 != 0) {
        *reinterpret_cast<long*>(inArg1) = kBFPlayState_Playing;
        return 0;
    }
    // An unknown request or a null argument gets an error code and nothing is written.
    if (inCode != kBFReq_GetSoundData || inArg1 == 0)
        return -55012;
    BF_GetSoundData_Params* p = reinterpret_cast<BF_GetSoundData_Params*>(inArg1);
    // The count is held between 0 and 1024: a capacity of 512 gives 512, 4000 gives 1024 and a
    // negative one gives 0. The engine learns the result from waveformCount.
    long n = p->waveformCapacity < 1024 ? p->waveformCapacity : 1024;
    n = n < 0 ? 0 : n;
    for (long i = 0; i < n; ++i)
        p->waveform[i] = p->waveformScale * std::sin((i + frame * 7) * 0.05f);
    p->waveformCount = n;
    long s = p->spectrumCapacity < 1024 ? p->spectrumCapacity : 1024;
    s = s < 0 ? 0 : s;
    // The values swing between 20 and 100.
    for (long i = 0; i < s; ++i)
        p->spectrum[i] = 60.0f + 40.0f * std::sin((i + frame) * 0.1f);
    p->spectrumCount = s;
    return 0;
}

// An engine table, loaded here or through a bridge.
class EngineUnderTest {
public:
    // Either way the result is mAPI, and a null mAPI means the engine is not usable, which Show
    // reports as false. In the bridged case mLib and mRelease stay null, so the destructor leaves
    // the table to the session.
    explicit EngineUnderTest(const char* inBuildPath, bool inBridged)
    {
        if (inBridged) {
            if (mSession.Start(BuiltFile(POLAR_BRIDGE_EXE), BuiltFile(inBuildPath)) == 0)
                mAPI = mSession.API();
            return;
        }
        mLib = LoadLibraryW(doubles::NativePath(inBuildPath).c_str());
        auto getAPI = mLib ? reinterpret_cast<BFGetVisualAPIProc>(
                                 reinterpret_cast<void*>(GetProcAddress(mLib, BF_GET_VISUAL_API_NAME)))
                           : nullptr;
        mRelease = mLib ? reinterpret_cast<BFReleaseVisualAPIProc>(
                              reinterpret_cast<void*>(GetProcAddress(mLib, BF_RELEASE_VISUAL_API_NAME)))
                        : nullptr;
        // Both exports must be there before the table is asked for, since one that cannot be
        // released is no use here. A failed call sets mAPI back to null so that the destructor
        // does not release it.
        if (getAPI == nullptr || mRelease == nullptr || getAPI(kBFVisualAPIVersion, &mAPI, 0) != 0)
            mAPI = nullptr;
    }
    ~EngineUnderTest()
    {
        // The order matters: the instance is released through the table, then the table through
        // the library's own function, then the library is unloaded. The session ends last because
        // a bridged table comes from it.
        if (mInstance != nullptr)
            mAPI->ReleaseInstanceFcn(mInstance);
        if (mLib != nullptr) {
            if (mAPI != nullptr)
                mRelease(mAPI);
            FreeLibrary(mLib);
        }
        mSession.End();
    }
    // An instance drawing into the window; false when there is none.
    bool Show(HWND inWind)
    {
        if (mAPI == nullptr)
            return false;
        // The engine is given the address of mFrame for its call-backs, so this object must stay
        // where it is while the instance lives.
        mAPI->CreateInstanceFcn(&mInstance, 0, AnswerLikeAHost, &mFrame, "TARG=\"BNCH\" Name=\"Benchmark\" HAud=1");
        if (mInstance == nullptr)
            return false;
        mAPI->SetPortFcn(mInstance, inWind, nullptr, kBFOutput_Window);
        return true;
    }
    // Needs a successful Show first, as neither pointer is checked here. The result is what the
    // pacing loop takes as the delay in milliseconds before the next frame.
    long Frame()
    {
        ++mFrame;
        return mAPI->RenderFcn(mInstance, 0, kBFRender_Frame);
    }

private:
    BFBridgeSession        mSession;
    HMODULE                mLib = nullptr;
    BFReleaseVisualAPIProc mRelease = nullptr;
    BFVisualAPI*           mAPI = nullptr;
    BFInstanceRef          mInstance = nullptr;
    long                   mFrame = 0;
};

LRESULT CALLBACK PlainProc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
{
    return DefWindowProcW(inWind, inMsg, inW, inL);
}

// One engine's frame in-process and bridged, side by side (in a 64-bit process the
// bridged one is the same engine as the 32-bit build makes it).
void CompareFrames(BenchTable& ioTable, const char* inLabel, const char* inEngine, const char* inBridgedEngine,
                   HWND inWind, long inFrames)
{
    // Index 0 is in-process, 1 is bridged. The engine is local to the loop body, so the first one
    // is gone before the second draws into the same window.
    BenchFigure figures[2];
    for (int bridged = 0; bridged < 2; ++bridged) {
        EngineUnderTest engine(bridged != 0 ? inBridgedEngine : inEngine, bridged != 0);
        // A failure in either pass gives a single "not measured" row, because the difference needs
        // both figures.
        if (!engine.Show(inWind)) {
            ioTable.Add({inLabel, bridged ? "bridge or engine did not start" : "engine could not be loaded", "", "",
                         "", "not measured"});
            return;
        }
        figures[bridged] = BenchMeasure(kRepeats, inFrames, [&](long n) {
            for (long i = 0; i < n; ++i)
                engine.Frame();
        });
    }
    const BenchFigure& here = figures[0];
    const BenchFigure& there = figures[1];
    // The round trip is the bridged time less the in-process time, so noise can make it negative.
    // A median difference of 1 ms shows as 6.00 % of the 16.67 ms budget.
    ioTable.Add({inLabel, BenchTimes(there.min, there.median),
                 "in-process: " + BenchTimes(here.min, here.median),
                 "round trip " + BenchTime(there.min - here.min) + " / " + BenchTime(there.median - here.median) +
                     " (" + BenchNumber((there.median - here.median) / kFrameBudgetNS * 100, 2) + " % of budget)",
                 "—", "reported"});
}

// A window made by a second copy of this program, for an engine here to draw into: what a
// bridged engine does with the player's window. The copy ends when its handle is closed.
class ForeignWindow {
public:
    ForeignWindow()
    {
        // TRUE makes both pipe ends inheritable; the read end is taken out again below, so the
        // child gets just the end it writes to.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // The quotes keep a path with spaces together as one argument. CreateProcessW may write
        // into its command line, hence the modifiable string.
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --window-host";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        // The child's standard output is the pipe, which is how the handle printed by
        // BenchWindowHost gets here.
        startup.hStdOutput = writeEnd;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info = {};
        if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            mProcess = info.hProcess;
        }
        // This process must give up its write end before reading. Otherwise a child that ended
        // without printing would leave ReadFile waiting, because the pipe would still have a
        // writer.
        CloseHandle(writeEnd);
        char line[32] = {};
        DWORD got = 0, total = 0;
        // Reads byte by byte up to the newline, the end of the pipe or 31 characters, so the
        // zeroed buffer keeps its terminator. A carriage return before the newline does no harm,
        // as strtoull stops at it.
        while (mProcess != nullptr && total < sizeof(line) - 1 && ReadFile(readEnd, line + total, 1, &got, nullptr) &&
               got == 1 && line[total] != '\n')
            ++total;
        CloseHandle(readEnd);
        // If nothing was read this parses as 0, which is no window, so Wind() returns null and the
        // caller reports that.
        mWind = reinterpret_cast<HWND>((intptr_t)std::strtoull(line, nullptr, 10));
        if (!IsWindow(mWind))
            mWind = nullptr;
    }
    ~ForeignWindow()
    {
        if (mProcess != nullptr) {
            // The child sits in its message loop, and closing the handle alone would leave it
            // running. Termination is asynchronous, so the wait gives it up to five seconds to be
            // gone.
            TerminateProcess(mProcess, 0);
            WaitForSingleObject(mProcess, 5000);
            CloseHandle(mProcess);
        }
    }
    HWND Wind() const { return mWind; }

private:
    HANDLE mProcess = nullptr;
    HWND mWind = nullptr;
};

// The same engine in this process drawing into its own window and into another process's:
// under Wine the second is much dearer, and a bridged engine always draws that way.
void CompareWindows(BenchTable& ioTable, HWND inOwnWind)
{
    const char* label = "reference engine at 640×480 in-process, into another process's window";
    // Declared outside the loop so that the other process's window outlives the engines that draw
    // into it.
    ForeignWindow foreign;
    if (foreign.Wind() == nullptr) {
        ioTable.Add({label, "no window of another process", "", "", "", "not measured"});
        return;
    }
    BenchFigure figures[2];
    // Index 0 draws into the own window, 1 into the foreign one; both load the engine in this
    // process, so the window is the one thing that differs.
    for (int other = 0; other < 2; ++other) {
        EngineUnderTest engine(POLAR_REFERENCE_ENGINE_DLL, false);
        if (!engine.Show(other != 0 ? foreign.Wind() : inOwnWind)) {
            ioTable.Add({label, "engine could not be loaded", "", "", "", "not measured"});
            return;
        }
        figures[other] = BenchMeasure(kRepeats, 60, [&](long n) {
            for (long i = 0; i < n; ++i)
                engine.Frame();
        });
    }
    ioTable.Add({label, BenchTimes(figures[1].min, figures[1].median),
                 "own window: " + BenchTimes(figures[0].min, figures[0].median),
                 "another process's window costs " + BenchTime(figures[1].median - figures[0].median) +
                     " more (median)",
                 "—", "reported"});
}

}  // namespace

// The child's side of ForeignWindow: it makes a window, prints its handle as a decimal line and
// then serves messages until the parent terminates it.
int BenchWindowHost()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarBenchForeignWindow";
    RegisterClassW(&wc);
    HWND wind = CreateWindowExW(0, wc.lpszClassName, L"another process", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                nullptr, nullptr, wc.hInstance, nullptr);
    if (wind == nullptr)
        return 1;
    std::printf("%llu\n", (unsigned long long)(uintptr_t)wind);
    // Output to a pipe is buffered, and without the flush the parent would wait for the line while
    // this process sits in its message loop.
    std::fflush(stdout);
    MSG msg;
    // Comparing with 0 ends the loop on the error result -1 as well as on WM_QUIT.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

void BenchBridge(BenchTable& ioTable)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarBenchBridgeWindow";
    RegisterClassW(&wc);
    HWND wind = CreateWindowExW(0, wc.lpszClassName, L"bridge", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (wind == nullptr) {
        ioTable.Add({"bridged frame", "no window", "", "", "", "not measured"});
        return;
    }

    // The engine that draws nothing shows the bridge's own cost almost alone; it is cheap, so it
    // gets 2000 frames per run against 60 for the reference engine.
    CompareFrames(ioTable, "bridged frame, engine that draws nothing (`RenderFcn` with one \"GetS\")",
                  POLAR_NULL_ENGINE_DLL, POLAR_BRIDGED_NULL_ENGINE_DLL, wind, 2000);
    CompareFrames(ioTable, "bridged frame, reference engine at 640×480", POLAR_REFERENCE_ENGINE_DLL,
                  POLAR_BRIDGED_REFERENCE_ENGINE_DLL, wind, 60);
    CompareWindows(ioTable, wind);

    // Pacing: frames drawn as soon as the delay the engine asked for has passed.
    {
        EngineUnderTest engine(POLAR_BRIDGED_REFERENCE_ENGINE_DLL, true);
        const char* label = "bridged reference engine pacing over 5 s (engine asks 60 per second)";
        if (!engine.Show(wind)) {
            ioTable.Add({label, "bridge or engine did not start", "", "", "", "not measured"});
        } else {
            long frames = 0;
            double start = BenchNowNS();
            double end = start + 5e9;
            double due = start;
            while (BenchNowNS() < end) {
                double now = BenchNowNS();
                if (now < due) {
                    // Whole milliseconds only: with 16.4 ms left it sleeps 16, and below 1 ms it
                    // is Sleep(0), so the loop polls the clock for the remainder.
                    Sleep((DWORD)((due - now) / 1e6));
                    continue;
                }
                long delay = engine.Frame();
                ++frames;
                // Counted from the end of the frame, so drawing time adds to the period: a frame
                // of 2 ms that asks for 16 comes round after about 18. A negative delay counts as
                // none.
                due = BenchNowNS() + (delay > 0 ? delay : 0) * 1e6;
            }
            // Divides by the time really passed, since the last frame may finish after the five
            // seconds are up.
            double rate = frames / ((BenchNowNS() - start) / 1e9);
            double share = rate / 60.0;
            char measured[48], ratio[48];
            std::snprintf(measured, sizeof(measured), "%.1f frames/s", rate);
            std::snprintf(ratio, sizeof(ratio), "%.1f %% of asked", share * 100);
            // Met from 58.8 to 61.2 frames per second; 58.5 is a share of 0.975 and misses.
            ioTable.Add({label, measured, "asked 60/s", ratio, "within 2 %",
                         std::fabs(share - 1.0) <= 0.02 ? "met" : "missed"});
        }
    }
    DestroyWindow(wind);
}
