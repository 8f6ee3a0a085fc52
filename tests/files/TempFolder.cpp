/*
 * Gives a file test a folder of its own below the system's temporary path and deletes it with its
 * content afterwards. The constructor builds a name from the process id and a counter, clears
 * whatever already has that name and creates the folder; the destructor removes the tree again.
 * Paths are kept and handed out as UTF-8 and widened just before each Win32 call. Trouble with
 * creating or writing is reported as a failed gtest expectation, while ReadAll returns false for a
 * file it cannot open.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

void RemoveTree(const std::wstring& inDir)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((inDir + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder without end or climb
            // into its parent.
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = inDir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &found));
        // The search is closed before the folder is removed, since an open search handle can keep
        // it from going.
        FindClose(h);
    }
    RemoveDirectoryW(inDir.c_str());
}

}  // namespace

std::wstring TempFolder::Widen(const std::string& inUTF8)
{
    // With an explicit length the count leaves out a terminating zero, so the result has exactly
    // the converted size.
    int n = MultiByteToWideChar(CP_UTF8, 0, inUTF8.data(), (int) inUTF8.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, inUTF8.data(), (int) inUTF8.size(), &out[0], n);
    return out;
}

std::string TempFolder::Narrow(const std::wstring& inWide)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, inWide.data(), (int) inWide.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, inWide.data(), (int) inWide.size(), &out[0], n, nullptr, nullptr);
    return out;
}

TempFolder::TempFolder()
{
    static int sCount = 0;
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH, base);
    std::wstring dir(base, n);
    if (!dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    dir += L"\\polar_files_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++sCount);
    // Process ids are reused, so an interrupted earlier run may have left a folder of this name.
    RemoveTree(dir);
    EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr)) << "cannot create the test folder";
    mPath = Narrow(dir);
}

TempFolder::~TempFolder()
{
    RemoveTree(Widen(mPath));
}

std::string TempFolder::WriteFile(const std::string& inName, const char* inData, size_t inLen) const
{
    std::string path = PathOf(inName);
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD put = 0;
    if (inLen > 0) {
        EXPECT_TRUE(::WriteFile(h, inData, (DWORD) inLen, &put, nullptr));
    }
    CloseHandle(h);
    return path;
}

std::string TempFolder::MakeFolder(const std::string& inName) const
{
    std::string path = PathOf(inName);
    EXPECT_TRUE(CreateDirectoryW(Widen(path).c_str(), nullptr)) << path;
    return path;
}

bool TempFolder::ReadAll(const std::string& inPath, std::string* outData)
{
    HANDLE h = CreateFileW(Widen(inPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    outData->clear();
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got > 0)
        outData->append(buf, got);
    CloseHandle(h);
    return true;
}
