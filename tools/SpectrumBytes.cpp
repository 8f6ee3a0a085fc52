/*
 * Weights samples with a Hann window, transforms them and turns each bin's magnitude into a byte
 * on a 60 dB scale.
 */
#include "SpectrumBytes.h"

#include <cmath>

bool SpectrumBytes::Prepare(int inPoints)
{
    if (!mFFT.Prepare(inPoints))
        return false;
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < inPoints; i++)
        mWindow[i] = (float)(0.5 * (1.0 - std::cos(2 * kPi * i / inPoints)));
    return true;
}

unsigned char SpectrumBytes::ByteOf(double inAmplitude)
{
    // Written this way round, the test also catches NaN.
    if (!(inAmplitude > 0))
        return 0;
    // Amplitude 1 gives 255, 0.1 (-20 dB) gives 170 and 0.001 gives 0.
    double v = 255.0 * (1.0 + 20.0 * std::log10(inAmplitude) / 60.0);
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return (unsigned char)(v + 0.5);
}

void SpectrumBytes::Compute(const short* inSamples, unsigned char* outBins)
{
    const int n = mFFT.Size();
    for (int i = 0; i < n; i++) {
        mRe[i] = (float)inSamples[i] * mWindow[i];
        mIm[i] = 0;
    }
    mFFT.Transform(mRe, mIm);
    // A full-scale sine centred on a bin reaches n * 32768 / 4 after windowing, which this scales
    // to 1.
    const double scale = 4.0 / ((double)n * 32768.0);
    for (int k = 0; k < n / 2; k++) {
        double mag = std::sqrt((double)mRe[k] * mRe[k] + (double)mIm[k] * mIm[k]);
        outBins[k] = ByteOf(mag * scale);
    }
}
