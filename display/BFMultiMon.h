// The multi-monitor functions of USER32, looked up once at run time so the plug-in also
// loads where they do not exist; there one fixed identifier stands for the only display.
// Used by BFDisplayUtils; everything runs on the player's user-interface thread.
#pragma once

#include <windows.h>

// The display identifier of the primary (only) display when USER32 lacks the functions.
const long kBFPrimaryDisplayID = 0x12340042;

typedef HMONITOR (WINAPI* BFMonitorFromWindowProc)(HWND, DWORD);
typedef HMONITOR (WINAPI* BFMonitorFromPointProc)(POINT, DWORD);
typedef BOOL (WINAPI* BFGetMonitorInfoProc)(HMONITOR, LPMONITORINFO);

// Null until InitMultipleMonitorStubs found every multi-monitor function.
extern BFMonitorFromWindowProc g_pfnMonitorFromWindow;
extern BFMonitorFromPointProc g_pfnMonitorFromPoint;
extern BFGetMonitorInfoProc g_pfnGetMonitorInfo;
// Set once the lookup has been made; a test clears it to have the lookup made again.
extern bool g_fMultiMonInitDone;

// Nonzero when USER32 has all seven multi-monitor functions. Looks them up on first call.
int InitMultipleMonitorStubs();

// GetMonitorInfoA where it exists; otherwise answers for kBFPrimaryDisplayID alone
// (screen size, work area, primary flag, device name "DISPLAY" in a MONITORINFOEXA).
// Nonzero on success.
int xGetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpMonitorInfo);
