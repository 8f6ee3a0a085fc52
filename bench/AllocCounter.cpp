/*
 * Swaps entries in a module's import table for wrappers that add one to a shared counter and then
 * call the saved original. A table ties a DLL and function name to its wrapper and to the pointer
 * where the original is kept. Attach walks the table to swap and save, and Detach walks it again
 * to put the saved pointers back. The counter is static, so Count and Reset act on one total for
 * all instances; a measurement calls Attach, Reset, the work, Count and Detach in that order.
 */
#include "AllocCounter.h"

#include <oleauto.h>

#include <cstdlib>

#include "ImportPatch.h"

namespace {

// Raised before the call is forwarded, so failed allocations and reallocations count as well.
volatile long sCount;

void* (__cdecl* sMalloc)(size_t);
void* (__cdecl* sCalloc)(size_t, size_t);
void* (__cdecl* sRealloc)(void*, size_t);
LPVOID (WINAPI* sHeapAlloc)(HANDLE, DWORD, SIZE_T);
LPVOID (WINAPI* sHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
HLOCAL (WINAPI* sLocalAlloc)(UINT, SIZE_T);
HGLOBAL (WINAPI* sGlobalAlloc)(UINT, SIZE_T);
BSTR (WINAPI* sSysAllocString)(const OLECHAR*);
BSTR (WINAPI* sSysAllocStringLen)(const OLECHAR*, UINT);

void* __cdecl CountMalloc(size_t n) { ++sCount; return sMalloc(n); }
void* __cdecl CountCalloc(size_t n, size_t s) { ++sCount; return sCalloc(n, s); }
void* __cdecl CountRealloc(void* p, size_t n) { ++sCount; return sRealloc(p, n); }
LPVOID WINAPI CountHeapAlloc(HANDLE h, DWORD f, SIZE_T n) { ++sCount; return sHeapAlloc(h, f, n); }
LPVOID WINAPI CountHeapReAlloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n) { ++sCount; return sHeapReAlloc(h, f, p, n); }
HLOCAL WINAPI CountLocalAlloc(UINT f, SIZE_T n) { ++sCount; return sLocalAlloc(f, n); }
HGLOBAL WINAPI CountGlobalAlloc(UINT f, SIZE_T n) { ++sCount; return sGlobalAlloc(f, n); }
BSTR WINAPI CountSysAllocString(const OLECHAR* s) { ++sCount; return sSysAllocString(s); }
BSTR WINAPI CountSysAllocStringLen(const OLECHAR* s, UINT n) { ++sCount; return sSysAllocStringLen(s, n); }

struct Patch {
    const char* dll;
    const char* name;
    void*       wrapper;
    void**      original;
};

// The saved pointers start out null, which later marks an import that was not swapped.
const Patch kPatches[] = {
    {"msvcrt.dll", "malloc", (void*)CountMalloc, (void**)&sMalloc},
    {"msvcrt.dll", "calloc", (void*)CountCalloc, (void**)&sCalloc},
    {"msvcrt.dll", "realloc", (void*)CountRealloc, (void**)&sRealloc},
    {"kernel32.dll", "HeapAlloc", (void*)CountHeapAlloc, (void**)&sHeapAlloc},
    {"kernel32.dll", "HeapReAlloc", (void*)CountHeapReAlloc, (void**)&sHeapReAlloc},
    {"kernel32.dll", "LocalAlloc", (void*)CountLocalAlloc, (void**)&sLocalAlloc},
    {"kernel32.dll", "GlobalAlloc", (void*)CountGlobalAlloc, (void**)&sGlobalAlloc},
    {"oleaut32.dll", "SysAllocString", (void*)CountSysAllocString, (void**)&sSysAllocString},
    {"oleaut32.dll", "SysAllocStringLen", (void*)CountSysAllocStringLen, (void**)&sSysAllocStringLen},
};

}  // namespace

bool AllocCounter::Attach(HMODULE inModule)
{
    bool any = false;
    for (const Patch& p : kPatches) {
        void* old = FakeSwapImport(inModule, p.dll, p.name, p.wrapper);
        // A null result means nothing was swapped for this entry, so its saved pointer is left
        // alone.
        if (old != nullptr) {
            *p.original = old;
            any = true;
        }
    }
    mModule = inModule;
    return any;
}

void AllocCounter::Detach()
{
    if (mModule == nullptr)
        return;
    // The same swap run backwards, with the saved original going in as the replacement.
    for (const Patch& p : kPatches)
        if (*p.original != nullptr)
            FakeSwapImport(mModule, p.dll, p.name, *p.original);
    // Makes a second Detach do nothing.
    mModule = nullptr;
}

long AllocCounter::Count() { return sCount; }
void AllocCounter::Reset() { sCount = 0; }
