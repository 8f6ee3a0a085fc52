// PolarStandIn.exe: runs PolarLights_iTunes.dll the way the player does, for a few
// seconds of generated music (a chord with a beat), with the recording engine installed
// as "Polar Lights" in the Wine prefix's engines folder, and prints what the engine got:
// frames and their pacing, the sound levels, the track record. Removes the engine again.
//
//   PolarStandIn.exe [--plugin DLL] [--engine DLL] [--seconds N]
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineInstall.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "RecordingEngine.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kSampleRate = 44100.0;
const double kChordHz[] = {220.0, 277.18, 329.63};   // A major
const double kBeatsPerSecond = 2.0;                  // 120 beats per minute
const long kEngineDelayMS = 25;
const int kSpectrumValues = 64;
const int kBinsPerValue = 8;
// Stopping at 480 leaves 32 calls of slack, so a pass that logs several calls can still be read
// whole.
const int kLogRoom = 480;                            // the engine keeps 512 calls

// Loudness envelope of the beat: a sharp attack, then a decay until the next beat.
double Beat(double inSeconds)
{
    // The phase runs from 0 to 1 over half a second. At the attack the result is 0.35 + 0.65 =
    // 1.0; a quarter second later the phase is 0.5 and it has fallen to about 0.40.
    double phase = std::fmod(inSeconds * kBeatsPerSecond, 1.0);
    return 0.35 + 0.65 * std::exp(-phase * 5.0);
}

