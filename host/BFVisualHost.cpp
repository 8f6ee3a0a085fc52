/*
 * Sits between a player and the engine's function table, passing each call on with mInstance as
 * the engine's handle. A shell sets the table, creates an instance and then picks a window or a
 * device context; most entry points do nothing for the engine while mInstance is null. With a
 * window, a timer draws a frame and arms itself again; with a device context, frames come from
 * outside calls to RenderFrame. Input is translated into engine commands, and a nonzero answer
 * means the engine consumed it. Requests from the engine come back through a static function that
 * recovers the host from its reference pointer.
 */
#include "BFVisualHost.h"

#include <string.h>

#include "BFEngineRequests.h"
#include "BFError.h"
#include "BFQuickTime.h"
#include "BFUnicode.h"
#include "BFWindowInput.h"
#include "UtilStr.h"

namespace {

const char kFullscreenWindowClass[] = "BFFullscreenWindowClass";

// Redraw period on top of the previous frame's delay.
const long kTimerSlackMS = 5;

// Toolbox mouse-downs closer than this many ticks are a double click.
const unsigned long kDoubleClickTicks = 35;

// The last of the mouse messages a double click may leave behind (from WM_MOUSEMOVE on):
// WM_MBUTTONDBLCLK. Not WM_MOUSELAST, whose value grows with the headers' Windows version
// (wheel and extra-button messages must stay queued).
const UINT kLastClickMsg = 0x209;

// "Joys" direction of a toolbox arrow character, or -1.
long ArrowCharDegrees(unsigned long inChar)
{
    switch (inChar) {
        case 0x1C: return kBFJoyLeft;
        case 0x1D: return kBFJoyRight;
        case 0x1E: return kBFJoyUp;
        case 0x1F: return kBFJoyDown;
    }
    return -1;
}

}  // namespace

unsigned long BFVisualHost::sLastMouseDownTime = 0;

BFVisualHost::BFVisualHost()
    : mInstance(nullptr),
      mAPI(nullptr),
      mFrameDelay(0),
      mExtraDelay(0),
      mTimerInterval(-1),
      mFullscreen(false),
      mPlayState(kBFPlayState_Stopped),
      mWindowOutput(false),
      mOutputFlags(0),
      mOutputWind(nullptr),
      mOutputDC(nullptr)
{
    mFullscreenRes.width = 1024;
    mFullscreenRes.height = 768;
    mFullscreenRes.bitDepth = 32;
    mFullscreenRes.reserved = 0;
    // CreateInstance does not restart this clock, so an instance that has never had output counts
    // its idle time from here.
    BFGetTime(&mIdleStart);
}

BFVisualHost::~BFVisualHost()
{
    // By now a derived shell's part is already destroyed, so its overrides of ReleaseInstance and
    // StopOutput do not run. A shell that needs them must release the instance in its own
    // destructor.
    BFVisualHost::ReleaseInstance();
}

void BFVisualHost::SpecifyEngine(BFVisualAPI* inAPI)
{
    // Must come before the assignment: the old instance can be released only through the table
    // that created it.
    ReleaseInstance();
    mAPI = inAPI;
}

void BFVisualHost::CreateInstance(const char* inHostDesc)
{
    if (mAPI == nullptr)
        return;
    if (mInstance != nullptr)
        ReleaseInstance();
    // Set after the release, because StopOutput turns the timer off and that zeroes mFrameDelay.
    mFullscreen = false;
    mFrameDelay = 1;
    mWindowOutput = false;
    // The engine keeps this host's address as its callback reference, so the host must stay at
    // that address while the instance lives.
    mAPI->CreateInstanceFcn(&mInstance, 0, BFCallbackFcn, this, inHostDesc);
}

void BFVisualHost::ReleaseInstance()
{
    if (mInstance == nullptr)
        return;
    // Output stops while mInstance is still set, since StopOutput skips the engine call without
    // one.
    StopOutput();
    mAPI->ReleaseInstanceFcn(mInstance);
    mInstance = nullptr;
}

long BFVisualHost::SetFullscreen(bool)
{
    return kBFErrUnsupported;
}

long BFVisualHost::GetPlayState() const
{
    return mPlayState;
}

void BFVisualHost::SetPlayState(long inState)
{
    mPlayState = inState;
}

