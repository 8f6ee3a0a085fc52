// WMPVisualHost: the player's audio levels and the engine's sound data, the engine's
// call-back requests, and the keyboard, mouse and paint messages of the player's window.
// UpdateAudio and "GetS" run per frame: they work in the fixed member buffers.
#include "WMPVisualHost.h"

#include "BFError.h"
#include "BFMemoryProbe.h"
#include "BFWindowInput.h"

namespace {

const long kSettleMS = 700;          // playing this long before audio reaches the engine
const int kNumWaveWindows = 6;       // "GetS" requests between two blocks walk the block in six steps
const double kWaveFactor = 0.0027;
const double kSpectrumFactor = 0.2;

const char kPlayerWindowClass[] = "WMPlayerApp";

// Mouse messages a double click may leave queued: WM_MOUSEFIRST to WM_MOUSEWHEEL.
const UINT kFirstMouseMsg = 0x200;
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
    long offset = mSubFrame * kWMPNumLevels / kNumWaveWindows;
    long count = kWMPNumLevels - offset;
    long capacity = ioParams->waveformCapacity > 0 ? ioParams->waveformCapacity : 0;
    if (count > capacity)
        count = capacity;
    // The arrays are the engine's: one that cannot take the values due gets none.
    if (!BFMemoryProbe::CanWrite(ioParams->waveform, (unsigned long)count * sizeof(float)))
        count = 0;
    float waveFactor = (float)(ioParams->waveformScale * kWaveFactor);
    for (long j = 0; j < count; ++j)
        ioParams->waveform[j] = (float)mWave[offset + j] * waveFactor;
    ioParams->waveformCount = count;

    long delivered = 0;
    long binsPerValue = ioParams->binsPerValue;
    long bin = ioParams->firstBin;
    capacity = ioParams->spectrumCapacity > 0 ? ioParams->spectrumCapacity : 0;
    long due = 0;   // values the loop below writes
    if (binsPerValue >= 1 && bin >= 0 && bin < kWMPNumLevels) {
        due = (kWMPNumLevels - bin - 1) / binsPerValue + 1;
        if (due > capacity)
            due = capacity;
    }
    if (due > 0 && BFMemoryProbe::CanWrite(ioParams->spectrum, (unsigned long)due * sizeof(float))) {
        float specFactor = (float)(kSpectrumFactor / binsPerValue);
        while (delivered < capacity && bin < kWMPNumLevels) {
            long sum = 0;
            for (long k = 0; k < binsPerValue && bin < kWMPNumLevels; ++k, ++bin)
                sum += mSpectrum[bin];
            ioParams->spectrum[delivered++] = (float)sum * specFactor;
        }
    }
    ioParams->spectrumCount = delivered;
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
    // The records come from the engine: one that is null, or that the process cannot
    // write where the answer goes, is refused before it is touched.
    void* record = reinterpret_cast<void*>(inArg1);
    BFMemoryProbe::Scope probes;
    switch (inCode) {
        case kBFReq_SetFullscreen: {
            if ((inArg1 != 0) == mFullscreen)
                return 0;
            HWND player = FindWindowA(kPlayerWindowClass, nullptr);
            if (player == nullptr)
                return kBFErrUnknown;
            // Alt+Enter, the player's own full-screen toggle; mFullscreen follows from
            // the player's GoFullscreen.
            SetForegroundWindow(player);
            PostMessageA(player, WM_SYSKEYDOWN, VK_RETURN, 0);
            return 0;
        }
        case kBFReq_ReleaseCoverArt:
            return 0;   // the bytes stay the host's until the next media change
        case kBFReq_GetCoverArt: {
            if (!BFMemoryProbe::CanWrite(record, sizeof(BFImageRef)))
                return kBFErrBadParam;
            if (mCoverArt.Length() == 0)
                return kBFErrNoCoverArt;
            BFImageRef* image = static_cast<BFImageRef*>(record);
            image->kind = kBFImage_FileBytes;
            image->data = mCoverArt.CStr();
            image->size = mCoverArt.Length();
            return 0;
        }
        case kBFReq_GetSoundData:
            if (!BFMemoryProbe::CanWrite(record, sizeof(BF_GetSoundData_Params)))
                return kBFErrBadParam;
            return GetSoundData(static_cast<BF_GetSoundData_Params*>(record));
        case kBFReq_GetPlayState:
            if (!BFMemoryProbe::CanWrite(record, sizeof(long)))
                return kBFErrBadParam;
            *static_cast<long*>(record) = mPlayState;
            return 0;
    }
    return kBFErrUnsupported;
}

HRESULT WMPVisualHost::OnWindowMessage(UINT inMsg, WPARAM inWParam, LPARAM inLParam, LRESULT* outResult)
{
    long flags = 0;
    switch (inMsg) {
        case WM_LBUTTONDOWN:   flags = kBFEvent_LeftButton; break;
        case WM_LBUTTONDBLCLK: flags = kBFEvent_DoubleClick; break;
        case WM_RBUTTONUP:     flags = kBFEvent_RightButton; break;
    }
    if (inMsg == WM_KEYDOWN || flags != 0)
        flags |= BFKeyStateFlags();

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
            long message = kBFMsg_Key;
            long arg1;
            long arg2 = flags;
            long degrees = BFArrowDegrees(inWParam);
            if (degrees >= 0) {
                message = kBFMsg_Joystick;
                arg1 = kBFJoystickID;
                arg2 = degrees;
            } else if (flags & kBFEvent_Control) {
                arg1 = BFControlKeyCode(inLParam);
            } else {
                arg1 = (long)(MapVirtualKeyA((UINT)inWParam, MAPVK_VK_TO_CHAR) & 0xFFFF);
            }
            if (api->CommandFcn(mInstance, message, arg1, arg2) == 0 && mOutputWind != nullptr) {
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
            long taken = api->CommandFcn(mInstance, kBFMsg_Mouse, (long)inLParam, flags);
            if (!mMediaCenter && mOutputWind != nullptr)
                SetFocus(mOutputWind);
            if (taken == 0)
                return S_FALSE;
            StoreResult(outResult, 0);
            return S_OK;
        }

        case WM_LBUTTONDBLCLK: {
            if (api->CommandFcn(mInstance, kBFMsg_Mouse, (long)inLParam, flags) == 0)
                return S_FALSE;
            if (mOutputWind != nullptr) {
                MSG dropped;
                PeekMessageA(&dropped, mOutputWind, kFirstMouseMsg, kLastMouseMsg, PM_REMOVE);
            }
            StoreResult(outResult, 0);
            return S_OK;
        }
    }
    return S_FALSE;
}
