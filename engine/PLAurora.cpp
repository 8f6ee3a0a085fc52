#include "PLAurora.h"

#include <emmintrin.h>
#include <intrin.h>
#include <math.h>
#include <stdlib.h>

#include "PLRounding.h"
#include "PLSoundLevels.h"

namespace {

struct Colour {
    float r, g, b;
};

// Curtain palettes per look: lower edge, middle and top, quiet then loud.
const Colour kPalettes[PLAurora::kLooks][2][3] = {
    {   // open sky: green curtains, violet tops when loud
        { { 30, 235, 110 }, { 20, 150, 110 }, { 20, 40, 90 } },
        { { 150, 255, 170 }, { 40, 230, 120 }, { 200, 40, 150 } },
    },
    {   // lake: blue and violet
        { { 90, 120, 255 }, { 80, 60, 200 }, { 60, 20, 110 } },
        { { 200, 190, 255 }, { 150, 90, 255 }, { 255, 60, 160 } },
    },
};

const Colour kRibbonColour[PLAurora::kLooks] = { { 110, 210, 255 }, { 255, 160, 230 } };

// Where things sit, as fractions of the picture's height.
const float kStarsBelow = 0.58f;     // stars only above this
const float kRibbonRow = 0.85f;
const float kRibbonSwing = 0.08f;
const float kLakeTop = 0.72f;

// ln(kBands): the curtains' half width holds every band, spread by octaves.
const float kLogBands = 4.1589f;

// How far the glow under a curtain's lower edge reaches, in rows of a picture this high.
inline float GlowRows(float inHeight)
{
    return 2.0f + inHeight * 0.012f;
}

inline uint32_t Pack(int inR, int inG, int inB)
{
    return ((uint32_t)inR << 16) | ((uint32_t)inG << 8) | (uint32_t)inB;
}

// A packed colour times inScale / 256 (0 to 256): red and blue scaled in one word,
// green in another.
inline uint32_t ScalePacked(uint32_t inColour, uint32_t inScale)
{
    return ((((inColour & 0xFF00FF) * inScale) >> 8) & 0xFF00FF) |
           ((((inColour & 0xFF00) * inScale) >> 8) & 0xFF00);
}

// Adds a packed colour to a pixel; a carry out of a channel saturates that channel.
inline void AddSaturated(uint32_t* ioPixel, uint32_t inAdd)
{
    uint32_t d = *ioPixel;
    uint32_t rb = (d & 0xFF00FF) + (inAdd & 0xFF00FF);
    uint32_t g = (d & 0xFF00) + (inAdd & 0xFF00);
    uint32_t rbOver = rb & 0x1000100;
    uint32_t gOver = g & 0x10000;
    rb = (rb | (rbOver - (rbOver >> 8))) & 0xFF00FF;
    g = (g | (gOver - (gOver >> 8))) & 0xFF00;
    *ioPixel = rb | g;
}

// The brighter of two packed colours, channel by channel.
inline uint32_t PeakPacked(uint32_t inA, uint32_t inB)
{
    uint32_t peak = 0;
    for (uint32_t mask = 0xFF; mask != 0; mask <<= 8)
        peak |= (inA & mask) > (inB & mask) ? inA & mask : inB & mask;
    return peak;
}

// Whether inA + inB passes 255 in any channel.
inline bool Overflows(uint32_t inA, uint32_t inB)
{
    uint32_t rb = (inA & 0xFF00FF) + (inB & 0xFF00FF);
    uint32_t g = (inA & 0xFF00) + (inB & 0xFF00);
    return ((rb & 0x1000100) | (g & 0x10000)) != 0;
}

// The mean of two packed colours, channel by channel (rounded down).
inline uint32_t MeanPacked(uint32_t inA, uint32_t inB)
{
    return (inA & inB) + (((inA ^ inB) & 0xFEFEFE) >> 1);
}

// Fills a row with one colour (the string instruction streams it far faster than a
// loop of stores).
inline void FillRow(uint32_t* outRow, long inCount, uint32_t inColour)
{
    __stosd(reinterpret_cast<unsigned long*>(outRow), inColour, (size_t)inCount);
}

// Darker water: 7/16 of the reflected light.
inline uint32_t Water(uint32_t inLight)
{
    return ((inLight >> 1) & 0x7F7F7F) - ((inLight >> 4) & 0x0F0F0F);
}

// A sine good to about 0.001, for shapes and twinkles: the library's costs far more
// per call, and the curtains take several per column per frame.
const float kPi = 3.14159265f, kTwoPi = 6.28318531f;
const float kSinLinear = 4.0f / kPi, kSinSquare = 4.0f / (kPi * kPi);

inline float FastSin(float inX)
{
    float x = inX - kTwoPi * (float)PLFloor((inX + kPi) * (1.0f / kTwoPi));   // to -pi .. pi
    float y = kSinLinear * x - kSinSquare * x * fabsf(x);
    return 0.225f * (y * fabsf(y) - y) + y;
}

// Four at a time with SSE2, with the very results of the forms above and of PLRounding.h
// (the same operations in the same order, rounded to the nearest integer and put right).
inline __m128i FloorV(__m128 inX)
{
    __m128i r = _mm_cvtps_epi32(inX);
    return _mm_add_epi32(r, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(r), inX)));
}

inline __m128i CeilV(__m128 inX)
{
    __m128i r = _mm_cvtps_epi32(inX);
    return _mm_sub_epi32(r, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(r), inX)));
}

inline __m128 AbsV(__m128 inX)
{
    return _mm_and_ps(inX, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

inline __m128 FastSinV(__m128 inX)
{
    const __m128 turns = _mm_cvtepi32_ps(FloorV(_mm_mul_ps(_mm_add_ps(inX, _mm_set1_ps(kPi)),
                                                           _mm_set1_ps(1.0f / kTwoPi))));
    const __m128 x = _mm_sub_ps(inX, _mm_mul_ps(_mm_set1_ps(kTwoPi), turns));
    const __m128 y = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(kSinLinear), x),
                                _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(kSinSquare), x), AbsV(x)));
    return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.225f), _mm_sub_ps(_mm_mul_ps(y, AbsV(y)), y)), y);
}

// inA where inMask is set, else inB.
inline __m128 SelectV(__m128 inMask, __m128 inA, __m128 inB)
{
    return _mm_or_ps(_mm_and_ps(inMask, inA), _mm_andnot_ps(inMask, inB));
}

