#include "PLAurora.h"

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

inline void AddPacked(uint32_t* ioPixel, uint32_t inColour, uint32_t inScale)
{
    AddSaturated(ioPixel, ScalePacked(inColour, inScale));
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
inline float FastSin(float inX)
{
    const float kPi = 3.14159265f, kTwoPi = 6.28318531f;
    float x = inX - kTwoPi * (float)PLFloor((inX + kPi) * (1.0f / kTwoPi));   // to -pi .. pi
    float y = (4.0f / kPi) * x - (4.0f / (kPi * kPi)) * x * fabsf(x);
    return 0.225f * (y * fabsf(y) - y) + y;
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
    : mWidth(0), mHeight(0), mSpans(0), mSky(nullptr), mSkyPeak(0), mRibbon(nullptr), mCurtain(nullptr),
      mRibbonSpan(nullptr), mBandOf(nullptr), mLight(nullptr), mBandCentre(-1), mCentre(0.5f), mBase(0.62f)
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
    free(mSky);
    free(mRibbon);
    free(mCurtain);
    free(mRibbonSpan);
    free(mBandOf);
    free(mLight);
    mSky = nullptr;
    mRibbon = nullptr;
    mCurtain = nullptr;
    mRibbonSpan = nullptr;
    mBandOf = nullptr;
    mLight = nullptr;
    mWidth = mHeight = 0;
    mSpans = 0;
}

bool PLAurora::Resize(long inWidth, long inHeight)
{
    if (inWidth == mWidth && inHeight == mHeight && mSky != nullptr)
        return true;
    FreeBuffers();
    if (inWidth <= 0 || inHeight <= 0)
        return false;
    mSky = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * (size_t)inHeight));
    mRibbon = static_cast<float*>(calloc((size_t)inWidth, sizeof(float)));
    long spans = (inWidth + 1) / 2;
    mCurtain = static_cast<CurtainSpan*>(malloc(sizeof(CurtainSpan) * (size_t)spans));
    mRibbonSpan = static_cast<RibbonSpan*>(malloc(sizeof(RibbonSpan) * (size_t)inWidth));
    mBandOf = static_cast<float*>(malloc(sizeof(float) * (size_t)spans));
    mLight = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * (size_t)spans * (size_t)(kChunkRows + 1)));
    mBandCentre = -1;   // worked out at the first frame
    if (mSky == nullptr || mRibbon == nullptr || mCurtain == nullptr || mRibbonSpan == nullptr ||
        mBandOf == nullptr || mLight == nullptr) {
        FreeBuffers();
        return false;
    }
    mWidth = inWidth;
    mHeight = inHeight;
    mSpans = spans;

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

void PLAurora::Draw(uint32_t* inPixels, const PLSoundLevels& inSound, double inTime, int inLook)
{
    if (inPixels == nullptr || mSky == nullptr)
        return;
    if (inLook < 0 || inLook >= kLooks)
        inLook = 0;
    ShapeCurtains(inSound, inTime, inLook);
    DrawSkyAndCurtains(inPixels);
    DrawStars(inPixels, inTime);
    if (inLook == 1)
        DrawLake(inPixels, inTime);
    DrawRibbon(inPixels, inSound, inTime, inLook);
}

void PLAurora::DrawStars(uint32_t* ioPixels, double inTime) const
{
    for (const Star& star : mStars) {
        long x = PLFloor(star.x * (float)(mWidth - 1));
        long y = PLFloor(star.y * (float)(mHeight - 1));
        float twinkle = 0.7f + 0.3f * FastSin((float)inTime * star.speed + star.phase);
        int b = (int)PLFloor(star.brightness * twinkle);
        uint32_t* p = ioPixels + y * mWidth + x;
        // Seen through the curtains: their light adds to the star's.
        AddSaturated(p, Pack(b * 9 / 10, b * 19 / 20, b));
        if (star.brightness > 200.0f) {   // the brightest get a small cross
            uint32_t half = Pack(b / 2, b / 2, b / 2);
            if (x > 0)
                AddPacked(p - 1, half, 256);
            if (x + 1 < mWidth)
                AddPacked(p + 1, half, 256);
            if (y > 0)
                AddPacked(p - mWidth, half, 256);
            if (y + 1 < mHeight)
                AddPacked(p + mWidth, half, 256);
        }
    }
}

