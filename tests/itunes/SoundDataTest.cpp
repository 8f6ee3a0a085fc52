// "vrnd": frame pacing by the engine's delay, and the floats the engine's "GetS" gets.
#include "PluginFixture.h"

namespace {

class SoundTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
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

    // The last "GetS" as the engine saw it after the host answered.
    REC_Call LastSoundCall() const
    {
        std::vector<REC_Call> calls = EngineCalls(kREC_Callback, kBFReq_GetSoundData);
        return calls.empty() ? REC_Call() : calls.back();
    }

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

TEST_F(SoundTest, WaveformAndSpectrumFloatsFollowTheBytes)
{
    struct Case {
        const char* what;
        void (*fill)(RenderVisualData&);
        long waveCap;
        float scale;
        long spectrumCap, bins, first;
        long wantWave, wantSpectrum;
        std::vector<std::pair<int, float>> waveAt;   // index, value
        std::vector<float> spectrum;                   // the first values
    } cases[] = {
        {"silence is exactly zero", [](RenderVisualData&) {}, 256, 1.0f, 0, 1, 0, 256, 0,
         {{0, 0.0f}, {127, 0.0f}, {255, 0.0f}}, {}},
        {"full level in both channels", [](RenderVisualData& d) { std::memset(d.waveformData, 255, sizeof(d.waveformData)); },
         256, 2.0f, 0, 1, 0, 256, 0,
         // (4 x 255 - 512) x 0.0021 x 2
         {{0, 508 * (2.0f * 0.0021f)}, {255, 508 * (2.0f * 0.0021f)}}, {}},
        {"capacity 100 reads the first 200 bytes of each channel",
         [](RenderVisualData& d) {
             d.waveformData[0][198] = 200; d.waveformData[0][199] = 100;
             d.waveformData[1][198] = 60;  d.waveformData[1][199] = 40;
             std::memset(&d.waveformData[0][200], 255, 312);
         },
         100, 1.0f, 0, 1, 0, 100, 0,
         // (200 + 100 + 60 + 40 - 512) x 0.0021
         {{98, 0.0f}, {99, -112 * 0.0021f}}, {}},
        {"capacity 1000 gives 256", [](RenderVisualData&) {}, 1000, 1.0f, 0, 1, 0, 256, 0, {}, {}},
        {"spectrum from bin 500 in eights",
         [](RenderVisualData& d) {
             std::memset(d.spectrumData[0], 100, 512);
             std::memset(d.spectrumData[1], 50, 512);
         },
         0, 1.0f, 10, 8, 500, 0, 2,
         {}, {8 * 150 / 16.0f, 4 * 150 / 16.0f}},   // 75, then 4 bins still divided by 8: 37.5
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
    ITTrackInfo track = FakeTrack(L"Tone", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&mData, 128, sizeof(mData));
        c.fill(mData);
        AskOnNextFrame(c.waveCap, c.scale, c.spectrumCap, c.bins, c.first);
        FakeClock::Advance(20);
        size_t before = Frames();
        ASSERT_EQ(0, mPlayer.Render(&mData));
        ASSERT_EQ(before + 1, Frames());

        REC_Call call = LastSoundCall();
        EXPECT_EQ(0, call.result);
        EXPECT_EQ(c.wantWave, call.after.sound.waveformCount);
        EXPECT_EQ(c.wantSpectrum, call.after.sound.spectrumCount);
        ReadFloats();
        for (const auto& at : c.waveAt)
            EXPECT_FLOAT_EQ(at.second, mWave[at.first]) << "sample " << at.first;
        for (size_t i = 0; i < c.spectrum.size(); i++)
            EXPECT_FLOAT_EQ(c.spectrum[i], mSpectrum[i]) << "value " << i;
    }
}

TEST_F(SoundTest, SilenceIsExactlyZeroAndFullLevelIsTheTopOfTheRange)
{
    // Exact values, not just close ones: 128 x 4 - 512 is 0; 255 x 4 - 512 is 508.
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Tone", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    AskOnNextFrame(256, 1.0f);
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ReadFloats();
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(0.0f, mWave[i]) << i;

    std::memset(mData.waveformData, 255, sizeof(mData.waveformData));
    AskOnNextFrame(256, 1.0f);
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ReadFloats();
    EXPECT_NEAR(1.0668, mWave[0], 1e-6);
    EXPECT_NEAR(1.0668, mWave[255], 1e-6);
}

TEST_F(SoundTest, EarlyRenderMessagesAreKeptAndDrawnLater)
{
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Tone", L"", L"");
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
    EXPECT_FLOAT_EQ(508 * 0.0021f, mWave[0]);
    EXPECT_FLOAT_EQ(255.0f, mSpectrum[0]);
}

TEST_F(SoundTest, TheEnginesOwnDelayPacesTheFrames)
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

TEST_F(SoundTest, AClockThatWentBackDrawsAtOnce)
{
    StartShowing();
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ASSERT_EQ(2u, Frames());
    FakeClock::SetTick(FakeClock::Tick() - 100);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    EXPECT_EQ(3u, Frames());
}

TEST_F(SoundTest, WhilePausedADueFrameGetsNoSound)
{
    StartShowing();
    ITTrackInfo track = FakeTrack(L"Tone", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    std::memset(mData.waveformData, 255, sizeof(mData.waveformData));
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    ReadFloats();
    ASSERT_FLOAT_EQ(508 * 0.0021f, mWave[0]);

    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    ASSERT_EQ(0, mPlayer.Send(kVisualPluginPauseMessage, &info));
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    REC_Call call = LastSoundCall();
    EXPECT_EQ(0, call.after.sound.waveformCount);
    EXPECT_EQ(0, call.after.sound.spectrumCount);
    // The engine's buffers still hold the previous frame's values.
    ReadFloats();
    EXPECT_FLOAT_EQ(508 * 0.0021f, mWave[0]);
}

TEST_F(SoundTest, IdleMessagesDrawFramesWhileNothingPlays)
{
    StartShowing();
    AskOnNextFrame(256, 1.0f, 4, 1, 0);
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Send(kVisualPluginIdleMessage, &info));
    ASSERT_EQ(2u, Frames());
    EXPECT_EQ(0, LastSoundCall().after.sound.waveformCount);
    FakeClock::Advance(5);
    ASSERT_EQ(0, mPlayer.Send(kVisualPluginIdleMessage, &info));
    EXPECT_EQ(2u, Frames());   // not due yet

    // While playing, idle messages leave the frames to the render messages.
    ITTrackInfo track = FakeTrack(L"Tone", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
    FakeClock::Advance(100);
    ASSERT_EQ(0, mPlayer.Send(kVisualPluginIdleMessage, &info));
    EXPECT_EQ(2u, Frames());
}

}  // namespace
