/*
 * Posts a registered message to top-level windows, or nothing when registering its name fails.
 */
#include "WMPPluginNotify.h"

#include <windows.h>

void WMPPluginNotify::Post()
{
    UINT msg = RegisterWindowMessageW(L"WMPlayer_PluginAddRemove");
    if (msg != 0)
        PostMessageW(HWND_BROADCAST, msg, 0, 0);
}
