// The contract with the visual engine library: its two exports, its table of entry
// points and the records that cross between host and engine. Included by the hosts,
// the engine session loader and the test engine; it holds declarations only.
//
// Calling convention: the engine's exports, every function in its table and the host's
// call-back all use the C calling convention (cdecl, the compiler's default on x86; x64
// has one convention only). Records are little-endian with natural alignment: 4-byte
// fields on 4-byte boundaries, and on x64 pointers as 8 bytes on 8-byte boundaries.
//
// Widths: every word that can carry an address is pointer-sized (the table's words, the
// instance and host references, the arguments of CommandFcn and of the call-back, the
// reserved arguments, the pointers inside records): intptr_t or a pointer type here.
// Codes, flags, versions, counts, delays and results are 32-bit on both architectures
// (long is 32-bit on Windows, x64 included). The x86 interface is the one engines have
// always been built for, byte for byte. docs/ENGINE_INTERFACE.md states both layouts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BFFourCC.h"

// ---------------------------------------------------------------------------------
// Engine messages (CommandFcn).
constexpr long kBFMsg_Mouse    = bf_fourcc("Mous");  // arg1 = v << 16 | h, arg2 = event flags
constexpr long kBFMsg_Key      = bf_fourcc("Key ");  // arg1 = character or key code, arg2 = event flags
constexpr long kBFMsg_Joystick = bf_fourcc("Joys");  // arg1 = kBFJoystickID, arg2 = degrees
constexpr long kBFMsg_Track    = bf_fourcc("Trck");  // arg1 = BFTrackInfo*, arg2 passed through
constexpr long kBFMsg_Refresh  = bf_fourcc("Refr");  // 0, 0: full redraw

// Call-back requests (BFCallbackFcn).
constexpr long kBFReq_SetFullscreen    = bf_fourcc("FSHt");  // arg1: 1 enter, 0 leave
constexpr long kBFReq_FullscreenPrefs  = bf_fourcc("FSPr");  // arg1: const BFFullscreenRes*
constexpr long kBFReq_GetCoverArt      = bf_fourcc("GArt");  // arg1: BFImageRef* to fill
constexpr long kBFReq_ReleaseCoverArt  = bf_fourcc("RArt");  // arg1: BFImageRef* given back
constexpr long kBFReq_GetSoundData     = bf_fourcc("GetS");  // arg1: BF_GetSoundData_Params*
constexpr long kBFReq_GetPlayState     = bf_fourcc("PSta");  // arg1: long* for the play state

// Image kinds.
constexpr long kBFImage_FileBytes = bf_fourcc("IBuf");

// First argument of "Joys"; the second is the direction in degrees.
constexpr long kBFJoystickID   = 0x810000;
constexpr long kBFJoyRight     = 0;
constexpr long kBFJoyUp        = 90;
constexpr long kBFJoyLeft      = 180;
constexpr long kBFJoyDown      = 270;

// Output flags (SetPortFcn).
constexpr unsigned long kBFOutput_Window     = 0x4;
constexpr unsigned long kBFOutput_DC         = 0x8;
constexpr unsigned long kBFOutput_Fullscreen = 0x400;
constexpr unsigned long kBFOutput_Flag1000   = 0x1000;  // used by the windowless player host
constexpr unsigned long kBFOutput_Flag8000   = 0x8000;

// Render flags (RenderFcn).
constexpr unsigned long kBFRender_Frame    = 1;
constexpr unsigned long kBFRender_NoWindow = 2;

// Event flags of "Mous" and "Key " (bits, combined with OR).
constexpr long kBFEvent_Shift       = 0x1;
constexpr long kBFEvent_Alt         = 0x2;
constexpr long kBFEvent_Control     = 0x4;
constexpr long kBFEvent_Command     = 0x8;
constexpr long kBFEvent_LeftButton  = 0x10;
constexpr long kBFEvent_RightButton = 0x20;  // also a Control-click
constexpr long kBFEvent_DoubleClick = 0x40;

// Play states, shared by hosts and engine.
constexpr long kBFPlayState_Stopped = 10;
constexpr long kBFPlayState_Playing = 11;
constexpr long kBFPlayState_Paused  = 12;  // or any other state

// GetBFVisualAPI's version argument.
constexpr long kBFVisualAPIVersion = 14;

// ---------------------------------------------------------------------------------
// Shared geometry, signed 32-bit each.

