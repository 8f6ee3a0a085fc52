/*
 * Takes the player's plug-in messages, registers the visualizer and turns the 10.5 visual messages
 * into calls on one iPlugin. Init leads to iPluginRegister, and whichever registration the player
 * accepts decides which handler receives the visual messages. The 10.5 handler gets its object
 * from iPlugin::Initialize at visual init and stores it as the player's reference value, which
 * comes back as inRefCon on later calls. Plug-in cleanup gives the window back and ends the engine
 * before it releases the media library and the shutdown objects.
 */
#include "iPlugin_BFVisualAPI.h"

#include <cstring>

#include "BFQuickTime.h"
#include "BFShutdown.h"
#include "iPlugin.h"
#include "iTunesPlayerOps.h"

const char kiPluginName[] = "Polar Lights";
const ITOSType kiPluginCreator = ITFourCC("hook");
const NumVersion kiPluginVersion = {1, 0, 0x80, 0};

namespace {

const unsigned long kInitOptions = 2;

}  // namespace

long IT_CDECL iTunesPluginMain(unsigned long inMessage, PluginMessageInfo* ioMessageInfo, void* /*inRefCon*/)
{
    switch (inMessage) {
        case kPluginInitMessage:
            return iPluginRegister(ioMessageInfo);
        case kPluginCleanupMessage:
            // A player that never sent the visual "clr " would leave its port window
            // running our procedure, and the engine an instance calling back into us,
            // after the library is gone. The object itself stays: the player may still
            // hold it as its reference value.
            iPlugin::GiveBackPortWindow();
            // The object can be missing here, so the engine is ended only when there is one.
            if (iPlugin::sPlugin)
                iPlugin::sPlugin->EndEngine();
            // The media library was loaded for us; a player that loads and frees the
            // plug-in again and again would otherwise keep one more reference each time.
            BFQuickTime::Release();
            BFDeleteShutdownObjects();
            return 0;
        default:
            return kITUnimpErr;
    }
}

// The init message supplies both the player's version, which decides what is offered, and the
// cookie and procedure through which the registration is sent. The result is 0 or the player's
// status for the 10.5 record; a refusal of the newer one is not reported.
long iPluginRegister(PluginMessageInfo* inMessageInfo)
{
    if (!inMessageInfo)
        return kITParamErr;

    const PluginInitMessage& init = inMessageInfo->u.initMessage;
    // A player of the newer set is offered it first; one that refuses it gets the 10.5
    // registration, as every older player does.
    if (iPluginSpeaksViews(init.majorVersion, init.minorVersion) && iPluginRegisterView(init) == 0)
        return 0;

    PlayerRegisterVisualPluginMessage reg;
    std::memset(&reg, 0, sizeof(reg));
    size_t nameLen = std::strlen(kiPluginName);
    // Here the counted name is made of bytes: 12 in name[0], then the 12 characters. The
    // terminator is not copied, and the rest of the field keeps the zeros from memset.
    reg.name[0] = (unsigned char)nameLen;
    std::memcpy(reg.name + 1, kiPluginName, nameLen);
    reg.options = kiPluginRegisterOptions;
    reg.creator = kiPluginCreator;
    reg.pluginVersion = kiPluginVersion;
    reg.handler = iPluginHandler;
    reg.registerRefCon = nullptr;
    reg.timeBetweenDataInMS = 0xFFFFFFFF;
    reg.numWaveformChannels = 2;
    reg.numSpectrumChannels = 2;
    reg.minWidth = kiPluginMinWidth;
    reg.minHeight = kiPluginMinHeight;
    reg.maxWidth = 32767;
    reg.maxHeight = 32767;
    reg.minFullScreenBitDepth = 8;
    reg.maxFullScreenBitDepth = 32;
    reg.windowAlignmentInBytes = 0;

    // The type of the record picks the overload, and with it the selector and layout of the 10.5
    // set.
    return PlayerRegisterVisualPlugin(init.appCookie, init.appProc, &reg);
}

