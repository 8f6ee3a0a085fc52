// Frames drawn in bands of rows on an instance's worker threads: the same picture as the
// player's thread alone draws, and no thread of the engine's left once its instances are
// released. How many cores the engine may use is the process's affinity, which the
// tests narrow to one core to get an instance that draws on one thread.
#include "EngineFixture.h"

#include <tlhelp32.h>

#include "TestImages.h"

namespace {

long ProcessThreads()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    long n = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        n += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return n;
}

int UsableCores()
{
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    int n = 0;
    for (; process != 0; process &= process - 1)
        ++n;
    return n;
}

// While in scope the process may run on its first core only.
class OneCore {
public:
    OneCore()
    {
        DWORD_PTR system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &mMask, &system);
        SetProcessAffinityMask(GetCurrentProcess(), mMask & (~mMask + 1));
    }
    ~OneCore() { SetProcessAffinityMask(GetCurrentProcess(), mMask); }

private:
    DWORD_PTR mMask = 0;
};

}  // namespace

TEST_F(EngineTest, BandsOnSeveralThreadsDrawWhatOneThreadDraws)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "the process may use one core only: nothing to compare";
    // Sizes whose bands of rows and blocks of columns do not come out even; loud music,
    // a title and cover art, so that every layer of the picture crosses bands.
    struct {
        long width, height;
    } sizes[] = { { 1920, 1080 }, { 1283, 727 } };
    const std::string cover = MakeBmp(64, 64, 0x00E67814);
    BFTrackInfo track = Track(L"Midnight Sun Overture", L"Ensemble Boreal", L"Long Nights");
    for (const auto& size : sizes) {
        for (int look = 0; look < 2; ++look) {
            FakeHost soloHost, bandedHost;
            for (FakeHost* host : { &soloHost, &bandedHost }) {
                host->sound = FakeSound::kLoud;
                host->cover = cover;
                host->recording = false;
            }
            BFInstanceRef solo = nullptr;
            {
                OneCore one;
                solo = Make(soloHost);
            }
            BFInstanceRef banded = Make(bandedHost);
            TestCanvas soloCanvas(size.width, size.height), bandedCanvas(size.width, size.height);
            ASSERT_EQ(GiveCanvas(solo, soloCanvas), 0);
            ASSERT_EQ(GiveCanvas(banded, bandedCanvas), 0);
            for (BFInstanceRef inst : { solo, banded }) {
                ASSERT_EQ(Send(inst, kBFMsg_Track, (intptr_t)&track), 1);
                if (look == 1) {
                    ASSERT_EQ(Send(inst, kBFMsg_Key, ' '), 1);
                }
            }
            // Frame for frame with the same sound, past the title's fade-in; the two
            // clocks differ by no more than one frame's drawing.
            DWORD start = GetTickCount();
            while (GetTickCount() - start < 700) {
                api->RenderFcn(solo, 0, kBFRender_Frame | kBFRender_NoWindow);
                api->RenderFcn(banded, 0, kBFRender_Frame | kBFRender_NoWindow);
                Sleep(10);
            }
            const long pixels = size.width * size.height;
            const long differing = bandedCanvas.CountDifferent(soloCanvas, kWhole);
            EXPECT_LT(differing, pixels / 500)
                << size.width << "x" << size.height << " look " << look << ": " << differing << " of " << pixels;
            EXPECT_GT(bandedCanvas.CountLit(kTitleArea, 200), bandedCanvas.PixelsIn(kTitleArea) / 50)
                << size.width << "x" << size.height << " look " << look << ": title";
            EXPECT_GT(bandedCanvas.CountNear(kCoverCorner, 0x00E67814), 400)
                << size.width << "x" << size.height << " look " << look << ": cover art";
            EXPECT_GT(bandedCanvas.CountLit(kLowerPart), bandedCanvas.PixelsIn(kLowerPart) / 20)
                << size.width << "x" << size.height << " look " << look << ": ribbon and curtains";
            Release(solo);
            Release(banded);
        }
    }
}

