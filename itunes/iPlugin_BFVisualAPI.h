// The plug-in's face towards the player: the one export, the registration of the
// visualizer "Polar Lights" and the visual message handler that drives one iPlugin.
#pragma once

#include "iTunesVisualAPI.h"

// The name the visualizer is registered with in the player.
extern const char kiPluginName[];

extern "C" {
// The only export. "init" registers the visualizer, "clr " runs the shutdown registry.
__declspec(dllexport) long IT_CDECL iTunesPluginMain(unsigned long inMessage, PluginMessageInfo* ioMessageInfo,
                                                     void* inRefCon);
}

// Builds the registration record and sends it to the player; its status is the result.
long iPluginRegister(PluginMessageInfo* inMessageInfo);

// The visual message handler registered with the player; inRefCon is the iPlugin.
long IT_CDECL iPluginHandler(unsigned long inMessage, VisualPluginMessageInfo* ioMessageInfo, void* inRefCon);
