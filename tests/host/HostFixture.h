// Shared set-up of the host tests: the recording engine bound and reset, real windows,
// a message pump, the redraw-timer calls the host made (recorded, then passed to
// Windows), the engine message codes, a host whose player answers a test can script,
// and a host already giving its output to a window.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BFVisualHost.h"
#include "MessagePump.h"
#include "QTSysDirValue.h"
#include "RecordingEngine.h"
#include "TimerRecorder.h"

namespace hosttest {

// Engine messages, written out by hand: first character in the high byte.
const long kKey = 0x4B657920;    // "Key "
const long kJoys = 0x4A6F7973;   // "Joys"
const long kMous = 0x4D6F7573;   // "Mous"
const long kRefr = 0x52656672;   // "Refr"
const long kTrck = 0x5472636B;   // "Trck"

// A top-level test window of a class of its own. Hidden unless asked: under Wine with
// no window manager, hiding or destroying a shown window waits about two seconds.
HWND MakeWindow(bool inVisible, int inX = 100, int inY = 100, int inW = 320, int inH = 240);

// A host whose player answers are scripted; it records what it was asked.
class ScriptedHost : public BFVisualHost {
public:
    long fullscreenResult = 0;
    int  fullscreenCalls = 0;
    bool fullscreenArg = false;

    long coverResult = 0;
    int  coverCalls = 0;
    int  releaseCalls = 0;
    BFImageRef* lastImage = nullptr;

    long soundResult = 0;
    int  soundCalls = 0;

    long SetFullscreen(bool inFullscreen) override
    {
        ++fullscreenCalls;
        fullscreenArg = inFullscreen;
        return fullscreenResult;
    }
    long GetCoverArt(BFImageRef* outImage) override
    {
        ++coverCalls;
        lastImage = outImage;
        outImage->kind = kBFImage_FileBytes;
        outImage->hostRef = (void*)0x5151;
        outImage->data = "jpegbytes";
        outImage->size = 9;
        return coverResult;
    }
    long ReleaseCoverArt(BFImageRef* ioImage) override
    {
        ++releaseCalls;
        lastImage = ioImage;
        ioImage->hostRef = nullptr;
        return coverResult;
    }
    long GetSoundData(BF_GetSoundData_Params* ioParams) override
    {
        ++soundCalls;
        ioParams->waveformCount = 3;
        ioParams->spectrumCount = 2;
        return soundResult;
    }
};

// Binds the recording engine once per process, resets it and the timer log per test,
// and destroys the windows a test made.
class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    HWND Window(int inX = 100, int inY = 100, bool inVisible = false);   // destroyed after the test

    // A host with the engine's table and an instance made with inDesc.
    void Start(BFVisualHost& ioHost, const char* inDesc = "TARG=\"TEST\"");

    std::vector<REC_Call> Commands() const { return sEngine.Calls(kREC_Command); }


    static RecordingEngine sEngine;
    static BFVisualAPI* sAPI;
    std::vector<HWND> mWindows;
};

// A host with an instance whose output is a hidden test window; mMark is the engine
// log position after the set-up, which a test may move.
class OutputWindowTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The engine commands logged from mMark on.
    std::vector<REC_Call> NewCommands() const;

    BFVisualHost mHost;
    HWND mWind = nullptr;
    int mMark = 0;
};

}  // namespace hosttest