inline __m128i SelectV(__m128i inMask, __m128i inA, __m128i inB)
{
    return _mm_or_si128(_mm_and_si128(inMask, inA), _mm_andnot_si128(inMask, inB));
}

inline __m128 MixV(__m128 inA, __m128 inB, __m128 inT)
{
    return _mm_add_ps(inA, _mm_mul_ps(_mm_sub_ps(inB, inA), inT));
}

float Mix(float inA, float inB, float inT)
{
    return inA + (inB - inA) * inT;
}

// Small deterministic generator for the star field (no shared state).
float NextRandom(uint32_t* ioSeed)
{
    *ioSeed = *ioSeed * 1664525u + 1013904223u;
    return (float)(*ioSeed >> 8) / 16777216.0f;
}

}  // namespace

PLAurora::PLAurora()
    : mWidth(0), mHeight(0), mSpans(0), mWorkers(0), mSky(nullptr), mSkyPeak(0), mRibbon(nullptr), mRibbonNext(nullptr),
      mCurtain(nullptr), mRibbonTop(nullptr), mRibbonEnd(nullptr), mRibbonLo(nullptr), mRibbonHi(nullptr),
      mBlockTop(nullptr), mBlockEnd(nullptr), mBandOf(nullptr), mLight(nullptr), mLakeTop(0), mLakeEnd(0), mLakeSourceTop(0),
      mLook(0), mPasses(1), mTime(0), mLitTop(1), mLitEnd(0), mRibbonRowTop(1), mRibbonRowEnd(0), mRibbonScale(0),
      mRibbonFade(0), mRibbonThick(0), mSound(nullptr), mRibbonColour(0), mStarLight(), mMixedLook(-1), mBandCentre(-1), mCentre(0.5f), mBase(0.62f)
{
    uint32_t seed = 0x5EED1234u;
    for (Star& star : mStars) {
        star.x = NextRandom(&seed);
        star.y = NextRandom(&seed) * kStarsBelow;
        star.brightness = 90.0f + 140.0f * NextRandom(&seed);
        star.phase = 6.2832f * NextRandom(&seed);
        star.speed = 1.0f + 3.0f * NextRandom(&seed);
    }
    for (int look = 0; look < kLooks; ++look) {
        for (int loud = 0; loud < 2; ++loud) {
            const Colour* pal = kPalettes[look][loud];
            for (int i = 0; i < kLut; ++i) {
                float t = (float)i / (kLut - 1);
                Colour c;
                if (t < 0.5f) {
                    float k = t / 0.5f;
                    c = { Mix(pal[0].r, pal[1].r, k), Mix(pal[0].g, pal[1].g, k), Mix(pal[0].b, pal[1].b, k) };
                } else {
                    float k = (t - 0.5f) / 0.5f;
                    c = { Mix(pal[1].r, pal[2].r, k), Mix(pal[1].g, pal[2].g, k), Mix(pal[1].b, pal[2].b, k) };
                }
                // Brightest just above the lower edge, fading towards the top.
                float profile = expf(-2.6f * t) * sqrtf(1.0f - t);
                mLut[look][loud][i][0] = (int)(c.r * profile);
                mLut[look][loud][i][1] = (int)(c.g * profile);
                mLut[look][loud][i][2] = (int)(c.b * profile);
            }
        }
    }
}

PLAurora::~PLAurora()
{
    FreeBuffers();
}

void PLAurora::FreeBuffers()
{
    void* buffers[] = { mSky, mRibbon, mRibbonNext, mCurtain, mRibbonTop, mRibbonEnd, mRibbonLo, mRibbonHi, mBlockTop,
                        mBlockEnd, mBandOf, mLight };
    for (void* buffer : buffers)
        free(buffer);
    mSky = nullptr;
    mRibbon = mRibbonNext = nullptr;
    mCurtain = nullptr;
    mRibbonTop = mRibbonEnd = mRibbonLo = mRibbonHi = nullptr;
    mBlockTop = mBlockEnd = nullptr;
    mBandOf = nullptr;
    mLight = nullptr;
    mWidth = mHeight = 0;
    mSpans = 0;
    mWorkers = 0;
}

bool PLAurora::Resize(long inWidth, long inHeight, int inWorkers)
{
    if (inWidth == mWidth && inHeight == mHeight && inWorkers == mWorkers && mSky != nullptr)
        return true;
    FreeBuffers();
    if (inWidth <= 0 || inHeight <= 0 || inWorkers <= 0)
        return false;
    const long spans = (inWidth + 1) / 2;
    const long blocks = (inWidth + kRibbonBlock - 1) / kRibbonBlock;
    const size_t columns = (size_t)(blocks * kRibbonBlock);
    mSky = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * (size_t)inHeight));
    mRibbon = static_cast<float*>(calloc(columns, sizeof(float)));
    mRibbonNext = static_cast<float*>(calloc(columns, sizeof(float)));
    mCurtain = static_cast<CurtainSpan*>(malloc(sizeof(CurtainSpan) * (size_t)spans));
    mRibbonTop = static_cast<int32_t*>(malloc(sizeof(int32_t) * columns));
    mRibbonEnd = static_cast<int32_t*>(malloc(sizeof(int32_t) * columns));
    mRibbonLo = static_cast<int32_t*>(malloc(sizeof(int32_t) * columns));
    mRibbonHi = static_cast<int32_t*>(malloc(sizeof(int32_t) * columns));
    mBlockTop = static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)blocks));
    mBlockEnd = static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)blocks));
    mBandOf = static_cast<float*>(malloc(sizeof(float) * (size_t)((spans + 3) & ~3L)));
    mLight = static_cast<uint32_t*>(
        malloc(sizeof(uint32_t) * (size_t)((spans + 3) & ~3L) * (size_t)(kChunkRows + 1) * (size_t)inWorkers));
    mBandCentre = -1;   // worked out at the first frame
    if (mSky == nullptr || mRibbon == nullptr || mRibbonNext == nullptr || mCurtain == nullptr || mRibbonTop == nullptr ||
        mRibbonEnd == nullptr || mRibbonLo == nullptr || mRibbonHi == nullptr || mBlockTop == nullptr ||
        mBlockEnd == nullptr || mBandOf == nullptr || mLight == nullptr) {
        FreeBuffers();
        return false;
    }
    mWidth = inWidth;
    mHeight = inHeight;
    mSpans = spans;
    mWorkers = inWorkers;

    // The lake's rows: each reflects one above the lake's top, until those run out.
    mLakeTop = (long)(kLakeTop * (float)inHeight);
    mLakeEnd = mLakeTop;
    while (mLakeEnd < inHeight && mLakeTop - 1 - PLFloor((float)(mLakeEnd - mLakeTop) * 1.2f) >= 0)
        ++mLakeEnd;
    mLakeSourceTop = mLakeTop - 1 - PLFloor((float)(mLakeEnd - 1 - mLakeTop) * 1.2f);

    // Deep blue overhead, lighter towards the horizon, dark ground below it.
    const Colour top = { 1, 3, 12 }, horizon = { 14, 28, 46 }, ground = { 3, 6, 14 };
    mSkyPeak = 0;
    for (long y = 0; y < inHeight; ++y) {
        float t = (float)y / (float)inHeight;
        Colour c;
        if (t < 0.75f) {
            float k = t / 0.75f;
            k = k * k;
            c = { Mix(top.r, horizon.r, k), Mix(top.g, horizon.g, k), Mix(top.b, horizon.b, k) };
        } else {
            float k = (t - 0.75f) / 0.25f;
            c = { Mix(horizon.r, ground.r, k), Mix(horizon.g, ground.g, k), Mix(horizon.b, ground.b, k) };
        }
        mSky[y] = Pack((int)c.r, (int)c.g, (int)c.b);
        mSkyPeak = PeakPacked(mSkyPeak, mSky[y]);
    }
    return true;
}

