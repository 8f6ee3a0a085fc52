// Open files in their four access modes, positions, reads and writes, and whole-file reads.
#include "BFFile.h"

#include "BFError.h"
#include "FileSpecText.h"
#include "TempFolder.h"
#include "TextOf.h"
#include "NativeText.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// Reads through TempFolder and not through BFFile, so a check of what was written does not depend
// on the class under test.
std::string Contents(const std::string& inPath)
{
    std::string data;
    EXPECT_TRUE(TempFolder::ReadAll(inPath, &data)) << inPath;
    return data;
}

// Each digit equals its own offset, so a byte that was read tells the position it came from.
const char kTen[] = "0123456789";

// What each access mode allows, on a freshly opened 10-byte file each time.
TEST(BFFileModes, RefusalTable)
{
    TempFolder temp;
    const long ok = 0, closed = kBFErrNotOpen, badPos = kBFErrBadPosition;
    // The sequential modes 1 and 3 accept position 0 and refuse position 1. Modes 0, 5 and 200
    // open the file and let the position move, but refuse to read, write or seek to the end.
    struct { int mode; long read, write, seek0, seek1, seekEnd; } cases[] = {
        { 1, ok, closed, ok, badPos, closed },
        { 2, ok, closed, ok, ok, ok },
        { 3, closed, ok, ok, badPos, closed },
        { 4, ok, ok, ok, ok, ok },
        { 0, closed, closed, ok, ok, closed },
        { 5, closed, closed, ok, ok, closed },
        { 200, closed, closed, ok, ok, closed },
    };
    for (const auto& c : cases) {
        // Fresh contents for every mode: writing and closing in mode 3 cuts the file.
        const std::string path = temp.WriteFile("ten.bin", kTen);
        BFFileAccess mode = (BFFileAccess) c.mode;
        char buf[4];
        BFFile f;
        ASSERT_EQ(f.OpenFile(SpecOf(path), mode), 0) << "mode " << c.mode;
        // Checked on the first open, before any close in mode 3 has had a chance to cut the file.
        EXPECT_EQ(f.Size(), 10) << "mode " << c.mode;
        EXPECT_EQ(f.Read(buf, 1), c.read) << "read, mode " << c.mode;
        // Opening again puts the position back to 0, so the outcome of one probe does not depend
        // on the bytes the previous one moved over.
        ASSERT_EQ(f.OpenFile(SpecOf(path), mode), 0);
        EXPECT_EQ(f.Write("A", 1), c.write) << "write, mode " << c.mode;
        ASSERT_EQ(f.OpenFile(SpecOf(path), mode), 0);
        EXPECT_EQ(f.Seek(0), c.seek0) << "seek 0, mode " << c.mode;
        EXPECT_EQ(f.Seek(1), c.seek1) << "seek 1, mode " << c.mode;
        EXPECT_EQ(f.SeekEnd(), c.seekEnd) << "seek end, mode " << c.mode;
        EXPECT_EQ(f.Close(), 0);
        EXPECT_EQ(f.Close(), kBFErrNotOpen) << "already closed";
    }
}

TEST(BFFileModes, MissingFileIsCreatedOnlyForWriting)
{
    TempFolder temp;
    struct { int mode; long want; bool created; } cases[] = {
        { 0, kBFErrFileNotFound, false },
        { 1, kBFErrFileNotFound, false },
        { 2, kBFErrFileNotFound, false },
        { 3, 0, true },
        { 4, 0, true },
        { 5, kBFErrFileNotFound, false },
    };
    for (const auto& c : cases) {
        // A name of its own for each mode, so a file created by one row cannot satisfy the open of
        // another.
        const std::string path = temp.PathOf("new" + std::to_string(c.mode) + ".bin");
        BFFile f;
        EXPECT_EQ(f.OpenFile(SpecOf(path), (BFFileAccess) c.mode), c.want) << "mode " << c.mode;
        EXPECT_EQ(f.IsOpen(), c.created);
        // The result is ignored on purpose: in the rows where the open failed there is nothing to
        // close.
        f.Close();
        EXPECT_EQ(SpecOf(path).Exists(), c.created ? 1 : 0) << "mode " << c.mode;
    }

    BFFile f;
    EXPECT_EQ(f.OpenFile(SpecOf(temp.PathOf("no\\such\\folder.bin")), kBFFileReadSeq), kBFErrFolderNotFound);
    // Mode 4 creates missing files, yet an empty location gives it nothing to create and is
    // reported as not found.
    EXPECT_EQ(f.OpenFile(BFFileSpec(), kBFFileReadWrite), kBFErrFileNotFound) << "empty location";
    // The cast selects the overload that takes path text.
    EXPECT_EQ(f.OpenFile((const char*) nullptr, kBFFileReadSeq), kBFErrFileNotFound);
}

