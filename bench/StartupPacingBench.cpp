// How long each plug-in takes from its first output to the engine's first instance
// (discovery, description file, library load, table, instance), and how closely the
// frames follow the rate the engine asks for.
#include "Benches.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "EngineInstall.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "NullEngine.h"
#include "WMPPlayer.h"

namespace {

const int kStartRepeats = 7;
const DWORD kPacingMS = 5000;
const long kAskedFPS = 60;

// The conversion to double comes before the multiplication, so a large tick count cannot overflow
// a 64-bit integer. With a counter of 10 MHz, 25,000 ticks give 2,500,000 ns, or 2.5 ms.
double TicksToNS(long long inTicks)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)inTicks * 1e9 / (double)f.QuadPart;
}

long long NowTicks()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// The engine the plug-in loaded, bound again only to read its clock of the first instance.
long long FirstInstanceTicks(const EngineInstall& inInstall)
{
    NullEngine probe;
    // Zero stands for "no time to read", also when the binding fails, and both callers then drop
    // that sample. They ask before they tear the player down, while the plug-in still has its
    // engine.
    long long ticks = probe.Bind(inInstall.InstalledDll().c_str()) ? probe.FirstInstanceTicks() : 0;
    probe.Unbind();
    return ticks;
}

// Takes its values by copy, so the sort leaves the caller's order alone. The vector must not be
// empty, which AddStartRow checks first. Seven values give the fourth smallest; an even count
// gives the upper of the two middle ones.
BenchFigure MinMedian(std::vector<double> ioValues)
{
    std::sort(ioValues.begin(), ioValues.end());
    return BenchFigure{ioValues.front(), ioValues[ioValues.size() / 2]};
}

void AddStartRow(BenchTable& ioTable, const char* inFigure, const std::vector<double>& inNS)
{
    if (inNS.empty()) {
        ioTable.Add({inFigure, "no instance was made", "", "", "≤ 20 ms", "not measured"});
        return;
    }
    BenchFigure fig = MinMedian(inNS);
    // 20e6 ns is the 20 ms of the target column. The median decides, so one slow start among seven
    // does not miss the target.
    ioTable.Add({inFigure, BenchTimes(fig.min, fig.median), "—", "—", "≤ 20 ms",
                 fig.median <= 20e6 ? "met" : "missed"});
}

void FillRenderData(RenderVisualData& outData, int inPhase)
{
    outData.numWaveformChannels = 2;
    outData.numSpectrumChannels = 2;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i) {
            // The remainder runs from 0 to 199, so the bytes stay within 28 to 227 and the cast
            // never wraps. At phase 0, sample 28 gives 196 and so 224, and sample 29 wraps to 3
            // and gives 31.
            outData.waveformData[ch][i] = (unsigned char)(128 + ((i * 7 + inPhase) % 200) - 100);
            outData.spectrumData[ch][i] = (unsigned char)((i * 3 + inPhase) % 256);
        }
}

void PumpFor1MS()
{
    // Returns before the millisecond is up when a message arrives. The loop below then empties the
    // queue for every window of this thread, which is how redraw timers get to run between two
    // player calls.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

std::string PacingRatio(double inFPS)
{
    return BenchNumber(inFPS / kAskedFPS * 100, 1) + " % of asked";
}

}  // namespace

void BenchStartup(BenchTable& ioTable)
{
    EngineInstall::RemoveAny();
    EngineInstall install;
    if (!install.Install(NULL_ENGINE_DLL)) {
        ioTable.Add({"engine session start", "engine could not be installed", "", "", "", "not measured"});
        return;
    }

    std::vector<double> itunes;
    FakePlayerWindows windows;
    windows.Create(640, 480);
    for (int r = 0; r < kStartRepeats; ++r) {
        FakeITunes player;
        if (!player.Load(POLAR_ITUNES_DLL) || player.Main(kPluginInitMessage) != 0)
            break;
        // The clock starts after the DLL load and the init message, so neither counts. The
        // engine's stamp must come from the same performance counter, or made - t0 would mean
        // nothing.
        long long t0 = NowTicks();
        if (player.VisualInit() == 0) {
            // The height comes before the width in this Rect: {0, 0, 480, 640} covers the window
            // created as 640 by 480.
            player.ShowWindow(windows.Port(), Rect{0, 0, 480, 640}, false);
            long long made = FirstInstanceTicks(install);
            if (made != 0)
                itunes.push_back(TicksToNS(made - t0));
            player.Cleanup();
        }
        player.Unload();
    }
    windows.Destroy();
    AddStartRow(ioTable, "iTunes: visual \"init\" + first \"show\" to the engine's first instance", itunes);

    std::vector<double> wmp;
    static TimedLevel levels;
    FillTimedLevel(levels, 0);
    for (int r = 0; r < kStartRepeats; ++r) {
        WMPPlayer player;
        if (!player.Open(POLAR_WMP_DLL, 640, 480))
            break;
        // Open has already loaded the DLL, made the effects object and given it its window, so
        // this figure holds only what the first RenderWindowed sets off.
        long long t0 = NowTicks();
        player.Effects()->RenderWindowed(&levels, FALSE);
        long long made = FirstInstanceTicks(install);
        if (made != 0)
            wmp.push_back(TicksToNS(made - t0));
        player.Close();
    }
    AddStartRow(ioTable, "Media Player: first `RenderWindowed` to the engine's first instance", wmp);
    install.Remove();
}

