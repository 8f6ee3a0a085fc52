// Reading an engine's "Resources\info.txt" into its description record.
#include <string.h>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "BFError.h"
#include "BFVisualAPISession.h"
#include "EngineFixtures.h"

using namespace enginetest;

namespace {

// What a description should produce, member by member. libPath is given relative to
// the engine folder ("" = the folder itself).
struct InfoWant {
    std::string display, lib, extra, alt;
    std::string line6, line7, lines8to12[5], line13;
    long numbers[4];
    std::string line18;
};

// Copies no terminator, so the record must be zeroed beforehand; the strict size check leaves at
// least one zero byte after the text.
void Put(char* outMember, size_t inSize, const std::string& inText)
{
    ASSERT_LT(inText.size(), inSize);
    memcpy(outMember, inText.data(), inText.size());
}

// Builds the whole record, not just its texts, because ExpectSameRecord ends with a byte
// comparison. The memset therefore matters for padding and unused tails too.
BFEngineInfo Expected(const InfoWant& inWant, const std::string& inEngineDir)
{
    BFEngineInfo info;
    memset(&info, 0, sizeof(info));
    Put(info.displayName, sizeof(info.displayName), inWant.display);
    std::string lib = inWant.lib.empty() ? inEngineDir : inEngineDir + "\\" + inWant.lib;
    // The engine folder counts towards the 1023 bytes. With a folder path of 60 bytes, the folder
    // and the separator take 61, so 962 of the 1100 letters in kLongLib remain.
    Put(info.libPath, sizeof(info.libPath), lib.substr(0, 1023));
    Put(info.extraText, sizeof(info.extraText), inWant.extra);
    Put(info.altName, sizeof(info.altName), inWant.alt);
    Put(info.infoLine6, sizeof(info.infoLine6), inWant.line6);
    Put(info.infoLine7, sizeof(info.infoLine7), inWant.line7);
    for (int i = 0; i < 5; ++i)
        Put(info.infoLines8to12[i], sizeof(info.infoLines8to12[i]), inWant.lines8to12[i]);
    Put(info.infoLine13, sizeof(info.infoLine13), inWant.line13);
    for (int i = 0; i < 4; ++i)
        info.infoNumbers[i] = inWant.numbers[i];
    Put(info.infoLine18, sizeof(info.infoLine18), inWant.line18);
    return info;
}

// Bounded by the member's size, so a text that was written without a terminator is still compared
// without reading into the next member.
std::string MemberText(const char* inMember, size_t inSize)
{
    return std::string(inMember, strnlen(inMember, inSize));
}

// Reports the first member that differs, then whether any other byte does.
void ExpectSameRecord(const BFEngineInfo& inGot, const BFEngineInfo& inWant)
{
#define BF_EXPECT_MEMBER(m) \
    EXPECT_EQ(MemberText(inGot.m, sizeof(inGot.m)), MemberText(inWant.m, sizeof(inWant.m))) << #m
    BF_EXPECT_MEMBER(displayName);
    BF_EXPECT_MEMBER(libPath);
    BF_EXPECT_MEMBER(extraText);
    BF_EXPECT_MEMBER(altName);
    BF_EXPECT_MEMBER(infoLine6);
    BF_EXPECT_MEMBER(infoLine7);
    for (int i = 0; i < 5; ++i)
        BF_EXPECT_MEMBER(infoLines8to12[i]);
    BF_EXPECT_MEMBER(infoLine13);
    BF_EXPECT_MEMBER(infoLine18);
#undef BF_EXPECT_MEMBER
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inGot.infoNumbers[i], inWant.infoNumbers[i]) << "number " << i;
    // The member checks stop at the first zero byte; this one also catches leftovers behind a
    // terminator, in padding and in the reserved bytes.
    EXPECT_EQ(memcmp(&inGot, &inWant, sizeof(inGot)), 0) << "bytes outside the texts differ";
}

struct InfoCase {
    const char* what;
    std::string text;
    InfoWant want;
};

// These two strings must stay above kInfoCases: its rows use them while being constructed, and
// objects in one source file are initialized in the order they are defined.
const std::string k200(200, 'N');
const std::string kLongLib(1100, 'L');

