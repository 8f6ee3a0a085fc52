// Counts the heap allocations a loaded DLL makes, by swapping its imports of the C
// library's and the system's allocators for counting wrappers. The statically linked
// C++ runtime inside the DLL allocates through the same imports, so operator new is
// counted too.
#pragma once

#include <windows.h>

class AllocCounter {
public:
    // Swaps the imports of inModule; false when it imports none of the allocators.
    bool Attach(HMODULE inModule);
    // Puts the original functions back.
    void Detach();

    static long Count();
    static void Reset();

private:
    HMODULE mModule = nullptr;
};