void PLAurora::SetCentre(float inAcross, float inBase)
{
    mCentre = inAcross < 0.05f ? 0.05f : (inAcross > 0.95f ? 0.95f : inAcross);
    mBase = inBase < 0.35f ? 0.35f : (inBase > 0.78f ? 0.78f : inBase);
}

void PLAurora::BeginFrame(const PLSoundLevels& inSound, double inTime, int inLook)
{
    mLook = inLook < 0 || inLook >= kLooks ? 0 : inLook;
    mTime = (float)inTime;
    mSound = &inSound;
    if (mSky == nullptr)
        return;
    MixPalettes(mLook);
    ShapeStars(inTime);
    ShapeRibbonLook(inSound, mLook);
}

long PLAurora::ShapeBands() const
{
    // Whole blocks of ribbon columns per band, and a span per two of them.
    const long blocks = (mWidth + kRibbonBlock - 1) / kRibbonBlock;
    return blocks < kShapeBands ? blocks : kShapeBands;
}

void PLAurora::ShapeBand(long inBand)
{
    const long bands = ShapeBands();
    if (mSky == nullptr || inBand < 0 || inBand >= bands)
        return;
    const long blocks = (mWidth + kRibbonBlock - 1) / kRibbonBlock;
    const long first = blocks * inBand / bands * kRibbonBlock;
    long end = blocks * (inBand + 1) / bands * kRibbonBlock;
    end = end < mWidth ? end : mWidth;
    ShapeRibbon(first, end);
    ShapeCurtains(first / 2, (end + 1) / 2);
}

void PLAurora::EndShaping(long inOverlayEnd)
{
    if (mSky == nullptr)
        return;
    float* smoothed = mRibbon;
    mRibbon = mRibbonNext;
    mRibbonNext = smoothed;

    mLitTop = mHeight;
    mLitEnd = -1;
    for (long i = 0; i < mSpans; ++i) {
        const CurtainSpan& col = mCurtain[i];
        if (col.top > col.bottom)
            continue;
        mLitTop = col.top < mLitTop ? col.top : mLitTop;
        mLitEnd = col.glowEnd > mLitEnd ? col.glowEnd : mLitEnd;
    }
    mRibbonRowTop = mHeight;
    mRibbonRowEnd = -1;
    const long blocks = (mWidth + kRibbonBlock - 1) / kRibbonBlock;
    for (long b = 0; b < blocks; ++b) {
        mRibbonRowTop = mBlockTop[b] < mRibbonRowTop ? mBlockTop[b] : mRibbonRowTop;
        mRibbonRowEnd = mBlockEnd[b] > mRibbonRowEnd ? mBlockEnd[b] : mRibbonRowEnd;
    }
    // The lake reflects rows above it as the first pass leaves them, so it comes in a
    // pass of its own; what is drawn after it (the ribbon, the caller's own) waits for a
    // third should it reach into the rows reflected.
    mPasses = 1;
    if (mLook == 1 && mLakeEnd > mLakeTop) {
        bool ribbonAbove = mRibbonRowTop <= mRibbonRowEnd && mRibbonRowTop < mLakeTop;
        mPasses = ribbonAbove || inOverlayEnd >= mLakeSourceTop ? 3 : 2;
    }
}

void PLAurora::DrawBand(uint32_t* ioPixels, long inBand, int inPass, int inWorker)
{
    if (ioPixels == nullptr || mSky == nullptr || inWorker < 0 || inWorker >= mWorkers)
        return;
    const long top = inBand * kBandRows;
    long end = top + kBandRows - 1;
    end = end < mHeight - 1 ? end : mHeight - 1;
    if (top > end)
        return;
    const bool lake = mPasses > 1;
    if (inPass == 0) {
        uint32_t* cells = mLight + (size_t)inWorker * (size_t)CellStride() * (size_t)(kChunkRows + 1);
        if (!lake) {
            DrawSkyAndCurtains(ioPixels, top, end, cells);
            DrawStars(ioPixels, top, end);
        } else {
            // Rows of the lake are all drawn over by it.
            const long above = end < mLakeTop - 1 ? end : mLakeTop - 1;
            const long below = top > mLakeEnd ? top : mLakeEnd;
            if (top <= above) {
                DrawSkyAndCurtains(ioPixels, top, above, cells);
                DrawStars(ioPixels, top, above);
            }
            if (below <= end) {
                DrawSkyAndCurtains(ioPixels, below, end, cells);
                DrawStars(ioPixels, below, end);
            }
        }
    }
    if (lake && inPass == 1)
        DrawLake(ioPixels, top > mLakeTop ? top : mLakeTop, end < mLakeEnd - 1 ? end : mLakeEnd - 1);
    if (inPass == mPasses - 1)
        DrawRibbon(ioPixels, top, end);
}

