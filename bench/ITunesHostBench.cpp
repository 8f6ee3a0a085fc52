// The iTunes plug-in's cost per sound message, through its real entry point, with an engine
// that draws nothing and asks for sound data once per frame: per "vrnd" of a 10.5 player
// beside per pulse ("Vpls") of a player of the newer set.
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
            // The values run from 28 to 227 around the middle of 128: for i = 10 and ch = 1, 83 -
            // 100 + 128 gives 111.
            outData.waveformData[ch][i] = (unsigned char)(128 + ((i * 7 + ch * 13) % 200) - 100);
            // A ramp that wraps at 256: i = 100 in channel 0 gives 300 % 256 = 44.
            outData.spectrumData[ch][i] = (unsigned char)((i * 3 + ch) % 256);
        }
}

// The figures of one message set.
struct SetFigures {
    // Set at the very end of MeasureSet, so an early return leaves it false and the rows say so or
    // are skipped.
    bool        measured = false;
    BenchFigure frame, idle;
    long        drawn = 0, sent = 0, drawnIdle = -1;
    // Stays -1 when no allocator import could be swapped, which the row tells apart from a true
    // count of 0.
    long        allocs = -1;
};

// Plays inSet's player through the plug-in: a frame due at every message, then none due,
// then the allocations over 10,000 drawn frames.
SetFigures MeasureSet(ITMessageSet inSet, NullEngine& ioEngine, FakePlayerWindows& inWindows,
                      const RenderVisualData& inData)
{
    SetFigures out;
    FakeITunes player;
    // This version number selects the message set, and the check of Set() below stops the
    // measurement if the other set came out.
    player.mPlayerVersion[1] = inSet == kITMessageSet107 ? 9 : 5;
    if (!player.Load(POLAR_ITUNES_DLL) || player.Main(kPluginInitMessage) != 0 || player.Set() != inSet ||
        player.VisualInit() != 0)
        return out;
    ioEngine.Reset();
    player.Show(inWindows.Port(), Rect{0, 0, 480, 640}, false);
    ITTrackInfo track = FakeTrack(L"Benchmark", L"Polar Lights", L"Figures");
    player.Play(&track, nullptr);

    ioEngine.SetDelay(0);
    // One message goes out before the render count is read, so it falls outside both the count and
    // the timing.
    player.Render(&inData);
    long before = ioEngine.Renders();
    out.frame = BenchMeasure(kRepeats, kFrames, [&](long n) {
        for (long i = 0; i < n; ++i)
            player.Render(&inData);
    });
    out.drawn = ioEngine.Renders() - before;
    // Must match what BenchMeasure really runs: 7 × 20,000 timed messages and 16 of warm-up,
    // 140,016 in all. If its warm-up changes, this has to follow, or the row reports "frames not
    // drawn".
    out.sent = kFrames * kRepeats + 16;

    ioEngine.SetDelay(1000000);
    // With the delay at 0 until now a frame is still due. This message uses it up before the count
    // is read, so the idle figure should see no drawing.
    player.Render(&inData);
    before = ioEngine.Renders();
    // Messages without a frame are cheaper, so five times as many go into a run.
    out.idle = BenchMeasure(kRepeats, kFrames * 5, [&](long n) {
        for (long i = 0; i < n; ++i)
            player.Render(&inData);
    });
    out.drawnIdle = ioEngine.Renders() - before;

    // Back to a frame per message, since allocations are to be counted on drawn frames.
    ioEngine.SetDelay(0);
    AllocCounter counter;
    if (counter.Attach(player.Module())) {
        // The counter is shared and keeps its total from the previous set, so it is cleared once
        // the wrappers are in place.
        AllocCounter::Reset();
        for (long i = 0; i < 10000; ++i)
            player.Render(&inData);
        out.allocs = AllocCounter::Count();
        // The imports are put back while the module is still loaded; Unload follows below.
        counter.Detach();
    }
    out.measured = true;
    player.Cleanup();
    player.Unload();
    return out;
}

}  // namespace

