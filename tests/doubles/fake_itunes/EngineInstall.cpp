/*
 * Puts an engine library and its info.txt into a folder under Program Files and takes them out
 * again. Install records what it made in mDir, mDll and mBrightfold, and Remove works from those
 * members, so it does nothing before an install. RemoveAny needs no such record: it clears the
 * fixed folder name under both Program Files locations, which catches what an earlier process left
 * behind.
 */
#include "EngineInstall.h"

#include <windows.h>
#include <shlobj.h>

#include "DoubleLibrary.h"

namespace {

const wchar_t kEngineFolder[] = L"\\Brightfold\\Polar Lights";
const wchar_t kDllName[] = L"RecordingEngine.dll";

std::wstring FolderPath(int inCSIDL)
{
    wchar_t path[MAX_PATH] = {0};
    if (SHGetFolderPathW(nullptr, inCSIDL, nullptr, 0, path) != S_OK)
        return std::wstring();
    return path;
}

void RemoveTree(const std::wstring& inDir)
{
    // RemoveDirectoryW takes away empty folders only, so the files go first and the folders from
    // the inside out.
    DeleteFileW((inDir + L"\\Resources\\info.txt").c_str());
    RemoveDirectoryW((inDir + L"\\Resources").c_str());
    DeleteFileW((inDir + L"\\" + kDllName).c_str());
    RemoveDirectoryW(inDir.c_str());
}

}  // namespace

bool EngineInstall::Install(const char* inBuiltDll)
{
    Remove();
    std::wstring base = FolderPath(CSIDL_PROGRAM_FILES);
    if (base.empty())
        return false;
    // Creation fails when the folder already exists, and mBrightfold then stays empty, so Remove
    // leaves a folder it did not make.
    if (CreateDirectoryW((base + L"\\Brightfold").c_str(), nullptr))
        mBrightfold = base + L"\\Brightfold";
    mDir = base + kEngineFolder;
    CreateDirectoryW(mDir.c_str(), nullptr);
    CreateDirectoryW((mDir + L"\\Resources").c_str(), nullptr);
    mDll = mDir + L"\\" + kDllName;
    if (!CopyFileW(doubles::NativePath(inBuiltDll).c_str(), mDll.c_str(), FALSE))
        return false;

    // Line 1 the display name, line 2 the library relative to the engine folder.
    const char info[] = "Polar Lights\r\nRecordingEngine.dll\r\n*\r\n";
    HANDLE file = CreateFileW((mDir + L"\\Resources\\info.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The size less one leaves out the string's terminating zero.
    BOOL ok = WriteFile(file, info, sizeof(info) - 1, &written, nullptr);
    CloseHandle(file);
    return ok && written == sizeof(info) - 1;
}

void EngineInstall::Remove()
{
    if (mDir.empty())
        return;
    RemoveTree(mDir);
    if (!mBrightfold.empty())
        RemoveDirectoryW(mBrightfold.c_str());   // fails, as it should, when something else is in it
    mBrightfold.clear();
    mDir.clear();
    mDll.clear();
}

void EngineInstall::RemoveAny()
{
    const int folders[] = {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON};
    for (int csidl : folders) {
        std::wstring base = FolderPath(csidl);
        if (!base.empty())
            RemoveTree(base + kEngineFolder);
    }
}
