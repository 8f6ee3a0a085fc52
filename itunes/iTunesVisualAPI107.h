// Our own declaration of the player's newer visual message set (visual messages 10.7, which
// today's 32- and 64-bit players speak): registration with "regv", a view window, pulses
// and cover art as picture bytes. Kept apart from the 10.5 set (iTunesVisualAPI.h), whose
// names it reuses inside the namespace it107. Used by the plug-in shell and the fake player.
#pragma once

#include <cstddef>
#include <cstdint>

#include "iTunesVisualAPI.h"

namespace it107 {

// The message version we speak; players from 10.7 on are offered this set.
enum : unsigned long {
    // A version test has to weigh the major number first: 12.1 is newer than 10.7 although its
    // minor number is smaller.
    kMessageMajorVersion = 10,
    kMessageMinorVersion = 7
};

// Visual messages of this set (the ones both sets share keep their 10.5 constants).
constexpr unsigned long kVisualPluginActivateMessage       = ITFourCC("Vact");
constexpr unsigned long kVisualPluginWindowChangedMessage  = ITFourCC("Vmov");
constexpr unsigned long kVisualPluginDeactivateMessage     = ITFourCC("Vdct");
// Its record brings the sound data together with the playing position and the pulse rate, where
// the 10.5 render message has only the data and a time stamp.
constexpr unsigned long kVisualPluginPulseMessage          = ITFourCC("Vpls");
constexpr unsigned long kVisualPluginDrawMessage           = ITFourCC("Vdrw");
constexpr unsigned long kVisualPluginFrameChangedMessage   = ITFourCC("Vfrm");
// Same name as the 10.5 constant, but another value and another record. Inside it107 the plain
// name means this one, and the 10.5 constant needs a leading "::". A using directive for it107 at
// global scope would make the plain name ambiguous.
constexpr unsigned long kVisualPluginPlayMessage           = ITFourCC("Vply");
constexpr unsigned long kVisualPluginChangeTrackMessage    = ITFourCC("Ctrk");
constexpr unsigned long kVisualPluginCoverArtMessage       = ITFourCC("Vart");
constexpr unsigned long kVisualPluginDisplayChangedMessage = ITFourCC("dchn");

// Player selectors of this set that the 10.5 set lacks.
constexpr unsigned long kPlayerRegisterVisualPluginMessage       = ITFourCC("regv");
// The union of requests has no member for this selector, so no picture can come back in the
// request record. The picture travels in the "Vart" message to the handler.
constexpr unsigned long kPlayerRequestCurrentTrackCoverArtMessage = ITFourCC("rart");

// Registration options.
enum : unsigned long {
    // A single bit, to be combined with other options by "or".
    kVisualWantsIdleMessages = 8
};

// Activation options.
enum : unsigned long {
    kActivateFullScreen = 1
};

// Cover-art formats of "Vart".
enum : unsigned long {
    // Plain numbers, not four-character codes like the coverArtFormat of the 10.5 request, so the
    // two fields can't be compared with each other.
    kCoverArtJPEG = 13,
    kCoverArtPNG  = 14,
    kCoverArtBMP  = 27
};

// The pulse rate a plug-in may ask for, in Hz.
enum : unsigned long {
    // The limits span one pulse in 1000 ms to one in about 8.3 ms. Bringing a wish into this range
    // turns 0 into 1 and 240 into 120.
    kMinPulseRate = 1,
    kMaxPulseRate = 120
};

// These declarations must come before the procedure types. Without them the names in the typedefs
// would be found in the global 10.5 set, and the code would still compile but take pointers to the
// wrong records.
struct PlayerMessageInfo;
struct VisualPluginMessageInfo;

// Differs from ITAppProcPtr only in the record type, yet to the compiler it is a separate type, so
// a pointer from one set doesn't convert silently to the other.
typedef long (IT_CDECL* AppProcPtr)(void* inAppCookie, unsigned long inMessage, PlayerMessageInfo* ioMessageInfo);
typedef long (IT_CDECL* VisualPluginProcPtr)(unsigned long inMessage, VisualPluginMessageInfo* ioMessageInfo,
                                             void* inRefCon);

// ---- records sent to the player ----

struct PlayerRegisterVisualPluginMessage {
    // UTF-16 with the length in unit 0, up to 255 characters. The 10.5 name has 8-bit characters
    // and room for 63, so the two can't be filled by the same copy.
    ITUniStr255         name;
    unsigned long       options;
    ITOSType            creator;
    NumVersion          pluginVersion;
    VisualPluginProcPtr handler;
    void*               registerRefCon;
    // A rate, not the interval of the 10.5 record: a plug-in that wants data every 25 ms asks for
    // 40 here. It has to lie between kMinPulseRate and kMaxPulseRate.
    unsigned long       pulseRateInHz;
    unsigned long       numWaveformChannels;
    unsigned long       numSpectrumChannels;
    // The size limits are 32-bit here and 16-bit in the 10.5 record.
    long                minWidth;
    long                minHeight;
    long                maxWidth;          // 0: no limit
    long                maxHeight;         // 0: no limit
};

// The requests both sets have keep their 10.5 records; only the header around them differs.
struct PlayerMessageInfo {
    unsigned long messageMajorVersion;
    unsigned long messageMinorVersion;
    unsigned long messageInfoSize;
    union {
        PlayerRegisterVisualPluginMessage    registerVisualPluginMessage;
        // it107 declares no type of this name, so the lookup goes on to the global 10.5 record. A
        // type of the same name added to the namespace would silently take its place.
        PlayerSetPluginDataMessage           setPluginDataMessage;
        PlayerGetPluginDataMessage           getPluginDataMessage;
        PlayerSetFullScreenMessage           setFullScreenMessage;
        PlayerSetFullScreenOptionsMessage    setFullScreenOptionsMessage;
    } u;
};

// ---- records the player hands to the visual handler ----

// The 10.5 track record, then what later players append. recordLength says how much of it
// the player filled.
struct ITTrackInfo {
    ::ITTrackInfo common;
    // Present only if common.recordLength is at least 5204, the end of this text. A record of the
    // 10.5 length, 4692, stops just before it, and then none of the four added fields may be read.
    ITUniStr255   grouping;
    float         sampleRateFloat;
    ITUniStr255   albumArtist;
    // For files whose size doesn't fit the 32-bit sizeInBytes of the common part, which ends just
    // below 4 GB. It needs a recordLength of 5728.
    uint64_t      sizeInBytes64;
};

struct ITStreamInfo {
    ::ITStreamInfo common;
    // Unlike the track record, this one has no length field that would tell how much of it was
    // filled.
    unsigned long  options;
    ITUniStr255    streamName;
};

// The sound the player plays: the sample rate, then eight 32-bit words not used here.
struct AudioFormat {
    double        sampleRate;
    unsigned long words[8];
};

struct VisualPluginInitMessage {
    unsigned long messageMajorVersion;
    unsigned long messageMinorVersion;
    NumVersion    appVersion;
    void*         appCookie;
    AppProcPtr    appProc;
    // Takes the place that options has in the 10.5 init record and keeps refCon where the player
    // looks for it, so it must stay.
    unsigned long unused;
    void*         refCon;     // out
};

struct VisualPluginActivateMessage {
    // No rectangle comes with it, unlike the 10.5 show message, so the drawing size has to be
    // asked from the window itself.
    void*         view;       // the window to draw in, all of its client area
    unsigned long options;    // kActivateFullScreen
};

struct VisualPluginWindowChangedMessage {
    unsigned long options;
};

struct VisualPluginPulseMessage {
    // Check for null before reading the channels; the position and the pulse rate below are
    // separate fields and don't depend on this pointer.
    RenderVisualData* renderData;          // null when there is no new sound
    unsigned long     timeStampID;
    unsigned long     currentPositionInMS;
    // Because the current rate is already in the field, a handler that wants no change simply
    // leaves it alone.
    unsigned long     newPulseRateInHz;    // in: the current rate; out: the rate wanted
};

struct VisualPluginPlayMessage {
    // Points to the longer record of this namespace. The fields of the 10.5 record are reached
    // through its member common.
    ITTrackInfo*  trackInfo;
    ITStreamInfo* streamInfo;
    AudioFormat   audioFormat;
    // Bit rate comes before volume here and after it in the 10.5 play record. Both are 32 bits
    // wide, so a mix-up would not show in the size.
    unsigned long bitRate;
    long          volume;
};

struct VisualPluginChangeTrackMessage {
    ITTrackInfo*  trackInfo;
    ITStreamInfo* streamInfo;
};

struct VisualPluginCoverArtMessage {
    // Decode or copy the bytes before the handler returns; a pointer kept for later drawing would
    // no longer be valid.
    const void*   coverArt;        // the picture file's bytes, valid during the message only
    unsigned long coverArtSize;
    unsigned long coverArtFormat;  // kCoverArtJPEG, kCoverArtPNG, kCoverArtBMP
};

struct VisualPluginSetPositionMessage {
    unsigned long positionTimeInMS;
};

struct VisualPluginDisplayChangedMessage {
    // The values are bits and can occur together: 3 means that both depth and rectangle changed.
    // Test each one with a mask.
    unsigned long flags;   // 1 depth, 2 rectangle, 4 window moved, 8 other
};

struct VisualPluginMessageInfo {
    union {
        VisualPluginInitMessage           initMessage;
        VisualPluginActivateMessage       activateMessage;
        VisualPluginWindowChangedMessage  windowChangedMessage;
        VisualPluginPulseMessage          pulseMessage;
        VisualPluginPlayMessage           playMessage;
        VisualPluginChangeTrackMessage    changeTrackMessage;
        VisualPluginCoverArtMessage       coverArtMessage;
        VisualPluginSetPositionMessage    setPositionMessage;
        VisualPluginDisplayChangedMessage displayChangedMessage;
    } u;
};

// ---- layout checks ----

// The same on both architectures (no pointers).
static_assert(sizeof(ITTrackInfo) == 5728, "track record");
static_assert(offsetof(ITTrackInfo, grouping) == 4692, "");
static_assert(offsetof(ITTrackInfo, sampleRateFloat) == 5204, "");
static_assert(offsetof(ITTrackInfo, albumArtist) == 5208, "");
static_assert(offsetof(ITTrackInfo, sizeInBytes64) == 5720, "");
static_assert(sizeof(ITStreamInfo) == 2056, "stream record");
static_assert(offsetof(ITStreamInfo, options) == 1540, "");
static_assert(offsetof(ITStreamInfo, streamName) == 1544, "");
static_assert(sizeof(AudioFormat) == 40, "audio format");
static_assert(sizeof(VisualPluginWindowChangedMessage) == 4, "");
static_assert(sizeof(VisualPluginSetPositionMessage) == 4, "");
static_assert(sizeof(VisualPluginDisplayChangedMessage) == 4, "");
// These three fields come before the first pointer, so their offsets agree in 32- and 64-bit
// builds; from handler on they differ.
static_assert(offsetof(PlayerRegisterVisualPluginMessage, options) == 512, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, creator) == 516, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, pluginVersion) == 520, "");

