// The engine's off-screen picture: a top-down 32-bit DIB section selected into a memory
// DC. Each frame is composed in its pixels and blitted to the port in one BitBlt, so
// the port never shows a half-drawn frame. Resized only when the port's size changes.
#pragma once

#include <windows.h>
#include <stdint.h>

class PLSurface {
public:
    PLSurface();
    ~PLSurface();

    // Makes the picture inWidth x inHeight (a no-op at the current size); false, with
    // no picture left, when GDI refuses. Sizes of 0 release the picture.
    bool Resize(long inWidth, long inHeight);
    void Release();

    long Width() const { return mWidth; }
    long Height() const { return mHeight; }
    // Pixels as 0x00RRGGBB, row 0 at the top, Width() pixels per row.
    uint32_t* Bits() const { return mBits; }
    // The memory DC the picture is selected into, for drawing on it with GDI.
    HDC DC() const { return mDC; }

    // Copies the whole picture to inDest with its top left corner at (inX, inY).
    bool Present(HDC inDest, long inX, long inY) const;

private:
    PLSurface(const PLSurface&) = delete;
    PLSurface& operator=(const PLSurface&) = delete;

    HDC       mDC;
    HBITMAP   mBitmap;
    HGDIOBJ   mOldBitmap;
    uint32_t* mBits;
    long      mWidth;
    long      mHeight;
};