TEST_F(EngineTest, WorkerThreadsAreEndedByTheReleaseOfTheirInstance)
{
    const int cores = UsableCores();
    const long before = ProcessThreads();
    ASSERT_GT(before, 0) << "the thread snapshot sees no thread of this process";

    FakeHost hostA, hostB, hostC;
    hostA.sound = hostB.sound = FakeSound::kLoud;
    BFInstanceRef a = Make(hostA);
    const long withOne = ProcessThreads();
    BFInstanceRef b = Make(hostB);
    const long withTwo = ProcessThreads();
    BFInstanceRef c = nullptr;
    {
        OneCore one;
        c = Make(hostC);
    }
    // A helper for each further core, none on one core.
    const long helpers = withOne - before;
    EXPECT_LE(helpers, cores - 1);
    if (cores > 1) {
        EXPECT_GT(helpers, 0);
    }
    EXPECT_EQ(withTwo - withOne, helpers) << "each instance has workers of its own";
    EXPECT_EQ(ProcessThreads(), withTwo) << "an instance made for one core starts none";

    // Both draw at once, at a size that puts every helper to work.
    TestCanvas canvasA(1920, 1080), canvasB(1920, 1080), canvasC(320, 240);
    ASSERT_EQ(GiveCanvas(a, canvasA), 0);
    ASSERT_EQ(GiveCanvas(b, canvasB), 0);
    ASSERT_EQ(GiveCanvas(c, canvasC), 0);
    for (int i = 0; i < 5; ++i) {
        for (BFInstanceRef inst : { a, b, c })
            api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    }
    EXPECT_EQ(canvasA.CountNear(kWhole, 0x00FF00FF, 0), 0);
    EXPECT_EQ(canvasB.CountNear(kWhole, 0x00FF00FF, 0), 0);
    EXPECT_EQ(canvasC.CountNear(kWhole, 0x00FF00FF, 0), 0);

    // Gone by the time the release returns, not some time later.
    Release(a);
    EXPECT_EQ(ProcessThreads(), before + helpers);
    Release(c);
    EXPECT_EQ(ProcessThreads(), before + helpers);
    Release(b);
    EXPECT_EQ(ProcessThreads(), before);
}

// A host that releases the instance from inside its answer to "GetS", while the helpers
// were woken for the frame: they are ended as the instance goes.
TEST_F(EngineTest, ReleaseInsideTheSoundRequestEndsTheWorkersToo)
{
    const long before = ProcessThreads();
    FakeHost host;
    host.sound = FakeSound::kLoud;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(1920, 1080);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    bool released = false;
    host.onRequest = [&](long inCode, intptr_t) {
        if (inCode == kBFReq_GetSoundData && !released) {
            released = true;
            Release(inst);
        }
    };
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_TRUE(released);
    EXPECT_EQ(ProcessThreads(), before);
}

// A host that frees the library while an instance is still live (it breaks the rules):
// the instance's workers keep the library loaded, so the player does not crash when one
// wakes in it. The copy of the library stays with the leaked instance until the process
// ends.
TEST(EngineLibraryTest, LibraryFreedUnderALiveInstanceStaysLoadedForItsWorkers)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "the process may use one core only: the instance has no workers";
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring copy = std::wstring(temp) + L"PolarLightsReference_leaked" + std::to_wstring(GetCurrentProcessId()) +
                        L".dll";
    ASSERT_TRUE(CopyFileW(doubles::NativePath(REFERENCE_ENGINE_DLL).c_str(), copy.c_str(), FALSE));
    HMODULE lib = LoadLibraryW(copy.c_str());
    ASSERT_NE(lib, nullptr);
    auto getAPI = reinterpret_cast<BFGetVisualAPIProc>(
        reinterpret_cast<void*>(GetProcAddress(lib, BF_GET_VISUAL_API_NAME)));
    ASSERT_NE(getAPI, nullptr);
    BFVisualAPI* api = nullptr;
    ASSERT_EQ(getAPI(kBFVisualAPIVersion, &api, 0), 0);
    FakeHost host;
    host.sound = FakeSound::kLoud;
    BFInstanceRef inst = host.Create(api);
    ASSERT_NE(inst, nullptr);
    TestCanvas canvas(1920, 1080);
    BFRect rect = { 0, 0, 1920, 1080 };
    ASSERT_EQ(api->SetPortFcn(inst, canvas.DC(), &rect, kBFOutput_DC), 0);
    for (int i = 0; i < 3; ++i)
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    ASSERT_EQ(canvas.CountNear(kWhole, 0x00FF00FF, 0), 0);

    FreeLibrary(lib);
    EXPECT_EQ(GetModuleHandleW(copy.c_str()), lib) << "unloaded under the instance's workers";
    Sleep(100);   // the workers go to sleep in the library's code
    EXPECT_EQ(GetModuleHandleW(copy.c_str()), lib);
}
