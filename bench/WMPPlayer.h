// The benchmark's Media Player: loads PolarLights_WMP.dll by path and creates its effects
// object through the DLL's own class object (no registration needed), with the stand-in
// player's core object (it says "playing" and offers no events), and a window of its own.
#pragma once

#include <windows.h>

#include "StandInCore.h"
#include "WMPInterfaces.h"

class WMPPlayer {
public:
    ~WMPPlayer() { Close(); }

    bool Open(const char* inDll, int inWidth, int inHeight);
    // Releases the effects object and the core, destroys the window, frees the DLL.
    void Close();

    // Calls RenderWindowed and pumps the window's messages (the plug-in's redraw timer
    // runs from them) for inMS milliseconds.
    void Play(const TimedLevel& inLevels, DWORD inMS);
    // The next WM_TIMER message of the window (the plug-in's redraw timer), taken off the
    // queue so that dispatching it again runs one tick; false when none came.
    bool CatchRedrawTimer(MSG* outTick);

    HMODULE Module() const { return mLib; }
    HWND Window() const { return mWind; }
    IWMPEffects2* Effects() const { return mEffects; }

private:
    HMODULE       mLib = nullptr;
    HWND          mWind = nullptr;
    StandInCore   mCore;
    IWMPEffects2* mEffects = nullptr;
};

// A block of loud, changing levels.
void FillTimedLevel(TimedLevel& outLevels, int inPhase);
