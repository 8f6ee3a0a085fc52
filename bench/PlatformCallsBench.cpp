// What the system calls on the hosts' frame paths cost on this machine (under Wine some
// are round trips to the Wine server), so the host figures can be read against them.
#include "Benches.h"

#include <mmsystem.h>

#include "BFMemoryProbe.h"
#include "BFVisualAPI.h"

namespace {

const int kRepeats = 7;

LRESULT CALLBACK PlainProc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
{
    return DefWindowProcW(inWind, inMsg, inW, inL);
}

void CALLBACK NoWork(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

void BenchPlatformCalls(BenchTable& ioTable)
{
    static float buffer[1024];
    MEMORY_BASIC_INFORMATION mbi;
    BenchFigure query = BenchMeasure(kRepeats, 20000, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)VirtualQuery(buffer, &mbi, sizeof(mbi)));
    });
    ioTable.Add({"`VirtualQuery` (the hosts probe each engine record and array with it)",
                 BenchTimes(query.min, query.median), "—", "—", "—", "reported"});

    // The hosts' check of a "GetS" record: one the engine keeps on its stack (the thread
    // the host calls it on) needs no system call, one anywhere else is asked about.
    BF_GetSoundData_Params onStack = {};
    static BF_GetSoundData_Params elsewhere;
    BenchFigure stackCheck = BenchMeasure(kRepeats, 200000, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)(intptr_t)BFMemoryProbe::CanWrite(&onStack, sizeof(onStack)));
    });
    BenchFigure otherCheck = BenchMeasure(kRepeats, 20000, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)(intptr_t)BFMemoryProbe::CanWrite(&elsewhere, sizeof(elsewhere)));
    });
    ioTable.Add({"a host's check of a \"GetS\" record on the calling thread's stack",
                 BenchTimes(stackCheck.min, stackCheck.median),
                 "the same record outside the stack: " + BenchTimes(otherCheck.min, otherCheck.median),
                 BenchNumber(otherCheck.min / stackCheck.min, 0) + "× / " +
                     BenchNumber(otherCheck.median / stackCheck.median, 0) + "× faster",
                 "—", "reported"});

    BenchFigure clock = BenchMeasure(kRepeats, 100000, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)(intptr_t)timeGetTime());
    });
    ioTable.Add({"`timeGetTime`", BenchTimes(clock.min, clock.median), "—", "—", "—", "reported"});

    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarBenchTimerWindow";
    RegisterClassW(&wc);
    HWND wind = CreateWindowExW(0, wc.lpszClassName, L"timer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    SetTimer(wind, 100, 0, NoWork);
    MSG tick = {};
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000 && !PeekMessageW(&tick, wind, WM_TIMER, WM_TIMER, PM_REMOVE))
        Sleep(1);
    BenchFigure timer = BenchMeasure(kRepeats, 2000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            DispatchMessageW(&tick);
            SetTimer(wind, 100, 16, NoWork);
        }
    });
    ioTable.Add({"a redraw tick's own system calls: dispatch `WM_TIMER` + `SetTimer` (no work)",
                 BenchTimes(timer.min, timer.median), "—", "—", "—", "reported"});
    KillTimer(wind, 100);
    DestroyWindow(wind);
}
