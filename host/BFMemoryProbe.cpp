#include "BFMemoryProbe.h"

#include <windows.h>

#include <stdint.h>

namespace {

const DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                        PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
const DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Regions found accessible while a Scope lives.
struct KnownRegion {
    uintptr_t start;
    uintptr_t end;      // 0: up to the top of the address space
    DWORD     protect;
};
const int kKnownRegions = 4;
KnownRegion sKnown[kKnownRegions];
int sNumKnown;
int sScopes;

uintptr_t RunInKnown(uintptr_t inAddr, DWORD inAccess)
{
    for (int i = 0; i < sNumKnown; ++i) {
        const KnownRegion& r = sKnown[i];
        if (inAddr >= r.start && (r.end == 0 || inAddr < r.end) && (r.protect & inAccess) != 0)
            return r.end - inAddr;   // wraps to the distance to the top when end is 0
    }
    return 0;
}

// Bytes from inAddr on that lie in one region with the wanted access; 0 when the
// region at inAddr lacks it (free, reserved, guarded or protected against it).
uintptr_t AccessibleRun(const void* inAddr, DWORD inAccess)
{
    if (sScopes > 0) {
        uintptr_t known = RunInKnown((uintptr_t)inAddr, inAccess);
        if (known != 0)
            return known;
    }
    MEMORY_BASIC_INFORMATION mbi;
    if (VirtualQuery(inAddr, &mbi, sizeof(mbi)) == 0)
        return 0;
    if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0 ||
        (mbi.Protect & inAccess) == 0)
        return 0;
    uintptr_t end = (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
    if (sScopes > 0 && sNumKnown < kKnownRegions)
        sKnown[sNumKnown++] = KnownRegion{(uintptr_t)mbi.BaseAddress, end, mbi.Protect};
    return end - (uintptr_t)inAddr;
}

// The calling thread's stack between its committed bottom and its base, from the
// thread information block: always committed and read-write, so a record in it needs
// no system call. Read afresh each time (nothing is remembered across call-backs).
bool InOwnStack(uintptr_t inStart, uintptr_t inEnd)
{
    // The block is read through the segment register; GCC 12 takes the inlined read of
    // its self pointer for an access at a small constant address.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
#pragma GCC diagnostic pop
    uintptr_t bottom = (uintptr_t)tib->StackLimit;
    uintptr_t base = (uintptr_t)tib->StackBase;
    return bottom < base && inStart >= bottom && inEnd <= base;
}

bool Accessible(const void* inAddr, unsigned long inSize, DWORD inAccess)
{
    if (inSize == 0)
        return true;
    uintptr_t start = (uintptr_t)inAddr;
    if (start == 0 || start + inSize < start)
        return false;
    uintptr_t end = start + inSize;
    if (InOwnStack(start, end))
        return true;
    uintptr_t at = start;
    while (at < end) {
        uintptr_t run = AccessibleRun((const void*)at, inAccess);
        if (run == 0)
            return false;
        at += run;
        if (at < start)   // the last region reached the top of the address space
            break;
    }
    return true;
}

}  // namespace

bool BFMemoryProbe::CanRead(const void* inAddr, unsigned long inSize)
{
    return Accessible(inAddr, inSize, kReadable);
}

bool BFMemoryProbe::CanWrite(const void* inAddr, unsigned long inSize)
{
    return Accessible(inAddr, inSize, kWritable);
}

long BFMemoryProbe::TextLength(const char* inText, long inMax)
{
    if (inText == nullptr || inMax <= 0)
        return 0;
    long len = 0;
    while (len < inMax) {
        uintptr_t run = AccessibleRun(inText + len, kReadable);
        if (run == 0)
            break;
        for (; run > 0 && len < inMax; --run, ++len)
            if (inText[len] == 0)
                return len;
    }
    return len;
}

// What was learnt is forgotten whenever a scope begins or ends: a call-back made from
// inside another one means the engine ran in between.
BFMemoryProbe::Scope::Scope()
{
    ++sScopes;
    sNumKnown = 0;
}

BFMemoryProbe::Scope::~Scope()
{
    --sScopes;
    sNumKnown = 0;
}
