// The picture behind everything: a night sky with a few twinkling stars, curtains of
// polar light whose height, brightness and colour follow the spectrum bands (bass at
// the curtains' centre, treble towards the sides), and the waveform as a ribbon moving
// across the lower part. Two looks: open sky, and the same sky mirrored in a lake.
// Draws straight into the surface's pixels; its buffers are sized by Resize only. The
// curtains and their glow are soft, so they are lit at every second row and the rows
// between take the mean of their neighbours.
//
// A frame is shaped once (Prepare, on the player's thread) and then drawn in bands of
// kBandRows rows that may run at the same time on several workers (DrawBand): a band
// writes only its own rows and its worker's own cells. The lake reflects rows above
// it, so in that look the bands run in more than one pass, each after the last.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

class PLSoundLevels;

class PLAurora {
public:
    static constexpr int kLooks = 2;

    PLAurora();
    ~PLAurora();

    // Rows of one band; even, so that a band starts on a row of curtain cells.
    static constexpr long kBandRows = 32;

    // Sizes the per-row and per-column buffers, with cells for inWorkers workers; false
    // when memory is short.
    bool Resize(long inWidth, long inHeight, int inWorkers);

    // Where the curtains stand: centre across (0 left to 1 right) and their lower
    // edge (0 top to 1 bottom); both are clamped to sensible ranges.
    void SetCentre(float inAcross, float inBase);
    float CentreAcross() const { return mCentre; }
    float CentreBase() const { return mBase; }

    // A frame: BeginFrame on the caller's thread; ShapeBand for each of ShapeBands()
    // (the curtains and the ribbon, a share of the columns each), then EndShaping; then
    // each of Bands() for each pass, pass after pass. inSound must stay as it is until
    // the shaping is done. inOverlayEnd is the lowest row the caller draws over the
    // picture in the last pass (-1: none).
    void BeginFrame(const PLSoundLevels& inSound, double inTime, int inLook);
    long ShapeBands() const;
    void ShapeBand(long inBand);
    void EndShaping(long inOverlayEnd);
    int Passes() const { return mPasses; }
    long Bands() const { return (mHeight + kBandRows - 1) / kBandRows; }
    // Composes the rows of band inBand of pass inPass into inPixels (Width x Height of
    // the last Resize), with worker inWorker's cells.
    void DrawBand(uint32_t* ioPixels, long inBand, int inPass, int inWorker);

private:
    struct Star {
        float x, y;        // fractions of the picture
        float brightness;  // 0 to 255
        float phase, speed;
    };
    // The curtain over one span of two columns this frame (they are soft; a span halves
    // the work): rows top to bottom (the lower edge) lit from palette, then a glow down to
    // glowEnd.
    struct CurtainSpan {
        int             top, bottom;   // top > bottom: none
        int             edgeFixed;     // base * stepFixed
        int             stepFixed;     // palette steps per row, 16.16
        const uint32_t* palette;
        int             scale;         // brightness, 0 to 256
        int             glowFixed;     // the glow's brightness on row bottom, 16.16 of scale
        int             glowStepFixed; // and what it loses per row below
        int             glowEnd;
        bool            saturates;     // its light over the brightest sky may pass 255
    };
    // A star as this frame shows it: its light at (x, y) and, for the brightest, the
    // light of the small cross around it (0: none).
    struct StarLight {
        long     x, y;
        uint32_t light, cross;
    };
    static constexpr int kMixLevels = 16;
    static constexpr long kChunkRows = kBandRows / 2;   // rows of curtain cells per band
    static constexpr long kRibbonBlock = 8;
    static constexpr long kShapeBands = 16;
    static constexpr int kStars = 80;
    static constexpr int kLut = 256;

    void FreeBuffers();
    void MixPalettes(int inLook);
    void ShapeStars(double inTime);
    void ShapeRibbonLook(const PLSoundLevels& inSound, int inLook);
    void ShapeCurtains(long inFirst, long inEnd);
    void ShapeRibbon(long inFirst, long inEnd);
    __m128 RibbonCentres(long inX, __m128* outSmoothed) const;
    // Rows inTop to inEnd (inclusive) of one band.
    void DrawSkyAndCurtains(uint32_t* ioPixels, long inTop, long inEnd, uint32_t* ioCells) const;
    void DrawStars(uint32_t* ioPixels, long inTop, long inEnd) const;
    void DrawLake(uint32_t* ioPixels, long inTop, long inEnd) const;
    void DrawRibbon(uint32_t* ioPixels, long inTop, long inEnd) const;

    // Cells per row of mLight: the spans, rounded up to whole fours.
    long CellStride() const { return (mSpans + 3) & ~3L; }
    // Where span inIndex's middle is across the picture (0 to 1).
    float SpanCentre(long inIndex) const { return ((float)inIndex * 2.0f + 1.0f) / (float)mWidth; }
    // The light one span adds to row inY (0 outside its curtain and glow).
    static uint32_t LightAt(const CurtainSpan& inSpan, long inY);

    long      mWidth;
    long      mHeight;
    long      mSpans;      // (mWidth + 1) / 2
    int       mWorkers;
    uint32_t* mSky;        // colour of each row
    uint32_t  mSkyPeak;    // the brightest of each channel in mSky
    // Buffers per column or span hold whole fours (blocks) of them, for the SSE code.
    float*    mRibbon;     // smoothed waveform height of each column
    float*    mRibbonNext; // the same, being worked out for this frame
    CurtainSpan* mCurtain; // this frame's curtain, one per span
    // This frame's ribbon, one entry per column (rounded up to whole blocks): rows top to
    // end, its core from lo to hi (16.16); and per block of kRibbonBlock columns the
    // rows any of them touches.
    int32_t*  mRibbonTop;
    int32_t*  mRibbonEnd;
    int32_t*  mRibbonLo;
    int32_t*  mRibbonHi;
    int32_t*  mBlockTop;
    int32_t*  mBlockEnd;
    float*    mBandOf;     // band shown by each span (fractional)
    // Sky and curtains of every second row, one cell per span (CellStride() to a row),
    // kChunkRows + 1 rows of cells per worker (DrawSkyAndCurtains spreads them over the
    // picture's rows).
    uint32_t* mLight;
    long      mLakeTop;    // the lake's rows, in the look that has one
    long      mLakeEnd;
    long      mLakeSourceTop;   // the highest row it reflects
    // This frame, from Prepare.
    int       mLook;
    int       mPasses;
    float     mTime;
    long      mLitTop;     // the rows the curtains and their glow reach (none: top > end)
    long      mLitEnd;
    long      mRibbonRowTop;
    long      mRibbonRowEnd;
    int       mRibbonScale;
    int       mRibbonFade;   // scale lost per pixel from the core, 8.8 of it
    float     mRibbonThick;
    const PLSoundLevels* mSound;
    uint32_t  mRibbonColour;
    StarLight mStarLight[kStars];
    int       mMixedLook;  // the look mMixed holds (-1: none yet)
    float     mBandCentre; // the centre mBandOf was worked out for
    float     mCentre;
    float     mBase;
    Star      mStars[kStars];
    // Curtain colour from the lower edge (0) to the top (255), quiet and loud, per look:
    // red, green, blue, each 0 to 255 with the brightness profile applied.
    int       mLut[kLooks][2][kLut][3];
    uint32_t  mMixed[kMixLevels][kLut];   // mMixedLook's, quiet to loud, packed
    uint32_t  mMixedPeak[kMixLevels];     // the brightest of each channel in each
};
