// Which display a window is on, the display's size and device name, and the resolutions
// it offers. The iTunes plug-in uses these to choose its full-screen mode and to notice
// when its window moves to another display. Player user-interface thread only.
#pragma once

#include <windows.h>

#include "BFVisualAPI.h"  // BFPoint

class UtilStr;
class BFIntList;

class BFDisplayUtils {
public:
    // Display identifier (a monitor handle, or kBFPrimaryDisplayID where Windows has no
    // multi-monitor functions) of the display nearest the window's centre. A null or
    // dead window gives the primary display.
    static long GetDisplayID_Wind(HWND inWind);

    // The display's size in pixels (width in h, height in v); false and (0, 0) for an
    // identifier that names no display.
    static bool GetDisplayResolution(long inDispID, BFPoint* outSize);

    // The display device name of a monitor (the name EnumDisplaySettingsA takes) and its
    // DirectDraw GUID. Only works when the process has loaded DirectDraw; on failure
    // outName is emptied. outID and outName may be null.
    static bool HMonitorToDisplayNameAndGUID(void* inMonitor, GUID* outID, UtilStr* outName);

    // Replaces outResList by the display's resolutions (width << 16 | height) at the
    // colour depth (24 counts as 32), each once, sorted ascending.
    static void DetectDisplayModes(long inDispID, int inBitDepth, BFIntList* outResList);
};
