// The music the stand-ins play when no WAV file is given: an A major chord (A, C#, E) of
// notes with overtones, whose loudness follows a beat at 120 per minute, with a low kick
// on every beat and a hi-hat between. Stereo, 44100 Hz, 16 bits.
#pragma once

#include "WavReader.h"

namespace GeneratedChord {

constexpr long kSampleRate = 44100;
constexpr double kBeatsPerSecond = 2.0;

void Make(double inSeconds, WavSound* outSound);

}  // namespace GeneratedChord
