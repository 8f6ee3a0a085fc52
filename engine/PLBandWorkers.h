// Threads of one engine instance that draw a frame in bands of rows beside the player's
// thread: one per core the process may use (the player's thread is one of them). Made
// with the instance and ended by its release, never inside DllMain, where waiting for a
// thread's exit would hold up the loader lock it needs. Run returns when every band is
// done, so the host still sees one thread making every call.
#pragma once

#include <windows.h>

class PLBandWorkers {
public:
    // Draws band inBand; inWorker (0 to Workers() - 1) tells apart the buffers a band may
    // use, since no two bands run on one worker at the same time.
    typedef void (*BandProc)(void* inContext, long inBand, int inWorker);

    // More gains little: the bands then wait on memory rather than on the cores.
    static constexpr int kMaxWorkers = 16;
    // Band numbers of one run; more are drawn on the calling thread alone.
    static constexpr long kMaxBands = 0xFFFF;

    PLBandWorkers();
    ~PLBandWorkers();

    // Starts the helper threads for inWorkers workers in all (fewer when the system makes
    // fewer threads; none for 1). Call once.
    void Start(int inWorkers);
    // Ends the helpers and waits until they are gone.
    void Stop();

    int Workers() const { return mHelpers + 1; }

    // Runs inProc for bands 0 to inBands - 1 on the calling thread and on up to
    // inHelpers helpers, and returns when all are done. Allocates nothing.
    void Run(BandProc inProc, void* inContext, long inBands, int inHelpers);

    // Wakes up to inHelpers helpers ahead of a Run soon to come, so that they are up by
    // then rather than woken by it.
    void Wake(int inHelpers);

    // The cores the process may run on (its affinity mask), at least 1.
    static int UsableCores();

private:
    PLBandWorkers(const PLBandWorkers&) = delete;
    PLBandWorkers& operator=(const PLBandWorkers&) = delete;

    // Where one thread sleeps until it is given a run (a helper) or until the bands are
    // done (the caller). One sleeper per gate, so a wake never queues on a shared lock.
    // (Not aligned to cache lines: instances come from malloc, which aligns to 8 bytes.)
    struct Gate {
        SRWLOCK            lock;
        CONDITION_VARIABLE wake;
        volatile LONG      round;      // the run this helper is to join
        bool               sleeping;   // the caller waits here for the bands
    };
    struct Helper {
        PLBandWorkers* owner;
        int            worker;    // 1 to mHelpers
        HMODULE        library;   // the helper's own reference to this library
    };

    static DWORD WINAPI HelperMain(void* inHelper);
    void Serve(int inWorker);
    void Open(int inWorker, LONG inRound);
    void Begin(BandProc inProc, void* inContext, long inBands, int inHelpers);
    void TakeBands(int inWorker, LONG inRound);

    Gate           mGate[kMaxWorkers];   // 0: the caller's; 1 to mHelpers: the helpers'
    HANDLE         mThreads[kMaxWorkers];
    Helper         mHelper[kMaxWorkers];
    int            mHelpers;
    volatile LONG  mQuit;
    // The run being drawn: its number, what to call, how many bands, and the ticket
    // (the run's number in the upper half, the next band in the lower) from which bands
    // are taken, so that a helper late for one run never takes a band of the next.
    LONG           mRound;
    int            mActive;        // helpers 1 to mActive take part
    BandProc       mProc;
    void*          mContext;
    long           mBands;
    volatile LONG  mTicket;
    volatile LONG  mBandsDone;
};
