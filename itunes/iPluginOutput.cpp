// iPlugin: the player's port window, its window procedure, full screen and the
// full-screen mode the player is told to use.
#include "iPlugin.h"

#include "BFDisplayUtils.h"
#include "BFError.h"
#include "BFTime.h"
#include "iTunesPlayerOps.h"

const char kiPluginHostDesc[] =
    "TARG=\"ITUNES\" Name=\"iTunes\"            Real=1 FS=2 Kybd=1 Mous=0 HAud=1"
    "                          ";
static_assert(sizeof(kiPluginHostDesc) == 97 + 1, "host description is 97 characters");

namespace {

const char kPlayerWindowClass[] = "iTunes";
const UINT_PTR kPortTimerID = 55;
const UINT kPortTimerMS = 700;
const long kDisplayCheckMS = 400;
const short kMaxBitDepth = 32;

WNDPROC CurrentProc(HWND inWind)
{
    return (WNDPROC)GetWindowLongA(inWind, GWL_WNDPROC);
}

void SetProc(HWND inWind, WNDPROC inProc)
{
    SetWindowLongA(inWind, GWL_WNDPROC, (LONG)inProc);
}

}  // namespace

long iPlugin::ChangeVisualPort(void* inPort, const Rect* inRect, bool inFullscreen)
{
    BFRect rect = {0, 0, 0, 0};
    if (inRect) {
        rect.left = inRect->left;
        rect.top = inRect->top;
        rect.right = inRect->right;
        rect.bottom = inRect->bottom;
    }
    return ChangeVisualPort(inPort, inRect ? &rect : nullptr, inFullscreen);
}

long iPlugin::ChangeVisualPort(void* inPort, const BFRect* inRect, bool inFullscreen)
{
    HWND port = (HWND)inPort;

    mWaveform0 = mWaveform1 = mSpectrum0 = mSpectrum1 = nullptr;

    if (!mInstance) {
        CreateInstance(kiPluginHostDesc);
        ChangeTrack(nullptr, nullptr, false);
    }

    mWindowOutput = port != nullptr;

    unsigned long flags = inFullscreen ? kBFOutput_Fullscreen : 0;

    // A new port: the old window gets its procedure back unless someone replaced ours.
    // After "hide" or an idle release mOutputWind is gone while the window we replaced
    // still runs our procedure; it is the old window then, or it would keep a procedure
    // saved from another window (or none) and outlive this library with ours.
    HWND old = sSubclassedWind ? sSubclassedWind : mOutputWind;
    if (port != old)
        RestoreWndProc(old);

    if (!mInstance)
        return 0;

    if (!port) {
        StopOutput();
        return 0;
    }

    mOutputWind = port;
    if (inFullscreen) {
        // The full-screen window is the player's own; it is never subclassed.
        RestoreWndProc(port);
        sPrevWndProc = nullptr;
        sSubclassedWind = nullptr;
    } else if (IsWindow(port)) {
        WNDPROC current = CurrentProc(port);
        if (current != iPluginWndProc) {
            sPrevWndProc = current;
            sSubclassedWind = port;
            SetProc(port, iPluginWndProc);
        }
    } else {
        sPrevWndProc = nullptr;
        sSubclassedWind = nullptr;
    }

    if (mAPI && mAPI->SetPortFcn)
        mAPI->SetPortFcn(mInstance, port, inRect, flags | kBFOutput_Window);
    SetTimer(port, kPortTimerID, kPortTimerMS, nullptr);
    RenderFrame();
    mLastRenderTime = (long)(BFGetTimeMS() - 1000);
    return 0;
}

void iPlugin::RestoreWndProc(HWND inWind)
{
    if (inWind && IsWindow(inWind) && sPrevWndProc && CurrentProc(inWind) == iPluginWndProc) {
        SetProc(inWind, sPrevWndProc);
        sPrevWndProc = nullptr;
        sSubclassedWind = nullptr;
    }
}

void iPlugin::GiveBackPortWindow()
{
    RestoreWndProc(sSubclassedWind);
}

LRESULT CALLBACK iPlugin::iPluginWndProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    WNDPROC prev = sPrevWndProc;
    int handled = 0;
    long result = 0;

    switch (inMsg) {
        case WM_DESTROY:
            if (prev)
                SetProc(inWind, prev);
            // The window is going: nothing is left to give back later.
            if (inWind == sSubclassedWind) {
                sPrevWndProc = nullptr;
                sSubclassedWind = nullptr;
            }
            // A view the player destroys before "Vdct" is no place to draw any more.
            if (sPlugin && inWind == sPlugin->mView) {
                sPlugin->mView = nullptr;
                sPlugin->StopOutput();
            }
            break;
        case WM_LBUTTONUP:
            // The player wants a release of the left button to act as a click.
            if (sPlugin)
                result = sPlugin->OnWindowMessage(WM_LBUTTONDOWN, (unsigned int)inWParam, (long)inLParam, handled);
            break;
        case WM_RBUTTONUP:
            if (sPlugin)
                result = sPlugin->OnWindowMessage(WM_RBUTTONUP, (unsigned int)inWParam, (long)inLParam, handled);
            break;
        case WM_KEYDOWN:
        case WM_SYSCHAR:
            // The newer set has no event message: the keys of its view come to the window.
            // (A 10.5 player sends them as events, so its port's keys are left alone.)
            if (sPlugin && inWind == sPlugin->mView)
                result = sPlugin->OnWindowMessage(inMsg, (unsigned int)inWParam, (long)inLParam, handled);
            break;
        default:
            break;
    }

    if (handled)
        return result;
    if (!prev)
        return DefWindowProcA(inWind, inMsg, inWParam, inLParam);
    return CallWindowProcA(prev, inWind, inMsg, inWParam, inLParam);
}

