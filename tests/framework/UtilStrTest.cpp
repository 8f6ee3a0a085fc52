// The string core: block sizes, sharing and copy-on-write, clearing, copying out, compare, hash.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "BF.h"
#include "StrProbe.h"
#include "TextOf.h"

namespace {

// Filler text of an exact length. inCount must not be negative: the cast would turn it into a huge
// size.
std::string Bytes(char inByte, long inCount) {
    return std::string((size_t) inCount, inByte);
}

// ------------------------------------------------------------ block sizes

struct CapacityCase {
    const char* name;
    long startLen;      // text assigned first (0: none)
    bool shareFirst;    // another string holds the buffer, forcing a new block
    bool assign;        // assign (else append)
    long opLen;
    long wantCapacity;  // block size - 8
    // Compared with the block held just before the operation. An empty string has none, so its
    // first block counts as a different one.
    bool wantSameBlock;
};

// A new block takes the new length + 12 + slack, rounded down to a multiple of 16. The slack is 40
// for an assignment and (length + 12) / 4 + 40, at most 20000, for an append. An unshared block is
// reused while the new length + 1 is below its capacity, so the rows sit on both sides of these
// limits.
const CapacityCase kCapacityCases[] = {
    // empty: 5 + 12 + 40 = 57 -> 48-byte block
    {"assign 5 to empty", 0, false, true, 5, 40, false},
    // 100 bytes sit in a 144-byte block (capacity 136); 200 + 1 does not fit.
    // slack (200 + 12) / 4 + 40 = 93; 200 + 12 + 93 = 305 -> 304
    {"append 100 to 100", 100, false, false, 100, 296, false},
    // 11 + 12 + 40 = 63 -> 48; 12 + 12 + 40 = 64 exactly
    {"assign 11 to empty", 0, false, true, 11, 40, false},
    {"assign 12 to empty", 0, false, true, 12, 56, false},
    // slack (58 + 12) / 4 + 40 = 57; 58 + 12 + 57 = 127 -> 112
    {"append 48 to shared 10", 10, true, false, 48, 104, false},
    // 1000 + 12 + 40 = 1052 -> 1040
    {"assign 1000", 0, false, true, 1000, 1032, false},
    // slack (100001 + 12) / 4 + 40 capped at 20000; 100001 + 12 + 20000 -> 120000
    {"append 1 to shared 100000", 100000, true, false, 1, 119992, false},
    // 100003 + 12 + 20000 = 120015: one byte short of the next 16
    {"append 3 to shared 100000", 100000, true, false, 3, 119992, false},
    // 5 + 1 + 1 < 40: written in place
    {"append 1 to 5", 5, false, false, 1, 40, true},
    // new length 38, 39 < 40: still in place
    {"append 33 to 5", 5, false, false, 33, 40, true},
    // new length 39, 40 == capacity: not reused. slack 51/4 + 40 = 52; 39+12+52 = 103 -> 96
    {"append 34 to 5", 5, false, false, 34, 88, false},
    // assignment into an unshared buffer with room stays in place
    {"assign 30 over 5", 5, false, true, 30, 40, true},
    // a shared buffer is never written: assignment gets its own block (30 + 52 = 82 -> 80)
    {"assign 30 over shared 5", 5, true, true, 30, 72, false},
};

// GoogleTest finds this function through the namespace of CapacityCase and prints the name of a
// failing row instead of its raw bytes, so it has to stay in the same namespace as the struct.
void PrintTo(const CapacityCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class UtilStrCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(UtilStrCapacity, BlockSizeFollowsSlackRule) {
    const CapacityCase& c = GetParam();
    std::string start = Bytes('s', c.startLen);
    std::string add = Bytes('n', c.opLen);
    StrProbe s;
    if (c.startLen > 0)
        s.Assign(start.c_str(), c.startLen);
    // Holding the buffer a second time rules out writing in place, even where the room would do.
    StrProbe other;
    if (c.shareFirst)
        other.Assign(s);
    const void* before = s.Block();

    if (c.assign)
        s.Assign(add.c_str(), c.opLen);
    else
        s.Append(add.c_str(), c.opLen);

    EXPECT_EQ(c.wantCapacity, s.Capacity());
    EXPECT_EQ(c.wantSameBlock, s.Block() == before);
    EXPECT_EQ(c.assign ? add : start + add, TextOf(s));
    EXPECT_EQ(0, s.CStr()[s.Length()]);
    if (c.shareFirst) {
        EXPECT_EQ(start, TextOf(other));
        // Moving s to a new block must also give back its reference to the old one, which leaves
        // other as the sole holder.
        EXPECT_EQ(1, other.Refs());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UtilStrCapacity, ::testing::ValuesIn(kCapacityCases),
                         [](const ::testing::TestParamInfo<CapacityCase>& inInfo) {
                             // Blanks are not allowed in test names, so "assign 5 to empty"
                             // becomes assign_5_to_empty. Two row names must not become equal this
                             // way.
                             std::string n = inInfo.param.name;
                             for (char& ch : n)
                                 if (!isalnum((unsigned char) ch))
                                     ch = '_';
                             return n;
                         });

// ------------------------------------------------------------ sharing

TEST(UtilStr, FreshStringIsEmptyWithoutBuffer) {
    StrProbe s;
    EXPECT_EQ(0, s.Length());
    EXPECT_EQ(nullptr, s.Block());
    // Without a buffer the pointer goes to a common empty text, so CStr() can be read even on a
    // fresh string.
    EXPECT_TRUE(s.PointsAtSharedEmpty());
    EXPECT_STREQ("", s.CStr());
}

TEST(UtilStr, CopySharesBufferAndWriteSeparatesIt) {
    // The original and the copy have equal rights to the block: whichever writes first must leave,
    // and the other keeps the old text.
    for (bool writeCopy : {true, false}) {
        StrProbe a("hello");
        StrProbe b(a);
        EXPECT_EQ(a.Block(), b.Block());
        EXPECT_EQ(a.CStr(), b.CStr());
        EXPECT_EQ(2, a.Refs());

        StrProbe& writer = writeCopy ? b : a;
        StrProbe& reader = writeCopy ? a : b;
        writer.Append("!");
        EXPECT_EQ("hello!", TextOf(writer));
        EXPECT_EQ("hello", TextOf(reader));
        EXPECT_NE(writer.Block(), reader.Block());
        // The writer drops its reference to the old block and starts a new one, so both counts end
        // at 1. A count left at 2 would keep the block from being reused or freed.
        EXPECT_EQ(1, a.Refs());
        EXPECT_EQ(1, b.Refs());
    }
}

TEST(UtilStr, CopyOnWriteCoversEveryModifier) {
    struct Edit {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in the
        // table.
        void (*apply)(UtilStr&);
        const char* want;
    };
    // Each edit starts from "hello" shared by two strings. Replace and TruncR matter most here:
    // they could work without extra room, but would then change the other string's text too.
    const Edit kEdits[] = {
        {"AppendChar", [](UtilStr& s) { s.AppendChar('!'); }, "hello!"},
        {"AssignInt", [](UtilStr& s) { s.AssignInt(7); }, "7"},
        {"AppendInt", [](UtilStr& s) { s.AppendInt(-7); }, "hello-7"},
        {"Clear", [](UtilStr& s) { s.Clear(10); }, ""},
        {"Replace", [](UtilStr& s) { s.Replace(0, 1, "J"); }, "Jello"},
        {"TruncR", [](UtilStr& s) { s.TruncR(2); }, "hel"},
        {"AppendFormat", [](UtilStr& s) { s.AppendFormat("%d", 5); }, "hello5"},
    };
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        StrProbe a("hello");
        StrProbe b(a);
        e.apply(b);
        EXPECT_EQ(e.want, TextOf(b));
        EXPECT_EQ("hello", TextOf(a));
        EXPECT_EQ(1, a.Refs());
    }
}

TEST(UtilStr, OperatorsAssignShareAndCopy) {
    StrProbe a("abc");
    StrProbe b;
    b = a;
    EXPECT_EQ(a.Block(), b.Block());
    EXPECT_EQ(2, a.Refs());
    // StrProbe declares no assignment of its own, so the literal first becomes a temporary
    // StrProbe that is then assigned to b. The old block loses b's reference, which brings a back
    // to 1.
    b = "xyz";
    EXPECT_EQ("xyz", TextOf(b));
    EXPECT_EQ("abc", TextOf(a));
    EXPECT_EQ(1, a.Refs());
}

TEST(UtilStr, SelfAssignmentChangesNothing) {
    StrProbe a("abc");
    const void* block = a.Block();
    // Releasing the old block before taking the new one would free the text being assigned, as a
    // is its sole holder.
    a.Assign(a);
    UtilStr& alias = a;
    // alias has the type UtilStr, so a temporary StrProbe sharing the block is made from it first.
    // The assignment therefore gets a different string with the same block, and the count must be
    // back at 1 once the temporary is gone.
    a = alias;
    EXPECT_EQ("abc", TextOf(a));
    EXPECT_EQ(block, a.Block());
    EXPECT_EQ(1, a.Refs());
}

TEST(UtilStr, DestroyingASharerReleasesItsReference) {
    StrProbe a("abc");
    {
        StrProbe b(a);
        // A copy of a copy joins the same block, so the count covers all three strings. The end of
        // the braces destroys two of them.
        StrProbe c(b);
        EXPECT_EQ(3, a.Refs());
    }
    EXPECT_EQ(1, a.Refs());
}

TEST(UtilStr, EmptyTextAssignDropsBufferAppendKeepsAll) {
    struct Case {
        const char* text;
        long len;
    };
    // Four ways to pass no text. A length of 0 wins over the text, so "abc" counts as empty, and a
    // null pointer with -1 is not measured.
    const Case kEmpty[] = {{"abc", 0}, {nullptr, -1}, {"", -1}, {nullptr, 0}};
    for (const Case& c : kEmpty) {
        StrProbe s("hello");
        const void* block = s.Block();
        s.Append(c.text, c.len);
        EXPECT_EQ("hello", TextOf(s));
        EXPECT_EQ(block, s.Block());

        // Assigning nothing gives the block back, unlike Clear with a positive size, which leaves
        // room for new text.
        s.Assign(c.text, c.len);
        EXPECT_EQ(0, s.Length());
        EXPECT_EQ(nullptr, s.Block());
        EXPECT_TRUE(s.PointsAtSharedEmpty());
    }
}

TEST(UtilStr, AppendOwnTextWithAndWithoutNewBlock) {
    struct Case {
        long len;
        bool wantNewBlock;
    };
    // 6 bytes: capacity 40, 12 + 1 < 40 stays. 40 bytes: 40 + 52 = 92 -> 80 (capacity 72);
    // 80 + 1 does not fit.
    const Case kCases[] = {{6, false}, {40, true}};
    for (const Case& c : kCases) {
        std::string text;
        for (long i = 0; i < c.len; i++)
            text += (char) ('a' + i % 26);
        StrProbe s(text.c_str());
        const void* block = s.Block();
        // The source lies in the very block that may be given up. In the 40-byte case the bytes
        // must reach the new block before the old one is released; in the 6-byte case the text
        // must not run into its own growing end.
        s.Append(s.CStr(), s.Length());
        EXPECT_EQ(text + text, TextOf(s));
        EXPECT_EQ(c.wantNewBlock, s.Block() != block);
    }
    StrProbe part("abcdef");
    part.Append(part.CStr() + 2, 2);
    EXPECT_EQ("abcdefcd", TextOf(part));
    // The source starts three bytes into the text and is four long, so source and target overlap
    // by one byte; the copy has to allow for that.
    part.Assign(part.CStr() + 3, 4);
    EXPECT_EQ("defc", TextOf(part));
}

TEST(UtilStr, NullSourceReservesUnwrittenBytes) {
    StrProbe s("ab");
    // A null source makes the string longer without filling the new bytes, so just the old text in
    // front and the terminator behind them can be checked.
    s.Raw(nullptr, 3, false);
    EXPECT_EQ(5, s.Length());
    EXPECT_EQ(0, std::memcmp(s.CStr(), "ab", 2));
    EXPECT_EQ(0, s.CStr()[5]);

    StrProbe t("xyz");
    // In replace mode nothing of the old text is kept: the length is 4, not 3 + 4.
    t.Raw(nullptr, 4, true);
    EXPECT_EQ(4, t.Length());
    EXPECT_EQ(0, t.CStr()[4]);
}

TEST(UtilStr, AppendCharFastPathAndGrowth) {
    StrProbe s;
    s.AppendChar('a');  // no buffer yet: 1 + 52 -> 48
    EXPECT_EQ(40, s.Capacity());
    const void* block = s.Block();
    // The fast path holds while length + 2 < 40, i.e. up to 38 bytes.
    for (int i = 1; i < 38; i++)
        s.AppendChar((char) ('a' + i % 26));
    EXPECT_EQ(38, s.Length());
    EXPECT_EQ(block, s.Block());
    // At length 38 the test 38 + 2 < 40 fails, so the character takes the slower path. The 103
    // bytes asked for are rounded down to 96, and the capacity is 96 - 8 = 88.
    s.AppendChar('!');  // 39 + 1 == 40: needs a new block, (39 + 12) / 4 + 40 = 52 -> 96
    EXPECT_NE(block, s.Block());
    EXPECT_EQ(88, s.Capacity());
    EXPECT_EQ(39, s.Length());
    // Bytes from the start and the end show that the old text moved to the new block along with
    // the added character.
    EXPECT_EQ('b', s.CStr()[1]);
    EXPECT_EQ('!', s.CStr()[38]);
    EXPECT_EQ(0, s.CStr()[39]);

    // At 39 bytes of 88 there is plenty of room, so sharing alone forces the new block. A write in
    // place would put '?' where the terminator of shared stands.
    StrProbe shared(s);
    s.AppendChar('?');  // a shared buffer is never written in place
    EXPECT_EQ(39, shared.Length());
    EXPECT_EQ(0, shared.CStr()[39]);
    EXPECT_EQ('?', s.CStr()[39]);

    StrProbe z;
    // The length is counted, so a zero byte is a character like the others and makes the string
    // one byte long.
    z.AppendChar('\0');
    EXPECT_EQ(1, z.Length());
}

// ------------------------------------------------------------ Clear

TEST(UtilStr, ClearKeepsOrDropsBuffer) {
    struct Case {
        const char* name;
        long startLen;
        bool shared;
        // The bytes of text to leave room for. A positive value always ends with a block in these
        // rows, kept or new; 0 or less gives it up.
        long keep;
        bool wantSameBlock;
        long wantCapacity;
    };
    const Case kCases[] = {
        {"unshared room kept", 5, false, 10, true, 40},
        {"shared gets own", 5, true, 10, false, 40},
        // 100000 bytes: 100052 -> 100048, capacity 100040; 100040 - 10 >= 100000
        {"far too large dropped", 100000, false, 10, false, 40},
        {"size 0 drops", 5, false, 0, false, 0},
        {"negative drops", 5, false, -3, false, 0},
        // 38 + 1 < 40 keeps; 39 + 1 does not: 39 + 52 = 91 -> 80
        {"just fits", 5, false, 38, true, 40},
        {"one too many", 5, false, 39, false, 72},
        {"no buffer", 0, false, 10, false, 40},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string start = Bytes('q', c.startLen);
        StrProbe s;
        if (c.startLen)
            s.Assign(start.c_str(), c.startLen);
        StrProbe other;
        if (c.shared)
            other.Assign(s);
        const void* block = s.Block();

        s.Clear(c.keep);

        EXPECT_EQ(0, s.Length());
        // A kept block still holds the old bytes, so the first one must become the terminator for
        // CStr() to read as empty.
        EXPECT_EQ(0, s.CStr()[0]);
        EXPECT_EQ(c.wantCapacity, s.Capacity());
        // Without a starting text there was no earlier block to compare with.
        if (c.startLen) {
            EXPECT_EQ(c.wantSameBlock, s.Block() == block);
        }
        // Capacity 0 stands for having no block at all, and then the pointer must have left the
        // released one.
        if (c.wantCapacity == 0) {
            EXPECT_EQ(nullptr, s.Block());
            EXPECT_TRUE(s.PointsAtSharedEmpty());
        }
        if (c.shared) {
            EXPECT_EQ(start, TextOf(other));
            EXPECT_EQ(1, other.Refs());
        }
    }
}

TEST(UtilStr, ClearedStringRefillsSameBlock) {
    StrProbe s;
    // 200 + 12 + 40 = 252 gives a block of 240 and a capacity of 232. The last of 200 characters
    // needs 199 + 2 < 232, so refilling never has to ask for another block.
    s.Clear(200);
    const void* block = s.Block();
    for (int round = 0; round < 5; round++) {
        s.Clear(200);
        for (int i = 0; i < 200; i++)
            s.AppendChar('x');
        EXPECT_EQ(block, s.Block());
    }
}

// ------------------------------------------------------------ CopyTo

TEST(UtilStr, CopyToHonoursMaximum) {
    struct Case {
        long max;
        const char* want;  // bytes written (with '\0' where a terminator goes)
        // Bytes written, terminator included. The maximum covers the terminator too, and it is
        // left out when it does not fit: a maximum of 6 gives six letters and no zero byte, 7 adds
        // it, and 8 still writes 7 with no padding.
        long wantCount;
    };
    const Case kCases[] = {
        {4, "abcd", 4}, {6, "abcdef", 6}, {7, "abcdef", 7}, {8, "abcdef", 7},
        {0, "", 0},     {-1, "", 0},
    };
    UtilStr s("abcdef");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.max);
        char dest[12];
        // The filler shows where writing stopped: the byte right after the expected ones must
        // still be '#'.
        std::memset(dest, '#', sizeof dest);
        s.CopyTo(dest, c.max);
        EXPECT_EQ(0, std::memcmp(dest, c.want, c.wantCount));
        EXPECT_EQ('#', dest[c.wantCount]);
    }
    s.CopyTo(nullptr, 5);  // nothing to write to: nothing happens
}

