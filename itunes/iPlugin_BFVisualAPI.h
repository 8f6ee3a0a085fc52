// The plug-in's face towards the player: the one export, the registration of the
// visualizer "Polar Lights" and the visual message handler that drives one iPlugin.
#pragma once

#include "iTunesVisualAPI.h"
#include "iTunesVisualAPI107.h"

// The name the visualizer is registered with in the player.
extern const char kiPluginName[];
// What both registrations tell the player about us.
extern const ITOSType kiPluginCreator;
extern const NumVersion kiPluginVersion;
constexpr unsigned long kiPluginRegisterOptions = 8;   // wants idle messages
constexpr short kiPluginMinWidth = 200;
constexpr short kiPluginMinHeight = 100;

extern "C" {
// The only export. "init" registers the visualizer, "clr " runs the shutdown registry.
__declspec(dllexport) long IT_CDECL iTunesPluginMain(unsigned long inMessage, PluginMessageInfo* ioMessageInfo,
                                                     void* inRefCon);
}

// Builds the registration record and sends it to the player; its status is the result.
long iPluginRegister(PluginMessageInfo* inMessageInfo);

// The visual message handler registered with the player; inRefCon is the iPlugin.
long IT_CDECL iPluginHandler(unsigned long inMessage, VisualPluginMessageInfo* ioMessageInfo, void* inRefCon);

// Whether a player of this version speaks the newer message set (10.7 and later).
bool iPluginSpeaksViews(unsigned long inMajorVersion, unsigned long inMinorVersion);
// "regv": registers the newer set's handler; the player's status is the result.
long iPluginRegisterView(const PluginInitMessage& inInit);

// The newer set's visual message handler; inRefCon is the iPlugin.
long IT_CDECL iPluginViewHandler(unsigned long inMessage, it107::VisualPluginMessageInfo* ioMessageInfo,
                                 void* inRefCon);
