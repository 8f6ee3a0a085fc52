// What the recording engine records and is told, in one layout for both architectures:
// fixed-width fields, addresses widened to 64 bits. When REC_SHARED_STATE names a section,
// a 32-bit engine in a bridge process and a 64-bit test (binding the 64-bit engine) script
// and read the same record. Only RecordingEngine.cpp reads or writes it; callers see the
// native REC_Call and REC_Script of RecordingEngine.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "RecordingEngine.h"

const int kREC_MaxCalls = 512;
const int kREC_MaxInstances = 8;
const int kREC_MaxScripts = 32;
const int kREC_MaxDelays = 64;
const int kREC_MaxPictureBytes = 4096;   // of the last picture lent, kept

// The record the host filled during a call-back (REC_Call::after), by the script's argKind.
struct REC_StoredSound {
    int32_t  reserved0;
    int32_t  waveformCapacity;
    float    waveformScale;
    int32_t  waveformCount;
    uint64_t waveform;
    int32_t  spectrumCapacity;
    int32_t  binsPerValue;
    int32_t  firstBin;
    int32_t  reserved8;
    uint64_t spectrum;
    int32_t  spectrumCount;
    int32_t  unused;
};
static_assert(sizeof(REC_StoredSound) == 56 && offsetof(REC_StoredSound, waveform) == 16 &&
                  offsetof(REC_StoredSound, spectrumCapacity) == 24 && offsetof(REC_StoredSound, spectrum) == 40 &&
                  offsetof(REC_StoredSound, spectrumCount) == 48,
              "REC_StoredSound layout");

struct REC_StoredImage {
    int32_t  kind;
    int32_t  size;
    uint64_t hostRef;
    uint64_t data;
};
static_assert(sizeof(REC_StoredImage) == 24 && offsetof(REC_StoredImage, hostRef) == 8 &&
                  offsetof(REC_StoredImage, data) == 16,
              "REC_StoredImage layout");

union REC_StoredAfter {
    REC_StoredSound sound;
    REC_StoredImage image;
    BFFullscreenRes res;
    int32_t         playState;
};
static_assert(sizeof(REC_StoredAfter) == 56, "REC_StoredAfter layout");

struct REC_StoredCall {
    int32_t         entry;
    int32_t         knownInstance;
    uint64_t        instance;
    uint64_t        port;
    int32_t         hasRect;
    BFRect          rect;
    uint32_t        flags;
    int32_t         message;
    int32_t         result;
    int64_t         arg1;
    int64_t         arg2;
    uint64_t        hostRef;
    char            hostDesc[256];
    BFTrackInfo     track;
    int32_t         afterKind;     // the script's argKind: which member of after is set
    REC_StoredAfter after;
};
static_assert(sizeof(REC_StoredCall) == 3496, "REC_StoredCall layout");
static_assert(offsetof(REC_StoredCall, instance) == 8 && offsetof(REC_StoredCall, port) == 16 &&
                  offsetof(REC_StoredCall, rect) == 28 && offsetof(REC_StoredCall, flags) == 44 &&
                  offsetof(REC_StoredCall, arg1) == 56 && offsetof(REC_StoredCall, hostRef) == 72 &&
                  offsetof(REC_StoredCall, hostDesc) == 80 && offsetof(REC_StoredCall, track) == 336 &&
                  offsetof(REC_StoredCall, afterKind) == 3436 && offsetof(REC_StoredCall, after) == 3440,
              "REC_StoredCall layout");

struct REC_StoredScript {
    int32_t         duringEntry;
    int32_t         code;
    int32_t         argKind;
    int32_t         repeat;
    int64_t         arg1;
    int64_t         arg2;
    int32_t         waveformCapacity;
    float           waveformScale;
    int32_t         spectrumCapacity;
    int32_t         binsPerValue;
    int32_t         firstBin;
    BFFullscreenRes res;
};
static_assert(sizeof(REC_StoredScript) == 64 && offsetof(REC_StoredScript, arg1) == 16 &&
                  offsetof(REC_StoredScript, waveformCapacity) == 32 && offsetof(REC_StoredScript, res) == 52,
              "REC_StoredScript layout");

// An instance the engine made; its address in the engine's process is the instance handle,
// and only that process calls back through it.
struct REC_StoredInstance {
    int32_t  live;
    int32_t  unused;
    uint64_t callback;
    uint64_t hostRef;
};
static_assert(sizeof(REC_StoredInstance) == 24 && offsetof(REC_StoredInstance, callback) == 8,
              "REC_StoredInstance layout");

struct REC_State {
    uint32_t           layoutSize;   // sizeof(REC_State): a section of another layout is not used
    int32_t            numCalls;
    int32_t            numScripts;
    int32_t            numDelays;
    int32_t            nextDelay;
    int32_t            commandResult;
    int32_t            createFails;
    int32_t            getAPIResult;
    int32_t            giveTable;
    int32_t            tablesOut;
    int32_t            lastWaveCount;
    int32_t            lastSpecCount;
    int32_t            lastPictureSize;
    int32_t            unused;
    int32_t            delays[kREC_MaxDelays];
    uint8_t            scriptUsed[kREC_MaxScripts];
    char               displayName[128];
    REC_StoredInstance instances[kREC_MaxInstances];
    REC_StoredScript   scripts[kREC_MaxScripts];
    float              wave[kREC_MaxSamples];   // the engine's sound buffers
    float              spectrum[kREC_MaxSamples];
    uint8_t            picture[kREC_MaxPictureBytes];
    REC_StoredCall     calls[kREC_MaxCalls];
};
static_assert(kREC_MaxSamples == 1024 && offsetof(REC_State, lastPictureSize) == 48 &&
                  offsetof(REC_State, delays) == 56 && offsetof(REC_State, scriptUsed) == 312 &&
                  offsetof(REC_State, displayName) == 344 && offsetof(REC_State, instances) == 472 &&
                  offsetof(REC_State, scripts) == 664 && offsetof(REC_State, wave) == 2712 &&
                  offsetof(REC_State, spectrum) == 6808 && offsetof(REC_State, picture) == 10904 &&
                  offsetof(REC_State, calls) == 15000,
              "REC_State layout");
static_assert(sizeof(REC_State) == 15000 + kREC_MaxCalls * 3496, "REC_State layout");
