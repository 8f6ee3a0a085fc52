// Searching inside strings and editing them in place: prefix, substring, replace, cut, format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "StrProbe.h"
#include "TextOf.h"

namespace {

// ------------------------------------------------------------ StartsWith

TEST(UtilStrSearch, StartsWith) {
    // A len of -1 stands for text measured up to its terminator. A len of 0 or more counts the
    // bytes, so such a text may hold a zero byte.
    struct Case {
        const char* prefix;
        bool caseSensitive;
        const char* text;
        long len;
        bool want;
    };
    // A null prefix behaves like an empty one and matches even null text, while the prefix "a"
    // does not match null text. 0xC9 and 0xE9 differ by 0x20, the same gap as between 'A' and 'a',
    // so a fold that changed that bit without checking for a letter would wrongly match them.
    const Case kCases[] = {
        {"ab", true, "abc", -1, true},
        {"ab", false, "abc", -1, true},
        {"ab", true, "AB", 2, false},
        {"ab", false, "AB", 2, true},
        {"ab", true, "a", 1, false},
        {"ab", true, "abc", 1, false},     // the length ends the text before the prefix
        {"ab", true, "ab", 2, true},
        {"abcd", true, "abc", -1, false},
        {"", true, "abc", -1, true},
        {"", true, "", 0, true},
        {nullptr, true, nullptr, -1, true},
        {"a", true, nullptr, -1, false},
        {"a\xC9", false, "a\xE9", -1, false},  // bytes above 127 never fold
        {"x", true, "\0x", 2, false},
    };
    for (const Case& c : kCases) {
        // Building a std::string from a null pointer is undefined, so null texts are given a name
        // before they reach the trace.
        SCOPED_TRACE(std::string(c.prefix ? c.prefix : "(null)") + " / " + (c.text ? c.text : "(null)"));
        EXPECT_EQ(c.want, UtilStr::StartsWith(c.prefix, c.caseSensitive, c.text, c.len));
    }
}

// ------------------------------------------------------------ contains

TEST(UtilStrSearch, Contains) {
    // start is a zero-based offset but want is a one-based position, which leaves 0 free to mean
    // not found: with start 4, "cat" in "cat cat" sits at offset 4 and the answer is 5.
    struct Case {
        const char* pattern;
        long patLen;
        long start;
        bool caseSensitive;
        const char* text;
        bool wholeWord;
        int want;
    };
    // A whole word has no letter, digit or underscore next to it, which is why "cat_x" and "cat9"
    // fail and "a cat." passes. A positive patLen cuts the pattern short: "catalog" with 3 looks
    // for "cat". A negative start counts as 0, and an empty or null pattern finds nothing.
    const Case kCases[] = {
        {"cat", -1, 0, true, "concat", false, 4},
        {"cat", -1, 0, true, "concat", true, 0},
        {"cat", -1, 0, true, "the cat_x", false, 5},
        {"cat", -1, 0, true, "the cat_x", true, 0},
        {"cat", -1, 0, true, "a cat.", true, 3},
        {"cat", -1, 0, true, "a cat", true, 3},      // ends at the end of the text
        {"cat", -1, 0, true, "cat", true, 1},
        {"cat", -1, 0, true, "cat9", true, 0},
        {"cat", -1, 0, true, "\xE9" "cat\xE9", true, 2},  // high bytes are no word bytes
        {"cat", -1, 0, true, "cats cat", true, 6},   // a failing candidate is passed over
        {"CAT", -1, 0, false, "concat", false, 4},
        {"Cat", -1, 0, false, "conCAT", false, 4},
        {"CAT", -1, 0, true, "concat", false, 0},
        {"_x", -1, 0, false, "a_X", false, 2},
        {"cat", -1, 1, true, "cat cat", false, 5},
        {"cat", -1, 4, true, "cat cat", false, 5},
        {"cat", -1, 5, true, "cat cat", false, 0},   // beyond the last possible offset
        {"cat", -1, 100, true, "cat cat", false, 0},
        {"cat", -1, -4, true, "cat", false, 1},
        // At the first offset examined the byte before counts as 0, whatever the start.
        {"cat", -1, 1, true, "xcat", true, 2},
        {"cat", -1, 0, true, "xcat", true, 0},
        {"catalog", 3, 0, true, "the cat", false, 5},
        {"cats", -1, 0, true, "cat", false, 0},
        {"", -1, 0, true, "abc", false, 0},
        {nullptr, -1, 0, true, "abc", false, 0},
        {"a", -1, 0, true, nullptr, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " in " + (c.text ? c.text : "(null)") +
                     " from " + std::to_string(c.start));
        // The text length is fixed at -1, so these texts end at their terminator; the next test
        // covers counted ones.
        EXPECT_EQ(c.want, UtilStr::contains(c.pattern, c.patLen, c.start, c.caseSensitive, c.text, -1,
                                            c.wholeWord));
    }
}

TEST(UtilStrSearch, ContainsGoesByCountedLengths) {
    const char kText[] = "ab\0cat";  // 6 counted bytes with a zero inside
    // "cat" starts at offset 3, so the position is 4 and all 6 bytes are needed. With 5 counted,
    // the last offset it could start at is 5 - 3 = 2. With -1 the text stops at the zero byte and
    // is just "ab".
    EXPECT_EQ(4, UtilStr::contains("cat", 3, 0, true, kText, 6, false));
    EXPECT_EQ(0, UtilStr::contains("cat", 3, 0, true, kText, 5, false));
    EXPECT_EQ(0, UtilStr::contains("cat", 3, 0, true, kText, -1, false));
    // In a counted pattern the zero byte is matched like a letter: offset 2, position 3.
    EXPECT_EQ(3, UtilStr::contains("\0c", 2, 0, true, kText, 6, false));
}

// ------------------------------------------------------------ FindPrevInstanceOf

TEST(UtilStrSearch, FindPrevInstanceOf) {
    struct Case {
        long pos;
        char byte;
        int want;
    };
    UtilStr s("a\\b\\c");  // a \ b \ c
    // pos is one-based and is itself examined: from 5 the byte 'c' is found at 5, while from 3 the
    // search passes 'b' and stops at the backslash at 2. A pos beyond the end starts at the last
    // byte, and one of 0 or less finds nothing.
    const Case kCases[] = {
        {5, '\\', 4}, {4, '\\', 4}, {3, '\\', 2}, {1, '\\', 0}, {0, '\\', 0},
        {-2, '\\', 0}, {100, '\\', 4}, {5, 'a', 1}, {5, 'z', 0}, {5, 'c', 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.pos) + " " + c.byte);
        EXPECT_EQ(c.want, s.FindPrevInstanceOf(c.pos, c.byte));
    }
    // The terminator is not part of the text, so even a search for a zero byte finds nothing in an
    // empty string.
    EXPECT_EQ(0, UtilStr().FindPrevInstanceOf(3, 0));
}

