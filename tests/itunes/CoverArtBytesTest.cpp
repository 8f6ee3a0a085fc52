// The newer set's cover art: "Vart" hands over the picture's bytes, the plug-in keeps a
// copy and lends that to the engine ("GArt"/"RArt"); no media library is involved.
#include "PluginFixture.h"

namespace {

class CoverArtBytesTest : public PluginTest {
protected:
    ITMessageSet PlayerSet() const override { return kITMessageSet107; }

    // "Vart" from a buffer the player scribbles over and frees right after the message.
    long SendPicture(const std::string& inBytes, unsigned long inFormat = it107::kCoverArtPNG)
    {
        std::vector<char> buffer(inBytes.begin(), inBytes.end());
        long status = mPlayer.CoverArt(buffer.data(), (unsigned long)buffer.size(), inFormat);
        std::fill(buffer.begin(), buffer.end(), 'x');
        return status;
    }
    static std::string BytesOf(const REC_Call& inCall)
    {
        return std::string(static_cast<const char*>(inCall.after.image.data), (size_t)inCall.after.image.size);
    }
};

TEST_F(CoverArtBytesTest, TheEngineBorrowsACopyOfThePlayersBytes)
{
    StartShowing();
    ASSERT_EQ(0, SendPicture("\x89PNG picture one"));
    REC_Call got = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, got.result);
    EXPECT_EQ(kBFImage_FileBytes, got.after.image.kind);
    EXPECT_EQ(got.after.image.data, got.after.image.hostRef);
    EXPECT_EQ("\x89PNG picture one", BytesOf(got));
    // The player's format code is not passed on, and the player is never asked for a handle.
    EXPECT_TRUE(mPlayer.Calls(kPlayerGetCurrentTrackCoverArtMessage).empty());

    REC_Call back = AskOnce(kBFReq_ReleaseCoverArt);
    EXPECT_EQ(0, back.result);
    const unsigned char* rec = reinterpret_cast<const unsigned char*>(&back.after.image);
    for (size_t i = 0; i < sizeof(BFImageRef); i++)
        EXPECT_EQ(0, rec[i]) << "byte " << i;
    EXPECT_EQ(-55011, AskOnce(kBFReq_ReleaseCoverArt).result);

    // The copy stays the current picture: asked again, the same bytes.
    REC_Call again = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, again.result);
    EXPECT_EQ("\x89PNG picture one", BytesOf(again));
}

TEST_F(CoverArtBytesTest, NoPictureIsNoCoverArt)
{
    struct Case {
        const char* what;
        bool sendNone;
        bool emptyBytes;
    } cases[] = {
        {"nothing came yet", false, false},
        {"null bytes", true, false},
        {"zero bytes", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartShowing();
        ASSERT_EQ(0, SendPicture("JFIF earlier track"));
        if (!c.sendNone && !c.emptyBytes) {
            ASSERT_EQ(0, mPlayer.Cleanup());   // a fresh object has no picture
            StartShowing();
        } else if (c.sendNone) {
            ASSERT_EQ(0, mPlayer.CoverArt(nullptr, 0, 0));
        } else {
            char byte = 'x';
            ASSERT_EQ(0, mPlayer.CoverArt(&byte, 0, it107::kCoverArtJPEG));
        }
        REC_Call got = AskOnce(kBFReq_GetCoverArt);
        EXPECT_EQ(-55027, got.result);
        EXPECT_EQ(nullptr, got.after.image.data);
        EXPECT_EQ(-55011, AskOnce(kBFReq_ReleaseCoverArt).result);
        ASSERT_EQ(0, mPlayer.Cleanup());
    }
}

TEST_F(CoverArtBytesTest, APictureReplacedWhileLentStaysTheEnginesUntilItComesBack)
{
    StartShowing();
    ASSERT_EQ(0, SendPicture("picture A"));
    REC_Call lent = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, lent.result);
    const void* a = lent.after.image.data;

    ASSERT_EQ(0, SendPicture("picture B"));
    // The loan is untouched, and one picture is lent at a time: asked again, the same one.
    EXPECT_EQ("picture A", BytesOf(lent));
    REC_Call again = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, again.result);
    EXPECT_EQ(a, again.after.image.data);

    // Given back (once), the next loan is the new picture.
    EXPECT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
    EXPECT_EQ(-55011, AskOnce(kBFReq_ReleaseCoverArt).result);
    REC_Call b = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, b.result);
    EXPECT_EQ("picture B", BytesOf(b));

    // Replaced by nothing while lent: still the engine's until it comes back, then none.
    ASSERT_EQ(0, mPlayer.CoverArt(nullptr, 0, 0));
    EXPECT_EQ("picture B", BytesOf(b));
    EXPECT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
    EXPECT_EQ(-55027, AskOnce(kBFReq_GetCoverArt).result);
}

