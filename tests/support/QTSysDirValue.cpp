/*
 * Registers a media library folder in the registry for as long as an object lives. The constructor
 * writes the value and records success in mOk; the destructor removes the value and then tries the
 * keys.
 */
#include "QTSysDirValue.h"

namespace {

const wchar_t kVendorKey[] = L"SOFTWARE\\Apple Computer, Inc.";
const wchar_t kQTKey[] = L"SOFTWARE\\Apple Computer, Inc.\\QuickTime";
const wchar_t kValue[] = L"QTSysDir";

void RemoveValue(HKEY inRoot)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(inRoot, kQTKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, kValue);
        RegCloseKey(key);
    }
}

}  // namespace

QTSysDirValue::QTSysDirValue(HKEY inRoot, const std::wstring& inDir)
    : mRoot(inRoot), mOk(false)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(inRoot, kQTKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the final null: 10 characters give 22.
    mOk = RegSetValueExW(key, kValue, 0, REG_SZ, (const BYTE*)inDir.c_str(),
                         (DWORD)((inDir.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
}

QTSysDirValue::~QTSysDirValue()
{
    RemoveValue(mRoot);
    // The inner key goes first, since the vendor key cannot be deleted while it has a subkey.
    RegDeleteKeyW(mRoot, kQTKey);       // only goes without subkeys
    RegDeleteKeyW(mRoot, kVendorKey);
}

void QTSysDirValue::RemoveAll()
{
    for (HKEY root : { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER })
        RemoveValue(root);
}
