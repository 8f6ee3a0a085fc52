// What the tests give the engine to draw into and read back: a memory DC holding a
// 32-bit DIB (the "DC" port), and a plain top-level window (the "window" port) whose
// client area is copied into a canvas for reading. Pixel checks are loose counts.
#pragma once

#include <windows.h>
#include <stdint.h>

// A rectangle in fractions of the picture (0 to 1), for checks that follow any size.
struct Region {
    double left, top, right, bottom;
};

class TestCanvas {
public:
    TestCanvas(long inWidth, long inHeight);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC DC() const { return mDC; }
    long Width() const { return mWidth; }
    long Height() const { return mHeight; }
    uint32_t Pixel(long inX, long inY) const;   // 0x00RRGGBB
    void Fill(uint32_t inColour);

    // Pixels of the region whose brightest channel reaches inLevel.
    long CountLit(const Region& inRegion, int inLevel = 110) const;
    // Pixels of the region within inTolerance (per channel) of inColour.
    long CountNear(const Region& inRegion, uint32_t inColour, int inTolerance = 40) const;
    // Pixels that differ (any channel by more than inTolerance) from another canvas.
    long CountDifferent(const TestCanvas& inOther, const Region& inRegion, int inTolerance = 24) const;
    // Sum of the brightest channel over the region, per pixel.
    double MeanBrightness(const Region& inRegion) const;
    long PixelsIn(const Region& inRegion) const;

    // Copies what a window shows in its client area (the canvas must be as large).
    bool CopyFromWindow(HWND inWind);

private:
    void Bounds(const Region& inRegion, long* outX0, long* outY0, long* outX1, long* outY1) const;

    long      mWidth;
    long      mHeight;
    HDC       mDC;
    HBITMAP   mBitmap;
    HGDIOBJ   mOld;
    uint32_t* mBits;
};

// A visible top-level window with a client area of the given size; framed unless
// another style is given.
class TestWindow {
public:
    TestWindow(long inClientWidth, long inClientHeight, DWORD inStyle = WS_OVERLAPPEDWINDOW);
    ~TestWindow();
    HWND Wind() const { return mWind; }
    void SetClientSize(long inWidth, long inHeight);
    void Pump();   // dispatches what is queued for the window

private:
    HWND  mWind;
    DWORD mStyle;
};

const Region kWhole = { 0, 0, 1, 1 };
