// Whether memory an engine hands over can be read or written, asked of the system
// (VirtualQuery) before the host touches it, so that a wrong pointer from the engine
// becomes an error answer instead of a fault in the player's process. Used for the
// engine's call-back records and its description record. Memory inside the calling
// thread's own stack is known to be usable without asking. Allocates nothing.
#pragma once

class BFMemoryProbe {
public:
    // Every byte of [inAddr, inAddr + inSize) is committed and readable (writable).
    // A null address or a range that wraps around is neither; a size of 0 is both.
    static bool CanRead(const void* inAddr, unsigned long inSize);
    static bool CanWrite(const void* inAddr, unsigned long inSize);

    // The length of the zero-terminated text at inText, looking at no more than
    // inMax bytes and at no byte that cannot be read: it ends at its terminator, at
    // inMax, or where readable memory ends, whichever comes first.
    static long TextLength(const char* inText, long inMax);

    // While one exists, regions already found accessible are not asked about again:
    // a call-back's record and the arrays it points to usually share one region, and
    // each question costs a system call. Lives for one call-back, during which the
    // engine waits on the host and cannot change its memory; player thread only. A
    // scope that begins or ends forgets everything.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};
