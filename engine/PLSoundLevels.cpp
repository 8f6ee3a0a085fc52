#include "PLSoundLevels.h"

#include <math.h>
#include <string.h>

namespace {

// Below this a spectrum peak is taken as quiet, not amplified into full curtains.
const float kPeakFloor = 6.0f;
// Far above what any host sends (their values are bytes, or sums of a few).
const float kMaxSpectrum = 1.0e4f;
// How fast levels rise and fall, per second.
const float kAttackPerSecond = 30.0f;
const float kDecayPerSecond = 4.0f;
const float kPeakFallPerSecond = 0.25f;   // fraction of a peak lost per second
// Each band is measured against its own recent peak, but never against less than this
// share of the loudest band's: treble that is only faint next to the bass stays faint.
const float kBandPeakShare = 0.3f;
// Below these the waveform is taken as quiet rather than amplified.
const float kWavePeakFloor = 0.1f;
const float kRmsPeakFloor = 0.05f;

float Approach(float inFrom, float inTo, float inRate, float inSeconds)
{
    float k = inRate * inSeconds;
    if (k > 1.0f)
        k = 1.0f;
    return inFrom + (inTo - inFrom) * k;
}

}  // namespace

PLSoundLevels::PLSoundLevels()
    : mParams(), mWave(), mSpectrum(), mWaveCount(0), mBands(), mBandPeaks(), mPeak(kPeakFloor),
      mWavePeak(kWavePeakFloor), mWaveGain(1.0f / kWavePeakFloor), mRmsPeak(kRmsPeakFloor), mLoudness(0)
{
}

void PLSoundLevels::Update(BFCallbackProc inCallback, void* inRef, double inSeconds)
{
    float dt = (float)inSeconds;
    if (dt < 0 || dt > 0.25f)
        dt = 0.25f;

    memset(&mParams, 0, sizeof(mParams));
    mParams.waveformCapacity = kWaveCapacity;
    mParams.waveformScale = 1.0f;
    mParams.waveform = mWave;
    mParams.spectrumCapacity = kBands;
    mParams.binsPerValue = kBinsPerBand;
    mParams.firstBin = 0;
    mParams.spectrum = mSpectrum;
    long result = -1;
    if (inCallback != nullptr)
        result = inCallback(inRef, kBFReq_GetSoundData, reinterpret_cast<intptr_t>(&mParams), 0);

    // Counts the host did not set, or set beyond what was offered, count as nothing.
    long waveCount = (result == 0) ? mParams.waveformCount : 0;
    long specCount = (result == 0) ? mParams.spectrumCount : 0;
    if (waveCount < 0 || waveCount > kWaveCapacity)
        waveCount = 0;
    if (specCount < 0 || specCount > kBands)
        specCount = 0;
    mWaveCount = waveCount;

    float framePeak = 0;
    for (int i = 0; i < specCount; ++i) {
        // Negative, not a number or beyond any host's scale: not a measurement (an
        // infinity would hold the peaks up for good).
        float v = mSpectrum[i];
        if (!(v >= 0 && v <= kMaxSpectrum))
            v = mSpectrum[i] = 0;
        if (v > framePeak)
            framePeak = v;
    }
    const float fall = 1.0f - kPeakFallPerSecond * dt;
    mPeak *= fall;
    if (framePeak > mPeak)
        mPeak = framePeak;
    if (mPeak < kPeakFloor)
        mPeak = kPeakFloor;

    for (int i = 0; i < kBands; ++i) {
        float v = (i < specCount) ? mSpectrum[i] : 0.0f;
        mBandPeaks[i] *= fall;
        if (v > mBandPeaks[i])
            mBandPeaks[i] = v;
        float scale = mBandPeaks[i] > mPeak * kBandPeakShare ? mBandPeaks[i] : mPeak * kBandPeakShare;
        if (scale < kPeakFloor)
            scale = kPeakFloor;
        float target = v / scale;
        if (target > 1.0f)
            target = 1.0f;
        float rate = (target > mBands[i]) ? kAttackPerSecond : kDecayPerSecond;
        mBands[i] = Approach(mBands[i], target, rate, dt);
    }

    float sum = 0, waveMax = 0;
    for (long i = 0; i < waveCount; ++i) {
        float s = mWave[i];
        if (!(s > -4.0f && s < 4.0f))
            s = mWave[i] = 0;
        sum += s * s;
        float a = fabsf(s);
        if (a > waveMax)
            waveMax = a;
    }
    mWavePeak *= fall;
    if (waveMax > mWavePeak)
        mWavePeak = waveMax;
    mWaveGain = 1.0f / (mWavePeak > kWavePeakFloor ? mWavePeak : kWavePeakFloor);

    float rms = waveCount > 0 ? sqrtf(sum / (float)waveCount) : 0.0f;
    mRmsPeak *= fall;
    if (rms > mRmsPeak)
        mRmsPeak = rms;
    float loud = rms / (mRmsPeak > kRmsPeakFloor ? mRmsPeak : kRmsPeakFloor);
    if (loud > 1.0f)
        loud = 1.0f;
    mLoudness = Approach(mLoudness, loud, loud > mLoudness ? kAttackPerSecond : kDecayPerSecond, dt);
}
