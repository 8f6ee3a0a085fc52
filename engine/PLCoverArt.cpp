/*
 * Keeps a decoded cover image and blends a scaled copy of it over the picture's top right corner.
 * SetImage fills mSource, Layout box-filters that into mCorner and records the picture size, and
 * Draw reads the result without changing a member, so separate bands of rows can be drawn on
 * several threads. A null mCorner means nothing is laid out; Draw then leaves the pixels alone.
 */
#include "PLCoverArt.h"

#include <stdlib.h>

PLCoverArt::PLCoverArt()
    : mSource(), mCorner(nullptr), mCornerW(0), mCornerH(0), mLeft(0), mTop(0), mBox(0), mMargin(0),
      mPictureWidth(0), mPictureHeight(0)
{
}

PLCoverArt::~PLCoverArt()
{
    Clear();
}

void PLCoverArt::ReleaseLayout()
{
    free(mCorner);
    mCorner = nullptr;
    mCornerW = mCornerH = 0;
    mPictureWidth = mPictureHeight = 0;
}

void PLCoverArt::Clear()
{
    ReleaseLayout();
    free(mSource.pixels);
    mSource = PLPixels();
}

bool PLCoverArt::SetImage(const void* inData, long inSize)
{
    Clear();
    // Decode overwrites mSource without freeing it, so the old pixels must be gone by now.
    return PLImageDecoder::Decode(inData, inSize, kMaxSourceSide, &mSource);
}

long PLCoverArt::ReservedWidth() const
{
    return mCorner != nullptr ? mBox + mMargin : 0;
}

bool PLCoverArt::Layout(long inWidth, long inHeight)
{
    if (mSource.pixels == nullptr)
        return false;
    // A new image passes through Clear, which nulls mCorner, so a copy found here still matches
    // mSource.
    if (mCorner != nullptr && inWidth == mPictureWidth && inHeight == mPictureHeight)
        return true;
    ReleaseLayout();

    long shorter = inWidth < inHeight ? inWidth : inHeight;
    mMargin = inHeight / 30 > 6 ? inHeight / 30 : 6;
    mBox = shorter / 4;
    if (mBox > 256)
        mBox = 256;
    // A shorter side under 64 gives a box under 16 and is declined; mCorner stays null, so
    // ReservedWidth gives 0.
    if (mBox < 16 || mBox + 2 * mMargin > inWidth || mBox + 2 * mMargin > inHeight)
        return false;

    // Fit the image into the box, keeping its shape; the box's top right corner holds it.
    long w = mBox, h = mBox;
    // With a box of 256, a 512 x 256 image becomes 256 x 128.
    if (mSource.width >= mSource.height)
        h = mSource.height * mBox / mSource.width;
    else
        w = mSource.width * mBox / mSource.height;
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    mCorner = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * (size_t)w * (size_t)h));
    if (mCorner == nullptr)
        return false;
    mCornerW = w;
    mCornerH = h;
    mLeft = inWidth - mMargin - w;
    mTop = mMargin;
    mPictureWidth = inWidth;
    mPictureHeight = inHeight;

    // Box filter: each corner pixel averages the source pixels it covers.
    for (long y = 0; y < h; ++y) {
        long sy0 = y * mSource.height / h;
        long sy1 = (y + 1) * mSource.height / h;
        // Enlarging can leave the range empty: 100 source rows over 256 give y = 1 the range 0 to
        // 0, widened to 0 to 1. This keeps n above zero.
        if (sy1 <= sy0)
            sy1 = sy0 + 1;
        for (long x = 0; x < w; ++x) {
            long sx0 = x * mSource.width / w;
            long sx1 = (x + 1) * mSource.width / w;
            if (sx1 <= sx0)
                sx1 = sx0 + 1;
            unsigned long a = 0, r = 0, g = 0, b = 0, n = 0;
            for (long sy = sy0; sy < sy1; ++sy) {
                const uint32_t* row = mSource.pixels + sy * mSource.width;
                for (long sx = sx0; sx < sx1; ++sx) {
                    uint32_t p = row[sx];
                    a += p >> 24;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            }
            mCorner[y * w + x] = (uint32_t)((a / n) << 24 | (r / n) << 16 | (g / n) << 8 | (b / n));
        }
    }
    return true;
}

void PLCoverArt::Draw(uint32_t* ioPixels, long inWidth, long inHeight, long inTop, long inEnd) const
{
    if (mCorner == nullptr || inWidth != mPictureWidth || inHeight != mPictureHeight)
        return;
    // inEnd is inclusive, hence the + 1 below: with mTop 20, rows 16 to 31 give y from 0 to 11.
    const long first = inTop - mTop > 0 ? inTop - mTop : 0;
    const long end = inEnd - mTop + 1 < mCornerH ? inEnd - mTop + 1 : mCornerH;
    for (long y = first; y < end; ++y) {
        const uint32_t* from = mCorner + y * mCornerW;
        uint32_t* to = ioPixels + (mTop + y) * inWidth + mLeft;
        for (long x = 0; x < mCornerW; ++x) {
            uint32_t s = from[x];
            uint32_t alpha = s >> 24;
            if (alpha == 255) {
                to[x] = s & 0xFFFFFF;
                continue;
            }
            // Premultiplied "over": the sky shows through transparent parts.
            uint32_t d = to[x];
            // Only the backdrop is scaled, since s already carries its alpha.
            uint32_t keep = 255 - alpha;
            uint32_t r = ((s >> 16) & 0xFF) + (((d >> 16) & 0xFF) * keep) / 255;
            uint32_t g = ((s >> 8) & 0xFF) + (((d >> 8) & 0xFF) * keep) / 255;
            uint32_t b = (s & 0xFF) + ((d & 0xFF) * keep) / 255;
            // The clamp keeps a sum over 255 from spilling into the next channel.
            to[x] = (r > 255 ? 255 : r) << 16 | (g > 255 ? 255 : g) << 8 | (b > 255 ? 255 : b);
        }
    }
}
