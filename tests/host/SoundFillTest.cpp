// BFFillWaveform and BFFillSpectrum, the conversion of both player hosts, with sources
// whose values are known by hand: how many values a request gets, what each is, and
// that an engine array too small for the values due is left untouched.
#include <gtest/gtest.h>

#include <windows.h>

#include "BFSoundData.h"
#include "TestPages.h"

namespace {

// Sample i is i; every bin holds 1, so a value is the number of bins summed.
long SampleIsIndex(long i) { return i; }
long BinIsOne(long) { return 1; }

BF_GetSoundData_Params Request(float* inWave, long inWaveCap, float* inSpec, long inSpecCap, long inBins,
                               long inFirst)
{
    BF_GetSoundData_Params p = {};
    p.waveform = inWave;
    p.waveformCapacity = inWaveCap;
    p.waveformScale = 1.0f;
    p.spectrum = inSpec;
    p.spectrumCapacity = inSpecCap;
    p.binsPerValue = inBins;
    p.firstBin = inFirst;
    p.waveformCount = -99;
    p.spectrumCount = -99;
    return p;
}

TEST(SoundFill, WaveformTakesWhatIsAvailableUpToTheCapacity)
{
    const struct { long available, capacity, want; } cases[] = {
        {10, 4, 4}, {10, 100, 10}, {10, 10, 10}, {10, 0, 0}, {10, -5, 0}, {0, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << " available, room for " << c.capacity);
        float wave[100];
        for (float& w : wave)
            w = -1.0f;
        BF_GetSoundData_Params p = Request(wave, c.capacity, nullptr, 0, 1, 0);
        BFFillWaveform(p, c.available, 0.5f, SampleIsIndex);
        EXPECT_EQ(c.want, p.waveformCount);
        for (long i = 0; i < c.want; i++)
            EXPECT_EQ(0.5f * i, wave[i]) << i;
        EXPECT_EQ(-1.0f, wave[c.want]) << "nothing past the count";
    }
}

TEST(SoundFill, SpectrumSumsItsBinsPerValue)
{
    // Ten bins of 1, scale 0.3: a value of n bins is n x (float)(0.3 / binsPerValue).
    const struct { long bins, first, capacity; long want; long lastBins; } cases[] = {
        {3, 0, 10, 4, 1},    // 3 + 3 + 3 + 1: the last cut short, still divided by 3
        {3, 0, 2, 2, 3},     // room for two
        {1, 7, 10, 3, 1},
        {4, 9, 10, 1, 1},
        {10, 0, 10, 1, 10},
        {20, 0, 10, 1, 10},
        {3, 10, 10, 0, 0},   // first bin past the end
        {3, -1, 10, 0, 0},
        {0, 0, 10, 0, 0},    // no bins per value: nothing, and no division
        {-2, 0, 10, 0, 0},
        {3, 0, 0, 0, 0},
        {3, 0, -4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bins << " per value from " << c.first << ", room for " << c.capacity);
        float spec[20];
        for (float& s : spec)
            s = -1.0f;
        BF_GetSoundData_Params p = Request(nullptr, 0, spec, c.capacity, c.bins, c.first);
        BFFillSpectrum(p, 10, 0.3, BinIsOne);
        ASSERT_EQ(c.want, p.spectrumCount);
        if (c.want == 0) {
            EXPECT_EQ(-1.0f, spec[0]);
            continue;
        }
        const float factor = (float)(0.3 / c.bins);
        for (long i = 0; i + 1 < c.want; i++)
            EXPECT_EQ((float)c.bins * factor, spec[i]) << i;
        EXPECT_EQ((float)c.lastBins * factor, spec[c.want - 1]);
        EXPECT_EQ(-1.0f, spec[c.want]);
    }
}

TEST(SoundFill, SourcesAreReadWhereTheRequestSays)
{
    const long bins[6] = {1, 2, 4, 8, 16, 32};
    float spec[4] = {};
    BF_GetSoundData_Params p = Request(nullptr, 0, spec, 4, 2, 1);
    BFFillSpectrum(p, 6, 2.0, [&bins](long i) { return bins[i]; });
    ASSERT_EQ(3, p.spectrumCount);
    EXPECT_EQ(6.0f, spec[0]);    // (2 + 4) x 2 / 2
    EXPECT_EQ(24.0f, spec[1]);   // 8 + 16
    EXPECT_EQ(32.0f, spec[2]);   // 32 alone
}

// Arrays that end in a read-only page: an array that cannot take every value due gets
// none (its writable part untouched); one that can, gets them.
TEST(SoundFill, ArraysTooSmallForTheValuesDueGetNone)
{
    TestPages pages{PAGE_READWRITE, PAGE_READONLY};
    ASSERT_TRUE(pages.Ok());
    float* room3 = reinterpret_cast<float*>(pages.Page(1)) - 3;   // three floats of room
    for (int i = 0; i < 3; i++)
        room3[i] = -1.0f;

    BF_GetSoundData_Params p = Request(room3, 4, room3, 4, 1, 0);
    BFFillWaveform(p, 10, 1.0f, SampleIsIndex);
    EXPECT_EQ(0, p.waveformCount);
    BFFillSpectrum(p, 10, 1.0, BinIsOne);
    EXPECT_EQ(0, p.spectrumCount);
    EXPECT_EQ(-1.0f, room3[0]);

    p = Request(room3, 3, room3, 4, 4, 0);   // three samples; bins 4 per value of 10: three values
    BFFillWaveform(p, 10, 1.0f, SampleIsIndex);
    EXPECT_EQ(3, p.waveformCount);
    EXPECT_EQ(2.0f, room3[2]);
    BFFillSpectrum(p, 10, 4.0, BinIsOne);
    EXPECT_EQ(3, p.spectrumCount);
    EXPECT_EQ(2.0f, room3[2]);   // 2 bins x 4 / 4
}

}  // namespace
