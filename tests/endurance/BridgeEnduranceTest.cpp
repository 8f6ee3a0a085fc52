// Engine sessions through the bridge program started, used and ended again and again in
// one process, as a 64-bit player does with a 32-bit engine at every activation: each
// session starts a bridge process, draws a few frames into a window and into a device
// context with the reference engine (whose call-backs cross inside each frame), and ends
// it. The player's process keeps no handle, thread or memory of any of them.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "BFBridgeSession.h"
#include "DoubleLibrary.h"
#include "EnduranceRun.h"

namespace {

BFFileSpec BuiltFile(const char* inBuildPath)
{
    BFFileSpec spec;
    spec.AssignAbsolutePath(doubles::NativePath(inBuildPath).c_str());
    return spec;
}

// The thread snapshot spans the whole system, so entries are counted only where the owner is this
// process. A failed snapshot gives -1, which the test's check for a count above zero turns into a
// failure.
long ThreadsOfThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    long count = 0;
    THREADENTRY32 entry;
    // Thread32First fails unless dwSize is filled in beforehand, and the count would then stay 0.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

// Answers two requests and refuses any other code, or a zero inArg1, with -55012.
long BF_CDECL AnswerLikeAHost(void*, long inCode, long inArg1, long)
{
    if (inCode == bf_fourcc("PSta") && inArg1 != 0) {
        *reinterpret_cast<long*>(inArg1) = 11;
        return 0;
    }
    if (inCode == bf_fourcc("GetS") && inArg1 != 0) {
        BF_GetSoundData_Params* params = reinterpret_cast<BF_GetSoundData_Params*>(inArg1);
        // At most 256 samples are written, fewer if the caller's capacity is smaller. A negative
        // capacity skips the loop and is reported as a count of 0.
        long n = params->waveformCapacity < 256 ? params->waveformCapacity : 256;
        // A sawtooth of 32 samples: i = 0 gives -1.0, i = 16 gives 0.0 and i = 31 gives 0.9375.
        for (long i = 0; i < n; ++i)
            params->waveform[i] = (float)((i % 32) - 16) / 16.0f;
        params->waveformCount = n < 0 ? 0 : n;
        params->spectrumCount = 0;
        return 0;
    }
    return -55012;
}

// The window, bitmap and device context are made once and shared by all the sessions, so their
// cost is in the baseline and not in the growth.
class BridgeEndurance : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWindow = CreateWindowExW(0, L"STATIC", L"bridge endurance", WS_POPUP, 0, 0, 160, 120, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(nullptr, mWindow);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 80;
        // A negative height makes the bitmap top-down, its first row at the top.
        info.bmiHeader.biHeight = -60;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        mBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        mDC = CreateCompatibleDC(nullptr);
        mOld = SelectObject(mDC, mBitmap);
    }
    void TearDown() override
    {
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a device context.
        SelectObject(mDC, mOld);
        DeleteDC(mDC);
        DeleteObject(mBitmap);
        DestroyWindow(mWindow);
    }

    // One instance draws into the window twice, then is moved to the device context for a third
    // frame. Returning false stops the whole run.
    bool Life(int inIndex)
    {
        BFBridgeSession session;
        long err = session.Start(BuiltFile(BRIDGE_EXE), BuiltFile(REFERENCE_ENGINE_DLL));
        EXPECT_EQ(0, err) << "life " << inIndex;
        if (err != 0)
            return false;
        BFVisualAPI* api = session.API();
        BFInstanceRef instance = nullptr;
        api->CreateInstanceFcn(&instance, 0, AnswerLikeAHost, this, "TARG=\"WMP\" Name=\"Endurance\" HAud=1");
        EXPECT_NE(nullptr, instance) << "life " << inIndex;
        if (instance == nullptr)
            return false;
        api->SetPortFcn(instance, mWindow, nullptr, 0x4);
        api->RenderFcn(instance, 0, 1);
        api->RenderFcn(instance, 0, 1);
        // Covers exactly the 80 by 60 bitmap selected into mDC.
        BFRect rect = {0, 0, 80, 60};
        api->SetPortFcn(instance, mDC, &rect, 0x9008);
        api->RenderFcn(instance, 0, 3);
        api->ReleaseInstanceFcn(instance);
        session.End();
        // Read after End(): a session that ended in another way fails here even if its frames were
        // drawn.
        EXPECT_EQ(kBFBridgeEndedAsked, session.Ending()) << "life " << inIndex;
        return session.Ending() == kBFBridgeEndedAsked;
    }

    HWND mWindow = nullptr;
    HBITMAP mBitmap = nullptr;
    HDC mDC = nullptr;
    HGDIOBJ mOld = nullptr;
};

TEST_F(BridgeEndurance, ThousandSessionsLeaveNothingBehind)
{
    // One handle lost per session would add 1000 over the default run, far beyond the 4 allowed. A
    // run cut to 4 cycles would let it pass.
    const EnduranceSlack slack = {0, 4, 32, 16 * 1024, 256 * 1024};
    long threadsBefore = -1;
    RunEndurance("bridged session", 5, EnduranceCycles(1000), slack, [&](int i) {
        // The warm-up uses indices 0 to 4, so 5 is the first measured session and the count is
        // taken just before it starts. This number must follow the warm-up argument above.
        if (threadsBefore < 0 && i == 5)
            threadsBefore = ThreadsOfThisProcess();
        return Life(i);
    });
    long threadsAfter = ThreadsOfThisProcess();
    std::printf("[endurance] bridged session threads: %ld before, %ld after\n", threadsBefore, threadsAfter);
    EXPECT_GT(threadsBefore, 0);
    // Threads have no slack: one more or one fewer fails. If the warm-up stopped early,
    // threadsBefore is still -1 and the check above fails too.
    EXPECT_EQ(threadsBefore, threadsAfter);
}

}  // namespace