TEST_F(CoverArtBytesTest, AGiveBackOfARecordThatWasNotLentIsRefused)
{
    StartShowing();
    ASSERT_EQ(0, SendPicture("picture"));
    ASSERT_EQ(0, AskOnce(kBFReq_GetCoverArt).result);
    // A record the engine made up, pointing elsewhere.
    static char elsewhere[4];
    BFImageRef forged = {kBFImage_FileBytes, elsewhere, elsewhere, 4};
    size_t before = CallbackCount(kBFReq_ReleaseCoverArt);
    ScriptCallback(kREC_Command, kBFReq_ReleaseCoverArt, kREC_ArgValue, (intptr_t)&forged, false);
    ASSERT_EQ(0, mPlayer.Repaint());
    EXPECT_EQ(-55011, NewCallback(kBFReq_ReleaseCoverArt, before).result);
    EXPECT_EQ(elsewhere, forged.hostRef);
    // The real loan still comes back.
    EXPECT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
}

TEST_F(CoverArtBytesTest, APictureStillLentWhenTheInstanceGoesCountsAsGivenBack)
{
    StartShowing();
    ASSERT_EQ(0, SendPicture("picture"));
    ASSERT_EQ(0, AskOnce(kBFReq_GetCoverArt).result);
    ASSERT_EQ(0, mPlayer.Hide());
    FakeClock::Advance(20000);
    ASSERT_EQ(0, mPlayer.Idle());
    ASSERT_EQ(0, mEngine.LiveInstances());

    // The new instance borrows the picture afresh.
    ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), Rect{0, 0, 0, 0}, false));
    REC_Call got = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, got.result);
    EXPECT_EQ("picture", BytesOf(got));
    EXPECT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
}

TEST_F(CoverArtBytesTest, APictureThatComesAfterTheEngineAskedAnnouncesTheTrackAgain)
{
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Sample Title", L"Sample Artist", L"Sample Album");
    ASSERT_EQ(0, mPlayer.Play(&song, nullptr));
    ASSERT_EQ(1u, TrackCalls().size());

    // Here first, then asked for: nothing more to tell.
    ASSERT_EQ(0, SendPicture("early picture"));
    ASSERT_EQ(0, AskOnce(kBFReq_GetCoverArt).result);
    ASSERT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
    EXPECT_EQ(1u, TrackCalls().size());

    // A new track whose picture comes after the engine asked: the track is told again,
    // with the same texts, so that the engine asks for the new picture.
    ITTrackInfo next = FakeTrack(L"Next Title", L"Sample Artist", L"Sample Album");
    ASSERT_EQ(0, mPlayer.Play(&next, nullptr));
    ASSERT_EQ(2u, TrackCalls().size());
    ASSERT_EQ(0, AskOnce(kBFReq_GetCoverArt).result);   // still the early picture
    ASSERT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
    ASSERT_EQ(0, SendPicture("late picture"));
    std::vector<REC_Call> tracks = TrackCalls();
    ASSERT_EQ(3u, tracks.size());
    EXPECT_EQ(L"Next Title", TrackText(tracks.back().track.title));
    EXPECT_EQ(L"Sample Artist", TrackText(tracks.back().track.artist));
    REC_Call got = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, got.result);
    EXPECT_EQ("late picture", BytesOf(got));

    // Another picture without a further ask: told once only.
    ASSERT_EQ(0, AskOnce(kBFReq_ReleaseCoverArt).result);
    ASSERT_EQ(0, SendPicture("later still"));
    ASSERT_EQ(0, SendPicture("and again"));
    EXPECT_EQ(4u, TrackCalls().size());
}

}  // namespace
