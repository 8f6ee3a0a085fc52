// The engine's view of the music: asks the host for waveform and spectrum ("GetS")
// once per frame and keeps smoothed, self-levelling band values (0 to 1) and the
// latest waveform. Hosts scale their sound differently, so levels are relative to
// slowly falling peaks; no sound (counts 0) lets everything die away.
#pragma once

#include "BFVisualAPI.h"

class PLSoundLevels {
public:
    static constexpr int kBands = 64;            // spectrum values asked for
    static constexpr int kBinsPerBand = 4;
    static constexpr int kWaveCapacity = 512;    // waveform samples asked for

    PLSoundLevels();

    // One frame: ask through inCallback, then follow the answer over inSeconds.
    void Update(BFCallbackProc inCallback, void* inRef, double inSeconds);

    // Smoothed level of band inIndex, 0 (silent) to 1 (the loudest of late).
    float Band(int inIndex) const { return mBands[inIndex]; }
    // Waveform samples of this frame as the host gave them, and how many there are.
    const float* Waveform() const { return mWave; }
    long WaveformCount() const { return mWaveCount; }
    // Brings this frame's samples to about -1 to 1 (hosts scale them differently).
    float WaveformGain() const { return mWaveGain; }
    // Smoothed loudness of the waveform, 0 to 1 (relative to the loudest of late).
    float Loudness() const { return mLoudness; }

private:
    BF_GetSoundData_Params mParams;
    float mWave[kWaveCapacity];
    float mSpectrum[kBands];
    long  mWaveCount;
    float mBands[kBands];
    float mBandPeaks[kBands];
    float mPeak;        // loudest band of late
    float mWavePeak;    // largest sample of late
    float mWaveGain;
    float mRmsPeak;
    float mLoudness;
};
