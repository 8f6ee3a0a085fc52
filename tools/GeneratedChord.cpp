#include "GeneratedChord.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kChordHz[] = {220.0, 277.18, 329.63};
const double kKickHz = 55.0;
const int kOvertones = 6;

// Loudness envelope of the beat: a sharp attack, then a decay until the next beat.
double Beat(double inSeconds)
{
    double phase = std::fmod(inSeconds * GeneratedChord::kBeatsPerSecond, 1.0);
    return 0.35 + 0.65 * std::exp(-phase * 5.0);
}

}  // namespace

void GeneratedChord::Make(double inSeconds, WavSound* outSound)
{
    size_t frames = inSeconds > 0 ? (size_t)(inSeconds * kSampleRate) : 0;
    outSound->sampleRate = kSampleRate;
    outSound->channels = 2;
    outSound->bitsPerSample = 16;
    outSound->left.resize(frames);
    outSound->right.resize(frames);
    unsigned long noise = 12345;
    for (size_t i = 0; i < frames; i++) {
        double t = (double)i / kSampleRate;
        double env = Beat(t);
        double beatPhase = std::fmod(t * kBeatsPerSecond, 1.0);
        double kick = 0.5 * std::exp(-beatPhase * 30.0) * std::sin(2 * kPi * kKickHz * t);
        // A hi-hat between the beats: white noise with a fast decay, for the upper bands.
        noise = noise * 1103515245ul + 12345ul;
        double white = ((double)((noise >> 8) & 0xFFFF) / 32768.0) - 1.0;
        double hat = 0.25 * std::exp(-std::fmod(beatPhase + 0.5, 1.0) * 40.0) * white;
        for (int ch = 0; ch < 2; ch++) {
            double s = kick + hat;
            // Each note with falling overtones, like a reed organ.
            for (double hz : kChordHz)
                for (int h = 1; h <= kOvertones; h++)
                    s += std::sin(2 * kPi * hz * h * t + ch * 0.3 * h) / (3.0 * h * h);
            // s stays within about +-1.8; leave a little headroom below full scale.
            double v = 30000.0 * env * s / 1.8;
            short sample = (short)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
            (ch == 0 ? outSound->left : outSound->right)[i] = sample;
        }
    }
}
