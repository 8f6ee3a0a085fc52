// The newer message set: its registration ("regv") and its visual message handler, which
// drives the same iPlugin as the 10.5 handler. The view window is the port, pulses bring
// the sound and pace the frames, cover art comes as picture bytes.
#include <cstring>

#include "iPlugin.h"
#include "iPlugin_BFVisualAPI.h"
#include "iTunesPlayerOps.h"

namespace {

// This is only the rate asked for at registration. Once pulses arrive, each answer carries the
// rate PulseRate returns, which can replace this one.
const unsigned long kViewPulseRateHz = 60;

// The newer track and stream records begin with the 10.5 ones, which is all ChangeTrack
// reads (and of the track record never more than its recordLength).
const ITTrackInfo* CommonTrack(const it107::ITTrackInfo* inTrack)
{
    // A missing record stays null instead of becoming an address formed from a null pointer, so
    // ChangeTrack can still tell that there is none.
    return inTrack ? &inTrack->common : nullptr;
}

const ITStreamInfo* CommonStream(const it107::ITStreamInfo* inStream)
{
    return inStream ? &inStream->common : nullptr;
}

}  // namespace

bool iPluginSpeaksViews(unsigned long inMajorVersion, unsigned long inMinorVersion)
{
    // The minor number counts only when the major numbers are equal. With a threshold of 10.7,
    // 11.0 passes on its major number although 0 is below 7, 10.7 passes on the second test, and
    // 10.5 fails both.
    return inMajorVersion > it107::kMessageMajorVersion ||
           (inMajorVersion == it107::kMessageMajorVersion && inMinorVersion >= it107::kMessageMinorVersion);
}

// Fills the newer set's record and sends it. iPluginRegister takes a result of 0 as final and goes
// on to the 10.5 registration on anything else, so a failure here must come back as a nonzero
// status.
long iPluginRegisterView(const PluginInitMessage& inInit)
{
    it107::PlayerRegisterVisualPluginMessage reg;
    std::memset(&reg, 0, sizeof(reg));
    size_t nameLen = std::strlen(kiPluginName);
    // The name is counted, not terminated: element 0 holds the length and the characters follow.
    // "Polar Lights" gives 12 in name[0] and its letters in name[1] to name[12].
    reg.name[0] = (wchar_t)nameLen;
    for (size_t i = 0; i < nameLen; i++)
        reg.name[1 + i] = (wchar_t)(unsigned char)kiPluginName[i];   // the name is ASCII
    reg.options = kiPluginRegisterOptions;
    reg.creator = kiPluginCreator;
    reg.pluginVersion = kiPluginVersion;
    reg.handler = iPluginViewHandler;
    // The object is not passed here; the init message hands it over through its own refCon.
    reg.registerRefCon = nullptr;
    reg.pulseRateInHz = kViewPulseRateHz;
    reg.numWaveformChannels = 2;
    reg.numSpectrumChannels = 2;
    reg.minWidth = kiPluginMinWidth;
    reg.minHeight = kiPluginMinHeight;
    reg.maxWidth = 0;
    reg.maxHeight = 0;
    return PlayerRegisterVisualPlugin(inInit.appCookie, inInit.appProc, &reg);
}