#if defined(_WIN64)
static_assert(sizeof(void*) == 8, "64-bit layouts");

static_assert(sizeof(PlayerMessageInfo) == 592, "player message");
static_assert(offsetof(PlayerMessageInfo, messageInfoSize) == 8, "");
// The header ends at 12, but the union contains pointers and must start on a multiple of 8, which
// leaves a gap of 4 bytes.
static_assert(offsetof(PlayerMessageInfo, u) == 16, "");
static_assert(sizeof(PlayerRegisterVisualPluginMessage) == 576, "register record");
// pluginVersion ends at 524, and 4 bytes of padding bring the pointer to 528.
static_assert(offsetof(PlayerRegisterVisualPluginMessage, handler) == 528, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, registerRefCon) == 536, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, pulseRateInHz) == 544, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, numWaveformChannels) == 548, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, numSpectrumChannels) == 552, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minWidth) == 556, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minHeight) == 560, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxWidth) == 564, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxHeight) == 568, "");

static_assert(sizeof(VisualPluginInitMessage) == 48, "visual init");
static_assert(offsetof(VisualPluginInitMessage, appVersion) == 8, "");
static_assert(offsetof(VisualPluginInitMessage, appCookie) == 16, "");
static_assert(offsetof(VisualPluginInitMessage, appProc) == 24, "");
static_assert(offsetof(VisualPluginInitMessage, unused) == 32, "");
// unused ends at 36, so 4 bytes of padding come before this pointer.
static_assert(offsetof(VisualPluginInitMessage, refCon) == 40, "");
static_assert(sizeof(VisualPluginActivateMessage) == 16, "activate");
static_assert(offsetof(VisualPluginActivateMessage, options) == 8, "");
// The fields end at 20, and the size is rounded up to 24 for the pointer at the start.
static_assert(sizeof(VisualPluginPulseMessage) == 24, "pulse");
static_assert(offsetof(VisualPluginPulseMessage, timeStampID) == 8, "");
static_assert(offsetof(VisualPluginPulseMessage, currentPositionInMS) == 12, "");
static_assert(offsetof(VisualPluginPulseMessage, newPulseRateInHz) == 16, "");
// Two pointers (16), the audio format (40) and two 4-byte values (8).
static_assert(sizeof(VisualPluginPlayMessage) == 64, "play");
static_assert(offsetof(VisualPluginPlayMessage, streamInfo) == 8, "");
static_assert(offsetof(VisualPluginPlayMessage, audioFormat) == 16, "");
static_assert(offsetof(VisualPluginPlayMessage, bitRate) == 56, "");
static_assert(offsetof(VisualPluginPlayMessage, volume) == 60, "");
static_assert(sizeof(VisualPluginChangeTrackMessage) == 16, "change track");
static_assert(offsetof(VisualPluginChangeTrackMessage, streamInfo) == 8, "");
static_assert(sizeof(VisualPluginCoverArtMessage) == 16, "cover art");
static_assert(offsetof(VisualPluginCoverArtMessage, coverArtSize) == 8, "");
static_assert(offsetof(VisualPluginCoverArtMessage, coverArtFormat) == 12, "");
#else
static_assert(sizeof(void*) == 4, "32-bit layouts");

