// A pulse takes nothing from the heap: the plug-in's allocator imports are counted while
// pulses draw frames with sound and while pulses come before a frame is due.
#include "ImportPatch.h"
#include "PluginFixture.h"

namespace {

// Raised before a counter forwards its call, so a request that fails is counted as well.
long sAllocs;

// Null until Count() fills them; a counter forwards through its pointer, so none may be installed
// without the original being kept here.
void* (__cdecl* sMalloc)(size_t);
void* (__cdecl* sCalloc)(size_t, size_t);
void* (__cdecl* sRealloc)(void*, size_t);
LPVOID (WINAPI* sHeapAlloc)(HANDLE, DWORD, SIZE_T);

void* __cdecl CountMalloc(size_t n) { ++sAllocs; return sMalloc(n); }
void* __cdecl CountCalloc(size_t n, size_t m) { ++sAllocs; return sCalloc(n, m); }
void* __cdecl CountRealloc(void* p, size_t n) { ++sAllocs; return sRealloc(p, n); }
LPVOID WINAPI CountHeapAlloc(HANDLE h, DWORD f, SIZE_T n) { ++sAllocs; return sHeapAlloc(h, f, n); }

struct Counted {
    const char* dll;
    const char* name;
    void* counter;
    void** original;
} const kCounted[] = {
    {"msvcrt.dll", "malloc", (void*)CountMalloc, (void**)&sMalloc},
    {"msvcrt.dll", "calloc", (void*)CountCalloc, (void**)&sCalloc},
    {"msvcrt.dll", "realloc", (void*)CountRealloc, (void**)&sRealloc},
    {"kernel32.dll", "HeapAlloc", (void*)CountHeapAlloc, (void**)&sHeapAlloc},
};

class PulseAllocationTest : public PluginTest {
protected:
    ITMessageSet PlayerSet() const override { return kITMessageSet107; }

    // Called late in the test, so that what start-up, showing and the first track allocate stays
    // out of the count.
    void Count()
    {
        for (const Counted& c : kCounted)
            *c.original = FakeSwapImport(mPlayer.Module(), c.dll, c.name, c.counter);
        // Just malloc has to be found. The other originals may be null, and TearDown then leaves
        // those imports alone.
        ASSERT_NE(nullptr, (void*)sMalloc);
        sAllocs = 0;
    }
    void TearDown() override
    {
        // Must run before the base class tears down, while mPlayer.Module() still names the
        // patched plug-in.
        for (const Counted& c : kCounted)
            if (*c.original)
                FakeSwapImport(mPlayer.Module(), c.dll, c.name, *c.original);
        PluginTest::TearDown();
    }
};

TEST_F(PulseAllocationTest, PulsesAllocateNothing)
{
    mEngine.AskSoundEveryFrame(256, 256, 2);
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Sample Title", L"Sample Artist", L"Sample Album");
    ASSERT_EQ(0, mPlayer.Play(&song, nullptr));
    static RenderVisualData data;
    std::memset(&data, 100, sizeof(data));
    const long delays[] = {10};
    mEngine.SetFrameDelays(delays, 1);
    Count();

    // The counter sees an allocation the plug-in makes (a copy of cover art).
    char picture[] = "picture";
    ASSERT_EQ(0, mPlayer.CoverArt(picture, sizeof(picture), it107::kCoverArtPNG));
    // Without this proof that the hook works, the zero expected at the end would also pass with
    // nothing counted.
    ASSERT_GE(sAllocs, 1);

    sAllocs = 0;
    size_t frames = EngineCalls(kREC_Render).size();
    for (int i = 0; i < 200; i++) {
        // The engine's delay is 10 ms: 20 ms on a frame is due, 3 ms after it none is. 200 pulses
        // thus give 100 frames.
        FakeClock::Advance(i % 2 ? 3 : 20);   // due, then not due
        ASSERT_EQ(0, mPlayer.Render(&data));
    }
    // The clock still stands 3 ms after the last frame, so this pulse without data adds no frame
    // to the 100.
    ASSERT_EQ(0, mPlayer.Render(nullptr));
    EXPECT_EQ(0, sAllocs);
    EXPECT_EQ(frames + 100, EngineCalls(kREC_Render).size());
}

}  // namespace
