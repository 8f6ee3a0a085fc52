/*
 * Stores pointers in one heap array and finds them by scanning or, in a sorted list, by bisection.
 * Insertions that find the array full grow it through Resize_Private(), which replaces mBuf, so
 * slot references handed out earlier become invalid. While the order is bf_Sorted, Add(void*) and
 * FindIndexOf() depend on the slots agreeing with mCompareProc; changing the comparator or
 * switching to sorted order therefore sorts again. Indexed writes and indexed inserts bypass that
 * order, and a caller using them on a sorted list must keep it itself.
 */
#include "XPtrList.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "BF.h"

namespace {
// Keeps (capacity + 1) slots within a 32-bit byte count.
const long kMaxElements = 0x1FFFFFF0L;
}  // namespace

// One slot for all lists: what is written here after a failed access can be read back by the next
// one, so its content means nothing.
void* XPtrList::sDummy = nullptr;

XPtrList::XPtrList(BFListOrder inOrder)
    : mBuf(nullptr),
      mDimElements(0),
      mNumElements(0),
      mCompareProc(PtrComparitor),
      mCompareProcParam(this),
      mListOrder(inOrder) {}

XPtrList::XPtrList(const XPtrList& inList) : XPtrList(inList.mListOrder) {
    *this = inList;
}

XPtrList& XPtrList::operator=(const XPtrList& inList) {
    if (&inList == this)
        return *this;
    // Emptied first, so that Resize_Private() does not copy old slots that are about to be
    // overwritten.
    mNumElements = 0;
    if (inList.mNumElements > mDimElements && !Resize_Private(inList.mNumElements))
        return *this;  // no memory: left empty
    if (inList.mNumElements > 0)
        std::memcpy(mBuf, inList.mBuf, inList.mNumElements * sizeof(void*));
    mNumElements = inList.mNumElements;
    mCompareProc = inList.mCompareProc;
    // The default comparator's parameter is the list itself.
    mCompareProcParam = (inList.mCompareProcParam == &inList) ? this : inList.mCompareProcParam;
    mListOrder = inList.mListOrder;
    return *this;
}

// A subclass's destroyRange() is no longer reachable from here, so a subclass that owns its values
// has to call RemoveAll() in its own destructor.
XPtrList::~XPtrList() {
    std::free(mBuf);
}

bool XPtrList::Resize_Private(long inDimElements) {
    // Refuses to shrink below the elements in use. On any failure the old array stays in place and
    // valid.
    if (inDimElements < mNumElements || inDimElements > kMaxElements)
        return false;
    void** newBuf = (void**) bf_malloc((inDimElements + 1) * sizeof(void*));
    if (!newBuf)
        return false;
    if (mNumElements > 0)
        std::memcpy(newBuf, mBuf, mNumElements * sizeof(void*));
    std::free(mBuf);
    mBuf = newBuf;
    mDimElements = inDimElements;
    return true;
}

void* XPtrList::Fetch(int inIndex) const {
    if (inIndex < 1 || inIndex > mNumElements)
        return nullptr;
    return mBuf[inIndex - 1];
}

void*& XPtrList::operator[](long inIndex) {
    if (inIndex < 0)
        return sDummy;
    if (inIndex >= mNumElements) {
        if (inIndex > kMaxElements - 6)
            return sDummy;
        // Grows with a few slots to spare: index 0 on a new list gives capacity 6, which lasts
        // through index 4, and index 5 then asks for 11.
        if (inIndex + 2 > mDimElements && !Resize_Private(inIndex + 6))
            return sDummy;  // no memory: the write goes nowhere
        for (long k = mNumElements; k <= inIndex; k++)
            mBuf[k] = nullptr;
        mNumElements = inIndex + 1;
    }
    return mBuf[inIndex];
}

bool XPtrList::Insert_Private(void* inPtr, long inIndex) {
    if (inIndex < 0)
        inIndex = 0;
    if (inIndex > mNumElements)
        inIndex = mNumElements;
    if (mNumElements >= mDimElements) {
        // Growth is steep to keep reallocations rare: 0, 14, 126, 1022 and so on. The test before
        // the multiplication prevents overflow, and a list already at the limit fails on the next
        // line.
        long newDim = mDimElements > (kMaxElements - 14) / 8 ? kMaxElements : 8 * mDimElements + 14;
        if (newDim <= mNumElements || !Resize_Private(newDim))
            return false;
    }
    std::memmove(mBuf + inIndex + 1, mBuf + inIndex, (mNumElements - inIndex) * sizeof(void*));
    mBuf[inIndex] = inPtr;
    mNumElements++;
    return true;
}