void PLAurora::ShapeStars(double inTime)
{
    for (int n = 0; n < kStars; ++n) {
        const Star& star = mStars[n];
        StarLight& shown = mStarLight[n];
        shown.x = PLFloor(star.x * (float)(mWidth - 1));
        shown.y = PLFloor(star.y * (float)(mHeight - 1));
        float twinkle = 0.7f + 0.3f * FastSin((float)inTime * star.speed + star.phase);
        int b = (int)PLFloor(star.brightness * twinkle);
        shown.light = Pack(b * 9 / 10, b * 19 / 20, b);
        shown.cross = star.brightness > 200.0f ? Pack(b / 2, b / 2, b / 2) : 0;   // the brightest
    }
}

void PLAurora::DrawStars(uint32_t* ioPixels, long inTop, long inEnd) const
{
    for (const StarLight& star : mStarLight) {
        if (star.y < inTop - 1 || star.y > inEnd + 1)
            continue;
        const long x = star.x, y = star.y;
        uint32_t* p = ioPixels + y * mWidth + x;
        // Seen through the curtains: their light adds to the star's.
        if (y >= inTop && y <= inEnd) {
            AddSaturated(p, star.light);
            if (star.cross != 0 && x > 0)
                AddSaturated(p - 1, star.cross);
            if (star.cross != 0 && x + 1 < mWidth)
                AddSaturated(p + 1, star.cross);
        }
        if (star.cross != 0 && y > 0 && y - 1 >= inTop && y - 1 <= inEnd)
            AddSaturated(p - mWidth, star.cross);
        if (star.cross != 0 && y + 1 < mHeight && y + 1 >= inTop && y + 1 <= inEnd)
            AddSaturated(p + mWidth, star.cross);
    }
}

void PLAurora::MixPalettes(int inLook)
{
    const int (*quiet)[3] = mLut[inLook][0];
    const int (*loud)[3] = mLut[inLook][1];

    // The look's palettes between quiet and loud, packed; made again only when the look
    // changes (mixing them takes longer than shaping a frame).
    if (inLook != mMixedLook) {
        for (int m = 0; m < kMixLevels; ++m) {
            int mix = m * 256 / (kMixLevels - 1);
            uint32_t peak = 0;
            for (int k = 0; k < kLut; ++k) {
                int r = quiet[k][0] + (((loud[k][0] - quiet[k][0]) * mix) >> 8);
                int g = quiet[k][1] + (((loud[k][1] - quiet[k][1]) * mix) >> 8);
                int b = quiet[k][2] + (((loud[k][2] - quiet[k][2]) * mix) >> 8);
                mMixed[m][k] = Pack(r, g, b);
                peak = PeakPacked(peak, mMixed[m][k]);
            }
            mMixedPeak[m] = peak;
        }
        mMixedLook = inLook;
    }

    // Which band each column shows: bands spread by octaves out from the centre, each
    // doubling of frequency the same width. Worked out again only when the centre moves.
    if (mBandCentre != mCentre) {
        mBandCentre = mCentre;
        for (long i = 0; i < ((mSpans + 3) & ~3L); ++i) {   // whole fours for ShapeCurtains
            float across = fabsf(SpanCentre(i) - mCentre) * 2.0f;
            float band = expf(across * kLogBands) - 1.0f;
            mBandOf[i] = band < (float)(PLSoundLevels::kBands - 1) ? band : (float)(PLSoundLevels::kBands - 1);
        }
    }
}

