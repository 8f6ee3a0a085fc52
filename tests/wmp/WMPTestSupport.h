// What the Media Player plug-in suites share: the built DLL's path, its identities as
// the registry spells them, COM for the test thread, a message pump, a top-level window
// that counts the plug-in broadcast, registry snapshots and child processes.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <map>
#include <string>

#include "MessagePump.h"
#include "DoubleLibrary.h"
#include "NebulonWMP.h"
#include "WMPInterfaces.h"

// The identities are fixed for good: players and registries remember them.
const wchar_t kClassKey[] = L"CLSID\\{6B79AE43-8BE5-4CA5-8DA7-64787EF97034}";
const wchar_t kLibID[] = L"{106C4398-1D7B-4546-B72F-3B8C6CFCCC03}";
const wchar_t kInterfaceKey[] = L"Interface\\{33A5E73E-6D4C-4583-953F-4B1B5F679A5B}";
const wchar_t kTypeLibKey[] = L"TypeLib\\{106C4398-1D7B-4546-B72F-3B8C6CFCCC03}";

// The built DLL in Windows form.
inline std::wstring WmpDllPath()
{
    return doubles::NativePath(POLAR_WMP_DLL);
}

// COM (single-threaded apartment) for one test.
class ScopedApartment {
public:
    ScopedApartment() : mHR(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ScopedApartment()
    {
        if (SUCCEEDED(mHR))
            CoUninitialize();
    }
    bool Ok() const { return SUCCEEDED(mHR); }

private:
    HRESULT mHR;
};

// A hidden top-level window that counts "WMPlayer_PluginAddRemove" messages.
class BroadcastCounter {
public:
    BroadcastCounter();
    ~BroadcastCounter();
    bool Ok() const { return mWind != nullptr; }
    int Count() const { return mCount; }
    // Pumps until inWant messages have come (and a little longer, so that one too
    // many is seen too); the final count.
    int WaitFor(int inWant);

private:
    static LRESULT CALLBACK WindProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam);
    HWND mWind = nullptr;
    UINT mMessage = 0;
    int mCount = 0;
};

// A registry tree under HKEY_CLASSES_ROOT: key path relative to the root ("" for the
// root) -> value name ("" for the default) -> string data. Other value types show as
// "<type N>", values of more than 2 KB as "<N bytes>".
typedef std::map<std::wstring, std::map<std::wstring, std::wstring>> RegTree;
// false when the key does not exist.
bool ReadRegTree(const wchar_t* inKey, RegTree* outTree);
bool RegKeyExists(const wchar_t* inKey);

// Runs a command line, waits for it (at most inMillis) while pumping this thread's
// messages; its exit code, or -1 when it did not start or end.
long RunProcess(const std::wstring& inCommandLine, DWORD inMillis = 60000);

// An exported function of a loaded module.
template <typename T>
T Export(HMODULE inModule, const char* inName)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(inModule, inName)));
}

typedef HRESULT(STDAPICALLTYPE* DllCanUnloadNowProc)();
typedef HRESULT(STDAPICALLTYPE* DllGetClassObjectProc)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* DllRegisterServerProc)();
