/*
 * Copies a built engine DLL into an engine folder under program files, writes the info.txt that
 * names it, and deletes it all again. Install begins with Remove, so one object holds at most one
 * installation. A non-empty mDir marks that installation; AddBeside and Remove do nothing without
 * it. RemoveAny uses no object state and runs the same RemoveTree over three base folders.
 */
#include "EngineInstall.h"

#include <windows.h>
#include <shlobj.h>

#include "DoubleLibrary.h"

namespace {

const wchar_t kEngineFolder[] = L"\\Brightfold\\Polar Lights";

// An empty result means the folder could not be found; callers test for it before appending, or
// the path would start at the drive's root.
std::wstring FolderPath(int inCSIDL)
{
    wchar_t path[MAX_PATH] = {0};
    if (SHGetFolderPathW(nullptr, inCSIDL, nullptr, 0, path) != S_OK)
        return std::wstring();
    return path;
}

// The folder's libraries (whichever engine was installed), its description, the folder.
void RemoveTree(const std::wstring& inDir)
{
    // RemoveDirectoryW takes only empty folders, so files go before their folder and Resources
    // before its parent.
    DeleteFileW((inDir + L"\\Resources\\info.txt").c_str());
    RemoveDirectoryW((inDir + L"\\Resources").c_str());
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((inDir + L"\\*.dll").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            DeleteFileW((inDir + L"\\" + found.cFileName).c_str());
        while (FindNextFileW(find, &found));
        // An open search can keep the folder in use, so it ends before the folder is removed.
        FindClose(find);
    }
    RemoveDirectoryW(inDir.c_str());
}

// The file name of a built library, e.g. RecordingEngine.dll.
std::wstring FileNameOf(const char* inBuiltDll)
{
    std::wstring path = doubles::NativePath(inBuiltDll);
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool EngineInstall::Install(const char* inBuiltDll, Folder inFolder)
{
    Remove();
    std::wstring base = FolderPath(inFolder == kProgramFilesX86 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES);
    if (base.empty())
        return false;
    // Creation fails when the folder already exists, so mBrightfold stays empty and Remove leaves
    // that folder alone.
    if (CreateDirectoryW((base + L"\\Brightfold").c_str(), nullptr))
        mBrightfold = base + L"\\Brightfold";
    // Set before the first step that can fail, so that Remove can clear up a half-made
    // installation.
    mDir = base + kEngineFolder;
    CreateDirectoryW(mDir.c_str(), nullptr);
    CreateDirectoryW((mDir + L"\\Resources").c_str(), nullptr);
    std::wstring name = FileNameOf(inBuiltDll);
    mDll = mDir + L"\\" + name;
    if (!CopyFileW(doubles::NativePath(inBuiltDll).c_str(), mDll.c_str(), FALSE))
        return false;

    // Line 1 the display name, line 2 the library relative to the engine folder.
    std::string info = "Polar Lights\r\n" + std::string(name.begin(), name.end()) + "\r\n*\r\n";
    HANDLE file = CreateFileW((mDir + L"\\Resources\\info.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, info.data(), (DWORD)info.size(), &written, nullptr);
    CloseHandle(file);
    return ok && written == info.size();
}

bool EngineInstall::AddBeside(const char* inBuiltDll)
{
    if (mDir.empty())
        return false;
    return CopyFileW(doubles::NativePath(inBuiltDll).c_str(), (mDir + L"\\" + FileNameOf(inBuiltDll)).c_str(),
                     FALSE) != FALSE;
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
    const int folders[] = {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILESX86};
    for (int csidl : folders) {
        std::wstring base = FolderPath(csidl);
        if (!base.empty())
            RemoveTree(base + kEngineFolder);
    }
}