struct BFRect {
    long left;
    long top;
    long right;
    long bottom;
};
static_assert(sizeof(BFRect) == 16, "BFRect layout");
static_assert(offsetof(BFRect, top) == 4 && offsetof(BFRect, right) == 8 &&
              offsetof(BFRect, bottom) == 12, "BFRect layout");

struct BFPoint {
    long h;
    long v;
};
static_assert(sizeof(BFPoint) == 8 && offsetof(BFPoint, v) == 4, "BFPoint layout");

// ---------------------------------------------------------------------------------
// Records crossing to the engine. The engine fills none of them except where noted;
// records handed over during a call are valid only for that call.

// On x64 the record is 64 bytes: the arrays at 16 and 48, the 32-bit words between them
// in the same order with natural alignment (padding after waveformScale, reserved8 and
// spectrumCount).
constexpr bool kBFPointer64 = sizeof(void*) == 8;

// "GetS": the engine gives capacities and scale, the host fills the arrays and counts.
struct BF_GetSoundData_Params {
    long   reserved0;          // word 0, unused
    long   waveformCapacity;   // 4
    float  waveformScale;      // 8
    float* waveform;           // 12 (x64: 16)
    long   waveformCount;      // 16 (x64: 24), set by the host
    long   spectrumCapacity;   // 20 (x64: 28)
    long   binsPerValue;       // 24 (x64: 32)
    long   firstBin;           // 28 (x64: 36)
    long   reserved8;          // word 8 (x64: 40), unused
    float* spectrum;           // 36 (x64: 48)
    long   spectrumCount;      // 40 (x64: 56), set by the host
};
static_assert(sizeof(long) == 4, "codes, counts and results are 32-bit on both architectures");
static_assert(sizeof(BF_GetSoundData_Params) == (kBFPointer64 ? 64 : 44), "BF_GetSoundData_Params layout");
static_assert(offsetof(BF_GetSoundData_Params, waveformCapacity) == 4 &&
              offsetof(BF_GetSoundData_Params, waveformScale) == 8 &&
              offsetof(BF_GetSoundData_Params, waveform) == (kBFPointer64 ? 16 : 12) &&
              offsetof(BF_GetSoundData_Params, waveformCount) == (kBFPointer64 ? 24 : 16) &&
              offsetof(BF_GetSoundData_Params, spectrumCapacity) == (kBFPointer64 ? 28 : 20) &&
              offsetof(BF_GetSoundData_Params, binsPerValue) == (kBFPointer64 ? 32 : 24) &&
              offsetof(BF_GetSoundData_Params, firstBin) == (kBFPointer64 ? 36 : 28) &&
              offsetof(BF_GetSoundData_Params, reserved8) == (kBFPointer64 ? 40 : 32) &&
              offsetof(BF_GetSoundData_Params, spectrum) == (kBFPointer64 ? 48 : 36) &&
              offsetof(BF_GetSoundData_Params, spectrumCount) == (kBFPointer64 ? 56 : 40),
              "BF_GetSoundData_Params layout");

// "GArt"/"RArt": cover art lent to the engine. x64: 32 bytes (kind 0, hostRef 8, data 16,
// size 24).
struct BFImageRef {
    long        kind;      // kBFImage_FileBytes
    void*       hostRef;   // the host's own reference to what it lent
    const void* data;
    long        size;      // bytes at data
};
static_assert(sizeof(BFImageRef) == (kBFPointer64 ? 32 : 16), "BFImageRef layout");
static_assert(offsetof(BFImageRef, hostRef) == (kBFPointer64 ? 8 : 4) &&
              offsetof(BFImageRef, data) == (kBFPointer64 ? 16 : 8) &&
              offsetof(BFImageRef, size) == (kBFPointer64 ? 24 : 12), "BFImageRef layout");

constexpr long kBFTrackInfoSize    = 3100;
constexpr long kBFTrackInfoVersion = 224;
constexpr int  kBFTrackTextUnits   = 256;  // UTF-16 units per text field, terminator included

// "Trck": zero-filled; texts are UTF-16, zero-terminated.
struct BFTrackInfo {
    long           size;        // kBFTrackInfoSize
    long           version;     // kBFTrackInfoVersion
    long           reserved[5];
    wchar_t        title[kBFTrackTextUnits];   // 28
    wchar_t        artist[kBFTrackTextUnits];  // 540
    wchar_t        album[kBFTrackTextUnits];   // 1052
    unsigned char  unused[1536];
};
static_assert(sizeof(wchar_t) == 2, "UTF-16 units");
static_assert(sizeof(BFTrackInfo) == 3100, "BFTrackInfo layout");
static_assert(offsetof(BFTrackInfo, version) == 4 && offsetof(BFTrackInfo, title) == 28 &&
              offsetof(BFTrackInfo, artist) == 540 && offsetof(BFTrackInfo, album) == 1052,
              "BFTrackInfo layout");

