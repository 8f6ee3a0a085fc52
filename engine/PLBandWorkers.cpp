#include "PLBandWorkers.h"

#include <intrin.h>

namespace {

// The helpers' stacks: the bands use little, and two instances' helpers should not take
// much of a 32-bit process's address space.
const SIZE_T kHelperStack = 256 * 1024;

// How long a helper done with its bands looks out for the next run before it sleeps (a
// frame in more than one pass starts the next within microseconds, and waking a
// sleeping thread costs tens of them), and how long the caller looks out for the last
// bands (a band takes well under a millisecond). Counted in pauses, about 35 ns each on
// this machine's processors and fewer on some, not on a clock: a clock costs a system
// call here, and a host (or a test) may have its own under the engine.
const int kHelperSpins = 4096;
const int kCallerSpins = 32768;

// Spins until *inWord differs from inValue (true) or inSpins pauses have passed (false).
bool SpinWhileEqual(volatile LONG* inWord, LONG inValue, int inSpins)
{
    for (int i = 0; i < inSpins; ++i) {
        if (*inWord != inValue)
            return true;
        _mm_pause();
    }
    return *inWord != inValue;
}

}  // namespace

PLBandWorkers::PLBandWorkers()
    : mGate(), mThreads(), mHelper(), mHelpers(0), mQuit(0), mRound(0), mActive(0), mProc(nullptr),
      mContext(nullptr), mBands(0), mTicket(0), mBandsDone(0)
{
    for (Gate& gate : mGate) {
        InitializeSRWLock(&gate.lock);
        InitializeConditionVariable(&gate.wake);
        gate.round = 0;
        gate.sleeping = false;
    }
}

PLBandWorkers::~PLBandWorkers()
{
    Stop();
}

int PLBandWorkers::UsableCores()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    int cores = 0;
    for (; process != 0; process &= process - 1)
        ++cores;
    return cores;
}

void PLBandWorkers::Start(int inWorkers)
{
    if (inWorkers > kMaxWorkers)
        inWorkers = kMaxWorkers;
    while (mHelpers + 1 < inWorkers) {
        // Each helper holds the library loaded and lets go of it as it ends: a host that
        // frees the library without releasing the instance leaves the helpers asleep in
        // code that is still there.
        HMODULE library = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                reinterpret_cast<LPCWSTR>(&PLBandWorkers::HelperMain), &library))
            break;
        Helper& helper = mHelper[mHelpers];
        helper.owner = this;
        helper.worker = mHelpers + 1;
        helper.library = library;
        HANDLE thread = CreateThread(nullptr, kHelperStack, HelperMain, &helper, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                     nullptr);
        if (thread == nullptr) {
            FreeLibrary(library);
            break;   // fewer helpers; the bands are shared among those there are
        }
        mThreads[mHelpers++] = thread;
    }
}

void PLBandWorkers::Stop()
{
    if (mHelpers == 0)
        return;
    InterlockedExchange(&mQuit, 1);
    for (int i = 1; i <= mHelpers; ++i)
        Open(i, mRound + 1);
    WaitForMultipleObjects((DWORD)mHelpers, mThreads, TRUE, INFINITE);
    for (int i = 0; i < mHelpers; ++i)
        CloseHandle(mThreads[i]);
    mHelpers = 0;
    mQuit = 0;
}

DWORD WINAPI PLBandWorkers::HelperMain(void* inHelper)
{
    Helper* helper = static_cast<Helper*>(inHelper);
    HMODULE library = helper->library;
    helper->owner->Serve(helper->worker);
    FreeLibraryAndExitThread(library, 0);   // the library may go with this reference
    return 0;
}

// Hands helper inWorker run inRound and wakes it should it sleep.
void PLBandWorkers::Open(int inWorker, LONG inRound)
{
    Gate& gate = mGate[inWorker];
    AcquireSRWLockExclusive(&gate.lock);
    bool later = inRound - gate.round > 0;   // a helper late for a run never undoes the next
    if (later)
        gate.round = inRound;
    ReleaseSRWLockExclusive(&gate.lock);
    if (later)
        WakeConditionVariable(&gate.wake);
}

