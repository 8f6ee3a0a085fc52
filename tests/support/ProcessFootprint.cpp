/*
 * Measures what the process holds by probing it directly: it borrows a TLS index, tries handle
 * values, walks the heaps and steps through the address space. Take gathers these into one
 * ProcessFootprint, and Text turns that into a line for a log.
 */
#include "ProcessFootprint.h"

#include <cstdio>

namespace {

// Frees the index at once, so measuring does not use up a slot itself.
DWORD NextTlsIndex()
{
    DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES)
        TlsFree(index);
    return index;
}

// Handle values are multiples of 4; one names an object when the kernel answers for it.
long CountOpenHandles()
{
    long count = 0;
    // Tries the values 4, 8 and so on up to 65536, which is 16384 times 4; handles above that are
    // not counted.
    for (long i = 1; i <= ProcessFootprint::kProbedHandles; i++) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>((ULONG_PTR)i * 4), &flags))
            count++;
    }
    return count;
}

void WalkHeaps(long* outBlocks, size_t* outBytes)
{
    *outBlocks = 0;
    *outBytes = 0;
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    // The call returns how many heaps exist, which may be more than the array holds.
    if (count > 256)
        count = 256;
    for (DWORD h = 0; h < count; h++) {
        if (!HeapLock(heaps[h]))
            continue;
        PROCESS_HEAP_ENTRY entry;
        // A null lpData makes HeapWalk start at the heap's first entry.
        entry.lpData = nullptr;
        while (HeapWalk(heaps[h], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                (*outBlocks)++;
                *outBytes += entry.cbData;
            }
        }
        HeapUnlock(heaps[h]);
    }
}

void SumCommitted(size_t* outPrivate, size_t* outImage)
{
    *outPrivate = 0;
    *outImage = 0;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const char* p = static_cast<const char*>(info.lpMinimumApplicationAddress);
    const char* end = static_cast<const char*>(info.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION mbi;
    while (p < end && VirtualQuery(p, &mbi, sizeof(mbi)) == sizeof(mbi)) {
        if (mbi.State == MEM_COMMIT) {
            // Committed memory of mapped files that are not modules goes into neither sum.
            if (mbi.Type == MEM_PRIVATE)
                *outPrivate += mbi.RegionSize;
            else if (mbi.Type == MEM_IMAGE)
                *outImage += mbi.RegionSize;
        }
        // Going on from the region's end counts each region once.
        p = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
    }
}

}  // namespace

ProcessFootprint ProcessFootprint::Take()
{
    ProcessFootprint f;
    f.nextTlsIndex = NextTlsIndex();
    f.openHandles = CountOpenHandles();
    WalkHeaps(&f.heapBlocks, &f.heapBytes);
    SumCommitted(&f.privateBytes, &f.imageBytes);
    return f;
}

std::string ProcessFootprint::Text() const
{
    char text[200];
    std::snprintf(text, sizeof(text), "tls %lu handles %ld heap %ld blocks / %lu bytes private %.1f MB image %.1f MB",
                  (unsigned long)nextTlsIndex, openHandles, heapBlocks, (unsigned long)heapBytes,
                  privateBytes / 1048576.0, imageBytes / 1048576.0);
    return text;
}
