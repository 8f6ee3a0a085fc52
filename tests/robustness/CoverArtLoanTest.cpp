// The player's cover-art handle lent to an engine that gives it back wrongly: twice,
// after a loan that failed, never, or asks again first. Only the handle that was lent is
// given back, and only once; nothing stays locked.
#include "RobustnessFixture.h"

using namespace robust;

namespace {

class CoverArtLoan : public RobustTest {
protected:
    bool WantMediaLibrary() const override { return true; }

    void SetUp() override
    {
        RobustTest::SetUp();
        mFirst = mQT.NewHandle("\x89PNG first", 10);
        mSecond = mQT.NewHandle("\x89PNG second", 11);
        ASSERT_NE(nullptr, mFirst);
        ASSERT_NE(nullptr, mSecond);
        mPlayer.mCoverArt = mFirst;
        mPlayer.mCoverArtFormat = ITFourCC("PNGf");
    }

    // The engine's scripted requests run on the next redraw request.
    void Redraw() { ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginUpdateMessage)); }
    void AskOnRedraw(long inCode, long inKind) { mEngine.Script(kHOS_AtCommand, inCode, inKind, 0, false, kRefr); }

    // How often the media library was asked to do inEntry with inHandle.
    int QTCalls(long inEntry, Handle inHandle) const
    {
        int n = 0;
        for (const FQT_Call& call : mQT.Calls())
            n += (call.entry == inEntry && call.handle == inHandle) ? 1 : 0;
        return n;
    }

    void ExpectState(Handle inHandle, long inLocks, bool inDisposed) const
    {
        long locks = -1;
        bool disposed = !inDisposed;
        ASSERT_TRUE(mQT.HandleState(inHandle, &locks, &disposed));
        EXPECT_EQ(inLocks, locks);
        EXPECT_EQ(inDisposed, disposed);
    }

    Handle mFirst = nullptr;
    Handle mSecond = nullptr;
};

TEST_F(CoverArtLoan, AGiveBackRepeatedFromACopyIsRefused)
{
    StartShowing();
    AskOnRedraw(kGArt, kHOS_RecGood);
    AskOnRedraw(kRArt, kHOS_RecGood);
    AskOnRedraw(kRArt, kHOS_RecKeptCopy);   // the record as the "GArt" left it
    Redraw();

    std::vector<HOS_Result> got = mEngine.ResultsOf(kGArt);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0, got[0].result);
    EXPECT_EQ(mFirst, got[0].after.image.hostRef);
    std::vector<HOS_Result> back = mEngine.ResultsOf(kRArt);
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(0, back[0].result);
    EXPECT_EQ(kBadParam, back[1].result);
    EXPECT_EQ(mFirst, back[1].after.image.hostRef);   // a refused record is left alone
    EXPECT_EQ(1, QTCalls(kFQT_HUnlock, mFirst));
    EXPECT_EQ(1, QTCalls(kFQT_DisposeHandle, mFirst));
    ExpectState(mFirst, 0, true);
}

TEST_F(CoverArtLoan, AHandleFromAFailedAskIsNotTheEnginesToGiveBack)
{
    // The player answers with an error and still names a handle: it keeps it.
    mPlayer.mCoverArtStatus = -1;
    StartShowing();
    AskOnRedraw(kGArt, kHOS_RecGood);
    AskOnRedraw(kRArt, kHOS_RecGood);
    Redraw();

    std::vector<HOS_Result> got = mEngine.ResultsOf(kGArt);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(kFileNotFound, got[0].result);
    EXPECT_EQ(mFirst, got[0].after.image.hostRef);
    std::vector<HOS_Result> back = mEngine.ResultsOf(kRArt);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(kBadParam, back[0].result);
    EXPECT_EQ(0, QTCalls(kFQT_HLock, mFirst));
    EXPECT_EQ(0, QTCalls(kFQT_HUnlock, mFirst));
    EXPECT_EQ(0, QTCalls(kFQT_DisposeHandle, mFirst));
    ExpectState(mFirst, 0, false);
}

// Asked again while the first picture is still out, the engine gets that same loan again;
// the player is not asked for another handle, and one give-back ends the loan.
TEST_F(CoverArtLoan, AskingAgainBeforeGivingBackLendsTheSamePicture)
{
    StartShowing();
    AskOnRedraw(kGArt, kHOS_RecGood);
    Redraw();
    mPlayer.mCoverArt = mSecond;   // the player would now hand out another handle
    AskOnRedraw(kGArt, kHOS_RecMisaligned);
    Redraw();

    std::vector<HOS_Result> got = mEngine.ResultsOf(kGArt);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(0, got[1].result);
    EXPECT_EQ(mFirst, got[1].after.image.hostRef);
    EXPECT_EQ(*mFirst, got[1].after.image.data);
    EXPECT_EQ(10, got[1].after.image.size);
    EXPECT_EQ(kBFImage_FileBytes, got[1].after.image.kind);
    EXPECT_EQ(1u, mPlayer.Calls(kPlayerGetCurrentTrackCoverArtMessage).size());
    ExpectState(mFirst, 1, false);
    ExpectState(mSecond, 0, false);

    AskOnRedraw(kRArt, kHOS_RecGood);
    Redraw();
    std::vector<HOS_Result> back = mEngine.ResultsOf(kRArt);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(0, back[0].result);
    ExpectState(mFirst, 0, true);
    EXPECT_EQ(0, QTCalls(kFQT_HLock, mSecond));

    // With nothing out, the next ask goes to the player again.
    AskOnRedraw(kGArt, kHOS_RecGood);
    Redraw();
    got = mEngine.ResultsOf(kGArt);
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(mSecond, got[2].after.image.hostRef);
    ExpectState(mSecond, 1, false);
}

// An engine instance that goes without giving the picture back cannot give it back any
// more: the plug-in does, once.
TEST_F(CoverArtLoan, APictureStillOutWhenTheInstanceGoesIsGivenBack)
{
    enum How { kVisualizerCloses, kIdleRelease };
    struct Case {
        const char* what;
        How how;
    } cases[] = {
        {"the visualizer closes", kVisualizerCloses},
        {"the instance is released after 20 idle seconds", kIdleRelease},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mQT.Reset();
        mFirst = mQT.NewHandle("\x89PNG first", 10);
        ASSERT_NE(nullptr, mFirst);
        mPlayer.mCoverArt = mFirst;
        mEngine.Reset();
        StartShowing();
        AskOnRedraw(kGArt, kHOS_RecGood);
        Redraw();
        ASSERT_EQ(1u, mEngine.ResultsOf(kGArt).size());
        ExpectState(mFirst, 1, false);

        if (c.how == kVisualizerCloses) {
            ASSERT_EQ(0, mPlayer.Cleanup());
        } else {
            ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginHideWindowMessage));
            FakeClock::Advance(21000);
            ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginIdleMessage));
            ASSERT_EQ(0, mEngine.Counts().liveInstances);
        }
        ExpectState(mFirst, 0, true);
        EXPECT_EQ(1, QTCalls(kFQT_DisposeHandle, mFirst));
        if (mPlayer.mRefCon) {
            ASSERT_EQ(0, mPlayer.Cleanup());
        }
        EXPECT_EQ(1, QTCalls(kFQT_DisposeHandle, mFirst));
    }
}

}  // namespace
