// Our own declaration of the player's visual plug-in interface (message version 10.5) as it
// is laid out for 32-bit Windows: records, four-character codes and the cdecl procedures.
// Used by the plug-in shell in this folder and by the fake player of the tests.
#pragma once

#include <cstddef>
#include "BFFourCC.h"
#include "BFToolbox.h"   // EventRecord, Rect, Point, NumVersion, Handle

// Both procedure types below carry this convention, under which the caller removes the arguments
// from the stack. In a 32-bit build a handler compiled as stdcall would remove them a second time
// and leave the stack unbalanced after a call. On 64-bit Windows the compiler accepts the word and
// ignores it.
#define IT_CDECL __cdecl

// The player's codes and selectors are unsigned.
constexpr unsigned long ITFourCC(const char (&inCode)[5])
{
    // The parameter is a reference to exactly five chars, so only a literal of four characters
    // plus its closing zero compiles. That is why short codes are padded with a space, as in "clr
    // " and "von ". The cast makes the result unsigned, so it compares with a message argument
    // without a sign mismatch.
    return (unsigned long)bf_fourcc(inCode);
}

typedef unsigned long ITOSType;
// The count in unit 0 is what ends the text, not a zero: "Abc" is stored as 3, 'A', 'b', 'c'. A
// text of 255 characters fills units 1 to 255 and leaves no room for a terminator, so copy by the
// count and add a zero in the destination.
typedef wchar_t ITUniStr255[256];  // UTF-16: unit 0 = length in characters (0-255), characters follow

enum : unsigned long {
    kITMessageMajorVersion = 10,
    kITMessageMinorVersion = 5
};

// Entry-point messages.
constexpr unsigned long kPluginInitMessage    = ITFourCC("init");
// The entry point's two codes have the same values as the visual handler's init and cleanup codes.
// Only the procedure that receives a message tells them apart, so one switch can't hold both
// pairs: the case labels would be duplicates.
constexpr unsigned long kPluginCleanupMessage = ITFourCC("clr ");

// Visual messages sent to the registered handler.
constexpr unsigned long kVisualPluginInitMessage          = ITFourCC("init");
constexpr unsigned long kVisualPluginCleanupMessage       = ITFourCC("clr ");
constexpr unsigned long kVisualPluginConfigureMessage     = ITFourCC("cnfg");
constexpr unsigned long kVisualPluginEnableMessage        = ITFourCC("von ");
constexpr unsigned long kVisualPluginDisableMessage       = ITFourCC("voff");
constexpr unsigned long kVisualPluginShowWindowMessage    = ITFourCC("show");
constexpr unsigned long kVisualPluginHideWindowMessage    = ITFourCC("hide");
// Comes with the same record type as the show message, so one routine can take the window and
// rectangle from either.
constexpr unsigned long kVisualPluginSetWindowMessage     = ITFourCC("swin");
constexpr unsigned long kVisualPluginRenderMessage        = ITFourCC("vrnd");
constexpr unsigned long kVisualPluginUpdateMessage        = ITFourCC("vupd");
// Case counts in these codes: "vply" here and "Vply" in it107 are different numbers, and they go
// with play records of different layout.
constexpr unsigned long kVisualPluginPlayMessage          = ITFourCC("vply");
constexpr unsigned long kVisualPluginChangeTrackMessage   = ITFourCC("ctrk");
constexpr unsigned long kVisualPluginStopMessage          = ITFourCC("vstp");
// The union of visual records in this header has no member for this code. The record with the
// position is declared in it107, which uses the same constant.
constexpr unsigned long kVisualPluginSetPositionMessage   = ITFourCC("setp");
constexpr unsigned long kVisualPluginPauseMessage         = ITFourCC("vpau");
constexpr unsigned long kVisualPluginUnpauseMessage       = ITFourCC("vunp");
constexpr unsigned long kVisualPluginEventMessage         = ITFourCC("vevt");
constexpr unsigned long kVisualPluginIdleMessage          = ITFourCC("null");

