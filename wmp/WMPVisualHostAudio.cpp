// WMPVisualHost: the player's audio levels and the engine's sound data, the engine's
// call-back requests, and the keyboard, mouse and paint messages of the player's window.
// UpdateAudio and "GetS" run per frame: they work in the fixed member buffers.
#include "WMPVisualHost.h"

#include "BFEngineRequests.h"
#include "BFError.h"
#include "BFSoundData.h"
#include "BFWindowInput.h"

namespace {

const long kSettleMS = 700;          // playing this long before audio reaches the engine
const int kNumWaveWindows = 6;       // "GetS" requests between two blocks walk the block in six steps
const double kWaveFactor = 0.0027;
const double kSpectrumFactor = 0.2;

const char kPlayerWindowClass[] = "WMPlayerApp";

// The last of the mouse messages a double click may leave queued (from WM_MOUSEFIRST
// on): WM_MOUSEWHEEL.
const UINT kLastMouseMsg = 0x20A;

void StoreResult(LRESULT* outResult, LRESULT inValue)
{
    if (outResult != nullptr)
        *outResult = inValue;
}

}  // namespace

void WMPVisualHost::UpdateAudio(long inPlayState, const TimedLevel* inLevels)
{
    mPlayState = inPlayState;
    bool playing = inPlayState == kBFPlayState_Playing;
    if (playing != mPlaying) {
        mPlaying = playing;
        mAudioSettled = false;
        mPlayStateTime = timeGetTime();
    }
    if (inLevels == nullptr || !mPlaying)
        return;

    if (!mAudioSettled) {
        DWORD now = timeGetTime();
        // A clock that went back restarts the wait instead of stalling it.
        if ((long)now < (long)mPlayStateTime)
            mPlayStateTime = now;
        if ((long)(mPlayStateTime + kSettleMS) < (long)now)
            mAudioSettled = true;
    }

    mSubFrame = -1;
    for (int i = 0; i < kWMPNumLevels; ++i) {
        mWave[i] = (long)inLevels->waveform[0][i] + (long)inLevels->waveform[1][i] - 254;
        mSpectrum[i] = (long)inLevels->frequency[0][i] + (long)inLevels->frequency[1][i];
    }
}

long WMPVisualHost::GetSoundData(BF_GetSoundData_Params* ioParams)
{
    if (!mAudioSettled) {
        ioParams->waveformCount = 0;
        ioParams->spectrumCount = 0;
        return 0;
    }

    mSubFrame = (mSubFrame + 1) % kNumWaveWindows;
    const long offset = mSubFrame * kWMPNumLevels / kNumWaveWindows;
    const long* wave = mWave + offset;
    BFFillWaveform(*ioParams, kWMPNumLevels - offset, (float)(ioParams->waveformScale * kWaveFactor),
                   [wave](long i) { return wave[i]; });
    const long* spectrum = mSpectrum;
    BFFillSpectrum(*ioParams, kWMPNumLevels, kSpectrumFactor, [spectrum](long i) { return spectrum[i]; });
    return 0;
}

long WMPVisualHost::WMPCallbackFcn(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2)
{
    if (inRef == nullptr)
        return kBFErrBadParam;
    return static_cast<WMPVisualHost*>(inRef)->DoCallback(inCode, inArg1, inArg2);
}

long WMPVisualHost::DoCallback(long inCode, intptr_t inArg1, intptr_t)
{
    return BFAnswerEngineRequest(*this, inCode, inArg1);
}

long WMPVisualHost::SetFullscreen(bool inEnter)
{
    if (inEnter == mFullscreen)
        return 0;
    HWND player = FindWindowA(kPlayerWindowClass, nullptr);
    if (player == nullptr)
        return kBFErrUnknown;
    // Alt+Enter, the player's own full-screen toggle; mFullscreen follows from the
    // player's GoFullscreen.
    SetForegroundWindow(player);
    PostMessageA(player, WM_SYSKEYDOWN, VK_RETURN, 0);
    return 0;
}

long WMPVisualHost::GetCoverArt(BFImageRef* ioImage)
{
    if (mCoverArt.Length() == 0)
        return kBFErrNoCoverArt;
    ioImage->kind = kBFImage_FileBytes;
    ioImage->data = mCoverArt.CStr();
    ioImage->size = mCoverArt.Length();
    return 0;
}

long WMPVisualHost::ReleaseCoverArt(BFImageRef*)
{
    return 0;   // the bytes stay the host's until the next media change
}

HRESULT WMPVisualHost::OnWindowMessage(UINT inMsg, WPARAM inWParam, LPARAM inLParam, LRESULT* outResult)
{
    long flags = BFMessageFlags(inMsg);

    if (mInstance == nullptr)
        return S_FALSE;
    BFVisualAPI* api = GetAPI();
    if (api == nullptr)
        return S_FALSE;

    switch (inMsg) {
        case WM_PAINT:
            mRefreshPending = true;
            StoreResult(outResult, 0);
            return S_OK;

        case WM_ERASEBKGND:
            mRefreshPending = true;
            StoreResult(outResult, -1);
            return S_OK;

        case WM_KEYDOWN: {
            BFEngineMessage m = BFKeyMessage(inWParam, inLParam, flags, kBFKeyChar_Mapped, mOutputWind);
            if (api->CommandFcn(mInstance, m.mMessage, m.mArg1, m.mArg2) == 0 && mOutputWind != nullptr) {
                // The engine did not take the key: the player still gets it.
                HWND parent = GetParent(mOutputWind);
                if (parent != nullptr)
                    PostMessageA(parent, WM_KEYDOWN, inWParam, inLParam);
            }
            StoreResult(outResult, 0);
            return S_OK;
        }

        case WM_LBUTTONDOWN:
        case WM_RBUTTONUP: {
            BFEngineMessage m = BFMouseMessage(inLParam, flags);
            long taken = api->CommandFcn(mInstance, m.mMessage, m.mArg1, m.mArg2);
            if (!mMediaCenter && mOutputWind != nullptr)
                SetFocus(mOutputWind);
            if (taken == 0)
                return S_FALSE;
            StoreResult(outResult, 0);
            return S_OK;
        }

        case WM_LBUTTONDBLCLK: {
            BFEngineMessage m = BFMouseMessage(inLParam, flags);
            if (api->CommandFcn(mInstance, m.mMessage, m.mArg1, m.mArg2) == 0)
                return S_FALSE;
            BFDropClickLeftover(mOutputWind, kLastMouseMsg);
            StoreResult(outResult, 0);
            return S_OK;
        }
    }
    return S_FALSE;
}
