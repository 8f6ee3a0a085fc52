/*
 * Sorts the host's untyped port into a window or a device context; at most one of the two is ever
 * held. DrawRect finds the area for a frame, and BeginDraw and EndDraw bracket the drawing. The
 * port must stay the same between those two, because EndDraw decides from the current mWindow
 * whether there is a DC to release.
 */
#include "PLOutputPort.h"

namespace {

// GetObjectType returns 0 for a handle that is not a GDI object, so a window handle ends in false.
// Metafile DCs are refused too.
bool IsDeviceContext(void* inPort)
{
    switch (GetObjectType(static_cast<HGDIOBJ>(inPort))) {
        case OBJ_DC:
        case OBJ_MEMDC:
            return true;
    }
    return false;
}

}  // namespace

PLOutputPort::PLOutputPort()
    : mWindow(nullptr), mDC(nullptr), mHasRect(false), mRect(), mFlags(0)
{
}

void PLOutputPort::Clear()
{
    mWindow = nullptr;
    mDC = nullptr;
    mHasRect = false;
    mFlags = 0;
}

bool PLOutputPort::Set(void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    Clear();
    if (inPort == nullptr)
        return true;

    // The flag says what the port is; a port that is not what its flag says is
    // taken for what it really is, or refused.
    bool wantWindow = (inFlags & kBFOutput_Window) != 0 || (inFlags & kBFOutput_DC) == 0;
    HWND wind = static_cast<HWND>(inPort);
    // With neither flag set, or both, a window is tried first. With 0x8 alone a window handle
    // fails the DC test and is still accepted by the last branch.
    if (wantWindow && ::IsWindow(wind))
        mWindow = wind;
    else if (IsDeviceContext(inPort))
        mDC = static_cast<HDC>(inPort);
    else if (::IsWindow(wind))
        mWindow = wind;
    else
        return false;

    mFlags = inFlags;
    if (inRect != nullptr && inRect->right > inRect->left && inRect->bottom > inRect->top) {
        mHasRect = true;
        SetRect(&mRect, inRect->left, inRect->top, inRect->right, inRect->bottom);
    }
    return true;
}

bool PLOutputPort::DrawRect(RECT* outRect) const
{
    if (mWindow != nullptr) {
        if (!::IsWindow(mWindow))
            return false;
        if (mHasRect) {
            *outRect = mRect;
        } else if (!GetClientRect(mWindow, outRect)) {
            return false;
        }
    } else if (mDC != nullptr) {
        if (mHasRect) {
            *outRect = mRect;
        } else if (GetClipBox(mDC, outRect) == ERROR) {
            return false;
        }
    } else {
        return false;
    }
    return outRect->right > outRect->left && outRect->bottom > outRect->top;
}

HDC PLOutputPort::BeginDraw() const
{
    if (mWindow != nullptr)
        return GetDC(mWindow);
    return mDC;
}

void PLOutputPort::EndDraw(HDC inDC) const
{
    if (mWindow != nullptr && inDC != nullptr)
        ReleaseDC(mWindow, inDC);
}