// ------------------------------------------------------------ Replace

struct ReplaceCase {
    const char* start;
    long offset;
    long count;
    const char* text;
    long len;
    const char* want;
    // The change in length: bytes put in minus bytes really taken out. For "abcdef" with offset 4
    // and count 10, the count is cut to 2 and one byte goes in, so the result is 1 - 2 = -1.
    int wantResult;
};

// Null text with length 0 and empty text both turn the call into a plain deletion. A positive len
// wins over the terminator: "xyzw" with 2 inserts "xy", and "a\0b" with 3 carries its zero byte
// along.
const ReplaceCase kReplaceCases[] = {
    {"hello world", 0, 0, "X", -1, "Xhello world", 1},
    {"abc", 3, 0, "de", -1, "abcde", 2},
    {"abc", 10, 5, "Z", -1, "abcZ", 1},       // offset clamped to the end
    {"abc", -5, 1, "Z", -1, "Zbc", 0},        // negative offset counts as 0
    {"abc", 1, -3, "Z", -1, "aZbc", 1},       // negative count counts as 0
    {"abcdef", 2, 2, "WXYZ", -1, "abWXYZef", 2},
    {"abcdef", 1, 3, "Q", -1, "aQef", -2},
    {"abcdef", 4, 10, "Q", -1, "abcdQ", -1},  // count cut at the end
    {"abcdef", 1, 2, nullptr, 0, "adef", -2},
    {"abcdef", 0, 2, "", -1, "cdef", -2},
    {"0123456789", 2, 100, nullptr, 0, "01", -8},
    {"0123456789", 0, 10, nullptr, 0, "", -10},
    {"abc", 1, 0, "", 0, "abc", 0},
    {"abc", 0, 3, "xyzw", 2, "xy", -1},
    {"", 0, 0, "new", -1, "new", 3},
    {"abc", 1, 1, "a\0b", 3, "aa\0bc", 2},
};