// Selectors of the player operations reached through the application procedure.
constexpr unsigned long kPlayerRegisterVisualPluginMessage   = ITFourCC("rvis");
constexpr unsigned long kPlayerSetPluginDataMessage          = ITFourCC("sprf");
constexpr unsigned long kPlayerGetPluginDataMessage          = ITFourCC("gprf");
constexpr unsigned long kPlayerGetCurrentTrackCoverArtMessage = ITFourCC("covr");
constexpr unsigned long kPlayerSetFullScreenOptionsMessage   = ITFourCC("sfop");
constexpr unsigned long kPlayerSetFullScreenMessage          = ITFourCC("sful");

// Status codes towards the player.
constexpr long kITUnimpErr     = -4;
constexpr long kITFileNotFound = -43;
constexpr long kITParamErr     = -50;
constexpr long kITMemFullErr   = -108;

// Declared ahead to break a circle: the procedure types take pointers to these records, while the
// registration record inside PlayerMessageInfo itself holds a procedure pointer.
struct PlayerMessageInfo;
struct VisualPluginMessageInfo;

// Calls from the plug-in to the player. The procedure and the cookie for its first argument arrive
// side by side in the init records, so store them as a pair.
typedef long (IT_CDECL* ITAppProcPtr)(void* inAppCookie, unsigned long inMessage, PlayerMessageInfo* ioMessageInfo);
// Calls from the player to the plug-in. inRefCon is the plug-in's own pointer, through which a
// plain function can reach its object; registerRefCon and the refCon of the init record are the
// places where the plug-in supplies one.
typedef long (IT_CDECL* VisualPluginProcPtr)(unsigned long inMessage, VisualPluginMessageInfo* ioMessageInfo,
                                             void* inRefCon);

// ---- records sent to the player ----

struct PlayerRegisterVisualPluginMessage {
    // The length byte takes one of the 64 places, so the name holds at most 63 characters. They
    // are 8-bit characters, unlike the UTF-16 text of the track record.
    unsigned char       name[64];                 // length byte, then the characters
    unsigned long       options;
    ITOSType            creator;
    NumVersion          pluginVersion;
    VisualPluginProcPtr handler;
    void*               registerRefCon;
    // An interval, where the 10.7 registration asks for a rate: 25 ms between data corresponds to
    // 40 pulses a second there.
    unsigned long       timeBetweenDataInMS;
    // RenderVisualData has two rows for waveform and two for spectrum, so no more than two
    // channels of either kind can be delivered.
    unsigned long       numWaveformChannels;
    unsigned long       numSpectrumChannels;
    short               minWidth;
    short               minHeight;
    short               maxWidth;
    short               maxHeight;
    unsigned short      minFullScreenBitDepth;
    unsigned short      maxFullScreenBitDepth;
    unsigned short      windowAlignmentInBytes;
    // Fills the last two bytes, 110 and 111, so that the record ends on a multiple of four without
    // hidden padding.
    unsigned short      reserved;
};

struct PlayerSetPluginDataMessage {
    void*         dataPtr;
    unsigned long dataSize;
};

struct PlayerGetPluginDataMessage {
    void*         dataPtr;
    // The capacity of dataPtr in bytes goes in here, and the size comes back in the separate field
    // below, so the capacity isn't overwritten by the answer.
    unsigned long dataBufferSize;
    unsigned long dataSize;       // out
};

struct PlayerSetFullScreenMessage {
    // One byte wide. A Windows BOOL takes four, so it can't replace this type without changing the
    // record.
    unsigned char fullScreen;
};

struct PlayerSetFullScreenOptionsMessage {
    short minBitDepth;
    short maxBitDepth;
    short preferredBitDepth;
    short desiredWidth;
    short desiredHeight;
};

struct PlayerGetCurrentTrackCoverArtMessage {
    Handle   coverArt;        // out
    // A four-character code, unlike the small format numbers that the 10.7 cover art message uses.
    ITOSType coverArtFormat;  // out
};

