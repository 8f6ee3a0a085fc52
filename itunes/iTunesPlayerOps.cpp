#include "iTunesPlayerOps.h"

#include <cstring>

namespace {

// A request record as the player expects it: zeroed, then the 10.5 header.
void PrepareMessage(PlayerMessageInfo& outInfo)
{
    std::memset(&outInfo, 0, sizeof(outInfo));
    outInfo.messageMajorVersion = kITMessageMajorVersion;
    outInfo.messageMinorVersion = kITMessageMinorVersion;
    outInfo.messageInfoSize = sizeof(PlayerMessageInfo);
}

// Without a procedure there is nobody to ask: report it as the player would a bad call.
long Send(void* inAppCookie, ITAppProcPtr inAppProc, unsigned long inSelector, PlayerMessageInfo& ioInfo)
{
    if (!inAppProc)
        return kITParamErr;
    return inAppProc(inAppCookie, inSelector, &ioInfo);
}

}  // namespace

long PlayerRegisterVisualPlugin(void* inAppCookie, ITAppProcPtr inAppProc,
                                const PlayerRegisterVisualPluginMessage* inInfo)
{
    PlayerMessageInfo info;
    PrepareMessage(info);
    if (inInfo)
        info.u.registerVisualPluginMessage = *inInfo;
    return Send(inAppCookie, inAppProc, kPlayerRegisterVisualPluginMessage, info);
}

long PlayerSetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, const void* inDataPtr,
                         unsigned long inDataSize)
{
    PlayerMessageInfo info;
    PrepareMessage(info);
    info.u.setPluginDataMessage.dataPtr = const_cast<void*>(inDataPtr);
    info.u.setPluginDataMessage.dataSize = inDataSize;
    return Send(inAppCookie, inAppProc, kPlayerSetPluginDataMessage, info);
}

long PlayerGetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, void* inDataPtr,
                         unsigned long inDataBufferSize, unsigned long* outDataSize)
{
    PlayerMessageInfo info;
    PrepareMessage(info);
    info.u.getPluginDataMessage.dataPtr = inDataPtr;
    info.u.getPluginDataMessage.dataBufferSize = inDataBufferSize;
    long status = Send(inAppCookie, inAppProc, kPlayerGetPluginDataMessage, info);
    if (outDataSize)
        *outDataSize = info.u.getPluginDataMessage.dataSize;
    return status;
}

long PlayerGetCurrentTrackCoverArt(void* inAppCookie, ITAppProcPtr inAppProc, Handle* outCoverArt,
                                   ITOSType* outCoverArtFormat)
{
    PlayerMessageInfo info;
    PrepareMessage(info);
    long status = Send(inAppCookie, inAppProc, kPlayerGetCurrentTrackCoverArtMessage, info);
    if (outCoverArt)
        *outCoverArt = info.u.getCurrentTrackCoverArtMessage.coverArt;
    if (outCoverArtFormat)
        *outCoverArtFormat = info.u.getCurrentTrackCoverArtMessage.coverArtFormat;
    return status;
}

long PlayerSetFullScreenOptions(void* inAppCookie, ITAppProcPtr inAppProc, short inMinBitDepth,
                                short inMaxBitDepth, short inPreferredBitDepth, short inDesiredWidth,
                                short inDesiredHeight)
{
    PlayerMessageInfo info;
    PrepareMessage(info);
    PlayerSetFullScreenOptionsMessage& msg = info.u.setFullScreenOptionsMessage;
    msg.minBitDepth = inMinBitDepth;
    msg.maxBitDepth = inMaxBitDepth;
    msg.preferredBitDepth = inPreferredBitDepth;
    msg.desiredWidth = inDesiredWidth;
    msg.desiredHeight = inDesiredHeight;
    return Send(inAppCookie, inAppProc, kPlayerSetFullScreenOptionsMessage, info);
}

long PlayerSetFullScreen(void* inAppCookie, ITAppProcPtr inAppProc, bool inFullScreen)
{
    PlayerMessageInfo info;
    PrepareMessage(info);
    info.u.setFullScreenMessage.fullScreen = inFullScreen ? 1 : 0;
    return Send(inAppCookie, inAppProc, kPlayerSetFullScreenMessage, info);
}