// The shape of spans inFirst to inEnd - 1, each of two columns; DrawSkyAndCurtains
// lights the pixels. Four spans at a time (mBandOf holds whole fours).
void PLAurora::ShapeCurtains(long inFirst, long inEnd)
{
    const PLSoundLevels& sound = *mSound;
    const float t = mTime;
    const float h = (float)mHeight;
    const float glow = GlowRows(h);
    const float glowFade = 1.0f / glow;
    const __m128 hV = _mm_set1_ps(h), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 centre = _mm_set1_ps(mCentre), width = _mm_set1_ps((float)mWidth);
    const __m128 raysTime = _mm_set1_ps(t * 1.6f), raysWave = _mm_set1_ps(t * 0.8f);
    const __m128 foldTime = _mm_set1_ps(t * 0.55f), foldRipple = _mm_set1_ps(t * 1.15f);
    for (long first = inFirst; first < inEnd; first += 4) {
        // As SpanCentre, and the rest of a span's arithmetic in the order it is written.
        const __m128i index = _mm_add_epi32(_mm_set1_epi32((int)first), _mm_set_epi32(3, 2, 1, 0));
        const __m128 u = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(index), _mm_set1_ps(2.0f)), one), width);
        const __m128 d = _mm_sub_ps(u, centre);
        const __m128 band = _mm_loadu_ps(mBandOf + first);
        const __m128i low = FloorV(band);
        alignas(16) int32_t i0[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i0), low);
        alignas(16) float b0[4], b1[4];
        for (int n = 0; n < 4; ++n) {
            const int i1 = i0[n] + 1 < PLSoundLevels::kBands ? i0[n] + 1 : i0[n];
            b0[n] = sound.Band(i0[n]);
            b1[n] = sound.Band(i1);
        }
        const __m128 level = MixV(_mm_load_ps(b0), _mm_load_ps(b1), _mm_sub_ps(band, _mm_cvtepi32_ps(low)));
        const __m128 spread = _mm_div_ps(d, _mm_set1_ps(0.32f));
        const __m128 envelope = _mm_div_ps(one, _mm_add_ps(one, _mm_mul_ps(spread, spread)));
        const __m128 wave = FastSinV(_mm_add_ps(_mm_mul_ps(u, _mm_set1_ps(11.0f)), raysWave));
        const __m128 rays = _mm_add_ps(_mm_set1_ps(0.7f), _mm_mul_ps(_mm_set1_ps(0.3f), FastSinV(_mm_add_ps(
            _mm_add_ps(_mm_mul_ps(u, _mm_set1_ps(160.0f)), _mm_mul_ps(_mm_set1_ps(2.2f), wave)), raysTime))));
        __m128 intensity = _mm_mul_ps(_mm_mul_ps(level, _mm_add_ps(_mm_set1_ps(0.4f), _mm_mul_ps(_mm_set1_ps(0.9f),
                                                                                               envelope))), rays);
        intensity = SelectV(_mm_cmpgt_ps(intensity, one), one, intensity);
        const __m128 lit = _mm_cmpnlt_ps(intensity, _mm_set1_ps(0.01f));

        const __m128 fold = _mm_add_ps(
            _mm_mul_ps(FastSinV(_mm_add_ps(_mm_mul_ps(u, _mm_set1_ps(9.4f)), foldTime)), _mm_set1_ps(0.035f)),
            _mm_mul_ps(FastSinV(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(23.0f)), foldRipple)), _mm_set1_ps(0.012f)));
        const __m128 base = _mm_mul_ps(_mm_add_ps(_mm_set1_ps(mBase), fold), hV);
        const __m128 height = _mm_mul_ps(_mm_mul_ps(hV, _mm_add_ps(_mm_set1_ps(0.10f), _mm_mul_ps(_mm_set1_ps(0.48f), level))),
                                         _mm_add_ps(half, _mm_mul_ps(half, envelope)));
        const __m128 step = _mm_div_ps(_mm_set1_ps((float)(kLut - 1)), height);
        const __m128i bottom = FloorV(base);
        const __m128i scale = FloorV(_mm_mul_ps(intensity, _mm_set1_ps(256.0f)));
        // The glow fades from scale at the lower edge to 0 glow rows below it.
        const __m128 glowScale = _mm_mul_ps(_mm_cvtepi32_ps(scale), _mm_set1_ps(65536.0f));
        const __m128 edgeDrop = _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(bottom), base), _mm_set1_ps(glowFade));
        alignas(16) int32_t top[4], end[4], mix[4], bottoms[4], stepFixed[4], scales[4], glowFixed[4], glowStep[4];
        alignas(16) float lits[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(top), CeilV(_mm_sub_ps(base, height)));
        _mm_store_si128(reinterpret_cast<__m128i*>(end), _mm_cvttps_epi32(_mm_add_ps(base, _mm_set1_ps(glow))));
        _mm_store_si128(reinterpret_cast<__m128i*>(mix), FloorV(_mm_add_ps(
            _mm_mul_ps(level, _mm_set1_ps((float)(kMixLevels - 1))), half)));
        _mm_store_si128(reinterpret_cast<__m128i*>(bottoms), bottom);
        _mm_store_si128(reinterpret_cast<__m128i*>(stepFixed), FloorV(_mm_mul_ps(step, _mm_set1_ps(65536.0f))));
        _mm_store_si128(reinterpret_cast<__m128i*>(scales), scale);
        _mm_store_si128(reinterpret_cast<__m128i*>(glowFixed), FloorV(_mm_mul_ps(glowScale, _mm_sub_ps(one, edgeDrop))));
        _mm_store_si128(reinterpret_cast<__m128i*>(glowStep), FloorV(_mm_mul_ps(glowScale, _mm_set1_ps(glowFade))));
        _mm_store_ps(lits, lit);
        // The lower edge in palette steps, in double as the fixed point needs.
        alignas(16) double bases[4], steps[4];
        _mm_store_pd(bases, _mm_cvtps_pd(base));
        _mm_store_pd(bases + 2, _mm_cvtps_pd(_mm_movehl_ps(base, base)));
        _mm_store_pd(steps, _mm_cvtps_pd(step));
        _mm_store_pd(steps + 2, _mm_cvtps_pd(_mm_movehl_ps(step, step)));

        const int lanes = inEnd - first < 4 ? (int)(inEnd - first) : 4;
        for (int n = 0; n < lanes; ++n) {
            CurtainSpan& col = mCurtain[first + n];
            col.top = 1;
            col.bottom = 0;   // empty unless lit
            col.glowEnd = 0;
            if (lits[n] == 0)
                continue;
            col.bottom = bottoms[n];
            col.stepFixed = stepFixed[n];
            col.edgeFixed = (int)PLCeil(bases[n] * steps[n] * 65536.0);
            col.scale = scales[n];
            col.glowFixed = glowFixed[n];
            col.glowStepFixed = glowStep[n];
            col.palette = mMixed[mix[n]];
            col.saturates = Overflows(ScalePacked(mMixedPeak[mix[n]], (uint32_t)col.scale), mSkyPeak);
            col.top = top[n] < 0 ? 0 : top[n];
            col.glowEnd = end[n] > mHeight - 1 ? mHeight - 1 : end[n];
            if (col.bottom > mHeight - 1)
                col.bottom = mHeight - 1;
        }
    }
}

uint32_t PLAurora::LightAt(const CurtainSpan& inSpan, long inY)
{
    if (inSpan.top > inSpan.bottom || inY < inSpan.top || inY > inSpan.glowEnd)
        return 0;
    if (inY <= inSpan.bottom) {
        // Fixed point: the step up the curtain, 0 at the edge, kLut - 1 at its top.
        int k = (inSpan.edgeFixed - (int)inY * inSpan.stepFixed) >> 16;
        if ((unsigned)k > (unsigned)(kLut - 1))   // rounding at either end
            k = k < 0 ? 0 : kLut - 1;
        return ScalePacked(inSpan.palette[k], (uint32_t)inSpan.scale);
    }
    // The short glow under the lower edge.
    int s = (inSpan.glowFixed - (int)(inY - inSpan.bottom) * inSpan.glowStepFixed) >> 16;
    return s > 0 ? ScalePacked(inSpan.palette[0], (uint32_t)s) : 0;
}