bool iPlugin::ViewRect(BFRect* outRect) const
{
    RECT client;
    if (!mView || !GetClientRect(mView, &client))
        return false;
    outRect->left = client.left;
    outRect->top = client.top;
    outRect->right = client.right;
    outRect->bottom = client.bottom;
    return true;
}

void iPlugin::ActivateView(HWND inView, bool inFullscreen)
{
    mView = inView;
    mViewFullscreen = inFullscreen;
    BFRect rect;
    bool known = ViewRect(&rect);
    ChangeVisualPort(inView, known ? &rect : nullptr, inFullscreen);
    RequestCoverArt();
}

void iPlugin::DeactivateView()
{
    // Ours is taken out of the view now: the player may free the view, or this library,
    // before anything else reaches us.
    RestoreWndProc(sSubclassedWind);
    mView = nullptr;
    StopOutput();
}

void iPlugin::ViewChanged()
{
    BFRect rect;
    if (!ViewRect(&rect))
        return;
    ChangeVisualPort(mView, &rect, mViewFullscreen);
}

unsigned long iPlugin::PulseRate(unsigned long inCurrent) const
{
    if (!mInstance || !mWindowOutput)
        return inCurrent;
    // Twice the engine's frame rate: a frame is drawn at the first pulse after its delay
    // has passed (counted from the end of the last frame), so at the bare frame rate a
    // pulse that comes a moment early would leave the frame for the one after, halving
    // the rate. At twice the rate it waits half a delay at most.
    unsigned long rate = mFrameDelay > 0 ? 2000 / (unsigned long)mFrameDelay : it107::kMaxPulseRate;
    if (rate < it107::kMinPulseRate)
        rate = it107::kMinPulseRate;
    if (rate > it107::kMaxPulseRate)
        rate = it107::kMaxPulseRate;
    return rate;
}

void iPlugin::DrawNow()
{
    Refresh();
    if (!mWindowOutput || !mInstance)
        return;
    mWaveform0 = mWaveform1 = mSpectrum0 = mSpectrum1 = nullptr;
    RenderFrame();
    mLastRenderTime = (long)BFGetTimeMS();
}

void iPlugin::DisplayChanged()
{
    // Depth or modes may have changed on the same display: detect them again.
    mDisplayID = kiPluginNoDisplay;
    SetFullscreenRes(mPrefs.mWidth, mPrefs.mHeight, mPrefs.mBitDepth);
}

long iPlugin::SetFullscreen(bool inFullscreen)
{
    HWND player = FindWindowA(kPlayerWindowClass, nullptr);
    if (player)
        SetForegroundWindow(player);
    long status = PlayerSetFullScreen(mAppCookie, mAppProc, mMessageSet, inFullscreen);
    return status != 0 ? (long)kBFErrFailed : 0;
}

HWND iPlugin::DisplayWindow() const
{
    if (mOutputWind && IsWindow(mOutputWind))
        return mOutputWind;
    return FindWindowA(kPlayerWindowClass, nullptr);
}

bool iPlugin::UpdateDisplay(HWND inWind)
{
    long display = BFDisplayUtils::GetDisplayID_Wind(inWind);
    if (display == mDisplayID)
        return false;
    mDisplayID = display;
    mDisplayModes.RemoveAll();
    BFDisplayUtils::DetectDisplayModes(display, 32, &mDisplayModes);
    return true;
}

long iPlugin::SetFullscreenRes(int inWidth, int inHeight, int inBitDepth)
{
    mLastDisplayCheck = (long)BFGetTimeMS();
    UpdateDisplay(DisplayWindow());

    BFPoint res = {0, 0};
    for (int i = 1; i <= mDisplayModes.Count(); i++) {
        unsigned long mode = (unsigned long)mDisplayModes.Fetch(i);
        if ((long)(mode >> 16) == inWidth && (long)(mode & 0xFFFF) == inHeight) {
            res.h = inWidth;
            res.v = inHeight;
            break;
        }
    }
    if (res.h <= 0 || res.v <= 0) {
        res.h = res.v = 0;
        BFDisplayUtils::GetDisplayResolution(mDisplayID, &res);
    }

    long status = PlayerSetFullScreenOptions(mAppCookie, mAppProc, mMessageSet, (short)inBitDepth, kMaxBitDepth,
                                             (short)inBitDepth, (short)res.h, (short)res.v);
    return status != 0 ? (long)kBFErrUnknown : 0;
}

void iPlugin::CheckDisplay()
{
    long now = (long)BFGetTimeMS();
    long since = (long)((unsigned long)now - (unsigned long)mLastDisplayCheck);
    if (!(since > kDisplayCheckMS || now < mLastDisplayCheck))
        return;
    mLastDisplayCheck = now;
    if (UpdateDisplay(DisplayWindow()))
        SetFullscreenRes(mPrefs.mWidth, mPrefs.mHeight, mPrefs.mBitDepth);
}

long iPlugin::DoCallback(long inCode, long inArg1, long inArg2)
{
    long result = BFVisualHost::DoCallback(inCode, inArg1, inArg2);
    if (inCode == kBFReq_FullscreenPrefs && result == 0) {
        mPrefs.mSize = kiPluginPrefsSize;
        mPrefs.mWidth = mFullscreenRes.width;
        mPrefs.mHeight = mFullscreenRes.height;
        mPrefs.mBitDepth = mFullscreenRes.bitDepth;
        mPrefs.mReserved = mFullscreenRes.reserved;
        mPrefs.mZero = 0;
    }
    return result;
}