// ------------------------------------------------------------ compare

TEST(UtilStr, CompareTerminatedTexts) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        int want;
    };
    // The result is the difference of the first two bytes that differ, taken as signed and,
    // without case, after folding to capitals: 'c' against 'D' gives 'C' - 'D' = -1. A text that
    // ends first supplies its terminator, so "ab" against "abc" gives 0 - 'c'. '[' and '{' are
    // 0x20 apart like a letter pair but must stay different.
    const Case kCases[] = {
        {"abc", "ABD", false, 'C' - 'D'},
        {"abc", "ABD", true, 'a' - 'A'},
        {"abc", "ABC", false, 0},
        {"abc", "abc", true, 0},
        {"ab", "abc", true, -'c'},
        {"abc", "ab", true, 'c'},
        {"\xE9", "e", true, -23 - 'e'},   // 0xE9 is -23 as a signed byte
        {"\xE9", "e", false, -23 - 'E'},
        {"[", "{", false, '[' - '{'},     // only letters fold
        {"z", "Z", false, 0},
        {"", "", true, 0},
        {nullptr, "", true, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + c.b);
        EXPECT_EQ(c.want, UtilStr::compare(c.a, c.b, c.caseSensitive));
    }
}

TEST(UtilStr, CompareCountedTexts) {
    struct Case {
        const char* a;
        long lenA;
        const char* b;
        long lenB;
        bool caseSensitive;
        int want;
    };
    // When the common part is equal, the result is the difference in length, not in bytes: 3 - 4 =
    // -1, and "a\0b" with 3 against "a" with -1 gives 3 - 1 = 2. A null text has length 0. The
    // terminated form above would return a byte value for such pairs.
    const Case kCases[] = {
        {"abc", 3, "abcd", 4, true, -1},
        {"abcd", 4, "abc", 3, true, 1},
        {"abcX", 3, "abcY", 3, true, 0},
        {"a\0b", 3, "a\0c", 3, true, 'b' - 'c'},  // zero bytes are ordinary
        {"a\0b", 3, "a", -1, true, 2},
        {"ABC", -1, "abc", -1, false, 0},
        {"abc", -1, "ABD", 3, false, 'C' - 'D'},
        {"\xE9x", 2, "ex", 2, false, -23 - 'E'},
        {nullptr, -1, "", 0, true, 0},
        {nullptr, -1, "ab", 2, true, -2},
        {"", 0, "", 0, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + c.b);
        EXPECT_EQ(c.want, UtilStr::compare(c.a, c.lenA, c.b, c.lenB, c.caseSensitive));
    }
}

