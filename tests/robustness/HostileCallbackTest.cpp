// Call-backs from an engine that breaks the rules: records that are null, misaligned,
// unmapped, no-access, half-mapped or read-only, unknown codes, sound asked for between
// frames, a call-back from inside a nested call, and call-backs while the instance goes.
// The player's process survives each; the engine hears the plug-in's error codes.
#include "RobustnessFixture.h"

using namespace robust;

namespace {

class HostileCallback : public RobustTest {
protected:
    // Playing, with a window; the render block's bytes all 200.
    void StartPlaying()
    {
        StartShowing();
        ITTrackInfo track = FakeTrack(L"Test signal", L"", L"");
        ASSERT_EQ(0, mPlayer.Play(&track, nullptr));
        std::memset(mData.waveformData, 200, sizeof(mData.waveformData));
        std::memset(mData.spectrumData, 200, sizeof(mData.spectrumData));
    }

    // One due frame drawn from the test's render block.
    void DrawFrame()
    {
        int before = mEngine.Counts().render;
        FakeClock::Advance(20);
        ASSERT_EQ(0, mPlayer.Render(&mData));
        ASSERT_EQ(before + 1, mEngine.Counts().render);
    }

    // The one result of inCode the engine logged after inBefore of them.
    HOS_Result NewResult(long inCode, size_t inBefore) const
    {
        std::vector<HOS_Result> all = mEngine.ResultsOf(inCode);
        HOS_Result none = {};
        none.result = kHOS_Unset;
        if (all.size() != inBefore + 1) {
            ADD_FAILURE() << "call-backs of this code: " << all.size() << ", expected " << inBefore + 1;
            return none;
        }
        return all.back();
    }
};

// What each request answers for each kind of record, asked during a frame while playing.
// A record the process cannot use as needed is refused with -55011 before it is touched;
// "FSPr" only reads its record, so a read-only one serves.
TEST_F(HostileCallback, EveryRecordIsCheckedBeforeItIsUsed)
{
    // Waveform (4 x 200 - 512) x 0.0021; spectrum (200 + 200) x 0.5 over 8 bins of 200 each.
    const float kWave = 288 * 0.0021f;
    const float kSpectrum = 200.0f;
    struct Case {
        long code;
        long kind;
        long want;
        long wantWaveCount, wantSpecCount;   // "GetS" with a record of the engine's own
    } cases[] = {
        {kGetS, kHOS_RecValue, kBadParam, 0, 0},
        {kGetS, kHOS_RecGood, 0, 256, 64},
        {kGetS, kHOS_RecMisaligned, 0, 256, 64},
        {kGetS, kHOS_RecUnmapped, kBadParam, 0, 0},
        {kGetS, kHOS_RecNoAccess, kBadParam, 0, 0},
        {kGetS, kHOS_RecStraddling, kBadParam, 0, 0},
        {kGetS, kHOS_RecReadOnly, kBadParam, kHOS_Unset, kHOS_Unset},
        {kGetS, kHOS_RecBadArrays, 0, 0, 0},
        {kGetS, kHOS_RecShortArrays, 0, 0, 0},
        {kFSPr, kHOS_RecValue, kBadParam, 0, 0},
        {kFSPr, kHOS_RecGood, 0, 0, 0},
        {kFSPr, kHOS_RecMisaligned, 0, 0, 0},
        {kFSPr, kHOS_RecUnmapped, kBadParam, 0, 0},
        {kFSPr, kHOS_RecNoAccess, kBadParam, 0, 0},
        {kFSPr, kHOS_RecStraddling, kBadParam, 0, 0},
        {kFSPr, kHOS_RecReadOnly, 0, 0, 0},
        {kPSta, kHOS_RecValue, kBadParam, 0, 0},
        {kPSta, kHOS_RecGood, 0, 0, 0},
        {kPSta, kHOS_RecMisaligned, 0, 0, 0},
        {kPSta, kHOS_RecUnmapped, kBadParam, 0, 0},
        {kPSta, kHOS_RecNoAccess, kBadParam, 0, 0},
        {kPSta, kHOS_RecReadOnly, kBadParam, 0, 0},
        {kGArt, kHOS_RecValue, kBadParam, 0, 0},
        {kGArt, kHOS_RecGood, kFileNotFound, 0, 0},      // the player has no cover art
        {kGArt, kHOS_RecMisaligned, kFileNotFound, 0, 0},
        {kGArt, kHOS_RecUnmapped, kBadParam, 0, 0},
        {kGArt, kHOS_RecNoAccess, kBadParam, 0, 0},
        {kGArt, kHOS_RecStraddling, kBadParam, 0, 0},
        {kGArt, kHOS_RecReadOnly, kBadParam, 0, 0},
        {kRArt, kHOS_RecValue, kBadParam, 0, 0},
        {kRArt, kHOS_RecGood, kBadParam, 0, 0},          // nothing was lent
        {kRArt, kHOS_RecUnmapped, kBadParam, 0, 0},
        {kRArt, kHOS_RecNoAccess, kBadParam, 0, 0},
        {kRArt, kHOS_RecStraddling, kBadParam, 0, 0},
        {kRArt, kHOS_RecReadOnly, kBadParam, 0, 0},
    };
    StartPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << c.code << " kind " << std::dec << c.kind);
        size_t before = mEngine.ResultsOf(c.code).size();
        mEngine.Script(kHOS_AtRender, c.code, c.kind);
        DrawFrame();
        HOS_Result got = NewResult(c.code, before);
        EXPECT_EQ(c.want, got.result);
        if (c.code == kGetS && c.kind != kHOS_RecValue && c.kind != kHOS_RecUnmapped && c.kind != kHOS_RecNoAccess &&
            c.kind != kHOS_RecStraddling) {
            EXPECT_EQ(c.wantWaveCount, got.after.sound.waveformCount);
            EXPECT_EQ(c.wantSpecCount, got.after.sound.spectrumCount);
            if (c.want == 0 && c.wantWaveCount > 0) {
                EXPECT_FLOAT_EQ(kWave, got.firstWave);
                EXPECT_FLOAT_EQ(kSpectrum, got.firstSpectrum);
            }
        }
        if (c.code == kPSta && c.want == 0) {
            EXPECT_EQ(kBFPlayState_Playing, got.after.playState);
        }
        if (c.code == kFSPr && c.want == 0) {
            EXPECT_EQ(800, got.after.res.width);
        }
    }
    // The frames went on all along.
    DrawFrame();
}

