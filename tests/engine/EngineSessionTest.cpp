// Engine sessions: loading an engine library, obtaining and giving back its table,
// and starting the recording engine by the name "Polar Lights".
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "BFError.h"
#include "BFVisualAPISession.h"
#include "EngineFixtures.h"
#include "RecordingEngine.h"

using namespace enginetest;

namespace {

// A closed session shows in three places at once: the open flag, the table pointer and the name.
// Failed starts are held to the same state as an ended session.
void ExpectClosed(const BFVisualAPISession& inSession, const char* inWhat)
{
    EXPECT_FALSE(inSession.SessionOpen()) << inWhat;
    EXPECT_EQ(inSession.mAPI, nullptr) << inWhat;
    EXPECT_EQ(inSession.EngineName().Length(), 0) << inWhat;
}

// The recording engine's test interface, unbound when it goes (a bound copy keeps the
// module, and its file, in place).
struct BoundEngine : RecordingEngine {
    ~BoundEngine() { Unbind(); }
};

// A copy of the recording engine in a private folder.
struct PrivateEngine {
    // Declare this before any session or BoundEngine that uses the copy. Locals are destroyed in
    // reverse order, so the library is let go before tmp deletes its file; Windows does not delete
    // a library that is still loaded. Inside the struct, tmp must likewise come before dll, whose
    // initializer uses it.
    TempFolder tmp;
    std::wstring dll = tmp / L"RecordingEngine.dll";
    PrivateEngine() { CopyInto(doubles::NativePath(RECORDING_ENGINE_DLL), tmp.Path()); }
};

TEST(EngineSession, LibraryWithoutBothExportsIsUnloadedAgain)
{
    TempFolder tmp;
    CopyInto(doubles::NativePath(HALF_ENGINE_DLL), tmp.Path());
    std::wstring half = tmp / L"half_engine.dll";

    BFVisualAPISession session;
    EXPECT_EQ(session.StartSessionFromDynamicLib(SpecOf(half)), kBFErrNotAvailable);
    ExpectClosed(session, "half engine");
    // Asked by full path, so a library of the same name loaded from another folder would not
    // count.
    EXPECT_FALSE(IsLoaded(half));
}

TEST(EngineSession, LibrariesThatDoNotLoad)
{
    TempFolder tmp;
    // The recording engine as the other architecture's build makes it, and a file that
    // only looks like a library.
    CopyInto(doubles::NativePath(OTHER_ARCH_RECORDING_ENGINE_DLL), tmp.Path());
    HANDLE text = CreateFileW((tmp / L"text.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(text, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    // The text is exactly 16 characters, written without its terminator. It begins with the two
    // letters that open a Windows image, but no valid headers follow, so the loader has to refuse
    // it.
    WriteFile(text, "MZ, but no image", 16, &put, nullptr);
    CloseHandle(text);
    struct {
        const char* what;
        BFFileSpec lib;
        long want;
    } cases[] = {
        {"empty path", BFFileSpec(), kBFErrBadParam},
        {"missing file", SpecOf(tmp / L"missing.dll"), kBFErrUnknown},
        {"no image", SpecOf(tmp / L"text.dll"), kBFErrUnknown},
        // Not loadable in this process at all: there is no engine for it there.
        {"engine of the other architecture", SpecOf(tmp / L"RecordingEngine.dll"), kBFErrFileNotFound},
    };
    for (auto& c : cases) {
        BFVisualAPISession session;
        EXPECT_EQ(session.StartSessionFromDynamicLib(c.lib), c.want) << c.what;
        ExpectClosed(session, c.what);
    }
}

// Sets the answer the engine gives to the request for its table and checks what the session makes
// of it. An error code wins even if a table comes with it, and success counts only together with a
// table.
TEST(EngineSession, EngineAnswersWithoutATable)
{
    PrivateEngine engine;
    struct {
        const char* what;
        long answer;
        bool giveTable;
        long want;
    } cases[] = {
        {"an error of the engine's own is passed on", -1234, false, -1234},
        {"an error with a table is still an error", kBFErrNoMemory, true, kBFErrNoMemory},
        {"success without a table", 0, false, kBFErrNotAvailable},
    };
    for (auto& c : cases) {
        // Bound before the session starts, because the answer has to be set inside the very module
        // the session will load. Both use the same path, so Windows gives them one shared
        // instance.
        BoundEngine rec;
        ASSERT_TRUE(rec.Bind(Narrow(engine.dll).c_str()));
        rec.Reset();
        rec.SetGetAPIResult(c.answer, c.giveTable);

        BFVisualAPISession session;
        EXPECT_EQ(session.StartSessionFromDynamicLib(SpecOf(engine.dll)), c.want) << c.what;
        ExpectClosed(session, c.what);
        EXPECT_EQ(rec.Calls(kREC_GetAPI).size(), 1u) << c.what;
        EXPECT_EQ(rec.Calls(kREC_ReleaseAPI).size(), 0u) << c.what << ": no table to give back";
        // The recorder's own reference has to go first; otherwise the library would stay loaded
        // whatever the session did, and the next check would say nothing about it.
        rec.Unbind();
        EXPECT_FALSE(IsLoaded(engine.dll)) << c.what << ": the session kept a reference";
    }
}

TEST(EngineSession, FromDynamicLibTakesTheNameFromTheEngine)
{
    PrivateEngine engine;
    BFVisualAPISession session;
    ASSERT_EQ(session.StartSessionFromDynamicLib(SpecOf(engine.dll)), 0);
    EXPECT_TRUE(session.SessionOpen());
    ASSERT_NE(session.mAPI, nullptr);
    EXPECT_STREQ(session.EngineName().CStr(), "Recording Engine");
    // Kept aside because EndSession clears mAPI, and the release call is compared with this
    // pointer further down.
    BFVisualAPI* table = session.mAPI;

    // Binding after the start still shows the earlier GetAPI call, since the calls are recorded in
    // the module itself. The binding also keeps the module loaded past EndSession, so that the
    // release can be read.
    BoundEngine rec;
    ASSERT_TRUE(rec.Bind(Narrow(engine.dll).c_str()));
    std::vector<REC_Call> gets = rec.Calls(kREC_GetAPI);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].arg1, 14) << "interface version";
    EXPECT_EQ(gets[0].arg2, 0);
    EXPECT_EQ(rec.TablesOut(), 1);

    session.EndSession();
    ExpectClosed(session, "after EndSession");
    std::vector<REC_Call> releases = rec.Calls(kREC_ReleaseAPI);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].arg1, reinterpret_cast<intptr_t>(table));
    EXPECT_EQ(rec.TablesOut(), 0);
    rec.Unbind();
    EXPECT_FALSE(IsLoaded(engine.dll));

    session.EndSession();   // on a closed session nothing happens
    ExpectClosed(session, "second EndSession");
}