TEST(BFFileModes, Sharing)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("shared.bin", kTen);
    const long sharingViolation = kBFErrUnknown;   // Windows error 32 has no entry of its own
    // Readers let others read, so they coexist with each other and with mode 0, which asks for no
    // access. A writer is refused while a reader is open, and a reader while a writer is open,
    // because writers share nothing.
    struct { int first, second; long want; } cases[] = {
        { 1, 1, 0 },
        { 1, 2, 0 },
        { 2, 0, 0 },
        { 1, 3, sharingViolation },
        { 1, 4, sharingViolation },
        { 3, 1, sharingViolation },
        { 4, 2, sharingViolation },
    };
    for (const auto& c : cases) {
        // Both objects end with the row; a handle kept from one row would change the sharing
        // answer of the next.
        BFFile a, b;
        ASSERT_EQ(a.OpenFile(SpecOf(path), (BFFileAccess) c.first), 0);
        EXPECT_EQ(b.OpenFile(SpecOf(path), (BFFileAccess) c.second), c.want)
            << "mode " << c.second << " while open in mode " << c.first;
    }
}

TEST(BFFileModes, OpeningAgainClosesTheFirstFile)
{
    TempFolder temp;
    const std::string a = temp.WriteFile("a.bin", kTen);
    const std::string b = temp.WriteFile("b.bin", "xy");
    BFFile f;
    ASSERT_EQ(f.OpenFile(SpecOf(a), kBFFileWriteSeq), 0);
    ASSERT_EQ(f.OpenFile(SpecOf(b), kBFFileReadSeq), 0);
    EXPECT_EQ(f.Size(), 2);
    BFFile other;
    // Mode 3 shares nothing, so this open can succeed only if f let go of a.bin when it moved on
    // to b.bin.
    EXPECT_EQ(other.OpenFile(SpecOf(a), kBFFileWriteSeq), 0) << "the first handle is gone";
}

TEST(BFFileModes, OpenByPathText)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("by path.txt", "abc");
    BFFile f;
    ASSERT_EQ(f.OpenFile(path.c_str(), kBFFileReadRandom), 0);
    EXPECT_EQ(f.Size(), 3);
}

TEST(BFFileAccessTest, SequentialWriteCutsTheFileOff)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("cut.bin", kTen);
    BFFile f;
    ASSERT_EQ(f.OpenFile(SpecOf(path), kBFFileWriteSeq), 0);
    // Starting from -1 shows that the call really stores a count; a forgotten output would keep
    // the -1.
    long written = -1;
    EXPECT_EQ(f.Write("abc", 3, &written), 0);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(f.BytesWritten(), 3);
    // The file has to be closed before its contents are compared: closing settles the length at
    // the 3 bytes written, and until then the open handle keeps other readers out.
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(Contents(path), "abc");
}

TEST(BFFileAccessTest, RandomWriteKeepsTheRest)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("keep.bin", kTen);
    BFFile f;
    ASSERT_EQ(f.OpenFile(SpecOf(path), kBFFileReadWrite), 0);
    EXPECT_EQ(f.Seek(2), 0);
    EXPECT_EQ(f.Write("ab", 2), 0);
    EXPECT_EQ(f.Tell(), 4);
    // A null source skips forward; writing past the end then fills the gap.
    EXPECT_EQ(f.SeekEnd(), 0);
    long written = -1;
    EXPECT_EQ(f.Write(nullptr, 2, &written), 0);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(f.Write("Z", 1), 0);
    // Skipped bytes count as written: 2 for "ab", 2 for the skip and 1 for "Z".
    EXPECT_EQ(f.BytesWritten(), 5);
    f.Close();
    // The length is given because the text holds zero bytes; without it the string would stop
    // after the 9.
    EXPECT_EQ(Contents(path), std::string("01ab456789\0\0Z", 13));
}

