// A list of signed 32-bit integers held in the slots of an XPtrList; the iTunes
// plug-in keeps its full-screen display modes in one (usually sorted).
#pragma once

#include "XPtrList.h"

class BFIntList {
public:
    BFIntList(BFListOrder inOrder = bf_OrderImportant);
    virtual ~BFIntList();

    int Add(long inNum) { return mInts.Add(ToSlot(inNum)); }          // 1-based position
    void Add(long inNum, long inIndex) { mInts.Add(ToSlot(inNum), inIndex); }
    int FindIndexOf(long inNum) const { return mInts.FindIndexOf(ToSlot(inNum)); }
    int Count() const { return mInts.Count(); }
    long Fetch(int inIndex) const { return FromSlot(mInts.Fetch(inIndex)); }  // 1-based, 0 outside
    void RemoveAll() { mInts.RemoveAll(); }
    void SetListOrdering(BFListOrder inOrder) { mInts.SetListOrdering(inOrder); }

    // Second integer minus the first (32-bit).
    static int SInt32Comparitor(const void* inFirst, const void* inSecond, void* inParam);

protected:
    static void* ToSlot(long inNum);
    static long FromSlot(const void* inSlotValue);

    XPtrList mInts;
};