// One block of the player's render data at the given play position.
void MakeRenderData(double inSeconds, RenderVisualData& outData)
{
    outData.numWaveformChannels = 2;
    outData.numSpectrumChannels = 2;
    double env = Beat(inSeconds);
    for (int ch = 0; ch < 2; ch++) {
        for (int i = 0; i < 512; i++) {
            double t = inSeconds + i / kSampleRate;
            double s = 0;
            for (double hz : kChordHz)
                s += std::sin(2 * kPi * hz * t + ch * 0.3) / 3.0;
            // The kick of the beat: a low thump at the attack.
            double kickPhase = std::fmod(t * kBeatsPerSecond, 1.0);
            s += 0.5 * std::exp(-kickPhase * 30.0) * std::sin(2 * kPi * 55.0 * t);
            // The chord stays within 1 and the kick within 0.5, so dividing by 1.5 keeps the wave
            // within 1 and v between 8 and 248 around the silent level 128. The clamp is a guard
            // for changed amplitudes.
            double v = 128 + 120 * env * s / 1.5;
            outData.waveformData[ch][i] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        // Spectrum bytes: 512 bins up to half the sample rate, peaks at the chord's notes
        // and their first overtones, and the kick at the bottom.
        const double binHz = kSampleRate / 2 / 512;
        for (int b = 0; b < 512; b++) {
            double level = 4;
            for (double hz : kChordHz)
                for (int harmonic = 1; harmonic <= 3; harmonic++) {
                    // The distance is in bins of about 43.07 Hz, so peaks have the same width at
                    // any pitch. 220 Hz falls at bin 5.11, and bin 5 gets about 199 of the 200.
                    double d = (b * binHz - hz * harmonic) / binHz;
                    level += 200.0 / harmonic * std::exp(-d * d / 2);
                }
            double kickPhase = std::fmod(inSeconds * kBeatsPerSecond, 1.0);
            double dk = (b * binHz - 55.0) / binHz;
            level += 230 * std::exp(-kickPhase * 8.0) * std::exp(-dk * dk / 2);
            level *= env;
            // Neighbouring peaks add up: bin 6 reaches about 371 at full loudness, and casting a
            // value that large straight to a byte would be undefined.
            outData.spectrumData[ch][b] = (unsigned char)(level > 255 ? 255 : level);
        }
    }
}

std::string Utf8(const wchar_t* inText)
{
    char buf[1024];
    // The -1 makes the call convert the terminating zero too, so buf is a complete string. Text
    // that needs more than 1024 bytes makes it return 0, and the result is then empty.
    int n = WideCharToMultiByte(CP_UTF8, 0, inText, -1, buf, sizeof(buf), nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

const char* Arg(int inArgc, char** inArgv, const char* inName, const char* inDefault)
{
    // Stopping one short of the end means an option given last, without a value, falls back to the
    // default.
    for (int i = 1; i + 1 < inArgc; i++)
        if (std::strcmp(inArgv[i], inName) == 0)
            return inArgv[i + 1];
    return inDefault;
}

// Sums and extremes over the sampled frames; the averages are formed at printing by dividing by
// frames. rmsMin starts far above real levels so that the first frame replaces it, while waveCount
// and spectrumCount keep the latest frame's sizes.
struct Levels {
    long frames = 0;
    long waveCount = 0, spectrumCount = 0;
    double rmsSum = 0, rmsMin = 1e9, rmsMax = 0, peak = 0;
    double spectrumMeanSum = 0;
    std::vector<double> spectrumSum = std::vector<double>(kSpectrumValues, 0.0);
};

}  // namespace

// Installs and binds the engine, scripts its request for sound, plays the generated music through
// the plug-in and then reads the engine's call log for the report. It returns 0 when frames, sound
// levels and a track record were all seen, otherwise 1.
int main(int argc, char** argv)
{
    const char* pluginPath = Arg(argc, argv, "--plugin", POLAR_STANDIN_PLUGIN);
    const char* enginePath = Arg(argc, argv, "--engine", RECORDING_ENGINE_DLL);
    // atof gives 0 for text that is no number, which the range test below turns into 4 seconds.
    double seconds = std::atof(Arg(argc, argv, "--seconds", "4"));
    if (seconds <= 0 || seconds > 6)
        seconds = 4;   // the engine's log holds about six seconds of frames
    setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("Polar Lights stand-in host\n");
    std::printf("  plug-in : %s\n", pluginPath);

    EngineInstall::RemoveAny();
    EngineInstall install;
    if (!install.Install(enginePath)) {
        std::printf("cannot install the recording engine from %s\n", enginePath);
        return 1;
    }
    std::string installed = install.InstalledDllA();
    std::printf("  engine  : %s (recording engine, installed as \"Polar Lights\")\n", installed.c_str());

    // Loading the installed path again yields the same module in this process as the plug-in's own
    // load from there, so the log read here is the one the plug-in's calls fill.
    RecordingEngine engine;
    if (!engine.Bind(installed.c_str())) {
        std::printf("cannot load the installed engine\n");
        return 1;
    }
    engine.Reset();
    const long delays[] = {kEngineDelayMS};
    engine.SetFrameDelays(delays, 1);
    REC_Script sound;
    std::memset(&sound, 0, sizeof(sound));
    // During a render call the engine is to ask the plug-in for sound, with room for 256 waveform
    // samples and 64 spectrum values of 8 bins, which cover the 512 bins.
    sound.duringEntry = kREC_Render;
    sound.code = kBFReq_GetSoundData;
    sound.argKind = kREC_ArgSoundParams;
    sound.repeat = 1;
    sound.waveformCapacity = 256;
    sound.waveformScale = 1.0f;
    sound.spectrumCapacity = kSpectrumValues;
    sound.binsPerValue = kBinsPerValue;
    sound.firstBin = 0;
    engine.AddScript(&sound);

    FakePlayerWindows windows;
    FakeITunes player;
    // Failure is assumed, so the branches that cannot create windows or load the plug-in still
    // reach the clean-up below and return 1.
    int status = 1;
    if (!windows.Create(640, 480)) {
        std::printf("cannot create the player's windows (is there a display?)\n");
    } else if (!player.Load(pluginPath)) {
        std::printf("cannot load the plug-in or find iTunesPluginMain\n");
    } else {
        long reg = player.Main(kPluginInitMessage);
        std::printf("\nregistration: status %ld, name \"%.*s\"\n", reg, player.mRegistration.name[0],
                    reinterpret_cast<const char*>(player.mRegistration.name + 1));
        long init = player.Handler() ? player.VisualInit() : -1;
        std::printf("visual init : status %ld\n", init);
        if (init == 0) {
            // Rect takes top, left, bottom, right, so the height 480 comes before the width 640.
            player.ShowWindow(windows.Port(), Rect{0, 0, 480, 640}, false);
            ITTrackInfo track = FakeTrack(L"Generated chord in A", L"Stand-in host", L"Test signals");
            track.totalTimeInMS = (unsigned long)(seconds * 1000);
            player.Play(&track, nullptr);

            // Play: render data about every 10 ms, idle messages every 50 ms, the
            // player's message loop in between.
            std::vector<DWORD> frameTimes;
            Levels levels;
            RenderVisualData data;
            float wave[kREC_MaxSamples];
            float spectrum[kREC_MaxSamples];
            bool logFull = false;
            // A 1 ms timer period lets Sleep(10) come close to 10 ms; a coarser period could
            // stretch it and spoil the pacing figures. The matching timeEndPeriod must use the
            // same value.
            timeBeginPeriod(1);
            DWORD start = timeGetTime();
            DWORD lastIdle = start;
            // Frames drawn while showing the window or starting play count in the total but have
            // no time stamp.
            int framesSeen = (int)engine.Calls(kREC_Render).size();
            for (;;) {
                DWORD now = timeGetTime();
                double t = (now - start) / 1000.0;
                if (t >= seconds)
                    break;
                MakeRenderData(t, data);
                // The log position before Render separates this pass's calls from older ones. The
                // idle message falls in the same span, so frames drawn in answer to it count too.
                int before = engine.CallCount();
                player.Render(&data);
                if (now - lastIdle >= 50) {
                    VisualPluginMessageInfo idle;
                    std::memset(&idle, 0, sizeof(idle));
                    player.Send(kVisualPluginIdleMessage, &idle);
                    lastIdle = now;
                }
                // Once set this stays set, and the pass that reaches 480 calls is itself left out
                // of the count.
                if (engine.CallCount() >= kLogRoom)
                    logFull = true;
                if (!logFull && engine.CallCount() > before) {
                    int frames = 0;
                    REC_Call call;
                    for (int i = before; engine.GetCall(i, &call); i++)
                        frames += call.entry == kREC_Render ? 1 : 0;
                    if (frames > 0) {
                        framesSeen += frames;
                        // Two frames drawn in one pass share a single time stamp and a single
                        // sound sample, so framesSeen can exceed levels.frames.
                        frameTimes.push_back(now);
                        long wc = 0, sc = 0;
                        engine.LastSoundData(wave, spectrum, kREC_MaxSamples, &wc, &sc);
                        double sum = 0, peak = 0, spectrumSum = 0;
                        for (long i = 0; i < wc; i++) {
                            sum += wave[i] * wave[i];
                            peak = std::fabs(wave[i]) > peak ? std::fabs(wave[i]) : peak;
                        }
                        // The second bound keeps the index inside the 64 entries of
                        // levels.spectrumSum even if the engine reports more.
                        for (long i = 0; i < sc && i < kSpectrumValues; i++) {
                            spectrumSum += spectrum[i];
                            levels.spectrumSum[i] += spectrum[i];
                        }
                        double rms = wc > 0 ? std::sqrt(sum / wc) : 0;
                        levels.frames++;
                        levels.waveCount = wc;
                        levels.spectrumCount = sc;
                        levels.rmsSum += rms;
                        levels.rmsMin = rms < levels.rmsMin ? rms : levels.rmsMin;
                        levels.rmsMax = rms > levels.rmsMax ? rms : levels.rmsMax;
                        levels.peak = peak > levels.peak ? peak : levels.peak;
                        levels.spectrumMeanSum += sc > 0 ? spectrumSum / sc : 0;
                    }
                }
                FakePumpMessages();
                Sleep(10);
            }
            timeEndPeriod(1);

            std::printf("\nplayed %.1f s of a chord (A, C#, E) with a beat at %.0f per minute\n", seconds,
                        kBeatsPerSecond * 60);
            std::vector<REC_Call> created = engine.Calls(kREC_CreateInstance);
            std::vector<REC_Call> ports = engine.Calls(kREC_SetPort);
            if (!created.empty())
                std::printf("engine instance: host text \"%s\"\n", created[0].hostDesc);
            if (!ports.empty())
                std::printf("output window  : flags 0x%lx, rectangle (%ld, %ld, %ld, %ld)\n", ports[0].flags,
                            ports[0].rect.left, ports[0].rect.top, ports[0].rect.right, ports[0].rect.bottom);

            std::printf("\nframes drawn: %d (%.1f per second; engine asked for one every %ld ms)\n", framesSeen,
                        framesSeen / seconds, kEngineDelayMS);
            if (frameTimes.size() > 1) {
                DWORD minGap = 0xFFFFFFFF, maxGap = 0;
                for (size_t i = 1; i < frameTimes.size(); i++) {
                    DWORD gap = frameTimes[i] - frameTimes[i - 1];
                    minGap = gap < minGap ? gap : minGap;
                    maxGap = gap > maxGap ? gap : maxGap;
                }
                // The gaps add up to last minus first: five stamps from 0 to 100 ms hold four
                // gaps, 25 ms on average.
                double mean = (double)(frameTimes.back() - frameTimes.front()) / (frameTimes.size() - 1);
                std::printf("frame pacing: %.1f ms apart on average (shortest %lu ms, longest %lu ms)\n", mean,
                            (unsigned long)minGap, (unsigned long)maxGap);
            }
            if (logFull)
                std::printf("(the engine's log filled up; later frames are not counted)\n");

            if (levels.frames > 0) {
                std::printf("\nsound the engine received (per frame, through \"GetS\"):\n");
                std::printf("  waveform: %ld samples, RMS %.3f on average (quietest frame %.3f, loudest %.3f), "
                            "peak %.3f\n",
                            levels.waveCount, levels.rmsSum / levels.frames, levels.rmsMin, levels.rmsMax,
                            levels.peak);
                std::printf("  spectrum: %ld values of %d bins, mean level %.1f of 255\n", levels.spectrumCount,
                            kBinsPerValue, levels.spectrumMeanSum / levels.frames);
                std::printf("  spectrum by value (average):");
                // Sixteen values span 128 bins, up to about 5.5 kHz, which takes in the highest
                // overtone, 3 x 329.63 Hz = 989 Hz.
                for (int i = 0; i < 16; i++)
                    std::printf(" %.0f", levels.spectrumSum[i] / levels.frames);
                std::printf(" ...\n");
            }

            std::vector<REC_Call> commands = engine.Calls(kREC_Command);
            int reports = 0;
            for (const REC_Call& c : commands) {
                if (c.message != kBFMsg_Track)
                    continue;
                reports++;
                std::printf("\ntrack record (\"Trck\"): size %ld, version %ld\n", c.track.size, c.track.version);
                std::printf("  title : %s\n", Utf8(c.track.title).c_str());
                std::printf("  artist: %s\n", Utf8(c.track.artist).c_str());
                std::printf("  album : %s\n", Utf8(c.track.album).c_str());
            }
            if (reports == 0)
                std::printf("\nno track record reached the engine\n");

            player.Cleanup();
            status = (framesSeen > 0 && reports > 0 && levels.frames > 0) ? 0 : 1;
        }
        player.Unload();
    }
    windows.Destroy();
    // Windows does not delete a library that is still loaded, so the plug-in and the engine are
    // released before Remove deletes the file.
    engine.Unbind();
    install.Remove();
    std::printf("\n%s\n", status == 0 ? "stand-in run complete" : "stand-in run FAILED");
    return status;
}
