// The audio blocks the two players publish, computed from the stand-ins' sound at a play
// position. Waveform bytes are the samples from that position on, byte = 128 + (sample >> 8)
// (so 8-bit files come through unchanged and 128 is silence); spectrum bytes follow
// SpectrumBytes over as many samples as twice the bins.
//   iTunes RenderVisualData: 512 waveform bytes, 512 spectrum bins (1024-point transform).
//   Media Player TimedLevel: 1024 waveform bytes, 1024 frequency bins (2048 points).
// Buffers are members: filling a block allocates nothing.
#pragma once

#include "AudioSource.h"
#include "SpectrumBytes.h"
#include "WMPInterfaces.h"
#include "iTunesVisualAPI.h"

class PlayerLevels {
public:
    PlayerLevels();

    static unsigned char WaveformByte(short inSample) { return (unsigned char)(128 + (inSample >> 8)); }

    void FillITunes(const AudioSource& inSound, double inSeconds, RenderVisualData* outData);
    void FillMediaPlayer(const AudioSource& inSound, double inSeconds, TimedLevel* outLevel);

private:
    SpectrumBytes mITunesSpectrum;
    SpectrumBytes mPlayerSpectrum;
    short         mSamples[SpectrumBytes::kMaxPoints];
};
