#include "iPlugin_BFVisualAPI.h"

#include <cstring>

#include "BFQuickTime.h"
#include "BFShutdown.h"
#include "iPlugin.h"
#include "iTunesPlayerOps.h"

const char kiPluginName[] = "Polar Lights";

namespace {

const ITOSType kCreator = ITFourCC("hook");
const unsigned long kRegisterOptions = 8;
const unsigned long kInitOptions = 2;
const long kIdleReleaseSecs = 20;

// Gives the plug-in the engine's table, starting the engine session when it has none.
bool AttachEngine(iPlugin* ioPlugin)
{
    if (ioPlugin->mAPI)
        return true;
    if (ioPlugin->mEngineSession.StartSessionFromEngineName(kBFEngineName) != 0)
        return false;
    ioPlugin->SpecifyEngine(ioPlugin->mEngineSession.mAPI);
    return true;
}

// The visual "init" after the plug-in object exists: the stored settings (kept only when
// whole and plausible), the full-screen options they ask for, then the engine session.
long InitPlugin(iPlugin* ioPlugin, VisualPluginInitMessage& ioMsg)
{
    ioPlugin->mAppCookie = ioMsg.appCookie;
    ioPlugin->mAppProc = ioMsg.appProc;

    // The stored settings count only when they are whole, marked and plausible.
    iPluginPrefs& prefs = ioPlugin->mPrefs;
    std::memset(&prefs, 0, sizeof(prefs));
    unsigned long size = 0;
    long status = PlayerGetPluginData(ioMsg.appCookie, ioMsg.appProc, &prefs, sizeof(prefs), &size);
    if (status != 0 || size != kiPluginPrefsSize || prefs.mSize != kiPluginPrefsSize ||
        prefs.mWidth < kiPluginMinPrefsDim || prefs.mHeight < kiPluginMinPrefsDim)
        std::memset(&prefs, 0, sizeof(prefs));

    ioPlugin->SetFullscreenRes(prefs.mWidth, prefs.mHeight, prefs.mBitDepth);

    if (!AttachEngine(ioPlugin))
        return kITFileNotFound;

    ioMsg.refCon = ioPlugin;
    ioMsg.options = kInitOptions;
    return 0;
}

void Idle(iPlugin* ioPlugin)
{
    if (ioPlugin->GetPlayState() != kBFPlayState_Playing)
        ioPlugin->RenderMyFrame(nullptr);
    ioPlugin->CheckDisplay();
    if (ioPlugin->NumSecsIdle() >= kIdleReleaseSecs)
        ioPlugin->ReleaseInstance();
}

void Cleanup(iPlugin* ioPlugin)
{
    if (ioPlugin->mPrefs.mSize == kiPluginPrefsSize)
        PlayerSetPluginData(ioPlugin->mAppCookie, ioPlugin->mAppProc, &ioPlugin->mPrefs,
                            sizeof(ioPlugin->mPrefs));
    delete ioPlugin;
}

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

long iPluginRegister(PluginMessageInfo* inMessageInfo)
{
    if (!inMessageInfo)
        return kITParamErr;

    PlayerRegisterVisualPluginMessage reg;
    std::memset(&reg, 0, sizeof(reg));
    size_t nameLen = std::strlen(kiPluginName);
    reg.name[0] = (unsigned char)nameLen;
    std::memcpy(reg.name + 1, kiPluginName, nameLen);
    reg.options = kRegisterOptions;
    reg.creator = kCreator;
    reg.pluginVersion.majorRev = 1;
    reg.pluginVersion.minorAndBugRev = 0;
    reg.pluginVersion.stage = 0x80;
    reg.pluginVersion.nonRelRev = 0;
    reg.handler = iPluginHandler;
    reg.registerRefCon = nullptr;
    reg.timeBetweenDataInMS = 0xFFFFFFFF;
    reg.numWaveformChannels = 2;
    reg.numSpectrumChannels = 2;
    reg.minWidth = 200;
    reg.minHeight = 100;
    reg.maxWidth = 32767;
    reg.maxHeight = 32767;
    reg.minFullScreenBitDepth = 8;
    reg.maxFullScreenBitDepth = 32;
    reg.windowAlignmentInBytes = 0;

    const PluginInitMessage& init = inMessageInfo->u.initMessage;
    return PlayerRegisterVisualPlugin(init.appCookie, init.appProc, &reg);
}

long IT_CDECL iPluginHandler(unsigned long inMessage, VisualPluginMessageInfo* ioMessageInfo, void* inRefCon)
{
    iPlugin* plugin = static_cast<iPlugin*>(inRefCon);

    if (inMessage == kVisualPluginInitMessage) {
        if (!ioMessageInfo)
            return kITParamErr;
        bool made = false;
        if (!plugin) {
            plugin = new iPlugin();
            if (!plugin)
                return kITMemFullErr;
            made = true;
        }
        long status = InitPlugin(plugin, ioMessageInfo->u.initMessage);
        // The player keeps no reference after a failure: what we made would leak.
        if (status != 0 && made)
            delete plugin;
        return status;
    }

    if (!plugin)
        return inMessage == kVisualPluginEventMessage ? kITUnimpErr : 0;

    switch (inMessage) {
        case kVisualPluginCleanupMessage:
            Cleanup(plugin);
            return 0;

        case kVisualPluginShowWindowMessage:
            if (!ioMessageInfo)
                return kITParamErr;
            if (!AttachEngine(plugin))
                return 0;
            // fall through
        case kVisualPluginSetWindowMessage: {
            if (!ioMessageInfo)
                return kITParamErr;
            const VisualPluginShowWindowMessage& msg = ioMessageInfo->u.showWindowMessage;
            plugin->ChangeVisualPort(msg.port, &msg.drawRect, (msg.options & 1) != 0);
            return 0;
        }

        case kVisualPluginHideWindowMessage:
            plugin->StopOutput();
            return 0;

        case kVisualPluginPlayMessage:
            plugin->SetPlayState(kBFPlayState_Playing);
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
            plugin->RenderMyFrame(ioMessageInfo ? ioMessageInfo->u.renderMessage.renderData : nullptr);
            return 0;

        case kVisualPluginIdleMessage:
            Idle(plugin);
            return 0;

        case kVisualPluginUpdateMessage:
            plugin->Refresh();
            return 0;

        case kVisualPluginEventMessage:
            if (!ioMessageInfo || !ioMessageInfo->u.eventMessage.event)
                return kITUnimpErr;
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