// A framework object whose text form the test chooses.
class Named : public BFObject {
public:
    // The pointer is kept as it is and not owned, so the text must outlive this object. Null makes
    // an object without a text form.
    explicit Named(const UtilStr* inText) : mText(inText) {}
    const UtilStr* toString() const override { return mText; }

private:
    const UtilStr* mText;
};

TEST(UtilStr, CompareToPutsOtherTextFirst) {
    UtilStr a("a"), b("b"), upperB("B");
    // The call compares the argument with the string, in that order, so 'a' - 'b' = -1 here means
    // that the argument sorts first. Callers used to the usual order must turn the sign round.
    EXPECT_EQ('a' - 'b', b.CompareTo(&a, true));
    EXPECT_EQ('b' - 'a', a.CompareTo(&b, true));
    EXPECT_EQ(0, b.CompareTo(&upperB, false));
    EXPECT_EQ('B' - 'b', b.CompareTo(&upperB, true));

    // Other objects are compared through toString(), so an object wrapping "a" must give the same
    // result as the string itself.
    Named viaA(&a), none(nullptr);
    EXPECT_EQ('a' - 'b', b.CompareTo(&viaA, true));
    // No text form counts as empty text: the counted compare gives 0 - 1.
    EXPECT_EQ(-1, b.CompareTo(&none, true));
    EXPECT_EQ(-1, b.CompareTo(nullptr, true));
}

