#include "PLSoundLevels.h"

#include <math.h>
#include <string.h>

namespace {

// Below this a spectrum peak is taken as quiet, not amplified into full curtains.
const float kPeakFloor = 6.0f;
// How fast levels rise and fall, per second.
const float kAttackPerSecond = 30.0f;
const float kDecayPerSecond = 4.0f;
const float kPeakFallPerSecond = 0.25f;   // fraction of the peak lost per second

float Approach(float inFrom, float inTo, float inRate, float inSeconds)
{
    float k = inRate * inSeconds;
    if (k > 1.0f)
        k = 1.0f;
    return inFrom + (inTo - inFrom) * k;
}

}  // namespace

PLSoundLevels::PLSoundLevels()
    : mParams(), mWave(), mSpectrum(), mWaveCount(0), mBands(), mPeak(kPeakFloor), mLoudness(0)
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
        result = inCallback(inRef, kBFReq_GetSoundData, (long)&mParams, 0);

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
        float v = mSpectrum[i];
        if (!(v >= 0))          // negative or not a number
            v = mSpectrum[i] = 0;
        if (v > framePeak)
            framePeak = v;
    }
    mPeak *= 1.0f - kPeakFallPerSecond * dt;
    if (framePeak > mPeak)
        mPeak = framePeak;
    if (mPeak < kPeakFloor)
        mPeak = kPeakFloor;

    for (int i = 0; i < kBands; ++i) {
        float target = (i < specCount) ? mSpectrum[i] / mPeak : 0.0f;
        if (target > 1.0f)
            target = 1.0f;
        float rate = (target > mBands[i]) ? kAttackPerSecond : kDecayPerSecond;
        mBands[i] = Approach(mBands[i], target, rate, dt);
    }

    float sum = 0;
    for (long i = 0; i < waveCount; ++i) {
        float s = mWave[i];
        if (!(s > -4.0f && s < 4.0f))
            s = mWave[i] = 0;
        sum += s * s;
    }
    float rms = waveCount > 0 ? sqrtf(sum / (float)waveCount) : 0.0f;
    float loud = rms * 3.0f;
    if (loud > 1.0f)
        loud = 1.0f;
    mLoudness = Approach(mLoudness, loud, loud > mLoudness ? kAttackPerSecond : kDecayPerSecond, dt);
}