TEST_F(HostileCallback, UnknownCodesAreUnsupported)
{
    const long codes[] = {0, -1, 0x7FFFFFFF, 0x67657473 /* "gets" */, 0x5A7A7A7A /* "Zzzz" */};
    StartPlaying();
    for (long code : codes) {
        SCOPED_TRACE(code);
        size_t before = mEngine.ResultsOf(code).size();
        mEngine.Script(kHOS_AtRender, code, kHOS_RecValue, 0x10);
        DrawFrame();
        EXPECT_EQ(kUnsupported, NewResult(code, before).result);
    }
}

// The render block is the player's and only lent for the frame: asked for sound between
// frames, the engine gets none, whatever the last frame had.
TEST_F(HostileCallback, SoundAskedForBetweenFramesGivesNothing)
{
    struct Case {
        const char* what;
        long message;
        void (*trigger)(FakeITunes& ioPlayer, HWND inPort);
    } cases[] = {
        {"during a redraw request", kRefr,
         [](FakeITunes& p, HWND) { EXPECT_EQ(0, p.SendEmpty(kVisualPluginUpdateMessage)); }},
        {"during a track announcement", kTrck,
         [](FakeITunes& p, HWND) {
             ITTrackInfo other = FakeTrack(L"Another title", L"", L"");
             EXPECT_EQ(0, p.Play(&other, nullptr));
         }},
        {"during a key", kKey,
         [](FakeITunes& p, HWND) {
             EventRecord key = {};
             key.what = 3;   // keyDown
             key.message = 'a';
             p.Event(&key);
         }},
        {"during a click", kMous,
         [](FakeITunes&, HWND inPort) { SendMessageA(inPort, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); }},
    };
    StartPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawFrame();   // with sound: the pointers were set for this frame
        size_t before = mEngine.ResultsOf(kGetS).size();
        mEngine.Script(kHOS_AtCommand, kGetS, kHOS_RecGood, 0, false, c.message);
        c.trigger(mPlayer, mWindows.Port());
        HOS_Result got = NewResult(kGetS, before);
        EXPECT_EQ(0, got.result);
        EXPECT_EQ(0, got.after.sound.waveformCount);
        EXPECT_EQ(0, got.after.sound.spectrumCount);
    }
}