// The three header words take 12 bytes. The union is as large as its biggest member, the
// registration record, so even the one-byte full screen request travels in a record of full size.
// In a 64-bit build the union holds 8-byte pointers and starts at 16 instead.
struct PlayerMessageInfo {
    unsigned long messageMajorVersion;
    unsigned long messageMinorVersion;
    unsigned long messageInfoSize;
    union {
        PlayerRegisterVisualPluginMessage    registerVisualPluginMessage;
        PlayerSetPluginDataMessage           setPluginDataMessage;
        PlayerGetPluginDataMessage           getPluginDataMessage;
        PlayerSetFullScreenMessage           setFullScreenMessage;
        PlayerSetFullScreenOptionsMessage    setFullScreenOptionsMessage;
        PlayerGetCurrentTrackCoverArtMessage getCurrentTrackCoverArtMessage;
    } u;
};

// ---- the entry point's messages ----

struct PluginInitMessage {
    unsigned long majorVersion;
    unsigned long minorVersion;
    void*         appCookie;
    ITAppProcPtr  appProc;
    // The handler writes this field and the next into the player's record before it returns; the
    // fields above them are input.
    unsigned long options;    // out
    void*         refCon;     // out
};

// Only the init message has a record here; for cleanup there is nothing to read from the union.
struct PluginMessageInfo {
    union {
        PluginInitMessage initMessage;
    } u;
};

// ---- records the player hands to the visual handler ----

struct RenderVisualData {
    // Tells how many of the two rows below hold data. Check it before reading the second row.
    unsigned char numWaveformChannels;
    // Unsigned samples around 128: subtract 128 to get a signed value, so 255 gives 127 and 0
    // gives -128. A buffer cleared to zero is therefore not silence but the lowest possible level,
    // and a silent one has to be filled with 128.
    unsigned char waveformData[2][512];   // 128 = silence
    unsigned char numSpectrumChannels;
    unsigned char spectrumData[2][512];
};

struct ITTrackInfo {
    unsigned long  validFields;
    // A field may be read only if it ends within this length. composer, for example, covers bytes
    // 4160 to 4671, so it needs a recordLength of at least 4672.
    unsigned long  recordLength;          // the size the player filled
    ITUniStr255    name;
    ITUniStr255    fileName;
    ITUniStr255    artist;
    ITUniStr255    album;
    ITUniStr255    genre;
    ITUniStr255    kind;
    ITUniStr255    eqPresetName;
    ITUniStr255    comments;
    unsigned long  trackNumber;
    unsigned long  numTracks;
    unsigned short year;
    short          soundVolumeAdjustment;
    unsigned long  totalTimeInMS;
    unsigned long  startTimeInMS;
    unsigned long  stopTimeInMS;
    unsigned long  date;
    unsigned long  sizeInBytes;
    unsigned long  bitRate;
    unsigned long  sampleRateFixed;
    ITOSType       fileType;
    ITOSType       fileCreator;
    unsigned long  attributes;
    unsigned long  validAttributes;
    ITUniStr255    composer;
    // This byte and the reserved one after it form a pair that keeps userRating on an even offset,
    // 4674. Removing either would bring in hidden padding.
    unsigned char  isCompilationTrack;
    unsigned char  reservedBoolean;
    unsigned short userRating;
    unsigned short discNumber;
    unsigned short numDiscs;
    unsigned long  playCount;
    unsigned long  lastPlayDate;
    unsigned short beatsPerMinute;
    unsigned short reserved;
};

struct ITStreamInfo {
    long        version;
    ITUniStr255 streamTitle;
    ITUniStr255 streamURL;
    ITUniStr255 streamMessage;
};

struct SoundComponentData {
    long           flags;
    ITOSType       format;
    short          numChannels;
    short          sampleSize;
    unsigned long  sampleRate;
    long           sampleCount;
    // The one pointer in this record. It makes the size depend on the architecture: 28 bytes in a
    // 32-bit build, 40 in a 64-bit one, where padding precedes the pointer and follows the last
    // field.
    unsigned char* buffer;
    long           reserved;
};

struct VisualPluginInitMessage {
    unsigned long messageMajorVersion;
    unsigned long messageMinorVersion;
    NumVersion    appVersion;
    void*         appCookie;
    ITAppProcPtr  appProc;
    unsigned long options;    // out
    void*         refCon;     // out
};

