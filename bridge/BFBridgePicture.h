// The picture of device-context output. A device context cannot cross processes, so the
// bridge hands the engine a memory DC over a 32-bit top-down DIB whose bits live in a
// section the plug-in created, and the plug-in copies those bits into the player's DC
// after each frame. The section is named after the channel and a serial number that
// changes with every new size.
#pragma once

#include <windows.h>
#include <stdint.h>

class BFBridgePicture {
public:
    BFBridgePicture();
    ~BFBridgePicture();
    BFBridgePicture(const BFBridgePicture&) = delete;
    BFBridgePicture& operator=(const BFBridgePicture&) = delete;

    // Plug-in side: a new section for a picture of that size (each side 1 to
    // kBFBridgeMaxPictureSide). 0 or a framework error code.
    long Create(const wchar_t* inChannelName, uint32_t inSerial, int32_t inWidth, int32_t inHeight);
    // Bridge side: the DIB and memory DC over the section the plug-in made; drawing at
    // (inLeft, inTop) lands on the picture's first pixel.
    long Open(const wchar_t* inChannelName, uint32_t inSerial, int32_t inWidth, int32_t inHeight,
              int32_t inLeft, int32_t inTop);
    void Close();

    bool IsOpen() const { return mBits != nullptr; }
    bool Is(uint32_t inSerial, int32_t inWidth, int32_t inHeight) const
    {
        return IsOpen() && mSerial == inSerial && mWidth == inWidth && mHeight == inHeight;
    }
    uint32_t Serial() const { return mSerial; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    // Bridge side: the DC the engine draws into.
    HDC DC() const { return mDC; }
    // Bridge side: makes the engine's GDI drawing reach the bits.
    void Flush() const { GdiFlush(); }
    // Plug-in side: the picture into inDC with its first pixel at (inX, inY).
    void CopyTo(HDC inDC, int inX, int inY) const;

private:
    void Describe(BITMAPINFO* outInfo) const;

    HANDLE   mSection;
    void*    mBits;      // the plug-in's view, or the DIB's bits in the bridge
    HBITMAP  mBitmap;
    HBITMAP  mOldBitmap;
    HDC      mDC;
    uint32_t mSerial;
    int32_t  mWidth;
    int32_t  mHeight;
};
