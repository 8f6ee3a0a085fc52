/*
 * Wraps each request in a player record, sends it through the application procedure and brings the
 * answer back. A public function fills a message, Request picks the record layout for the message
 * set, RequestAs adds the header and copies the message in and out, and Send makes the call. No
 * state is kept between calls, so the cookie, procedure and, where it can vary, the set are passed
 * in each time.
 */
#include "iTunesPlayerOps.h"

#include <cstring>

namespace {

// Without a procedure there is nobody to ask: report it as the player would a bad call.
template <class Info>
long Send(void* inAppCookie, ITAppProcPtr inAppProc, unsigned long inSelector, Info& ioInfo)
{
    if (!inAppProc)
        return kITParamErr;
    // Records of both sets travel through the 10.5 pointer type; the version and size in the
    // header describe the real layout. The record is a local of RequestAs, so it is valid only
    // during this call.
    return inAppProc(inAppCookie, inSelector, reinterpret_cast<PlayerMessageInfo*>(&ioInfo));
}

// One request as the player expects it: the record zeroed, the header of the set, the
// message in the union; what the player wrote into the message comes back in ioMessage.
template <class Info, class Message>
long RequestAs(void* inAppCookie, ITAppProcPtr inAppProc, unsigned long inMajor, unsigned long inMinor,
               unsigned long inSelector, Message& ioMessage)
{
    // Without this check a message larger than the union would be copied past the end of the
    // record.
    static_assert(sizeof(Message) <= sizeof(Info::u), "the message fits the union");
    Info info;
    std::memset(&info, 0, sizeof(info));
    info.messageMajorVersion = inMajor;
    info.messageMinorVersion = inMinor;
    // The size is that of the whole record with its header, not of the message alone.
    info.messageInfoSize = sizeof(Info);
    // Union members share one starting address, so copying to the start of u fills the right
    // member without naming it.
    std::memcpy(&info.u, &ioMessage, sizeof(ioMessage));
    long status = Send(inAppCookie, inAppProc, inSelector, info);
    // The copy back is made whatever the status. If the call failed before anything was written,
    // the caller finds its own values again.
    std::memcpy(&ioMessage, &info.u, sizeof(ioMessage));
    return status;
}

template <class Message>
long Request(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, unsigned long inSelector,
             Message& ioMessage)
{
    // The same message struct is used for both sets; only the record around it and the version
    // numbers change.
    if (inSet == kITMessageSet107)
        return RequestAs<it107::PlayerMessageInfo>(inAppCookie, inAppProc, it107::kMessageMajorVersion,
                                                   it107::kMessageMinorVersion, inSelector, ioMessage);
    return RequestAs<PlayerMessageInfo>(inAppCookie, inAppProc, kITMessageMajorVersion, kITMessageMinorVersion,
                                        inSelector, ioMessage);
}

// "rart" carries no message.
struct NoMessage {
    // The single zero byte lets this request use the same template. It lands in a union that is
    // already zero, so the player sees an empty message.
    unsigned char unused;
};

}  // namespace

long PlayerRegisterVisualPlugin(void* inAppCookie, ITAppProcPtr inAppProc,
                                const PlayerRegisterVisualPluginMessage* inInfo)
{
    // A local copy is needed because Request writes the answer back into its message, while inInfo
    // is const. A null inInfo sends an all-zero record.
    PlayerRegisterVisualPluginMessage msg;
    std::memset(&msg, 0, sizeof(msg));
    if (inInfo)
        msg = *inInfo;
    return Request(inAppCookie, inAppProc, kITMessageSet105, kPlayerRegisterVisualPluginMessage, msg);
}