struct VisualPluginShowWindowMessage {
    void*         port;       // the window to draw in
    // The toolbox rectangle of four 16-bit values, 8 bytes in all. The Windows RECT has 32-bit
    // values and takes 16, so convert field by field and don't copy one over the other.
    Rect          drawRect;
    // Test the bit with a mask and don't compare the whole word with 1, since a comparison would
    // fail as soon as another bit is set.
    unsigned long options;    // bit 0: full screen
};

typedef VisualPluginShowWindowMessage VisualPluginSetWindowMessage;

struct VisualPluginPlayMessage {
    // This pointer and the next must stay although nothing here reads them: they occupy the first
    // 8 bytes in 32-bit builds and so put volume at its place. The texts come from the Unicode
    // records at the end.
    void*              trackInfo;          // old 8-bit record, not used
    void*              streamInfo;         // old 8-bit record, not used
    long               volume;
    unsigned long      bitRate;
    SoundComponentData soundFormat;
    ITTrackInfo*       trackInfoUnicode;
    ITStreamInfo*      streamInfoUnicode;
};

struct VisualPluginChangeTrackMessage {
    void*         trackInfo;
    void*         streamInfo;
    ITTrackInfo*  trackInfoUnicode;
    ITStreamInfo* streamInfoUnicode;
};

struct VisualPluginRenderMessage {
    RenderVisualData* renderData;
    unsigned long     timeStampID;
};

struct VisualPluginEventMessage {
    EventRecord* event;
};

// The message code decides which member is valid; reading another one reinterprets the same bytes.
// Codes without a member, such as hide, stop or idle, bring no data of their own.
struct VisualPluginMessageInfo {
    union {
        VisualPluginInitMessage        initMessage;
        VisualPluginShowWindowMessage  showWindowMessage;
        VisualPluginSetWindowMessage   setWindowMessage;
        VisualPluginPlayMessage        playMessage;
        VisualPluginChangeTrackMessage changeTrackMessage;
        VisualPluginRenderMessage      renderMessage;
        VisualPluginEventMessage       eventMessage;
    } u;
};

// ---- layout checks ----

// The published 10.5 layouts are those of 32-bit Windows; a 64-bit build lays the records
// out naturally, pointers in pointer-sized words.
#if !defined(_WIN64)
static_assert(sizeof(void*) == 4, "32-bit layouts");

// The name takes 64 bytes, eight 4-byte fields bring it to 96, and eight shorts to 112. The offset
// checks that follow catch two swapped fields of equal size, which the total alone would miss.
static_assert(sizeof(PlayerRegisterVisualPluginMessage) == 112, "register record");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, options) == 64, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, creator) == 68, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, pluginVersion) == 72, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, handler) == 76, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, registerRefCon) == 80, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, timeBetweenDataInMS) == 84, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, numWaveformChannels) == 88, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, numSpectrumChannels) == 92, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minWidth) == 96, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minHeight) == 98, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxWidth) == 100, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxHeight) == 102, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, minFullScreenBitDepth) == 104, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, maxFullScreenBitDepth) == 106, "");
static_assert(offsetof(PlayerRegisterVisualPluginMessage, windowAlignmentInBytes) == 108, "");

static_assert(sizeof(PlayerSetPluginDataMessage) == 8, "");
static_assert(offsetof(PlayerSetPluginDataMessage, dataSize) == 4, "");
static_assert(sizeof(PlayerGetPluginDataMessage) == 12, "");
static_assert(offsetof(PlayerGetPluginDataMessage, dataBufferSize) == 4, "");
static_assert(offsetof(PlayerGetPluginDataMessage, dataSize) == 8, "");
static_assert(sizeof(PlayerSetFullScreenMessage) == 1, "");
// Five shorts need only 2-byte alignment, so the record ends at 10 and isn't rounded up to 12.
static_assert(sizeof(PlayerSetFullScreenOptionsMessage) == 10, "");
static_assert(offsetof(PlayerSetFullScreenOptionsMessage, maxBitDepth) == 2, "");
static_assert(offsetof(PlayerSetFullScreenOptionsMessage, preferredBitDepth) == 4, "");
static_assert(offsetof(PlayerSetFullScreenOptionsMessage, desiredWidth) == 6, "");
static_assert(offsetof(PlayerSetFullScreenOptionsMessage, desiredHeight) == 8, "");
static_assert(sizeof(PlayerGetCurrentTrackCoverArtMessage) == 8, "");
static_assert(offsetof(PlayerGetCurrentTrackCoverArtMessage, coverArtFormat) == 4, "");