void BenchITunesHost(BenchTable& ioTable)
{
    EngineInstall::RemoveAny();
    EngineInstall install;
    NullEngine engine;
    FakePlayerWindows windows;
    // The order counts: Bind needs the path of the DLL that Install has put in place, and a failed
    // step skips the ones after it.
    if (!install.Install(NULL_ENGINE_DLL) || !engine.Bind(install.InstalledDll().c_str()) || !windows.Create(640, 480)) {
        ioTable.Add({"iTunes host", "could not be set up", "", "", "", "not measured"});
        return;
    }

    static RenderVisualData data;
    static RenderVisualData copy;
    FillRenderData(data);

    // The yardstick for the rows below: copying one block of render data, about the least a host
    // could do with it.
    BenchFigure memcpyFig = BenchMeasure(kRepeats, 200000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            std::memcpy(&copy, &data, sizeof(data));
            BenchKeep(&copy);
        }
    });

    struct Set {
        ITMessageSet set;
        const char* message;   // how the row names the set's sound message
        SetFigures figures;
    } sets[] = {
        {kITMessageSet105, "render message (\"vrnd\", 10.5)", {}},
        {kITMessageSet107, "pulse (\"Vpls\", newer set)", {}},
    };
    // Both sets are measured before any row is added, so the table can be grouped by figure. The
    // loop needs the reference to store the results.
    for (Set& s : sets)
        s.figures = MeasureSet(s.set, engine, windows, data);

    const std::string memcpyText = "`memcpy` 2050 B: " + BenchTimes(memcpyFig.min, memcpyFig.median);
    for (const Set& s : sets) {
        const SetFigures& f = s.figures;
        std::string name = std::string("iTunes host per drawn frame, ") + s.message;
        if (!f.measured) {
            ioTable.Add({name, "could not be set up", "", "", "", "not measured"});
            continue;
        }
        // 0.0001 of the 16.67 ms budget is about 1,667 ns, which is 0.01 %. The time counts only
        // if each message sent led to a drawn frame; otherwise the row says so in place of a
        // verdict.
        bool met = f.frame.median / kFrameBudgetNS <= 0.0001 && f.drawn == f.sent;
        ioTable.Add({name, BenchTimes(f.frame.min, f.frame.median), "frame budget 16.7 ms; " + memcpyText,
                     BenchBudgetShare(f.frame) + " of budget; " + BenchNumber(f.frame.median / memcpyFig.median, 1) +
                         "× memcpy",
                     "≤ 0.01 % of budget", f.drawn == f.sent ? (met ? "met" : "missed") : "frames not drawn"});
    }
    for (const Set& s : sets) {
        const SetFigures& f = s.figures;
        if (!f.measured)
            continue;
        double ratio = f.idle.median / memcpyFig.median;
        // A single frame drawn during the idle run makes the timing meaningless, so the verdict is
        // given only when drawnIdle is 0.
        ioTable.Add({std::string("iTunes host per ") + s.message + ", no frame due", BenchTimes(f.idle.min, f.idle.median),
                     memcpyText,
                     BenchNumber(f.idle.min / memcpyFig.min, 1) + "× / " + BenchNumber(ratio, 1) + "×", "≤ 4× memcpy",
                     f.drawnIdle == 0 ? (ratio <= 4.0 ? "met" : "missed") : "frames drawn"});
    }
    for (const Set& s : sets) {
        const SetFigures& f = s.figures;
        if (!f.measured)
            continue;
        // 25 allocations would show as "0.0025 (25 in all)"; the total is printed because a rare
        // one nearly vanishes in the average, and a single one misses the target.
        ioTable.Add({std::string("iTunes host heap allocations per frame, ") + s.message + " (10,000 frames)",
                     f.allocs < 0 ? "allocators not found"
                                  : BenchNumber(f.allocs / 10000.0, 4) + " (" + std::to_string(f.allocs) + " in all)",
                     "—", "—", "0", f.allocs == 0 ? "met" : "missed"});
    }

    // Takes things down in the reverse order of the set-up, so the engine is unbound before its
    // installed DLL is removed.
    windows.Destroy();
    engine.Unbind();
    install.Remove();
}
