#include "PLAurora.h"

#include <math.h>
#include <stdlib.h>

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

// A sine good to about 0.001, for shapes and twinkles: the library's costs far more
// per call, and the curtains take several per column per frame.
inline float FastSin(float inX)
{
    const float kPi = 3.14159265f, kTwoPi = 6.28318531f;
    float x = inX - kTwoPi * floorf((inX + kPi) / kTwoPi);   // to -pi .. pi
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
    : mWidth(0), mHeight(0), mSpans(0), mSky(nullptr), mRibbon(nullptr), mCurtain(nullptr),
      mRibbonSpan(nullptr), mBandOf(nullptr), mBandCentre(-1), mCentre(0.5f), mBase(0.62f)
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
    mSky = nullptr;
    mRibbon = nullptr;
    mCurtain = nullptr;
    mRibbonSpan = nullptr;
    mBandOf = nullptr;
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
    mBandCentre = -1;   // worked out at the first frame
    if (mSky == nullptr || mRibbon == nullptr || mCurtain == nullptr || mRibbonSpan == nullptr ||
        mBandOf == nullptr) {
        FreeBuffers();
        return false;
    }
    mWidth = inWidth;
    mHeight = inHeight;
    mSpans = spans;

    // Deep blue overhead, lighter towards the horizon, dark ground below it.
    const Colour top = { 1, 3, 12 }, horizon = { 14, 28, 46 }, ground = { 3, 6, 14 };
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
    DrawSky(inPixels);
    DrawStars(inPixels, inTime);
    DrawCurtains(inPixels, inSound, inTime, inLook);
    if (inLook == 1)
        DrawLake(inPixels, inTime);
    DrawRibbon(inPixels, inSound, inTime, inLook);
}

void PLAurora::DrawSky(uint32_t* ioPixels) const
{
    for (long y = 0; y < mHeight; ++y) {
        uint32_t c = mSky[y];
        uint32_t* row = ioPixels + y * mWidth;
        for (long x = 0; x < mWidth; ++x)
            row[x] = c;
    }
}

