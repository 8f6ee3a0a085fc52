// Growable list of pointer-sized values, kept in insertion order or sorted by a
// comparator (bisection for inserts and lookups). The list never owns what its values
// point to; a subclass that does implements destroyElement/destroyRange.
#pragma once

#include "BF.h"
#include "BFObject.h"

typedef unsigned char BFListOrder;
enum : unsigned char {
    bf_OrderImportant    = 1,   // elements keep the order they were added in
    bf_OrderNotImportant = 2,
    bf_Sorted            = 3    // kept sorted by the comparator
};

class XPtrList : public BFObject {
public:
    XPtrList(BFListOrder inOrder = bf_OrderImportant);
    XPtrList(const XPtrList& inList);              // copies the slots, not what they point to
    XPtrList& operator=(const XPtrList& inList);
    virtual ~XPtrList();                           // frees the slots only

    int Count() const { return (int) mNumElements; }

    // 1-based; null outside 1..Count().
    void* Fetch(int inIndex) const;

    // 0-based slot reference; an index at or past Count() extends the list with nulls,
    // a negative index gives a shared dummy slot.
    void*& operator[](long inIndex);

    // Inserts before the element at the 0-based index (clamped to 0..Count()); no
    // ordering rule is applied.
    void Add(void* inPtr, long inIndex);

    // Appends, or inserts in order when sorted; returns the new 1-based position.
    int Add(void* inPtr);

    // 1-based position of the identical value, or 0.
    int FindIndexOf(void* inPtr) const;

    // Calls destroyRange(1, Count()) when there are elements; keeps the buffer.
    void RemoveAll();

    virtual void SetListOrdering(BFListOrder inOrder);
    void SetCompareProc(BFCompareProc inProc, void* inParam);

    virtual void destroyElement(int inIndex);
    virtual void destroyRange(int inFirst, int inLast);

protected:
    // 0-based index of the first element that does not belong before inPtr.
    int FetchPredIndex(const void* inPtr) const;

    // Second slot's value minus the first's (32-bit).
    static int PtrComparitor(const void* inFirst, const void* inSecond, void* inParam);

    bool Resize_Private(long inDimElements);    // false when the heap is exhausted
    bool Insert_Private(void* inPtr, long inIndex);

    void** mBuf;                 // mDimElements + 1 slots once allocated
    long mDimElements;
    long mNumElements;
    BFCompareProc mCompareProc;  // called with slot addresses
    void* mCompareProcParam;
    BFListOrder mListOrder;

    static void* sDummy;
};
