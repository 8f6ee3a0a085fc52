/*
 * Answers the engine's requests from scripted fields and keeps a log of them for the tests. The
 * engine calls Callback with the host pointer it was given; Callback logs the request, runs the
 * optional hook, then lets Answer choose a reply by request code. Sound requests go on to
 * ServeSound, which writes into the buffers the engine supplied. Count and Of read the same log
 * afterwards. Nothing here locks, so requests and reads must not overlap on different threads.
 */
#include "FakeHost.h"

#include <math.h>
#include <limits>
#include <string.h>

const char FakeHost::kITunesDesc[] =
    "TARG=\"ITUNES\" Name=\"iTunes\"            Real=1 FS=2 Kybd=1 Mous=0 HAud=1                          ";
const char FakeHost::kMediaCenterDesc[] =
    "TARG=\"WMC\" Name=\"Windows Media Center\" Real=1 FS=0 Kybd=0 Mous=0 HAud=1 nGUI=1                   ";

FakeHost::FakeHost() = default;

BFInstanceRef FakeHost::Create(BFVisualAPI* inAPI, const char* inDesc)
{
    // The result code is dropped; a failed creation shows as the null that inst starts with. The
    // engine receives this as its reference, so the host must stay at its address and outlive the
    // instance.
    BFInstanceRef inst = nullptr;
    inAPI->CreateInstanceFcn(&inst, 0, Callback, this, inDesc);
    return inst;
}

long BF_CDECL FakeHost::Callback(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2)
{
    FakeHost* host = static_cast<FakeHost*>(inRef);
    // With recording off, the log does not grow and the onRequest hook is not run either.
    if (!host->recording)
        return host->Answer(inCode, inArg1);
    FakeRequest req = {};
    req.code = inCode;
    req.arg1 = inArg1;
    req.arg2 = inArg2;
    // Releases and sound records are copied before the answer, so they show what the engine passed
    // in. The sound copy is shallow: its waveform and spectrum pointers still refer to the
    // engine's buffers.
    if (inCode == kBFReq_ReleaseCoverArt && inArg1 != 0)
        req.image = *reinterpret_cast<BFImageRef*>(inArg1);
    if (inCode == kBFReq_GetSoundData && inArg1 != 0)
        req.sound = *reinterpret_cast<BF_GetSoundData_Params*>(inArg1);
    host->requests.push_back(req);
    // An index is kept, not a reference, because the hook may call the engine, which can come back
    // into Callback and make the vector reallocate. A hook must not clear requests during a cover
    // request, or this index no longer fits.
    size_t index = host->requests.size() - 1;
    if (host->onRequest)
        host->onRequest(inCode, inArg1);
    long result = host->Answer(inCode, inArg1);
    if (inCode == kBFReq_GetCoverArt && inArg1 != 0)
        host->requests[index].image = *reinterpret_cast<BFImageRef*>(inArg1);
    return result;
}

int FakeHost::Count(long inCode) const
{
    int n = 0;
    for (const FakeRequest& r : requests)
        n += r.code == inCode ? 1 : 0;
    return n;
}

std::vector<FakeRequest> FakeHost::Of(long inCode) const
{
    std::vector<FakeRequest> out;
    for (const FakeRequest& r : requests)
        if (r.code == inCode)
            out.push_back(r);
    return out;
}

long FakeHost::Answer(long inCode, intptr_t inArg1)
{
    switch (inCode) {
        case kBFReq_GetSoundData:
            return ServeSound(reinterpret_cast<BF_GetSoundData_Params*>(inArg1));
        case kBFReq_GetCoverArt: {
            BFImageRef* image = reinterpret_cast<BFImageRef*>(inArg1);
            if (image == nullptr)
                return -55011;
            if (cover.empty()) {
                // The record gets a reference although the answer is noCoverResult, which lets a
                // test combine a failed request with something lent.
                if (noCoverLendsRef)
                    image->hostRef = coverHostRef;
                return noCoverResult;
            }
            image->kind = coverKind;
            image->hostRef = coverHostRef;
            // The record points into cover's own storage, so cover must not be changed or
            // destroyed while the engine may still read it.
            image->data = cover.data();
            image->size = (long)cover.size();
            return coverResult;
        }
        case kBFReq_ReleaseCoverArt:
            return inArg1 != 0 ? 0 : -55011;
        case kBFReq_SetFullscreen:
            return fullscreenResult;
    }
    return -55012;
}

long FakeHost::ServeSound(BF_GetSoundData_Params* ioParams)
{
    if (ioParams == nullptr)
        return -55011;
    if (sound == FakeSound::kRefused)
        return -55012;
    if (sound == FakeSound::kOverCount) {
        // Only the counts are written, not the buffers: a capacity of 256 is answered with a count
        // of 356.
        ioParams->waveformCount = ioParams->waveformCapacity + 100;
        ioParams->spectrumCount = 100000;
        return 0;
    }
    if (sound == FakeSound::kGarbage) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float values[] = { nan, 1e30f, -1e30f, std::numeric_limits<float>::infinity(), -5.0f };
        for (long i = 0; i < ioParams->waveformCapacity; ++i)
            ioParams->waveform[i] = values[i % 5];
        for (long i = 0; i < ioParams->spectrumCapacity; ++i)
            ioParams->spectrum[i] = values[i % 5];
        ioParams->waveformCount = ioParams->waveformCapacity;
        ioParams->spectrumCount = ioParams->spectrumCapacity;
        return 0;
    }
    if (sound == FakeSound::kNone) {
        ioParams->waveformCount = 0;
        ioParams->spectrumCount = 0;
        return 0;
    }
    // Like the iTunes host: at most 256 samples and 512 bins.
    long waves = ioParams->waveformCapacity < 256 ? ioParams->waveformCapacity : 256;
    for (long i = 0; i < waves; ++i) {
        float s = 0;
        // Six cycles over 256 samples put the first peak near sample 11, where the default
        // amplitude gives about 0.95 times waveformScale.
        if (sound == FakeSound::kLoud)
            s = loudWaveAmplitude * sinf((float)i * 6.2832f * 6.0f / 256.0f) * ioParams->waveformScale;
        ioParams->waveform[i] = s;
    }
    ioParams->waveformCount = waves < 0 ? 0 : waves;
    // A step of 0 would stay on one bin and a negative one would walk backwards, so both become 1.
    // From bin 0 with a step of 4, the loop gives 512 / 4 = 128 values if the capacity allows.
    long per = ioParams->binsPerValue > 0 ? ioParams->binsPerValue : 1;
    long count = 0;
    for (long bin = ioParams->firstBin; count < ioParams->spectrumCapacity && bin < 512; bin += per)
        ioParams->spectrum[count++] = sound == FakeSound::kLoud ? loudSpectrum : 0.0f;
    ioParams->spectrumCount = count;
    return 0;
}