// The 12 header bytes plus the 112 of the registration record, the largest member.
static_assert(sizeof(PlayerMessageInfo) == 124, "player message");
static_assert(offsetof(PlayerMessageInfo, messageMinorVersion) == 4, "");
static_assert(offsetof(PlayerMessageInfo, messageInfoSize) == 8, "");
static_assert(offsetof(PlayerMessageInfo, u) == 12, "");

static_assert(sizeof(PluginInitMessage) == 24, "entry init");
static_assert(offsetof(PluginInitMessage, minorVersion) == 4, "");
static_assert(offsetof(PluginInitMessage, appCookie) == 8, "");
static_assert(offsetof(PluginInitMessage, appProc) == 12, "");
static_assert(offsetof(PluginInitMessage, options) == 16, "");
static_assert(offsetof(PluginInitMessage, refCon) == 20, "");

#endif

// Without pointers: the same on both architectures.
static_assert(sizeof(RenderVisualData) == 2050, "render data");
static_assert(offsetof(RenderVisualData, waveformData) == 1, "");
static_assert(offsetof(RenderVisualData, numSpectrumChannels) == 1025, "");
static_assert(offsetof(RenderVisualData, spectrumData) == 1026, "");

// A compiler with a 4-byte wchar_t would double each text field and move everything behind it; the
// build stops here instead.
static_assert(sizeof(wchar_t) == 2 && sizeof(ITUniStr255) == 512, "UTF-16 text fields");
// The last three fields are pinned to bytes 1, 2 and 3, which leaves byte 0 for the major version.
// Code that packs a version must fill the fields in this order.
static_assert(sizeof(NumVersion) == 4 && offsetof(NumVersion, minorAndBugRev) == 1 &&
              offsetof(NumVersion, stage) == 2 && offsetof(NumVersion, nonRelRev) == 3, "");
// Two leading words (8), eight texts of 512 (to 4104), 56 bytes of numbers (to 4160), composer (to
// 4672) and 20 closing bytes give 4692. A field put in the middle would shift all later ones away
// from where the player writes them.
static_assert(sizeof(ITTrackInfo) == 4692, "track record");
static_assert(offsetof(ITTrackInfo, recordLength) == 4, "");
static_assert(offsetof(ITTrackInfo, name) == 8, "");
static_assert(offsetof(ITTrackInfo, fileName) == 520, "");
static_assert(offsetof(ITTrackInfo, artist) == 1032, "");
static_assert(offsetof(ITTrackInfo, album) == 1544, "");
static_assert(offsetof(ITTrackInfo, genre) == 2056, "");
static_assert(offsetof(ITTrackInfo, kind) == 2568, "");
static_assert(offsetof(ITTrackInfo, eqPresetName) == 3080, "");
static_assert(offsetof(ITTrackInfo, comments) == 3592, "");
static_assert(offsetof(ITTrackInfo, trackNumber) == 4104, "");
static_assert(offsetof(ITTrackInfo, numTracks) == 4108, "");
static_assert(offsetof(ITTrackInfo, year) == 4112, "");
static_assert(offsetof(ITTrackInfo, soundVolumeAdjustment) == 4114, "");
static_assert(offsetof(ITTrackInfo, totalTimeInMS) == 4116, "");
static_assert(offsetof(ITTrackInfo, startTimeInMS) == 4120, "");
static_assert(offsetof(ITTrackInfo, stopTimeInMS) == 4124, "");
static_assert(offsetof(ITTrackInfo, date) == 4128, "");
static_assert(offsetof(ITTrackInfo, sizeInBytes) == 4132, "");
static_assert(offsetof(ITTrackInfo, bitRate) == 4136, "");
static_assert(offsetof(ITTrackInfo, sampleRateFixed) == 4140, "");
static_assert(offsetof(ITTrackInfo, fileType) == 4144, "");
static_assert(offsetof(ITTrackInfo, fileCreator) == 4148, "");
static_assert(offsetof(ITTrackInfo, attributes) == 4152, "");
static_assert(offsetof(ITTrackInfo, validAttributes) == 4156, "");
static_assert(offsetof(ITTrackInfo, composer) == 4160, "");
static_assert(offsetof(ITTrackInfo, isCompilationTrack) == 4672, "");
static_assert(offsetof(ITTrackInfo, reservedBoolean) == 4673, "");
static_assert(offsetof(ITTrackInfo, userRating) == 4674, "");
static_assert(offsetof(ITTrackInfo, discNumber) == 4676, "");
static_assert(offsetof(ITTrackInfo, numDiscs) == 4678, "");
static_assert(offsetof(ITTrackInfo, playCount) == 4680, "");
static_assert(offsetof(ITTrackInfo, lastPlayDate) == 4684, "");
static_assert(offsetof(ITTrackInfo, beatsPerMinute) == 4688, "");
static_assert(offsetof(ITTrackInfo, reserved) == 4690, "");