long BFVisualHost::GetCoverArt(BFImageRef*)
{
    return kBFErrUnsupported;
}

long BFVisualHost::ReleaseCoverArt(BFImageRef*)
{
    return kBFErrUnsupported;
}

long BFVisualHost::GetSoundData(BF_GetSoundData_Params*)
{
    return kBFErrUnsupported;
}

void BFVisualHost::Refresh()
{
    if (mInstance != nullptr)
        mAPI->CommandFcn(mInstance, kBFMsg_Refresh, 0, 0);
}

void BFVisualHost::RenderFrame()
{
    if (mInstance == nullptr)
        return;
    unsigned long flags = kBFRender_Frame;
    if (!mWindowOutput)
        flags |= kBFRender_NoWindow;
    // The sum is what the next arming of the timer records: an engine answer of 20 with
    // mExtraDelay 10 gives 30.
    mFrameDelay = mAPI->RenderFcn(mInstance, 0, flags) + mExtraDelay;
}

void BFVisualHost::SetOutputWind(HWND inWind, unsigned long inFlags)
{
    // Recorded even without an instance, although the rest of the call is then skipped.
    mFullscreen = (inFlags & kBFOutput_Fullscreen) != 0;
    if (mInstance == nullptr)
        return;
    if (inWind == nullptr) {
        mWindowOutput = false;
        // The timer is killed through mOutputWind, so the handle is cleared only afterwards.
        SetRedrawTimerEnabled(false);
        mOutputWind = nullptr;
    } else if (mOutputWind != nullptr && mOutputWind != inWind) {
        // The old window is no longer ours: leave no timer firing into it.
        BFRedrawTimer::Kill(mOutputWind, (UINT_PTR)this);
    }
    mOutputDC = nullptr;
    mOutputFlags = inFlags;
    // The window flag is added for this call only; mOutputFlags keeps the caller's flags. The
    // engine is told about a null window too.
    mAPI->SetPortFcn(mInstance, inWind, nullptr, inFlags | kBFOutput_Window);
    if (inWind != nullptr) {
        // The handle must be stored before the timer is enabled, because arming uses mOutputWind
        // and does nothing while it is null.
        mOutputWind = inWind;
        mWindowOutput = true;
        SetRedrawTimerEnabled(true);
    }
}

void BFVisualHost::SetOutputDC(HDC inDC, bool inFullscreen)
{
    mFullscreen = inFullscreen;
    // Done while mOutputWind still names the old window, and before the instance check, so that a
    // timer is stopped in either case.
    SetRedrawTimerEnabled(false);
    if (mInstance == nullptr)
        return;
    mOutputFlags = 0;
    unsigned long flags = kBFOutput_DC;
    if (inFullscreen)
        flags |= kBFOutput_Fullscreen;
    mAPI->SetPortFcn(mInstance, inDC, nullptr, flags);
    mOutputDC = inDC;
    mOutputWind = nullptr;
}

void BFVisualHost::StopOutput()
{
    SetRedrawTimerEnabled(false);
    if (mInstance == nullptr)
        return;
    mOutputWind = nullptr;
    mOutputDC = nullptr;
    mOutputFlags = 0;
    mWindowOutput = false;
    mAPI->StopOutputFcn(mInstance);
    // Idle time runs from here; a repeated stop with an instance starts it again.
    BFGetTime(&mIdleStart);
}

long BFVisualHost::NumSecsIdle() const
{
    if (mInstance == nullptr || mOutputWind != nullptr || mOutputDC != nullptr)
        return 0;
    BFTime now;
    BFGetTime(&now);
    return BFTimeDiff(now, mIdleStart);
}

void BFVisualHost::SetRedrawTimerEnabled(bool inEnable)
{
    long newInterval;
    if (inEnable) {
        newInterval = mFrameDelay;
    } else {
        // Disabling also forgets the last frame's delay, so it cannot carry over into a later
        // start.
        mFrameDelay = 0;
        newInterval = -1;
    }
    if (mOutputWind != nullptr) {
        // The period follows the frame before the one just drawn (the previous arming).
        if (inEnable)
            BFRedrawTimer::Arm(mOutputWind, (UINT_PTR)this, BFRedrawTimer::Period(mTimerInterval, kTimerSlackMS),
                               RedrawTimerProc);
        else
            BFRedrawTimer::Kill(mOutputWind, (UINT_PTR)this);
    }
    // Stored after arming, so each delay takes effect one arming late. From off (-1) with a frame
    // delay of 1, the first period is 4 ms; if the next frame asks for 20, the second is 6 ms and
    // the third 25 ms.
    mTimerInterval = newInterval;
}