TEST(EngineSession, StartingAgainGivesTheTableBackFirst)
{
    PrivateEngine engine;
    BoundEngine rec;
    ASSERT_TRUE(rec.Bind(Narrow(engine.dll).c_str()));
    rec.Reset();

    BFVisualAPISession session;
    ASSERT_EQ(session.StartSessionFromDynamicLib(SpecOf(engine.dll)), 0);
    ASSERT_EQ(session.StartSessionFromDynamicLib(SpecOf(engine.dll)), 0);
    // Two starts must give get, release, get: the old table goes back before a new one is
    // requested. Two gets less one release leave one table out.
    std::vector<REC_Call> calls = rec.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].entry, kREC_GetAPI);
    EXPECT_EQ(calls[1].entry, kREC_ReleaseAPI);
    EXPECT_EQ(calls[2].entry, kREC_GetAPI);
    EXPECT_EQ(rec.TablesOut(), 1);

    // A start that fails on an open session still gives the open one's table back.
    EXPECT_EQ(session.StartSessionFromEngineName("No Such Engine Anywhere"), kBFErrFolderNotFound);
    ExpectClosed(session, "failed restart");
    EXPECT_EQ(rec.TablesOut(), 0);

    // Opened again to show that sessions hold their tables independently: the scoped one raises
    // the count from 1 to 2, and its destructor brings it back to 1 without touching this
    // session's table.
    ASSERT_EQ(session.StartSessionFromDynamicLib(SpecOf(engine.dll)), 0);
    {
        BFVisualAPISession scoped;
        ASSERT_EQ(scoped.StartSessionFromDynamicLib(SpecOf(engine.dll)), 0);
        EXPECT_EQ(rec.TablesOut(), 2);
    }
    EXPECT_EQ(rec.TablesOut(), 1) << "the destructor ends the session";
    session.EndSession();
    EXPECT_EQ(rec.TablesOut(), 0);
    rec.Unbind();
    EXPECT_FALSE(IsLoaded(engine.dll));
}

// With no second line, the library path is the engine folder itself, and loading a folder fails
// like loading a missing file, with kBFErrUnknown. The library copied beside the description shows
// that the folder is not searched for one.
TEST(EngineSession, DescriptionWithoutALibraryLine)
{
    TempFolder tmp;
    std::wstring dir = tmp / L"Engine";
    MakeFolders(dir + L"\\Resources");
    WriteBytes(dir + L"\\Resources\\info.txt", "Only A Name\n");
    CopyInto(doubles::NativePath(RECORDING_ENGINE_DLL), dir);   // beside it, but not named

    BFVisualAPISession session;
    EXPECT_EQ(session.StartSessionFromEngineDir(SpecOf(dir)), kBFErrUnknown);
    ExpectClosed(session, "library path is the folder");

    EXPECT_EQ(session.StartSessionFromEngineDir(SpecOf(tmp / L"Missing")), kBFErrFolderNotFound);
    ExpectClosed(session, "no description");
}

