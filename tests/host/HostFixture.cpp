/*
 * Builds the state that the host tests start from. One engine is bound and shared by all suites,
 * while each test begins with a reset engine, no keys held and a drained message queue.
 * OutputWindowTest adds a host with an instance and a window, then marks the log so that set-up
 * calls stay out of NewCommands.
 */
#include "HostFixture.h"

namespace hosttest {

HWND MakeWindow(bool inVisible, int inX, int inY, int inW, int inH)
{
    return MakeTestWindow(WS_OVERLAPPEDWINDOW | (inVisible ? WS_VISIBLE : 0), inX, inY, inW, inH);
}

RecordingEngine HostTest::sEngine;
BFVisualAPI* HostTest::sAPI = nullptr;

void HostTest::SetUpTestSuite()
{
    // This runs once per suite, but the engine is static, so later suites keep the first binding.
    if (sEngine.lib != nullptr)
        return;
    ASSERT_TRUE(sEngine.Bind(RECORDING_ENGINE_DLL)) << RECORDING_ENGINE_DLL;
    ASSERT_EQ(0, sEngine.GetAPI(kBFVisualAPIVersion, &sAPI, 0));
    ASSERT_NE(nullptr, sAPI);
    InstallTimerRecorder();
}

void HostTest::SetUp()
{
    ASSERT_NE(nullptr, sAPI);
    sEngine.Reset();
    TimerCalls().clear();
    SetKeysDown({});
    BFVisualHost::sLastMouseDownTime = 0;
    DrainQueue();
}

void HostTest::TearDown()
{
    SetKeysDown({});
    // A test may already have destroyed its window.
    for (HWND w : mWindows)
        if (IsWindow(w))
            DestroyWindow(w);
    DrainQueue();
}

HWND HostTest::Window(int inX, int inY, bool inVisible)
{
    HWND w = MakeWindow(inVisible, inX, inY);
    EXPECT_NE(nullptr, w);
    mWindows.push_back(w);
    return w;
}

void HostTest::Start(BFVisualHost& ioHost, const char* inDesc)
{
    ioHost.SpecifyEngine(sAPI);
    ioHost.CreateInstance(inDesc);
    ASSERT_NE(nullptr, ioHost.mInstance);
}

void OutputWindowTest::SetUp()
{
    HostTest::SetUp();
    Start(mHost);
    mWind = Window();
    mHost.SetOutputWind(mWind, 0);
    mMark = sEngine.CallCount();
}

void OutputWindowTest::TearDown()
{
    mHost.ReleaseInstance();
    HostTest::TearDown();
}

std::vector<REC_Call> OutputWindowTest::NewCommands() const
{
    std::vector<REC_Call> out;
    REC_Call call;
    // The loop ends when GetCall finds no entry at i.
    for (int i = mMark; sEngine.GetCall(i, &call); ++i)
        if (call.entry == kREC_Command)
            out.push_back(call);
    return out;
}

}  // namespace hosttest
