// The requests the plug-in makes of the player, each one call of the player's application
// procedure with a zeroed PlayerMessageInfo in the layout of the message set the player
// speaks. Used by the entry point (registration) and by iPlugin (settings, cover art,
// full screen).
#pragma once

#include "iTunesVisualAPI.h"
#include "iTunesVisualAPI107.h"

// Which visual message set a player was registered with: 10.5 ("rvis", ports, "vrnd") or
// the newer one ("regv", views, pulses).
enum ITMessageSet {
    kITMessageSet105,
    kITMessageSet107
};

// "rvis": registers a visual plug-in; the player's status is returned unchanged.
long PlayerRegisterVisualPlugin(void* inAppCookie, ITAppProcPtr inAppProc,
                                const PlayerRegisterVisualPluginMessage* inInfo);
// "regv": the same in the newer set.
long PlayerRegisterVisualPlugin(void* inAppCookie, ITAppProcPtr inAppProc,
                                const it107::PlayerRegisterVisualPluginMessage* inInfo);
// "sprf": the player keeps inDataSize bytes for the plug-in across runs.
long PlayerSetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, const void* inDataPtr,
                         unsigned long inDataSize);
// "gprf": the stored bytes into inDataPtr; outDataSize (optional) gets how many.
long PlayerGetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, void* inDataPtr,
                         unsigned long inDataBufferSize, unsigned long* outDataSize);
// "covr" (10.5): the current track's cover art as a handle the caller then owns.
long PlayerGetCurrentTrackCoverArt(void* inAppCookie, ITAppProcPtr inAppProc, Handle* outCoverArt,
                                   ITOSType* outCoverArtFormat);
// "rart" (newer set): asks for the current track's cover art, which comes later as "Vart".
long PlayerRequestCurrentTrackCoverArt(void* inAppCookie, ITAppProcPtr inAppProc);
// "sfop": the full-screen mode the player should use.
long PlayerSetFullScreenOptions(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet,
                                short inMinBitDepth, short inMaxBitDepth, short inPreferredBitDepth,
                                short inDesiredWidth, short inDesiredHeight);
// "sful": asks the player to enter (true) or leave full screen.
long PlayerSetFullScreen(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet, bool inFullScreen);
