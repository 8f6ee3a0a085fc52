// WMPVisualHost: engine start and end, the engine instance, window and windowless output
// and the redraw timers. Media information is in WMPVisualHostMedia.cpp, audio,
// call-backs and window messages in WMPVisualHostAudio.cpp.
#include "WMPVisualHost.h"

#include <new>
#include <string.h>

#include "BFError.h"
#include "BFRedrawTimer.h"

namespace {

// Frame delay of a tick that had no instance or no engine.
const long kIdleFrameDelay = 100;
// Added to the engine's frame delay when the timer is re-armed.
const long kTimerSlackMS = 6;

// The executable name that marks Media Player; any other process is Media Center.
const char kPlayerExe[] = "WMPLAYER.EXE";
const DWORD kExePathMax = 500;   // at most 499 characters are looked at

bool RunsInMediaCenter()
{
    char path[kExePathMax];
    DWORD len = GetModuleFileNameA(nullptr, path, kExePathMax);
    if (len >= kExePathMax)
        len = kExePathMax - 1;
    path[len] = 0;
    for (DWORD i = 0; i < len; ++i)
        if (path[i] >= 'a' && path[i] <= 'z')
            path[i] = (char)(path[i] - 'a' + 'A');
    return strstr(path, kPlayerExe) == nullptr;
}

bool SameRect(const BFRect& inA, const BFRect& inB)
{
    return inA.left == inB.left && inA.top == inB.top && inA.right == inB.right &&
           inA.bottom == inB.bottom;
}

}  // namespace

const char WMPVisualHost::kMediaPlayerDesc[] =
    "TARG=\"WMP\" Name=\"Windows Media Player\" Real=1 FS=2 Kybd=0 Mous=1 HAud=1"
    "                          ";
const char WMPVisualHost::kMediaCenterDesc[] =
    "TARG=\"WMC\" Name=\"Windows Media Center\" Real=1 FS=0 Kybd=0 Mous=0 HAud=1 nGUI=1"
    "                   ";
static_assert(sizeof(WMPVisualHost::kMediaPlayerDesc) == 98, "97 characters and the terminator");
static_assert(sizeof(WMPVisualHost::kMediaCenterDesc) == 98, "97 characters and the terminator");

WMPVisualHost* WMPVisualHost::sCurrentHost = nullptr;
WMPVisualHost* WMPVisualHost::sTimerTable[kWMPNumTimerSlots] = {};
WMPVisualHost::TickGuard* WMPVisualHost::sTicks = nullptr;

WMPVisualHost::TickGuard::TickGuard(WMPVisualHost* inHost)
    : mHost(inHost), mOuter(sTicks), mHostDeleted(false)
{
    sTicks = this;
}

WMPVisualHost::TickGuard::~TickGuard()
{
    sTicks = mOuter;
}

WMPVisualHost::WMPVisualHost()
    : mFrameDelay(0),
      mRefCount(1),
      mEngineFound(false),
      mTimerSlot(-1),
      mPreset(0),
      mSessionStarted(false),
      mInstance(nullptr),
      mSubFrame(0),
      mRefreshPending(true),
      mOutputChanged(true),
      mFullscreen(false),
      mPlaying(false),
      mPlayState(kBFPlayState_Stopped),
      mPlayStateTime(0),
      mAudioSettled(false),
      mOutputWind(nullptr),
      mOutputDC(nullptr),
      mMediaCenter(RunsInMediaCenter())
{
    memset(mWave, 0, sizeof(mWave));
    memset(mSpectrum, 0, sizeof(mSpectrum));
    memset(&mOutRect, 0, sizeof(mOutRect));
    NewMedia(nullptr);
}

WMPVisualHost::~WMPVisualHost()
{
    WMPVisualHost::EndEngine();
    // A window given while no instance could be made still runs a timer of ours: it
    // must not fire into a deleted host.
    DropTimer();
    if (sCurrentHost == this)
        sCurrentHost = nullptr;
    for (TickGuard* tick = sTicks; tick != nullptr; tick = tick->mOuter)
        if (tick->mHost == this)
            tick->mHostDeleted = true;
}

