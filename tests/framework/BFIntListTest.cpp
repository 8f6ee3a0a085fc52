// The integer list: sorted and insertion-ordered holding of signed values and display modes.
#include <gtest/gtest.h>

#include <vector>

#include "BFIntList.h"

namespace {

std::vector<long> Values(const BFIntList& inList) {
    std::vector<long> out;
    for (int i = 1; i <= inList.Count(); i++)
        out.push_back(inList.Fetch(i));
    return out;
}

TEST(BFIntList, SortedKeepsIntegersInOrder) {
    BFIntList list(bf_Sorted);
    list.Add(5);
    list.Add(1);
    list.Add(3);
    EXPECT_EQ((std::vector<long>{1, 3, 5}), Values(list));
    EXPECT_EQ(3, list.Add(4));
    EXPECT_EQ(4, list.FindIndexOf(5));
    EXPECT_EQ(0, list.FindIndexOf(2));
}

// Display modes are kept as width << 16 | height.
const long k640x480 = (640L << 16) | 480, k800x600 = (800L << 16) | 600,
           k1280x720 = (1280L << 16) | 720, k1280x1024 = (1280L << 16) | 1024;

TEST(BFIntList, SortedOrderForSignedValuesAndDisplayModes) {
    struct Case {
        const char* what;
        std::vector<long> in;
        std::vector<long> want;
    };
    const Case kCases[] = {
        {"signed", {-7, 3, -1, 0}, {-7, -1, 0, 3}},
        {"display modes: width, then height",
         {k1280x1024, k640x480, k1280x720, k800x600},
         {k640x480, k800x600, k1280x720, k1280x1024}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BFIntList list(bf_Sorted);
        for (long v : c.in)
            list.Add(v);
        EXPECT_EQ(c.want, Values(list));
        for (size_t i = 0; i < c.want.size(); i++)
            EXPECT_EQ((int) i + 1, list.FindIndexOf(c.want[i])) << c.want[i];
    }
}

TEST(BFIntList, UnsortedKeepsInsertionOrder) {
    BFIntList list;
    EXPECT_EQ(1, list.Add(30));
    EXPECT_EQ(2, list.Add(-10));
    EXPECT_EQ(3, list.Add(20));
    list.Add(99, 1);
    EXPECT_EQ((std::vector<long>{30, 99, -10, 20}), Values(list));
    EXPECT_EQ(3, list.FindIndexOf(-10));
    EXPECT_EQ(0, list.Fetch(0));
    EXPECT_EQ(0, list.Fetch(5));
}

TEST(BFIntList, SwitchToSortedAndClear) {
    BFIntList list;
    for (long v : {9L, 2L, 5L})
        list.Add(v);
    list.SetListOrdering(bf_Sorted);
    EXPECT_EQ((std::vector<long>{2, 5, 9}), Values(list));
    EXPECT_EQ(2, list.Add(4));
    list.RemoveAll();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(1, list.Add(8));
    EXPECT_EQ(1, list.FindIndexOf(8));
}

}  // namespace