void XPtrList::Add(void* inPtr, long inIndex) {
    Insert_Private(inPtr, inIndex);
}

int XPtrList::Add(void* inPtr) {
    long index;
    if (mListOrder == bf_Sorted) {
        // The position found lies before any equal elements, so a newly added equal goes in front
        // of the older ones.
        index = FetchPredIndex(inPtr);
    } else if (mNumElements < mDimElements) {
        mBuf[mNumElements++] = inPtr;
        return (int) mNumElements;
    } else {
        index = mNumElements;
    }
    // 0 means the value was not stored, as real positions start at 1.
    return Insert_Private(inPtr, index) ? (int) (index + 1) : 0;
}

int XPtrList::FetchPredIndex(const void* inPtr) const {
    if (mNumElements <= 0)
        return 0;
    if (!mCompareProc)
        return (int) mNumElements;
    const void* value = inPtr;
    long lo = 0, hi = mNumElements - 1, mid = 0;
    int result = 0;
    // A negative result means the probed element belongs before inPtr. For 20 in {10, 20, 30},
    // slot 1 compares equal and moves hi to 0, then slot 0 is smaller, so the answer is 0 + 1 = 1.
    // Going left on equality is what finds the first of several equals.
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        result = mCompareProc(&value, &mBuf[mid], mCompareProcParam);
        if (result < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return (int) (result < 0 ? mid + 1 : mid);
}

int XPtrList::FindIndexOf(void* inPtr) const {
    if (mListOrder == bf_Sorted && mCompareProc) {
        const void* value = inPtr;
        // Different pointers may compare equal, so the whole run of equals is walked until the
        // identical one turns up or the run ends.
        for (long k = FetchPredIndex(inPtr); k < mNumElements; k++) {
            if (mCompareProc(&value, &mBuf[k], mCompareProcParam) != 0)
                return 0;
            if (mBuf[k] == inPtr)
                return (int) (k + 1);
        }
        return 0;
    }
    // Long lists: what was appended last is most often looked for.
    if (mNumElements > 100) {
        // With duplicates this can return a later position than the full scan would: in 200
        // elements, a value in slots 5 and 195 gives 196.
        for (long k = mNumElements - 10; k < mNumElements; k++) {
            if (mBuf[k] == inPtr)
                return (int) (k + 1);
        }
    }
    for (long k = 0; k < mNumElements; k++) {
        if (mBuf[k] == inPtr)
            return (int) (k + 1);
    }
    return 0;
}

void XPtrList::RemoveAll() {
    if (mNumElements > 0) {
        // Called while the count still stands, so an override can reach the elements through
        // Fetch().
        destroyRange(1, (int) mNumElements);
        mNumElements = 0;
    }
}

void XPtrList::SetListOrdering(BFListOrder inOrder) {
    if (inOrder == bf_Sorted && !mCompareProc) {
        // Without a comparator there is nothing to sort by; the slots stay as they are.
        mListOrder = bf_OrderImportant;
        return;
    }
    mListOrder = inOrder;
    if (inOrder == bf_Sorted)
        bf_qsort(mBuf, mNumElements, sizeof(void*), mCompareProc, mCompareProcParam);
}

void XPtrList::SetCompareProc(BFCompareProc inProc, void* inParam) {
    if (inProc == mCompareProc && inParam == mCompareProcParam)
        return;
    mCompareProc = inProc;
    mCompareProcParam = inParam;
    // The old order means nothing under a new comparator, and bisection would miss elements until
    // the list is sorted again.
    if (mListOrder == bf_Sorted) {
        if (!inProc)
            mListOrder = bf_OrderNotImportant;
        else
            bf_qsort(mBuf, mNumElements, sizeof(void*), mCompareProc, mCompareProcParam);
    }
}

void XPtrList::destroyElement(int) {}

void XPtrList::destroyRange(int, int) {}

int XPtrList::PtrComparitor(const void* inFirst, const void* inSecond, void*) {
    uintptr_t a = (uintptr_t) *(void* const*) inFirst;
    uintptr_t b = (uintptr_t) *(void* const*) inSecond;
    // Second minus first makes the list ascend by address: 0x1000 against 0x3000 gives a positive
    // 0x2000, so the first belongs before the second.
    return (int) (int32_t) (uint32_t) (b - a);
}