// One 4-byte version and three texts of 512 bytes.
static_assert(sizeof(ITStreamInfo) == 1540, "stream record");
static_assert(offsetof(ITStreamInfo, streamTitle) == 4, "");
static_assert(offsetof(ITStreamInfo, streamURL) == 516, "");
static_assert(offsetof(ITStreamInfo, streamMessage) == 1028, "");

#if !defined(_WIN64)
// From here on the records contain pointers, so their numbers hold for 32-bit builds only.
static_assert(sizeof(SoundComponentData) == 28, "");

static_assert(sizeof(VisualPluginInitMessage) == 28, "visual init");
static_assert(offsetof(VisualPluginInitMessage, appVersion) == 8, "");
static_assert(offsetof(VisualPluginInitMessage, appCookie) == 12, "");
static_assert(offsetof(VisualPluginInitMessage, appProc) == 16, "");
static_assert(offsetof(VisualPluginInitMessage, options) == 20, "");
static_assert(offsetof(VisualPluginInitMessage, refCon) == 24, "");

static_assert(sizeof(VisualPluginShowWindowMessage) == 16, "show/set window");
static_assert(offsetof(VisualPluginShowWindowMessage, drawRect) == 4, "");
static_assert(offsetof(VisualPluginShowWindowMessage, options) == 12, "");

// The sound format lies inside the record by value: 16 bytes before it, 28 of its own and two
// pointers after it make 52.
static_assert(sizeof(VisualPluginPlayMessage) == 52, "play");
static_assert(offsetof(VisualPluginPlayMessage, volume) == 8, "");
static_assert(offsetof(VisualPluginPlayMessage, bitRate) == 12, "");
static_assert(offsetof(VisualPluginPlayMessage, soundFormat) == 16, "");
static_assert(offsetof(VisualPluginPlayMessage, trackInfoUnicode) == 44, "");
static_assert(offsetof(VisualPluginPlayMessage, streamInfoUnicode) == 48, "");

static_assert(sizeof(VisualPluginChangeTrackMessage) == 16, "change track");
static_assert(offsetof(VisualPluginChangeTrackMessage, trackInfoUnicode) == 8, "");
static_assert(offsetof(VisualPluginChangeTrackMessage, streamInfoUnicode) == 12, "");

static_assert(sizeof(VisualPluginRenderMessage) == 8, "render");
static_assert(offsetof(VisualPluginRenderMessage, timeStampID) == 4, "");
static_assert(sizeof(VisualPluginEventMessage) == 4, "event");
// Holds as long as the play record is the largest member. A bigger record added to the union makes
// this fail and shows that the size of the whole message has changed.
static_assert(sizeof(VisualPluginMessageInfo) == sizeof(VisualPluginPlayMessage), "union of the visual records");
#endif
