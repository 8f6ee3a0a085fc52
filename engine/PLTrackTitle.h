// The track's title, artist and album, faded in over the picture's top left for a few
// seconds after each "Trck". The text is drawn with GDI once per change (or resize)
// into a coverage mask; each frame only blends the mask in at the fade's strength.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "BFVisualAPI.h"
#include "PLSurface.h"

class PLTrackTitle {
public:
    PLTrackTitle();
    ~PLTrackTitle();

    // Takes the record's three texts (copied, cut to the field) and starts the fade at
    // inTime (seconds of the engine's clock). Empty texts show nothing.
    void SetTrack(const BFTrackInfo& inTrack, double inTime);
    // Lays the text out for a picture of this size, leaving inRightMargin pixels free
    // at the right (the cover art); false when GDI refuses (nothing is then shown).
    bool Layout(long inWidth, long inHeight, long inRightMargin);
    void Release();

    // How strongly the text shows at inTime: 0 (not at all) to 1.
    float Strength(double inTime) const;
    // Blends the text into rows inTop to inEnd of inPixels (inWidth pixels per row) at
    // inTime.
    void Draw(uint32_t* ioPixels, long inWidth, long inHeight, double inTime, long inTop, long inEnd) const;
    // The lowest row the text may cover (-1: none).
    long LowestRow() const { return mMask.Bits() != nullptr ? mArea.bottom - 1 : -1; }

private:
    PLTrackTitle(const PLTrackTitle&) = delete;
    PLTrackTitle& operator=(const PLTrackTitle&) = delete;

    bool Render();

    wchar_t   mTitle[kBFTrackTextUnits];
    wchar_t   mArtist[kBFTrackTextUnits];
    wchar_t   mAlbum[kBFTrackTextUnits];
    bool      mHasText;
    double    mShownAt;
    long      mPictureWidth;
    long      mPictureHeight;
    long      mRightMargin;
    long      mTitlePx;       // font heights of the layout
    long      mLinePx;
    RECT      mArea;          // the mask's place in the picture
    PLSurface mMask;          // white text on black, mArea's size
    // Per row of the mask, the first and one past the last column with text (equal
    // when the row holds none), so that frames skip the empty parts.
    long*     mRowSpans;
};
