#include "PLInstance.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include "BFError.h"

namespace {

const uint32_t kLiveMagic = 0x504C5269;   // "PLRi"
const uint32_t kDeadMagic = 0x64656164;

// Largest picture side the engine makes a surface for.
const long kMaxSide = 8192;

// Pixels worth one more worker on a frame: waking a helper costs tens of microseconds,
// so small pictures are drawn on fewer threads.
const long kPixelsPerWorker = 128 * 1024;

// Nudge of one "Joys" step, as a fraction of the picture.
const float kNudge = 0.05f;

// FS=0 in the host description: the host cannot go full screen.
bool HostRefusesFullscreen(const char* inDesc)
{
    if (inDesc == nullptr)
        return false;
    for (const char* p = inDesc; (p = strstr(p, "FS=")) != nullptr; p += 3) {
        if (p != inDesc && p[-1] != ' ')
            continue;   // part of a longer key
        return p[3] == '0' && (p[4] == 0 || p[4] == ' ');
    }
    return false;
}

}  // namespace

PLInstance* PLInstance::Create(BFCallbackProc inCallback, void* inHostRef, const char* inHostDesc)
{
    void* memory = malloc(sizeof(PLInstance));
    if (memory == nullptr)
        return nullptr;
    PLInstance* inst = new (memory) PLInstance(inCallback, inHostRef, inHostDesc);
    inst->mWorkers.Start(PLBandWorkers::UsableCores());
    return inst;
}

PLInstance* PLInstance::FromRef(BFInstanceRef inRef)
{
    PLInstance* inst = static_cast<PLInstance*>(inRef);
    if (inst == nullptr || inst->mMagic != kLiveMagic || inst->mReleasePending)
        return nullptr;
    return inst;
}

PLInstance::PLInstance(BFCallbackProc inCallback, void* inHostRef, const char* inHostDesc)
    : mMagic(kLiveMagic),
      mCallback(inCallback),
      mHostRef(inHostRef),
      mCanFullscreen(!HostRefusesFullscreen(inHostDesc)),
      mDepth(0),
      mReleasePending(false),
      mInRender(false),
      mArtPending(true),
      mLook(0),
      mLastFrameTime(0),
      mFailedWidth(0),
      mFailedHeight(0),
      mHasFrame(false),
      mFrame()
{
}

PLInstance::~PLInstance()
{
    mMagic = kDeadMagic;
}

void PLInstance::Destroy()
{
    mWorkers.Stop();   // before anything they might still read goes
    this->~PLInstance();
    free(this);
}

void PLInstance::Release()
{
    mReleasePending = true;
    if (mDepth == 0)
        Destroy();
}

void PLInstance::Leave()
{
    if (--mDepth == 0 && mReleasePending)
        Destroy();
}

long PLInstance::CallHost(long inCode, long inArg1)
{
    if (mCallback == nullptr)
        return kBFErrUnsupported;
    return mCallback(mHostRef, inCode, inArg1, 0);
}

long PLInstance::SetPort(void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    bool ok = mPort.Set(inPort, inRect, inFlags);
    mHasFrame = false;
    if (!mPort.Active())
        ReleaseBuffers();
    if (!ok)
        return kBFErrBadParam;
    return 0;
}

long PLInstance::StopOutput()
{
    mPort.Clear();
    mHasFrame = false;
    ReleaseBuffers();
    return 0;
}

void PLInstance::ReleaseBuffers()
{
    mSurface.Release();
    mTitle.Release();
    mAurora.Resize(0, 0, 0);
    mArt.ReleaseLayout();
    mFailedWidth = mFailedHeight = 0;
}

// The cover art of the current track, decoded at once and given straight back (also
// when the bytes are no picture): the host's bytes are borrowed only for the decoding.
void PLInstance::FetchCoverArt()
{
    mArtPending = false;
    BFImageRef image;
    memset(&image, 0, sizeof(image));
    long result = CallHost(kBFReq_GetCoverArt, (long)&image);
    bool shown = false;
    if (result == 0 && image.kind == kBFImage_FileBytes)
        shown = mArt.SetImage(image.data, image.size);
    if (!shown)
        mArt.Clear();
    // Only a successful ask is a loan; what a host leaves in the record beside an
    // error stays the host's.
    if (result == 0)
        CallHost(kBFReq_ReleaseCoverArt, (long)&image);
}

