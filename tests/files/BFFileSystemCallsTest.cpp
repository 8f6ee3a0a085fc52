// Answers the system gives only on other machines or in odd states, scripted through
// the classes' system-call tables.
#include "BFFile.h"
#include "BFFileSpec.h"

#include "BFError.h"
#include "FileSpecText.h"
#include "TempFolder.h"
#include "NativeText.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// --- module file names ---

struct ModuleAnswer {
    std::wstring path;
    // Set apart from the path's length, so a row can script a cut-off or a failure whatever text
    // it holds.
    unsigned long result;
    DWORD lastError;
};

ModuleAnswer sModuleAnswer;
unsigned long sModuleBufferSize;

unsigned long FakeModuleFileName(void*, wchar_t* outPath, unsigned long inSize)
{
    sModuleBufferSize = inSize;
    for (size_t i = 0; i < sModuleAnswer.path.size() && i < inSize; i++)
        outPath[i] = sModuleAnswer.path[i];
    // The terminator goes in only if it fits: a path of 1024 units fills a 1024-unit buffer
    // completely and leaves the text without an end.
    if (sModuleAnswer.path.size() < inSize)
        outPath[sModuleAnswer.path.size()] = 0;
    SetLastError(sModuleAnswer.lastError);
    return sModuleAnswer.result;
}

void* NoShell()
{
    return nullptr;
}

const BFFileSpecCalls kFakeModuleCalls = { NoShell, nullptr, FakeModuleFileName };

class ModuleNameTest : public testing::Test {
protected:
    // The table belongs to the class, not to one object, so it would outlive the test if TearDown
    // did not withdraw it.
    void SetUp() override { BFFileSpec::SetSystemCalls(&kFakeModuleCalls); }
    void TearDown() override { BFFileSpec::SetSystemCalls(nullptr); }
};

TEST_F(ModuleNameTest, Answers)
{
    const std::wstring longPath = L"C:\\" + std::wstring(1021, L'p');   // 1024 units: cut off
    // One wanted code serves both AssignFromModule and AssignProcessDir. The name offset counts
    // the folder part with its separator: "C:\Prog\" is 8 units, so app.exe starts at 8.
    struct { ModuleAnswer answer; long want; const char* path; long nameOffset; const char* dir; } cases[] = {
        { { L"C:\\Prog\\app.exe", 15, 0 }, 0, "C:\\Prog\\app.exe", 8, "C:\\Prog" },
        { { L"", 0, 0 }, kBFErrUnknown, "", 0, "" },                    // no path and no reason
        { { L"", 0, ERROR_ACCESS_DENIED }, kBFErrAccessDenied, "", 0, "" },
        { { L"", 0, ERROR_FILE_NOT_FOUND }, kBFErrFileNotFound, "", 0, "" },
        { { longPath, 1024, ERROR_INSUFFICIENT_BUFFER }, kBFErrUnknown, "", 0, "" },
    };
    for (const auto& c : cases) {
        sModuleAnswer = c.answer;
        BFFileSpec spec;
        // A location set beforehand shows that a failed call empties the object and does not leave
        // the old path in it.
        spec.AssignAbsolutePath("Q:\\was\\here", -1);
        EXPECT_EQ(spec.AssignFromModule(nullptr), c.want) << c.path;
        EXPECT_EQ(PathOf(spec), c.path);
        EXPECT_EQ(spec.NameOffset(), c.nameOffset) << c.path;
        EXPECT_EQ(sModuleBufferSize, 1024u);

        BFFileSpec dir;
        dir.AssignAbsolutePath("Q:\\was\\here", -1);
        EXPECT_EQ(dir.AssignProcessDir(), c.want) << c.path;
        EXPECT_EQ(PathOf(dir), c.dir);

        BFFileSpec rel;
        rel.AssignAbsolutePath("Q:\\was\\here", -1);
        // Relative text is joined to the process folder, giving C:\Prog\info.txt in the first row.
        // Without that folder the result is empty, not a bare info.txt.
        rel.AssignFromPath("info.txt", -1);
        EXPECT_EQ(PathOf(rel), c.want == 0 ? std::string(c.dir) + "\\info.txt" : std::string());
    }
}

// --- opening files ---

struct OpenCall {
    std::wstring path;
    unsigned long access, share, creation;
};

OpenCall sOpenCall;
bool sOpenFails;
HANDLE sOpenFailHandle;
DWORD sOpenError;

// Records the request first, so a scripted failure still leaves something to check; otherwise the
// real system opens the file with the arguments received.
void* FakeOpenWide(const wchar_t* inPath, unsigned long inAccess, unsigned long inShare, unsigned long inCreation)
{
    sOpenCall = { inPath, inAccess, inShare, inCreation };
    if (sOpenFails) {
        SetLastError(sOpenError);
        return sOpenFailHandle;
    }
    return CreateFileW(inPath, inAccess, inShare, nullptr, inCreation, 0, nullptr);
}

