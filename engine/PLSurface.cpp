/*
 * Owns a memory DC and the DIB section selected into it. Resize builds the pair and Release undoes
 * it, so mBits is non-null only while the whole set exists. A real change of size frees the old
 * picture first, so its pixels are lost and pointers from Bits() must be fetched again.
 */
#include "PLSurface.h"

PLSurface::PLSurface()
    : mDC(nullptr), mBitmap(nullptr), mOldBitmap(nullptr), mBits(nullptr), mWidth(0), mHeight(0)
{
}

PLSurface::~PLSurface()
{
    Release();
}

void PLSurface::Release()
{
    if (mDC != nullptr) {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // in first.
        if (mOldBitmap != nullptr)
            SelectObject(mDC, mOldBitmap);
        DeleteDC(mDC);
    }
    if (mBitmap != nullptr)
        DeleteObject(mBitmap);
    mDC = nullptr;
    mBitmap = nullptr;
    mOldBitmap = nullptr;
    mBits = nullptr;
    mWidth = 0;
    mHeight = 0;
}

bool PLSurface::Resize(long inWidth, long inHeight)
{
    if (mBits != nullptr && inWidth == mWidth && inHeight == mHeight)
        return true;
    Release();
    if (inWidth <= 0 || inHeight <= 0)
        return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = inWidth;
    info.bmiHeader.biHeight = -inHeight;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    mDC = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    if (mDC != nullptr)
        mBitmap = CreateDIBSection(mDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (mBitmap == nullptr || bits == nullptr) {
        // Also frees a half-built set, such as a DC whose bitmap could not be made.
        Release();
        return false;
    }
    mOldBitmap = SelectObject(mDC, mBitmap);
    mBits = static_cast<uint32_t*>(bits);
    mWidth = inWidth;
    mHeight = inHeight;
    return true;
}

bool PLSurface::Present(HDC inDest, long inX, long inY) const
{
    if (mBits == nullptr || inDest == nullptr)
        return false;
    GdiFlush();   // the pixels were written directly; GDI's own drawing must be done too
    return BitBlt(inDest, inX, inY, mWidth, mHeight, mDC, 0, 0, SRCCOPY) != FALSE;
}
