// The track's cover art as a picture in the top right corner. Holds the decoded image
// and a copy scaled to the corner's size (remade on a new image or a resize); each
// frame copies that into the picture.
#pragma once

#include <stdint.h>

#include "PLImageDecoder.h"

class PLCoverArt {
public:
    // Longest side kept of a decoded image.
    static constexpr long kMaxSourceSide = 512;

    PLCoverArt();
    ~PLCoverArt();

    // Replaces the picture with these image-file bytes; false (and no picture) when
    // they are not an image.
    bool SetImage(const void* inData, long inSize);
    void Clear();

    // Sizes the corner picture for a picture of inWidth x inHeight; false when there
    // is no image or no memory.
    bool Layout(long inWidth, long inHeight);
    // Width of the corner box plus its margin, for the layout of the text (0: none).
    long ReservedWidth() const;

    // Frees the corner picture (the image stays for the next Layout).
    void ReleaseLayout();

    // Copies the corner picture's rows inTop to inEnd (of the whole picture) in.
    void Draw(uint32_t* ioPixels, long inWidth, long inHeight, long inTop, long inEnd) const;
    // The lowest row the corner picture covers (-1: none).
    long LowestRow() const { return mCorner != nullptr ? mTop + mCornerH - 1 : -1; }

private:
    PLCoverArt(const PLCoverArt&) = delete;
    PLCoverArt& operator=(const PLCoverArt&) = delete;

    PLPixels  mSource;
    uint32_t* mCorner;       // mCornerW x mCornerH, scaled from mSource
    long      mCornerW;
    long      mCornerH;
    long      mLeft;         // where the corner picture goes
    long      mTop;
    long      mBox;          // the corner box's side
    long      mMargin;
    long      mPictureWidth;
    long      mPictureHeight;
};