bool PLInstance::PrepareSize(long inWidth, long inHeight)
{
    if (inWidth > kMaxSide || inHeight > kMaxSide)
        return false;
    if (inWidth == mFailedWidth && inHeight == mFailedHeight)
        return false;   // already refused; try again only at another size
    if (!mSurface.Resize(inWidth, inHeight) || !mAurora.Resize(inWidth, inHeight, mWorkers.Workers())) {
        mSurface.Release();
        mFailedWidth = inWidth;
        mFailedHeight = inHeight;
        return false;
    }
    mFailedWidth = mFailedHeight = 0;
    // Both only re-lay out when something changed; either may decline a tiny picture.
    mArt.Layout(inWidth, inHeight);
    mTitle.Layout(inWidth, inHeight, mArt.ReservedWidth());
    return true;
}

long PLInstance::Render(unsigned long)
{
    if (mInRender)
        return mPacer.MillisecondsLeft();   // called again from inside our own call-back
    mInRender = true;

    // The workers wake while the host is asked for sound; the picture is likely to keep
    // its size.
    mWorkers.Wake(Helpers(mSurface.Width(), mSurface.Height()));

    double now = mPacer.Now();
    double elapsed = now - mLastFrameTime;
    mLastFrameTime = now;
    mPacer.FrameStarted();

    // Every call-back first: the host may change the port (or release us) in one.
    if (mArtPending)
        FetchCoverArt();
    if (!mReleasePending)
        mSound.Update(mCallback, mHostRef, elapsed);
    if (!mReleasePending)
        DrawFrame(now);

    mInRender = false;
    return mPacer.MillisecondsLeft();
}

void PLInstance::DrawFrame(double inTime)
{
    RECT area;
    if (!mPort.DrawRect(&area))
        return;
    long width = area.right - area.left;
    long height = area.bottom - area.top;
    if (!PrepareSize(width, height))
        return;

    // Cover art and text come over the picture in the last pass.
    long overlayEnd = mArt.LowestRow() > mTitle.LowestRow() ? mArt.LowestRow() : mTitle.LowestRow();
    const int helpers = Helpers(width, height);
    mAurora.BeginFrame(mSound, inTime, mLook);
    mWorkers.Run(ShapeBand, this, mAurora.ShapeBands(), helpers);
    mAurora.EndShaping(overlayEnd);
    mFrame.pixels = mSurface.Bits();
    mFrame.width = width;
    mFrame.height = height;
    mFrame.time = inTime;
    for (int pass = 0; pass < mAurora.Passes(); ++pass) {
        mFrame.pass = pass;
        mFrame.lastPass = pass == mAurora.Passes() - 1;
        mWorkers.Run(DrawBand, this, mAurora.Bands(), helpers);
    }

    HDC dc = mPort.BeginDraw();
    if (dc != nullptr) {
        mSurface.Present(dc, area.left, area.top);
        mPort.EndDraw(dc);
    }
    mHasFrame = true;
}

// On the workers: a share of the frame's shaping, and a band of the current pass.
void PLInstance::ShapeBand(void* inInstance, long inBand, int)
{
    static_cast<PLInstance*>(inInstance)->mAurora.ShapeBand(inBand);
}

void PLInstance::DrawBand(void* inInstance, long inBand, int inWorker)
{
    PLInstance* inst = static_cast<PLInstance*>(inInstance);
    const Frame& frame = inst->mFrame;
    inst->mAurora.DrawBand(frame.pixels, inBand, frame.pass, inWorker);
    if (!frame.lastPass)
        return;
    const long top = inBand * PLAurora::kBandRows;
    const long end = top + PLAurora::kBandRows - 1 < frame.height - 1 ? top + PLAurora::kBandRows - 1
                                                                       : frame.height - 1;
    inst->mArt.Draw(frame.pixels, frame.width, frame.height, top, end);
    inst->mTitle.Draw(frame.pixels, frame.width, frame.height, frame.time, top, end);
}

