// Well-known folders, through a scripted shell and through the real one of the Wine prefix.
#include "BFFileSpec.h"

#include "BFError.h"
#include "DoubleLibrary.h"
#include "FileSpecText.h"
#include "NativeText.h"

#include <gtest/gtest.h>
#include <map>
#include <shlobj.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string EnvVar(const wchar_t* inName)
{
    wchar_t buf[1024];
    DWORD n = GetEnvironmentVariableW(inName, buf, 1024);
    return Narrow(std::wstring(buf, n));
}

std::string WindowsFolder()
{
    wchar_t buf[MAX_PATH];
    UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    return Narrow(std::wstring(buf, n));
}

// A scripted shell: which folder identifiers each lookup route answers.
struct FakeShell {
    bool loaded = true;
    bool hasFolderPath = true;
    bool hasSpecialLocation = true;
    bool hasPathFromIDList = true;
    std::map<int, std::wstring> byFolderPath;      // answered by SHGetFolderPathW
    std::map<int, std::wstring> bySpecialLocation; // answered by the item-list route
    BOOL pathFromIDListResult = TRUE;
    std::vector<std::string> calls;
};

FakeShell* sShell = nullptr;

HRESULT WINAPI FakeGetFolderPath(HWND inWnd, int inID, HANDLE inToken, DWORD inFlags, LPWSTR outPath)
{
    sShell->calls.push_back("path " + std::to_string(inID));
    EXPECT_EQ(inWnd, nullptr);
    EXPECT_EQ(inToken, nullptr);
    EXPECT_EQ(inFlags, 0u);
    auto it = sShell->byFolderPath.find(inID);
    if (it == sShell->byFolderPath.end())
        return E_FAIL;
    lstrcpyW(outPath, it->second.c_str());
    return S_OK;
}

HRESULT WINAPI FakeSpecialLocation(HWND, int inID, LPITEMIDLIST* outList)
{
    sShell->calls.push_back("list " + std::to_string(inID));
    if (sShell->bySpecialLocation.find(inID) == sShell->bySpecialLocation.end())
        return E_FAIL;
    int* list = (int*) CoTaskMemAlloc(sizeof(int));
    *list = inID;
    *outList = (LPITEMIDLIST) list;
    return S_OK;
}

BOOL WINAPI FakePathFromIDList(LPCITEMIDLIST inList, LPWSTR outPath)
{
    int id = *(const int*) inList;
    sShell->calls.push_back("name " + std::to_string(id));
    lstrcpyW(outPath, sShell->bySpecialLocation[id].c_str());
    return sShell->pathFromIDListResult;
}

void* FakeGetShellModule()
{
    return sShell->loaded ? (void*) 0x7a000000 : nullptr;
}

void* FakeFindProc(void* inModule, const char* inName)
{
    EXPECT_EQ(inModule, (void*) 0x7a000000);
    std::string name = inName;
    if (name == "SHGetFolderPathW")
        return sShell->hasFolderPath ? (void*) FakeGetFolderPath : nullptr;
    if (name == "SHGetSpecialFolderLocation")
        return sShell->hasSpecialLocation ? (void*) FakeSpecialLocation : nullptr;
    if (name == "SHGetPathFromIDListW")
        return sShell->hasPathFromIDList ? (void*) FakePathFromIDList : nullptr;
    ADD_FAILURE() << "unexpected lookup of " << name;
    return nullptr;
}

const BFFileSpecCalls kFakeCalls = { FakeGetShellModule, FakeFindProc, nullptr };

class FakeShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        sShell = &mShell;
        BFFileSpec::SetSystemCalls(&kFakeCalls);
    }
    void TearDown() override
    {
        BFFileSpec::SetSystemCalls(nullptr);
        sShell = nullptr;
    }

    // Runs one type on a location that starts at a known location.
    long Run(int inType, std::string* outPath)
    {
        BFFileSpec spec;
        spec.AssignAbsolutePath("Q:\\previous", -1);
        long err = spec.AssignOSFolder((OSFolderType) inType);
        *outPath = PathOf(spec);
        return err;
    }

    FakeShell mShell;
};

