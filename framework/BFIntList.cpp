/*
 * Packs integers into pointer-sized slots and unpacks them again for reading and comparing, so no
 * heap block is needed per integer.
 */
#include "BFIntList.h"

#include <cstdint>

BFIntList::BFIntList(BFListOrder inOrder) : mInts(inOrder) {
    mInts.SetCompareProc(SInt32Comparitor, nullptr);
}

BFIntList::~BFIntList() {}

void* BFIntList::ToSlot(long inNum) {
    return (void*) (intptr_t) inNum;
}

long BFIntList::FromSlot(const void* inSlotValue) {
    return (long) (int32_t) (intptr_t) inSlotValue;
}

int BFIntList::SInt32Comparitor(const void* inFirst, const void* inSecond, void*) {
    uint32_t a = (uint32_t) FromSlot(*(void* const*) inFirst);
    uint32_t b = (uint32_t) FromSlot(*(void* const*) inSecond);
    // First 3, second 5 gives 2: positive, so 3 goes first.
    return (int) (int32_t) (b - a);
}
