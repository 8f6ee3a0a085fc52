// Shared set-up of the player-host tests: the recording engine installed as "Polar
// Lights" and bound, the string ledger, real windows and a message pump, the redraw-timer
// calls the hosts made (recorded, then passed to Windows), and hosts that are checked
// for leftovers (timer-table entries, strings) when a test ends.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineInstall.h"
#include "MessagePump.h"
#include "RecordingEngine.h"
#include "TimerRecorder.h"
#include "WMPVisualHost.h"

// Every field of a host, by reference: the tests' one look inside (WMPVisualHost names
// it a friend).
struct WMPHostFields {
    explicit WMPHostFields(WMPVisualHost& inHost)
        : mFrameDelay(inHost.mFrameDelay), mRefCount(inHost.mRefCount), mSession(inHost.mSession),
          mEngineLib(inHost.mEngineLib), mEngineName(inHost.mEngineName),
          mEngineFound(inHost.mEngineFound), mTimerSlot(inHost.mTimerSlot),
          mPreset(inHost.mPreset), mSessionStarted(inHost.mSessionStarted),
          mInstance(inHost.mInstance), mWave(inHost.mWave), mSpectrum(inHost.mSpectrum),
          mCoverArt(inHost.mCoverArt), mTrackInfo(inHost.mTrackInfo), mSubFrame(inHost.mSubFrame),
          mOutRect(inHost.mOutRect), mRefreshPending(inHost.mRefreshPending),
          mOutputChanged(inHost.mOutputChanged), mFullscreen(inHost.mFullscreen),
          mPlaying(inHost.mPlaying), mPlayState(inHost.mPlayState),
          mPlayStateTime(inHost.mPlayStateTime), mAudioSettled(inHost.mAudioSettled),
          mOutputWind(inHost.mOutputWind), mOutputDC(inHost.mOutputDC),
          mMediaCenter(inHost.mMediaCenter) {}

    long&               mFrameDelay;
    long&               mRefCount;
    BFVisualAPISession& mSession;
    BFFileSpec&         mEngineLib;
    UtilStr&            mEngineName;
    bool&               mEngineFound;
    long&               mTimerSlot;
    long&               mPreset;
    bool&               mSessionStarted;
    BFInstanceRef&      mInstance;
    long                (&mWave)[kWMPNumLevels];
    long                (&mSpectrum)[kWMPNumLevels];
    UtilStr&            mCoverArt;
    BFTrackInfo&        mTrackInfo;
    long&               mSubFrame;
    BFRect&             mOutRect;
    bool&               mRefreshPending;
    bool&               mOutputChanged;
    bool&               mFullscreen;
    bool&               mPlaying;
    long&               mPlayState;
    DWORD&              mPlayStateTime;
    bool&               mAudioSettled;
    HWND&               mOutputWind;
    HDC&                mOutputDC;
    bool&               mMediaCenter;
};

namespace wmptest {

inline WMPHostFields Fields(WMPVisualHost& inHost)
{
    return WMPHostFields(inHost);
}

// Engine messages and requests, written out by hand: first character in the high byte.
const long kKey = 0x4B657920;    // "Key "
const long kJoys = 0x4A6F7973;   // "Joys"
const long kMous = 0x4D6F7573;   // "Mous"
const long kRefr = 0x52656672;   // "Refr"
const long kTrck = 0x5472636B;   // "Trck"
const long kGetS = 0x47657453;   // "GetS"
const long kGArt = 0x47417274;   // "GArt"
const long kRArt = 0x52417274;   // "RArt"
const long kPSta = 0x50537461;   // "PSta"
const long kFSHt = 0x46534874;   // "FSHt"
const long kFSPr = 0x46535072;   // "FSPr"
const long kIBuf = 0x49427566;   // "IBuf"

// The two host texts as the engine must see them: 97 characters each.
std::string MediaPlayerText();
std::string MediaCenterText();

// A window of the tests' class (hidden: hiding a shown window is slow under Wine); a
// child window of inParent when one is given.
HWND MakeWindow(int inW = 320, int inH = 240, HWND inParent = nullptr);

class WMPHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A host owned by the test, deleted before the leftover checks.
    WMPVisualHost& NewHost();
    // A host with an engine instance.
    WMPVisualHost& StartedHost();
    HWND Window(int inW = 320, int inH = 240, HWND inParent = nullptr);   // destroyed after the test
    void DeleteHosts() { mHosts.clear(); }

    // Rewrites (or, with null, removes) the installed engine's description file.
    static void WriteEngineInfo(const char* inText);
    // The description Install wrote.
    static void RestoreEngineInfo();

    // The engine log from index inFrom on, of one entry kind (0: all).
    static std::vector<REC_Call> CallsFrom(int inFrom, long inEntry = 0);

    static EngineInstall sInstall;
    static RecordingEngine sEngine;
    std::vector<std::unique_ptr<WMPVisualHost>> mHosts;
    std::vector<HWND> mWindows;
};

}  // namespace wmptest
