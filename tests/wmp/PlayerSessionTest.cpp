// A test player drives the effects object through a whole session as Media Player does,
// and the engine's log shows what reached it: from an engine in the plug-in's process and
// (64-bit) from the 32-bit engine through the bridge.
#include "PlayerFixture.h"

namespace {

class SessionTest : public EngineRunsTest {};

// "GetS" factors: waveform scale x 0.0027, spectrum 0.2 per bin.
const float kWaveFactor = 0.0027f;
const float kSpectrumFactor = 0.2f;

TEST_P(SessionTest, MediaPlayerSessionReachesTheEngine)
{
    ScriptSoundData();
    FakeCore* core = FakeCore::New();
    core->mPlayState = wmppsPlaying;
    IWMPEffects2* fx = NewEffects();
    ASSERT_NE(nullptr, fx);
    mLeft.push_back(fx);
    EXPECT_EQ(S_FALSE, CanUnloadNow());

    // The core and its events connection: the sink is the object's first face.
    ASSERT_EQ(S_OK, fx->SetCore(core));
    EXPECT_EQ(1, core->Advises());
    ASSERT_EQ(1u, core->SinksHeld());
    IUnknown* identity = nullptr;
    ASSERT_EQ(S_OK, fx->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    EXPECT_EQ(identity, core->Sink(0));
    identity->Release();

    // Create only records the window; the engine starts with the first RenderWindowed.
    ASSERT_EQ(S_OK, fx->Create(mVis));
    PumpFor(50);
    EXPECT_EQ(0u, Count(kREC_GetAPI));
    EXPECT_EQ(0u, Count(kREC_CreateInstance));

    const TimedLevel block = Levels(200, 200, 10, 10);
    Feed(fx, block, 1000);   // past the 700 ms the host waits before handing audio on
    ASSERT_EQ(1u, Count(kREC_CreateInstance));
    EXPECT_EQ(1, mEngine.LiveInstances());
    std::vector<REC_Call> ports = Calls(kREC_SetPort);
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ((void*) mVis, ports[0].port);
    EXPECT_FALSE(ports[0].hasRect);
    EXPECT_EQ(0x4u, ports[0].flags);
    EXPECT_GE(Count(kREC_Render), 5u);

    // Both channels at 200 give 146 per sample; both spectra at 10 give 20 per bin.
    float wave[1024];
    float spectrum[1024];
    long waveCount = 0;
    long specCount = 0;
    mEngine.LastSoundData(wave, spectrum, 1024, &waveCount, &specCount);
    ASSERT_GT(waveCount, 0);
    ASSERT_EQ(1024, specCount);
    EXPECT_FLOAT_EQ(146 * kWaveFactor, wave[0]);
    EXPECT_FLOAT_EQ(146 * kWaveFactor, wave[waveCount - 1]);
    EXPECT_FLOAT_EQ(20 * kSpectrumFactor, spectrum[0]);
    EXPECT_FLOAT_EQ(20 * kSpectrumFactor, spectrum[1023]);

    // A new item (none here) sends an empty track record.
    size_t tracks = Count(kREC_Command, kBFMsg_Track);
    EXPECT_EQ(S_OK, fx->NotifyNewMedia(nullptr));
    std::vector<REC_Call> trck = Calls(kREC_Command, kBFMsg_Track);
    ASSERT_EQ(tracks + 1, trck.size());
    EXPECT_EQ(3100, trck.back().track.size);
    EXPECT_EQ(0, trck.back().track.title[0]);

    // Window messages: an arrow key is the engine's; a mouse move is the player's.
    LRESULT result = 77;
    EXPECT_EQ(S_OK, fx->OnWindowMessage(WM_KEYDOWN, VK_LEFT, 0, &result));
    EXPECT_EQ(0, result);
    std::vector<REC_Call> joys = Calls(kREC_Command, kBFMsg_Joystick);
    ASSERT_EQ(1u, joys.size());
    EXPECT_EQ(0x810000, joys[0].arg1);
    EXPECT_EQ(180, joys[0].arg2);
    EXPECT_EQ(S_FALSE, fx->OnWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), &result));
    // A click is the engine's when it takes it: where, and which button.
    mEngine.SetCommandResult(1);
    EXPECT_EQ(S_OK, fx->OnWindowMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(12, 34), &result));
    mEngine.SetCommandResult(0);
    std::vector<REC_Call> clicks = Calls(kREC_Command, kBFMsg_Mouse);
    ASSERT_EQ(1u, clicks.size());
    EXPECT_EQ((intptr_t)MAKELPARAM(12, 34), clicks[0].arg1);
    EXPECT_EQ(0x10, clicks[0].arg2);

    // Full screen shows in the next hand-over of the window, here after a resize.
    EXPECT_EQ(S_OK, fx->GoFullscreen(TRUE));
    size_t portCount = Count(kREC_SetPort);
    SetWindowPos(mVis, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitForMore(kREC_SetPort, portCount));
    ports = Calls(kREC_SetPort);
    EXPECT_EQ((void*) mVis, ports.back().port);
    EXPECT_EQ(0x404u, ports.back().flags);

    // Destroy stops the window output and its frames.
    EXPECT_EQ(0u, Count(kREC_StopOutput));
    EXPECT_EQ(S_OK, fx->Destroy());
    EXPECT_EQ(1u, Count(kREC_StopOutput));
    PumpFor(120);
    size_t renders = Count(kREC_Render);
    PumpFor(300);
    EXPECT_EQ(renders, Count(kREC_Render));

    // Windowless: each Render with a new device context or rectangle draws at once.
    HDC dc = CreateCompatibleDC(nullptr);
    RECT rect = {0, 0, 320, 240};
    TimedLevel levels = block;
    EXPECT_EQ(S_OK, fx->Render(&levels, dc, &rect));
    ports = Calls(kREC_SetPort);
    // Through the bridge the engine draws into the bridge's picture, copied into the DC.
    if (Bridged())
        EXPECT_NE(nullptr, ports.back().port);
    else
        EXPECT_EQ((void*) dc, ports.back().port);
    ASSERT_TRUE(ports.back().hasRect);
    EXPECT_EQ(0, ports.back().rect.left);
    EXPECT_EQ(0, ports.back().rect.top);
    EXPECT_EQ(320, ports.back().rect.right);
    EXPECT_EQ(240, ports.back().rect.bottom);
    EXPECT_EQ(0x9008u, ports.back().flags);
    EXPECT_EQ(renders + 1, Count(kREC_Render));

    // SetCore(NULL) before the last release, as Media Player does.
    EXPECT_EQ(S_OK, fx->SetCore(nullptr));
    EXPECT_EQ(1, core->Unadvises());
    EXPECT_EQ(0u, core->SinksHeld());
    EXPECT_EQ(1, core->RefCount());
    EXPECT_EQ(1, mEngine.LiveInstances());
    mLeft.clear();
    EXPECT_EQ(0u, fx->Release());
    EXPECT_EQ(1u, Count(kREC_ReleaseInstance));
    EXPECT_EQ(0, mEngine.LiveInstances());
    EXPECT_EQ(0, mEngine.TablesOut());
    EXPECT_EQ(S_OK, CanUnloadNow());
    DeleteDC(dc);
    core->Release();
}

