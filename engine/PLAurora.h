// The picture behind everything: a night sky with a few twinkling stars, curtains of
// polar light whose height, brightness and colour follow the spectrum bands (bass at
// the curtains' centre, treble towards the sides), and the waveform as a ribbon moving
// across the lower part. Two looks: open sky, and the same sky mirrored in a lake.
// Draws straight into the surface's pixels; its buffers are sized by Resize only. The
// curtains and their glow are soft, so they are lit at every second row and the rows
// between take the mean of their neighbours.
#pragma once

#include <stdint.h>

class PLSoundLevels;

class PLAurora {
public:
    static constexpr int kLooks = 2;

    PLAurora();
    ~PLAurora();

    // Sizes the per-row and per-column buffers; false when memory is short.
    bool Resize(long inWidth, long inHeight);

    // Where the curtains stand: centre across (0 left to 1 right) and their lower
    // edge (0 top to 1 bottom); both are clamped to sensible ranges.
    void SetCentre(float inAcross, float inBase);
    float CentreAcross() const { return mCentre; }
    float CentreBase() const { return mBase; }

    // Composes one frame into inPixels (Width x Height of the last Resize).
    void Draw(uint32_t* inPixels, const PLSoundLevels& inSound, double inTime, int inLook);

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
    // One column of the ribbon: rows top to end, its core from lo to hi (16.16).
    struct RibbonSpan {
        int top, end;
        int loFixed, hiFixed;
    };
    static constexpr int kMixLevels = 16;
    static constexpr long kChunkRows = 16;      // rows of curtain cells lit together
    static constexpr int kStars = 80;
    static constexpr int kLut = 256;

    void FreeBuffers();
    void ShapeCurtains(const PLSoundLevels& inSound, double inTime, int inLook);
    void DrawSkyAndCurtains(uint32_t* ioPixels);
    void DrawStars(uint32_t* ioPixels, double inTime) const;
    void DrawLake(uint32_t* ioPixels, double inTime) const;
    void DrawRibbon(uint32_t* ioPixels, const PLSoundLevels& inSound, double inTime, int inLook);

    // Where span inIndex's middle is across the picture (0 to 1).
    float SpanCentre(long inIndex) const { return ((float)inIndex * 2.0f + 1.0f) / (float)mWidth; }
    // The light one span adds to row inY (0 outside its curtain and glow).
    static uint32_t LightAt(const CurtainSpan& inSpan, long inY);

    long      mWidth;
    long      mHeight;
    long      mSpans;      // (mWidth + 1) / 2
    uint32_t* mSky;        // colour of each row
    uint32_t  mSkyPeak;    // the brightest of each channel in mSky
    float*    mRibbon;     // smoothed waveform height of each column
    CurtainSpan* mCurtain; // this frame's curtain, one per span
    RibbonSpan*  mRibbonSpan;
    float*    mBandOf;     // band shown by each span (fractional)
    // Sky and curtains of every second row, one cell per span, kChunkRows + 1 rows of
    // cells at a time (DrawSkyAndCurtains spreads them over the picture's rows).
    uint32_t* mLight;
    float     mBandCentre; // the centre mBandOf was worked out for
    float     mCentre;
    float     mBase;
    Star      mStars[kStars];
    // Curtain colour from the lower edge (0) to the top (255), quiet and loud, per look:
    // red, green, blue, each 0 to 255 with the brightness profile applied.
    int       mLut[kLooks][2][kLut][3];
    uint32_t  mMixed[kMixLevels][kLut];   // this frame's look, quiet to loud, packed
    uint32_t  mMixedPeak[kMixLevels];     // the brightest of each channel in each
    uint32_t  mRibbonShade[257];          // this frame's ribbon colour at 0 to 256 / 256
};
