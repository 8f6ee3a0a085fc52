// "vply", "ctrk", "vstp" and the play-state messages (the newer set's "Vply", "Ctrk" and
// "vstp" alike): what the engine is told.
#include "PluginFixture.h"

namespace {

struct TrackWant {
    std::wstring title, artist, album;
};

// Compares a whole report. Size and version are the same for every track, whatever its texts, so a
// change in the record's layout shows up here first.
void ExpectTrack(const REC_Call& inCall, const TrackWant& inWant)
{
    EXPECT_EQ(3100, inCall.track.size);
    EXPECT_EQ(224, inCall.track.version);
    EXPECT_EQ(inWant.title, TrackText(inCall.track.title));
    EXPECT_EQ(inWant.artist, TrackText(inCall.track.artist));
    EXPECT_EQ(inWant.album, TrackText(inCall.track.album));
    EXPECT_EQ(0, inCall.arg2);
}

class TrackTest : public BothSetsTest {};

TEST_P(TrackTest, TrackAndStreamInformationBecomeTitleArtistAndAlbum)
{
    ITTrackInfo song = FakeTrack(L"Sample Title", L"Sample Artist", L"Sample Album");
    // The fourth argument is the file name, which stands in when the track's name is empty.
    ITTrackInfo unnamed = FakeTrack(L"", L"Artist B", L"Album B", L"track07.mp3");
    // Artist and album hold a telling text, so that either one leaking into a stream's report
    // would fail the comparison.
    ITTrackInfo radioTrack = FakeTrack(L"Item on air", L"ignored", L"ignored");
    ITTrackInfo emptyTrack = FakeTrack(L"", L"", L"");
    ITStreamInfo radio = FakeStream(L"Example Stream", L"http://stream.example/one", L"Stream message");
    ITStreamInfo messageOnly = FakeStream(L"Example Stream", L"", L"Stream message");
    ITStreamInfo blank = FakeStream(L"", L"", L"Stream message");
    ITTrackInfo accented = FakeTrack(L"Titel \u00e9t\u00e9", L"K\u00fcnstler \u00c5", L"\u20ac 12");
    // A null track or stream means that the player sent no such record.
    struct Case {
        const char* what;
        const ITTrackInfo* track;
        const ITStreamInfo* stream;
        TrackWant want;
    } cases[] = {
        {"track form", &song, nullptr, {L"Sample Title", L"Sample Artist", L"Sample Album"}},
        {"empty name gives the file name", &unnamed, nullptr, {L"track07.mp3", L"Artist B", L"Album B"}},
        {"stream with an unnamed track: URL as album", &emptyTrack, &radio,
         {L"Example Stream", L"", L"http://stream.example/one"}},
        {"stream with a named track: its name as album", &radioTrack, &radio,
         {L"Example Stream", L"", L"Item on air"}},
        {"stream without URL: message as album", nullptr, &messageOnly, {L"Example Stream", L"", L"Stream message"}},
        {"stream without title and URL: track form", &song, &blank, {L"Sample Title", L"Sample Artist", L"Sample Album"}},
        {"text beyond ASCII", &accented, nullptr, {L"Titel \u00e9t\u00e9", L"K\u00fcnstler \u00c5", L"\u20ac 12"}},
    };
    StartShowing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Something else first, so that every case is a change.
        ITTrackInfo other = FakeTrack(L"other", L"", L"");
        // No time passes between the two Play calls; both are still reported because Play isn't
        // held to the two-second limit. Without this step a case repeating the text last reported
        // would give no call.
        ASSERT_EQ(0, mPlayer.Play(&other, nullptr));
        // Taken after the "other" track, so the one further call belongs to the case itself.
        size_t before = TrackCalls().size();
        ASSERT_EQ(0, mPlayer.Play(c.track, c.stream));
        std::vector<REC_Call> tracks = TrackCalls();
        ASSERT_EQ(before + 1, tracks.size());
        ExpectTrack(tracks.back(), c.want);
    }
}

TEST_P(TrackTest, ChangesWithinTwoSecondsAreNotReportedUnlessForced)
{
    StartShowing();
    ITTrackInfo first = FakeTrack(L"First", L"A", L"B");
    ITTrackInfo second = FakeTrack(L"Second", L"A", L"B");
    ITTrackInfo third = FakeTrack(L"Third", L"A", L"B");
    ASSERT_EQ(0, mPlayer.Play(&first, nullptr));
    ASSERT_EQ(1u, TrackCalls().size());

    // 1000 ms is inside the two seconds, so "Second" isn't reported. It is remembered all the
    // same: the forced Play of it 3 s later counts as unchanged.
    FakeClock::Advance(1000);
    ASSERT_EQ(0, mPlayer.ChangeTrack(&second, nullptr));   // 1 s later, not forced
    EXPECT_EQ(1u, TrackCalls().size());
    FakeClock::Advance(3000);
    ASSERT_EQ(0, mPlayer.Play(&second, nullptr));          // same text: nothing changed
    EXPECT_EQ(1u, TrackCalls().size());
    // The time runs from the last report, that of "First", 4000 ms ago. Had the unreported Play
    // just before restarted it, "Third" would come 0 ms later and be dropped.
    ASSERT_EQ(0, mPlayer.ChangeTrack(&third, nullptr));    // a further change, 4 s on
    ASSERT_EQ(2u, TrackCalls().size());
    ExpectTrack(TrackCalls().back(), {L"Third", L"A", L"B"});

    // "vply" is forced: reported even right after the last report.
    FakeClock::Advance(10);
    ASSERT_EQ(0, mPlayer.Play(&first, nullptr));
    ASSERT_EQ(3u, TrackCalls().size());
    ExpectTrack(TrackCalls().back(), {L"First", L"A", L"B"});
}

