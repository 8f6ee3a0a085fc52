// iPlugin: the steps of the visual messages that both message sets take alike: "init",
// the idle work and "clr ".
#include "iPlugin.h"

#include <cstring>

#include "iPlugin_BFVisualAPI.h"
#include "iTunesPlayerOps.h"

namespace {

const long kIdleReleaseSecs = 20;

}  // namespace

iPlugin* iPlugin::Initialize(iPlugin* inPlugin, void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet,
                             long* outStatus)
{
    iPlugin* plugin = inPlugin ? inPlugin : new iPlugin();
    if (!plugin) {
        *outStatus = kITMemFullErr;
        return nullptr;
    }
    *outStatus = plugin->Start(inAppCookie, inAppProc, inSet);
    if (*outStatus == 0)
        return plugin;
    // The player keeps no reference after a failure: what we made would leak.
    if (!inPlugin)
        delete plugin;
    return nullptr;
}

bool iPlugin::AttachEngine()
{
    if (mAPI)
        return true;
    if (mEngineSession.StartSessionFromEngineName(kBFEngineName) != 0)
        return false;
    SpecifyEngine(mEngineSession.mAPI);
    return true;
}

long iPlugin::Start(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet)
{
    mAppCookie = inAppCookie;
    mAppProc = inAppProc;
    mMessageSet = inSet;

    // The stored settings count only when they are whole, marked and plausible.
    std::memset(&mPrefs, 0, sizeof(mPrefs));
    unsigned long size = 0;
    long status = PlayerGetPluginData(mAppCookie, mAppProc, mMessageSet, &mPrefs, sizeof(mPrefs), &size);
    if (status != 0 || size != kiPluginPrefsSize || mPrefs.mSize != kiPluginPrefsSize ||
        mPrefs.mWidth < kiPluginMinPrefsDim || mPrefs.mHeight < kiPluginMinPrefsDim)
        std::memset(&mPrefs, 0, sizeof(mPrefs));

    SetFullscreenRes(mPrefs.mWidth, mPrefs.mHeight, mPrefs.mBitDepth);

    return AttachEngine() ? 0 : kITFileNotFound;
}

void iPlugin::Idle(bool inMayDraw)
{
    if (inMayDraw && GetPlayState() != kBFPlayState_Playing)
        RenderMyFrame(nullptr);
    CheckDisplay();
    if (NumSecsIdle() >= kIdleReleaseSecs)
        ReleaseInstance();
}

void iPlugin::Close()
{
    if (mPrefs.mSize == kiPluginPrefsSize)
        PlayerSetPluginData(mAppCookie, mAppProc, mMessageSet, &mPrefs, sizeof(mPrefs));
    delete this;
}
