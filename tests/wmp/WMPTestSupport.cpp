/*
 * Counts plug-in broadcasts, takes snapshots of registry keys and runs child processes for the
 * tests. The counter's window finds its object through the window's user data, and the count is
 * brought up to date by pumping this thread's messages. A snapshot walks a key recursively and
 * files each subkey it can open under its path relative to the start. Running a child pumps as
 * well, so a message the child sends to this thread's windows is answered while the test waits for
 * it to end.
 */
#include "WMPTestSupport.h"

#include <vector>

BroadcastCounter::BroadcastCounter()
{
    mMessage = RegisterWindowMessageW(L"WMPlayer_PluginAddRemove");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarBroadcastCounter";
    // Registering fails when an earlier counter has already done it; the class is then there to be
    // used, so the result is ignored.
    RegisterClassW(&wc);
    mWind = CreateWindowExW(0, wc.lpszClassName, L"counter", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                            wc.hInstance, nullptr);
    if (mWind != nullptr)
        SetWindowLongPtrW(mWind, GWLP_USERDATA, (LONG_PTR) this);
}

BroadcastCounter::~BroadcastCounter()
{
    if (mWind != nullptr)
        DestroyWindow(mWind);
}

int BroadcastCounter::WaitFor(int inWant)
{
    PumpUntil([&] { return mCount >= inWant; }, 5000);
    PumpFor(200);
    return mCount;
}

LRESULT CALLBACK BroadcastCounter::WindProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    // Null for the messages that arrive during CreateWindowExW, before the pointer is stored; they
    // go to the default procedure.
    BroadcastCounter* self = (BroadcastCounter*) GetWindowLongPtrW(inWind, GWLP_USERDATA);
    if (self != nullptr && inMsg == self->mMessage && inWParam == 0 && inLParam == 0) {
        ++self->mCount;
        return 0;
    }
    return DefWindowProcW(inWind, inMsg, inWParam, inLParam);
}

namespace {

void ReadKey(HKEY inKey, const std::wstring& inPath, RegTree* outTree)
{
    // This makes an entry for the key even if it has no values, so empty keys show up in the
    // snapshot too.
    std::map<std::wstring, std::wstring>& values = (*outTree)[inPath];
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLen = 256;
        DWORD type = 0;
        BYTE data[2048];
        DWORD dataLen = sizeof(data);
        LONG result = RegEnumValueW(inKey, i, name, &nameLen, nullptr, &type, data, &dataLen);
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            break;
        std::wstring text;
        if (result == ERROR_MORE_DATA) {
            // Too long for the buffer (some of the system's own values): shown by size, and
            // the key's other values are still read.
            text = L"<" + std::to_wstring(dataLen) + L" bytes>";
        } else if (type == REG_SZ) {
            // dataLen counts bytes and may include a terminator: "AB" stored with one is 6 bytes,
            // 3 characters, cut back to 2.
            text.assign((const wchar_t*) data, dataLen / sizeof(wchar_t));
            while (!text.empty() && text.back() == 0)
                text.pop_back();
        } else {
            text = L"<type " + std::to_wstring(type) + L">";
        }
        values[name] = text;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLen = 256;
        if (RegEnumKeyExW(inKey, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub;
        if (RegOpenKeyExW(inKey, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            ReadKey(sub, inPath.empty() ? std::wstring(name) : inPath + L"\\" + name, outTree);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

bool ReadRegTree(const wchar_t* inKey, RegTree* outTree)
{
    outTree->clear();
    HKEY key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, inKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ReadKey(key, L"", outTree);
    RegCloseKey(key);
    return true;
}

bool RegKeyExists(const wchar_t* inKey)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, inKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

long RunProcess(const std::wstring& inCommandLine, DWORD inMillis)
{
    // CreateProcessW may write to the command line, so it gets a buffer of its own.
    std::vector<wchar_t> line(inCommandLine.begin(), inCommandLine.end());
    line.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    DWORD start = GetTickCount();
    long result = -1;
    for (;;) {
        // The wait ends after 100 ms at the latest, so the deadline below is looked at even when
        // no message comes.
        DWORD wait = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) {
            DWORD code = 0;
            if (GetExitCodeProcess(pi.hProcess, &code))
                result = (long) code;
            break;
        }
        PumpFor(0);
        if (GetTickCount() - start > inMillis) {
            TerminateProcess(pi.hProcess, 1);
            break;
        }
    }
    CloseHandle(pi.hProcess);
    return result;
}