TEST(BFObject, BaseUsesTextForms) {
    UtilStr a("a"), b("b");
    Named na(&a), nb(&b), none(nullptr), alsoNone(nullptr), sameA(&a);

    EXPECT_EQ(nullptr, BFObject().toString());
    // No text form hashes to 0, which differs from an empty string: that one hashes to 311.
    EXPECT_EQ(0u, none.HashCode(true));
    EXPECT_EQ(a.HashCode(true), na.HashCode(true));
    UtilStr abc("abc");
    Named nabc(&abc);
    EXPECT_EQ(8697331u, nabc.HashCode(false));
    EXPECT_EQ(8720915u, nabc.HashCode(true));

    EXPECT_EQ('a' - 'b', nb.CompareTo(&na, true));
    EXPECT_EQ('b' - 'a', na.CompareTo(&nb, true));
    // Two objects without text count as equal, although they are different objects.
    EXPECT_EQ(0, none.CompareTo(&alsoNone, true));
    EXPECT_EQ(0, na.CompareTo(&sameA, true));
    // One side without text: it counts as empty.
    EXPECT_EQ(1, none.CompareTo(&na, true));
    EXPECT_EQ(-1, na.CompareTo(&none, true));
    EXPECT_EQ(-1, na.CompareTo(nullptr, true));
}

