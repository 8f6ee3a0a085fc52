/*
 * Puts real folders and files on disk for the engine tests and removes them again. The plain
 * functions wrap Win32 calls, and TempFolder and EngineInstall build on them: the constructor
 * makes the folder tree and the destructor deletes it. A failed creation is reported through a
 * gtest assertion, which ends just the helper it stands in, so constructors and calling tests
 * carry on.
 */
#include "EngineFixtures.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace enginetest {

BFFileSpec SpecOf(const std::wstring& inPath)
{
    BFFileSpec spec;
    spec.AssignAbsolutePath(inPath.c_str(), -1);
    return spec;
}

std::string PathOf(const BFFileSpec& inSpec)
{
    return std::string(inSpec.Path().CStr(), inSpec.Path().Length());
}

bool IsLoaded(const std::wstring& inPath)
{
    return GetModuleHandleW(inPath.c_str()) != nullptr;
}

std::wstring CurrentDir()
{
    wchar_t buf[MAX_PATH * 2];
    DWORD len = GetCurrentDirectoryW(MAX_PATH * 2, buf);
    return std::wstring(buf, len);
}

static std::wstring ShellFolder(int inCSIDL)
{
    wchar_t buf[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, inCSIDL, nullptr, 0, buf)))
        return std::wstring();
    return buf;
}

std::wstring ProgramFilesDir() { return ShellFolder(CSIDL_PROGRAM_FILES); }
std::wstring CommonProgramFilesDir() { return ShellFolder(CSIDL_PROGRAM_FILES_COMMON); }
std::wstring ProgramFilesX86Dir() { return ShellFolder(CSIDL_PROGRAM_FILESX86); }

bool IsFolder(const std::wstring& inPath)
{
    DWORD attr = GetFileAttributesW(inPath.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::wstring& inPath)
{
    DWORD attr = GetFileAttributesW(inPath.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Works from the top down by recursing on the parent first. For C:\a\b the cut is at 4, so C:\a is
// made before it; there the cut is at 2, and the recursion stops short of the bare drive C:.
void MakeFolders(const std::wstring& inPath)
{
    if (inPath.empty() || IsFolder(inPath))
        return;
    size_t cut = inPath.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut > 2)
        MakeFolders(inPath.substr(0, cut));
    ASSERT_TRUE(CreateDirectoryW(inPath.c_str(), nullptr) || IsFolder(inPath))
        << "cannot create " << Narrow(inPath);
}

void WriteBytes(const std::wstring& inPath, const std::string& inBytes)
{
    HANDLE h = CreateFileW(inPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create " << Narrow(inPath);
    DWORD written = 0;
    BOOL ok = WriteFile(h, inBytes.data(), static_cast<DWORD>(inBytes.size()), &written, nullptr);
    // Closed before the assertion, which returns on failure and would otherwise leave the handle
    // open.
    CloseHandle(h);
    ASSERT_TRUE(ok && written == inBytes.size());
}

void CopyInto(const std::wstring& inFile, const std::wstring& inFolder)
{
    std::wstring name = inFile.substr(inFile.find_last_of(L'\\') + 1);
    ASSERT_TRUE(CopyFileW(inFile.c_str(), (inFolder + L"\\" + name).c_str(), FALSE))
        << "cannot copy " << Narrow(inFile);
}

// Empties the folder depth first, since RemoveDirectoryW takes only empty folders. Errors are
// ignored, so a path that does not exist is harmless.
void RemoveTree(const std::wstring& inPath)
{
    if (!IsFolder(inPath)) {
        DeleteFileW(inPath.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((inPath + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                RemoveTree(inPath + L"\\" + name);
        } while (FindNextFileW(h, &found));
        // An open search handle would keep RemoveDirectoryW below from taking the folder away.
        FindClose(h);
    }
    RemoveDirectoryW(inPath.c_str());
}

std::wstring UniqueName(const wchar_t* inStem)
{
    static long sCounter = 0;
    // The process id separates runs going on at once, the counter the calls within one: "Engine
    // Probe 4120-1", then "Engine Probe 4120-2".
    return std::wstring(inStem) + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++sCounter);
}

TempFolder::TempFolder()
{
    wchar_t buf[MAX_PATH];
    DWORD len = GetTempPathW(MAX_PATH, buf);
    std::wstring base(buf, len);
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    mPath = base + L"\\" + UniqueName(L"polar-engine");
    MakeFolders(mPath);
}

TempFolder::~TempFolder()
{
    RemoveTree(mPath);
}

// mMadeBrightfold has to be settled here, before the body creates the folder; looked up later, it
// would be false every time.
EngineInstall::EngineInstall(const std::wstring& inBase, const std::wstring& inName)
    : mBrightfold(inBase + L"\\Brightfold"), mFolder(mBrightfold + L"\\" + inName),
      mMadeBrightfold(!IsFolder(inBase + L"\\Brightfold"))
{
    MakeFolders(mFolder);
}

EngineInstall::~EngineInstall()
{
    RemoveTree(mFolder);
    if (mMadeBrightfold)
        RemoveDirectoryW(mBrightfold.c_str());   // fails, as it should, when not empty
}

void EngineInstall::WriteInfo(const std::string& inText)
{
    MakeFolders(mFolder + L"\\Resources");
    WriteBytes(mFolder + L"\\Resources\\info.txt", inText);
}

}  // namespace enginetest