int PLInstance::Helpers(long inWidth, long inHeight)
{
    return (int)(inWidth * inHeight / kPixelsPerWorker) - 1;
}

void PLInstance::RepaintLastFrame()
{
    RECT area;
    if (!mHasFrame || !mPort.DrawRect(&area) || area.right - area.left != mSurface.Width() ||
        area.bottom - area.top != mSurface.Height())
        return;   // the next frame will paint the new size
    HDC dc = mPort.BeginDraw();
    if (dc != nullptr) {
        mSurface.Present(dc, area.left, area.top);
        mPort.EndDraw(dc);
    }
}

long PLInstance::Command(long inMessage, long inArg1, long inArg2)
{
    switch (inMessage) {
        case kBFMsg_Key:      return OnKey(inArg1, inArg2);
        case kBFMsg_Mouse:    return OnMouse(inArg1, inArg2);
        case kBFMsg_Joystick: return OnJoystick(inArg1, inArg2);
        case kBFMsg_Track:    return OnTrack(inArg1);
        case kBFMsg_Refresh:
            RepaintLastFrame();
            return 1;
    }
    return 0;
}

long PLInstance::OnKey(long inChar, long inFlags)
{
    if ((inFlags & (kBFEvent_Control | kBFEvent_Alt | kBFEvent_Command)) != 0)
        return 0;   // shortcuts belong to the player
    switch (inChar) {
        case ' ':
            mLook = (mLook + 1) % PLAurora::kLooks;
            return 1;
        case 'f':
        case 'F':
            if (!mCanFullscreen)
                return 0;
            // Last thing done here: the host may answer with a new port at once.
            CallHost(kBFReq_SetFullscreen, mPort.Fullscreen() ? 0 : 1);
            return 1;
        case 0x1B:
            if (!mCanFullscreen || !mPort.Fullscreen())
                return 0;
            CallHost(kBFReq_SetFullscreen, 0);
            return 1;
    }
    return 0;
}

long PLInstance::OnMouse(long inWhere, long inFlags)
{
    if ((inFlags & (kBFEvent_LeftButton | kBFEvent_DoubleClick)) == 0)
        return 0;   // right clicks are the player's (menus)
    RECT area;
    if (!mPort.DrawRect(&area))
        return 0;
    long v = (short)((unsigned long)inWhere >> 16);
    long h = (short)(inWhere & 0xFFFF);
    if (h < area.left || h >= area.right || v < area.top || v >= area.bottom)
        return 0;
    mAurora.SetCentre((float)(h - area.left) / (float)(area.right - area.left),
                      (float)(v - area.top) / (float)(area.bottom - area.top));
    return 1;
}

long PLInstance::OnJoystick(long inID, long inDegrees)
{
    if (inID != kBFJoystickID)
        return 0;
    float across = mAurora.CentreAcross(), base = mAurora.CentreBase();
    switch (inDegrees) {
        case kBFJoyRight: across += kNudge; break;
        case kBFJoyLeft:  across -= kNudge; break;
        case kBFJoyUp:    base -= kNudge; break;
        case kBFJoyDown:  base += kNudge; break;
        default:          return 0;
    }
    mAurora.SetCentre(across, base);
    return 1;
}

long PLInstance::OnTrack(long inRecord)
{
    const BFTrackInfo* track = reinterpret_cast<const BFTrackInfo*>(inRecord);
    // A record too short to hold the three texts is not read.
    if (track == nullptr || track->size < (long)(offsetof(BFTrackInfo, album) + sizeof(track->album)))
        return 0;
    mTitle.SetTrack(*track, mPacer.Now());
    mArtPending = true;   // the new track's picture, on the next frame
    return 1;
}
