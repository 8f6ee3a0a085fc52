// "GArt"/"RArt": cover art asked of the player ("covr") and given back.
#include "PluginFixture.h"

#include <memory>

#include "FakeQTML.h"
#include "QTSysDirValue.h"

namespace {

// Plays both ends of a cover art loan: mPlayer.mCoverArt and mPlayer.mCoverArtStatus set how the
// player answers "covr", while scripted callbacks make the engine ask for the picture and return
// it.
class CoverArtTest : public PluginTest {
protected:
    // The engine asks for cover art, then gives the record back, on the next command.
    void AskAndGiveBack()
    {
        // Both callbacks must be queued before the update message goes out, because the engine
        // command it causes is what runs them.
        ScriptCallback(kREC_Command, kBFReq_GetCoverArt, kREC_ArgImageRef, 0, false);
        ScriptCallback(kREC_Command, kBFReq_ReleaseCoverArt, kREC_ArgImageRef, 0, false);
        ASSERT_EQ(0, mPlayer.SendEmpty(kVisualPluginUpdateMessage));
    }
};

TEST_F(CoverArtTest, NoCoverArtFromThePlayerIsFileNotFound)
{
    struct Case {
        const char* what;
        long playerStatus;
    } cases[] = {
        {"no handle", 0},
        {"player error", -1},
    };
    StartShowing();
    // A null handle counts as no picture whether the player reports success (0) or an error (-1);
    // both end in -55027 for the engine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPlayer.ClearCalls();
        mPlayer.mCoverArt = nullptr;
        mPlayer.mCoverArtStatus = c.playerStatus;
        // Counts taken before the round let NewCallback pick out this round's answers, since
        // earlier cases leave their callbacks in the record.
        size_t asked = CallbackCount(kBFReq_GetCoverArt);
        size_t givenBack = CallbackCount(kBFReq_ReleaseCoverArt);
        AskAndGiveBack();
        std::vector<FakePlayerCall> covr = mPlayer.Calls(kPlayerGetCurrentTrackCoverArtMessage);
        ASSERT_EQ(1u, covr.size());
        EXPECT_EQ(nullptr, covr[0].info.u.getCurrentTrackCoverArtMessage.coverArt);
        REC_Call got = NewCallback(kBFReq_GetCoverArt, asked);
        EXPECT_EQ(-55027, got.result);
        EXPECT_EQ(nullptr, got.after.image.data);
        // Nothing was lent, so nothing can be given back.
        EXPECT_EQ(-55011, NewCallback(kBFReq_ReleaseCoverArt, givenBack).result);
    }
}

TEST_F(CoverArtTest, AHandleThatCannotBeReadWithoutTheMediaLibraryIsLeftAlone)
{
    // No media library is registered, so the handle cannot be locked.
    QTSysDirValue::RemoveAll();
    char block[] = "PNG bytes";
    // A Handle is a pointer to a pointer: blockPtr plays the master pointer and its address is the
    // handle. Both live on the stack, so the test can check afterwards that neither the pointer
    // nor the bytes changed.
    char* blockPtr = block;
    mPlayer.mCoverArt = &blockPtr;
    mPlayer.mCoverArtFormat = ITFourCC("PNGf");
    StartShowing();
    REC_Call got = AskOnce(kBFReq_GetCoverArt);
    EXPECT_EQ(-55027, got.result);
    EXPECT_EQ(nullptr, got.after.image.data);
    EXPECT_EQ(0, got.after.image.size);
    EXPECT_EQ(block, blockPtr);
    EXPECT_STREQ("PNG bytes", block);
}

}  // namespace

namespace {

// The fake media library registered for this test (HKCU QTSysDir names its folder).
class CoverArtWithMediaLibraryTest : public CoverArtTest {
protected:
    void SetUp() override
    {
        // The registry value and the fake library have to be in place before the base SetUp runs,
        // and Reset clears what an earlier test left in the fake.
        mQTDir.reset(new QTSysDirValue(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL)));
        ASSERT_TRUE(mQTDir->Ok());
        ASSERT_TRUE(mQT.Bind(FAKE_QTML_DLL));
        mQT.Reset();
        CoverArtTest::SetUp();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the base fixture goes first, while the fake library is still
        // bound and registered.
        CoverArtTest::TearDown();
        mQT.Unbind();
        mQTDir.reset();
    }
    FakeQTML mQT;
    std::unique_ptr<QTSysDirValue> mQTDir;
};

TEST_F(CoverArtWithMediaLibraryTest, CoverArtIsLentLockedAndDisposedWhenGivenBack)
{
    const char bytes[] = "\x89PNG fake picture";
    // 17 counts the bytes of the text without its terminating zero, so the size lent to the engine
    // must be 17 and not sizeof(bytes), which is 18.
    Handle handle = mQT.NewHandle(bytes, 17);
    ASSERT_NE(nullptr, handle);
    mPlayer.mCoverArt = handle;
    mPlayer.mCoverArtFormat = ITFourCC("PNGf");
    StartShowing();

    REC_Call got = AskOnce(kBFReq_GetCoverArt);
    ASSERT_EQ(0, got.result);
    EXPECT_EQ(kBFImage_FileBytes, got.after.image.kind);
    // The record carries the handle itself in hostRef and the dereferenced block in data; the lock
    // checked below keeps that block from moving while the engine reads it.
    EXPECT_EQ(handle, got.after.image.hostRef);
    EXPECT_EQ(*handle, got.after.image.data);
    EXPECT_EQ(17, got.after.image.size);
    // Both start at the opposite of what is expected, so the checks pass only if HandleState
    // really fills them in.
    long locks = 0;
    bool disposed = true;
    ASSERT_TRUE(mQT.HandleState(handle, &locks, &disposed));
    EXPECT_EQ(1, locks);
    EXPECT_FALSE(disposed);

    // Given back: unlocked, disposed, the record zeroed; a second time there is nothing.
    REC_Call back = AskOnce(kBFReq_ReleaseCoverArt);
    EXPECT_EQ(0, back.result);
    const unsigned char* rec = reinterpret_cast<const unsigned char*>(&back.after.image);
    for (size_t i = 0; i < sizeof(BFImageRef); i++)
        EXPECT_EQ(0, rec[i]) << "byte " << i;
    ASSERT_TRUE(mQT.HandleState(handle, &locks, &disposed));
    EXPECT_EQ(0, locks);
    EXPECT_TRUE(disposed);

    EXPECT_EQ(-55011, AskOnce(kBFReq_ReleaseCoverArt).result);
}

}  // namespace