// ------------------------------------------------------------ numbers

TEST(UtilStr, IntToStrWritesDecimal) {
    struct Case {
        long long num;
        const char* want;
    };
    // LLONG_MIN has no positive counterpart in a long long, so simply negating it before taking
    // the digits would overflow.
    const Case kCases[] = {
        {0, "0"},
        {-305, "-305"},
        {7, "7"},
        {1000, "1000"},
        {1234567890123LL, "1234567890123"},
        {LLONG_MAX, "9223372036854775807"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const Case& c : kCases) {
        // The longest number has 20 characters with its sign. With the terminator that is 21
        // bytes, which leaves a filler byte behind it to check.
        char buf[24];
        std::memset(buf, '#', sizeof buf);
        int len = UtilStr::IntToStr(c.num, buf);
        EXPECT_EQ((int) std::strlen(c.want), len);
        EXPECT_EQ(0, std::memcmp(buf, c.want, len));
        // The returned length leaves the terminator out, so it is also the index where the
        // terminator must stand.
        EXPECT_EQ(0, buf[len]);
        EXPECT_EQ('#', buf[len + 1]);
    }
}

TEST(UtilStr, AssignIntAndAppendInt) {
    UtilStr s("x");
    s.AppendInt(-7);
    EXPECT_EQ("x-7", TextOf(s));
    // Zero has no digits left to divide out but must still write one character.
    s.AppendInt(0);
    EXPECT_EQ("x-70", TextOf(s));
    // 4294967296 is 2^32, which would turn into 0 if the value passed through 32 bits on its way.
    s.AssignInt(4294967296LL);
    EXPECT_EQ("4294967296", TextOf(s));
}

// ------------------------------------------------------------ hash

TEST(BFHash, MatchesFormula) {
    struct Case {
        const char* text;
        long len;
        long caseSensitive;
        unsigned long want;
    };
    // The hash starts from 311 and takes the bytes of a group from last to first. "abc" is
    // ((311*39 + 99)*31 + 98)*23 + 97 = 8720915. Without case the capitals 67, 66 and 65 go in and
    // give 8697331, the same as "ABC" with case. A negative length measures the text, while null
    // or no bytes leave the starting 311.
    const Case kCases[] = {
        {"abc", 3, 1, 8720915u},
        {"abc", 3, 0, 8697331u},
        {"ABC", -1, 1, 8697331u},
        {"abcd", 4, 1, 317512337u},
        // ABCD: (((311*37 + 68)*29 + 67)*41 + 66)*23 + 65
        {"abcd", -1, 0, 316606289u},
        // 317512337 * 23 + 101 wraps: 7302783852 - 2^32
        {"abcde", 5, 1, 3007816556u},
        // (311*31 + 98)*23 + 97
        {"ab", 2, 1, 224094u},
        // bytes are unsigned: 311*23 + 255
        {"\xFF", 1, 1, 7408u},
        {"", 0, 1, 311u},
        {"abc", 0, 1, 311u},
        {"abc", -5, 0, 8697331u},
        {nullptr, 5, 1, 311u},
        {nullptr, -1, 0, 311u},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.want, bf_hash(c.text, c.len, c.caseSensitive));
    }
}

