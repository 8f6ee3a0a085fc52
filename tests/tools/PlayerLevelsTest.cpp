// The bytes the stand-ins publish, for signals whose bytes follow from the rules by hand:
// waveform byte = 128 + (sample >> 8); a Hann-windowed sine exactly on bin k has amplitude
// a at k and a/2 at k-1 and k+1, nothing elsewhere; byte = 255 * (1 + 20 log10(a) / 60).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlayerLevels.h"

namespace {

const double kPi = 3.14159265358979323846;

// inAmplitude * sin at bin inBin of an inPoints-point transform, as 16-bit samples.
std::vector<short> Sine(int inPoints, int inBin, double inAmplitude, size_t inLength)
{
    std::vector<short> out(inLength);
    for (size_t n = 0; n < inLength; n++)
        out[n] = (short)std::lround(inAmplitude * std::sin(2 * kPi * inBin * (double)n / inPoints));
    return out;
}

AudioSource SourceOf(const std::vector<short>& inLeft, const std::vector<short>& inRight, long inRate = 44100)
{
    WavSound sound;
    sound.sampleRate = inRate;
    sound.channels = 2;
    sound.bitsPerSample = 16;
    sound.left = inLeft;
    sound.right = inRight;
    AudioSource source;
    source.Take(static_cast<WavSound&&>(sound));
    return source;
}

// Every bin of a sine on inBin: inOn there, inNext beside it, 0 elsewhere.
void ExpectSinePeak(const unsigned char* inBins, int inCount, int inBin, int inOn, int inNext)
{
    for (int k = 0; k < inCount; k++) {
        int want = k == inBin ? inOn : (k == inBin - 1 || k == inBin + 1) ? inNext : 0;
        ASSERT_EQ(want, inBins[k]) << "bin " << k;
    }
}

TEST(PlayerLevels, WaveformByteIs128PlusTheHighByte)
{
    struct Case {
        short sample;
        int want;
    } cases[] = {
        {0, 128}, {255, 128}, {256, 129}, {-1, 127}, {-256, 127}, {-257, 126},
        {32767, 255}, {-32768, 0}, {16384, 192}, {-16384, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, PlayerLevels::WaveformByte(c.sample)) << c.sample;
}

TEST(PlayerLevels, SpectrumByteFollowsASixtyDecibelScale)
{
    struct Case {
        double amplitude;
        int want;
    } cases[] = {
        {1.0, 255}, {2.0, 255},   // full scale and above
        {0.5, 229},               // -6.02 dB: 255 * 0.8997 = 229.4
        {0.25, 204},              // -12.04 dB: 203.8
        {0.1, 170},               // -20 dB
        {0.01, 85},               // -40 dB
        {0.001, 0}, {0.0001, 0}, {0.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, SpectrumBytes::ByteOf(c.amplitude)) << c.amplitude;
}

TEST(PlayerLevels, ITunesBlockFromASineOnTheLeftAndSilenceOnTheRight)
{
    // Bin 32 of 1024 points; full scale on the left.
    std::vector<short> left = Sine(1024, 32, 32767, 4096);
    std::vector<short> right(4096, 0);
    AudioSource source = SourceOf(left, right);
    static RenderVisualData data;
    static PlayerLevels levels;
    levels.FillITunes(source, 0.0, &data);
    EXPECT_EQ(2, data.numWaveformChannels);
    EXPECT_EQ(2, data.numSpectrumChannels);
    for (int i = 0; i < 512; i++) {
        ASSERT_EQ(PlayerLevels::WaveformByte(left[i]), data.waveformData[0][i]) << i;
        ASSERT_EQ(128, data.waveformData[1][i]) << i;
    }
    // Sample 8 is the sine's peak (a quarter of its 32-sample period): 32767 -> 255.
    EXPECT_EQ(255, data.waveformData[0][8]);
    EXPECT_EQ(128, data.waveformData[0][0]);
    ExpectSinePeak(data.spectrumData[0], 512, 32, 255, 229);
    ExpectSinePeak(data.spectrumData[1], 512, -10, 0, 0);
}

TEST(PlayerLevels, ThePlayPositionPicksTheSamples)
{
    // Half scale on bin 100 from sample 44100 on (one second in), silence before.
    std::vector<short> left(44100, 0);
    std::vector<short> tone = Sine(1024, 100, 16384, 2048);
    left.insert(left.end(), tone.begin(), tone.end());
    AudioSource source = SourceOf(left, left);
    static RenderVisualData data;
    static PlayerLevels levels;
    levels.FillITunes(source, 1.0, &data);
    for (int ch = 0; ch < 2; ch++) {
        ExpectSinePeak(data.spectrumData[ch], 512, 100, 229, 204);
        EXPECT_EQ(PlayerLevels::WaveformByte(tone[3]), data.waveformData[ch][3]);
    }
    levels.FillITunes(source, 0.5, &data);
    ExpectSinePeak(data.spectrumData[0], 512, -10, 0, 0);
}

TEST(PlayerLevels, MediaPlayerBlockHas1024OfEachFromA2048PointTransform)
{
    // Bin 300 of 2048 points on the right; silence on the left.
    std::vector<short> right = Sine(2048, 300, 32767, 2048);
    std::vector<short> left(2048, 0);
    AudioSource source = SourceOf(left, right);
    static TimedLevel level;
    static PlayerLevels levels;
    levels.FillMediaPlayer(source, 0.0, &level);
    for (int i = 0; i < 1024; i++) {
        ASSERT_EQ(128, level.waveform[0][i]) << i;
        ASSERT_EQ(PlayerLevels::WaveformByte(right[i]), level.waveform[1][i]) << i;
    }
    ExpectSinePeak(level.frequency[0], 1024, -10, 0, 0);
    ExpectSinePeak(level.frequency[1], 1024, 300, 255, 229);
}

TEST(PlayerLevels, PastTheEndOfTheSoundIsSilence)
{
    // 100 samples of full scale, then nothing: the block's remaining waveform bytes are 128.
    std::vector<short> loud(100, 32767);
    AudioSource source = SourceOf(loud, loud);
    static TimedLevel level;
    static PlayerLevels levels;
    levels.FillMediaPlayer(source, 0.0, &level);
    EXPECT_EQ(255, level.waveform[0][99]);
    for (int i = 100; i < 1024; i++)
        ASSERT_EQ(128, level.waveform[0][i]) << i;
    levels.FillMediaPlayer(source, 10.0, &level);
    for (int i = 0; i < 1024; i++) {
        ASSERT_EQ(128, level.waveform[1][i]) << i;
        ASSERT_EQ(0, level.frequency[1][i]) << i;
    }
}

}  // namespace
