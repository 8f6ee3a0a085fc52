// What a process holds right now, measured with calls that answer under Wine 8 (where the
// handle count, the GUI resource counts and the private-bytes counter all read 0). The
// endurance suites take one before and after many load/unload cycles of a plug-in.
#pragma once

#include <windows.h>

#include <string>

struct ProcessFootprint {
    DWORD  nextTlsIndex;    // the index TlsAlloc hands out next
    long   openHandles;     // handle values below kProbedHandles that name an object
    long   heapBlocks;      // busy blocks over every heap of the process
    size_t heapBytes;       // their sizes
    size_t privateBytes;    // committed private memory (heaps, stacks, VirtualAlloc)
    size_t imageBytes;      // committed memory of mapped modules

    static const long kProbedHandles = 16384;

    static ProcessFootprint Take();
    // "tls 5 handles 120 heap 812 blocks / 301234 bytes private 5.1 MB image 30.2 MB".
    std::string Text() const;
};
