/*
 * Points a per-user registry value at the fake library's folder for a run and keeps one handle
 * ready for cover art. Register saves the old value before it writes its own; Unregister, which
 * Register runs first and the destructor runs last, undoes that. FreshHandle gives null outside
 * the time between the two.
 */
#include "StandInMediaLibrary.h"

#include <windows.h>

namespace {

const wchar_t kQTKey[] = L"SOFTWARE\\Apple Computer, Inc.\\QuickTime";
const wchar_t kQTValue[] = L"QTSysDir";

}  // namespace

bool StandInMediaLibrary::Register(std::string* outError)
{
    Unregister();
    if (!mLibrary.Bind(FAKE_QTML_DLL)) {
        *outError = "cannot load the stand-in media library " FAKE_QTML_DLL;
        return false;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kQTKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        *outError = "cannot register the stand-in media library";
        return false;
    }
    wchar_t previous[MAX_PATH] = {0};
    // One character less than the zeroed buffer: a stored string may lack its terminator, and the
    // last character stays 0 to end it. With MAX_PATH at 260 that is 518 of 520 bytes.
    DWORD size = sizeof(previous) - sizeof(wchar_t);
    DWORD type = 0;
    mHadValue = RegQueryValueExW(key, kQTValue, nullptr, &type, reinterpret_cast<BYTE*>(previous), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ;
    mPrevious = mHadValue ? previous : L"";
    std::wstring dir = FakeQTML::FolderOf(FAKE_QTML_DLL);
    LONG err = RegSetValueExW(key, kQTValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                              (DWORD)((dir.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (err != ERROR_SUCCESS) {
        *outError = "cannot register the stand-in media library";
        return false;
    }
    // Set only once the value is written, so Unregister leaves the registry alone after an earlier
    // failure.
    mRegistered = true;
    return true;
}

void StandInMediaLibrary::Unregister()
{
    if (mRegistered) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kQTKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            if (mHadValue)
                RegSetValueExW(key, kQTValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(mPrevious.c_str()),
                               (DWORD)((mPrevious.size() + 1) * sizeof(wchar_t)));
            else
                RegDeleteValueW(key, kQTValue);
            RegCloseKey(key);
        }
        mRegistered = false;
    }
    // Dropped together with the library it came from, so a later run cannot lend it again.
    mLast = nullptr;
    mLibrary.Unbind();
}

Handle StandInMediaLibrary::FreshHandle(const std::vector<unsigned char>& inBytes)
{
    if (!mRegistered)
        return nullptr;
    long locks = 0;
    bool disposed = true;
    // An unlocked handle that was not disposed of counts as not taken and is lent again, which
    // avoids piling up unused ones.
    if (mLast != nullptr && mLibrary.HandleState(mLast, &locks, &disposed) && locks == 0 && !disposed)
        return mLast;
    mLast = mLibrary.NewHandle(inBytes.data(), (long)inBytes.size());
    return mLast;
}