TEST(BFFileAccessTest, TellAndSeek)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("pos.bin", kTen);
    BFFile f;
    // A closed file answers with this large negative number, which cannot be confused with a real
    // position; 0 would look like the start of an open file.
    EXPECT_EQ(f.Tell(), -2147483647LL) << "closed";
    EXPECT_EQ(f.Size(), 0) << "closed";
    EXPECT_EQ(f.Seek(0), kBFErrNotOpen);
    // The file is still closed here, so the order of the checks shows: Seek(0) reports the closed
    // file, Seek(-1) the bad position.
    EXPECT_EQ(f.Seek(-1), kBFErrBadPosition) << "a negative position is refused before anything else";
    EXPECT_EQ(f.SeekEnd(), kBFErrNotOpen);

    ASSERT_EQ(f.OpenFile(SpecOf(path), kBFFileReadRandom), 0);
    EXPECT_EQ(f.Tell(), 0);
    char buf[4];
    EXPECT_EQ(f.Read(buf, 3), 0);
    EXPECT_EQ(f.Tell(), 3);
    EXPECT_EQ(f.SeekEnd(), 0);
    EXPECT_EQ(f.Tell(), 10);
    EXPECT_EQ(f.Seek(7), 0);
    EXPECT_EQ(f.Tell(), 7);
    EXPECT_EQ(f.Seek(-5), kBFErrBadPosition);
    // A refused seek leaves the position where it was.
    EXPECT_EQ(f.Tell(), 7);
    EXPECT_EQ(f.Seek(25), 0) << "past the end is a valid position";
    EXPECT_EQ(f.Tell(), 25);
    // A position whose low word looks like the invalid-position answer; a stale error
    // code left by an earlier call must not be taken for a failure.
    SetLastError(ERROR_ACCESS_DENIED);
    // The position is 1 in the high 32 bits and 0xFFFFFFFF in the low 32 bits, so it also needs
    // more than 32 bits to survive the trip through Seek and Tell.
    EXPECT_EQ(f.Seek(0x1FFFFFFFFLL), 0);
    EXPECT_EQ(f.Tell(), 0x1FFFFFFFFLL);
}

TEST(BFFileAccessTest, ReadCounts)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("read.bin", kTen);
    BFFile f;
    ASSERT_EQ(f.OpenFile(SpecOf(path), kBFFileReadRandom), 0);

    char buf[16] = {};
    long got = -1;
    EXPECT_EQ(f.Read(buf, 4, &got), 0);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(buf, 4), "0123");

    got = -1;
    // A negative count is a bad argument here, unlike in ReadFromFile and ReadFile, where it asks
    // for everything. The count output is still set, to 0.
    EXPECT_EQ(f.Read(buf, -1, &got), kBFErrBadParam);
    EXPECT_EQ(got, 0);

    EXPECT_EQ(f.Seek(8), 0);
    got = -1;
    // Only positions 8 and 9 are left, so 2 of the 5 bytes arrive. The call fails, but the bytes
    // and their count are still delivered.
    EXPECT_EQ(f.Read(buf, 5, &got), kBFErrIOError) << "the end of the file came first";
    EXPECT_EQ(got, 2);
    EXPECT_EQ(std::string(buf, 2), "89");

    got = -1;
    // The file is open, but for reading only; a write gets the same code as on a closed file.
    EXPECT_EQ(f.Write("x", 1, &got), kBFErrNotOpen);
    EXPECT_EQ(got, 0);

    // A null destination skips forward.
    EXPECT_EQ(f.Seek(1), 0);
    got = -1;
    // From position 1 the skip of 4 ends at 5 and counts as 4 bytes read, though nothing is
    // stored. The '5' read next confirms the position.
    EXPECT_EQ(f.Read(nullptr, 4, &got), 0);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(f.Tell(), 5);
    EXPECT_EQ(f.Read(buf, 1), 0);
    EXPECT_EQ(buf[0], '5');

    f.Close();
    got = -1;
    EXPECT_EQ(f.Read(buf, 1, &got), kBFErrNotOpen);
    EXPECT_EQ(got, 0);
}

