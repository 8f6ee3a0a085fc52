// SetCore and the player's events connection: what each answer of the core's container
// leads to, and the final release in the orders a player may let go of the object.
#include <olectl.h>

#include "PlayerFixture.h"

namespace {

TEST_F(PlayerTest, SetCorePassesOnTheConnectionsFailuresAndKeepsTheCore)
{
    const struct {
        const char* what;
        bool offersContainer;
        HRESULT findResult;
        HRESULT adviseResult;
        DWORD cookie;
        bool strictSink;
        HRESULT want;
        size_t sinksHeld;
        LONG coreRefs;   // the test's reference, the stored core and a kept connection point
    } cases[] = {
        {"advised", true, S_OK, S_OK, 5, false, S_OK, 1, 3},
        {"no container", false, S_OK, S_OK, 5, false, E_NOINTERFACE, 0, 2},
        {"no connection point", true, CONNECT_E_NOCONNECTION, S_OK, 5, false, CONNECT_E_NOCONNECTION, 0, 2},
        {"advise refused", true, S_OK, CONNECT_E_ADVISELIMIT, 5, false, CONNECT_E_ADVISELIMIT, 0, 2},
        {"sink must be IWMPEvents", true, S_OK, S_OK, 5, true, CONNECT_E_CANNOTCONNECT, 0, 2},
        // The connection point is let go without unadvising; the core keeps the sink.
        {"zero cookie", true, S_OK, S_OK, 0, false, S_OK, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptCallback(kREC_Render, kBFReq_GetPlayState, kREC_ArgPlayState);
        FakeCore* core = FakeCore::New();
        core->mOffersContainer = c.offersContainer;
        core->mFindResult = c.findResult;
        core->mAdviseResult = c.adviseResult;
        core->mNextCookie = c.cookie;
        core->mSinkMustBeEvents = c.strictSink;
        core->mPlayState = wmppsPlaying;
        IWMPEffects2* fx = NewEffects();
        ASSERT_NE(nullptr, fx);

        EXPECT_EQ(c.want, fx->SetCore(core));
        EXPECT_EQ(c.sinksHeld, core->SinksHeld());
        EXPECT_EQ(c.coreRefs, core->RefCount());

        // The object works on with the core, connected or not. (The first frame makes
        // the instance, which starts out stopped; the second shows the core's state.)
        HDC dc = CreateCompatibleDC(nullptr);
        RECT rect = {0, 0, 64, 48};
        TimedLevel block = Levels(128, 128, 0, 0);
        EXPECT_EQ(S_OK, fx->Render(&block, dc, &rect));
        rect.right = 65;
        EXPECT_EQ(S_OK, fx->Render(&block, dc, &rect));
        std::vector<REC_Call> asked = Calls(kREC_Callback, kBFReq_GetPlayState);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(11, asked.back().after.playState);

        EXPECT_EQ(S_OK, fx->SetCore(nullptr));
        EXPECT_EQ(c.cookie != 0 && c.sinksHeld == 1 ? 1 : 0, core->Unadvises());
        EXPECT_EQ(c.cookie == 0 ? c.sinksHeld : 0u, core->SinksHeld());
        EXPECT_EQ(1, core->RefCount());
        if (c.cookie == 0) {
            // The core lets go of the sink itself; only then does the object go.
            EXPECT_EQ(1u, fx->Release());
            EXPECT_EQ(S_FALSE, CanUnloadNow());
            core->DisconnectAll();
        } else {
            EXPECT_EQ(0u, fx->Release());
        }
        EXPECT_EQ(S_OK, CanUnloadNow());
        EXPECT_EQ(0, mEngine.LiveInstances());
        DeleteDC(dc);
        core->Release();
        mEngine.Reset();
        const long delay = 44;
        mEngine.SetFrameDelays(&delay, 1);
    }
}

// What the engine and the server had come to each time the core lost a reference.
struct ReleaseWatch {
    struct State {
        int liveInstances;
        size_t stops;
        HRESULT canUnload;
    };
    RecordingEngine* engine;
    DllCanUnloadNowProc canUnload;
    std::vector<State> seen;

    static void Seen(void* inContext)
    {
        ReleaseWatch* w = static_cast<ReleaseWatch*>(inContext);
        w->seen.push_back(State{w->engine->LiveInstances(), w->engine->Calls(kREC_StopOutput).size(), w->canUnload()});
    }
};

// The advised connection holds the object's first face, so the final release comes with
// whichever of the player's two steps is last.
TEST_F(PlayerTest, FinalReleaseComesAfterBothReleaseAndSetCoreNull)
{
    enum Order { kSetCoreThenRelease, kReleaseThenSetCore, kReleaseThenCoreCloses };
    const struct {
        const char* what;
        Order order;
    } cases[] = {
        {"SetCore(NULL), then Release", kSetCoreThenRelease},
        {"Release, then SetCore(NULL) through the pointer still held", kReleaseThenSetCore},
        {"Release, then the core drops its connections", kReleaseThenCoreCloses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCore* core = FakeCore::New();
        IWMPEffects2* fx = NewEffects();
        ASSERT_NE(nullptr, fx);
        ASSERT_EQ(S_OK, fx->SetCore(core));
        ASSERT_EQ(S_OK, fx->Create(mVis));
        TimedLevel block = Levels(128, 128, 0, 0);
        ASSERT_EQ(S_OK, fx->RenderWindowed(&block, FALSE));
        ASSERT_TRUE(WaitForMore(kREC_Render, 0));
        ASSERT_EQ(1, mEngine.LiveInstances());

        if (c.order == kSetCoreThenRelease) {
            EXPECT_EQ(S_OK, fx->SetCore(nullptr));
            EXPECT_EQ(1, mEngine.LiveInstances());
            EXPECT_EQ(0u, fx->Release());
        } else {
            EXPECT_EQ(1u, fx->Release());   // the connection's reference is left
            PumpFor(100);
            EXPECT_EQ(1, mEngine.LiveInstances());
            EXPECT_EQ(0u, Count(kREC_StopOutput));
            EXPECT_EQ(S_FALSE, CanUnloadNow());
            if (c.order == kReleaseThenSetCore) {
                EXPECT_EQ(S_OK, fx->SetCore(nullptr));   // the object goes during this call
            } else {
                // The object goes while the core lets go of it, and gives back the
                // connection point and the core last: after the engine and the module
                // lock.
                ReleaseWatch watch{&mEngine, Export<DllCanUnloadNowProc>(mDll, "DllCanUnloadNow"), {}};
                ASSERT_NE(nullptr, watch.canUnload);
                core->mOnRelease = &ReleaseWatch::Seen;
                core->mOnReleaseContext = &watch;
                core->DisconnectAll();
                core->mOnRelease = nullptr;
                ASSERT_EQ(2u, watch.seen.size());   // the connection point, then the core
                for (const ReleaseWatch::State& s : watch.seen) {
                    EXPECT_EQ(0, s.liveInstances);
                    EXPECT_EQ(1u, s.stops);
                    EXPECT_EQ(S_OK, s.canUnload);
                }
            }
        }
        EXPECT_EQ(1u, Count(kREC_StopOutput));
        EXPECT_EQ(1u, Count(kREC_ReleaseInstance));
        EXPECT_EQ(0, mEngine.LiveInstances());
        EXPECT_EQ(0, mEngine.TablesOut());
        EXPECT_EQ(S_OK, CanUnloadNow());
        EXPECT_EQ(0u, core->SinksHeld());
        EXPECT_EQ(1, core->RefCount());
        // No frame of the released host follows.
        size_t renders = Count(kREC_Render);
        PumpFor(200);
        EXPECT_EQ(renders, Count(kREC_Render));
        core->Release();
        mEngine.Reset();
        const long delay = 44;
        mEngine.SetFrameDelays(&delay, 1);
    }
}

}  // namespace