long PlayerRegisterVisualPlugin(void* inAppCookie, ITAppProcPtr inAppProc,
                                const it107::PlayerRegisterVisualPluginMessage* inInfo)
{
    it107::PlayerRegisterVisualPluginMessage msg;
    std::memset(&msg, 0, sizeof(msg));
    if (inInfo)
        msg = *inInfo;
    // The newer layout is fixed here, since this record exists only in that set.
    return RequestAs<it107::PlayerMessageInfo>(inAppCookie, inAppProc, it107::kMessageMajorVersion,
                                               it107::kMessageMinorVersion, it107::kPlayerRegisterVisualPluginMessage,
                                               msg);
}

long PlayerSetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, const void* inDataPtr,
                         unsigned long inDataSize)
{
    PlayerSetPluginDataMessage msg;
    std::memset(&msg, 0, sizeof(msg));
    // The cast only fits the message's non-const field; nothing in this function writes through
    // the pointer.
    msg.dataPtr = const_cast<void*>(inDataPtr);
    msg.dataSize = inDataSize;
    return Request(inAppCookie, inAppProc, inSet, kPlayerSetPluginDataMessage, msg);
}

long PlayerGetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, void* inDataPtr,
                         unsigned long inDataBufferSize, unsigned long* outDataSize)
{
    PlayerGetPluginDataMessage msg;
    std::memset(&msg, 0, sizeof(msg));
    msg.dataPtr = inDataPtr;
    msg.dataBufferSize = inDataBufferSize;
    long status = Request(inAppCookie, inAppProc, inSet, kPlayerGetPluginDataMessage, msg);
    // The size is set on failure too, and is 0 if the player wrote none, so callers should look at
    // the status first.
    if (outDataSize)
        *outDataSize = msg.dataSize;
    return status;
}

long PlayerGetCurrentTrackCoverArt(void* inAppCookie, ITAppProcPtr inAppProc, Handle* outCoverArt,
                                   ITOSType* outCoverArtFormat)
{
    PlayerGetCurrentTrackCoverArtMessage msg;
    std::memset(&msg, 0, sizeof(msg));
    long status = Request(inAppCookie, inAppProc, kITMessageSet105, kPlayerGetCurrentTrackCoverArtMessage, msg);
    // Both results start from a zeroed message: if the player supplies nothing, the caller gets a
    // null handle and a format of 0.
    if (outCoverArt)
        *outCoverArt = msg.coverArt;
    if (outCoverArtFormat)
        *outCoverArtFormat = msg.coverArtFormat;
    return status;
}

long PlayerRequestCurrentTrackCoverArt(void* inAppCookie, ITAppProcPtr inAppProc)
{
    NoMessage msg = {0};
    // The status covers only the request itself, not whether a picture will follow.
    return Request(inAppCookie, inAppProc, kITMessageSet107, it107::kPlayerRequestCurrentTrackCoverArtMessage, msg);
}

long PlayerSetFullScreenOptions(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet,
                                short inMinBitDepth, short inMaxBitDepth, short inPreferredBitDepth,
                                short inDesiredWidth, short inDesiredHeight)
{
    PlayerSetFullScreenOptionsMessage msg;
    // SetFullscreenRes passes one depth as both minimum and preferred, with 32 as the maximum: a
    // setting of 16 goes out as 16, 32 and 16.
    msg.minBitDepth = inMinBitDepth;
    msg.maxBitDepth = inMaxBitDepth;
    msg.preferredBitDepth = inPreferredBitDepth;
    msg.desiredWidth = inDesiredWidth;
    msg.desiredHeight = inDesiredHeight;
    return Request(inAppCookie, inAppProc, inSet, kPlayerSetFullScreenOptionsMessage, msg);
}

long PlayerSetFullScreen(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, bool inFullScreen)
{
    PlayerSetFullScreenMessage msg;
    // Only the on or off flag is sent; the mode to use travels separately through
    // PlayerSetFullScreenOptions.
    msg.fullScreen = inFullScreen ? 1 : 0;
    return Request(inAppCookie, inAppProc, inSet, kPlayerSetFullScreenMessage, msg);
}