void PLAurora::DrawStars(uint32_t* ioPixels, double inTime) const
{
    for (const Star& star : mStars) {
        long x = (long)(star.x * (float)(mWidth - 1));
        long y = (long)(star.y * (float)(mHeight - 1));
        float twinkle = 0.7f + 0.3f * FastSin((float)inTime * star.speed + star.phase);
        int b = (int)(star.brightness * twinkle);
        uint32_t* p = ioPixels + y * mWidth + x;
        *p = Pack(b * 9 / 10, b * 19 / 20, b);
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

void PLAurora::DrawCurtains(uint32_t* ioPixels, const PLSoundLevels& inSound, double inTime, int inLook)
{
    const float t = (float)inTime;
    const float h = (float)mHeight;
    const int (*quiet)[3] = mLut[inLook][0];
    const int (*loud)[3] = mLut[inLook][1];
    const float glow = 2.0f + h * 0.012f;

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

    // Shape of each span of two columns next, then the pixels (the picture is stored by
    // rows; walking it down whole columns would miss the cache at every pixel).
    for (long i = 0; i < mSpans; ++i) {
        CurtainSpan& col = mCurtain[i];
        col.top = 1;
        col.bottom = 0;   // empty unless lit
        col.glowEnd = 0;
        float u = SpanCentre(i);
        float d = u - mCentre;
        float band = mBandOf[i];
        int i0 = (int)band;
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
        long top = (long)ceilf(base - height);
        long end = (long)(base + glow);
        float step = (float)(kLut - 1) / height;
        int mix = (int)(level * (float)(kMixLevels - 1) + 0.5f);
        col.base = base;
        col.bottom = (long)floorf(base);
        col.stepFixed = (int)(step * 65536.0f);
        col.edgeFixed = (int)ceil((double)base * (double)step * 65536.0);
        col.scale = (int)(intensity * 256.0f);
        col.palette = mMixed[mix];
        col.top = top < 0 ? 0 : top;
        col.glowEnd = end > mHeight - 1 ? mHeight - 1 : end;
        if (col.bottom > mHeight - 1)
            col.bottom = mHeight - 1;
    }

    // This frame's palettes between quiet and loud, packed.
    for (int m = 0; m < kMixLevels; ++m) {
        int mix = m * 256 / (kMixLevels - 1);
        for (int k = 0; k < kLut; ++k) {
            int r = quiet[k][0] + (((loud[k][0] - quiet[k][0]) * mix) >> 8);
            int g = quiet[k][1] + (((loud[k][1] - quiet[k][1]) * mix) >> 8);
            int b = quiet[k][2] + (((loud[k][2] - quiet[k][2]) * mix) >> 8);
            mMixed[m][k] = Pack(r, g, b);
        }
    }

    // The curtains, in strips of spans: within a strip, row by row from the top down to
    // the lower edges, so that both the strip's spans and its pixels stay in the cache.
    const bool oddWidth = (mWidth & 1) != 0;
    for (long i0 = 0; i0 < mSpans; i0 += kStripSpans) {
        long i1 = i0 + kStripSpans < mSpans ? i0 + kStripSpans : mSpans;
        int top = mHeight, bottom = -1;
        for (long i = i0; i < i1; ++i) {
            if (mCurtain[i].top < top)
                top = mCurtain[i].top;
            if (mCurtain[i].bottom > bottom)
                bottom = mCurtain[i].bottom;
        }
        for (int y = top; y <= bottom; ++y) {
            uint32_t* row = ioPixels + y * mWidth;
            for (long i = i0; i < i1; ++i) {
                const CurtainSpan& col = mCurtain[i];
                if (y < col.top || y > col.bottom)
                    continue;
                // Fixed point: the step up the curtain, 0 at the edge, kLut - 1 at its top.
                int k = (col.edgeFixed - y * col.stepFixed) >> 16;
                if ((unsigned)k > (unsigned)(kLut - 1))   // rounding at either end
                    k = k < 0 ? 0 : kLut - 1;
                uint32_t add = ScalePacked(col.palette[k], (uint32_t)col.scale);
                AddSaturated(row + 2 * i, add);
                if (!(oddWidth && i == mSpans - 1))
                    AddSaturated(row + 2 * i + 1, add);
            }
        }
    }

    // The short glow under each lower edge: a few rows per span.
    const float glowFade = 1.0f / glow;
    for (long i = 0; i < mSpans; ++i) {
        const CurtainSpan& col = mCurtain[i];
        if (col.top > col.bottom)
            continue;
        const uint32_t colour = col.palette[0];
        for (long y = col.bottom + 1; y <= col.glowEnd; ++y) {
            int s = (int)((float)col.scale * (1.0f - ((float)y - col.base) * glowFade));
            if (s <= 0)
                continue;
            uint32_t add = ScalePacked(colour, (uint32_t)s);
            AddSaturated(ioPixels + y * mWidth + 2 * i, add);
            if (!(oddWidth && i == mSpans - 1))
                AddSaturated(ioPixels + y * mWidth + 2 * i + 1, add);
        }
    }
}

void PLAurora::DrawLake(uint32_t* ioPixels, double inTime) const
{
    long top = (long)(kLakeTop * (float)mHeight);
    for (long y = top; y < mHeight; ++y) {
        long depth = y - top;
        long src = top - 1 - (long)((float)depth * 1.2f);
        if (src < 0)
            break;
        long shift = (long)(FastSin((float)y * 0.35f + (float)inTime * 2.4f) * (1.0f + (float)depth * 0.02f));
        const uint32_t* from = ioPixels + src * mWidth;
        uint32_t* to = ioPixels + y * mWidth;
        for (long x = 0; x < mWidth; ++x) {
            long sx = x + shift;
            sx = sx < 0 ? 0 : (sx >= mWidth ? mWidth - 1 : sx);
            uint32_t p = from[sx];
            // Darker water: 7/16 of the reflected light.
            to[x] = ((p >> 1) & 0x7F7F7F) - ((p >> 4) & 0x0F0F0F);
        }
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
            long i = (long)pos;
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
        col.loFixed = (int)(lo * 65536.0f);
        col.hiFixed = (int)(hi * 65536.0f);
        long top = (long)ceilf(lo - thick);
        long end = (long)(hi + thick);
        col.top = top < 0 ? 0 : top;
        col.end = end > mHeight - 1 ? mHeight - 1 : end;
    }

    // Brightness falls off linearly with the distance from the ribbon's core, in 16.16
    // fixed point: scale at the core, 0 at thick pixels away.
    const int fadeFixed = (int)((float)scale * fade * 256.0f);   // scale lost per pixel, 8.8 of it
    // In strips of columns, as the curtains: the ribbon crosses few rows in each.
    for (long x0 = 0; x0 < mWidth; x0 += kStripColumns) {
        long x1 = x0 + kStripColumns < mWidth ? x0 + kStripColumns : mWidth;
        long top = mHeight, end = -1;
        for (long x = x0; x < x1; ++x) {
            top = mRibbonSpan[x].top < top ? mRibbonSpan[x].top : top;
            end = mRibbonSpan[x].end > end ? mRibbonSpan[x].end : end;
        }
        for (long y = top; y <= end; ++y) {
            uint32_t* row = ioPixels + y * mWidth;
            const int yFixed = (int)y << 16;
            for (long x = x0; x < x1; ++x) {
                const RibbonSpan& col = mRibbonSpan[x];
                if (y < col.top || y > col.end)
                    continue;
                int off = 0;   // distance from the core
                if (yFixed < col.loFixed)
                    off = col.loFixed - yFixed;
                else if (yFixed > col.hiFixed)
                    off = yFixed - col.hiFixed;
                // (off in 8.8) x (loss per pixel in 8.8) stays below 2^25 within the span.
                int s = scale - (((off >> 8) * fadeFixed) >> 16);
                if (s > 0)
                    AddPacked(row + x, colour, (uint32_t)s);
            }
        }
    }
}