// The pair holds an index into kReplaceCases and whether a second string shares the buffer before
// the edit.
class UtilStrReplace : public ::testing::TestWithParam<std::tuple<size_t, bool>> {};

TEST_P(UtilStrReplace, EditsAndReportsChange) {
    const ReplaceCase& c = kReplaceCases[std::get<0>(GetParam())];
    bool shared = std::get<1>(GetParam());
    // The wanted text may hold a zero byte: its length is the start length plus the result.
    std::string want(c.want, std::strlen(c.start) + c.wantResult);

    // Assigning one UtilStr to another makes both use one block, so in the shared runs the edit
    // has to separate them and leave the text of other alone.
    StrProbe s(c.start);
    StrProbe other;
    if (shared)
        other.Assign(s);

    EXPECT_EQ(c.wantResult, s.Replace(c.offset, c.count, c.text, c.len));
    EXPECT_EQ(want, TextOf(s));
    // The string counts its length but must also keep a zero byte right after the last counted
    // one, for readers of CStr().
    EXPECT_EQ(0, s.CStr()[s.Length()]);
    if (shared) {
        EXPECT_EQ(c.start, TextOf(other));
        // An edit that changes nothing, such as inserting "" into "abc", need not separate the two
        // strings, so their pointers are compared just when the text differs.
        if (want != c.start) {
            EXPECT_NE(other.CStr(), s.CStr());
        }
    }
}

// Every row runs twice, once with a buffer of its own and once with a shared one.
INSTANTIATE_TEST_SUITE_P(Cases, UtilStrReplace,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kReplaceCases)),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& inInfo) {
                             // Test names may hold letters, digits and underscores and must be
                             // unique, so they are built from the row index, as in case7_shared.
                             return "case" + std::to_string(std::get<0>(inInfo.param)) +
                                    (std::get<1>(inInfo.param) ? "_shared" : "_own");
                         });

// Six bytes sit in a block of capacity 40. The new length 7 and its terminator fit and nobody
// shares the block, so just the tail "def" moves up by one.
TEST(UtilStrEdit, ReplaceInPlaceKeepsBlock) {
    StrProbe s("abcdef");
    const void* block = s.Block();
    EXPECT_EQ(1, s.Replace(2, 1, "XY"));
    EXPECT_EQ("abXYdef", TextOf(s));
    EXPECT_EQ(block, s.Block());
}

// The length stays the same, yet the five bytes may not be written over while another string reads
// them. The tail " world" has to be copied from the old block, since the new one starts out
// without it.
TEST(UtilStrEdit, ReplaceOnSharedCarriesTailIntoNewBlock) {
    StrProbe s("hello world");
    StrProbe other(s);
    EXPECT_EQ(0, s.Replace(0, 5, "HOWDY"));
    EXPECT_EQ("HOWDY world", TextOf(s));
    EXPECT_NE(other.Block(), s.Block());
    EXPECT_EQ("hello world", TextOf(other));
}

TEST(UtilStrEdit, ReplaceNeedingMoreRoomGetsNewBlock) {
    StrProbe s("abc");  // capacity 40
    const void* block = s.Block();
    std::string big(50, 'z');
    // 50 bytes go in and one comes out.
    EXPECT_EQ(49, s.Replace(1, 1, big.c_str()));
    EXPECT_EQ("a" + big + "c", TextOf(s));
    // A fresh block for 52 bytes, assigned (slack 40): 52 + 12 + 40 = 104 -> 96.
    EXPECT_NE(block, s.Block());
    // The capacity is the block size less 8: 96 - 8 = 88.
    EXPECT_EQ(88, s.Capacity());
}

