// The pointer list: growth, indexing, insertion, sorted bisection and searching.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "XPtrList.h"

namespace {

// Turns a small number into a pointer-sized element. The tests only store and compare these values
// and never dereference them, so P(0) is simply null.
void* P(intptr_t inValue) {
    return (void*) inValue;
}

// Test-only view: capacity, mode and the calls the list makes on its subclass.
class ListProbe : public XPtrList {
public:
    explicit ListProbe(BFListOrder inOrder = bf_OrderImportant) : XPtrList(inOrder) {}

    long Capacity() const { return mDimElements; }
    BFListOrder Order() const { return mListOrder; }
    // Gives the 1-based position of the last element that sorts before inPtr, or 0 when there is
    // none.
    int PredIndex(void* inPtr) const { return FetchPredIndex(inPtr); }

    // Records each call instead of freeing anything, so a test can check how often it came and
    // with which positions.
    void destroyRange(int inFirst, int inLast) override { mRanges.push_back({inFirst, inLast}); }

    std::vector<std::pair<int, int>> mRanges;
};

// Reads through Fetch, which counts from 1 and leaves the list alone. operator[] counts from 0 and
// can extend it.
std::vector<intptr_t> Values(const XPtrList& inList) {
    std::vector<intptr_t> out;
    for (int i = 1; i <= inList.Count(); i++)
        out.push_back((intptr_t) inList.Fetch(i));
    return out;
}

TEST(XPtrList, StartsEmpty) {
    ListProbe list;
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.Capacity());
    EXPECT_EQ(nullptr, list.Fetch(1));
    EXPECT_EQ(0, list.FindIndexOf(nullptr));
    EXPECT_EQ(bf_OrderImportant, list.Order());
}

TEST(XPtrList, GrowsEightfoldPlusFourteen) {
    ListProbe list;
    struct Step {
        int count;         // elements after adding
        long wantCapacity;
    };
    // Each step adds to the same list. The counts 14 and 126 fill the buffer exactly and must not
    // grow it; one more element does: 14 * 8 + 14 = 126, then 126 * 8 + 14 = 1022.
    const Step kSteps[] = {{1, 14}, {14, 14}, {15, 126}, {126, 126}, {127, 1022}};
    int added = 0;
    for (const Step& s : kSteps) {
        while (added < s.count) {
            added++;
            EXPECT_EQ(added, list.Add(P(added)));
        }
        EXPECT_EQ(s.wantCapacity, list.Capacity()) << s.count;
    }
    // Each growth has to carry the old elements over, so all 127 are read back at the end.
    for (int i = 1; i <= added; i++)
        ASSERT_EQ(P(i), list.Fetch(i));
}

TEST(XPtrList, IndexingExtendsWithNulls) {
    ListProbe list;
    list[3] = P(42);
    EXPECT_EQ(4, list.Count());
    EXPECT_EQ(9, list.Capacity());  // index + 6
    EXPECT_EQ((std::vector<intptr_t>{0, 0, 0, 42}), Values(list));

    list[1] = P(7);  // inside the count: just the slot
    EXPECT_EQ(4, list.Count());
    EXPECT_EQ(P(7), list[1]);

    list[7] = P(8);  // 7 + 2 <= 9: no new buffer, nulls from the old count on
    EXPECT_EQ(8, list.Count());
    EXPECT_EQ(9, list.Capacity());
    EXPECT_EQ((std::vector<intptr_t>{0, 7, 0, 42, 0, 0, 0, 8}), Values(list));

    list[8] = P(9);  // 8 + 2 > 9: capacity 14
    EXPECT_EQ(14, list.Capacity());
    // Fetch(4) and list[3] name the same slot; its value must survive the move to the larger
    // buffer.
    EXPECT_EQ(P(42), list.Fetch(4));
}

TEST(XPtrList, NegativeIndexUsesSharedDummy) {
    ListProbe a, b;
    a.Add(P(1));
    a[-1] = P(99);
    EXPECT_EQ(1, a.Count());
    EXPECT_EQ(P(1), a.Fetch(1));
    EXPECT_EQ(P(99), b[-5]);  // one slot for all lists
    EXPECT_EQ(0, b.Count());
    // The slot is shared by all lists and outlives these two, so it is set back to null for
    // whatever uses it next.
    b[-1] = nullptr;
}

TEST(XPtrList, AddAtIndexClamps) {
    struct Case {
        long index;
        std::vector<intptr_t> want;
    };
    // The index says how many elements stay in front of the new one: 1 puts 9 after the first.
    // Past the count it means the end, below zero the front.
    const Case kCases[] = {
        {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}},
        {10, {1, 2, 3, 9}}, {-2, {9, 1, 2, 3}},
    };
    for (const Case& c : kCases) {
        // Sorted lists too: the indexed form applies no ordering rule.
        for (BFListOrder order : {bf_OrderImportant, bf_Sorted}) {
            ListProbe list(order);
            list.Add(P(1), 0);
            list.Add(P(2), 1);
            list.Add(P(3), 2);
            list.Add(P(9), c.index);
            EXPECT_EQ(c.want, Values(list)) << c.index;
        }
    }
}

