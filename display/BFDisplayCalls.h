// The few Windows entry points the display utilities reach through a table, so that a
// test can stand in for the platform: a fixed list of display modes, or a USER32
// without the multi-monitor functions. Everything else is called directly.
#pragma once

#include <windows.h>

struct BFDisplayCalls {
    // Looks up the multi-monitor functions in USER32 and DirectDraw's enumerator.
    FARPROC (WINAPI* mGetProcAddress)(HMODULE inModule, LPCSTR inName);
    BOOL (WINAPI* mEnumDisplaySettingsA)(LPCSTR inDevice, DWORD inModeNum, DEVMODEA* ioMode);
};

// Holds the real Windows functions; tests replace entries and put them back.
extern BFDisplayCalls gBFDisplayCalls;