// New text taken from the string's own text must give what a separate copy gives.
TEST(UtilStrEdit, ReplaceWithOwnText) {
    struct Case {
        const char* start;
        long offset;
        long count;
        long srcOffset;  // the new text is start[srcOffset .. srcOffset + len)
        long len;
        const char* want;
    };
    // The order of moves matters when source and target share a buffer. In the second row "def"
    // replaces "b": moving the tail "cdef" from offset 2 to 4 first leaves "abcdcdef", and reading
    // the source at offset 3 then yields "dcd" instead of "def".
    const Case kCases[] = {
        {"abc", 0, 0, 1, 2, "bcabc"},
        {"abcdef", 1, 1, 3, 3, "adefcdef"},
        {"abcdef", 0, 4, 2, 2, "cdef"},
        {"abcdef", 2, 0, 0, 4, "ababcdcdef"},   // source in the head
        {"abcdef", 1, 2, 1, 4, "abcdedef"},
        {"abcdef", 0, 6, 3, 3, "def"},
        {"abcdef", 3, 1, 4, 2, "abcefef"},
        {"abcdef", 6, 0, 0, 6, "abcdefabcdef"},
    };
    for (const Case& c : kCases) {
        for (int mode = 0; mode < 3; mode++) {  // unshared with room to spare, shared, assigned
            SCOPED_TRACE(std::string(c.start) + " mode " + std::to_string(mode));
            StrProbe s;
            if (mode == 2) {
                s.Assign(c.start);
            } else {
                // Clear(100) leaves an empty string with room: 100 + 12 + 40 = 152, a block of
                // 144. The results below are far shorter, so an unshared edit can stay in this
                // block and must cope with overlapping bytes.
                s.Clear(100);
                s.Append(c.start);
            }
            StrProbe other;
            if (mode == 1)
                other.Assign(s);

            // The reference result comes from a string whose new text lies in separate memory, so
            // no overlap can touch it.
            std::string copy(c.start + c.srcOffset, c.len);
            StrProbe separate(c.start);
            separate.Replace(c.offset, c.count, copy.c_str(), (long) copy.size());

            // The source pointer is worked out before the call and points into the block that
            // Replace may rearrange or give up, so the bytes must be taken before that happens.
            int result = s.Replace(c.offset, c.count, s.CStr() + c.srcOffset, c.len);
            EXPECT_EQ(c.want, TextOf(s));
            EXPECT_EQ(TextOf(separate), TextOf(s));
            EXPECT_EQ((int) (std::strlen(c.want) - std::strlen(c.start)), result);
            if (mode == 1) {
                EXPECT_EQ(c.start, TextOf(other));
            }
        }
    }
}

// Null text with a positive length opens a gap for the caller to fill: 6 - 1 + 3 = 8 bytes. The
// three bytes from offset 2 have no promised value and are not checked; the tail must follow at
// offset 5.
TEST(UtilStrEdit, ReplaceWithNullTextReservesBytes) {
    StrProbe s("abcdef");
    EXPECT_EQ(2, s.Replace(2, 1, nullptr, 3));
    EXPECT_EQ(8, s.Length());
    EXPECT_EQ(0, std::memcmp(s.CStr(), "ab", 2));
    EXPECT_EQ(0, std::memcmp(s.CStr() + 5, "def", 3));
    EXPECT_EQ(0, s.CStr()[8]);
}

TEST(UtilStrEdit, DeletingHeadOfUnownedTextMovesPointer) {
    char text[] = "hello world";
    StrProbe s;
    s.WrapUnowned(text, 11);
    EXPECT_EQ(-6, s.Replace(0, 6, nullptr, 0));
    // Deleting from the front needs no write: the pointer advances by 6 and the length drops, so
    // the string still refers to the caller's array and has no block.
    EXPECT_EQ(text + 6, s.CStr());
    EXPECT_EQ(nullptr, s.Block());
    EXPECT_EQ("world", TextOf(s));

    // Text it does not own is never written: the first edit copies it.
    s.AppendChar('!');
    EXPECT_EQ("world!", TextOf(s));
    EXPECT_STREQ("hello world", text);
    EXPECT_NE(nullptr, s.Block());
}

TEST(UtilStrEdit, UnownedTextIsCopiedBeforeEdits) {
    char text[] = "hello";
    StrProbe s;
    s.WrapUnowned(text, 5);
    // Even a replacement of equal length writes a byte, so it must copy the text first. The
    // truncation afterwards then works on the string's own block.
    EXPECT_EQ(0, s.Replace(1, 1, "E"));
    EXPECT_EQ("hEllo", TextOf(s));
    EXPECT_EQ(0, s.TruncR(1));
    EXPECT_EQ("hEll", TextOf(s));
    EXPECT_STREQ("hello", text);
}