void CALLBACK BFVisualHost::RedrawTimerProc(HWND, UINT, UINT_PTR inID, DWORD)
{
    BFVisualHost* host = reinterpret_cast<BFVisualHost*>(inID);
    // Drawing comes first because it sets the mFrameDelay that the arming after it stores.
    host->RenderFrame();
    host->SetRedrawTimerEnabled(true);
}

long BFVisualHost::BFCallbackFcn(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2)
{
    return static_cast<BFVisualHost*>(inRef)->DoCallback(inCode, inArg1, inArg2);
}

long BFVisualHost::DoCallback(long inCode, intptr_t inArg1, intptr_t)
{
    return BFAnswerEngineRequest(*this, inCode, inArg1);
}

long BFVisualHost::OnWindowMessage(unsigned int inMsg, unsigned int inWParam, long inLParam,
                                   int& outHandled)
{
    outHandled = false;
    long flags = BFMessageFlags(inMsg);

    switch (inMsg) {
        case WM_SIZE:
            // Sets the same window again so the engine gets a fresh SetPortFcn call after the size
            // change. SetOutputWind derives mFullscreen from the flags, so the current state is
            // merged in or it could be lost.
            if (mOutputWind != nullptr)
                SetOutputWind(mOutputWind, mOutputFlags | (mFullscreen ? kBFOutput_Fullscreen : 0));
            return -1;

        case WM_PAINT:
        case WM_ERASEBKGND:
            // Windows keeps sending WM_PAINT until the update region is validated, and nothing
            // here calls BeginPaint.
            if (mOutputWind != nullptr)
                ValidateRect(mOutputWind, nullptr);
            Refresh();
            outHandled = true;
            return 0;

        case WM_CLOSE:
            if (mOutputWind != nullptr) {
                // StopOutput clears mOutputWind, so the handle is copied first. The window is
                // destroyed last, once the timer and the engine have let go of it.
                HWND wind = mOutputWind;
                StopOutput();
                DestroyWindow(wind);
            }
            return -1;

        case WM_KEYDOWN:
        case WM_SYSCHAR: {
            BFEngineMessage m = BFKeyMessage(inWParam, inLParam, flags, kBFKeyChar_Waiting, mOutputWind);
            if (mInstance != nullptr && mAPI->CommandFcn(mInstance, m.mMessage, m.mArg1, m.mArg2) != 0) {
                outHandled = true;
                return 0;
            }
            return -1;
        }

        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONUP: {
            // Without an output window there is nothing to focus (SetFocus(null) would
            // take the keyboard away from the player) and no queue of ours to clean.
            HWND front = GetForegroundWindow();
            if (mOutputWind != nullptr && front != mOutputWind) {
                char className[63];
                // An empty name compares as different, so the focus is still taken when there is
                // no foreground window or its class cannot be read. Only a foreground window of
                // the fullscreen class keeps the focus where it is.
                className[0] = 0;
                if (front != nullptr)
                    GetClassNameA(front, className, sizeof(className));
                if (strcmp(className, kFullscreenWindowClass) != 0)
                    SetFocus(mOutputWind);
            }
            long result = -1;
            BFEngineMessage m = BFMouseMessage(inLParam, flags);
            if (mInstance != nullptr && mAPI->CommandFcn(mInstance, m.mMessage, m.mArg1, m.mArg2) != 0) {
                outHandled = true;
                result = 0;
            }
            // Runs after the engine has seen the click, whether or not it consumed it.
            if (inMsg == WM_LBUTTONDBLCLK)
                BFDropClickLeftover(mOutputWind, kLastClickMsg);
            return result;
        }
    }
    return -1;
}

