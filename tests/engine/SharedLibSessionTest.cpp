// Loading one library: refusals, the engine folder as current directory during the
// load, export look-up and unloading.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "BFError.h"
#include "EngineFixtures.h"
#include "SharedLibSession.h"

using namespace enginetest;

namespace {

// neighbour_user.dll and neighbour_lib.dll in a folder of their own, and a separate
// folder to be current meanwhile. The user loads only where its neighbour is found:
// the application folder, the system folders or the current directory.
struct NeighbourPair {
    TempFolder tmp;
    std::wstring libDir = tmp / L"lib";
    std::wstring otherDir = tmp / L"elsewhere";
    std::wstring user = libDir + L"\\neighbour_user.dll";

    NeighbourPair()
    {
        MakeFolders(libDir);
        MakeFolders(otherDir);
        CopyInto(doubles::NativePath(NEIGHBOUR_USER_DLL), libDir);
        CopyInto(doubles::NativePath(NEIGHBOUR_LIB_DLL), libDir);
    }
};

// Restores the current directory a test changed.
struct CurrentDirGuard {
    std::wstring saved = CurrentDir();
    ~CurrentDirGuard() { SetCurrentDirectoryW(saved.c_str()); }
};

TEST(SharedLibSession, RefusesWhatCannotLoad)
{
    TempFolder tmp;
    WriteBytes(tmp / L"not a library.dll", "MZ but nothing more");
    struct {
        const char* what;
        BFFileSpec lib;
        long want;
    } cases[] = {
        {"empty path", BFFileSpec(), kBFErrBadParam},
        {"missing file", SpecOf(tmp / L"missing.dll"), kBFErrUnknown},
        {"a folder", SpecOf(tmp.Path()), kBFErrUnknown},
        {"a file that is no library", SpecOf(tmp / L"not a library.dll"), kBFErrUnknown},
    };
    for (auto& c : cases) {
        SharedLibSession session;
        EXPECT_EQ(session.StartSession(c.lib), c.want) << c.what;
        EXPECT_FALSE(session.SessionOpen()) << c.what;
        EXPECT_EQ(session.GetSymbol("DllMain"), nullptr) << c.what;
    }
}

TEST(SharedLibSession, LoadsWithTheLibrarysFolderCurrent)
{
    NeighbourPair pair;
    CurrentDirGuard guard;
    ASSERT_TRUE(SetCurrentDirectoryW(pair.otherDir.c_str()));

    SharedLibSession session;
    ASSERT_EQ(session.StartSession(SpecOf(pair.user)), 0);
    EXPECT_TRUE(session.SessionOpen());
    EXPECT_EQ(CurrentDir(), pair.otherDir) << "current directory not restored";
    EXPECT_EQ(PathOf(session.LibSpec()), Narrow(pair.user));

    typedef const wchar_t* (*LoadTimeDirProc)();
    typedef long (*UseNeighbourProc)();
    auto loadTimeDir = reinterpret_cast<LoadTimeDirProc>(session.GetSymbol("LoadTimeDir"));
    auto useNeighbour = reinterpret_cast<UseNeighbourProc>(session.GetSymbol("UseNeighbour"));
    ASSERT_NE(loadTimeDir, nullptr);
    ASSERT_NE(useNeighbour, nullptr);
    // The current directory of the load, in the long-path form it was set with or not.
    std::wstring during = loadTimeDir();
    if (during.compare(0, 4, L"\\\\?\\") == 0)
        during = during.substr(4);
    EXPECT_EQ(during, pair.libDir);
    EXPECT_EQ(useNeighbour(), 4242);

    EXPECT_TRUE(IsLoaded(pair.user));
    session.EndSession();
    EXPECT_FALSE(session.SessionOpen());
    EXPECT_FALSE(IsLoaded(pair.user));
    EXPECT_EQ(session.GetSymbol("UseNeighbour"), nullptr) << "closed session";
}

TEST(SharedLibSession, LooksUpExportsByName)
{
    NeighbourPair pair;
    SharedLibSession session;
    EXPECT_EQ(session.GetSymbol("UseNeighbour"), nullptr) << "before any start";
    ASSERT_EQ(session.StartSession(SpecOf(pair.user)), 0);

    EXPECT_EQ(session.GetSymbol(nullptr), nullptr);
    EXPECT_EQ(session.GetSymbol("NoSuchExport"), nullptr);
    EXPECT_EQ(session.GetSymbol("NeighbourValue"), nullptr) << "an import is no export";
    HMODULE lib = GetModuleHandleW(pair.user.c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(session.GetSymbol("UseNeighbour"),
              reinterpret_cast<void*>(GetProcAddress(lib, "UseNeighbour")));
}

TEST(SharedLibSession, StartingAgainUnloadsTheFirstLibrary)
{
    NeighbourPair pair;
    TempFolder other;
    CopyInto(doubles::NativePath(HALF_ENGINE_DLL), other.Path());
    std::wstring half = other / L"half_engine.dll";

    {
        SharedLibSession session;
        ASSERT_EQ(session.StartSession(SpecOf(pair.user)), 0);
        ASSERT_EQ(session.StartSession(SpecOf(half)), 0);
        EXPECT_FALSE(IsLoaded(pair.user));
        EXPECT_TRUE(IsLoaded(half));
        EXPECT_EQ(PathOf(session.LibSpec()), Narrow(half));

        // A failed start also ends the session it replaces.
        EXPECT_EQ(session.StartSession(SpecOf(other / L"missing.dll")), kBFErrUnknown);
        EXPECT_FALSE(session.SessionOpen());
        EXPECT_FALSE(IsLoaded(half));

        ASSERT_EQ(session.StartSession(SpecOf(half)), 0);
    }
    EXPECT_FALSE(IsLoaded(half)) << "the destructor ends the session";
}

}  // namespace
