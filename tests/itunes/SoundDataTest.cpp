// "vrnd" (10.5) and "Vpls" (newer set): frame pacing by the engine's delay, and the floats
// the engine's "GetS" gets. What both sets do alike runs through both.
#include "PluginFixture.h"

namespace {

class SoundTest : public BothSetsTest {
protected:
    void SetUp() override
    {
        BothSetsTest::SetUp();
        const long delays[] = {16};
        mEngine.SetFrameDelays(delays, 1);
        std::memset(&mData, 128, sizeof(mData));
        mData.numWaveformChannels = 2;
        mData.numSpectrumChannels = 2;
    }

    // The engine asks for sound data once, during the next frame it draws.
    void AskOnNextFrame(long inWaveCap, float inScale, long inSpectrumCap = 0, long inBins = 1, long inFirst = 0)
    {
        REC_Script script;
        std::memset(&script, 0, sizeof(script));
        script.duringEntry = kREC_Render;
        script.code = kBFReq_GetSoundData;
        script.argKind = kREC_ArgSoundParams;
        script.waveformCapacity = inWaveCap;
        script.waveformScale = inScale;
        script.spectrumCapacity = inSpectrumCap;
        script.binsPerValue = inBins;
        script.firstBin = inFirst;
        mEngine.AddScript(&script);
    }

    // The "GetS" of the frame just drawn, as the engine saw it after the host answered.
    REC_Call SoundCallOfFrame(size_t inBefore) const { return NewCallback(kBFReq_GetSoundData, inBefore); }
    size_t SoundCalls() const { return CallbackCount(kBFReq_GetSoundData); }

    void ReadFloats()
    {
        long wc = 0, sc = 0;
        mEngine.LastSoundData(mWave, mSpectrum, kREC_MaxSamples, &wc, &sc);
    }

    size_t Frames() const { return EngineCalls(kREC_Render).size(); }

