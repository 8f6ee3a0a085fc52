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

TEST(BFIntList, SortsSignedValues) {
    BFIntList list(bf_Sorted);
    for (long v : {-7L, 3L, -1L, 0L})
        list.Add(v);
    EXPECT_EQ((std::vector<long>{-7, -1, 0, 3}), Values(list));
    EXPECT_EQ(1, list.FindIndexOf(-7));
}

TEST(BFIntList, DisplayModesSortByWidthThenHeight) {
    // width << 16 | height, as the display modes are kept
    const long k640x480 = (640L << 16) | 480, k800x600 = (800L << 16) | 600,
               k1280x1024 = (1280L << 16) | 1024, k1280x720 = (1280L << 16) | 720;
    BFIntList list(bf_Sorted);
    for (long v : {k1280x1024, k640x480, k1280x720, k800x600})
        list.Add(v);
    EXPECT_EQ((std::vector<long>{k640x480, k800x600, k1280x720, k1280x1024}), Values(list));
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