static_assert(sizeof(PlayerMessageInfo) == 572, "player message");
static_assert(offsetof(PlayerMessageInfo, messageInfoSize) == 8, "");
static_assert(offsetof(PlayerMessageInfo, u) == 12, "");
// The pointer needs no padding here: 524 bytes come before it, and nine 4-byte fields from handler
// on give 560.
static_assert(sizeof(PlayerRegisterVisualPluginMessage) == 560, "register record");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, handler) == 524, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, registerRefCon) == 528, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, pulseRateInHz) == 532, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, numWaveformChannels) == 536, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, numSpectrumChannels) == 540, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minWidth) == 544, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minHeight) == 548, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxWidth) == 552, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxHeight) == 556, "");

// The same size and offsets as the 10.5 init record in a 32-bit build; only the type of appProc
// and the use of the field at 20 differ.
static_assert(sizeof(VisualPluginInitMessage) == 28, "visual init");
static_assert(offsetof(VisualPluginInitMessage, appVersion) == 8, "");
static_assert(offsetof(VisualPluginInitMessage, appCookie) == 12, "");
static_assert(offsetof(VisualPluginInitMessage, appProc) == 16, "");
static_assert(offsetof(VisualPluginInitMessage, unused) == 20, "");
static_assert(offsetof(VisualPluginInitMessage, refCon) == 24, "");
static_assert(sizeof(VisualPluginActivateMessage) == 8, "activate");
static_assert(offsetof(VisualPluginActivateMessage, options) == 4, "");
static_assert(sizeof(VisualPluginPulseMessage) == 16, "pulse");
static_assert(offsetof(VisualPluginPulseMessage, timeStampID) == 4, "");
static_assert(offsetof(VisualPluginPulseMessage, currentPositionInMS) == 8, "");
static_assert(offsetof(VisualPluginPulseMessage, newPulseRateInHz) == 12, "");
static_assert(sizeof(VisualPluginPlayMessage) == 56, "play");
static_assert(offsetof(VisualPluginPlayMessage, streamInfo) == 4, "");
// The two 4-byte pointers end at 8, which suits the double that opens the audio format, so no gap
// arises.
static_assert(offsetof(VisualPluginPlayMessage, audioFormat) == 8, "");
static_assert(offsetof(VisualPluginPlayMessage, bitRate) == 48, "");
static_assert(offsetof(VisualPluginPlayMessage, volume) == 52, "");
static_assert(sizeof(VisualPluginChangeTrackMessage) == 8, "change track");
static_assert(offsetof(VisualPluginChangeTrackMessage, streamInfo) == 4, "");
static_assert(sizeof(VisualPluginCoverArtMessage) == 12, "cover art");
static_assert(offsetof(VisualPluginCoverArtMessage, coverArtSize) == 4, "");
static_assert(offsetof(VisualPluginCoverArtMessage, coverArtFormat) == 8, "");
#endif

}  // namespace it107
