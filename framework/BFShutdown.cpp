#include "BFShutdown.h"

#include <cstdlib>

#include "BFConsole.h"
#include "BFObject.h"

// Not static: tests reach the registries through their own declarations, since the
// framework itself offers no way to register.
ShutdownEntry sShutdownEntryList[kBFMaxShutdownEntries];
long sNumShutdownObjects = 0;
void** sShutdownPtr[kBFMaxShutdownEntries];
long sNumShutdownPtrs = 0;

namespace {

BFShutdownChecker sBFShutdownChecker;

// The registries never hold more than their 32 entries; a count past that is not trusted.
long InUse(long inCount) {
    if (inCount < 0)
        return 0;
    return inCount > kBFMaxShutdownEntries ? kBFMaxShutdownEntries : inCount;
}

}  // namespace

void BFDeleteShutdownObjects() {
    for (long i = InUse(sNumShutdownObjects) - 1; i >= 0; i--) {
        ShutdownEntry& entry = sShutdownEntryList[i];
        if (entry.mObject)
            delete entry.mObject;
        if (entry.mObjectHandle)
            *entry.mObjectHandle = nullptr;
    }
    sNumShutdownObjects = 0;
    BFDeleteShutdownItems();
}

void BFDeleteShutdownItems() {
    for (long i = InUse(sNumShutdownPtrs) - 1; i >= 0; i--) {
        void** holder = sShutdownPtr[i];
        if (holder && *holder) {
            free(*holder);
            *holder = nullptr;
        }
    }
    sNumShutdownPtrs = 0;
}

BFShutdownChecker::~BFShutdownChecker() {
    if (mShutdownNeeded && sNumShutdownObjects > 0)
        bf_puts_proc(nullptr, 0, kBFPutsStdOut | kBFPutsConsole,
                     "******  BFObject::DeleteShutdownObjects() WAS NOT CALLED  ******");
}