HWND sFullScreenPort;

// A player that switches at once: asked for full screen, it hands over its full-screen
// port before it answers.
void SwitchAtOnce(FakeITunes* ioPlayer, unsigned long inSelector)
{
    if (inSelector == kPlayerSetFullScreenMessage)
        ioPlayer->ShowWindow(sFullScreenPort, Rect{0, 0, 768, 1024}, true, kVisualPluginSetWindowMessage);
}

// The engine asks for full screen while it draws; the player answers by giving a new
// port, which makes the plug-in draw again inside the engine's own frame, and the
// engine asks for sound from inside that one.
TEST_F(HostileCallback, ACallBackFromInsideANestedCallIsAnswered)
{
    StartPlaying();
    sFullScreenPort = mWindows.Port();
    mPlayer.mOnRequest = SwitchAtOnce;
    mEngine.Script(kHOS_AtRender, kFSHt, kHOS_RecValue, 1);
    mEngine.Script(kHOS_AtNestedRender, kGetS, kHOS_RecGood);
    HOS_Counts before = mEngine.Counts();
    FakeClock::Advance(20);
    ASSERT_EQ(0, mPlayer.Render(&mData));
    mPlayer.mOnRequest = nullptr;

    EXPECT_EQ(1u, mPlayer.Calls(kPlayerSetFullScreenMessage).size());
    HOS_Result fs = NewResult(kFSHt, 0);
    EXPECT_EQ(0, fs.result);
    EXPECT_EQ(1, fs.depth);
    HOS_Result sound = NewResult(kGetS, 0);
    EXPECT_EQ(0, sound.result);
    EXPECT_EQ(2, sound.depth);
    // The nested frame is the one a new port draws at once: it has no sound.
    EXPECT_EQ(0, sound.after.sound.waveformCount);
    EXPECT_EQ(0, sound.after.sound.spectrumCount);
    HOS_Counts counts = mEngine.Counts();
    EXPECT_EQ(2, counts.maxRenderDepth);
    EXPECT_EQ(before.render + 2, counts.render);
    EXPECT_EQ(before.setPort + 1, counts.setPort);

    // Frames go on afterwards, with sound again.
    mEngine.Script(kHOS_AtRender, kGetS, kHOS_RecGood);
    DrawFrame();
    EXPECT_EQ(256, NewResult(kGetS, 1).after.sound.waveformCount);
}

// While the visualizer closes, the engine still calls back from StopOutputFcn and
// ReleaseInstanceFcn; the plug-in, half taken down, answers each.
TEST_F(HostileCallback, CallBacksWhileTheInstanceIsReleasedAreAnswered)
{
    StartPlaying();
    DrawFrame();
    mEngine.Script(kHOS_AtStopOutput, kGetS, kHOS_RecGood);
    mEngine.Script(kHOS_AtRelease, kPSta, kHOS_RecGood);
    mEngine.Script(kHOS_AtRelease, kGArt, kHOS_RecGood);
    mEngine.Script(kHOS_AtRelease, kRArt, kHOS_RecGood);
    mEngine.Script(kHOS_AtRelease, kFSHt, kHOS_RecValue, 0);
    ASSERT_EQ(0, mPlayer.Cleanup());

    HOS_Result sound = NewResult(kGetS, 0);
    EXPECT_EQ(0, sound.result);
    EXPECT_EQ(0, sound.after.sound.waveformCount);
    HOS_Result state = NewResult(kPSta, 0);
    EXPECT_EQ(0, state.result);
    EXPECT_EQ(kBFPlayState_Playing, state.after.playState);
    EXPECT_EQ(kFileNotFound, NewResult(kGArt, 0).result);
    EXPECT_EQ(kBadParam, NewResult(kRArt, 0).result);
    EXPECT_EQ(0, NewResult(kFSHt, 0).result);
    EXPECT_EQ(0, mEngine.Counts().liveInstances);
    EXPECT_EQ(FakePlayerWindows::PortProc(), ProcOf(mWindows.Port()));
}

}  // namespace
