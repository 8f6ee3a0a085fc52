/*
 * Keeps two sets of live strings, those handed out by Give and those allocated through the patched
 * imports, and takes a string out of its set when the patched free sees it. Install points the
 * executable's import slots at the Counted functions; Give calls the real allocator directly and
 * so its strings land in the other set.
 */
#include "BSTRLedger.h"

#include <set>

#include "ImportPatch.h"

namespace {

typedef BSTR (WINAPI* AllocProc)(const OLECHAR*);
typedef BSTR (WINAPI* AllocLenProc)(const OLECHAR*, UINT);
typedef void (WINAPI* FreeProc)(BSTR);

AllocProc sRealAlloc;
AllocLenProc sRealAllocLen;
FreeProc sRealFree;
void* sSavedAlloc;
void* sSavedAllocLen;
void* sSavedFree;
bool sInstalled;

std::set<BSTR> sGiven;
std::set<BSTR> sHostMade;
int sUnknownFrees;

void BindReal()
{
    if (sRealAlloc != nullptr)
        return;
    // GetProcAddress reads the library's own exports, so these stay the real functions even after
    // the import slots are rewritten.
    HMODULE ole = LoadLibraryA("oleaut32.dll");
    sRealAlloc = reinterpret_cast<AllocProc>(reinterpret_cast<void*>(GetProcAddress(ole, "SysAllocString")));
    sRealAllocLen = reinterpret_cast<AllocLenProc>(reinterpret_cast<void*>(GetProcAddress(ole, "SysAllocStringLen")));
    sRealFree = reinterpret_cast<FreeProc>(reinterpret_cast<void*>(GetProcAddress(ole, "SysFreeString")));
}

BSTR WINAPI CountedAlloc(const OLECHAR* inText)
{
    BSTR s = sRealAlloc(inText);
    if (s != nullptr)
        sHostMade.insert(s);
    return s;
}

BSTR WINAPI CountedAllocLen(const OLECHAR* inText, UINT inLen)
{
    BSTR s = sRealAllocLen(inText, inLen);
    if (s != nullptr)
        sHostMade.insert(s);
    return s;
}

void WINAPI CountedFree(BSTR inStr)
{
    if (inStr == nullptr)
        return;
    // The second erase runs when the first finds nothing, so a string made by either side is
    // accepted once. With both giving 0 the string is unknown.
    if (sGiven.erase(inStr) == 0 && sHostMade.erase(inStr) == 0) {
        ++sUnknownFrees;
        return;   // not ours to free (or freed already): leave the heap alone
    }
    sRealFree(inStr);
}

}  // namespace

namespace BSTRLedger {

bool Install()
{
    BindReal();
    if (sInstalled)
        return true;
    HMODULE exe = GetModuleHandleW(nullptr);
    sSavedAlloc = FakeSwapImport(exe, "oleaut32.dll", "SysAllocString", (void*)CountedAlloc);
    sSavedAllocLen = FakeSwapImport(exe, "oleaut32.dll", "SysAllocStringLen", (void*)CountedAllocLen);
    sSavedFree = FakeSwapImport(exe, "oleaut32.dll", "SysFreeString", (void*)CountedFree);
    // Set even when a slot was not found, so that Uninstall puts back the ones that were.
    sInstalled = true;
    // SysAllocStringLen may simply not be imported; the other two must be.
    return sSavedAlloc != nullptr && sSavedFree != nullptr;
}

void Uninstall()
{
    if (!sInstalled)
        return;
    HMODULE exe = GetModuleHandleW(nullptr);
    if (sSavedAlloc)
        FakeSwapImport(exe, "oleaut32.dll", "SysAllocString", sSavedAlloc);
    if (sSavedAllocLen)
        FakeSwapImport(exe, "oleaut32.dll", "SysAllocStringLen", sSavedAllocLen);
    if (sSavedFree)
        FakeSwapImport(exe, "oleaut32.dll", "SysFreeString", sSavedFree);
    sInstalled = false;
}

void Reset()
{
    sGiven.clear();
    // A string dropped here while still in use counts as unknown when it is freed later and is
    // then not released.
    sHostMade.clear();
    sUnknownFrees = 0;
}

BSTR Give(const wchar_t* inText)
{
    BindReal();
    BSTR s = sRealAlloc(inText);
    if (s != nullptr)
        sGiven.insert(s);
    return s;
}

int GivenOutstanding()
{
    return (int)sGiven.size();
}

int HostOutstanding()
{
    return (int)sHostMade.size();
}

int UnknownFrees()
{
    return sUnknownFrees;
}

}  // namespace BSTRLedger