TEST(XPtrList, FetchOutsideRangeIsNull) {
    ListProbe list;
    list.Add(P(5));
    list.Add(P(6));
    EXPECT_EQ(nullptr, list.Fetch(0));
    EXPECT_EQ(nullptr, list.Fetch(-1));
    // The buffer has room for 14 here, but the limit is the count of 2, not the capacity.
    EXPECT_EQ(nullptr, list.Fetch(3));
    EXPECT_EQ(P(6), list.Fetch(2));
}

TEST(XPtrList, FindIndexOfUnsorted) {
    ListProbe list;
    for (int i = 0; i < 120; i++)
        list.Add(P(1000 + i));
    list[3] = P(7);
    list[115] = P(7);   // among the last ten: found first
    list[50] = P(8);    // not among them: found from the front
    list[5] = P(9);
    list[7] = P(9);
    // P(7) sits at positions 4 and 116. With 120 elements the last ten are 111 to 120, so 116 wins
    // over the earlier duplicate.
    EXPECT_EQ(116, list.FindIndexOf(P(7)));
    EXPECT_EQ(51, list.FindIndexOf(P(8)));
    EXPECT_EQ(6, list.FindIndexOf(P(9)));
    EXPECT_EQ(120, list.FindIndexOf(P(1119)));
    EXPECT_EQ(1, list.FindIndexOf(P(1000)));
    EXPECT_EQ(0, list.FindIndexOf(P(5)));

    ListProbe small;
    small.Add(P(4));
    small.Add(P(5));
    small.Add(P(4));
    EXPECT_EQ(1, small.FindIndexOf(P(4)));  // short lists: from the front only
    EXPECT_EQ(2, small.FindIndexOf(P(5)));
}

TEST(XPtrList, RemoveAllCallsDestroyRangeOnce) {
    ListProbe empty;
    empty.RemoveAll();
    EXPECT_TRUE(empty.mRanges.empty());

    ListProbe list;
    list.Add(P(1));
    list.Add(P(2));
    list.Add(P(3));
    list.RemoveAll();
    ASSERT_EQ(1u, list.mRanges.size());
    // One call covers the whole list, with 1-based positions and both ends included.
    EXPECT_EQ(std::make_pair(1, 3), list.mRanges[0]);
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(14, list.Capacity());  // the buffer stays
    EXPECT_EQ(nullptr, list.Fetch(1));
}

TEST(XPtrList, SortedListInsertsInOrder) {
    ListProbe list(bf_Sorted);  // default comparator: by value, ascending
    struct Step {
        intptr_t value;
        int wantPos;
    };
    // Add returns the position where the value landed: 5 gives {5}, 1 goes before it, 3 between
    // them at 2, 4 after the 3 at position 3, 9 at the end, 0 at the front.
    const Step kSteps[] = {{5, 1}, {1, 1}, {3, 2}, {4, 3}, {9, 5}, {0, 1}};
    for (const Step& s : kSteps)
        EXPECT_EQ(s.wantPos, list.Add(P(s.value))) << s.value;
    EXPECT_EQ((std::vector<intptr_t>{0, 1, 3, 4, 5, 9}), Values(list));
    EXPECT_EQ(4, list.FindIndexOf(P(4)));
    EXPECT_EQ(0, list.FindIndexOf(P(2)));
    EXPECT_EQ(0, list.FindIndexOf(P(10)));
    EXPECT_EQ(0, list.PredIndex(P(-1)));
    EXPECT_EQ(6, list.PredIndex(P(10)));
    EXPECT_EQ(0, ListProbe(bf_Sorted).PredIndex(P(3)));
}

struct Item {
    int key;
};

// Orders items by key: equal keys compare equal though the pointers differ.
int ByItemKey(const void* inFirst, const void* inSecond, void*) {
    // The comparator gets the addresses of two slots, as with qsort, so one dereference yields the
    // stored Item pointer.
    const Item* a = *(Item* const*) inFirst;
    const Item* b = *(Item* const*) inSecond;
    // A positive result means the first element goes in front, the reverse of qsort's convention.
    // For keys 1 and 3 this gives 2, so 1 comes first and the order is ascending.
    return b->key - a->key;
}