TEST(BFFileAccessTest, SkippingInSequentialModes)
{
    TempFolder temp;
    const std::string path = temp.WriteFile("seq.bin", kTen);
    // A skip obeys the same rule as a seek: from position 0, a count of 0 stays at 0 and is
    // allowed, while a count of 4 would land on 4 and is refused with nothing counted.
    struct { int mode; long count; long want; long counted; } cases[] = {
        { 1, 0, 0, 0 },                    // lands on position 0
        { 1, 4, kBFErrBadPosition, 0 },
        { 3, 0, 0, 0 },
        { 3, 4, kBFErrBadPosition, 0 },
    };
    for (const auto& c : cases) {
        BFFile f;
        ASSERT_EQ(f.OpenFile(SpecOf(path), (BFFileAccess) c.mode), 0);
        long n = -1;
        long err = c.mode == 1 ? f.Read(nullptr, c.count, &n) : f.Write(nullptr, c.count, &n);
        EXPECT_EQ(err, c.want) << "mode " << c.mode << " count " << c.count;
        EXPECT_EQ(n, c.counted) << "mode " << c.mode << " count " << c.count;
    }

    BFFile w;
    ASSERT_EQ(w.OpenFile(SpecOf(path), kBFFileWriteSeq), 0);
    EXPECT_EQ(w.Write(nullptr, 3), kBFErrBadPosition);
    EXPECT_EQ(w.BytesWritten(), 0) << "a refused write counts nothing";
}

class ReadFromFileTest : public testing::Test {
protected:
    TempFolder mTemp;
    // This initializer uses mTemp, and members are initialized in the order they are declared, so
    // mTemp has to stay above it.
    std::string mEight = mTemp.WriteFile("eight.bin", "ABCDEFGH");
};

TEST_F(ReadFromFileTest, Stretches)
{
    // A count of -1 means up to the end. Position 8, just past the last byte, is valid and yields
    // nothing; position 9 is refused. Asking for more than is left delivers what there is with its
    // own code: from 5, a count of 10 gives the 3 bytes FGH.
    struct { long long pos; long count; long want; const char* data; } cases[] = {
        { 0, -1, 0, "ABCDEFGH" },
        { 0, 3, 0, "ABC" },
        { 0, 8, 0, "ABCDEFGH" },
        { 0, 9, kBFErrPartialRead, "ABCDEFGH" },
        { 3, -1, 0, "DEFGH" },
        { 5, 10, kBFErrPartialRead, "FGH" },
        { 2, 0, 0, "" },
        { 8, -1, 0, "" },
        { 8, 5, kBFErrPartialRead, "" },
        { 9, 2, kBFErrBadPosition, "" },
        { 9, -1, kBFErrBadPosition, "" },
        { -1, 2, kBFErrBadPosition, "" },
    };
    for (const auto& c : cases) {
        // Old text in the output shows that it is replaced in every row, also when the call fails.
        UtilStr out("junk that must go");
        EXPECT_EQ(BFFile::ReadFromFile(SpecOf(mEight), c.pos, c.count, &out), c.want)
            << "at " << c.pos << " for " << c.count;
        EXPECT_EQ(TextOf(out), c.data) << "at " << c.pos << " for " << c.count;
    }
}

TEST_F(ReadFromFileTest, MissingFilesAndBadArguments)
{
    UtilStr out("junk");
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(mTemp.PathOf("missing.bin")), 0, -1, &out), kBFErrFileNotFound);
    EXPECT_EQ(TextOf(out), "");

    out.Assign("junk");
    EXPECT_EQ(BFFile::ReadFromFile(BFFileSpec(), 0, -1, &out), kBFErrFileNotFound);
    EXPECT_EQ(TextOf(out), "");

    out.Assign("junk");
    // Windows refuses a plain CreateFile on a folder with access denied, and that answer comes
    // through as it is.
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(mTemp.Path()), 0, -1, &out), kBFErrAccessDenied) << "a folder";
    EXPECT_EQ(TextOf(out), "");

    // A null output is refused before the file system is asked (a missing file would say so).
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(mTemp.PathOf("missing.bin")), 0, -1, nullptr), kBFErrBadParam);
    EXPECT_EQ(BFFile::ReadFile(SpecOf(mTemp.PathOf("missing.bin")), nullptr, -1), kBFErrBadParam);
    EXPECT_EQ(BFFile::ReadFile(SpecOf(mEight), nullptr, 4), kBFErrBadParam);
}

TEST_F(ReadFromFileTest, OutputSharingABuffer)
{
    UtilStr original("a string long enough to have a buffer of its own");
    UtilStr out(original);
    // Filling the output in place would also change the original if the two shared storage, so
    // both strings are checked afterwards.
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(mEight), 2, 3, &out), 0);
    EXPECT_EQ(TextOf(out), "CDE");
    EXPECT_EQ(TextOf(original), "a string long enough to have a buffer of its own");
}