TEST_P(TrackTest, TheSameTextTwiceIsReportedOnceButACaseChangeIsReported)
{
    StartShowing();
    ITTrackInfo lower = FakeTrack(L"sample title", L"artist c", L"album c");
    ITTrackInfo upper = FakeTrack(L"Sample title", L"artist c", L"album c");
    ASSERT_EQ(0, mPlayer.Play(&lower, nullptr));
    // Five seconds put the limit out of play, so the comparison of the texts alone decides what
    // follows.
    FakeClock::Advance(5000);
    ASSERT_EQ(0, mPlayer.ChangeTrack(&lower, nullptr));
    EXPECT_EQ(1u, TrackCalls().size());
    // Differs from the last report in its first letter only, 's' against 'S', so a comparison that
    // ignores case would miss it. No time has passed since the unchanged message, which must not
    // have restarted the wait.
    ASSERT_EQ(0, mPlayer.ChangeTrack(&upper, nullptr));
    ASSERT_EQ(2u, TrackCalls().size());
    EXPECT_EQ(L"Sample title", TrackText(TrackCalls().back().track.title));
}

TEST_P(TrackTest, AllTextsEmptyTellsTheEngineNothing)
{
    StartShowing();
    ITTrackInfo empty = FakeTrack(L"", L"", L"");
    ASSERT_EQ(0, mPlayer.Play(&empty, nullptr));
    // No records at all must end like records with empty texts.
    ASSERT_EQ(0, mPlayer.Play(nullptr, nullptr));
    EXPECT_TRUE(TrackCalls().empty());
}

TEST_P(TrackTest, ChangeTrackUsesItsOwnRecords)
{
    StartShowing();
    ITStreamInfo radio = FakeStream(L"Example Stream", L"http://stream.example/one");
    // ChangeTrack isn't forced, so the clock moves well past two seconds first.
    FakeClock::Advance(5000);
    // No Play came before, so the texts can come only from the stream record sent with this
    // message.
    ASSERT_EQ(0, mPlayer.ChangeTrack(nullptr, &radio));
    ASSERT_EQ(1u, TrackCalls().size());
    ExpectTrack(TrackCalls().back(), {L"Example Stream", L"", L"http://stream.example/one"});
}

TEST_P(TrackTest, AShorterPlayerRecordIsReadOnlyAsFarAsItGoes)
{
    StartShowing();
    // A record that claims to end before the artist: the artist bytes behind it are not used.
    ITTrackInfo shortRecord = FakeTrack(L"Sample Title", L"Unread artist", L"Unread album");
    // The length now ends exactly where the artist begins. The title lies before that and is still
    // read; the artist and album texts remain in memory, so reading too far would show them in the
    // report.
    shortRecord.recordLength = offsetof(ITTrackInfo, artist);
    ASSERT_EQ(0, mPlayer.Play(&shortRecord, nullptr));
    ASSERT_EQ(1u, TrackCalls().size());
    ExpectTrack(TrackCalls().back(), {L"Sample Title", L"", L""});
}

// 10.5 only: the newer set has no pause messages.
class PlayStateTest : public BothSetsTest {};

// The engine can't be asked for its view directly, so each step sends a message and then an
// update, whose command makes the engine ask the host. The answer is read from that callback.
TEST_P(PlayStateTest, PlayStateMessagesSetWhatTheEngineIsTold)
{
    // On every command ("Refr" from "vupd") the engine asks for the play state.
    ScriptCallback(kREC_Command, kBFReq_GetPlayState, kREC_ArgPlayState);
    StartShowing();
    ITTrackInfo song = FakeTrack(L"Sample Title", L"", L"");
    // The steps build on each other: the first shows the state before anything plays, unpause has
    // to lead from 12 back to 11, and stop from 11 to 10. Reordering them changes the wanted
    // values.
    struct Step {
        unsigned long message;
        long want;
    } steps[] = {
        {kVisualPluginUpdateMessage, 10},
        {kVisualPluginPlayMessage, 11},
        {kVisualPluginPauseMessage, 12},
        {kVisualPluginUnpauseMessage, 11},
        {kVisualPluginStopMessage, 10},
    };
    for (const Step& s : steps) {
        VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        // The same track goes with every step, so only the message differs.
        info.u.playMessage.trackInfoUnicode = &song;
        ASSERT_EQ(0, mPlayer.Send(s.message, &info));
        // Counted after the step's message, because the first step is itself an update and already
        // makes the engine ask once.
        size_t before = CallbackCount(kBFReq_GetPlayState);
        ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginUpdateMessage));
        REC_Call asked = NewCallback(kBFReq_GetPlayState, before);
        EXPECT_EQ(0, asked.result);
        // Read from the state after the host's answer, since the callback's result only says that
        // the request succeeded.
        EXPECT_EQ(s.want, asked.after.playState);
    }
}

POLAR_BOTH_SETS_AND_BRIDGED(TrackTest);
// Limited to the 10.5 set, as the steps send that set's selectors and its message record. A TEST_P
// body doesn't run without an instantiation, so a new fixture needs a line here too.
INSTANTIATE_TEST_SUITE_P(Older, PlayStateTest, ::testing::ValuesIn(PluginRuns({kITMessageSet105}, true)), RunName);

}  // namespace
