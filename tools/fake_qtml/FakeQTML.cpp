// The fake QuickTime.qts: records each call (see FakeQTML.h). Handles are blocks of
// its own whose first member is the master pointer, as the real library lays them out.
#include "FakeQTML.h"

#include <stdlib.h>
#include <string.h>

#define FQT_EXPORT extern "C" __declspec(dllexport)

namespace {

const int kMaxCalls = 512;
const int kMaxHandles = 64;

// One slot per handle. A disposed block keeps made set, so its handle is still recognised and its
// slot is not given out again until FQT_Reset.
struct Block {
    Ptr  master;     // the handle points here
    long size;
    long locks;
    bool made;
    bool disposed;
};

FQT_Call sCalls[kMaxCalls];
int sNumCalls;
Block sBlocks[kMaxHandles];
Point sOrigin;

FQT_Call* NewCall(long inEntry, Handle inHandle)
{
    // Takes the calls beyond kMaxCalls, so callers always get a record they can write to. These
    // calls are not counted and FQT_GetCall cannot return them.
    static FQT_Call sOverflow;
    FQT_Call* call = (sNumCalls < kMaxCalls) ? &sCalls[sNumCalls++] : &sOverflow;
    memset(call, 0, sizeof(*call));
    call->entry = inEntry;
    call->handle = inHandle;
    return call;
}

Block* Find(Handle inHandle)
{
    // Compares addresses without dereferencing the handle, so a null or foreign one simply yields
    // nullptr.
    for (Block& b : sBlocks)
        if (b.made && (Handle)&b.master == inHandle)
            return &b;
    return nullptr;
}

}  // namespace

FQT_EXPORT void HLock(Handle inHandle)
{
    NewCall(kFQT_HLock, inHandle);
    if (Block* b = Find(inHandle))
        ++b->locks;
}

FQT_EXPORT void HUnlock(Handle inHandle)
{
    NewCall(kFQT_HUnlock, inHandle);
    // The count has no floor: an unlock without a lock leaves -1, which FQT_HandleState then
    // reports.
    if (Block* b = Find(inHandle))
        --b->locks;
}

FQT_EXPORT long GetHandleSize(Handle inHandle)
{
    FQT_Call* call = NewCall(kFQT_GetHandleSize, inHandle);
    Block* b = Find(inHandle);
    call->result = (b != nullptr && !b->disposed) ? b->size : 0;
    return call->result;
}

FQT_EXPORT void DisposeHandle(Handle inHandle)
{
    NewCall(kFQT_DisposeHandle, inHandle);
    if (Block* b = Find(inHandle)) {
        // A second disposal is recorded as a call but does not free the memory again.
        if (!b->disposed)
            free(b->master);
        b->master = nullptr;
        b->disposed = true;
    }
}

FQT_EXPORT void MacSetPort(void* inPort)
{
    NewCall(kFQT_MacSetPort, nullptr)->port = inPort;
}

FQT_EXPORT void GlobalToLocal(Point* ioPoint)
{
    FQT_Call* call = NewCall(kFQT_GlobalToLocal, nullptr);
    // The call is recorded even for a null point, with in and out left zeroed by NewCall.
    if (ioPoint == nullptr)
        return;
    call->in = *ioPoint;
    // With the origin at h 100, v 50, a point at h 130, v 70 becomes h 30, v 20.
    ioPoint->h = (short)(ioPoint->h - sOrigin.h);
    ioPoint->v = (short)(ioPoint->v - sOrigin.v);
    call->out = *ioPoint;
}

FQT_EXPORT void FQT_Reset()
{
    sNumCalls = 0;
    sOrigin = Point();
    // Frees what is still live and clears every slot; handles given out earlier are unknown to
    // Find until their slot is used again.
    for (Block& b : sBlocks) {
        if (b.made && !b.disposed)
            free(b.master);
        b = Block();
    }
}

FQT_EXPORT int FQT_CallCount()
{
    return sNumCalls;
}

FQT_EXPORT bool FQT_GetCall(int inIndex, FQT_Call* outCall)
{
    if (inIndex < 0 || inIndex >= sNumCalls || outCall == nullptr)
        return false;
    *outCall = sCalls[inIndex];
    return true;
}

FQT_EXPORT void FQT_SetLocalOrigin(short inH, short inV)
{
    sOrigin.h = inH;
    sOrigin.v = inV;
}

FQT_EXPORT Handle FQT_NewHandle(const void* inData, long inSize)
{
    for (Block& b : sBlocks) {
        if (b.made)
            continue;
        // malloc(0) may return null, so at least one byte is requested and null can only mean that
        // memory ran out.
        b.master = (Ptr)malloc(inSize > 0 ? inSize : 1);
        if (b.master == nullptr)
            return nullptr;
        if (inData != nullptr && inSize > 0)
            memcpy(b.master, inData, inSize);
        b.size = inSize;
        b.locks = 0;
        b.made = true;
        b.disposed = false;
        return (Handle)&b.master;
    }
    // All kMaxHandles slots have been used, disposed ones included.
    return nullptr;
}

FQT_EXPORT bool FQT_HandleState(Handle inHandle, long* outLocks, bool* outDisposed)
{
    // Disposed handles are found too, so their lock count can be read after disposal; false means
    // the handle is not one of these blocks.
    Block* b = Find(inHandle);
    if (b == nullptr)
        return false;
    if (outLocks != nullptr)
        *outLocks = b->locks;
    if (outDisposed != nullptr)
        *outDisposed = b->disposed;
    return true;
}

FQT_EXPORT int FQT_LiveHandles()
{
    int n = 0;
    for (const Block& b : sBlocks)
        n += (b.made && !b.disposed) ? 1 : 0;
    return n;
}
