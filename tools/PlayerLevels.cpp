/*
 * Cuts a stretch of sound at the play position into waveform and spectrum bytes, using one sample
 * buffer that each channel overwrites in turn.
 */
#include "PlayerLevels.h"

#include <cstring>

PlayerLevels::PlayerLevels()
{
    // These sizes must match the sample counts fetched below, as Compute reads as many samples as
    // were prepared.
    mITunesSpectrum.Prepare(1024);
    mPlayerSpectrum.Prepare(2048);
}

void PlayerLevels::FillITunes(const AudioSource& inSound, double inSeconds, RenderVisualData* outData)
{
    outData->numWaveformChannels = 2;
    outData->numSpectrumChannels = 2;
    for (int ch = 0; ch < 2; ch++) {
        inSound.Window(ch, inSeconds, 1024, mSamples);
        for (int i = 0; i < 512; i++)
            outData->waveformData[ch][i] = WaveformByte(mSamples[i]);
        mITunesSpectrum.Compute(mSamples, outData->spectrumData[ch]);
    }
}

void PlayerLevels::FillMediaPlayer(const AudioSource& inSound, double inSeconds, TimedLevel* outLevel)
{
    for (int ch = 0; ch < 2; ch++) {
        inSound.Window(ch, inSeconds, 2048, mSamples);
        for (int i = 0; i < 1024; i++)
            outLevel->waveform[ch][i] = WaveformByte(mSamples[i]);
        mPlayerSpectrum.Compute(mSamples, outLevel->frequency[ch]);
    }
    outLevel->state = 0;
    // For example, 1.5 seconds becomes 15,000,000.
    outLevel->timeStamp = (__int64)(inSeconds * 10000000.0);   // 100 ns units
}