    RenderVisualData mData;
    float mWave[kREC_MaxSamples];
    float mSpectrum[kREC_MaxSamples];
};

// Each waveform sample is (w0[2i] + w0[2i+1] + w1[2i] + w1[2i+1] - 512) x 0.0021 x scale;
// each spectrum value the sum of both channels over its bins x 0.5 / binsPerValue.
TEST_P(SoundTest, WaveformAndSpectrumFloatsFollowTheBytes)
{
    const int kEvery = -1;   // waveAt index: every sample delivered
    struct Case {
        const char* what;
        void (*fill)(RenderVisualData&);
        long waveCap;
        float scale;
        long spectrumCap, bins, first;
        long wantWave, wantSpectrum;
        std::vector<std::pair<int, float>> waveAt;   // index (or kEvery), value
        std::vector<float> spectrum;                   // the first values
    } cases[] = {
        // 4 x 128 - 512 = 0: exactly zero, not merely close.
        {"silence is exactly zero", [](RenderVisualData&) {}, 256, 1.0f, 0, 1, 0, 256, 0, {{kEvery, 0.0f}}, {}},
        // 4 x 255 - 512 = 508; 508 x 0.0021 = 1.0668, the top of the range.
        {"full level in both channels", [](RenderVisualData& d) { std::memset(d.waveformData, 255, sizeof(d.waveformData)); },
         256, 1.0f, 0, 1, 0, 256, 0, {{kEvery, 1.0668f}}, {}},
        {"full level at scale 2", [](RenderVisualData& d) { std::memset(d.waveformData, 255, sizeof(d.waveformData)); },
         256, 2.0f, 0, 1, 0, 256, 0, {{0, 2.1336f}, {255, 2.1336f}}, {}},
        // 4 x 0 - 512 = -512; -512 x 0.0021 = -1.0752, the bottom of the range.
        {"lowest level in both channels", [](RenderVisualData& d) { std::memset(d.waveformData, 0, sizeof(d.waveformData)); },
         256, 1.0f, 0, 1, 0, 256, 0, {{kEvery, -1.0752f}}, {}},
        {"both channels and both neighbours are mixed",
         [](RenderVisualData& d) {
             d.waveformData[0][2] = 138; d.waveformData[0][3] = 128;   // sample 1: +10
             d.waveformData[1][2] = 128; d.waveformData[1][3] = 118;   //           -10
             d.waveformData[0][4] = 228;                               // sample 2: +100
             d.waveformData[1][5] = 178;                               //           +50
         },
         256, 1.0f, 0, 1, 0, 256, 0, {{0, 0.0f}, {1, 0.0f}, {2, 0.315f}, {3, 0.0f}}, {}},   // 150 x 0.0021
        {"capacity 100 reads the first 200 bytes of each channel",
         [](RenderVisualData& d) {
             d.waveformData[0][198] = 200; d.waveformData[0][199] = 100;
             d.waveformData[1][198] = 60;  d.waveformData[1][199] = 40;
             std::memset(&d.waveformData[0][200], 255, 312);
         },
         // 200 + 100 + 60 + 40 - 512 = -112; -112 x 0.0021 = -0.2352
         100, 1.0f, 0, 1, 0, 100, 0, {{98, 0.0f}, {99, -0.2352f}}, {}},
        {"capacity 1000 gives 256", [](RenderVisualData&) {}, 1000, 1.0f, 0, 1, 0, 256, 0, {}, {}},
        {"spectrum from bin 500 in eights",
         [](RenderVisualData& d) {
             std::memset(d.spectrumData[0], 100, 512);
             std::memset(d.spectrumData[1], 50, 512);
         },
         // 8 bins of 150: 1200 x 0.5 / 8 = 75; the last 4 bins still divided by 8: 600 / 16 = 37.5
         0, 1.0f, 10, 8, 500, 0, 2, {}, {75.0f, 37.5f}},
        {"spectrum bin by bin",
         [](RenderVisualData& d) {
             d.spectrumData[0][0] = 10;  d.spectrumData[1][0] = 20;
             d.spectrumData[0][1] = 255; d.spectrumData[1][1] = 255;
             d.spectrumData[0][2] = 0;   d.spectrumData[1][2] = 1;
         },
         0, 1.0f, 3, 1, 0, 0, 3, {}, {15.0f, 255.0f, 0.5f}},
        {"no bins per value gives no spectrum", [](RenderVisualData&) {}, 0, 1.0f, 10, 0, 0, 0, 0, {}, {}},
        {"first bin past the data gives no spectrum", [](RenderVisualData&) {}, 0, 1.0f, 10, 4, 512, 0, 0, {}, {}},
    };

    StartShowing();
    ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&mData, 128, sizeof(mData));
        c.fill(mData);
        AskOnNextFrame(c.waveCap, c.scale, c.spectrumCap, c.bins, c.first);
        FakeClock::Advance(20);
        size_t before = Frames();
        size_t asked = SoundCalls();
        ASSERT_EQ(0, mPlayer.Render(&mData));
        ASSERT_EQ(before + 1, Frames());

        REC_Call call = SoundCallOfFrame(asked);
        EXPECT_EQ(0, call.result);
        EXPECT_EQ(c.wantWave, call.after.sound.waveformCount);
        EXPECT_EQ(c.wantSpectrum, call.after.sound.spectrumCount);
        ReadFloats();
        for (const auto& at : c.waveAt) {
            int from = at.first == kEvery ? 0 : at.first;
            int to = at.first == kEvery ? (int)c.wantWave : at.first + 1;
            for (int i = from; i < to; i++) {
                if (at.second == 0.0f) {
                    EXPECT_EQ(0.0f, mWave[i]) << "sample " << i;
                } else {
                    EXPECT_FLOAT_EQ(at.second, mWave[i]) << "sample " << i;
                }
                if (HasFailure())
                    break;   // one sample tells; the other cases still run
            }
        }
        for (size_t i = 0; i < c.spectrum.size(); i++)
            EXPECT_FLOAT_EQ(c.spectrum[i], mSpectrum[i]) << "value " << i;
    }
}

// Where the sets differ: 10.5 render messages without data draw from the kept copy, and
// 10.5 has a pause message.
class OlderSoundTest : public SoundTest {};