void PLAurora::DrawSkyAndCurtains(uint32_t* ioPixels, long inTop, long inEnd, uint32_t* ioCells) const
{
    // Rows the curtains and their glow do not reach are sky alone.
    const long litTop = mLitTop > inTop ? mLitTop : inTop;
    const long litEnd = mLitEnd < inEnd ? mLitEnd : inEnd;
    if (litTop > litEnd) {
        for (long y = inTop; y <= inEnd; ++y)
            FillRow(ioPixels + y * mWidth, mWidth, mSky[y]);
        return;
    }
    for (long y = inTop; y < litTop; ++y)
        FillRow(ioPixels + y * mWidth, mWidth, mSky[y]);
    for (long y = litEnd + 1; y <= inEnd; ++y)
        FillRow(ioPixels + y * mWidth, mWidth, mSky[y]);

    // Cell row j holds picture row 2j; an odd row takes the mean of the cell rows around
    // it. A band's rows need at most kChunkRows + 1 rows of cells.
    const long ja = litTop >> 1, jb = (litEnd + 1) >> 1;
    const long stride = CellStride();
    uint32_t* const light = ioCells - ja * stride;   // light[j * stride] is cell row j's
    for (long j = ja; j <= jb; ++j)
        FillRow(light + j * stride, stride, mSky[2 * j < mHeight ? 2 * j : mHeight - 1]);
    // Each span's light down its column of cells, four spans side by side: a cell takes
    // the light of its own span alone. As LightAt, two rows at a step, added with
    // saturation (for a span that cannot pass 255 that is the plain sum).
    const __m128i zero = _mm_setzero_si128(), lastStep = _mm_set1_epi32(kLut - 1);
    for (long i = 0; i < mSpans; i += 4) {
        alignas(16) int32_t first[4], last[4], kFixed[4], kStep[4], scales[4], k[4];
        const uint32_t* palette[4];
        long jFirst = jb + 1, jLast = ja - 1;
        for (int n = 0; n < 4; ++n) {
            first[n] = 1;   // none
            last[n] = 0;
            kStep[n] = 0;
            scales[n] = 0;
            palette[n] = mMixed[0];
            if (i + n >= mSpans || mCurtain[i + n].top > mCurtain[i + n].bottom)
                continue;
            const CurtainSpan& col = mCurtain[i + n];
            const long j = (col.top + 1) >> 1, end = col.bottom >> 1;
            first[n] = (int32_t)(j > ja ? j : ja);
            last[n] = (int32_t)(end < jb ? end : jb);
            if (first[n] > last[n])
                continue;
            kStep[n] = 2 * col.stepFixed;
            scales[n] = col.scale;
            palette[n] = col.palette;
            jFirst = first[n] < jFirst ? first[n] : jFirst;
            jLast = last[n] > jLast ? last[n] : jLast;
        }
        for (int n = 0; n < 4; ++n)   // at jFirst, so that each span's own first row has its own
            kFixed[n] = first[n] <= last[n] ? mCurtain[i + n].edgeFixed - (int)jFirst * kStep[n] : 0;
        __m128i kNow = _mm_load_si128(reinterpret_cast<const __m128i*>(kFixed));
        const __m128i step = _mm_load_si128(reinterpret_cast<const __m128i*>(kStep));
        const __m128i from = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i to = _mm_load_si128(reinterpret_cast<const __m128i*>(last));
        const __m128i s32 = _mm_load_si128(reinterpret_cast<const __m128i*>(scales));
        const __m128i s16 = _mm_packs_epi32(s32, s32);
        const __m128i s4 = _mm_unpacklo_epi16(s16, s16);   // each span's scale in its four words
        const __m128i scaleLo = _mm_unpacklo_epi32(s4, s4), scaleHi = _mm_unpackhi_epi32(s4, s4);
        uint32_t* cells = light + jFirst * stride + i;
        for (long j = jFirst; j <= jLast; ++j, cells += stride, kNow = _mm_sub_epi32(kNow, step)) {
            const __m128i row = _mm_set1_epi32((int)j);
            const __m128i off = _mm_or_si128(_mm_cmpgt_epi32(from, row), _mm_cmpgt_epi32(row, to));
            __m128i at = _mm_srai_epi32(kNow, 16);
            at = SelectV(_mm_cmpgt_epi32(zero, at), zero, at);
            at = SelectV(_mm_cmpgt_epi32(at, lastStep), lastStep, at);
            _mm_store_si128(reinterpret_cast<__m128i*>(k), at);
            const __m128i colour = _mm_set_epi32((int)palette[3][k[3]], (int)palette[2][k[2]], (int)palette[1][k[1]],
                                                 (int)palette[0][k[0]]);
            // ScalePacked, channel by channel in 16 bits.
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(colour, zero), scaleLo), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(colour, zero), scaleHi), 8);
            const __m128i lit = _mm_andnot_si128(off, _mm_packus_epi16(lo, hi));
            __m128i* p = reinterpret_cast<__m128i*>(cells);
            _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), lit));
        }
        // And the glow under each.
        for (int n = 0; n < 4 && i + n < mSpans; ++n) {
            const CurtainSpan& col = mCurtain[i + n];
            if (col.top > col.bottom)
                continue;
            long j = (col.bottom + 2) >> 1, end = col.glowEnd >> 1;
            j = j > ja ? j : ja;
            end = end < jb ? end : jb;
            for (; j <= end; ++j)
                AddSaturated(light + j * stride + i + n, LightAt(col, 2 * j));
        }
    }

    // Their picture rows: each cell covers its span's columns.
    const long pairs = mWidth / 2;
    const bool oddWidth = (mWidth & 1) != 0;
    const __m128i ones = _mm_set1_epi8(1);
    for (long y = litTop; y <= litEnd;) {
        uint32_t* row = ioPixels + y * mWidth;
        const uint32_t* cells = light + (y >> 1) * stride;
        const uint32_t* below = cells + stride;
        if ((y & 1) == 0 && y < litEnd) {
            // An even row and the odd one under it, from the same two cell rows; four
            // cells (eight pixels of each row) at a time.
            uint32_t* next = row + mWidth;
            long i = 0;
            for (; i + 4 <= pairs; i += 4) {
                __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i));
                // The mean rounded down, as MeanPacked: the rounded-up one less the odd bit.
                __m128i m = _mm_sub_epi8(_mm_avg_epu8(c, b), _mm_and_si128(_mm_xor_si128(c, b), ones));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * i), _mm_unpacklo_epi32(c, c));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * i + 4), _mm_unpackhi_epi32(c, c));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(next + 2 * i), _mm_unpacklo_epi32(m, m));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(next + 2 * i + 4), _mm_unpackhi_epi32(m, m));
            }
            for (; i < pairs; ++i) {
                uint32_t c = cells[i], m = MeanPacked(c, below[i]);
                row[2 * i] = c;
                row[2 * i + 1] = c;
                next[2 * i] = m;
                next[2 * i + 1] = m;
            }
            if (oddWidth) {
                row[2 * pairs] = cells[pairs];
                next[2 * pairs] = MeanPacked(cells[pairs], below[pairs]);
            }
            y += 2;
            continue;
        }
        // A lone row at either end.
        const bool even = (y & 1) == 0;
        for (long i = 0; i < pairs; ++i) {
            uint32_t c = even ? cells[i] : MeanPacked(cells[i], below[i]);
            row[2 * i] = c;
            row[2 * i + 1] = c;
        }
        if (oddWidth)
            row[2 * pairs] = even ? cells[pairs] : MeanPacked(cells[pairs], below[pairs]);
        ++y;
    }

    // Where the light turns sharply a mean is off: on the lower edge, where the glow
    // takes over, and where the glow stops. Those rows, when odd, are lit as they are.
    for (long i = 0; i < mSpans; ++i) {
        const CurtainSpan& col = mCurtain[i];
        if (col.top > col.bottom || col.bottom > litEnd + 1 || col.glowEnd + 1 < litTop)
            continue;
        const long sharp[4] = { col.bottom, col.bottom + 1, col.glowEnd, col.glowEnd + 1 };
        for (int n = 0; n < 4; ++n) {
            long y = sharp[n];
            if ((y & 1) == 0 || y < litTop || y > litEnd || (n == 2 && y == sharp[1]))
                continue;   // even, outside these rows, or done already
            uint32_t c = mSky[y];
            AddSaturated(&c, LightAt(col, y));
            uint32_t* p = ioPixels + y * mWidth + 2 * i;
            p[0] = c;
            if (!(oddWidth && i == mSpans - 1))
                p[1] = c;
        }
    }
}

