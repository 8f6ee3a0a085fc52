// Process-wide registries of framework objects and heap blocks to release when the
// player tells the plug-in to clean up (the iTunes entry point's clean-up message).
// The static checker warns at module unload about objects that were never deleted.
#pragma once

class BFObject;

// One registered object and the pointer to clear when it is deleted (either may be null).
struct ShutdownEntry {
    BFObject* mObject;
    void** mObjectHandle;
};

const long kBFMaxShutdownEntries = 32;

// Deletes the registered objects, last registered first, clearing their handles;
// then BFDeleteShutdownItems. Player's thread only.
void BFDeleteShutdownObjects();

// Frees the registered heap blocks (C allocator), last registered first, nulling
// the pointers that held them.
void BFDeleteShutdownItems();

class BFShutdownChecker {
public:
    BFShutdownChecker() : mShutdownNeeded(false) {}
    // Warns on standard output and the console when mShutdownNeeded is set and
    // objects are still registered.
    virtual ~BFShutdownChecker();

    bool mShutdownNeeded;
};
