// Where the engine draws, as SetPortFcn gave it: a window (0x4) or a device context
// (0x8), with a rectangle inside it or none (then the window's client area or the DC's
// clip box, read again every frame so that resizes are followed). 0x400 marks full
// screen. The port is the host's; the engine never destroys it.
#pragma once

#include <windows.h>

#include "BFVisualAPI.h"

class PLOutputPort {
public:
    PLOutputPort();

    // Takes the host's port; false (and no port) when it is neither a live window nor
    // a device context. A null port means no output.
    bool Set(void* inPort, const BFRect* inRect, unsigned long inFlags);
    void Clear();

    bool Active() const { return mWindow != nullptr || mDC != nullptr; }
    bool Fullscreen() const { return (mFlags & kBFOutput_Fullscreen) != 0; }

    // The rectangle to draw in this frame, in the port's own coordinates; false when
    // there is nothing to draw into (window gone, empty area).
    bool DrawRect(RECT* outRect) const;

    // A DC to blit into: the window's (released by EndDraw) or the host's own.
    HDC BeginDraw() const;
    void EndDraw(HDC inDC) const;

private:
    HWND          mWindow;
    HDC           mDC;
    bool          mHasRect;
    RECT          mRect;
    unsigned long mFlags;
};