TEST_P(SessionTest, PlayStateOfTheCoreBecomesTheEnginesCode)
{
    ScriptCallback(kREC_Render, kBFReq_GetPlayState, kREC_ArgPlayState);
    FakeCore* core = FakeCore::New();
    IWMPEffects2* fx = NewEffects();
    ASSERT_NE(nullptr, fx);
    mLeft.push_back(fx);
    HDC dc = CreateCompatibleDC(nullptr);

    const struct {
        const char* what;
        bool withCore;
        WMPPlayState state;
        HRESULT queryResult;
        long want;
    } cases[] = {
        {"no core", false, wmppsPlaying, S_OK, 10},
        {"stopped", true, wmppsStopped, S_OK, 10},
        {"playing", true, wmppsPlaying, S_OK, 11},
        {"paused", true, wmppsPaused, S_OK, 12},
        {"undefined", true, wmppsUndefined, S_OK, 12},
        {"buffering", true, wmppsBuffering, S_OK, 12},
        {"query fails", true, wmppsPlaying, E_FAIL, 12},
        {"core dropped again", false, wmppsPlaying, S_OK, 10},
    };
    // The frame that makes the instance reports the instance's own start (stopped).
    long width = 100;
    RECT first = {0, 0, width, 80};
    TimedLevel warmUp = Levels(128, 128, 0, 0);
    ASSERT_EQ(S_OK, fx->Render(&warmUp, dc, &first));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core->mPlayState = c.state;
        core->mPlayStateResult = c.queryResult;
        ASSERT_EQ(S_OK, fx->SetCore(c.withCore ? core : nullptr));
        size_t before = Count(kREC_Callback, kBFReq_GetPlayState);
        // A new rectangle each time, so that the host draws at once.
        RECT rect = {0, 0, ++width, 80};
        TimedLevel block = Levels(128, 128, 0, 0);
        EXPECT_EQ(S_OK, fx->Render(&block, dc, &rect));
        std::vector<REC_Call> asked = Calls(kREC_Callback, kBFReq_GetPlayState);
        ASSERT_EQ(before + 1, asked.size());
        EXPECT_EQ(0, asked.back().result);
        EXPECT_EQ(c.want, asked.back().after.playState);
    }
    DeleteDC(dc);
    core->Release();
}

