// Loose snapshots of the picture: loud music lights the lower part where silence does
// not; without any sound or cover art it still draws a sky; a track's title shows in
// the title area for a few seconds and then fades away.
#include "EngineFixture.h"

TEST_F(EngineTest, LoudMusicLightsTheLowerPartThatSilenceLeavesDark)
{
    FakeHost loudHost, quietHost;
    loudHost.sound = FakeSound::kLoud;
    quietHost.sound = FakeSound::kSilence;
    BFInstanceRef loud = Make(loudHost);
    BFInstanceRef quiet = Make(quietHost);
    TestCanvas loudCanvas(320, 240), quietCanvas(320, 240);
    ASSERT_EQ(GiveCanvas(loud, loudCanvas), 0);
    ASSERT_EQ(GiveCanvas(quiet, quietCanvas), 0);

    DWORD start = GetTickCount();
    while (GetTickCount() - start < 2000) {
        long delay = api->RenderFcn(loud, 0, kBFRender_Frame | kBFRender_NoWindow);
        api->RenderFcn(quiet, 0, kBFRender_Frame | kBFRender_NoWindow);
        Sleep(delay > 0 ? (DWORD)delay : 1);
    }
    long pixels = loudCanvas.PixelsIn(kLowerPart);
    long loudLit = loudCanvas.CountLit(kLowerPart);
    long quietLit = quietCanvas.CountLit(kLowerPart);
    EXPECT_GT(loudLit, pixels / 20) << "loud: " << loudLit << " of " << pixels;
    EXPECT_LT(quietLit, pixels / 500) << "silence: " << quietLit << " of " << pixels;

    // The engine asked for sound in a form both players can answer.
    ASSERT_FALSE(loudHost.requests.empty());
    for (const FakeRequest& r : loudHost.Of(kBFReq_GetSoundData)) {
        ASSERT_GT(r.sound.waveformCapacity, 0);
        ASSERT_NE(r.sound.waveform, nullptr);
        ASSERT_GT(r.sound.spectrumCapacity, 0);
        ASSERT_NE(r.sound.spectrum, nullptr);
        ASSERT_GE(r.sound.binsPerValue, 1);
        ASSERT_GE(r.sound.firstBin, 0);
        ASSERT_GT(r.sound.waveformScale, 0.0f);
    }
}

// Also what a careless host answers: nothing of it is used, the picture stays a sky.
TEST_F(EngineTest, WithoutSoundOrCoverArtItStillDrawsASky)
{
    struct {
        const char* what;
        FakeSound sound;
    } cases[] = {
        { "counts 0", FakeSound::kNone },
        { "sound refused", FakeSound::kRefused },
        { "counts beyond the capacities", FakeSound::kOverCount },
        { "values not numbers or out of range", FakeSound::kGarbage },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.sound = c.sound;   // and no cover: "GArt" answers an error
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(320, 240);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        RunFor(inst, 0.3);
        EXPECT_EQ(canvas.CountNear(kWhole, 0x00FF00FF, 0), 0) << c.what;
        EXPECT_GE(canvas.CountLit({ 0, 0, 1, 0.6 }, 60), 20) << c.what << ": stars";
        EXPECT_LT(canvas.CountLit(kLowerPart), canvas.PixelsIn(kLowerPart) / 500) << c.what;
        EXPECT_EQ(host.Count(kBFReq_GetCoverArt), 1) << c.what;
        EXPECT_EQ(host.Count(kBFReq_ReleaseCoverArt), 0) << c.what << ": nothing was lent";
        EXPECT_GT(host.Count(kBFReq_GetSoundData), 5) << c.what;

        // Nothing of it lingers: real music afterwards lights the picture as usual.
        host.sound = FakeSound::kLoud;
        RunFor(inst, 0.5);
        EXPECT_GT(canvas.CountLit(kLowerPart), canvas.PixelsIn(kLowerPart) / 20) << c.what;
        EXPECT_GT(canvas.CountLit({ 0.3, 0.3, 0.7, 0.6 }, 100), 1000) << c.what << ": curtains";
        Release(inst);
    }
}

TEST_F(EngineTest, TitleShowsInTheTitleAreaAndNotWithoutOne)
{
    FakeHost titledHost, plainHost, emptyHost;
    BFInstanceRef titled = Make(titledHost);
    BFInstanceRef plain = Make(plainHost);
    BFInstanceRef empty = Make(emptyHost);
    TestCanvas titledCanvas(480, 320), plainCanvas(480, 320), emptyCanvas(480, 320);
    ASSERT_EQ(GiveCanvas(titled, titledCanvas), 0);
    ASSERT_EQ(GiveCanvas(plain, plainCanvas), 0);
    ASSERT_EQ(GiveCanvas(empty, emptyCanvas), 0);
    BFTrackInfo track = Track(L"Midnight Sun Overture", L"Ensemble Boreal", L"Long Nights");
    BFTrackInfo none = Track(L"", L"", L"");   // a player's record for media without text
    ASSERT_EQ(Send(titled, kBFMsg_Track, (intptr_t)&track), 1);
    ASSERT_EQ(Send(empty, kBFMsg_Track, (intptr_t)&none), 1);

    // Past the fade-in, the same moment in all three.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 700) {
        api->RenderFcn(titled, 0, kBFRender_Frame | kBFRender_NoWindow);
        api->RenderFcn(plain, 0, kBFRender_Frame | kBFRender_NoWindow);
        api->RenderFcn(empty, 0, kBFRender_Frame | kBFRender_NoWindow);
        Sleep(16);
    }
    long area = titledCanvas.PixelsIn(kTitleArea);
    long text = titledCanvas.CountLit(kTitleArea, 200);
    EXPECT_GT(text, area / 50) << text << " bright pixels of " << area;
    EXPECT_LT(plainCanvas.CountLit(kTitleArea, 200), area / 500);
    EXPECT_LT(emptyCanvas.CountLit(kTitleArea, 200), area / 500);
    EXPECT_GT(titledCanvas.CountDifferent(plainCanvas, kTitleArea), area / 50);
    // The rest of the sky is the same picture.
    const Region below = { 0.0, 0.3, 1.0, 1.0 };
    EXPECT_LT(titledCanvas.CountDifferent(plainCanvas, below), titledCanvas.PixelsIn(below) / 100);
}

TEST_F(EngineTest, TitleFadesAwayAfterAFewSecondsAndComesBackWithTheNextTrack)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(480, 320);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    BFTrackInfo first = Track(L"First Light", L"Ensemble Boreal", L"Long Nights");
    ASSERT_EQ(Send(inst, kBFMsg_Track, (intptr_t)&first), 1);
    long area = canvas.PixelsIn(kTitleArea);

    RunFor(inst, 1.0);
    EXPECT_GT(canvas.CountLit(kTitleArea, 200), area / 50) << "shown after a second";
    RunFor(inst, 6.0);
    EXPECT_LT(canvas.CountLit(kTitleArea, 200), area / 500) << "gone after seven seconds";

    BFTrackInfo second = Track(L"Second Light", L"Ensemble Boreal", L"Long Nights");
    ASSERT_EQ(Send(inst, kBFMsg_Track, (intptr_t)&second), 1);
    RunFor(inst, 1.0);
    EXPECT_GT(canvas.CountLit(kTitleArea, 200), area / 50) << "the next track shows again";
}
