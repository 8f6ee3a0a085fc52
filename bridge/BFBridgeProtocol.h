// What a plug-in and its bridge process (PolarLightsBridge32.exe, which runs a 32-bit
// engine for a plug-in of another architecture) say to each other through their shared
// section: the header every message carries, the request and message codes, and the
// payload records. Fixed-width fields only, so that both architectures read the same
// bytes; neither side trusts what the other wrote (BFBridgeChannel checks each message).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BFFourCC.h"

// The bridge program's file, installed beside each plug-in that may need it.
constexpr char kBFBridgeProgramName[] = "PolarLightsBridge32.exe";

const uint32_t kBFBridgeMagic   = 0x504C4272;   // "PLBr"
const uint32_t kBFBridgeVersion = 1;

// The section: the header, then the data area the payloads live in.
const uint32_t kBFBridgeHeaderSize  = 128;
const uint32_t kBFBridgeDataSize    = 8u << 20;
const uint32_t kBFBridgeSectionSize = kBFBridgeHeaderSize + kBFBridgeDataSize;
const uint32_t kBFBridgePayloadAlign = 8;

// Who wrote the message now in the section.
enum : uint32_t {
    kBFBridgeRequest = 1,        // plug-in -> bridge: a call into the engine
    kBFBridgeCallback,           // bridge -> plug-in: the engine calls its host during that call
    kBFBridgeCallbackAnswer,     // plug-in -> bridge: the host's answer
    kBFBridgeAnswer              // bridge -> plug-in: the call returned
};

// Request codes (the engine's entry points, and the session's start and end).
const uint32_t kBFBridgeLoad           = bf_fourcc("load");  // payload BFBridgeLoadRequest + UTF-8 path
const uint32_t kBFBridgeCreateInstance = bf_fourcc("crea");  // arg0 slot, arg1 reserved; payload host text
const uint32_t kBFBridgeRelease        = bf_fourcc("rels");  // arg0 slot
const uint32_t kBFBridgeSetPort        = bf_fourcc("port");  // arg0 slot, arg1 window, arg2 flags; BFBridgePort
const uint32_t kBFBridgeStopOutput     = bf_fourcc("stop");  // arg0 slot
const uint32_t kBFBridgeRender         = bf_fourcc("rend");  // arg0 slot, arg1 reserved, arg2 flags
const uint32_t kBFBridgeCommand        = bf_fourcc("comd");  // arg0 slot, arg1 message, arg2/arg3 arguments;
                                                            // "Trck": payload the BFTrackInfo
const uint32_t kBFBridgeQuit           = bf_fourcc("quit");

// Engine instances a session can hold at once (the slot numbers of the requests).
const int kBFBridgeMaxInstances = 8;
// Requests nested inside a call-back answer (a host calling its engine again), at most.
const int kBFBridgeMaxDepth = 8;
// Longest host description text and engine library path carried.
const uint32_t kBFBridgeMaxHostText = 4096;
const uint32_t kBFBridgeMaxPath = 4096;
// Most waveform and spectrum values of one "GetS" each way.
const int32_t kBFBridgeMaxSamples = 16384;
// Largest picture of device-context output (each side).
const int32_t kBFBridgeMaxPictureSide = 8192;

// Exit codes of the bridge program.
enum : int {
    kBFBridgeExitDone = 0,        // asked to quit
    kBFBridgeExitUsage = 2,       // no channel name, or the channel cannot be opened
    kBFBridgeExitRefused = 3,     // a message broke the rules: the channel is not trusted
    kBFBridgeExitOrphaned = 4,    // the plug-in's process ended
    kBFBridgeExitFault = 5        // the engine faulted
};

struct BFBridgeHeader {
    uint32_t magic;          // kBFBridgeMagic
    uint32_t version;        // kBFBridgeVersion
    uint32_t headerSize;     // kBFBridgeHeaderSize
    uint32_t sectionSize;    // kBFBridgeSectionSize
    uint32_t dataOffset;     // from the section's start: kBFBridgeHeaderSize
    uint32_t dataSize;       // kBFBridgeDataSize
    uint32_t kind;           // kBFBridgeRequest ...
    uint32_t code;           // request code, or the engine's call-back request code
    uint32_t sequence;       // the request's number; its call-backs and answer carry it too
    int32_t  result;         // answers
    uint32_t payloadOffset;  // within the data area, a multiple of kBFBridgePayloadAlign
    uint32_t payloadSize;
    int64_t  args[4];
    uint8_t  unused[48];
};
static_assert(sizeof(BFBridgeHeader) == kBFBridgeHeaderSize, "BFBridgeHeader layout");
static_assert(offsetof(BFBridgeHeader, kind) == 24 && offsetof(BFBridgeHeader, sequence) == 32 &&
              offsetof(BFBridgeHeader, payloadOffset) == 40 && offsetof(BFBridgeHeader, args) == 48,
              "BFBridgeHeader layout");

// "load": the plug-in's process (which the bridge watches) and the library's UTF-8 path,
// pathBytes bytes right after the record. The answer's result is the engine's (or the
// loader's) and its payload a BFBridgeLoadAnswer.
struct BFBridgeLoadRequest {
    uint32_t pluginProcessId;
    uint32_t pathBytes;
};
static_assert(sizeof(BFBridgeLoadRequest) == 8, "BFBridgeLoadRequest layout");

struct BFBridgeLoadAnswer {
    uint32_t nameBytes;      // the engine's display name, without terminator, < sizeof(name)
    char     name[128];
    uint8_t  unused[4];
};
static_assert(sizeof(BFBridgeLoadAnswer) == 136 && offsetof(BFBridgeLoadAnswer, name) == 4,
              "BFBridgeLoadAnswer layout");

// "port": the rectangle, and for device-context output the picture section the bridge
// draws into (32 bits per pixel, top-down, pictureWidth x pictureHeight; named after
// the channel with the serial number, see BFBridgePicture).
struct BFBridgePort {
    int32_t  hasRect;
    int32_t  left, top, right, bottom;
    int32_t  pictureWidth;    // 0: no picture (window output or none)
    int32_t  pictureHeight;
    uint32_t pictureSerial;
};
static_assert(sizeof(BFBridgePort) == 32 && offsetof(BFBridgePort, pictureWidth) == 20,
              "BFBridgePort layout");

// "GetS" both ways. The request carries the engine's capacities and scale (clipped to
// kBFBridgeMaxSamples); the answer the counts, with the waveform values at
// kBFBridgeSoundWaveOffset and the spectrum right after waveformCapacity values.
struct BFBridgeSound {
    int32_t waveformCapacity;
    float   waveformScale;
    int32_t waveformCount;
    int32_t spectrumCapacity;
    int32_t binsPerValue;
    int32_t firstBin;
    int32_t spectrumCount;
    int32_t unused;
};
static_assert(sizeof(BFBridgeSound) == 32 && offsetof(BFBridgeSound, spectrumCount) == 24,
              "BFBridgeSound layout");
const uint32_t kBFBridgeSoundWaveOffset = 64;

// Call-backs: arg0 is the instance's slot; "FSHt" arg1 its argument; "FSPr" payload the
// 12-byte BFFullscreenRes; "RArt" arg1 the loan number "GArt" answered in arg0 (with the
// picture bytes as payload and the image kind in arg1); "PSta" answers in arg0.
