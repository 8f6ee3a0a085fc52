// The per-frame paths (audio intake, "GetS", the redraw tick and its timer procedure)
// take nothing from the heap: this program's allocator imports are counted while
// frames run.
#include "WMPHostFixture.h"

#include "FakeClock.h"
#include "ImportPatch.h"

using namespace wmptest;

namespace {

long sAllocs;
bool sCounting;

typedef void* (__cdecl* MallocProc)(size_t);
typedef void* (__cdecl* CallocProc)(size_t, size_t);
typedef void* (__cdecl* ReallocProc)(void*, size_t);
typedef LPVOID (WINAPI* HeapAllocProc)(HANDLE, DWORD, SIZE_T);
MallocProc sMalloc;
CallocProc sCalloc;
ReallocProc sRealloc;
HeapAllocProc sHeapAlloc;

void* __cdecl CountMalloc(size_t n) { sAllocs += sCounting; return sMalloc(n); }
void* __cdecl CountCalloc(size_t n, size_t m) { sAllocs += sCounting; return sCalloc(n, m); }
void* __cdecl CountRealloc(void* p, size_t n) { sAllocs += sCounting; return sRealloc(p, n); }
LPVOID WINAPI CountHeapAlloc(HANDLE h, DWORD f, SIZE_T n) { sAllocs += sCounting; return sHeapAlloc(h, f, n); }

class WMPHostFrames : public WMPHostTest {
protected:
    void SetUp() override
    {
        WMPHostTest::SetUp();
        HMODULE exe = GetModuleHandleW(nullptr);
        sMalloc = (MallocProc)FakeSwapImport(exe, "msvcrt.dll", "malloc", (void*)CountMalloc);
        sCalloc = (CallocProc)FakeSwapImport(exe, "msvcrt.dll", "calloc", (void*)CountCalloc);
        sRealloc = (ReallocProc)FakeSwapImport(exe, "msvcrt.dll", "realloc", (void*)CountRealloc);
        sHeapAlloc = (HeapAllocProc)FakeSwapImport(exe, "kernel32.dll", "HeapAlloc", (void*)CountHeapAlloc);
        ASSERT_NE(nullptr, (void*)sMalloc);
        // The host's clock, so that playing settles without waiting.
        ASSERT_TRUE(FakeClock::Install(exe));
        FakeClock::SetTick(7000000);
    }
    void TearDown() override
    {
        FakeClock::Uninstall();
        HMODULE exe = GetModuleHandleW(nullptr);
        if (sMalloc)
            FakeSwapImport(exe, "msvcrt.dll", "malloc", (void*)sMalloc);
        if (sCalloc)
            FakeSwapImport(exe, "msvcrt.dll", "calloc", (void*)sCalloc);
        if (sRealloc)
            FakeSwapImport(exe, "msvcrt.dll", "realloc", (void*)sRealloc);
        if (sHeapAlloc)
            FakeSwapImport(exe, "kernel32.dll", "HeapAlloc", (void*)sHeapAlloc);
        WMPHostTest::TearDown();
    }
};

// The counter itself sees an allocation of ours.
TEST_F(WMPHostFrames, CounterSeesAnAllocation)
{
    sAllocs = 0;
    sCounting = true;
    UtilStr text;
    text.Assign("an allocation of this program");
    sCounting = false;
    EXPECT_GE(sAllocs, 1);
}

TEST_F(WMPHostFrames, FramesAllocateNothing)
{
    // Every frame asks for sound data six times, as an engine walking the block does.
    for (int i = 0; i < 6; ++i)
        sEngine.AskSoundEveryFrame(1024, 512, 2);
    const long delays[] = { 1 };
    sEngine.SetFrameDelays(delays, 1);

    WMPVisualHost& host = NewHost();
    HWND w = Window();
    host.SetOutputWindow(w);
    static TimedLevel levels;
    for (int i = 0; i < 1024; ++i)
        levels.waveform[0][i] = levels.frequency[1][i] = (unsigned char)i;
    host.UpdateAudio(11, &levels);
    FakeClock::Advance(710);
    host.UpdateAudio(11, &levels);
    ASSERT_TRUE(Fields(host).mAudioSettled);
    ASSERT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Render).size() >= 1; }));

    sAllocs = 0;
    sCounting = true;
    for (int frame = 0; frame < 50; ++frame) {
        host.UpdateAudio(11, &levels);
        host.RedrawTick();
    }
    sCounting = false;
    EXPECT_EQ(0, sAllocs);

    // And through the real timer: a few ticks with the timer procedure re-arming (with
    // the plain timer calls: the fixture's recording wrappers allocate).
    const BFWindowTimerFuncs recording = BFRedrawTimer::sFuncs;
    BFRedrawTimer::sFuncs = BFWindowTimerFuncs{ SetTimer, KillTimer };
    size_t before = sEngine.Calls(kREC_Render).size();
    sAllocs = 0;
    sCounting = true;
    bool ticked = PumpUntil([&] {
        sCounting = false;   // reading the log copies it: not counted
        bool done = sEngine.Calls(kREC_Render).size() >= before + 5;
        sCounting = true;
        return done;
    });
    sCounting = false;
    BFRedrawTimer::sFuncs = recording;
    EXPECT_TRUE(ticked);
    EXPECT_EQ(0, sAllocs);
    EXPECT_EQ(6u, sEngine.Calls(kREC_Callback).size() / sEngine.Calls(kREC_Render).size());
    host.SetOutputWindow(nullptr);
}

}  // namespace