// The recording engine installed as "Polar Lights" under the program files folder,
// its library one folder down so the relative path and the folder switch both matter.
TEST(EngineSession, StartsPolarLightsByName)
{
    const std::wstring installed = ProgramFilesDir() + L"\\Brightfold\\Polar Lights";
    // Must come before any EngineInstall is made: its destructor removes the whole folder, and
    // that would delete an engine which was there already.
    ASSERT_FALSE(IsFolder(installed)) << "an engine is already installed there; not replacing it";

    struct {
        const char* what;
        const char* info;
        const char* name;
    } cases[] = {
        {"display name line", "Polar Lights Probe\nbin\\RecordingEngine.dll\nextra\nignored\nAlt Probe\n",
         "Polar Lights Probe"},
        {"placeholder: the fifth line", "*\nbin\\RecordingEngine.dll\nextra\nignored\nAlt Probe\n", "Alt Probe"},
        {"both placeholders: the engine's own name", "*\nbin\\RecordingEngine.dll\nextra\nignored\n*\n",
         "Recording Engine"},
    };
    for (auto& c : cases) {
        // Made anew in every round and declared first, so that it is destroyed last, after the
        // session and the recorder have let go of the library, even when an assertion leaves the
        // test early.
        EngineInstall install(ProgramFilesDir(), L"Polar Lights");
        install.WriteInfo(c.info);
        MakeFolders(install / L"bin");
        CopyInto(doubles::NativePath(RECORDING_ENGINE_DLL), install / L"bin");
        std::wstring dll = install / L"bin\\RecordingEngine.dll";

        TempFolder elsewhere;
        std::wstring savedDir = CurrentDir();
        // Moves to a folder unrelated to the engine, so that a start which switches folders and
        // does not switch back is noticed.
        ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));

        BFVisualAPISession session;
        long err = session.StartSessionFromEngineName("Polar Lights");
        std::wstring afterDir = CurrentDir();
        // Restored before the first assertion on the result, as a failing one returns at once. The
        // process would then be left inside elsewhere, and Windows does not remove a folder that
        // is some process's current directory.
        SetCurrentDirectoryW(savedDir.c_str());
        ASSERT_EQ(err, 0) << c.what;
        EXPECT_EQ(afterDir, elsewhere.Path()) << c.what << ": current directory changed";

        EXPECT_TRUE(session.SessionOpen()) << c.what;
        ASSERT_NE(session.mAPI, nullptr) << c.what;
        EXPECT_STREQ(session.EngineName().CStr(), c.name) << c.what;
        EXPECT_TRUE(IsLoaded(dll)) << c.what << ": not the installed copy";

        BoundEngine rec;
        ASSERT_TRUE(rec.Bind(Narrow(dll).c_str())) << c.what;
        EXPECT_EQ(rec.TablesOut(), 1) << c.what;
        // The table's description keeps the engine's own name even where the session took its name
        // from info.txt. Making one side a std::string compares the texts and not the pointers.
        EXPECT_EQ(session.mAPI->EngineDesc->displayName, std::string("Recording Engine")) << c.what;

        session.EndSession();
        ExpectClosed(session, c.what);
        EXPECT_EQ(rec.TablesOut(), 0) << c.what << ": table not given back";
        rec.Unbind();
        EXPECT_FALSE(IsLoaded(dll)) << c.what << ": library not released";
    }
    // Also a check on the library: had it stayed loaded, its file and the folders above it could
    // not have been removed.
    EXPECT_FALSE(IsFolder(installed));
}

// A 32-bit engine in a 64-bit process's program files folder (or the reverse) is no
// engine for this process: not found, the session closed, nothing loaded.
TEST(EngineSession, AnEngineOfTheOtherArchitectureIsNotFound)
{
    const std::wstring installed = ProgramFilesDir() + L"\\Brightfold\\Polar Lights";
    ASSERT_FALSE(IsFolder(installed)) << "an engine is already installed there; not replacing it";
    {
        EngineInstall install(ProgramFilesDir(), L"Polar Lights");
        install.WriteInfo("Polar Lights\nRecordingEngine.dll\n");
        CopyInto(doubles::NativePath(OTHER_ARCH_RECORDING_ENGINE_DLL), install.Folder());

        BFVisualAPISession session;
        // The folder and its description are found here, so the error is about the file; a name
        // without any folder gives kBFErrFolderNotFound instead.
        EXPECT_EQ(session.StartSessionFromEngineName("Polar Lights"), kBFErrFileNotFound);
        ExpectClosed(session, "other architecture");
        EXPECT_FALSE(IsLoaded(install / L"RecordingEngine.dll"));
    }
    // Checked outside the block, once the install's destructor has run.
    EXPECT_FALSE(IsFolder(installed));
}

}  // namespace