void BenchPacing(BenchTable& ioTable)
{
    EngineInstall::RemoveAny();
    EngineInstall install;
    NullEngine engine;
    // The bench binds the installed DLL by its path before a player loads it. A process holds one
    // copy of a DLL at a path, so the pace set and the frames counted here are those of the
    // plug-in's own engine.
    if (!install.Install(NULL_ENGINE_DLL) || !engine.Bind(install.InstalledDll().c_str())) {
        ioTable.Add({"pacing", "engine could not be installed", "", "", "", "not measured"});
        return;
    }

    {
        FakePlayerWindows windows;
        FakeITunes player;
        if (windows.Create(640, 480) && player.Load(POLAR_ITUNES_DLL) && player.Main(kPluginInitMessage) == 0 &&
            player.VisualInit() == 0) {
            engine.Reset();
            // Set before the window is shown, so that the engine already asks for 60 when its
            // first frames are due.
            engine.SetPace(kAskedFPS);
            player.ShowWindow(windows.Port(), Rect{0, 0, 480, 640}, false);
            ITTrackInfo track = FakeTrack(L"Pacing", L"Polar Lights", L"Figures");
            player.Play(&track, nullptr);
            static RenderVisualData data;
            long messages = 0;
            // Frames drawn while showing and starting to play are left out by subtracting this
            // count.
            long start = engine.Renders();
            DWORD t0 = timeGetTime();
            // The unsigned subtraction stays right when the millisecond clock wraps: from
            // 0xFFFFFFF0 to 0x10 is still 32 ms.
            while (timeGetTime() - t0 < kPacingMS) {
                FillRenderData(data, messages);
                // Sent on every pass, about once a millisecond and so far more often than 60 times
                // a second. Holding the frames to the asked rate is left to the plug-in, and that
                // is what the row judges.
                player.Render(&data);
                ++messages;
                PumpFor1MS();
            }
            // Read again because the last pass can run past 5000 ms: 301 frames in 5.003 s are
            // 60.2 per second.
            double seconds = (timeGetTime() - t0) / 1000.0;
            double fps = (engine.Renders() - start) / seconds;
            double rate = messages / seconds;
            // The band is 58.8 to 61.2 frames per second, or 294 to 306 frames in exactly 5 s.
            // Drawing too often misses it just as drawing too seldom does.
            bool met = fps >= kAskedFPS * 0.98 && fps <= kAskedFPS * 1.02;
            ioTable.Add({"iTunes pacing over 5 s (engine asks 60 per second)",
                         BenchNumber(fps, 1) + " frames/s",
                         "asked 60/s; player sent " + BenchNumber(rate, 0) + " render messages/s", PacingRatio(fps),
                         "within 2 %", met ? "met" : "missed"});
            player.Cleanup();
        } else {
            ioTable.Add({"iTunes pacing", "could not be set up", "", "", "", "not measured"});
        }
        player.Unload();
        windows.Destroy();
    }

    // The newer set: the player pulses at the rate the plug-in asks for (on a millisecond
    // clock, as a player's timer would).
    {
        FakePlayerWindows windows;
        FakeITunes player;
        // Must be set before the plug-in is loaded and initialised, since it decides which message
        // set is agreed on. The condition below checks that the newer set was really chosen, so an
        // older one is never reported as pulses.
        player.mPlayerVersion[1] = 9;
        if (windows.Create(640, 480) && player.Load(POLAR_ITUNES_DLL) && player.Main(kPluginInitMessage) == 0 &&
            player.Set() == kITMessageSet107 && player.VisualInit() == 0) {
            engine.Reset();
            engine.SetPace(kAskedFPS);
            player.Show(windows.Port(), Rect{0, 0, 480, 640}, false);
            ITTrackInfo track = FakeTrack(L"Pacing", L"Polar Lights", L"Figures");
            player.Play(&track, nullptr);
            static RenderVisualData data;
            long pulses = 0;
            long start = engine.Renders();
            DWORD t0 = timeGetTime();
            // Kept as a double so the fraction of 16.67 ms is not lost. On a whole-millisecond
            // clock, pulses due at 0, 16.67, 33.33 and 50 go out at 0, 17, 34 and 50, which keeps
            // the average at 60.
            double next = t0;
            DWORD now;
            while ((now = timeGetTime()) - t0 < kPacingMS) {
                if ((double)now >= next) {
                    FillRenderData(data, pulses);
                    player.Render(&data);
                    ++pulses;
                    // A rate of zero falls back to 60, which also avoids dividing by zero.
                    next += 1000.0 / (player.mPulseRate ? player.mPulseRate : 60);
                    // After a stall the missed pulses are dropped instead of being sent in a
                    // burst. If the next was due at 117 but it is already 150, one goes out on the
                    // following pass and the spacing starts afresh from there.
                    if (next < now)
                        next = now;
                }
                PumpFor1MS();
            }
            double seconds = (timeGetTime() - t0) / 1000.0;
            double fps = (engine.Renders() - start) / seconds;
            double rate = pulses / seconds;
            bool met = fps >= kAskedFPS * 0.98 && fps <= kAskedFPS * 1.02;
            ioTable.Add({"iTunes pacing over 5 s through pulses, newer set (engine asks 60 per second)",
                         BenchNumber(fps, 1) + " frames/s",
                         "asked 60/s; player pulsed " + BenchNumber(rate, 0) + "/s, the rate the plug-in asked for",
                         PacingRatio(fps), "within 2 %", met ? "met" : "missed"});
            player.Cleanup();
        } else {
            ioTable.Add({"iTunes pacing through pulses", "could not be set up", "", "", "", "not measured"});
        }
        player.Unload();
        windows.Destroy();
    }

    {
        WMPPlayer player;
        if (player.Open(POLAR_WMP_DLL, 640, 480)) {
            engine.Reset();
            engine.SetPace(kAskedFPS);
            static TimedLevel levels;
            FillTimedLevel(levels, 0);
            // The plug-in gets 100 ms to start its redraw timer before the count begins.
            player.Play(levels, 100);
            long start = engine.Renders();
            long calls = 0;
            DWORD t0 = timeGetTime();
            DWORD lastLevels = t0;
            while (timeGetTime() - t0 < kPacingMS) {
                // The player hands over fresh levels about every 20 ms.
                if (timeGetTime() - lastLevels >= 20) {
                    FillTimedLevel(levels, calls);
                    player.Effects()->RenderWindowed(&levels, FALSE);
                    // Read after the call, so the time spent in RenderWindowed is not part of the
                    // 20 ms gap.
                    lastLevels = timeGetTime();
                    ++calls;
                }
                // The plug-in's redraw timer is dispatched from here, so a longer wait in this
                // loop would lower the measured rate.
                PumpFor1MS();
            }
            double seconds = (timeGetTime() - t0) / 1000.0;
            double fps = (engine.Renders() - start) / seconds;
            bool met = fps >= kAskedFPS * 0.98 && fps <= kAskedFPS * 1.02;
            ioTable.Add({"Media Player pacing over 5 s (engine asks 60 per second)", BenchNumber(fps, 1) + " frames/s",
                         "asked 60/s; frames from the plug-in's redraw timer", PacingRatio(fps), "within 2 %",
                         met ? "met" : "missed"});
        } else {
            ioTable.Add({"Media Player pacing", "could not be set up", "", "", "", "not measured"});
        }
        // Also needed when Open failed, as it may have left a window or a loaded library behind.
        player.Close();
    }
    // Unbinding comes before removal because Windows does not delete a DLL file that is still
    // loaded.
    engine.Unbind();
    install.Remove();
}
