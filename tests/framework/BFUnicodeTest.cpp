// UTF-16 <-> UTF-8 and code-page conversion, counting mode, diacritic combining.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BFUnicode.h"
#include "StrProbe.h"

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Units;

const unsigned char kByteSentinel = 0x5A;
const unsigned short kUnitSentinel = 0x5A5A;

struct UTF8Case {
    const char* what;
    Units in;          // converted with its counted length unless zeroTerminated
    bool zeroTerminated;
    bool bom;
    long size;         // output size handed over (the buffer itself is larger)
    long wantResult;
    Bytes wantBytes;   // what lands in the buffer; the rest keeps the sentinel
};

TEST(BFEncodeAsUTF8, Cases) {
    const UTF8Case cases[] = {
        {"1, 2 and 3 bytes", {0x41, 0xE9, 0x20AC}, false, false, 16, 6,
         {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {"counting", {0x41, 0xE9, 0x20AC}, false, false, 0, 6, {}},
        {"cut at the size", {0x41, 0xE9, 0x20AC}, false, false, 4, 4, {0x41, 0xC3, 0xA9, 0xE2}},
        {"range ends", {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, false, false, 16, 11,
         {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        {"surrogate pair", {0xD83D, 0xDE00}, false, false, 16, 4, {0xF0, 0x9F, 0x98, 0x80}},
        {"highest pair", {0xDBFF, 0xDFFF}, false, false, 16, 4, {0xF4, 0x8F, 0xBF, 0xBF}},
        {"high without low is dropped", {0xD83D, 0x41}, false, false, 16, 1, {0x41}},
        {"high ending counted text", {0x41, 0xD83D}, false, false, 16, 1, {0x41}},
        {"zero-terminated pair", {0xD83D, 0xDE00, 0}, true, false, 16, 4,
         {0xF0, 0x9F, 0x98, 0x80}},
        {"zero-terminated lone high", {0x41, 0xD83D, 0, 0x42}, true, false, 16, 1, {0x41}},
        {"lone low is a code point", {0xDC00}, false, false, 16, 3, {0xED, 0xB0, 0x80}},
        {"zero unit in counted text", {0x41, 0, 0x42}, false, false, 16, 3, {0x41, 0, 0x42}},
        {"BOM on empty text, size 2", {}, false, true, 2, 2, {0xEF, 0xBB}},
        {"BOM counted", {0x41}, false, true, 0, 4, {}},
        {"BOM then text", {0x41}, false, true, 16, 4, {0xEF, 0xBB, 0xBF, 0x41}},
        {"negative size", {0x41}, false, false, -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char out[32];
        memset(out, kByteSentinel, sizeof(out));
        long len = c.zeroTerminated ? -1 : (long)c.in.size();
        long got = BFEncodeAsUTF8((const wchar_t*)c.in.data(), len, (char*)out, c.size, c.bom);
        EXPECT_EQ(got, c.wantResult);
        Bytes want = c.wantBytes;
        want.resize(sizeof(out), kByteSentinel);
        EXPECT_EQ(Bytes(out, out + sizeof(out)), want);
    }
}

TEST(BFEncodeAsUTF8, NullOutputOnlyCounts) {
    const wchar_t text[] = L"Hi\u00E9";
    EXPECT_EQ(BFEncodeAsUTF8(text, -1, nullptr, 0, false), 4);
    EXPECT_EQ(BFEncodeAsUTF8(text, -1, nullptr, 8, false), 0);
}

struct UTF16Case {
    const char* what;
    const char* in;  // counted by inLen
    long inLen;
    BFTextEncoding encoding;
    bool combine;
    long size;
    long wantResult;
    Units wantUnits;
};

TEST(BFEncodeAsUTF16, Cases) {
    const BFTextEncoding u8 = kBFEncodingUTF8;
    const UTF16Case cases[] = {
        {"ASCII", "Hi", -1, u8, false, 16, 2, {0x48, 0x69}},
        {"2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", -1, u8, false, 16, 4,
         {0xE9, 0x20AC, 0xD83D, 0xDE00}},
        {"e + acute combined", "e\xCC\x81", -1, u8, true, 16, 1, {0xE9}},
        {"e + acute kept apart", "e\xCC\x81", -1, u8, false, 16, 2, {0x65, 0x301}},
        {"c + cedilla", "c\xCC\xA7", -1, u8, true, 16, 1, {0xE7}},
        {"mark without base", "\xCC\x81", -1, u8, true, 16, 1, {0x301}},
        {"no precomposed form", "b\xCC\x81", -1, u8, true, 16, 2, {0x62, 0x301}},
        {"second mark stays", "e\xCC\x81\xCC\x81", -1, u8, true, 16, 2, {0xE9, 0x301}},
        {"mark after a pair", "\xF0\x9F\x98\x80\xCC\x81", -1, u8, true, 16, 3,
         {0xD83D, 0xDE00, 0x301}},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "A", -1, u8, false, 16, 1, {0x41}},
        {"byte-order mark inside", "A\xEF\xBB\xBF" "B", -1, u8, false, 16, 2, {0x41, 0x42}},
        {"lead without continuation", "\xC3" "A", -1, u8, false, 16, 1, {0x41}},
        {"stray continuation", "\x80" "A", -1, u8, false, 16, 1, {0x41}},
        {"three-byte lead, one continuation", "\xE2\x82" "A", -1, u8, false, 16, 1, {0x41}},
        {"length cuts a sequence", "\xC3\xA9", 1, u8, false, 16, 0, {}},
        {"counted zero byte", "A\0B", 3, u8, false, 16, 3, {0x41, 0, 0x42}},
        {"cut at the size", "abc", -1, u8, false, 2, 2, {0x61, 0x62}},
        {"pair cut at the size", "a\xF0\x9F\x98\x80", -1, u8, false, 2, 2, {0x61, 0xD83D}},
        {"1252 euro", "\x80", -1, kBFEncodingANSI_1252, false, 16, 1, {0x20AC}},
        {"1252 undefined byte", "\x81\x9D", -1, kBFEncodingANSI_1252, false, 16, 2,
         {0x81, 0x9D}},
        {"1252 stops when full", "A\x80" "C", -1, kBFEncodingANSI_1252, false, 2, 2,
         {0x41, 0x20AC}},
        {"Mac Roman", "\x80\xDB\xF0\xBD", -1, kBFEncodingMacRoman, false, 16, 4,
         {0xC4, 0x20AC, 0xF8FF, 0x3A9}},
        {"native UTF-16 not accepted", "\x80", -1, kBFEncodingUTF16, false, 16, 0, {}},
        {"unsettled form not accepted", "A", -1, kBFEncodingUTF_Unknown, false, 16, 0, {}},
        {"negative size", "A", -1, u8, false, -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned short out[32];
        for (auto& u : out)
            u = kUnitSentinel;
        long got = BFEncodeAsUTF16(c.in, c.inLen, c.encoding, (wchar_t*)out, c.size, c.combine);
        EXPECT_EQ(got, c.wantResult);
        Units want = c.wantUnits;
        want.resize(32, kUnitSentinel);
        EXPECT_EQ(Units(out, out + 32), want);
    }
}

// Counting must give what a large enough buffer receives, combining included.
TEST(BFEncodeAsUTF16, CountingAgreesWithLargeBuffer) {
    const char* texts[] = {
        "e\xCC\x81", "ae\xCC\x81", "e\xCC\x81\xCC\x81", "b\xCC\x81", "\xCC\x81",
        "Cafe\xCC\x81 Ni\xCC\x83no", "\xF0\x9F\x98\x80\xCC\x81", "\xEF\xBB\xBF\x41\xC3",
    };
    for (const char* text : texts) {
        for (bool combine : {false, true}) {
            wchar_t big[64];
            long written = BFEncodeAsUTF16(text, -1, kBFEncodingUTF8, big, 64, combine);
            EXPECT_EQ(BFEncodeAsUTF16(text, -1, kBFEncodingUTF8, nullptr, 0, combine), written)
                << text << " combine " << combine;
        }
    }
    EXPECT_EQ(BFEncodeAsUTF16("e\xCC\x81", -1, kBFEncodingUTF8, nullptr, 0, true), 1);
    EXPECT_EQ(BFEncodeAsUTF16("\xF0\x9F\x98\x80", -1, kBFEncodingUTF8, nullptr, 0, false), 2);
}

// Once the output is full a mark merges with the letter it follows, which was counted
// but not stored; the letter that was stored stays as it is.
TEST(BFEncodeAsUTF16, MarkAfterFullOutputLeavesStoredUnits) {
    unsigned short out[4] = {kUnitSentinel, kUnitSentinel, kUnitSentinel, kUnitSentinel};
    EXPECT_EQ(BFEncodeAsUTF16("ae\xCC\x81", -1, kBFEncodingUTF8, (wchar_t*)out, 1, true), 1);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], kUnitSentinel);

    EXPECT_EQ(BFEncodeAsUTF16("ae\xCC\x81", -1, kBFEncodingUTF8, (wchar_t*)out, 2, true), 2);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0xE9);
}

TEST(BFEncodeAsUTF16, NullOutputWithSizeGivesZero) {
    EXPECT_EQ(BFEncodeAsUTF16("abc", -1, kBFEncodingUTF8, nullptr, 4, false), 0);
    EXPECT_EQ(BFEncodeAsUTF16("abc", -1, kBFEncodingANSI_1252, nullptr, 4, false), 0);
}

// Counting for the code pages: one unit per byte.
TEST(BFEncodeAsUTF16, CodePagesCountOneUnitPerByte) {
    EXPECT_EQ(BFEncodeAsUTF16("A\x80\xFF", -1, kBFEncodingANSI_1252, nullptr, 0, false), 3);
    EXPECT_EQ(BFEncodeAsUTF16("A\x80\xFF", 2, kBFEncodingMacRoman, nullptr, 0, true), 2);
}

TEST(BFCombineDiacritical, FirstAndLastPairOfEveryTable) {
    struct { unsigned long base, mark, want; } cases[] = {
        {'A', 0x300, 0xC0},  {'n', 0x300, 0x1F9},  // grave
        {'A', 0x301, 0xC1},  {'n', 0x301, 0x144},  // acute
        {'A', 0x302, 0xC2},  {'s', 0x302, 0x15D},  // circumflex
        {'A', 0x303, 0xC3},  {'n', 0x303, 0xF1},   // tilde
        {'A', 0x304, 0x100}, {'y', 0x304, 0x233},  // macron
        {'A', 0x306, 0x102}, {'u', 0x306, 0x16D},  // breve
        {'A', 0x307, 0x226}, {'c', 0x307, 0x10B},  // dot above
        {'I', 0x307, 0x130}, {'i', 0x307, 0},      // dotted capital only
        {'A', 0x308, 0xC4},  {'y', 0x308, 0xFF},   // diaeresis
        {'A', 0x30A, 0xC5},  {'u', 0x30A, 0x16F},  // ring above
        {'A', 0x30C, 0x1CD}, {'n', 0x30C, 0x148},  // caron
        {'E', 0x327, 0x228}, {'n', 0x327, 0x146},  // cedilla
        {'B', 0x301, 0},     {'A', 0x305, 0},      // no pair, no table
        {'a', 0x327, 0},     {0xE9, 0x301, 0},     // precomposed letters are no base
        {'A', 0x30B, 0},     {'A', 0x36F, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFCombineDiacritical(c.base, c.mark), c.want)
            << std::hex << c.base << " + " << c.mark;
}

TEST(UtilStrAppendUTF16, AppendsConvertedText) {
    struct { const char* start; Units in; long len; std::string want; } cases[] = {
        {"x", {0x48, 0x69}, 2, "xHi"},
        {"", {0xE9, 0x20AC, 0xD83D, 0xDE00}, 4,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"ab", {0x43, 0x44, 0x45}, 2, "abCD"},
        {"ab", {0x43, 0, 0x45}, -1, "abC"},
        {"ab", {0x43, 0xD83D}, 2, "abC"},  // an unpaired high surrogate is dropped
        {"ab", {}, 0, "ab"},
    };
    for (const auto& c : cases) {
        UtilStr s(c.start);
        s.AppendUTF16((const wchar_t*)c.in.data(), c.len);
        EXPECT_EQ(std::string(s.CStr(), s.Length()), c.want);
        EXPECT_EQ(s.CStr()[s.Length()], 0);
    }
}

TEST(UtilStrAppendUTF16, GrowsIntoANewBlock) {
    UtilStr s("x");
    Units e(300, 0xE9);
    s.AppendUTF16((const wchar_t*)e.data(), 300);
    std::string want = "x";
    for (int i = 0; i < 300; i++)
        want += "\xC3\xA9";
    EXPECT_EQ(s.Length(), 601);
    EXPECT_EQ(std::string(s.CStr(), s.Length()), want);
}

TEST(UtilStrAppendUTF16, SharedStringGetsItsOwnCopy) {
    UtilStr original("abc");
    StrProbe copy(original);
    ASSERT_EQ(copy.Refs(), 2);
    copy.AppendUTF16(L"", -1);
    EXPECT_EQ(copy.Refs(), 1);
    EXPECT_NE(copy.Block(), StrProbe(original).Block());
    EXPECT_STREQ(copy.CStr(), "abc");

    copy.AppendUTF16(L"d", -1);
    EXPECT_STREQ(copy.CStr(), "abcd");
    EXPECT_STREQ(original.CStr(), "abc");
}

}  // namespace