TEST_F(FakeShellTest, ShellNotLoaded)
{
    mShell.loaded = false;
    struct { int type; long err; const char* path; } cases[] = {
        { 1, 0, "C:\\Program Files" },          // the fixed fallback still applies
        { 2, kBFErrUnknown, "Q:\\previous" },   // type 11 is tried and fails too
        { 3, kBFErrUnknown, "Q:\\previous" },
        { 4, kBFErrUnknown, "Q:\\previous" },
        { 9, kBFErrUnknown, "Q:\\previous" },
        { 11, kBFErrUnknown, "Q:\\previous" },
        { 0, kBFErrUnknown, "Q:\\previous" },
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(Run(c.type, &path), c.err) << "type " << c.type;
        EXPECT_EQ(path, c.path) << "type " << c.type;
    }
    EXPECT_TRUE(mShell.calls.empty());
}

TEST_F(FakeShellTest, FolderTypeTable)
{
    // Every folder the table names answers with a path of its own identifier.
    const int ids[] = { 0, 2, 5, 16, 26, 35, 36, 37, 38, 42, 43 };
    for (int id : ids)
        mShell.byFolderPath[id] = L"R:\\f" + std::to_wstring(id);
    struct { int type; const char* path; const char* firstCall; } cases[] = {
        { 0, "R:\\f0", "path 0" },
        { 1, "R:\\f38", "path 38" },
        { 2, "R:\\f35", "path 35" },
        { 3, "R:\\f43", "path 43" },
        { 4, "R:", "path 35" },              // then the parent step
        { 5, "R:\\f16", "path 16" },
        { 6, "R:\\f2", "path 2" },
        { 7, "R:\\f26", "path 26" },
        { 8, "R:\\f26", "path 26" },
        { 9, "R:\\", "path 36" },            // the root of the Windows folder's drive
        { 10, "R:\\f36", "path 36" },
        { 11, "R:", "path 16" },             // then the parent step
        { 12, "R:\\f42", "path 42" },           // where 32-bit programs are installed
        { 13, "R:\\f0", "path 0" },
        { 255, "R:\\f0", "path 0" },
    };
    for (const auto& c : cases) {
        mShell.calls.clear();
        std::string path;
        EXPECT_EQ(Run(c.type, &path), 0) << "type " << c.type;
        EXPECT_EQ(path, c.path) << "type " << c.type;
        ASSERT_EQ(mShell.calls.size(), 1u) << "type " << c.type;
        EXPECT_EQ(mShell.calls[0], c.firstCall) << "type " << c.type;
    }
}

TEST_F(FakeShellTest, FallbackFolders)
{
    // Only the fallback identifiers answer.
    mShell.byFolderPath[0] = L"R:\\Desk";
    mShell.byFolderPath[5] = L"R:\\Docs";
    mShell.byFolderPath[36] = L"R:\\Win";
    mShell.byFolderPath[37] = L"R:\\Win\\System32";
    struct { int type; long err; const char* path; } cases[] = {
        { 2, 0, "R:\\Win" },
        { 3, 0, "R:\\Win" },
        { 4, 0, "R:" },
        { 5, 0, "R:\\Desk" },
        { 7, 0, "R:\\Docs" },
        { 11, 0, "R:" },
        { 1, 0, "C:\\Program Files" },         // no fallback identifier: the fixed text
        { 6, kBFErrUnknown, "Q:\\previous" },  // no fallback at all
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(Run(c.type, &path), c.err) << "type " << c.type;
        EXPECT_EQ(path, c.path) << "type " << c.type;
    }

    mShell.byFolderPath.erase(36);
    std::string path;
    EXPECT_EQ(Run(9, &path), 0);
    EXPECT_EQ(path, "R:\\") << "the system folder's drive when the Windows folder is missing";
}

TEST_F(FakeShellTest, AttemptOrder)
{
    // Nothing answers: each attempt tries the folder-path call, then the item-list route.
    std::string path;
    EXPECT_EQ(Run(3, &path), kBFErrUnknown);
    std::vector<std::string> want = { "path 43", "list 43", "path 36", "list 36" };
    EXPECT_EQ(mShell.calls, want);

    // Type 2 goes on with type 11's two attempts.
    mShell.calls.clear();
    EXPECT_EQ(Run(2, &path), kBFErrUnknown);
    want = { "path 35", "list 35", "path 36", "list 36", "path 16", "list 16", "path 0", "list 0" };
    EXPECT_EQ(mShell.calls, want);
}

