// The iTunes plug-in's cost per render message, through its real entry point, with an
// engine that draws nothing and asks for sound data once per frame.
#include "Benches.h"

#include <cstring>

#include "AllocCounter.h"
#include "EngineInstall.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "NullEngine.h"

namespace {

const int kRepeats = 7;
const long kFrames = 20000;

void FillRenderData(RenderVisualData& outData)
{
    outData.numWaveformChannels = 2;
    outData.numSpectrumChannels = 2;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i) {
            outData.waveformData[ch][i] = (unsigned char)(128 + ((i * 7 + ch * 13) % 200) - 100);
            outData.spectrumData[ch][i] = (unsigned char)((i * 3 + ch) % 256);
        }
}

}  // namespace

void BenchITunesHost(BenchTable& ioTable)
{
    EngineInstall::RemoveAny();
    EngineInstall install;
    NullEngine engine;
    FakePlayerWindows windows;
    FakeITunes player;
    if (!install.Install(NULL_ENGINE_DLL) || !engine.Bind(install.InstalledDll().c_str()) ||
        !windows.Create(640, 480) || !player.Load(POLAR_ITUNES_DLL) || player.Main(kPluginInitMessage) != 0 ||
        player.VisualInit() != 0) {
        ioTable.Add({"iTunes host", "could not be set up", "", "", "", "not measured"});
        return;
    }
    engine.Reset();
    player.ShowWindow(windows.Port(), Rect{0, 0, 480, 640}, false);
    ITTrackInfo track = FakeTrack(L"Benchmark", L"Polar Lights", L"Figures");
    player.Play(&track, nullptr);

    static RenderVisualData data;
    static RenderVisualData copy;
    FillRenderData(data);

    BenchFigure memcpyFig = BenchMeasure(kRepeats, 200000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            std::memcpy(&copy, &data, sizeof(data));
            BenchKeep(&copy);
        }
    });

    // A frame is due at every message.
    engine.SetDelay(0);
    player.Render(&data);
    long before = engine.Renders();
    BenchFigure frame = BenchMeasure(kRepeats, kFrames, [&](long n) {
        for (long i = 0; i < n; ++i)
            player.Render(&data);
    });
    long drawn = engine.Renders() - before;
    long sent = kFrames * kRepeats + 16;
    std::string share = BenchBudgetShare(frame);
    bool met = frame.median / kFrameBudgetNS <= 0.0001 && drawn == sent;
    ioTable.Add({"iTunes host per drawn frame", BenchTimes(frame.min, frame.median),
                 "frame budget 16.7 ms; `memcpy` 2050 B: " + BenchTimes(memcpyFig.min, memcpyFig.median),
                 share + " of budget; " + BenchNumber(frame.median / memcpyFig.median, 1) + "× memcpy",
                 "≤ 0.01 % of budget", drawn == sent ? (met ? "met" : "missed") : "frames not drawn"});

    // No frame is due: the engine asked for a long delay.
    engine.SetDelay(1000000);
    player.Render(&data);
    before = engine.Renders();
    BenchFigure idle = BenchMeasure(kRepeats, kFrames * 5, [&](long n) {
        for (long i = 0; i < n; ++i)
            player.Render(&data);
    });
    long drawnIdle = engine.Renders() - before;
    double ratio = idle.median / memcpyFig.median;
    ioTable.Add({"iTunes host per render message, no frame due", BenchTimes(idle.min, idle.median),
                 "`memcpy` 2050 B: " + BenchTimes(memcpyFig.min, memcpyFig.median),
                 BenchNumber(idle.min / memcpyFig.min, 1) + "× / " + BenchNumber(ratio, 1) + "×", "≤ 4× memcpy",
                 drawnIdle == 0 ? (ratio <= 4.0 ? "met" : "missed") : "frames drawn"});

    // Allocations over 10,000 drawn frames.
    engine.SetDelay(0);
    AllocCounter counter;
    long allocs = -1;
    if (counter.Attach(player.Module())) {
        AllocCounter::Reset();
        for (long i = 0; i < 10000; ++i)
            player.Render(&data);
        allocs = AllocCounter::Count();
        counter.Detach();
    }
    ioTable.Add({"iTunes host heap allocations per frame (10,000 frames)",
                 allocs < 0 ? "allocators not found" : BenchNumber(allocs / 10000.0, 4) + " (" +
                                                            std::to_string(allocs) + " in all)",
                 "—", "—", "0", allocs == 0 ? "met" : "missed"});

    player.Cleanup();
    player.Unload();
    windows.Destroy();
    engine.Unbind();
    install.Remove();
}