// ------------------------------------------------------------ TruncR

TEST(UtilStrEdit, TruncR) {
    // wantResult is the part of count that could not be removed: taking 12 from 10 bytes leaves 2
    // over. Counts of 0 or less change nothing.
    struct Case {
        long count;
        const char* want;
        int wantResult;
    };
    const Case kCases[] = {
        {3, "0123456", 0}, {12, "", 2}, {10, "", 0}, {9, "0", 0},
        {0, "0123456789", 0}, {-1, "0123456789", 0},
    };
    for (const Case& c : kCases) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::to_string(c.count) + (shared ? " shared" : ""));
            StrProbe s("0123456789");
            const void* block = s.Block();
            StrProbe other;
            if (shared)
                other.Assign(s);
            EXPECT_EQ(c.wantResult, s.TruncR(c.count));
            EXPECT_EQ(c.want, TextOf(s));
            EXPECT_EQ(0, s.CStr()[s.Length()]);
            // Removing the last byte gives the block up instead of keeping an empty one. A shorter
            // but not empty text stays in its unshared block, as nothing has to grow.
            if (s.Length() == 0) {
                EXPECT_EQ(nullptr, s.Block());
            } else if (!shared) {
                EXPECT_EQ(block, s.Block());
            }
            if (shared) {
                EXPECT_EQ("0123456789", TextOf(other));
            }
        }
    }
    // An empty string returns 0 here, not the 3 bytes that could not be removed.
    UtilStr empty;
    EXPECT_EQ(0, empty.TruncR(3));
}

// ------------------------------------------------------------ AppendFormat

TEST(UtilStrEdit, AppendFormat) {
    UtilStr a;
    a.AppendFormat("%d-%s", 5, "ab");
    EXPECT_EQ("5-ab", TextOf(a));
    a.AppendFormat("[%05d]", 42);
    EXPECT_EQ("5-ab[00042]", TextOf(a));

    // The values need full width: 1 << 40 does not fit in 32 bits. The width 5 pads "3.14" with
    // one blank, hence the gap after the last bar.
    a.AppendFormat("|%lld|%zu|%5.2f", 1LL << 40, (size_t) 7, 3.14159);
    EXPECT_EQ("5-ab[00042]|1099511627776|7| 3.14", TextOf(a));

    UtilStr b("x=");
    // Output of no bytes must leave both the text and its terminator in place.
    b.AppendFormat("%s", "");
    EXPECT_EQ("x=", TextOf(b));
    EXPECT_EQ(0, b.CStr()[2]);

    // Longer than the first room and than one extra 1000-byte step.
    std::string big(2500, 'q');
    UtilStr c("<");
    c.AppendFormat("%s>%d", big.c_str(), 7);
    EXPECT_EQ("<" + big + ">7", TextOf(c));
    EXPECT_EQ(0, c.CStr()[c.Length()]);

    // Formatted output goes behind the existing text, so a shared block must be replaced by an own
    // copy before anything is written.
    UtilStr d("shared");
    UtilStr e(d);
    e.AppendFormat("%c", '!');
    EXPECT_EQ("shared!", TextOf(e));
    EXPECT_EQ("shared", TextOf(d));
}

// An empty string can still share a block (one that Clear kept room in): made its own,
// it gives the block up, and the formatter still needs room to write into.
TEST(UtilStrEdit, AppendFormatOnEmptyStringSharingABlock) {
    StrProbe kept;
    kept.Clear(10);
    // The rest of the test proves nothing unless an empty string really holds a block and shares
    // it, so these checks stop the test when they fail.
    ASSERT_NE(nullptr, kept.Block());
    UtilStr copy(kept);
    ASSERT_EQ(2, kept.Refs());

    kept.AppendFormat("%d", 42);
    EXPECT_EQ("42", TextOf(kept));
    EXPECT_EQ(0, kept.CStr()[2]);
    EXPECT_EQ(1, kept.Refs());
    EXPECT_EQ("", TextOf(copy));
}

}  // namespace