TEST(BFHash, AlignmentDoesNotMatter) {
    const char kText[] = "The quick brown fox jumps";
    unsigned long want = bf_hash(kText, sizeof kText - 1, 1);
    // The fixed alignment makes each offset from 0 to 7 a different position within an 8-byte
    // unit. The result may depend on the bytes alone, never on where they lie, or equal strings
    // would hash differently.
    alignas(8) char buf[64];
    for (int offset = 0; offset < 8; offset++) {
        std::memcpy(buf + offset, kText, sizeof kText);
        EXPECT_EQ(want, bf_hash(buf + offset, sizeof kText - 1, 1)) << offset;
    }
}

TEST(BFHash, StringHashCodeUsesFlag) {
    UtilStr s("abc");
    EXPECT_EQ(8720915u, s.HashCode(true));
    EXPECT_EQ(8697331u, s.HashCode(false));
    // An empty string has no bytes to mix in and returns the starting value.
    EXPECT_EQ(311u, UtilStr().HashCode(true));
}

}  // namespace

namespace {

// No 32-bit process can get a block this size: the string must stay as it was.
const long kHugeLen = 0x7FFE0000L;

TEST(UtilStr, NoBlockToBeHadLeavesStringAsItWas) {
    struct Edit {
        const char* name;
        // Takes a StrProbe rather than a UtilStr because some edits call Raw, which UtilStr does
        // not offer.
        void (*apply)(StrProbe&);
        const char* want;
    };
    // The reserve rows stay below 2^31 and fail when the block is requested. In the overflow rows
    // 5 + 0x7FFFFFFF already passes the limit, and the source "x" is far shorter than its stated
    // length. Clear is the exception to keeping the text: it ends up empty even though the room
    // could not be had.
    const Edit kEdits[] = {
        {"reserve", [](StrProbe& s) { s.Raw(nullptr, kHugeLen, false); }, "hello"},
        {"assign reserve", [](StrProbe& s) { s.Raw(nullptr, kHugeLen, true); }, "hello"},
        // lengths whose sum would pass 2^31 are refused before the source is read
        {"append overflow", [](StrProbe& s) { s.Append("x", 0x7FFFFFFFL); }, "hello"},
        {"replace reserve", [](StrProbe& s) { s.Replace(1, 1, nullptr, kHugeLen); }, "hello"},
        {"replace overflow", [](StrProbe& s) { s.Replace(5, 0, "x", 0x7FFFFFFFL); }, "hello"},
        {"clear", [](StrProbe& s) { s.Clear(kHugeLen); }, ""},
    };
    for (const Edit& e : kEdits) {
        // Both states matter: a shared string must not drop its reference to the old block before
        // the new one exists, or it would lose its text on failure.
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (shared ? " shared" : ""));
            StrProbe s("hello");
            StrProbe other;
            if (shared)
                other.Assign(s);
            e.apply(s);
            EXPECT_EQ(e.want, TextOf(s));
            // After a failed edit the pointer and length must still belong together and end at a
            // terminator.
            EXPECT_EQ(0, s.CStr()[s.Length()]);
            if (shared) {
                EXPECT_EQ("hello", TextOf(other));
            }
        }
    }
}

}  // namespace
