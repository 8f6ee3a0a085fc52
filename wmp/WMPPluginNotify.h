// Tells running players that the set of plug-ins changed: the registered window message
// "WMPlayer_PluginAddRemove" posted to every top-level window after each registration
// and unregistration, whatever their result. Posting waits for no window.
#pragma once

class WMPPluginNotify {
public:
    static void Post();
};