void PLAurora::DrawLake(uint32_t* ioPixels, long inTop, long inEnd) const
{
    const long top = mLakeTop;
    for (long y = inTop; y <= inEnd; ++y) {
        long depth = y - top;
        long src = top - 1 - PLFloor((float)depth * 1.2f);
        long shift = PLTrunc(FastSin((float)y * 0.35f + mTime * 2.4f) * (1.0f + (float)depth * 0.02f));
        const uint32_t* from = ioPixels + src * mWidth;
        uint32_t* to = ioPixels + y * mWidth;
        // Columns whose source lies beyond either side repeat the edge column.
        long x0 = shift < 0 ? -shift : 0, x1 = shift > 0 ? mWidth - shift : mWidth;
        x0 = x0 < mWidth ? x0 : mWidth;
        x1 = x1 > x0 ? x1 : x0;
        for (long x = 0; x < x0; ++x)
            to[x] = Water(from[0]);
        long x = x0;
        const __m128i half = _mm_set1_epi32(0x7F7F7F), sixteenth = _mm_set1_epi32(0x0F0F0F);
        for (; x + 4 <= x1; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + shift));
            __m128i w = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(v, 1), half),
                                      _mm_and_si128(_mm_srli_epi32(v, 4), sixteenth));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), w);
        }
        for (; x < x1; ++x)
            to[x] = Water(from[x + shift]);
        for (long x = x1; x < mWidth; ++x)
            to[x] = Water(from[mWidth - 1]);
    }
}

void PLAurora::ShapeRibbonLook(const PLSoundLevels& inSound, int inLook)
{
    const float loud = inSound.Loudness();
    const Colour c = kRibbonColour[inLook];
    mRibbonThick = 1.5f + 0.03f * (float)mHeight * loud;
    mRibbonScale = (int)((0.18f + 0.82f * loud) * 256.0f);
    mRibbonColour = Pack((int)c.r, (int)c.g, (int)c.b);
    // Brightness falls off linearly with the distance from the ribbon's core, in 16.16
    // fixed point: scale at the core, 0 at thick pixels away.
    mRibbonFade = (int)((float)mRibbonScale * (1.0f / mRibbonThick) * 256.0f);
}

// Four columns from inX: the smoothed wave there (as it moves on from mRibbon) and the
// ribbon's centre row.
__m128 PLAurora::RibbonCentres(long inX, __m128* outSmoothed) const
{
    const float* wave = mSound->Waveform();
    const long count = mSound->WaveformCount();
    const __m128 x = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32((int)inX), _mm_set_epi32(3, 2, 1, 0)));
    __m128 sample = _mm_setzero_ps();
    if (count > 1) {
        const __m128 pos = _mm_div_ps(_mm_mul_ps(x, _mm_set1_ps((float)(count - 1))),
                                      _mm_set1_ps((float)(mWidth > 1 ? mWidth - 1 : 1)));
        const __m128i at = FloorV(pos);
        alignas(16) int32_t i[4];
        alignas(16) float a[4], b[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i), at);
        for (int n = 0; n < 4; ++n) {
            const long k = i[n] < count - 1 ? i[n] : count - 1;   // columns past the picture's
            const long j = k + 1 < count ? k + 1 : k;
            a[n] = wave[k];
            b[n] = wave[j];
        }
        sample = _mm_mul_ps(MixV(_mm_load_ps(a), _mm_load_ps(b), _mm_sub_ps(pos, _mm_cvtepi32_ps(at))),
                            _mm_set1_ps(mSound->WaveformGain()));
    }
    const __m128 before = _mm_loadu_ps(mRibbon + inX);
    const __m128 smoothed = _mm_add_ps(before, _mm_mul_ps(_mm_sub_ps(sample, before), _mm_set1_ps(0.5f)));
    *outSmoothed = smoothed;
    const __m128 h = _mm_set1_ps((float)mHeight);
    const __m128 u = _mm_div_ps(_mm_add_ps(x, _mm_set1_ps(0.5f)), _mm_set1_ps((float)mWidth));
    const __m128 swing = FastSinV(_mm_add_ps(_mm_mul_ps(u, _mm_set1_ps(5.5f)), _mm_set1_ps(mTime * 1.3f)));
    return _mm_add_ps(_mm_mul_ps(h, _mm_add_ps(_mm_set1_ps(kRibbonRow), _mm_mul_ps(smoothed, _mm_set1_ps(kRibbonSwing)))),
                      _mm_mul_ps(_mm_mul_ps(swing, _mm_set1_ps(0.012f)), h));
}