TEST_P(OlderSoundTest, EarlyRenderMessagesAreKeptAndDrawnLater)
{
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    ASSERT_EQ(1u, Frames());   // the frame drawn at "show"

    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));    // due: drawn
    ASSERT_EQ(2u, Frames());

    RenderVisualData loud;
    std::memset(&loud, 255, sizeof(loud));
    FakeClock::Advance(5);
    ASSERT_EQ(0, mPlayer.Render(&loud));     // 5 ms after, delay 16: only kept
    EXPECT_EQ(2u, Frames());

    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(15);
    ASSERT_EQ(0, mPlayer.Render(nullptr));   // 20 ms after: drawn from the kept copy
    ASSERT_EQ(3u, Frames());
    ReadFloats();
    EXPECT_FLOAT_EQ(1.0668f, mWave[0]);      // (4 x 255 - 512) x 0.0021
    EXPECT_FLOAT_EQ(255.0f, mSpectrum[0]);   // (255 + 255) x 0.5
}

TEST_P(SoundTest, TheEnginesOwnDelayPacesTheFrames)
{
    const long delays[] = {16, 40};
    mEngine.SetFrameDelays(delays, 2);
    StartShowing();                          // frame 1 returns 16
    FakeClock::Advance(1);
    ASSERT_EQ(0, mPlayer.Render(&mData));    // due after "show": frame 2 returns 40
    ASSERT_EQ(2u, Frames());
    FakeClock::Advance(39);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    EXPECT_EQ(2u, Frames());
    FakeClock::Advance(1);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    EXPECT_EQ(3u, Frames());
}

TEST_P(SoundTest, AClockThatWentBackDrawsAtOnce)
{
    StartShowing();
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ASSERT_EQ(2u, Frames());
    FakeClock::SetTick(FakeClock::Tick() - 100);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    EXPECT_EQ(3u, Frames());
}

TEST_P(OlderSoundTest, WhilePausedADueFrameGetsNoSound)
{
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    std::memset(mData.waveformData, 255, sizeof(mData.waveformData));
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ReadFloats();
    ASSERT_FLOAT_EQ(1.0668f, mWave[0]);

    ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginPauseMessage));
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(20);
    size_t asked = SoundCalls();
    ASSERT_EQ(0, mPlayer.Render(&mData));
    REC_Call call = SoundCallOfFrame(asked);
    EXPECT_EQ(0, call.after.sound.waveformCount);
    EXPECT_EQ(0, call.after.sound.spectrumCount);
    // The engine's buffers still hold the previous frame's values.
    ReadFloats();
    EXPECT_FLOAT_EQ(1.0668f, mWave[0]);
}

TEST_P(SoundTest, TheFrameDrawnForANewPortGetsNoSound)
{
    // The player's render data is only valid during its render message; the frame that
    // a new port draws at once must not read the last one.
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    std::memset(mData.waveformData, 255, sizeof(mData.waveformData));
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(20);
    size_t asked = SoundCalls();
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ASSERT_EQ(256, SoundCallOfFrame(asked).after.sound.waveformCount);

    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    asked = SoundCalls();
    size_t before = Frames();
    ASSERT_EQ(0, mPlayer.Reframe(mWindows.Port(), Rect{0, 0, 240, 320}));
    ASSERT_EQ(before + 1, Frames());
    REC_Call call = SoundCallOfFrame(asked);
    EXPECT_EQ(0, call.after.sound.waveformCount);
    EXPECT_EQ(0, call.after.sound.spectrumCount);
}

TEST_P(SoundTest, IdleMessagesDrawFramesWhileNothingPlays)
{
    StartShowing();
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Idle());
    ASSERT_EQ(2u, Frames());
    REC_Call call = SoundCallOfFrame(0);
    EXPECT_EQ(0, call.after.sound.waveformCount);
    EXPECT_EQ(0, call.after.sound.spectrumCount);
    FakeClock::Advance(5);
    ASSERT_EQ(0, mPlayer.Idle());
    EXPECT_EQ(2u, Frames());   // not due yet

    // While playing, idle messages leave the frames to the render messages.
    ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    FakeClock::Advance(100);
    ASSERT_EQ(0, mPlayer.Idle());
    EXPECT_EQ(2u, Frames());
}

POLAR_BOTH_SETS_AND_BRIDGED(SoundTest);
INSTANTIATE_TEST_SUITE_P(Older, OlderSoundTest, ::testing::ValuesIn(PluginRuns({kITMessageSet105}, true)), RunName);

}  // namespace
