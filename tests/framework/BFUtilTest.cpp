// The bf_ utilities: the integer parser, the heap sort with its tie rule, swap and clear.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BF.h"

namespace {

// ------------------------------------------------------------ bf_atoi

TEST(BFAtoi, ParsesDecimalAndHexTail) {
    struct Case {
        const char* text;
        long len;
        long want;
    };
    const Case kCases[] = {
        {"-42", -1, -42},
        {"12abc", 5, 12},
        {"0x1F", 4, 31},
        {"0x1F ", 5, 496},          // the space is a zero digit
        {"   ", -1, 0},
        {"   ", 3, 0},
        {"+7", -1, 7},
        {" \t\n\r-13", -1, -13},
        {"0xff", 4, 255},
        {"0xzz", 4, 0},
        {"x1", 2, 1},               // no decimal digits, then the hexadecimal tail
        {"0xFFFFFFFF", 10, -1},     // wraps in 32 bits
        {"4294967297", -1, 1},
        {"-2147483648", -1, LONG_MIN},
        {"2147483648", -1, LONG_MIN},
        {"12", 1, 1},
        {"123", 0, 0},
        {"\0\0" "5", 3, 5},         // zero bytes inside the length are skipped
        {"-", -1, 0},
        {"- 5", -1, 0},
        {"--5", -1, 0},
        {"\xA0" "5", -1, 0},        // only bytes 0 to 32 are blanks
        // A terminated text has no hexadecimal tail: the x ends the number.
        {"0x1F", -1, 0},
        {"12x5", -1, 12},
        {"7x", -1, 7},
        {"7x", 2, 7},
        {nullptr, -1, 0},
        {nullptr, 4, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " + std::to_string(c.len));
        EXPECT_EQ(c.want, bf_atoi(c.text, c.len));
    }
}

TEST(BFAtoi, CountedTextStopsAtLength) {
    // The bytes after the length are never looked at.
    const char kText[] = {'1', '2', '3', '4'};
    EXPECT_EQ(12, bf_atoi(kText, 2));
    const char kHex[] = {'0', 'x', 'a', 'b', '9'};
    EXPECT_EQ(0xab, bf_atoi(kHex, 4));
}

// ------------------------------------------------------------ bf_qsort

int AscendingInts(const void* inFirst, const void* inSecond, void*) {
    return *(const int*) inSecond - *(const int*) inFirst;
}

TEST(BFQsort, SortsIntsAscending) {
    struct Case {
        std::vector<int> in;
        std::vector<int> want;
    };
    const Case kCases[] = {
        {{5, 1, 3}, {1, 3, 5}},
        {{2, 1}, {1, 2}},
        {{1, 2}, {1, 2}},
        {{3, 1, 2}, {1, 2, 3}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}},
        {{4, -2, 4, 0, -2, 7, 4}, {-2, -2, 0, 4, 4, 4, 7}},
        {{1, 1, 1, 1}, {1, 1, 1, 1}},
    };
    for (const Case& c : kCases) {
        std::vector<int> v = c.in;
        bf_qsort(v.data(), (long) v.size(), sizeof(int), AscendingInts, nullptr);
        EXPECT_EQ(c.want, v);
    }
}

struct Tagged {
    int key;
    char tag;
};

int ByKey(const void* inFirst, const void* inSecond, void* ioCalls) {
    if (ioCalls)
        ++*(int*) ioCalls;
    return ((const Tagged*) inSecond)->key - ((const Tagged*) inFirst)->key;
}

TEST(BFQsort, TiesPickRightChildAndSwapEqualParent) {
    // Worked through by hand: heap built from l = 3 then l = 1, then three extractions;
    // every comparison is a tie, so every sift picks the right child and exchanges.
    Tagged v[] = {{1, 'A'}, {1, 'B'}, {1, 'C'}, {1, 'D'}};
    bf_qsort(v, 4, sizeof(Tagged), ByKey, nullptr);
    std::string order;
    for (const Tagged& t : v)
        order += t.tag;
    EXPECT_EQ("BDAC", order);
}

TEST(BFQsort, MovesWholeElementsOfEverySize) {
    // Records of 2, 4, 8 (word moves) and 3, 12 bytes (byte-wise swap) carry payload bytes.
    for (size_t size : {2u, 3u, 4u, 8u, 12u}) {
        SCOPED_TRACE(size);
        const unsigned char kKeys[] = {7, 3, 9, 1, 5, 3};
        const size_t n = sizeof kKeys;
        std::vector<unsigned char> buf(n * size);
        for (size_t i = 0; i < n; i++)
            for (size_t b = 0; b < size; b++)
                buf[i * size + b] = (unsigned char) (b == 0 ? kKeys[i] : kKeys[i] * 10 + b);
        auto byFirstByte = [](const void* a, const void* b, void*) {
            return *(const unsigned char*) b - *(const unsigned char*) a;
        };
        bf_qsort(buf.data(), (long) n, (long) size, byFirstByte, nullptr);
        const unsigned char kWant[] = {1, 3, 3, 5, 7, 9};
        for (size_t i = 0; i < n; i++) {
            EXPECT_EQ(kWant[i], buf[i * size]);
            for (size_t b = 1; b < size; b++)
                EXPECT_EQ(kWant[i] * 10 + b, buf[i * size + b]);
        }
    }
}

TEST(BFQsort, NothingToDo) {
    struct Case {
        long n;
        long size;
        bool withProc;
    };
    const Case kCases[] = {{1, sizeof(Tagged), true}, {0, sizeof(Tagged), true},
                           {-3, sizeof(Tagged), true}, {3, sizeof(Tagged), false},
                           {3, 0, true}, {3, -8, true}};
    for (const Case& c : kCases) {
        Tagged v[] = {{3, 'x'}, {2, 'y'}, {1, 'z'}};
        int calls = 0;
        bf_qsort(v, c.n, c.size, c.withProc ? ByKey : nullptr, &calls);
        EXPECT_EQ(0, calls);
        EXPECT_EQ(3, v[0].key);
        EXPECT_EQ(2, v[1].key);
        EXPECT_EQ(1, v[2].key);
    }
}

TEST(BFQsort, PassesParameter) {
    Tagged v[] = {{2, 'a'}, {1, 'b'}};
    int calls = 0;
    bf_qsort(v, 2, sizeof(Tagged), ByKey, &calls);
    // Two elements: one sift from l = 1 compares element 1 with element 2 (2 belongs
    // after 1: negative, stop); then the exchange ends the sort.
    EXPECT_EQ(1, calls);
    EXPECT_EQ('b', v[0].tag);
}

// ------------------------------------------------------------ bf_swap, bf_bzero

TEST(BFSwap, ExchangesExactlyTheBlocks) {
    for (int offset : {0, 1, 2, 3}) {
        for (long n : {0L, 1L, 3L, 4L, 5L, 7L, 8L, 9L, 12L, 17L}) {
            SCOPED_TRACE(std::to_string(offset) + "/" + std::to_string(n));
            alignas(8) unsigned char a[40], b[40];
            for (int i = 0; i < 40; i++) {
                a[i] = (unsigned char) i;
                b[i] = (unsigned char) (100 + i);
            }
            bf_swap(a + offset, b + offset, n);
            for (int i = 0; i < 40; i++) {
                bool inside = i >= offset && i < offset + n;
                EXPECT_EQ(inside ? 100 + i : i, a[i]) << i;
                EXPECT_EQ(inside ? i : 100 + i, b[i]) << i;
            }
        }
    }
    // One aligned, one not.
    alignas(4) unsigned char a[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    alignas(4) unsigned char b[12] = {0};
    bf_swap(a, b + 1, 9);
    const unsigned char kWantB[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0};
    EXPECT_EQ(0, std::memcmp(b, kWantB, 12));
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(10, a[9]);
}

TEST(BFBzero, ClearsExactlyTheRange) {
    for (int offset = 0; offset < 4; offset++) {
        for (long n = -1; n < 12; n++) {
            alignas(8) unsigned char buf[24];
            std::memset(buf, 0xAA, sizeof buf);
            bf_bzero(buf + offset, n);
            for (int i = 0; i < 24; i++) {
                bool inside = i >= offset && i < offset + n;
                EXPECT_EQ(inside ? 0 : 0xAA, buf[i]) << offset << "/" << n << " at " << i;
            }
        }
    }
}

}  // namespace
