// The sound both stand-in players play: 16-bit samples per channel at one rate, from a
// WAV file or the generated chord. The players read windows of it at the play position.
#pragma once

#include <string>

#include "WavReader.h"

class AudioSource {
public:
    // Takes the file's samples. False with outError when the file is not one we take.
    bool LoadWav(const std::wstring& inPath, std::string* outError);
    // The generated chord with a beat, inSeconds long.
    void Generate(double inSeconds);
    // Already parsed samples (tests).
    void Take(WavSound&& inSound) { mSound = static_cast<WavSound&&>(inSound); }

    long SampleRate() const { return mSound.sampleRate; }
    size_t Frames() const { return mSound.left.size(); }
    double Seconds() const { return mSound.sampleRate > 0 ? (double)Frames() / mSound.sampleRate : 0.0; }
    const WavSound& Sound() const { return mSound; }

    // inCount samples of channel inChannel (0 left, 1 right) from the frame at inSeconds;
    // silence (0) past the end.
    void Window(int inChannel, double inSeconds, int inCount, short* outSamples) const;

private:
    WavSound mSound;
};
