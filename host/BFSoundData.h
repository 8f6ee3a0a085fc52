// Where a frame's sound becomes the engine's "GetS" answer, for both player hosts: the
// waveform samples and the spectrum values (bins summed per value), written into the
// engine's arrays only when they can take every value due. Each player says where its
// samples and bins come from and gives its own scale factor. Per frame: allocates nothing.
#pragma once

#include "BFMemoryProbe.h"
#include "BFVisualAPI.h"

// Up to inAvailable samples (no more than waveformCapacity): sample i is
// inSampleAt(i) (a whole number) times inFactor, as a 32-bit float. waveformCount is
// what was written: 0 when the engine's array cannot take them all.
template <class SampleAt>
void BFFillWaveform(BF_GetSoundData_Params& ioParams, long inAvailable, float inFactor, SampleAt inSampleAt)
{
    long n = inAvailable;
    if (ioParams.waveformCapacity < n)
        n = ioParams.waveformCapacity;
    if (n < 0 || !BFMemoryProbe::CanWrite(ioParams.waveform, (unsigned long)n * sizeof(float)))
        n = 0;
    for (long i = 0; i < n; i++)
        ioParams.waveform[i] = (float)inSampleAt(i) * inFactor;
    ioParams.waveformCount = n;
}

// Spectrum values from bin firstBin on, each the sum of inBinAt over the next
// binsPerValue of inNumBins bins (the last one cut short at inNumBins, still scaled as
// a whole) times inScale / binsPerValue (rounded to a 32-bit float), no more than
// spectrumCapacity. A request with binsPerValue
// below 1 or firstBin outside the bins, or an array that cannot take every value due,
// gets none. spectrumCount is what was written.
template <class BinAt>
void BFFillSpectrum(BF_GetSoundData_Params& ioParams, long inNumBins, double inScale, BinAt inBinAt)
{
    long bins = ioParams.binsPerValue;
    long index = ioParams.firstBin;
    long capacity = ioParams.spectrumCapacity > 0 ? ioParams.spectrumCapacity : 0;
    long due = 0;
    if (bins >= 1 && index >= 0 && index < inNumBins) {
        due = (inNumBins - index - 1) / bins + 1;
        if (due > capacity)
            due = capacity;
    }
    long count = 0;
    if (due > 0 && BFMemoryProbe::CanWrite(ioParams.spectrum, (unsigned long)due * sizeof(float))) {
        const float factor = (float)(inScale / bins);
        for (; count < due; count++) {
            long sum = 0;
            for (long b = 0; b < bins && index < inNumBins; b++, index++)
                sum += inBinAt(index);
            ioParams.spectrum[count] = (float)sum * factor;
        }
    }
    ioParams.spectrumCount = count;
}
