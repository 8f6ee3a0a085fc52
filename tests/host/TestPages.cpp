/*
 * Allocates one block of read-write pages, then changes the protection of those that want another.
 * A failure leaves mOk false, and the destructor still frees the block.
 */
#include "TestPages.h"

TestPages::TestPages(std::initializer_list<DWORD> inProtections)
    : mBase(nullptr), mPageSize(0), mOk(false)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    mPageSize = info.dwPageSize;
    mBase = static_cast<char*>(VirtualAlloc(nullptr, inProtections.size() * (size_t)mPageSize,
                                            MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    mOk = mBase != nullptr;
    int i = 0;
    for (DWORD protect : inProtections) {
        DWORD old;
        // Page needs a valid mBase, and after one failure the remaining pages are left as they
        // are.
        if (mOk && protect != PAGE_READWRITE)
            mOk = VirtualProtect(Page(i), mPageSize, protect, &old) != 0;
        ++i;
    }
}

TestPages::~TestPages()
{
    // MEM_RELEASE requires a size of 0 and frees the whole block.
    if (mBase != nullptr)
        VirtualFree(mBase, 0, MEM_RELEASE);
}