const BFFileCalls kFakeFileCalls = { FakeOpenWide };

class OpenTest : public testing::Test {
protected:
    void SetUp() override
    {
        BFFile::SetSystemCalls(&kFakeFileCalls);
        // These switches are globals that survive a test. Only this one is reset, so a test that
        // turns it on must set the handle and the error too.
        sOpenFails = false;
        mFile = mTemp.WriteFile("data.txt", "contents");
        mSpec.AssignAbsolutePath(mFile.c_str(), -1);
    }
    void TearDown() override { BFFile::SetSystemCalls(nullptr); }

    TempFolder mTemp;
    std::string mFile;
    BFFileSpec mSpec;
};

TEST_F(OpenTest, RequestPerMode)
{
    const unsigned long rd = GENERIC_READ, wr = GENERIC_WRITE;
    struct { int mode; unsigned long access, share, creation; } cases[] = {
        { 0, 0, FILE_SHARE_READ, OPEN_EXISTING },
        { 1, rd, FILE_SHARE_READ, OPEN_EXISTING },
        { 2, rd, FILE_SHARE_READ, OPEN_EXISTING },
        { 3, wr, 0, OPEN_ALWAYS },
        { 4, rd | wr, 0, OPEN_ALWAYS },
        { 5, 0, FILE_SHARE_READ, OPEN_EXISTING },
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each row's handle is gone before the next open: mode 3
        // shares nothing and would clash with a reader left over from mode 2.
        BFFile f;
        EXPECT_EQ(f.OpenFile(mSpec, (BFFileAccess) c.mode), 0) << "mode " << c.mode;
        EXPECT_EQ(sOpenCall.path, L"\\\\?\\" + Widen(mFile)) << "the long-path form";
        EXPECT_EQ(sOpenCall.access, c.access) << "mode " << c.mode;
        EXPECT_EQ(sOpenCall.share, c.share) << "mode " << c.mode;
        EXPECT_EQ(sOpenCall.creation, c.creation) << "mode " << c.mode;
    }
}

TEST_F(OpenTest, NativePathLimit)
{
    // 512 units of room: the prefix and the text must stay below 511 units.
    struct { size_t pathLen; bool handedOver; } cases[] = {
        { 506, true },
        { 507, false },
    };
    // The prefix takes 4 units: 506 + 4 = 510 fits, 507 + 4 = 511 does not.
    for (const auto& c : cases) {
        std::string path = "C:\\" + std::string(c.pathLen - 3, 'n');
        BFFileSpec spec;
        spec.AssignAbsolutePath(path.c_str(), -1);
        BFFile f;
        EXPECT_NE(f.OpenFile(spec, kBFFileReadSeq), 0) << "no such file";
        std::wstring want = c.handedOver ? L"\\\\?\\" + Widen(path) : L"";
        // Nothing clears the record between rows. In the second row an empty path therefore means
        // that the wide call was made again, with empty text; without a call the first row's path
        // would still be here.
        EXPECT_EQ(sOpenCall.path, want) << c.pathLen << " bytes";
    }
}

TEST_F(OpenTest, WideCallNotImplemented)
{
    sOpenFails = true;
    sOpenFailHandle = INVALID_HANDLE_VALUE;
    sOpenError = ERROR_CALL_NOT_IMPLEMENTED;

    // The path text is handed to the 8-bit call instead.
    UtilStr data;
    EXPECT_EQ(BFFile::ReadFile(mSpec, &data, -1), 0);
    EXPECT_STREQ(data.CStr(), "contents");

    // Its failure is the answer.
    BFFileSpec missing;
    missing.AssignAbsolutePath(mTemp.PathOf("missing.txt").c_str(), -1);
    BFFile f;
    // The scripted error is a different one, so file-not-found has to come from the 8-bit call.
    EXPECT_EQ(f.OpenFile(missing, kBFFileReadSeq), kBFErrFileNotFound);
    EXPECT_FALSE(f.IsOpen());
}

// The file does exist, so a second try through the 8-bit call would succeed and return 0 in place
// of the wanted code. Null and INVALID_HANDLE_VALUE both count as no handle, and a last error of 0
// must still end in a failure code.
TEST_F(OpenTest, OtherFailuresAreNotRetried)
{
    struct { HANDLE handle; DWORD error; long want; } cases[] = {
        { INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED, kBFErrAccessDenied },
        { INVALID_HANDLE_VALUE, ERROR_SHARING_VIOLATION, kBFErrUnknown },
        { nullptr, 0, kBFErrFailed },                 // no handle and no reason
        { INVALID_HANDLE_VALUE, 0, kBFErrFailed },
    };
    for (const auto& c : cases) {
        sOpenFails = true;
        sOpenFailHandle = c.handle;
        sOpenError = c.error;
        BFFile f;
        EXPECT_EQ(f.OpenFile(mSpec, kBFFileReadRandom), c.want) << "error " << c.error;
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(f.Close(), kBFErrNotOpen);
    }
}

}  // namespace
