// Window helpers of the framework. GetWindowRect answers in the framework's BFRect;
// the display utilities use it to find the display a window lies on.
#pragma once

#include <windows.h>

#include "BFVisualAPI.h"  // BFRect, BFPoint: the shared geometry

class BFWindUtils {
public:
    // The window's rectangle in screen coordinates. False for a null or dead window;
    // outRect, when given, is then (0, 0, 0, 0). A null outRect gives false.
    static bool GetWindowRect(HWND inWind, BFRect* outRect);
};