TEST_F(FakeShellTest, ItemListRouteWhenFolderPathIsMissing)
{
    mShell.hasFolderPath = false;
    mShell.bySpecialLocation[16] = L"E:\\Users\\me\\Desktop";
    struct { int type; long err; const char* path; } cases[] = {
        { 5, 0, "E:\\Users\\me\\Desktop" },
        { 11, 0, "E:\\Users\\me" },
        { 2, 0, "E:\\Users\\me" },   // 35 and 36 fail: type 11's answer
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(Run(c.type, &path), c.err) << "type " << c.type;
        EXPECT_EQ(path, c.path) << "type " << c.type;
    }
}

TEST_F(FakeShellTest, ItemListNameMustBeExactlyOne)
{
    mShell.hasFolderPath = false;
    mShell.bySpecialLocation[43] = L"E:\\Common";
    mShell.pathFromIDListResult = 2;
    std::string path;
    EXPECT_EQ(Run(3, &path), kBFErrUnknown);
    EXPECT_EQ(path, "Q:\\previous");

    mShell.pathFromIDListResult = 1;
    EXPECT_EQ(Run(3, &path), 0);
    EXPECT_EQ(path, "E:\\Common");
}

TEST_F(FakeShellTest, ItemListRouteNeedsBothFunctions)
{
    mShell.hasFolderPath = false;
    mShell.hasPathFromIDList = false;
    mShell.bySpecialLocation[43] = L"E:\\Common";
    std::string path;
    EXPECT_EQ(Run(3, &path), kBFErrUnknown);
    EXPECT_EQ(path, "Q:\\previous");
}

TEST_F(FakeShellTest, AnswersAreNormalised)
{
    mShell.byFolderPath[38] = L"\\\\?\\F:\\Deep\\";
    std::string path;
    EXPECT_EQ(Run(1, &path), 0);
    EXPECT_EQ(path, "F:\\Deep");
}

// The real shell of the Wine prefix (loaded here, as a player would have it).
TEST(BFFileSpecOSFolder, RealShell)
{
    HMODULE shell = LoadLibraryA("shell32.dll");
    ASSERT_NE(shell, nullptr);
    const std::string windows = WindowsFolder();
    const std::string programFiles = EnvVar(L"ProgramFiles");
    const std::string programData = EnvVar(L"ProgramData");
    // checkFolder: whether the answer names a folder one can ask about (a bare drive
    // such as C: is the drive's current directory, not a folder).
    struct { int type; std::string path; bool checkFolder; } cases[] = {
        { 1, programFiles, true },
        { 3, EnvVar(L"CommonProgramFiles"), true },
        { 10, windows, true },
        { 9, windows.substr(0, 1) + ":\\", true },
        { 11, EnvVar(L"USERPROFILE"), true },
        { 2, programData, true },
        { 4, programData.substr(0, programData.rfind('\\')), false },
    };
    for (const auto& c : cases) {
        BFFileSpec spec;
        EXPECT_EQ(spec.AssignOSFolder((OSFolderType) c.type), 0) << "type " << c.type;
        EXPECT_EQ(PathOf(spec), c.path) << "type " << c.type;
        if (c.checkFolder) {
            EXPECT_EQ(spec.Exists(), 2) << "type " << c.type;
        }
    }
    FreeLibrary(shell);  // gone again, so that later tests meet a process without it
}

// This program's other libraries load the shell before any test starts, so the question
// is asked in a child program with only the file locations (BFFileSpec) linked in (see
// shell_free/): it must find the shell absent, get the answers of a process without one,
// and still be without it afterwards.
TEST(BFFileSpecOSFolder, NeverLoadsTheShell)
{
    std::wstring line = L"\"" + doubles::NativePath(SHELL_FREE_CHILD) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    CloseHandle(child.hThread);
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    EXPECT_NE(code, 1u) << "asking for a well-known folder loaded shell32.dll";
    EXPECT_NE(code, 2u) << "shell32.dll was loaded before the child asked: the check could not be made";
    EXPECT_EQ(code, 0u);
}

}  // namespace