long IT_CDECL iPluginHandler(unsigned long inMessage, VisualPluginMessageInfo* ioMessageInfo, void* inRefCon)
{
    iPlugin* plugin = static_cast<iPlugin*>(inRefCon);

    if (inMessage == kVisualPluginInitMessage) {
        if (!ioMessageInfo)
            return kITParamErr;
        VisualPluginInitMessage& msg = ioMessageInfo->u.initMessage;
        long status = 0;
        // An object the player already holds is passed in as well, so Initialize sees it. The set
        // given here decides the layout of later requests such as full screen.
        plugin = iPlugin::Initialize(plugin, msg.appCookie, msg.appProc, kITMessageSet105, &status);
        if (!plugin)
            return status;
        msg.refCon = plugin;
        msg.options = kInitOptions;
        return 0;
    }

    // An event without an object is reported as unhandled, which leaves it to the player; other
    // messages count as done.
    if (!plugin)
        return inMessage == kVisualPluginEventMessage ? kITUnimpErr : 0;

    switch (inMessage) {
        case kVisualPluginCleanupMessage:
            plugin->Close();
            return 0;

        case kVisualPluginShowWindowMessage:
            // The record is checked before the engine is attached, so a show message without one
            // changes nothing.
            if (!ioMessageInfo)
                return kITParamErr;
            if (!plugin->AttachEngine())
                return 0;
            // fall through
        case kVisualPluginSetWindowMessage: {
            if (!ioMessageInfo)
                return kITParamErr;
            // Show and set-window are both read through the show message's member, so the two must
            // keep port, drawRect and options at the same places.
            const VisualPluginShowWindowMessage& msg = ioMessageInfo->u.showWindowMessage;
            // Only the lowest option bit means full screen: options of 1 or 3 give true, 2 gives
            // false.
            plugin->ChangeVisualPort(msg.port, &msg.drawRect, (msg.options & 1) != 0);
            return 0;
        }

        case kVisualPluginHideWindowMessage:
            // Hiding does not take our window procedure out. That happens when another port
            // arrives, when the window is destroyed or at cleanup.
            plugin->StopOutput();
            return 0;

        case kVisualPluginPlayMessage:
            plugin->SetPlayState(kBFPlayState_Playing);
            // The play state has already changed by now, so a play message without a record still
            // counts as playing but leaves the track alone.
            if (ioMessageInfo)
                plugin->ChangeTrack(ioMessageInfo->u.playMessage.trackInfoUnicode,
                                    ioMessageInfo->u.playMessage.streamInfoUnicode, true);
            return 0;

        case kVisualPluginChangeTrackMessage:
            if (ioMessageInfo)
                plugin->ChangeTrack(ioMessageInfo->u.changeTrackMessage.trackInfoUnicode,
                                    ioMessageInfo->u.changeTrackMessage.streamInfoUnicode, false);
            return 0;

        case kVisualPluginPauseMessage:
            plugin->SetPlayState(kBFPlayState_Paused);
            return 0;

        case kVisualPluginUnpauseMessage:
            plugin->SetPlayState(kBFPlayState_Playing);
            return 0;

        case kVisualPluginStopMessage:
            plugin->ForgetTrackInfo();
            plugin->SetPlayState(kBFPlayState_Stopped);
            return 0;

        case kVisualPluginRenderMessage:
            // RenderMyFrame is called even without a record, and must then accept null data. The
            // newer handler calls it only when data is present.
            plugin->RenderMyFrame(ioMessageInfo ? ioMessageInfo->u.renderMessage.renderData : nullptr);
            return 0;

        case kVisualPluginIdleMessage:
            // This set has no pulses, so its idle messages pass true, where the newer handler's
            // idle messages pass false.
            plugin->Idle(true);
            return 0;

        case kVisualPluginUpdateMessage:
            plugin->Refresh();
            return 0;

        case kVisualPluginEventMessage:
            if (!ioMessageInfo || !ioMessageInfo->u.eventMessage.event)
                return kITUnimpErr;
            // Zero tells the player the event was used up; the error lets it handle the event
            // itself.
            return plugin->HandleEvent(*ioMessageInfo->u.eventMessage.event) ? 0 : kITUnimpErr;

        case kVisualPluginConfigureMessage:
        case kVisualPluginSetPositionMessage:
        case kVisualPluginDisableMessage:
        case kVisualPluginEnableMessage:
            return 0;

        default:
            return kITUnimpErr;
    }
}
