// The main of every test program, in place of GoogleTest's own.
//
// On Windows GoogleTest starts a watcher thread the first time a thread uses one of its
// thread-local values (a SCOPED_TRACE, a recorded failure). Started a few milliseconds
// before the process ends, that thread can still be in its start-up when ExitProcess stops
// it, and Wine 8 (i386) then crashes the process after every test has passed. So the
// watcher is started here, before any test, and the program waits until the thread has
// really begun to run: its thread-attach call of this program's TLS call-back.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

HANDLE volatile sThreadStarted = nullptr;   // set while main waits for the watcher

void NTAPI OnThreadEvent(PVOID, DWORD inReason, PVOID)
{
    HANDLE started = sThreadStarted;
    if (inReason == DLL_THREAD_ATTACH && started != nullptr)
        SetEvent(started);
}

// Starts GoogleTest's watcher for this thread; false when no new thread showed up.
bool StartThreadWatcher()
{
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (started == nullptr)
        return false;
    sThreadStarted = started;
    { testing::ScopedTrace trace(__FILE__, __LINE__, "starting the thread watcher"); }
    bool ran = WaitForSingleObject(started, 10000) == WAIT_OBJECT_0;
    sThreadStarted = nullptr;
    // The event stays open: a call-back that read it just now may still set it.
    return ran;
}

}  // namespace

// Called by the loader on every thread's start and end, on that thread.
extern "C" __attribute__((section(".CRT$XLP"), used)) const PIMAGE_TLS_CALLBACK gPolarTestThreadCallback = OnThreadEvent;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!StartThreadWatcher()) {
        std::fprintf(stderr, "test main: GoogleTest's thread watcher did not start\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