POLAR_ENGINE_RUNS(SessionTest);

TEST_F(PlayerTest, RenderFullScreenIsRenderWindowedWithoutARefresh)
{
    IWMPEffects2* fx = NewEffects();
    ASSERT_NE(nullptr, fx);
    mLeft.push_back(fx);
    ASSERT_EQ(S_OK, fx->Create(mVis));
    TimedLevel block = Levels(128, 128, 0, 0);
    // Like RenderWindowed, it hands the window over.
    EXPECT_EQ(S_OK, fx->RenderFullScreen(&block));
    ASSERT_TRUE(WaitForMore(kREC_Render, 0));
    std::vector<REC_Call> ports = Calls(kREC_SetPort);
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ((void*) mVis, ports[0].port);
    // The host's first frame always asks for a full redraw; after that only a
    // RenderWindowed with its flag set does.
    PumpFor(150);
    size_t refreshes = Count(kREC_Command, kBFMsg_Refresh);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(S_OK, fx->RenderFullScreen(&block));
        PumpFor(60);
    }
    EXPECT_EQ(refreshes, Count(kREC_Command, kBFMsg_Refresh));
    EXPECT_EQ(S_OK, fx->RenderWindowed(&block, TRUE));
    EXPECT_TRUE(WaitForMore(kREC_Command, refreshes, kBFMsg_Refresh));
}