void PLBandWorkers::Serve(int inWorker)
{
    Gate& gate = mGate[inWorker];
    LONG seen = 0;
    for (;;) {
        SpinWhileEqual(&gate.round, seen, kHelperSpins);
        LONG round = gate.round;
        if (round == seen) {
            AcquireSRWLockExclusive(&gate.lock);
            while (gate.round == seen)
                SleepConditionVariableSRW(&gate.wake, &gate.lock, INFINITE, 0);
            round = gate.round;
            ReleaseSRWLockExclusive(&gate.lock);
        }
        seen = round;
        if (mQuit)
            break;
        // Wake two more, who wake two more each. The caller wakes the first two: waking a
        // sleeping thread costs the waker tens of microseconds and it runs tens later, so
        // fourteen helpers are up after three such rounds rather than four.
        for (int next = 2 * inWorker + 1; next <= 2 * inWorker + 2 && next <= mActive; ++next)
            Open(next, round);
        TakeBands(inWorker, round);
    }
}

void PLBandWorkers::TakeBands(int inWorker, LONG inRound)
{
    // Bands are handed out one at a time, so a worker done with cheap rows of sky takes
    // the next band while another is still in the ribbon.
    const LONG tag = (inRound & 0xFFFF) << 16;
    for (;;) {
        LONG ticket = mTicket;
        if ((ticket & ~0xFFFF) != tag || (ticket & 0xFFFF) >= mBands)
            return;   // another run by now, or no band left
        if (InterlockedCompareExchange(&mTicket, ticket + 1, ticket) != ticket)
            continue;
        mProc(mContext, ticket & 0xFFFF, inWorker);
        if (InterlockedIncrement(&mBandsDone) == mBands) {
            Gate& caller = mGate[0];
            AcquireSRWLockExclusive(&caller.lock);
            bool sleeping = caller.sleeping;
            ReleaseSRWLockExclusive(&caller.lock);
            if (sleeping)
                WakeConditionVariable(&caller.wake);
        }
    }
}

void PLBandWorkers::Wake(int inHelpers)
{
    int helpers = inHelpers < mHelpers ? inHelpers : mHelpers;
    if (helpers > 0)
        Begin(nullptr, nullptr, 0, helpers);
}

void PLBandWorkers::Begin(BandProc inProc, void* inContext, long inBands, int inHelpers)
{
    // Nothing of the last run is still being read: all its bands were done.
    const LONG round = ++mRound;
    mProc = inProc;
    mContext = inContext;
    mBands = inBands;
    mActive = inHelpers;
    mBandsDone = 0;
    InterlockedExchange(&mTicket, (round & 0xFFFF) << 16);
    Open(1, round);
    if (inHelpers >= 2)
        Open(2, round);
}

void PLBandWorkers::Run(BandProc inProc, void* inContext, long inBands, int inHelpers)
{
    if (inBands <= 0)
        return;
    int helpers = inHelpers < mHelpers ? inHelpers : mHelpers;
    helpers = inBands - 1 < helpers ? (int)inBands - 1 : helpers;
    if (helpers <= 0 || inBands > kMaxBands) {
        for (long band = 0; band < inBands; ++band)
            inProc(inContext, band, 0);
        return;
    }
    Begin(inProc, inContext, inBands, helpers);
    const LONG round = mRound;

    TakeBands(0, round);

    // The last bands may still be drawn on helpers.
    for (int i = 0; i < kCallerSpins && mBandsDone < inBands; ++i)
        _mm_pause();
    Gate& gate = mGate[0];
    AcquireSRWLockExclusive(&gate.lock);
    gate.sleeping = true;
    while (mBandsDone < inBands)
        SleepConditionVariableSRW(&gate.wake, &gate.lock, INFINITE, 0);
    gate.sleeping = false;
    ReleaseSRWLockExclusive(&gate.lock);
}