// "FSPr": the engine's preferred full-screen mode.
struct BFFullscreenRes {
    long  width;
    long  height;
    short bitDepth;
    short reserved;   // kept, never read
};
static_assert(sizeof(BFFullscreenRes) == 12, "BFFullscreenRes layout");
static_assert(offsetof(BFFullscreenRes, height) == 4 && offsetof(BFFullscreenRes, bitDepth) == 8 &&
              offsetof(BFFullscreenRes, reserved) == 10, "BFFullscreenRes layout");

// ---------------------------------------------------------------------------------
// The engine's table. Only the words named here are used; the rest belong to the engine.

typedef void* BFInstanceRef;  // an engine instance; null = none

#define BF_CDECL __cdecl

// The host's call-back: reference is the host given to CreateInstanceFcn. 0 = success.
// The arguments are pointer-sized: "GetS", "GArt" and the like pass a record's address.
typedef long (BF_CDECL* BFCallbackProc)(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2);

typedef long (BF_CDECL* BFCreateInstanceProc)(BFInstanceRef* outInstance, intptr_t inReserved,
                                     BFCallbackProc inCallback, void* inRef, const char* inHostDesc);
typedef long (BF_CDECL* BFReleaseInstanceProc)(BFInstanceRef inInstance);
typedef long (BF_CDECL* BFSetPortProc)(BFInstanceRef inInstance, void* inPort, const BFRect* inRect,
                              unsigned long inFlags);
typedef long (BF_CDECL* BFStopOutputProc)(BFInstanceRef inInstance);
typedef long (BF_CDECL* BFRenderProc)(BFInstanceRef inInstance, intptr_t inReserved, unsigned long inFlags);
// "Trck" passes a record's address in inArg1.
typedef long (BF_CDECL* BFCommandProc)(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2);

// What EngineDesc points to: only the first member is relied on.
struct BFEngineDesc {
    const char* displayName;   // zero-terminated
};

struct BFVisualAPI {
    void*                 words0_1[2];
    const BFEngineDesc*   EngineDesc;          // word 2
    void*                 words3_21[19];
    BFCreateInstanceProc  CreateInstanceFcn;   // word 22
    BFReleaseInstanceProc ReleaseInstanceFcn;  // word 23
    BFSetPortProc         SetPortFcn;          // word 24
    BFStopOutputProc      StopOutputFcn;       // word 25
    BFRenderProc          RenderFcn;           // word 26
    BFCommandProc         CommandFcn;          // word 27
};
// Word N lies at byte 4N on x86 and 8N on x64.
constexpr size_t kBFWordSize = kBFPointer64 ? 8 : 4;
static_assert(sizeof(void*) == kBFWordSize && sizeof(intptr_t) == kBFWordSize, "pointer-sized words");
static_assert(offsetof(BFVisualAPI, EngineDesc) == 2 * kBFWordSize, "word 2");
static_assert(offsetof(BFVisualAPI, CreateInstanceFcn) == 22 * kBFWordSize, "word 22");
static_assert(offsetof(BFVisualAPI, ReleaseInstanceFcn) == 23 * kBFWordSize, "word 23");
static_assert(offsetof(BFVisualAPI, SetPortFcn) == 24 * kBFWordSize, "word 24");
static_assert(offsetof(BFVisualAPI, StopOutputFcn) == 25 * kBFWordSize, "word 25");
static_assert(offsetof(BFVisualAPI, RenderFcn) == 26 * kBFWordSize, "word 26");
static_assert(offsetof(BFVisualAPI, CommandFcn) == 27 * kBFWordSize, "word 27");
static_assert(sizeof(BFVisualAPI) == 28 * kBFWordSize, "words 0 to 27");

// The engine library's two exports, bound by name.
// GetBFVisualAPI(kBFVisualAPIVersion, &table, 0) -> 0 and a table on success.
typedef long (BF_CDECL* BFGetVisualAPIProc)(long inVersion, BFVisualAPI** outAPI, intptr_t inReserved);
typedef long (BF_CDECL* BFReleaseVisualAPIProc)(BFVisualAPI* inAPI);

#define BF_GET_VISUAL_API_NAME     "GetBFVisualAPI"
#define BF_RELEASE_VISUAL_API_NAME "ReleaseBFVisualAPI"
