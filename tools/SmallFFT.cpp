/*
 * Computes a Fourier transform in place from cosine and sine tables; Prepare must have succeeded
 * before Transform, which only reads the tables.
 */
#include "SmallFFT.h"

#include <cmath>

bool SmallFFT::Prepare(int inSize)
{
    int bits = 0;
    while ((1 << bits) < inSize)
        bits++;
    // Checked before anything is stored, so a refused size leaves an earlier preparation intact.
    if (inSize < 2 || inSize > kMaxSize || (1 << bits) != inSize)
        return false;
    mSize = inSize;
    mBits = bits;
    const double kPi = 3.14159265358979323846;
    for (int k = 0; k < inSize / 2; k++) {
        mCos[k] = (float)std::cos(2 * kPi * k / inSize);
        mSin[k] = (float)-std::sin(2 * kPi * k / inSize);
    }
    return true;
}

void SmallFFT::Transform(float* ioRe, float* ioIm) const
{
    const int n = mSize;
    for (int i = 0; i < n; i++) {
        // j is i with its bits reversed: for n = 8, 1 (001) pairs with 4 (100). Swapping only when
        // j > i keeps a pair from being swapped back.
        int j = 0;
        for (int b = 0; b < mBits; b++)
            j |= ((i >> b) & 1) << (mBits - 1 - b);
        if (j > i) {
            float t = ioRe[i]; ioRe[i] = ioRe[j]; ioRe[j] = t;
            t = ioIm[i]; ioIm[i] = ioIm[j]; ioIm[j] = t;
        }
    }
    for (int len = 2; len <= n; len <<= 1) {
        int half = len / 2;
        // Shorter stages stride through the full-size table: n = 8 and len = 4 use every second
        // entry.
        int step = n / len;
        for (int start = 0; start < n; start += len) {
            for (int k = 0; k < half; k++) {
                float wr = mCos[k * step];
                float wi = mSin[k * step];
                float* ar = ioRe + start + k;
                float* ai = ioIm + start + k;
                float* br = ioRe + start + k + half;
                float* bi = ioIm + start + k + half;
                float tr = *br * wr - *bi * wi;
                float ti = *br * wi + *bi * wr;
                *br = *ar - tr;
                *bi = *ai - ti;
                *ar += tr;
                *ai += ti;
            }
        }
    }
}
