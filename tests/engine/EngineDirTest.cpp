// Finding an engine folder by name in the "Brightfold" folders of the prefix.
#include <windows.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BFError.h"
#include "BFVisualAPISession.h"
#include "EngineFixtures.h"

using namespace enginetest;

namespace {

// Opens the protected engines-folder enumeration to the tests.
struct EngineSearch : BFVisualAPISession {
    using BFVisualAPISession::GetEnginesDir;
};

const char kInfo[] = "Probe\nprobe.dll\n";

// How an engine folder of the searched name is laid out at one place.
enum Layout {
    kNone,           // no folder of that name
    kComplete,       // folder with Resources\info.txt
    kNoResources,    // folder only
    kNoInfo,         // folder with an empty Resources
    kInfoIsFolder,   // Resources\info.txt is a folder
    kNameIsFile      // a file of the engine's name
};

void Lay(Layout inLayout, const std::wstring& inBase, const std::wstring& inName,
         std::unique_ptr<EngineInstall>& outInstall)
{
    if (inLayout == kNone) {
        // The Brightfold folder itself still exists, so the search does look there.
        outInstall.reset(new EngineInstall(inBase, UniqueName(L"Other Engine")));
        outInstall->WriteInfo(kInfo);
        return;
    }
    if (inLayout == kNameIsFile) {
        outInstall.reset(new EngineInstall(inBase, UniqueName(L"Other Engine")));
        WriteBytes(inBase + L"\\Brightfold\\" + inName, "not a folder");
        return;
    }
    outInstall.reset(new EngineInstall(inBase, inName));
    if (inLayout == kComplete)
        outInstall->WriteInfo(kInfo);
    else if (inLayout == kNoInfo)
        MakeFolders(*outInstall / L"Resources");
    else if (inLayout == kInfoIsFolder)
        MakeFolders(*outInstall / L"Resources\\info.txt");
}

enum Where { kProgramFiles, kCommon, kNowhere };

TEST(EngineDir, SearchesProgramFilesThenCommonProgramFiles)
{
    const std::wstring programFiles = ProgramFilesDir();
    const std::wstring common = CommonProgramFilesDir();
    ASSERT_FALSE(programFiles.empty());
    ASSERT_FALSE(common.empty());

    struct {
        const char* what;
        Layout inProgramFiles, inCommon;
        Where found;
    } cases[] = {
        {"installed in both: program files wins", kComplete, kComplete, kProgramFiles},
        {"only under common program files", kNone, kComplete, kCommon},
        {"folder without Resources is passed over", kNoResources, kComplete, kCommon},
        {"Resources without info.txt is passed over", kNoInfo, kComplete, kCommon},
        {"info.txt that is a folder is passed over", kInfoIsFolder, kComplete, kCommon},
        {"a file of the engine's name is passed over", kNameIsFile, kComplete, kCommon},
        {"nothing complete anywhere", kNoResources, kNoInfo, kNowhere},
        {"only under program files", kComplete, kNone, kProgramFiles},
    };
    for (auto& c : cases) {
        std::wstring name = UniqueName(L"Engine Probe");
        std::unique_ptr<EngineInstall> atProgramFiles, atCommon;
        Lay(c.inProgramFiles, programFiles, name, atProgramFiles);
        Lay(c.inCommon, common, name, atCommon);

        BFFileSpec folder;
        long err = BFVisualAPISession::GetEngineDir(Narrow(name).c_str(), &folder);
        std::wstring wantProgramFiles = programFiles + L"\\Brightfold\\" + name;
        std::wstring wantCommon = common + L"\\Brightfold\\" + name;
        if (c.found == kNowhere) {
            EXPECT_EQ(err, kBFErrFolderNotFound) << c.what;
            // Left at the last candidate tried: in a 64-bit process that is the 32-bit
            // program files folder's, when a 32-bit engine was ever installed there.
            std::wstring wantLast = wantCommon;
            const std::wstring x86Engines = ProgramFilesX86Dir() + L"\\Brightfold";
            const DWORD x86Attributes = GetFileAttributesW(x86Engines.c_str());
            if (sizeof(void*) == 8 && x86Attributes != INVALID_FILE_ATTRIBUTES &&
                (x86Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                wantLast = x86Engines + L"\\" + name;
            EXPECT_EQ(PathOf(folder), Narrow(wantLast)) << c.what;
        } else {
            EXPECT_EQ(err, 0) << c.what;
            EXPECT_EQ(PathOf(folder), Narrow(c.found == kProgramFiles ? wantProgramFiles : wantCommon))
                << c.what;
        }
        RemoveTree(programFiles + L"\\Brightfold\\" + name);   // the kNameIsFile file
        RemoveTree(common + L"\\Brightfold\\" + name);
    }
}

TEST(EngineDir, NullNameIsTheExecutablesFolder)
{
    wchar_t exe[MAX_PATH];
    DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    ASSERT_GT(len, 0u);
    std::wstring exePath(exe, len);
    std::wstring exeDir = exePath.substr(0, exePath.find_last_of(L'\\'));

    BFFileSpec folder;
    EXPECT_EQ(BFVisualAPISession::GetEngineDir(nullptr, &folder), 0);
    EXPECT_EQ(PathOf(folder), Narrow(exeDir));
}

TEST(EngineDir, NullFolderIsABadParameter)
{
    // A complete install must not be found and reported through a null pointer.
    std::wstring name = UniqueName(L"Engine Probe");
    EngineInstall install(ProgramFilesDir(), name);
    install.WriteInfo(kInfo);
    EXPECT_EQ(BFVisualAPISession::GetEngineDir(Narrow(name).c_str(), nullptr), kBFErrBadParam);
    EXPECT_EQ(BFVisualAPISession::GetEngineDir(nullptr, nullptr), kBFErrBadParam);
}

TEST(EngineDir, EnginesFoldersByIndex)
{
    std::wstring name = UniqueName(L"Engine Probe");
    EngineInstall a(ProgramFilesDir(), name), b(CommonProgramFilesDir(), name);

    BFFileSpec folder;
    EXPECT_EQ(EngineSearch::GetEnginesDir(0, &folder), 0);
    EXPECT_EQ(PathOf(folder), Narrow(ProgramFilesDir() + L"\\Brightfold"));
    EXPECT_EQ(EngineSearch::GetEnginesDir(1, &folder), 0);
    EXPECT_EQ(PathOf(folder), Narrow(CommonProgramFilesDir() + L"\\Brightfold"));
    // A 64-bit process also looks where 32-bit programs are installed.
    bool x64 = sizeof(void*) == 8;
    if (x64) {
        EngineInstall c(ProgramFilesX86Dir(), name);
        EXPECT_EQ(EngineSearch::GetEnginesDir(2, &folder), 0);
        EXPECT_EQ(PathOf(folder), Narrow(ProgramFilesX86Dir() + L"\\Brightfold"));
    }
    for (int index : {2, 3, -1}) {
        if (index != 2 || !x64) {
            EXPECT_EQ(EngineSearch::GetEnginesDir(index, &folder), kBFErrBadParam) << index;
        }
    }
}

TEST(EngineDir, MissingEnginesFolder)
{
    // Only meaningful while nothing else has a Brightfold folder under common program files.
    std::wstring brightfold = CommonProgramFilesDir() + L"\\Brightfold";
    if (IsFolder(brightfold))
        GTEST_SKIP() << "another install owns " << Narrow(brightfold);

    BFFileSpec folder;
    EXPECT_EQ(EngineSearch::GetEnginesDir(1, &folder), kBFErrFolderNotFound);

    // A plain file of that name is no engines folder either.
    WriteBytes(brightfold, "a file");
    EXPECT_EQ(EngineSearch::GetEnginesDir(1, &folder), kBFErrFolderNotFound);
    DeleteFileW(brightfold.c_str());
}

}  // namespace

// FindEngine: the folder search and the description, and a library that must be there.
TEST(EngineDir, FindEngineWantsTheLibraryToExist)
{
    const std::wstring name = UniqueName(L"Find Engine");
    const struct {
        const char* what;
        const char* info;        // null: no engine folder at all
        bool        makeLibrary;
        long        want;
        const char* wantName;
    } cases[] = {
        {"library there", "Found One\nlib\\found.dll\n", true, 0, "Found One"},
        {"library missing", "Found One\nlib\\found.dll\n", false, kBFErrNotAvailable, "Found One"},
        {"library is the folder", "Found One\n", false, kBFErrNotAvailable, "Found One"},
        {"no engine", nullptr, false, kBFErrFolderNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<EngineInstall> install;
        if (c.info != nullptr) {
            install.reset(new EngineInstall(ProgramFilesDir(), name));
            install->WriteInfo(c.info);
            if (c.makeLibrary) {
                MakeFolders(*install / L"lib");
                WriteBytes(*install / L"lib\\found.dll", "MZ");
            }
        }
        UtilStr foundName;
        BFFileSpec library;
        EXPECT_EQ(c.want, BFVisualAPISession::FindEngine(Narrow(name).c_str(), &foundName, &library));
        EXPECT_EQ(std::string(c.wantName), std::string(foundName.CStr(), foundName.Length()));
        if (c.want == 0) {
            EXPECT_EQ(PathOf(library), Narrow(*install / L"lib\\found.dll"));
        }
    }
}
