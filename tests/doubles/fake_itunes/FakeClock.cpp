/*
 * Makes a loaded module read a clock set by the caller, by exchanging address slots in the
 * module's import table. Install swaps in fakes for the imports it finds and keeps the old
 * addresses in sPatches; Uninstall runs the same swap the other way. The fakes read sTick and
 * sCalendarMS, which Advance moves together and SetTick lets drift apart. One module is patched at
 * a time, and it must stay loaded until Uninstall.
 */
#include "FakeClock.h"

#include <cstring>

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
    // At the start value this gives 1700000000, which still fits a 32-bit long; milliseconds below
    // a full second are dropped.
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

// Walks the module's import descriptors and swaps one named function's address slot.
void* SwapImport(HMODULE inModule, const char* inDll, const char* inName, void* inNew)
{
    BYTE* base = reinterpret_cast<BYTE*>(inModule);
    IMAGE_DOS_HEADER* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return nullptr;
    for (IMAGE_IMPORT_DESCRIPTOR* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name; ++imp) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), inDll) != 0)
            continue;
        // The two arrays run in parallel: the first still holds the names after loading, while the
        // loader has filled the second with function addresses, so the same index leads from a
        // name to its slot.
        IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), inName) != 0)
                continue;
            DWORD old = 0;
            // The page holding the slot may be read-only once the module is loaded, and writing
            // without this call would then fault.
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            void* previous = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<DWORD_PTR>(inNew);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
            return previous;
        }
    }
    return nullptr;
}

}  // namespace

namespace FakeClock {

bool Install(HMODULE inModule)
{
    // Puts back the previous module's imports before their saved addresses in sPatches are
    // overwritten.
    Uninstall();
    bool any = false;
    for (Patch& p : sPatches) {
        p.original = SwapImport(inModule, p.dll, p.name, p.replacement);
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
            SwapImport(sModule, p.dll, p.name, p.original);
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