bool BFVisualHost::HandleEvent(EventRecord& ioEvent)
{
    long flags = 0;
    if (ioEvent.modifiers & cmdKey)
        flags |= kBFEvent_Command;
    if (ioEvent.modifiers & shiftKey)
        flags |= kBFEvent_Shift;
    if (ioEvent.modifiers & controlKey)
        flags |= kBFEvent_Control;
    if (ioEvent.modifiers & optionKey)
        flags |= kBFEvent_Alt;

    if (mInstance == nullptr)
        return false;

    switch (ioEvent.what) {
        case updateEvt:
            Refresh();
            // Answers false although the engine was asked to redraw, so the player does not take
            // the event as consumed.
            return false;

        case keyDown:
        case autoKey: {
            unsigned long ch = ioEvent.message & charCodeMask;
            long degrees = ArrowCharDegrees(ch);
            // Arrows go out as joystick directions without the modifier flags; -1 means an
            // ordinary key.
            if (degrees >= 0)
                return mAPI->CommandFcn(mInstance, kBFMsg_Joystick, kBFJoystickID, degrees) != 0;
            long arg1 = (long)ch;
            // Control and option change the character a key produces, so the key code from the
            // second byte is sent instead. For message 0x0803, argument 1 is 3 without these
            // modifiers and 8 with one of them.
            if (ioEvent.modifiers & (controlKey | optionKey))
                arg1 = (long)((ioEvent.message & keyCodeMask) >> 8);
            return mAPI->CommandFcn(mInstance, kBFMsg_Key, arg1, flags) != 0;
        }

        case mouseDown: {
            // Clicks at ticks 100 and 120 are 20 apart and make a double click; a gap of exactly
            // 35 does not. A double click replaces the button flag, even with control held. The
            // time is stored after every mouse-down, so a quick third click counts as double
            // again.
            if (ioEvent.when - sLastMouseDownTime < kDoubleClickTicks)
                flags |= kBFEvent_DoubleClick;
            else if (ioEvent.modifiers & controlKey)
                flags |= kBFEvent_RightButton;
            else
                flags |= kBFEvent_LeftButton;

            Point where = ioEvent.where;
            bool converted = false;
            if (BFQuickTime::Available()) {
                BFQuickTime::MacSetPort(mOutputWind);
                converted = BFQuickTime::GlobalToLocal(&where);
                BFQuickTime::MacSetPort(nullptr);
            }
            if (!converted && mOutputWind != nullptr) {
                // No media library: the window's own screen position does the same job.
                POINT pt = { where.h, where.v };
                ScreenToClient(mOutputWind, &pt);
                where.h = (short)pt.x;
                where.v = (short)pt.y;
            }
            sLastMouseDownTime = ioEvent.when;
            // Vertical goes in the high 16 bits, horizontal in the low: v 20 and h 10 give
            // 0x0014000A. The unsigned short casts stop a negative h from spreading its sign into
            // the vertical half; v 2 and h -1 give 0x0002FFFF.
            long position = (long)(((unsigned long)(unsigned short)where.v << 16) |
                                   (unsigned short)where.h);
            return mAPI->CommandFcn(mInstance, kBFMsg_Mouse, position, flags) != 0;
        }
    }
    return false;
}

void BFVisualHost::OnNewTrack(const UtilStr& inTitle, const UtilStr& inArtist,
                              const UtilStr& inAlbum, intptr_t inArg)
{
    if (mInstance == nullptr)
        return;
    BFTrackInfo info;
    // Zeroing first supplies the terminator after each text and leaves an empty text as an empty
    // string.
    memset(&info, 0, sizeof(info));
    info.size = kBFTrackInfoSize;
    info.version = kBFTrackInfoVersion;
    // One unit short of the field, so the text stays zero-terminated.
    const long maxUnits = kBFTrackTextUnits - 1;
    BFEncodeAsUTF16(inTitle.CStr(), inTitle.Length(), kBFEncodingUTF8, info.title, maxUnits, true);
    BFEncodeAsUTF16(inAlbum.CStr(), inAlbum.Length(), kBFEncodingUTF8, info.album, maxUnits, true);
    BFEncodeAsUTF16(inArtist.CStr(), inArtist.Length(), kBFEncodingUTF8, info.artist, maxUnits, true);
    // The record lives on this stack frame, so its address is valid only during the call.
    mAPI->CommandFcn(mInstance, kBFMsg_Track, reinterpret_cast<intptr_t>(&info), inArg);
}