const InfoCase kInfoCases[] = {
    {"all eighteen lines, the nineteenth unread",
     "Aurora Display\r\nengine\\aurora.dll\r\nExtra words\r\nignored line\r\nAurora Alt\r\n"
     "six\r\nseven\r\neight\r\nnine\r\nten\r\neleven\r\ntwelve\r\nthirteen\r\n"
     "14\r\n-15\r\n0x1F\r\nabc\r\neighteen\r\nnineteen\r\n",
     {"Aurora Display", "engine\\aurora.dll", "Extra words", "Aurora Alt", "six", "seven",
      {"eight", "nine", "ten", "eleven", "twelve"}, "thirteen", {14, -15, 31, 0}, "eighteen"}},
    {"a lone star leaves a text empty but is a path on line 2",
     "*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n",
     {"", "*", "", "", "", "", {"", "", "", "", ""}, "", {0, 0, 0, 0}, ""}},
    {"a star with a trailing blank is text",
     "* \nlib.dll\n*x\n4\n* \n",
     {"* ", "lib.dll", "*x", "* ", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"empty lines and lines of blanks do not count",
     "Name\n\n   \n\t\r\n\r\nlib.dll\n",
     {"Name", "lib.dll", "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"carriage returns alone end lines",
     "Name\rlib.dll\rExtra\r",
     {"Name", "lib.dll", "Extra", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"leading blanks are skipped, trailing ones kept",
     "   Padded Name  \n\tlib.dll\n",
     {"Padded Name  ", "lib.dll", "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"fewer than 18 lines leave the rest empty and zero",
     "Short\nshort.dll\nExtra",
     {"Short", "short.dll", "Extra", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"a 200-character name keeps its first 127 bytes",
     k200 + "\nlib.dll\n",
     {k200.substr(0, 127), "lib.dll", "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"bytes of 128 and above are text",
     "\xC3\x89toile\nlib.dll\n",
     {"\xC3\x89toile", "lib.dll", "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"numbers: digits then junk, hexadecimal, a trailing blank counts as a zero digit",
     "N\nl.dll\nx3\nx4\nx5\nx6\nx7\nx8\nx9\nx10\nx11\nx12\nx13\n12abc\n+7\n0x10 \n-0\n",
     {"N", "l.dll", "x3", "x5", "x6", "x7", {"x8", "x9", "x10", "x11", "x12"}, "x13", {12, 7, 256, 0}, ""}},
    {"no second line: the library path is the engine folder",
     "Only Name",
     {"Only Name", "", "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"an empty file", "", {"", "", "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
    {"a long library path is cut to 1023 bytes",
     "N\n" + kLongLib + "\n",
     {"N", kLongLib, "", "", "", "", {}, "", {0, 0, 0, 0}, ""}},
};

// gtest finds this by its name and argument type and shows the label in messages instead of a dump
// of the struct's bytes.
void PrintTo(const InfoCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.what;
}

class EngineInfoRead : public testing::TestWithParam<InfoCase> {};

TEST_P(EngineInfoRead, FillsTheRecordLineByLine)
{
    const InfoCase& c = GetParam();
    TempFolder tmp;
    std::wstring engineDir = tmp / L"Engine";
    MakeFolders(engineDir + L"\\Resources");
    WriteBytes(engineDir + L"\\Resources\\info.txt", c.text);

    BFEngineInfo got;
    // A pattern that is not zero, so that a byte GetEngineInfo fails to write shows up in the
    // final memcmp.
    memset(&got, 0x5A, sizeof(got));
    ASSERT_EQ(BFVisualAPISession::GetEngineInfo(SpecOf(engineDir), &got), 0);
    ExpectSameRecord(got, Expected(c.want, Narrow(engineDir)));
}

INSTANTIATE_TEST_SUITE_P(Descriptions, EngineInfoRead, testing::ValuesIn(kInfoCases),
                         [](const testing::TestParamInfo<InfoCase>& inInfo) {
                             // The labels contain blanks and punctuation, which gtest does not
                             // accept in test names, so the row's index is used: the first row is
                             // case0.
                             return "case" + std::to_string(inInfo.index);
                         });

bool AllBytes(const void* inBuf, size_t inSize, unsigned char inByte)
{
    const unsigned char* p = static_cast<const unsigned char*>(inBuf);
    for (size_t i = 0; i < inSize; ++i)
        if (p[i] != inByte)
            return false;
    return true;
}

// Covers the call with two arguments, which is expected to clear the record when it fails. The
// longer call in FailureTouchesNoOutput is expected to leave the record as it was.
TEST(EngineInfo, FailuresLeaveAZeroRecord)
{
    TempFolder tmp;
    MakeFolders(tmp / L"NoInfo\\Resources");   // Resources without info.txt
    MakeFolders(tmp / L"NoResources");

    struct {
        const char* what;
        BFFileSpec folder;
        long want;
    } cases[] = {
        {"Resources without info.txt", SpecOf(tmp / L"NoInfo"), kBFErrFileNotFound},
        {"no Resources folder", SpecOf(tmp / L"NoResources"), kBFErrFolderNotFound},
        {"empty engine folder location", BFFileSpec(), kBFErrFileNotFound},
    };
    for (auto& c : cases) {
        BFEngineInfo got;
        memset(&got, 0x5A, sizeof(got));
        EXPECT_EQ(BFVisualAPISession::GetEngineInfo(c.folder, &got), c.want) << c.what;
        EXPECT_TRUE(AllBytes(&got, sizeof(got), 0)) << c.what;
    }
    // This folder has no info.txt either, so the expected code shows that the null record is
    // reported ahead of the missing file.
    EXPECT_EQ(BFVisualAPISession::GetEngineInfo(SpecOf(tmp / L"NoInfo"), nullptr), kBFErrBadParam);
}

TEST(EngineInfo, HandsOutNameExtraTextAndLibrary)
{
    TempFolder tmp;
    std::wstring engineDir = tmp / L"Engine";
    std::string dir = Narrow(engineDir);
    MakeFolders(engineDir + L"\\Resources");

    struct {
        const char* what;
        std::string text;
        std::string name;
    } cases[] = {
        {"display name", "Shown Name\nbin\\e.dll\nSome extra\nx\nOther Name\n", "Shown Name"},
        {"placeholder display name: the fifth line", "*\nbin\\e.dll\nSome extra\nx\nOther Name\n",
         "Other Name"},
        {"no name at all", "*\nbin\\e.dll\nSome extra\nx\n*\n", ""},
    };
    for (auto& c : cases) {
        // All cases share one folder; WriteBytes truncates an existing file, so nothing of the
        // previous text is left behind.
        WriteBytes(engineDir + L"\\Resources\\info.txt", c.text);
        BFEngineInfo record;
        memset(&record, 0x5A, sizeof(record));
        // Filled beforehand so that the last case, which expects an empty name, proves that the
        // old text is replaced and not merely left alone.
        UtilStr name("stale"), extra("stale");
        BFFileSpec library;
        ASSERT_EQ(BFVisualAPISession::GetEngineInfo(SpecOf(engineDir), &record, &name, &extra, &library), 0)
            << c.what;
        EXPECT_EQ(std::string(name.CStr()), c.name) << c.what;
        EXPECT_EQ(std::string(extra.CStr()), "Some extra") << c.what;
        EXPECT_EQ(PathOf(library), dir + "\\bin\\e.dll") << c.what;
        // The file name starts after "\bin\", which is 5 characters: with a folder path of 60
        // bytes the offset is 65.
        EXPECT_EQ(library.NameOffset(), static_cast<long>(dir.size() + 5)) << c.what;
        EXPECT_EQ(std::string(record.libPath), dir + "\\bin\\e.dll") << c.what;
        EXPECT_EQ(std::string(record.extraText), "Some extra") << c.what;
        EXPECT_TRUE(AllBytes(record.reserved, sizeof(record.reserved), 0)) << c.what;
    }

    // Every output may be left out.
    EXPECT_EQ(BFVisualAPISession::GetEngineInfo(SpecOf(engineDir), nullptr, nullptr, nullptr, nullptr), 0);
}

// Every output starts with a recognizable value and must still hold it after the error, so a
// caller can keep its earlier description when a new one cannot be read.
TEST(EngineInfo, FailureTouchesNoOutput)
{
    TempFolder tmp;
    BFEngineInfo record;
    memset(&record, 0x5A, sizeof(record));
    UtilStr name("kept name"), extra("kept extra");
    BFFileSpec library = SpecOf(L"C:\\kept\\lib.dll");

    EXPECT_EQ(BFVisualAPISession::GetEngineInfo(SpecOf(tmp / L"Missing"), &record, &name, &extra, &library),
              kBFErrFolderNotFound);
    // The pattern must survive in full; a record cleared before the folder was looked up would
    // fail here.
    EXPECT_TRUE(AllBytes(&record, sizeof(record), 0x5A));
    EXPECT_STREQ(name.CStr(), "kept name");
    EXPECT_STREQ(extra.CStr(), "kept extra");
    EXPECT_EQ(PathOf(library), "C:\\kept\\lib.dll");
}

}  // namespace
