// The library's own entry: the last chance to let go of the player's window when the
// player unloads the plug-in without either "clr " message.
#include <windows.h>

#include "iPlugin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD inReason, LPVOID inReserved)
{
    // A null inReserved is FreeLibrary: the process goes on and the port window would
    // next dispatch into unmapped code. At process exit no window sees a message again.
    if (inReason == DLL_PROCESS_DETACH && inReserved == nullptr)
        iPlugin::GiveBackPortWindow();
    return TRUE;
}