namespace {

// The effects face's table with two slots of our own: what RenderFullScreen and Destroy
// reach when they call through the object's table.
const int kSlotCreate = 3 + 11 + 1;          // after IUnknown, IWMPEffects, SetCore
const int kSlotRenderWindowed = 3 + 11 + 5;
const int kEffects2Slots = 3 + 11 + 6;
void* sTableCopy[kEffects2Slots];
int sRenderWindowedCalls;
BOOL sRenderWindowedFlag = -1;
int sCreateCalls;
HWND sCreateWindow = (HWND) 1;

HRESULT STDMETHODCALLTYPE RecordRenderWindowed(IWMPEffects2*, TimedLevel*, BOOL inRequired)
{
    ++sRenderWindowedCalls;
    sRenderWindowedFlag = inRequired;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE RecordCreate(IWMPEffects2*, HWND inWind)
{
    ++sCreateCalls;
    sCreateWindow = inWind;
    return S_OK;
}

}  // namespace

TEST_F(PlayerTest, RenderFullScreenAndDestroyGoThroughTheObjectsOwnTable)
{
    IWMPEffects2* fx = NewEffects();
    ASSERT_NE(nullptr, fx);
    ASSERT_EQ(S_OK, fx->Create(mVis));
    void** table = *reinterpret_cast<void***>(fx);
    std::memcpy(sTableCopy, table, sizeof(sTableCopy));
    sTableCopy[kSlotRenderWindowed] = (void*) RecordRenderWindowed;
    sTableCopy[kSlotCreate] = (void*) RecordCreate;
    *reinterpret_cast<void***>(fx) = sTableCopy;

    TimedLevel block = Levels(128, 128, 0, 0);
    HRESULT full = fx->RenderFullScreen(&block);
    HRESULT destroyed = fx->Destroy();
    *reinterpret_cast<void***>(fx) = table;   // the object's own table again before anything else

    EXPECT_EQ(1, sRenderWindowedCalls);
    EXPECT_EQ(FALSE, sRenderWindowedFlag);
    EXPECT_EQ(S_FALSE, full) << "RenderFullScreen answers what RenderWindowed answered";
    EXPECT_EQ(S_OK, destroyed);
    EXPECT_EQ(1, sCreateCalls);
    EXPECT_EQ(nullptr, sCreateWindow);
    mLeft.push_back(fx);
}

TEST_F(PlayerTest, CreateMovesTheOutputOnlyWhenTheHostDrawsIntoTheOldWindow)
{
    IWMPEffects2* fx = NewEffects();
    ASSERT_NE(nullptr, fx);
    mLeft.push_back(fx);
    // Destroy and Create on an object that never had output change nothing.
    EXPECT_EQ(S_OK, fx->Destroy());
    EXPECT_EQ(S_OK, fx->Create(mVis));
    EXPECT_EQ(S_OK, fx->Create(mVis2));
    PumpFor(100);
    EXPECT_EQ(0u, Count(kREC_CreateInstance));
    EXPECT_EQ(0u, Count(kREC_SetPort));

    TimedLevel block = Levels(128, 128, 0, 0);
    EXPECT_EQ(S_OK, fx->RenderWindowed(&block, FALSE));
    ASSERT_TRUE(WaitForMore(kREC_SetPort, 0));
    EXPECT_EQ((void*) mVis2, Calls(kREC_SetPort).back().port);

    // The host draws into mVis2: a new window moves the output at once.
    EXPECT_EQ(S_OK, fx->Create(mVis));
    ASSERT_TRUE(WaitForMore(kREC_SetPort, 1));
    EXPECT_EQ((void*) mVis, Calls(kREC_SetPort).back().port);

    EXPECT_EQ(S_OK, fx->Destroy());
    EXPECT_EQ(1u, Count(kREC_StopOutput));
    PumpFor(120);
    size_t renders = Count(kREC_Render);
    PumpFor(300);
    EXPECT_EQ(renders, Count(kREC_Render));
    // A second Destroy has no window left to drop.
    EXPECT_EQ(S_OK, fx->Destroy());
    EXPECT_EQ(1u, Count(kREC_StopOutput));
}

TEST_F(PlayerTest, TwoObjectsShareOneHostAndOneEngineInstance)
{
    FakeCore* core = FakeCore::New();
    IWMPEffects2* first = NewEffects();
    IWMPEffects2* second = NewEffects();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    mLeft.push_back(second);
    ASSERT_EQ(S_OK, first->SetCore(core));
    ASSERT_EQ(S_OK, second->SetCore(core));
    EXPECT_EQ(2u, core->SinksHeld());

    TimedLevel block = Levels(128, 128, 0, 0);
    ASSERT_EQ(S_OK, first->Create(mVis));
    ASSERT_EQ(S_OK, first->RenderWindowed(&block, FALSE));
    ASSERT_TRUE(WaitForMore(kREC_Render, 0));
    ASSERT_EQ(S_OK, second->Create(mVis2));
    ASSERT_EQ(S_OK, second->RenderWindowed(&block, FALSE));
    ASSERT_TRUE(WaitForMore(kREC_SetPort, 1));
    EXPECT_EQ((void*) mVis2, Calls(kREC_SetPort).back().port);
    EXPECT_EQ(1u, Count(kREC_GetAPI));
    EXPECT_EQ(1u, Count(kREC_CreateInstance));

    // Releasing the first leaves the engine drawing for the second.
    ASSERT_EQ(S_OK, first->SetCore(nullptr));
    EXPECT_EQ(0u, first->Release());
    EXPECT_EQ(0u, Count(kREC_ReleaseInstance));
    EXPECT_EQ(0u, Count(kREC_StopOutput));
    EXPECT_EQ(1, mEngine.LiveInstances());
    EXPECT_EQ(S_FALSE, CanUnloadNow());
    size_t renders = Count(kREC_Render);
    ASSERT_TRUE(WaitForMore(kREC_Render, renders + 2));
    EXPECT_EQ((void*) mVis2, Calls(kREC_SetPort).back().port);

    ASSERT_EQ(S_OK, second->SetCore(nullptr));
    mLeft.clear();
    EXPECT_EQ(0u, second->Release());
    EXPECT_EQ(1u, Count(kREC_ReleaseInstance));
    EXPECT_EQ(0, mEngine.TablesOut());
    EXPECT_EQ(S_OK, CanUnloadNow());
    EXPECT_EQ(1, core->RefCount());
    core->Release();
}

}  // namespace
