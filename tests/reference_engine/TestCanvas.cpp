/*
 * Gives the engine GDI surfaces to draw on and measures the result by counting pixels. Drawing
 * arrives through the memory DC, while the counting methods read the same bitmap directly through
 * mBits, so they call GdiFlush first to finish batched drawing. They turn a Region into pixel
 * edges with Bounds and walk the rows. TestWindow supplies a real window instead, whose client
 * area CopyFromWindow brings into a canvas for the same checks.
 */
#include "TestCanvas.h"

#include <initializer_list>
#include <stdlib.h>

TestCanvas::TestCanvas(long inWidth, long inHeight)
    : mWidth(inWidth), mHeight(inHeight), mDC(nullptr), mBitmap(nullptr), mOld(nullptr), mBits(nullptr)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = inWidth;
    // A negative height makes the bitmap top-down, so row 0 is the top one. At 32 bits a pixel the
    // rows need no padding, which is why Pixel can index with inY * mWidth + inX.
    info.bmiHeader.biHeight = -inHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    mDC = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    mBitmap = CreateDIBSection(mDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    mBits = static_cast<uint32_t*>(bits);
    mOld = SelectObject(mDC, mBitmap);
    Fill(0x00FF00FF);
}

TestCanvas::~TestCanvas()
{
    // The original bitmap is selected back first, because GDI does not delete a bitmap that is
    // still selected into a DC.
    SelectObject(mDC, mOld);
    DeleteObject(mBitmap);
    DeleteDC(mDC);
}

uint32_t TestCanvas::Pixel(long inX, long inY) const
{
    // The mask drops the unused high byte, so its content cannot affect a comparison. There is no
    // range check and no flush here; callers see to both.
    return mBits[inY * mWidth + inX] & 0xFFFFFF;
}

void TestCanvas::Fill(uint32_t inColour)
{
    GdiFlush();
    for (long i = 0; i < mWidth * mHeight; ++i)
        mBits[i] = inColour;
}

// Adding 0.5 before the cast rounds to the nearest pixel: 0.3 of a height of 320 gives row 96.
// Right and bottom are exclusive, so regions that share an edge count no pixel twice. Fractions
// outside 0 to 1 would lead past the bitmap.
void TestCanvas::Bounds(const Region& inRegion, long* outX0, long* outY0, long* outX1, long* outY1) const
{
    *outX0 = (long)(inRegion.left * mWidth + 0.5);
    *outY0 = (long)(inRegion.top * mHeight + 0.5);
    *outX1 = (long)(inRegion.right * mWidth + 0.5);
    *outY1 = (long)(inRegion.bottom * mHeight + 0.5);
}

long TestCanvas::PixelsIn(const Region& inRegion) const
{
    long x0, y0, x1, y1;
    Bounds(inRegion, &x0, &y0, &x1, &y1);
    return (x1 - x0) * (y1 - y0);
}

namespace {

int Channel(uint32_t inPixel, int inShift)
{
    return (int)((inPixel >> inShift) & 0xFF);
}

// Takes the strongest channel and not an average, so pure blue 0x000000FF counts as 255, as bright
// as white.
int Brightest(uint32_t inPixel)
{
    int r = Channel(inPixel, 16), g = Channel(inPixel, 8), b = Channel(inPixel, 0);
    int m = r > g ? r : g;
    return m > b ? m : b;
}

}  // namespace

long TestCanvas::CountLit(const Region& inRegion, int inLevel) const
{
    GdiFlush();
    long x0, y0, x1, y1, n = 0;
    Bounds(inRegion, &x0, &y0, &x1, &y1);
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x)
            n += Brightest(Pixel(x, y)) >= inLevel ? 1 : 0;
    return n;
}

long TestCanvas::CountNear(const Region& inRegion, uint32_t inColour, int inTolerance) const
{
    GdiFlush();
    long x0, y0, x1, y1, n = 0;
    Bounds(inRegion, &x0, &y0, &x1, &y1);
    for (long y = y0; y < y1; ++y) {
        for (long x = x0; x < x1; ++x) {
            uint32_t p = Pixel(x, y);
            bool close = true;
            // Each channel must be close by itself. For 0x00E67814 and a tolerance of 40, red must
            // be at least 190, green 80 to 160 and blue at most 60.
            for (int shift : { 0, 8, 16 })
                close = close && abs(Channel(p, shift) - Channel(inColour, shift)) <= inTolerance;
            n += close ? 1 : 0;
        }
    }
    return n;
}

long TestCanvas::CountDifferent(const TestCanvas& inOther, const Region& inRegion, int inTolerance) const
{
    GdiFlush();
    long x0, y0, x1, y1, n = 0;
    Bounds(inRegion, &x0, &y0, &x1, &y1);
    for (long y = y0; y < y1; ++y) {
        for (long x = x0; x < x1; ++x) {
            // The bounds come from this canvas but are also used to read the other one, so both
            // should have the same size.
            uint32_t a = Pixel(x, y), b = inOther.Pixel(x, y);
            bool differs = false;
            for (int shift : { 0, 8, 16 })
                differs = differs || abs(Channel(a, shift) - Channel(b, shift)) > inTolerance;
            n += differs ? 1 : 0;
        }
    }
    return n;
}

double TestCanvas::MeanBrightness(const Region& inRegion) const
{
    GdiFlush();
    long x0, y0, x1, y1;
    double sum = 0;
    Bounds(inRegion, &x0, &y0, &x1, &y1);
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x)
            sum += Brightest(Pixel(x, y));
    long n = (x1 - x0) * (y1 - y0);
    return n > 0 ? sum / n : 0;
}

bool TestCanvas::CopyFromWindow(HWND inWind)
{
    RECT client;
    GetClientRect(inWind, &client);
    HDC dc = GetDC(inWind);
    if (dc == nullptr)
        return false;
    BOOL ok = BitBlt(mDC, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(inWind, dc);
    // The copy may still be batched, and Pixel reads the bits without flushing.
    GdiFlush();
    return ok != FALSE;
}

namespace {

const wchar_t kWindowClass[] = L"ReferenceEngineTestWindow";

void RegisterTestClass()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);   // a second registration fails harmlessly
}

}  // namespace

TestWindow::TestWindow(long inClientWidth, long inClientHeight, DWORD inStyle)
    : mStyle(inStyle)
{
    RegisterTestClass();
    RECT r = { 0, 0, inClientWidth, inClientHeight };
    // The client rectangle grows by the frame, and left and top can become negative, so the outer
    // size is taken as right - left and bottom - top.
    AdjustWindowRect(&r, mStyle, FALSE);
    mWind = CreateWindowExW(0, kWindowClass, L"reference engine test", mStyle | WS_VISIBLE, 0, 0,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    Pump();
}

TestWindow::~TestWindow()
{
    if (mWind != nullptr)
        DestroyWindow(mWind);
    Pump();
}

void TestWindow::SetClientSize(long inWidth, long inHeight)
{
    RECT r = { 0, 0, inWidth, inHeight };
    AdjustWindowRect(&r, mStyle, FALSE);
    // SWP_NOMOVE makes the two zeros for the position count for nothing. Pump then handles what
    // the resize left in the queue.
    SetWindowPos(mWind, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
}

void TestWindow::Pump()
{
    MSG msg;
    // The null window takes messages for every window of the calling thread. The loop ends once
    // the queue is empty and never waits.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
