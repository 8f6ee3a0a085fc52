/*
 * Renders three lines of text into an off-screen mask and blends that mask over the picture with a
 * strength that depends on time. Layout sizes the mask and calls Render; SetTrack calls Render
 * again when a mask already exists, and otherwise the text waits for the next Layout. Render also
 * notes the columns that hold text in each row, and Draw visits only those. Draw changes no state,
 * so it can be called for separate bands of rows in one frame.
 */
#include "PLTrackTitle.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The fade: in, held, out (seconds after the change).
const double kFadeIn = 0.4;
const double kHoldUntil = 5.0;
const double kGoneAt = 6.5;

// Stops at the terminator or one unit short of the field, so a field without a terminator is cut
// and the copy still ends in 0.
void CopyText(wchar_t* outText, const wchar_t* inField)
{
    int n = 0;
    while (n < kBFTrackTextUnits - 1 && inField[n] != 0) {
        outText[n] = inField[n];
        ++n;
    }
    outText[n] = 0;
}

HFONT MakeFont(long inPixels, int inWeight)
{
    // A negative height asks GDI for the character height, without the font's internal leading.
    return CreateFontW(-inPixels, 0, 0, 0, inWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

}  // namespace

PLTrackTitle::PLTrackTitle()
    : mTitle(), mArtist(), mAlbum(), mHasText(false), mShownAt(-1000.0), mPictureWidth(0),
      mPictureHeight(0), mRightMargin(0), mTitlePx(0), mLinePx(0), mArea(), mMask(), mRowSpans(nullptr)
{
}

PLTrackTitle::~PLTrackTitle()
{
    Release();
}

void PLTrackTitle::Release()
{
    mMask.Release();
    free(mRowSpans);
    mRowSpans = nullptr;
    mPictureWidth = mPictureHeight = 0;
    SetRectEmpty(&mArea);
}

void PLTrackTitle::SetTrack(const BFTrackInfo& inTrack, double inTime)
{
    CopyText(mTitle, inTrack.title);
    CopyText(mArtist, inTrack.artist);
    CopyText(mAlbum, inTrack.album);
    mHasText = mTitle[0] != 0 || mArtist[0] != 0 || mAlbum[0] != 0;
    mShownAt = inTime;
    // Without a mask there is nothing to render into yet; the strings are kept and Layout renders
    // them.
    if (mMask.Bits() != nullptr)
        Render();
}

bool PLTrackTitle::Layout(long inWidth, long inHeight, long inRightMargin)
{
    if (mMask.Bits() != nullptr && inWidth == mPictureWidth && inHeight == mPictureHeight &&
        inRightMargin == mRightMargin)
        return true;
    Release();

    // For a 640 x 480 picture with no right margin: margin 16, titlePx 30, linePx 18, width 608
    // and height 37 + 2 * 22 = 81. Integer division rounds each step down, and Render must use the
    // same 5/4 line heights to fill the mask exactly.
    long margin = inHeight / 30 > 6 ? inHeight / 30 : 6;
    long titlePx = inHeight / 16;
    titlePx = titlePx < 12 ? 12 : (titlePx > 56 ? 56 : titlePx);
    long linePx = titlePx * 5 / 8;
    long width = inWidth - 2 * margin - inRightMargin;
    long height = titlePx * 5 / 4 + 2 * (linePx * 5 / 4);
    if (width < 16 || height > inHeight - 2 * margin)
        return false;   // too small a picture for text

    mRowSpans = static_cast<long*>(malloc(sizeof(long) * 2 * (size_t)height));
    // Either allocation may fail alone; Release handles both cases and zeroes the stored size, so
    // the next Layout tries again.
    if (!mMask.Resize(width, height) || mRowSpans == nullptr) {
        Release();
        return false;
    }
    SetRect(&mArea, margin, margin, margin + width, margin + height);
    mPictureWidth = inWidth;
    mPictureHeight = inHeight;
    mRightMargin = inRightMargin;
    mTitlePx = titlePx;
    mLinePx = linePx;
    return Render();
}

bool PLTrackTitle::Render()
{
    long width = mArea.right - mArea.left;
    long height = mArea.bottom - mArea.top;
    memset(mMask.Bits(), 0, sizeof(uint32_t) * (size_t)width * (size_t)height);
    // Zeroed spans have first equal to end, so Draw skips each row if there is no text or a font
    // could not be made.
    memset(mRowSpans, 0, sizeof(long) * 2 * (size_t)height);
    if (!mHasText)
        return true;

    long titlePx = mTitlePx;
    long linePx = mLinePx;
    HFONT titleFont = MakeFont(titlePx, FW_BOLD);
    HFONT lineFont = MakeFont(linePx, FW_NORMAL);
    bool ok = titleFont != nullptr && lineFont != nullptr;
    if (ok) {
        SetBkMode(mMask.DC(), TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(mMask.DC(), titleFont);
        const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        // With the sizes above, the three lines take rows 0 to 37, 37 to 59 and 59 to 81, each
        // bottom being exclusive.
        RECT line = { 0, 0, width, titlePx * 5 / 4 };
        SetTextColor(mMask.DC(), RGB(255, 255, 255));
        DrawTextW(mMask.DC(), mTitle, -1, &line, format);
        SelectObject(mMask.DC(), lineFont);
        SetTextColor(mMask.DC(), RGB(215, 215, 215));
        line.top = line.bottom;
        line.bottom = line.top + linePx * 5 / 4;
        DrawTextW(mMask.DC(), mArtist, -1, &line, format);
        line.top = line.bottom;
        line.bottom = height;
        DrawTextW(mMask.DC(), mAlbum, -1, &line, format);
        // The fonts must be out of the DC before they are deleted below.
        SelectObject(mMask.DC(), oldFont);
        // GDI may batch its drawing, so it has to finish before the pixels are read directly.
        GdiFlush();
        for (long y = 0; y < height; ++y) {
            const uint32_t* mask = mMask.Bits() + y * width;
            long first = 0, end = width;
            // The text is drawn in greys, so the green byte alone tells whether a pixel is
            // covered. A blank row ends with first and end both equal to width.
            while (first < end && (mask[first] & 0xFF00) == 0)
                ++first;
            while (end > first && (mask[end - 1] & 0xFF00) == 0)
                --end;
            mRowSpans[2 * y] = first;
            mRowSpans[2 * y + 1] = end;
        }
    }
    if (titleFont != nullptr)
        DeleteObject(titleFont);
    if (lineFont != nullptr)
        DeleteObject(lineFont);
    return ok;
}

// Rises linearly, holds at 1, then falls to 0: age 0.2 gives 0.5, age 3 gives 1 and age 5.75 gives
// 0.75 / 1.5 = 0.5. A time before the change gives 0.
float PLTrackTitle::Strength(double inTime) const
{
    if (!mHasText)
        return 0;
    double age = inTime - mShownAt;
    if (age < 0 || age >= kGoneAt)
        return 0;
    if (age < kFadeIn)
        return (float)(age / kFadeIn);
    if (age <= kHoldUntil)
        return 1;
    return (float)((kGoneAt - age) / (kGoneAt - kHoldUntil));
}

void PLTrackTitle::Draw(uint32_t* ioPixels, long inWidth, long inHeight, double inTime, long inTop,
                        long inEnd) const
{
    // Scaled to 0..256, not 255, so that full strength leaves the coverage unchanged after the
    // shift by 8.
    int strength = (int)(Strength(inTime) * 256.0f);
    if (strength <= 0 || mMask.Bits() == nullptr || inWidth != mPictureWidth || inHeight != mPictureHeight)
        return;
    long width = mArea.right - mArea.left;
    long height = mArea.bottom - mArea.top;
    // Clips the mask to the asked rows, inEnd included. With mArea.top 16, inTop 20 and inEnd 30,
    // mask rows 4 to 14 are drawn. Only height is cut; width stays whole because it is also the
    // mask's row stride.
    const long first = inTop - mArea.top > 0 ? inTop - mArea.top : 0;
    if (inEnd - mArea.top + 1 < height)
        height = inEnd - mArea.top + 1;
    for (long y = first; y < height; ++y) {
        const uint32_t* mask = mMask.Bits() + y * width;
        uint32_t* p = ioPixels + (mArea.top + y) * inWidth + mArea.left;
        for (long x = mRowSpans[2 * y]; x < mRowSpans[2 * y + 1]; ++x) {
            // The mask's brightest channel is the text's coverage (and its grey level).
            uint32_t m = mask[x];
            int cover = (int)((m >> 8) & 0xFF);
            if (cover == 0)
                continue;
            int a = (cover * strength) >> 8;
            uint32_t q = p[x];
            int r = (int)((q >> 16) & 0xFF), g = (int)((q >> 8) & 0xFF), b = (int)(q & 0xFF);
            // Moves each channel towards white by a/256 of the distance left: 100 with a = 128
            // becomes 100 + 77 = 177. The result cannot pass 255, so no clamp is needed.
            r += ((255 - r) * a) >> 8;
            g += ((255 - g) * a) >> 8;
            b += ((255 - b) * a) >> 8;
            p[x] = ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
        }
    }
}
