// Spectrum bytes as the stand-in players publish them, from real samples: a Hann-windowed
// FFT of N samples gives N/2 bins from 0 Hz up to half the sample rate (bin k at
// k * rate / N). Each bin's amplitude relative to full scale, a = 4|X_k| / (N * 32768), is
// shown on a 60 dB scale: byte = 255 * (1 + 20 log10(a) / 60), rounded and clamped to
// 0..255, so a full-scale sine on a bin gives 255, one at half scale 229, silence 0.
#pragma once

#include "SmallFFT.h"

class SpectrumBytes {
public:
    static constexpr int kMaxPoints = SmallFFT::kMaxSize;

    // inPoints: samples per transform (a power of two up to kMaxPoints).
    bool Prepare(int inPoints);
    int Points() const { return mFFT.Size(); }

    // inSamples: Points() samples; outBins: Points() / 2 bytes.
    void Compute(const short* inSamples, unsigned char* outBins);

    // The byte for one relative amplitude.
    static unsigned char ByteOf(double inAmplitude);

private:
    SmallFFT mFFT;
    float    mWindow[kMaxPoints];
    float    mRe[kMaxPoints];
    float    mIm[kMaxPoints];
};
