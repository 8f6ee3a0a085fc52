/*
 * Forwards handle and port calls to functions bound by name from a library found through the
 * registry. The public calls reach the shared state through QT(), which runs the search and the
 * binding the first time and hands back the same outcome afterwards, failure included. Each call
 * tests its own pointer, so one missing export disables only that call. Release drops the library
 * and the state together, and nothing here locks that state.
 */
#include "BFQuickTime.h"

#include <windows.h>
#include <wchar.h>

namespace {

// The library's exports use the C calling convention.
typedef void (__cdecl* HandleProc)(Handle);
typedef long (__cdecl* HandleSizeProc)(Handle);
typedef void (__cdecl* SetPortProc)(GrafPtr);
typedef void (__cdecl* PointProc)(Point*);

const wchar_t kQTKey[] = L"SOFTWARE\\Apple Computer, Inc.\\QuickTime";
const wchar_t kQTSysDirValue[] = L"QTSysDir";
const wchar_t kQTLibName[] = L"QuickTime.qts";

struct QTState {
    bool           tried;
    HMODULE        lib;
    HandleProc     hLock;
    HandleProc     hUnlock;
    HandleSizeProc getHandleSize;
    HandleProc     disposeHandle;
    SetPortProc    macSetPort;
    PointProc      globalToLocal;
};

QTState sQT;

// The library path registered under inRoot, or false when there is none.
bool RegisteredLibPath(HKEY inRoot, wchar_t* outPath, DWORD inMax)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(inRoot, kQTKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    wchar_t dir[MAX_PATH + 1];
    DWORD type = 0;
    // One unit is held back for the terminator added below: of 522 bytes at most 520 are filled,
    // so the index is at most 260, the last element.
    DWORD bytes = sizeof(dir) - sizeof(wchar_t);
    LONG err = RegQueryValueExW(key, kQTSysDirValue, nullptr, &type, (BYTE*)dir, &bytes);
    RegCloseKey(key);
    if (err != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    dir[bytes / sizeof(wchar_t)] = 0;   // registry strings need not be terminated

    wchar_t expanded[MAX_PATH + 1];
    const wchar_t* folder = dir;
    if (type == REG_EXPAND_SZ) {
        // The result counts the terminator; a value above MAX_PATH is the size needed, and the
        // text did not fit.
        DWORD n = ExpandEnvironmentStringsW(dir, expanded, MAX_PATH);
        if (n == 0 || n > MAX_PATH)
            return false;
        folder = expanded;
    }
    size_t len = wcslen(folder);
    if (len == 0)
        return false;
    bool needSep = folder[len - 1] != L'\\' && folder[len - 1] != L'/';
    // Counts separator, file name and terminator: a folder of 5 characters without a trailing
    // slash needs 5 + 1 + 13 + 1 = 20 units.
    if (len + (needSep ? 1 : 0) + wcslen(kQTLibName) + 1 > inMax)
        return false;
    wcscpy(outPath, folder);
    if (needSep)
        wcscat(outPath, L"\\");
    wcscat(outPath, kQTLibName);
    return true;
}

template <typename T>
T Bind(HMODULE inLib, const char* inName)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(inLib, inName)));
}

void Load()
{
    // Set before the search, so that a failed one is not repeated on every call.
    sQT.tried = true;
    const HKEY roots[] = { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER };
    for (HKEY root : roots) {
        wchar_t path[MAX_PATH * 2];
        if (!RegisteredLibPath(root, path, MAX_PATH * 2))
            continue;
        // A registered path that does not load leaves lib null, and the next root gets its turn.
        sQT.lib = LoadLibraryW(path);
        if (sQT.lib != nullptr)
            break;
    }
    if (sQT.lib == nullptr)
        return;
    sQT.hLock         = Bind<HandleProc>(sQT.lib, "HLock");
    sQT.hUnlock       = Bind<HandleProc>(sQT.lib, "HUnlock");
    sQT.getHandleSize = Bind<HandleSizeProc>(sQT.lib, "GetHandleSize");
    sQT.disposeHandle = Bind<HandleProc>(sQT.lib, "DisposeHandle");
    sQT.macSetPort    = Bind<SetPortProc>(sQT.lib, "MacSetPort");
    sQT.globalToLocal = Bind<PointProc>(sQT.lib, "GlobalToLocal");
}

const QTState& QT()
{
    if (!sQT.tried)
        Load();
    return sQT;
}

}  // namespace

bool BFQuickTime::Available()
{
    return QT().lib != nullptr;
}

// Handle calls skip null handles: the library would dereference them.
void BFQuickTime::HLock(Handle inHandle)
{
    // A null handle ends the test before QT() can trigger a load; after QT() has run, sQT can be
    // used directly.
    if (inHandle != nullptr && QT().hLock != nullptr)
        sQT.hLock(inHandle);
}

void BFQuickTime::HUnlock(Handle inHandle)
{
    if (inHandle != nullptr && QT().hUnlock != nullptr)
        sQT.hUnlock(inHandle);
}

long BFQuickTime::GetHandleSize(Handle inHandle)
{
    if (inHandle != nullptr && QT().getHandleSize != nullptr)
        return sQT.getHandleSize(inHandle);
    return 0;
}

void BFQuickTime::DisposeHandle(Handle inHandle)
{
    if (inHandle != nullptr && QT().disposeHandle != nullptr)
        sQT.disposeHandle(inHandle);
}

void BFQuickTime::MacSetPort(GrafPtr inPort)
{
    if (QT().macSetPort != nullptr)
        sQT.macSetPort(inPort);
}

bool BFQuickTime::GlobalToLocal(Point* ioPoint)
{
    if (ioPoint == nullptr || QT().globalToLocal == nullptr)
        return false;
    sQT.globalToLocal(ioPoint);
    return true;
}

void BFQuickTime::Release()
{
    if (sQT.lib != nullptr)
        FreeLibrary(sQT.lib);
    // Clears the pointers into the freed library along with tried, which lets the next call load
    // again.
    sQT = QTState();
}