WMPVisualHost* WMPVisualHost::AcquireShared()
{
    if (sCurrentHost != nullptr) {
        sCurrentHost->mRefCount++;
        return sCurrentHost;
    }
    sCurrentHost = new (std::nothrow) WMPVisualHost();
    return sCurrentHost;
}

void WMPVisualHost::ReleaseShared()
{
    if (--mRefCount > 0)
        return;
    EndEngine();
    if (sCurrentHost == this)
        sCurrentHost = nullptr;
    delete this;
}

long WMPVisualHost::StartEngine()
{
    mEngineFound = false;
    long firstResult = 0;
    const char* names[] = { kBFEngineName, nullptr };   // then the engine beside the executable
    for (int attempt = 0; attempt < 2 && !mEngineFound; ++attempt) {
        long result = BFVisualAPISession::FindEngine(names[attempt], &mEngineName, &mEngineLib);
        mEngineFound = result == 0;
        if (attempt == 0)
            firstResult = result;
    }
    if (!mEngineFound)
        return firstResult;   // looked up again at the next GetAPI

    long result = mSession.StartSessionFromDynamicLib(mEngineLib);
    // A library that does not start is not tried again while this host lives.
    mSessionStarted = true;
    return result;
}

void WMPVisualHost::EndEngine()
{
    ReleaseEngineInstance();
    mSession.EndSession();
    mSessionStarted = false;
}

BFVisualAPI* WMPVisualHost::GetAPI()
{
    if (!mSessionStarted)
        StartEngine();
    return mSession.API();
}

void WMPVisualHost::CreateEngineInstance()
{
    ReleaseEngineInstance();
    mPlaying = false;
    mPlayState = kBFPlayState_Stopped;
    mFrameDelay = 0;
    mSubFrame = 0;
    memset(mWave, 0, sizeof(mWave));
    memset(mSpectrum, 0, sizeof(mSpectrum));

    BFVisualAPI* api = GetAPI();
    if (api == nullptr)
        return;
    api->CreateInstanceFcn(&mInstance, 0, WMPCallbackFcn, this,
                           mMediaCenter ? kMediaCenterDesc : kMediaPlayerDesc);
    SendTrackInfo();
}

void WMPVisualHost::ReleaseEngineInstance()
{
    if (mInstance == nullptr)
        return;
    SetOutputWindow(nullptr);
    BFVisualAPI* api = GetAPI();
    if (api != nullptr)
        api->ReleaseInstanceFcn(mInstance);
    mInstance = nullptr;
}

void WMPVisualHost::DropTimer()
{
    if (mTimerSlot < 0)
        return;
    BFRedrawTimer::Kill(mOutputWind, kWMPTimerIDBase + mTimerSlot);
    if (sTimerTable[mTimerSlot] == this)
        sTimerTable[mTimerSlot] = nullptr;
    mTimerSlot = -1;
}

void WMPVisualHost::StopAllRedrawTimers()
{
    for (WMPVisualHost* host : sTimerTable)
        if (host != nullptr)
            host->DropTimer();
}

void WMPVisualHost::SetOutputWindow(HWND inWind)
{
    if (inWind == mOutputWind && mOutputDC == nullptr)
        return;
    if (mInstance == nullptr && inWind != nullptr)
        CreateEngineInstance();

    DropTimer();
    mOutputWind = inWind;
    mOutputDC = nullptr;
    // Set before the engine hears of it: from a tick, the engine's call-backs can reach a
    // player that deletes the host before StopOutputFcn returns.
    mOutputChanged = true;

    if (inWind != nullptr) {
        for (int slot = 0; slot < kWMPNumTimerSlots; ++slot) {
            if (sTimerTable[slot] != nullptr)
                continue;
            if (BFRedrawTimer::Arm(inWind, kWMPTimerIDBase + slot, 0, RedrawTimerProc)) {
                sTimerTable[slot] = this;
                mTimerSlot = slot;
            }
            break;
        }
        // All entries taken: no redraw timer; the instance still draws on RenderToDC.
    } else if (mInstance != nullptr) {
        if (BFVisualAPI* api = GetAPI())
            api->StopOutputFcn(mInstance);
    }
}

