// A host for the reference engine inside the test process: the call-back it gives to
// CreateInstanceFcn records every request and answers from a script (sound data, cover
// art bytes, full-screen answers). A test may also hook a request to misbehave the way
// a careless host could (calling the engine back from inside its answer).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BFVisualAPI.h"

enum class FakeSound {
    kLoud,      // a full-scale waveform and spectrum
    kSilence,   // samples and spectrum present, all zero
    kNone,      // answered, with both counts 0 (nothing playing)
    kRefused,   // answered with an error, counts untouched
    kOverCount, // counts beyond the capacities the engine offered (a careless host)
    kGarbage    // counts within capacity, values not numbers or far out of range
};

struct FakeRequest {
    long code;
    intptr_t arg1;
    intptr_t arg2;
    BFImageRef image;               // "GArt": as the host filled it; "RArt": as given back
    BF_GetSoundData_Params sound;   // "GetS": the record as the engine passed it
};

class FakeHost {
public:
    FakeHost();

    // The call-back and the reference to give CreateInstanceFcn.
    static long BF_CDECL Callback(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2);
    void* Ref() { return this; }

    // Makes an instance of inAPI for this host; null when the engine made none.
    BFInstanceRef Create(BFVisualAPI* inAPI, const char* inDesc = kITunesDesc);

    // Script.
    FakeSound sound = FakeSound::kSilence;
    float loudWaveAmplitude = 0.95f;   // kLoud: sine amplitude of the waveform
    float loudSpectrum = 200.0f;       // kLoud: every spectrum value
    std::string cover;                 // "GArt" bytes; empty = no cover art
    long coverResult = 0;              // "GArt" answer when cover is not empty
    long noCoverResult = -55104;       // "GArt" answer when cover is empty
    long coverKind = bf_fourcc("IBuf");
    void* coverHostRef = (void*)0x1234ABCD;   // what "GArt" lends as hostRef (may be null)
    bool noCoverLendsRef = false;      // "GArt" without cover still sets hostRef
    long fullscreenResult = 0;
    // Called for every request after it is recorded and before it is answered.
    std::function<void(long inCode, intptr_t inArg1)> onRequest;

    // What the engine asked (recorded while recording is true; a test that measures
    // the engine's own allocations turns it off).
    bool recording = true;
    std::vector<FakeRequest> requests;
    int Count(long inCode) const;
    std::vector<FakeRequest> Of(long inCode) const;

    static const char kITunesDesc[];
    static const char kMediaCenterDesc[];

private:
    long Answer(long inCode, intptr_t inArg1);
    long ServeSound(BF_GetSoundData_Params* ioParams);
};
