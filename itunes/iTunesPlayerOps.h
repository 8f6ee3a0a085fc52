// The six requests the plug-in makes of the player, each one call of the player's
// application procedure with a zeroed 10.5 PlayerMessageInfo. Used by the entry point
// (registration) and by iPlugin (settings, cover art, full screen).
#pragma once

#include "iTunesVisualAPI.h"

// "rvis": registers a visual plug-in; the player's status is returned unchanged.
long PlayerRegisterVisualPlugin(void* inAppCookie, ITAppProcPtr inAppProc,
                                const PlayerRegisterVisualPluginMessage* inInfo);
// "sprf": the player keeps inDataSize bytes for the plug-in across runs.
long PlayerSetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, const void* inDataPtr,
                         unsigned long inDataSize);
// "gprf": the stored bytes into inDataPtr; outDataSize (optional) gets how many.
long PlayerGetPluginData(void* inAppCookie, ITAppProcPtr inAppProc, void* inDataPtr,
                         unsigned long inDataBufferSize, unsigned long* outDataSize);
// "covr": the current track's cover art as a handle the caller then owns.
long PlayerGetCurrentTrackCoverArt(void* inAppCookie, ITAppProcPtr inAppProc, Handle* outCoverArt,
                                   ITOSType* outCoverArtFormat);
// "sfop": the full-screen mode the player should use.
long PlayerSetFullScreenOptions(void* inAppCookie, ITAppProcPtr inAppProc, short inMinBitDepth,
                                short inMaxBitDepth, short inPreferredBitDepth, short inDesiredWidth,
                                short inDesiredHeight);
// "sful": asks the player to enter (true) or leave full screen.
long PlayerSetFullScreen(void* inAppCookie, ITAppProcPtr inAppProc, bool inFullScreen);
