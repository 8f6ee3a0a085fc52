/*
 * Prints what an engine received during a run and judges whether the run worked. Print goes
 * through the figures group by group and tests a group's count before it divides by it; its result
 * is taken from the same counts. Progress rewrites one console line during playback.
 */
#include "StandInReport.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Reads at most inMax characters and stops at a zero, so a text that fills its field without a
// terminator is not read past the end.
std::string Utf8(const wchar_t* inText, int inMax)
{
    int len = 0;
    while (len < inMax && inText[len] != 0)
        len++;
    char buf[1024];
    // With an explicit length no terminator is written, so n counts text bytes alone. A text that
    // needs more than 1023 bytes makes the call return 0, and the result is empty.
    int n = len > 0 ? WideCharToMultiByte(CP_UTF8, 0, inText, len, buf, sizeof(buf) - 1, nullptr, nullptr) : 0;
    return std::string(buf, n > 0 ? n : 0);
}

}  // namespace

const char StandInReport::kOtherProcessDrawing[] =
    "not the engine's drawing: under Wine, what another process draws into this window cannot be shown";

bool StandInReport::Print(const EngineFigures& f, double inSeconds, bool inTrackExpected)
{
    std::printf("engine          : \"%s\"\n", f.engineName);
    if (f.instances > 0)
        std::printf("engine instance : host text \"%s\"\n", f.hostDesc);
    else
        std::printf("engine instance : none was made\n");
    if (f.ports > 0) {
        if (f.portHasRect)
            std::printf("output          : flags 0x%lx, rectangle (%ld, %ld, %ld, %ld)\n", f.portFlags,
                        f.portRect.left, f.portRect.top, f.portRect.right, f.portRect.bottom);
        else
            std::printf("output          : flags 0x%lx, the whole window\n", f.portFlags);
    }

    // inSeconds is a divisor here, so it has to be above 0.
    std::printf("\nframes drawn: %ld (%.1f per second)\n", f.frames, f.frames / inSeconds);
    if (f.frames > 1) {
        // There is one gap fewer than there are frames: 41 frames from 1000 ms to 2000 ms give
        // 1000 / 40 = 25.0 ms.
        double mean = (double)(f.lastFrameMS - f.firstFrameMS) / (f.frames - 1);
        std::printf("frame pacing: %.1f ms apart on average (shortest %lu ms, longest %lu ms); "
                    "the engine asked for %.1f ms on average\n",
                    mean, (unsigned long)f.minGapMS, (unsigned long)f.maxGapMS, f.delaySum / f.frames);
    }
    if (f.frames > 0)
        std::printf("drawing     : %.2f ms per frame inside the engine on average, longest %.2f ms\n",
                    f.drawMSSum / f.frames, f.drawMSMax);

    if (f.soundFrames > 0) {
        std::printf("\nsound the engine received (per frame, through \"GetS\"):\n");
        std::printf("  waveform: %ld samples, RMS %.3f on average (quietest frame %.3f, loudest %.3f), peak %.3f\n",
                    f.waveCount, f.rmsSum / f.soundFrames, f.rmsMin, f.rmsMax, f.peak);
        std::printf("  spectrum: %ld values, mean level %.1f\n", f.spectrumCount, f.spectrumMeanSum / f.soundFrames);
        std::printf("  spectrum by value (average):");
        // Shows the first 16 values, or fewer when the spectrum is shorter.
        for (int i = 0; i < 16 && i < f.spectrumCount; i++)
            std::printf(" %.0f", f.spectrumSum[i] / f.soundFrames);
        std::printf(" ...\n");
    } else {
        std::printf("\nno sound reached the engine\n");
    }
    if (f.emptySound > 0)
        std::printf("  (%ld requests were answered without samples)\n", f.emptySound);

    if (f.tracks > 0) {
        std::printf("\ntrack record (\"Trck\", %ld sent): size %ld, version %ld\n", f.tracks, f.lastTrack.size,
                    f.lastTrack.version);
        std::printf("  title : %s\n", Utf8(f.lastTrack.title, kBFTrackTextUnits).c_str());
        std::printf("  artist: %s\n", Utf8(f.lastTrack.artist, kBFTrackTextUnits).c_str());
        std::printf("  album : %s\n", Utf8(f.lastTrack.album, kBFTrackTextUnits).c_str());
    } else {
        std::printf("\nno track record reached the engine\n");
    }
    if (f.coverAsks > 0)
        std::printf("cover art   : asked %ld times, lent %ld (%ld bytes), given back %ld\n", f.coverAsks,
                    f.coverGiven, f.coverSize, f.coverBack);
    else
        std::printf("cover art   : the engine did not ask for it\n");
    // Drawing and sound are required, a track only when the caller expects one: 100 frames with
    // sound and no track pass with inTrackExpected false and fail with it true.
    return f.frames > 0 && f.soundFrames > 0 && (f.tracks > 0 || !inTrackExpected);
}

void StandInReport::Progress(double inAt, double inSeconds, long inFrames)
{
    // The carriage return without a newline lets the next call overwrite this line; padding the
    // time to five characters keeps its width when 9.9 turns into 10.0.
    std::printf("\r  playing %5.1f / %.1f s, %ld frames drawn ", inAt, inSeconds, inFrames);
}
