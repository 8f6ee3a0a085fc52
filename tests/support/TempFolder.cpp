/*
 * Gives a test its own folder under the system's temporary path and removes it with everything in
 * it when the object goes. Names are resolved against that folder, and failures to create or write
 * are reported as test failures without stopping the test.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "NativeText.h"

namespace {

// Empties the folder depth first, because RemoveDirectoryW takes only empty ones.
void RemoveTree(const std::wstring& inDir)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((inDir + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two entries would recurse without end or climb into the parent.
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = inDir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(inDir.c_str());
}

}  // namespace

TempFolder::TempFolder()
{
    // Keeps several folders of one process apart: process 1234 gets polar_test_1234_1, then
    // polar_test_1234_2.
    static int sCount = 0;
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH, base);
    std::wstring dir(base, n);
    if (!dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    dir += L"\\polar_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++sCount);
    RemoveTree(L"\\\\?\\" + dir);  // left over by an earlier process that had the same id
    EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr)) << "cannot create the test folder";
    mPath = Narrow(dir);
}

TempFolder::~TempFolder()
{
    // The long form reaches nested folders past the classic 260-character limit too.
    RemoveTree(L"\\\\?\\" + Widen(mPath));
}

bool TempFolder::Exists(const std::string& inName) const
{
    return GetFileAttributesW(Widen(PathOf(inName)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TempFolder::WriteFile(const std::string& inName, const char* inData, size_t inLen) const
{
    std::string path = PathOf(inName);
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD put = 0;
    // With no data the file is still created, or cut to empty if it existed.
    if (inLen > 0) {
        EXPECT_TRUE(::WriteFile(h, inData, (DWORD) inLen, &put, nullptr));
        EXPECT_EQ(put, (DWORD) inLen) << path;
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
    // Sharing for writing lets a file be read while another handle still has it open for writing.
    HANDLE h = CreateFileW(Widen(inPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened leaves outData as it was; an empty file gives true and an empty
    // string.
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
