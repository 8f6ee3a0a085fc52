// The Media Player plug-in's cost per frame through its real COM object: one
// RenderWindowed with a TimedLevel block and one redraw tick whose engine asks for
// sound data six times (the six waveform windows).
#include "Benches.h"

#include <cstring>

#include "AllocCounter.h"
#include "EngineInstall.h"
#include "NullEngine.h"
#include "WMPPlayer.h"

namespace {

const int kRepeats = 7;
const long kFrames = 20000;

}  // namespace

void BenchWMPHost(BenchTable& ioTable)
{
    EngineInstall::RemoveAny();
    EngineInstall install;
    NullEngine engine;
    WMPPlayer player;
    if (!install.Install(NULL_ENGINE_DLL) || !engine.Bind(install.InstalledDll().c_str()) ||
        !player.Open(POLAR_WMP_DLL, 640, 480)) {
        ioTable.Add({"Media Player host", "could not be set up", "", "", "", "not measured"});
        return;
    }
    engine.Reset();
    engine.SetSoundRequests(6);
    // With no delay in the engine, the frame time is left to the host and its six answers.
    engine.SetDelay(0);

    static TimedLevel levels;
    static TimedLevel copy;
    FillTimedLevel(levels, 0);
    // Past the host's wait for settled audio, with real timer ticks.
    player.Play(levels, 900);
    // Each frame dispatches the timer's message as the player's loop would.
    MSG tick;
    // DispatchMessageW calls the timer procedure carried in the message, so this one message can
    // be dispatched again and again, each time running a redraw without waiting for the timer.
    if (!player.CatchRedrawTimer(&tick)) {
        ioTable.Add({"Media Player host", "no redraw timer came", "", "", "", "not measured"});
        return;
    }
    IWMPEffects2* effects = player.Effects();

    BenchFigure memcpyFig = BenchMeasure(kRepeats, 200000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            // The yardstick is one copy of the whole block. BenchKeep stops the compiler from
            // dropping a copy nobody reads.
            std::memcpy(&copy, &levels, sizeof(levels));
            BenchKeep(&copy);
        }
    });

    long before = engine.Renders();
    BenchFigure frame = BenchMeasure(kRepeats, kFrames, [&](long n) {
        for (long i = 0; i < n; ++i) {
            effects->RenderWindowed(&levels, FALSE);
            DispatchMessageW(&tick);
        }
    });
    long drawn = engine.Renders() - before;
    // 20,000 × 7 + 16 = 140,016. The count must match exactly, so the 16 has to equal the frames
    // BenchMeasure runs beyond its timed ones. A tick that draws nothing turns the verdict into
    // "frames not drawn", however fast the median was.
    long sent = kFrames * kRepeats + 16;
    // 0.0001 is the 0.01 % of the target, about 1.67 µs of a 16.7 ms frame.
    bool met = frame.median / kFrameBudgetNS <= 0.0001;
    ioTable.Add({"Media Player host per frame (`RenderWindowed` + redraw tick, six \"GetS\")",
                 BenchTimes(frame.min, frame.median),
                 "frame budget 16.7 ms; `memcpy` 4112 B: " + BenchTimes(memcpyFig.min, memcpyFig.median),
                 BenchBudgetShare(frame) + " of budget; " + BenchNumber(frame.median / memcpyFig.median, 1) +
                     "× memcpy",
                 "≤ 0.01 % of budget", drawn == sent ? (met ? "met" : "missed") : "frames not drawn"});

    AllocCounter counter;
    // Stays at -1 when the counter cannot attach, which keeps "not counted" apart from a true
    // zero.
    long allocs = -1;
    if (counter.Attach(player.Module())) {
        // Counting starts after the timed runs, so it cannot slow them, and from zero, so earlier
        // allocations do not show.
        AllocCounter::Reset();
        for (long i = 0; i < 10000; ++i) {
            effects->RenderWindowed(&levels, FALSE);
            DispatchMessageW(&tick);
        }
        allocs = AllocCounter::Count();
        counter.Detach();
    }
    ioTable.Add({"Media Player host heap allocations per frame (10,000 frames)",
                 allocs < 0 ? "allocators not found" : BenchNumber(allocs / 10000.0, 4) + " (" +
                                                            std::to_string(allocs) + " in all)",
                 "—", "—", "0", allocs == 0 ? "met" : "missed"});

    // The player lets go of the plug-in first, then the bench of the engine, and only then is the
    // engine's file removed.
    player.Close();
    engine.Unbind();
    install.Remove();
}