// Columns inFirst to inEnd - 1 (whole blocks, but for the last), four at a time: the
// smoothed wave moves from mRibbon to mRibbonNext, so that each column's left neighbour
// is read as it was. Columns past the picture (up to a whole block) are left empty.
void PLAurora::ShapeRibbon(long inFirst, long inEnd)
{
    const __m128 thick = _mm_set1_ps(mRibbonThick), fixed = _mm_set1_ps(65536.0f);
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1);
    const __m128i lastRow = _mm_set1_epi32((int)mHeight - 1);
    const __m128i width = _mm_set1_epi32((int)mWidth);
    __m128 smoothed;
    // The column before the first, which the first joins.
    float prev = 0;
    if (inFirst > 0) {
        const __m128 before = RibbonCentres(inFirst - 4, &smoothed);
        prev = _mm_cvtss_f32(_mm_shuffle_ps(before, before, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    for (long x = inFirst; x < inEnd; x += 4) {
        const __m128 centre = RibbonCentres(x, &smoothed);
        _mm_storeu_ps(mRibbonNext + x, smoothed);
        if (x == 0)
            prev = _mm_cvtss_f32(centre);
        // Join each column to the last so that steep waves stay one ribbon.
        const __m128 last = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(centre), 4)), _mm_set_ss(prev));
        prev = _mm_cvtss_f32(_mm_shuffle_ps(centre, centre, _MM_SHUFFLE(3, 3, 3, 3)));
        const __m128 below = _mm_cmplt_ps(centre, last);
        const __m128 lo = SelectV(below, centre, last);
        const __m128 hi = SelectV(below, last, centre);
        __m128i top = CeilV(_mm_sub_ps(lo, thick));
        __m128i end = _mm_cvttps_epi32(_mm_add_ps(hi, thick));
        top = SelectV(_mm_cmplt_epi32(top, zero), zero, top);
        end = SelectV(_mm_cmpgt_epi32(end, lastRow), lastRow, end);
        const __m128i inside = _mm_cmplt_epi32(_mm_add_epi32(_mm_set1_epi32((int)x), _mm_set_epi32(3, 2, 1, 0)), width);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mRibbonLo + x), _mm_cvttps_epi32(_mm_mul_ps(lo, fixed)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mRibbonHi + x), _mm_cvttps_epi32(_mm_mul_ps(hi, fixed)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mRibbonTop + x), SelectV(inside, top, one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mRibbonEnd + x), SelectV(inside, end, zero));
    }
    for (long b = inFirst / kRibbonBlock; b * kRibbonBlock < inEnd; ++b) {
        int32_t top = (int32_t)mHeight, end = -1;
        for (long x = b * kRibbonBlock; x < (b + 1) * kRibbonBlock; ++x) {
            if (mRibbonTop[x] > mRibbonEnd[x])
                continue;
            top = mRibbonTop[x] < top ? mRibbonTop[x] : top;
            end = mRibbonEnd[x] > end ? mRibbonEnd[x] : end;
        }
        mBlockTop[b] = top;
        mBlockEnd[b] = end;
    }
}

void PLAurora::DrawRibbon(uint32_t* ioPixels, long inTop, long inEnd) const
{
    inTop = inTop > mRibbonRowTop ? inTop : mRibbonRowTop;
    inEnd = inEnd < mRibbonRowEnd ? inEnd : mRibbonRowEnd;
    const int scale = mRibbonScale;
    const int fadeFixed = mRibbonFade;
    const long blocks = (mWidth + kRibbonBlock - 1) / kRibbonBlock;
    const long wholeBlocks = mWidth / kRibbonBlock;
    const __m128i zero = _mm_setzero_si128();
    const __m128i scaleV = _mm_set1_epi32(scale);
    const __m128i fadeV = _mm_set1_epi32(fadeFixed);
    const __m128i fullShade = _mm_set1_epi16(256);
    const __m128i lowWords = _mm_set_epi32(0, -1, 0, -1);
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32((int)mRibbonColour), zero);
    // Row by row across the columns, a block at a time; blocks the row misses are
    // passed over at once.
    for (long y = inTop; y <= inEnd; ++y) {
        uint32_t* row = ioPixels + y * mWidth;
        const int yFixed = (int)y << 16;
        const __m128i yV = _mm_set1_epi32((int)y), yFixedV = _mm_set1_epi32(yFixed);
        for (long b = 0; b < blocks; ++b) {
            if (y < mBlockTop[b] || y > mBlockEnd[b])
                continue;
            const long x0 = b * kRibbonBlock;
            if (b >= wholeBlocks) {   // the last columns, one at a time
                for (long x = x0; x < mWidth; ++x) {
                    if (y < mRibbonTop[x] || y > mRibbonEnd[x])
                        continue;
                    int off = 0;   // distance from the core
                    if (yFixed < mRibbonLo[x])
                        off = mRibbonLo[x] - yFixed;
                    else if (yFixed > mRibbonHi[x])
                        off = yFixed - mRibbonHi[x];
                    // (off in 8.8) x (loss per pixel in 8.8) stays below 2^25 within the span.
                    int s = scale - (((off >> 8) * fadeFixed) >> 16);
                    if (s > 0)
                        AddSaturated(row + x, ScalePacked(mRibbonColour, (uint32_t)(s < 256 ? s : 256)));
                }
                continue;
            }
            for (long x = x0; x < x0 + kRibbonBlock; x += 4) {
                // The same arithmetic four columns at a time.
                const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mRibbonTop + x));
                const __m128i end = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mRibbonEnd + x));
                const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(top, yV), _mm_cmpgt_epi32(yV, end));
                if (_mm_movemask_epi8(outside) == 0xFFFF)
                    continue;
                __m128i above = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mRibbonLo + x)),
                                              yFixedV);
                __m128i under = _mm_sub_epi32(yFixedV,
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(mRibbonHi + x)));
                above = _mm_and_si128(above, _mm_cmpgt_epi32(above, zero));
                under = _mm_and_si128(under, _mm_cmpgt_epi32(under, zero));
                const __m128i off = _mm_srli_epi32(_mm_or_si128(above, under), 8);
                // (off * fade) >> 16 in 64-bit halves: columns 0 and 2, then 1 and 3.
                __m128i even = _mm_srli_epi64(_mm_mul_epu32(off, fadeV), 16);
                __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(off, 32), fadeV), 16);
                __m128i loss = _mm_or_si128(_mm_and_si128(even, lowWords), _mm_slli_epi64(odd, 32));
                __m128i s = _mm_sub_epi32(scaleV, loss);
                s = _mm_andnot_si128(_mm_or_si128(outside, _mm_cmpgt_epi32(zero, s)), s);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF)
                    continue;
                // The ribbon's colour at each column's shade, added with saturation.
                __m128i s16 = _mm_min_epi16(_mm_packs_epi32(s, s), fullShade);
                s16 = _mm_unpacklo_epi16(s16, s16);
                const __m128i shadeLo = _mm_srli_epi16(_mm_mullo_epi16(colour, _mm_unpacklo_epi32(s16, s16)), 8);
                const __m128i shadeHi = _mm_srli_epi16(_mm_mullo_epi16(colour, _mm_unpackhi_epi32(s16, s16)), 8);
                __m128i* p = reinterpret_cast<__m128i*>(row + x);
                _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), _mm_packus_epi16(shadeLo, shadeHi)));
            }
        }
    }
}