void CALLBACK WMPVisualHost::RedrawTimerProc(HWND inWind, UINT, UINT_PTR inID, DWORD)
{
    if (inID < kWMPTimerIDBase || inID >= kWMPTimerIDBase + kWMPNumTimerSlots)
        return;
    int slot = (int)(inID - kWMPTimerIDBase);
    WMPVisualHost* host = sTimerTable[slot];
    if (host == nullptr) {
        // Nobody owns this timer any more.
        BFRedrawTimer::Kill(inWind, inID);
        return;
    }
    host->RedrawTick();
    // The tick may have dropped the window or, through a call-back, released the host:
    // only a host still holding this entry on this window gets its timer back. The
    // pointer is compared before it is used again.
    if (sTimerTable[slot] != host || host->mTimerSlot != slot || host->mOutputWind != inWind)
        return;
    BFRedrawTimer::Arm(inWind, inID, BFRedrawTimer::Period(host->mFrameDelay, kTimerSlackMS), RedrawTimerProc);
}

void WMPVisualHost::RedrawTick()
{
    TickGuard tick(this);
    long delay = kIdleFrameDelay;
    // Without an instance there is nothing to draw and no table is needed; the engine
    // is not looked up from a timer tick.
    BFVisualAPI* api = (mInstance != nullptr) ? GetAPI() : nullptr;
    if (api != nullptr) {
        if (mOutputWind != nullptr) {
            RECT client;
            if (!GetClientRect(mOutputWind, &client)) {
                SetOutputWindow(nullptr);
                if (tick.mHostDeleted)
                    return;
            } else {
                BFRect rect = { client.left, client.top, client.right, client.bottom };
                if (mOutputChanged || !SameRect(rect, mOutRect)) {
                    unsigned long flags = kBFOutput_Window;
                    if (mFullscreen)
                        flags |= kBFOutput_Fullscreen;
                    api->SetPortFcn(mInstance, mOutputWind, nullptr, flags);
                    if (tick.mHostDeleted)
                        return;
                    mOutRect = rect;
                    mOutputChanged = false;
                }
            }
        }
        if (mInstance != nullptr && mRefreshPending) {
            api->CommandFcn(mInstance, kBFMsg_Refresh, 0, 0);
            if (tick.mHostDeleted)
                return;
            mRefreshPending = false;
        }
        if (mInstance != nullptr) {
            delay = api->RenderFcn(mInstance, 0, kBFRender_Frame);
            if (tick.mHostDeleted)
                return;
        }
    }
    mFrameDelay = delay;
}

void WMPVisualHost::RenderToDC(const BFRect& inRect, HDC inDC)
{
    if (inDC != nullptr && mInstance == nullptr)
        CreateEngineInstance();
    if (mInstance == nullptr)
        return;
    if (inDC == mOutputDC && SameRect(inRect, mOutRect))
        return;
    if (mOutputWind != nullptr)
        SetOutputWindow(nullptr);

    bool sameSize = inRect.right - inRect.left == mOutRect.right - mOutRect.left &&
                    inRect.bottom - inRect.top == mOutRect.bottom - mOutRect.top;
    if (!(sameSize && mOutRect.left == 0 && mOutRect.top == 0 && mOutputDC != nullptr))
        mOutRect = inRect;
    mOutputDC = inDC;

    BFVisualAPI* api = GetAPI();
    if (api == nullptr)
        return;
    BFRect rect = mOutRect;
    api->SetPortFcn(mInstance, inDC, &rect, kBFOutput_DC | kBFOutput_Flag1000 | kBFOutput_Flag8000);
    RedrawTick();
}
