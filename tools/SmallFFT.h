// A radix-2 complex FFT of up to 2048 points for the stand-ins' spectrum bytes. Tables
// and work buffers are members, so a transform allocates nothing.
#pragma once

class SmallFFT {
public:
    static constexpr int kMaxSize = 2048;

    // inSize: a power of two from 2 to kMaxSize. False for any other size.
    bool Prepare(int inSize);
    int Size() const { return mSize; }

    // Transforms re/im in place (forward, no scaling).
    void Transform(float* ioRe, float* ioIm) const;

private:
    int   mSize = 0;
    int   mBits = 0;
    float mCos[kMaxSize / 2];
    float mSin[kMaxSize / 2];
};