TEST(XPtrList, EqualElementsNewcomerGoesFirst) {
    Item twos[4] = {{2}, {2}, {2}, {2}};
    Item one = {1}, three = {3}, strayTwo = {2};
    ListProbe list(bf_Sorted);
    // Set before the first Add, since the default comparator would order the items by address.
    list.SetCompareProc(ByItemKey, nullptr);
    list.Add(&one);
    list.Add(&three);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(2, list.Add(&twos[i]));
    EXPECT_EQ(2, list.Add(&twos[3]));

    // Order now: one, twos[3], twos[2], twos[1], twos[0], three.
    EXPECT_EQ(&twos[3], list.Fetch(2));
    EXPECT_EQ(&twos[0], list.Fetch(5));
    // Among the equals, the identical pointer is found; an equal stranger is not.
    EXPECT_EQ(5, list.FindIndexOf(&twos[0]));
    EXPECT_EQ(3, list.FindIndexOf(&twos[2]));
    // strayTwo compares equal to positions 2 to 5, but its address is at none of them.
    EXPECT_EQ(0, list.FindIndexOf(&strayTwo));
    EXPECT_EQ(6, list.FindIndexOf(&three));
}

TEST(XPtrList, SetListOrdering) {
    ListProbe withProc;
    for (intptr_t v : {4, 1, 3, 2})
        withProc.Add(P(v));
    withProc.SetListOrdering(bf_Sorted);
    EXPECT_EQ(bf_Sorted, withProc.Order());
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), Values(withProc));

    ListProbe noProc;
    noProc.SetCompareProc(nullptr, nullptr);  // unsorted: the mode stays
    EXPECT_EQ(bf_OrderImportant, noProc.Order());
    for (intptr_t v : {4, 1, 3})
        noProc.Add(P(v));
    // Sorting needs a comparator. Without one the request is ignored, and both mode and element
    // order stay as they were.
    noProc.SetListOrdering(bf_Sorted);
    EXPECT_EQ(bf_OrderImportant, noProc.Order());
    EXPECT_EQ((std::vector<intptr_t>{4, 1, 3}), Values(noProc));

    noProc.SetListOrdering(bf_OrderNotImportant);
    EXPECT_EQ(bf_OrderNotImportant, noProc.Order());
}

int Descending(const void* inFirst, const void* inSecond, void* ioCalls) {
    ++*(int*) ioCalls;
    // The larger value gives a positive result and so goes first.
    return (int) ((intptr_t) *(void* const*) inFirst - (intptr_t) *(void* const*) inSecond);
}

TEST(XPtrList, SetCompareProcResortsOrUnsorts) {
    int calls = 0;
    ListProbe list(bf_Sorted);
    for (intptr_t v : {4, 1, 3, 2})
        list.Add(P(v));
    list.SetCompareProc(Descending, &calls);
    EXPECT_GT(calls, 0);
    EXPECT_EQ((std::vector<intptr_t>{4, 3, 2, 1}), Values(list));
    EXPECT_EQ(2, list.Add(P(3)));  // in front of the equal 3

    calls = 0;
    // The count was reset just before, so a single comparison would show that the list had been
    // sorted again.
    list.SetCompareProc(Descending, &calls);  // unchanged: nothing happens
    EXPECT_EQ(0, calls);

    // A sorted list cannot keep its mode without a comparator, so it drops to bf_OrderNotImportant
    // and keeps its five elements.
    list.SetCompareProc(nullptr, nullptr);
    EXPECT_EQ(bf_OrderNotImportant, list.Order());
    EXPECT_EQ(6, list.Add(P(7)));  // appended
}

TEST(XPtrList, CopyHasItsOwnSlots) {
    XPtrList a(bf_Sorted);
    a.Add(P(3));
    a.Add(P(1));
    XPtrList b(a);
    // The 2 lands between 1 and 3, which shows that the copy took over the sorted mode along with
    // the elements.
    b.Add(P(2));
    EXPECT_EQ((std::vector<intptr_t>{1, 3}), Values(a));
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), Values(b));
    a = b;
    a.Add(P(0));
    EXPECT_EQ((std::vector<intptr_t>{0, 1, 2, 3}), Values(a));
    EXPECT_EQ(3, b.Count());
}

}  // namespace

namespace {

TEST(XPtrList, IndexNoSlotsCanHoldGoesToDummy) {
    ListProbe list;
    list.Add(P(1));
    // With four-byte pointers this is 0x1FFFFF00 * 4 = 0x7FFFFC00 bytes, which still fits a signed
    // 32-bit size.
    list[0x1FFFFF00L] = P(5);  // about 2 GB of slots: no such block
    // The largest 32-bit long: adding even 1 to this index would overflow.
    list[0x7FFFFFFFL] = P(6);
    EXPECT_EQ(1, list.Count());
    EXPECT_EQ(P(1), list.Fetch(1));
    // Both writes went to the shared slot, so the later value, 6, is what remains.
    EXPECT_EQ(P(6), list[-1]);
    list[-1] = nullptr;
}

}  // namespace
