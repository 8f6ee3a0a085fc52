/*
 * Replaces a module's clock imports with functions that read two counters held here, a millisecond
 * tick and a calendar time. Install records the replaced addresses in the patch table and
 * Uninstall writes them back, so the module must still be loaded when Uninstall runs. The counters
 * move through Advance and SetTick, and installing again does not reset them.
 */
#include "FakeClock.h"

#include "ImportPatch.h"

namespace {

unsigned long sTick = 5000000;                 // far from 0 and from the wrap
unsigned long long sCalendarMS = 1700000000ULL * 1000;

HMODULE sModule = nullptr;
struct Patch {
    const char* dll;
    const char* name;
    void*       replacement;
    void*       original;
};

DWORD WINAPI FakeTimeGetTime() { return sTick; }
long __cdecl FakeTime32(long* outTime)
{
    long now = (long)(sCalendarMS / 1000);
    if (outTime)
        *outTime = now;
    return now;
}
long long __cdecl FakeTime64(long long* outTime)
{
    long long now = (long long)(sCalendarMS / 1000);
    if (outTime)
        *outTime = now;
    return now;
}

Patch sPatches[] = {
    {"winmm.dll", "timeGetTime", (void*)FakeTimeGetTime, nullptr},
    {"msvcrt.dll", "time", (void*)FakeTime32, nullptr},
    {"msvcrt.dll", "_time32", (void*)FakeTime32, nullptr},
    {"msvcrt.dll", "_time64", (void*)FakeTime64, nullptr},
};

}  // namespace

namespace FakeClock {

bool Install(HMODULE inModule)
{
    // Restoring first matters when the same module is installed twice: otherwise the fakes'
    // addresses would be saved as the originals.
    Uninstall();
    bool any = false;
    for (Patch& p : sPatches) {
        p.original = FakeSwapImport(inModule, p.dll, p.name, p.replacement);
        any = any || p.original;
    }
    sModule = inModule;
    return any;
}

void Uninstall()
{
    if (!sModule)
        return;
    for (Patch& p : sPatches) {
        if (p.original)
            FakeSwapImport(sModule, p.dll, p.name, p.original);
        p.original = nullptr;
    }
    sModule = nullptr;
}

void Advance(unsigned long inMS)
{
    sTick += inMS;
    sCalendarMS += inMS;
}

void SetTick(unsigned long inMS)
{
    sTick = inMS;
}

unsigned long Tick()
{
    return sTick;
}

}  // namespace FakeClock