TEST_F(ReadFromFileTest, FileOfTwoGigabytesIsTooBigToReadWhole)
{
    // A sparse file of exactly 2147483647 bytes.
    const std::string path = mTemp.PathOf("huge.bin");
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LONG high = 0;
    SetFilePointer(h, 2147483647L, &high, FILE_BEGIN);
    // Sets the length without writing the contents; the bytes never written read back as zeros,
    // which the checks below rely on.
    ASSERT_TRUE(SetEndOfFile(h));
    // The handle was opened without sharing, so the reads below would be refused while it stayed
    // open.
    CloseHandle(h);

    UtilStr out("junk");
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(path), 0, -1, &out), kBFErrTooBig);
    EXPECT_EQ(TextOf(out), "");
    // The rest after position 1 is not too big, but no 32-bit process has room for it.
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(path), 1, -1, &out), kBFErrNoMemory);
    EXPECT_EQ(TextOf(out), "");
    // From 2147483640 to the end at 2147483647 there are 7 bytes, fewer than the 10 asked for. A
    // small stretch works even in a file too big to read whole.
    EXPECT_EQ(BFFile::ReadFromFile(SpecOf(path), 2147483640LL, 10, &out), kBFErrPartialRead);
    EXPECT_EQ(TextOf(out), std::string(7, '\0'));
    // With a maximum the size of the file does not matter: 5 bytes are read and the rest is
    // reported as cut off.
    EXPECT_EQ(BFFile::ReadFile(SpecOf(path), &out, 5), kBFErrTruncated);
    EXPECT_EQ(TextOf(out), std::string(5, '\0'));
}

TEST(BFFileReadFile, Maximum)
{
    TempFolder temp;
    const std::string empty = temp.WriteFile("empty.bin", "");
    const std::string four = temp.WriteFile("four.bin", "WXYZ");
    const std::string twenty = temp.WriteFile("twenty.bin", "abcdefghijklmnopqrst");
    const std::string missing = temp.PathOf("missing.bin");
    // A negative maximum means no limit. A file exactly as long as the maximum is complete: 4
    // bytes with a maximum of 4 give success, with 3 they give "WXY" and the truncated code. A
    // maximum of 0 truncates a file that has contents but not an empty one.
    struct { const std::string* path; long maximum; long want; const char* data; } cases[] = {
        { &empty, -1, 0, "" },
        { &empty, 0, 0, "" },
        { &empty, 10, 0, "" },
        { &four, -1, 0, "WXYZ" },
        { &four, 10, 0, "WXYZ" },
        { &four, 4, 0, "WXYZ" },
        { &four, 3, kBFErrTruncated, "WXY" },
        { &four, 0, kBFErrTruncated, "" },
        { &four, 2147483647L, 0, "WXYZ" },   // the largest maximum is no maximum
        { &four, 2147483646L, 0, "WXYZ" },
        { &twenty, 10, kBFErrTruncated, "abcdefghij" },
        { &twenty, -5, 0, "abcdefghijklmnopqrst" },
        { &missing, -1, kBFErrFileNotFound, "" },
        { &missing, 10, kBFErrFileNotFound, "" },
    };
    for (const auto& c : cases) {
        UtilStr out("junk");
        EXPECT_EQ(BFFile::ReadFile(SpecOf(*c.path), &out, c.maximum), c.want) << *c.path << " max " << c.maximum;
        EXPECT_EQ(TextOf(out), c.data) << *c.path << " max " << c.maximum;
    }
}

TEST(BFFileReadFile, LongPath)
{
    TempFolder temp;
    std::string deep = temp.Path();
    // Each level adds 51 characters until the path passes 300, beyond the classic Windows limit of
    // 260. CreateDirectoryW makes only the last folder of a path, so the levels are created one by
    // one, with the prefix that lifts the limit.
    while (deep.size() < 300) {
        deep += "\\" + std::string(50, 'L');
        ASSERT_TRUE(CreateDirectoryW(Widen("\\\\?\\" + deep).c_str(), nullptr));
    }
    const std::string file = deep + "\\data.txt";
    BFFile w;
    // The path is given without the prefix, so creating the file and reading it back both depend
    // on BFFile adding it.
    ASSERT_EQ(w.OpenFile(SpecOf(file), kBFFileWriteSeq), 0);
    EXPECT_EQ(w.Write("deep", 4), 0);
    EXPECT_EQ(w.Close(), 0);

    UtilStr out;
    EXPECT_EQ(BFFile::ReadFile(SpecOf(file), &out, -1), 0);
    EXPECT_EQ(TextOf(out), "deep");
}

}  // namespace