void PLAurora::ShapeCurtains(const PLSoundLevels& inSound, double inTime, int inLook)
{
    const float t = (float)inTime;
    const float h = (float)mHeight;
    const int (*quiet)[3] = mLut[inLook][0];
    const int (*loud)[3] = mLut[inLook][1];
    const float glow = GlowRows(h);
    const float glowFade = 1.0f / glow;

    // This frame's palettes between quiet and loud, packed.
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

    // Which band each column shows: bands spread by octaves out from the centre, each
    // doubling of frequency the same width. Worked out again only when the centre moves.
    if (mBandCentre != mCentre) {
        mBandCentre = mCentre;
        for (long i = 0; i < mSpans; ++i) {
            float across = fabsf(SpanCentre(i) - mCentre) * 2.0f;
            float band = expf(across * kLogBands) - 1.0f;
            mBandOf[i] = band < (float)(PLSoundLevels::kBands - 1) ? band : (float)(PLSoundLevels::kBands - 1);
        }
    }

    // The shape of each span of two columns; DrawSkyAndCurtains lights the pixels.
    for (long i = 0; i < mSpans; ++i) {
        CurtainSpan& col = mCurtain[i];
        col.top = 1;
        col.bottom = 0;   // empty unless lit
        col.glowEnd = 0;
        float u = SpanCentre(i);
        float d = u - mCentre;
        float band = mBandOf[i];
        int i0 = (int)PLFloor(band);
        int i1 = i0 + 1 < PLSoundLevels::kBands ? i0 + 1 : i0;
        float level = Mix(inSound.Band(i0), inSound.Band(i1), band - (float)i0);
        float spread = d / 0.32f;
        float envelope = 1.0f / (1.0f + spread * spread);
        float rays = 0.7f + 0.3f * FastSin(u * 160.0f + 2.2f * FastSin(u * 11.0f + t * 0.8f) + t * 1.6f);
        float intensity = level * (0.4f + 0.9f * envelope) * rays;
        if (intensity > 1.0f)
            intensity = 1.0f;
        if (intensity < 0.01f)
            continue;

        float fold = FastSin(u * 9.4f + t * 0.55f) * 0.035f + FastSin(u * 23.0f - t * 1.15f) * 0.012f;
        float base = (mBase + fold) * h;
        float height = h * (0.10f + 0.48f * level) * (0.5f + 0.5f * envelope);
        long top = PLCeil(base - height);
        long end = PLTrunc(base + glow);
        float step = (float)(kLut - 1) / height;
        int mix = (int)PLFloor(level * (float)(kMixLevels - 1) + 0.5f);
        col.bottom = PLFloor(base);
        col.stepFixed = (int)PLFloor(step * 65536.0f);
        col.edgeFixed = (int)PLCeil((double)base * (double)step * 65536.0);
        col.scale = (int)PLFloor(intensity * 256.0f);
        // The glow fades from scale at the lower edge to 0 glow rows below it.
        float glowScale = (float)col.scale * 65536.0f;
        col.glowFixed = (int)PLFloor(glowScale * (1.0f - ((float)col.bottom - base) * glowFade));
        col.glowStepFixed = (int)PLFloor(glowScale * glowFade);
        col.palette = mMixed[mix];
        col.saturates = Overflows(ScalePacked(mMixedPeak[mix], (uint32_t)col.scale), mSkyPeak);
        col.top = top < 0 ? 0 : top;
        col.glowEnd = end > mHeight - 1 ? mHeight - 1 : end;
        if (col.bottom > mHeight - 1)
            col.bottom = mHeight - 1;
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

void PLAurora::DrawSkyAndCurtains(uint32_t* ioPixels)
{
    // The rows the curtains and their glow reach; the others are sky alone.
    long bandTop = mHeight, bandEnd = -1;
    for (long i = 0; i < mSpans; ++i) {
        const CurtainSpan& col = mCurtain[i];
        if (col.top > col.bottom)
            continue;
        bandTop = col.top < bandTop ? col.top : bandTop;
        bandEnd = col.glowEnd > bandEnd ? col.glowEnd : bandEnd;
    }
    if (bandTop > bandEnd)
        bandTop = mHeight;
    for (long y = 0; y < bandTop; ++y)
        FillRow(ioPixels + y * mWidth, mWidth, mSky[y]);
    if (bandTop == mHeight)
        return;

    // The band a few rows of cells at a time, so that the cells stay in the cache. Cell
    // row j holds picture row 2j; an odd row takes the mean of the cell rows around it.
    const long j0 = bandTop >> 1, j1 = (bandEnd + 1) >> 1;
    const long pairs = mWidth / 2;
    const bool oddWidth = (mWidth & 1) != 0;
    for (long ja = j0;; ) {
        const long jb = ja + kChunkRows < j1 ? ja + kChunkRows : j1;
        // The cells of rows ja to jb: sky first, then each span's light down its column.
        for (long j = ja; j <= jb; ++j)
            FillRow(mLight + (j - ja) * mSpans, mSpans, mSky[2 * j < mHeight ? 2 * j : mHeight - 1]);
        for (long i = 0; i < mSpans; ++i) {
            const CurtainSpan& col = mCurtain[i];
            if (col.top > col.bottom)
                continue;
            uint32_t* cell = mLight + i - ja * mSpans;   // cell[j * mSpans] is row j's
            long j = (col.top + 1) >> 1, end = col.bottom >> 1;
            j = j > ja ? j : ja;
            end = end < jb ? end : jb;
            // As LightAt, two rows at a step.
            const uint32_t scale = (uint32_t)col.scale;
            const int kStep = 2 * col.stepFixed;
            int kFixed = col.edgeFixed - 2 * (int)j * col.stepFixed;
            if (col.saturates) {
                for (; j <= end; ++j, kFixed -= kStep) {
                    int k = kFixed >> 16;
                    if ((unsigned)k > (unsigned)(kLut - 1))
                        k = k < 0 ? 0 : kLut - 1;
                    AddSaturated(cell + j * mSpans, ScalePacked(col.palette[k], scale));
                }
            } else {   // no channel can pass 255: a plain add
                for (; j <= end; ++j, kFixed -= kStep) {
                    int k = kFixed >> 16;
                    if ((unsigned)k > (unsigned)(kLut - 1))
                        k = k < 0 ? 0 : kLut - 1;
                    cell[j * mSpans] += ScalePacked(col.palette[k], scale);
                }
            }
            j = (col.bottom + 2) >> 1;
            end = col.glowEnd >> 1;
            j = j > ja ? j : ja;
            end = end < jb ? end : jb;
            for (; j <= end; ++j)
                AddSaturated(cell + j * mSpans, LightAt(col, 2 * j));
        }

        // Their picture rows: each cell covers its span's columns.
        long y = 2 * ja > bandTop ? 2 * ja : bandTop;
        const long yEnd = jb == j1 ? bandEnd : 2 * jb - 1;
        while (y <= yEnd) {
            uint32_t* row = ioPixels + y * mWidth;
            const uint32_t* cells = mLight + ((y >> 1) - ja) * mSpans;
            const uint32_t* below = cells + mSpans;
            if ((y & 1) == 0 && y < yEnd) {
                // An even row and the odd one under it, from the same two cell rows.
                uint32_t* next = row + mWidth;
                for (long i = 0; i < pairs; ++i) {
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
            // A lone row at either end of the chunk.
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
        if (jb == j1)
            break;
        ja = jb;
    }
    for (long y = bandEnd + 1; y < mHeight; ++y)
        FillRow(ioPixels + y * mWidth, mWidth, mSky[y]);

    // Where the light turns sharply a mean is off: on the lower edge, where the glow
    // takes over, and where the glow stops. Those rows, when odd, are lit as they are.
    for (long i = 0; i < mSpans; ++i) {
        const CurtainSpan& col = mCurtain[i];
        if (col.top > col.bottom)
            continue;
        const long sharp[4] = { col.bottom, col.bottom + 1, col.glowEnd, col.glowEnd + 1 };
        for (int n = 0; n < 4; ++n) {
            long y = sharp[n];
            if ((y & 1) == 0 || y > bandEnd || (n == 2 && y == sharp[1]))
                continue;   // even, past the band, or done already
            uint32_t c = mSky[y];
            AddSaturated(&c, LightAt(col, y));
            uint32_t* p = ioPixels + y * mWidth + 2 * i;
            p[0] = c;
            if (!(oddWidth && i == mSpans - 1))
                p[1] = c;
        }
    }
}

void PLAurora::DrawLake(uint32_t* ioPixels, double inTime) const
{
    long top = (long)(kLakeTop * (float)mHeight);
    for (long y = top; y < mHeight; ++y) {
        long depth = y - top;
        long src = top - 1 - PLFloor((float)depth * 1.2f);
        if (src < 0)
            break;
        long shift = PLTrunc(FastSin((float)y * 0.35f + (float)inTime * 2.4f) * (1.0f + (float)depth * 0.02f));
        const uint32_t* from = ioPixels + src * mWidth;
        uint32_t* to = ioPixels + y * mWidth;
        // Columns whose source lies beyond either side repeat the edge column.
        long x0 = shift < 0 ? -shift : 0, x1 = shift > 0 ? mWidth - shift : mWidth;
        x0 = x0 < mWidth ? x0 : mWidth;
        x1 = x1 > x0 ? x1 : x0;
        for (long x = 0; x < x0; ++x)
            to[x] = Water(from[0]);
        for (long x = x0; x < x1; ++x)
            to[x] = Water(from[x + shift]);
        for (long x = x1; x < mWidth; ++x)
            to[x] = Water(from[mWidth - 1]);
    }
}

void PLAurora::DrawRibbon(uint32_t* ioPixels, const PLSoundLevels& inSound, double inTime, int inLook)
{
    const float t = (float)inTime;
    const float h = (float)mHeight;
    const float* wave = inSound.Waveform();
    const long count = inSound.WaveformCount();
    const float loud = inSound.Loudness();
    const float gain = inSound.WaveformGain();
    const float thick = 1.5f + 0.03f * h * loud;
    const float fade = 1.0f / thick;
    const int scale = (int)((0.18f + 0.82f * loud) * 256.0f);
    const Colour c = kRibbonColour[inLook];
    const uint32_t colour = Pack((int)c.r, (int)c.g, (int)c.b);

    float prev = 0;
    for (long x = 0; x < mWidth; ++x) {
        float sample = 0;
        if (count > 1) {
            float pos = (float)x * (float)(count - 1) / (float)(mWidth > 1 ? mWidth - 1 : 1);
            long i = PLFloor(pos);
            long j = i + 1 < count ? i + 1 : i;
            sample = Mix(wave[i], wave[j], pos - (float)i) * gain;
        }
        mRibbon[x] += (sample - mRibbon[x]) * 0.5f;

        float u = ((float)x + 0.5f) / (float)mWidth;
        float centre = h * (kRibbonRow + mRibbon[x] * kRibbonSwing) + FastSin(u * 5.5f + t * 1.3f) * 0.012f * h;
        if (x == 0)
            prev = centre;
        // Join this column to the last so that steep waves stay one ribbon.
        RibbonSpan& col = mRibbonSpan[x];
        float lo = centre < prev ? centre : prev;
        float hi = centre < prev ? prev : centre;
        prev = centre;
        col.loFixed = (int)PLTrunc(lo * 65536.0f);
        col.hiFixed = (int)PLTrunc(hi * 65536.0f);
        long top = PLCeil(lo - thick);
        long end = PLTrunc(hi + thick);
        col.top = top < 0 ? 0 : top;
        col.end = end > mHeight - 1 ? mHeight - 1 : end;
    }

    // Brightness falls off linearly with the distance from the ribbon's core, in 16.16
    // fixed point: scale at the core, 0 at thick pixels away.
    const int fadeFixed = (int)((float)scale * fade * 256.0f);   // scale lost per pixel, 8.8 of it
    for (int k = 0; k <= 256; ++k)
        mRibbonShade[k] = ScalePacked(colour, (uint32_t)k);
    // Column by column, down the few rows each crosses: the rows one column touches
    // stay in the cache for the next.
    for (long x = 0; x < mWidth; ++x) {
        const RibbonSpan& col = mRibbonSpan[x];
        if (col.top > col.end)
            continue;
        uint32_t* p = ioPixels + col.top * mWidth + x;
        for (long y = col.top; y <= col.end; ++y, p += mWidth) {
            const int yFixed = (int)y << 16;
            int off = 0;   // distance from the core
            if (yFixed < col.loFixed)
                off = col.loFixed - yFixed;
            else if (yFixed > col.hiFixed)
                off = yFixed - col.hiFixed;
            // (off in 8.8) x (loss per pixel in 8.8) stays below 2^25 within the span.
            int s = scale - (((off >> 8) * fadeFixed) >> 16);
            if (s > 0)
                AddSaturated(p, mRibbonShade[s < 256 ? s : 256]);
        }
    }
}