// The order of the stages matters. Init comes first because it may arrive without an object; then
// a null object ends the call; then come the messages that need no record; only after that is a
// null record refused. A new message that reads ioMessageInfo belongs in the last switch.
long IT_CDECL iPluginViewHandler(unsigned long inMessage, it107::VisualPluginMessageInfo* ioMessageInfo,
                                 void* inRefCon)
{
    iPlugin* plugin = static_cast<iPlugin*>(inRefCon);

    if (inMessage == kVisualPluginInitMessage) {
        if (!ioMessageInfo)
            return kITParamErr;
        it107::VisualPluginInitMessage& msg = ioMessageInfo->u.initMessage;
        long status = 0;
        // The message set is handed over with the player's procedure, because later requests such
        // as full screen must be built in the layout this player speaks. On failure the result is
        // null, status goes back to the player and refCon is left unwritten.
        plugin = iPlugin::Initialize(plugin, msg.appCookie, reinterpret_cast<ITAppProcPtr>(msg.appProc),
                                     kITMessageSet107, &status);
        if (!plugin)
            return status;
        msg.refCon = plugin;
        return 0;
    }

    // Without an object nothing is done; this set has no event message to refuse.
    if (!plugin)
        return 0;

    // Every message but these few carries a record.
    switch (inMessage) {
        case kVisualPluginCleanupMessage:
            plugin->Close();
            return 0;
        case it107::kVisualPluginDeactivateMessage:
            plugin->DeactivateView();
            return 0;
        // Both messages lead to a fresh reading of the view's client rectangle, so no size is
        // taken from the message. Without a view ViewChanged returns before touching the port.
        case it107::kVisualPluginWindowChangedMessage:
        case it107::kVisualPluginFrameChangedMessage:
            plugin->ViewChanged();
            return 0;
        case it107::kVisualPluginDrawMessage:
            plugin->DrawNow();
            return 0;
        case kVisualPluginStopMessage:
            plugin->ForgetTrackInfo();
            plugin->SetPlayState(kBFPlayState_Stopped);
            return 0;
        // DisplayChanged forgets the stored display ID first, so the modes are detected again even
        // if the view is still on the same display.
        case it107::kVisualPluginDisplayChangedMessage:
            plugin->DisplayChanged();
            return 0;
        case kVisualPluginIdleMessage:
            // Idle messages of this set never draw; the pulses do.
            plugin->Idle(false);
            return 0;
        case kVisualPluginConfigureMessage:
        case kVisualPluginSetPositionMessage:
        case kVisualPluginDisableMessage:
        case kVisualPluginEnableMessage:
            return 0;
    }

    // A null record is a bad parameter only for messages known to need one; an unknown message is
    // reported as unimplemented with or without a record.
    if (!ioMessageInfo) {
        switch (inMessage) {
            case it107::kVisualPluginActivateMessage:
            case it107::kVisualPluginPulseMessage:
            case it107::kVisualPluginPlayMessage:
            case it107::kVisualPluginChangeTrackMessage:
            case it107::kVisualPluginCoverArtMessage:
                return kITParamErr;
        }
        return kITUnimpErr;
    }

    switch (inMessage) {
        case it107::kVisualPluginActivateMessage: {
            const it107::VisualPluginActivateMessage& msg = ioMessageInfo->u.activateMessage;
            // When this returns false the view is not taken up, yet the player still gets 0.
            if (!plugin->AttachEngine())
                return 0;
            plugin->ActivateView((HWND)msg.view, (msg.options & it107::kActivateFullScreen) != 0);
            return 0;
        }

        case it107::kVisualPluginPulseMessage: {
            // The reference is not const because the new pulse rate is written back into the
            // player's record below.
            it107::VisualPluginPulseMessage& msg = ioMessageInfo->u.pulseMessage;
            if (msg.renderData)
                plugin->RenderMyFrame(msg.renderData);
            else
                plugin->Idle(true);
            // The rate is worked out after the frame, from the engine's current frame delay: a
            // delay of 40 ms gives 2000 / 40 = 50 pulses a second, before the limits are applied.
            // Without an engine instance or a window output, the player's own value is written
            // back unchanged.
            msg.newPulseRateInHz = plugin->PulseRate(msg.newPulseRateInHz);
            return 0;
        }

        case it107::kVisualPluginPlayMessage: {
            const it107::VisualPluginPlayMessage& msg = ioMessageInfo->u.playMessage;
            plugin->SetPlayState(kBFPlayState_Playing);
            // The last argument is what separates a play message (true) from a change of track
            // while playing goes on (false).
            plugin->ChangeTrack(CommonTrack(msg.trackInfo), CommonStream(msg.streamInfo), true);
            plugin->RequestCoverArt();
            return 0;
        }

        case it107::kVisualPluginChangeTrackMessage: {
            const it107::VisualPluginChangeTrackMessage& msg = ioMessageInfo->u.changeTrackMessage;
            plugin->ChangeTrack(CommonTrack(msg.trackInfo), CommonStream(msg.streamInfo), false);
            plugin->RequestCoverArt();
            return 0;
        }

        case it107::kVisualPluginCoverArtMessage: {
            const it107::VisualPluginCoverArtMessage& msg = ioMessageInfo->u.coverArtMessage;
            // This is where the answer to RequestCoverArt arrives, as a message of its own and not
            // as a result of the request.
            plugin->TakeCoverArt(msg.coverArt, msg.coverArtSize);
            return 0;
        }
    }
    return kITUnimpErr;
}
