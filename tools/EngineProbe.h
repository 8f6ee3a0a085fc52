// Watches the engine from between a plug-in and whatever engine it loads in the player's
// process, so the stand-ins can report what the engine really got with any engine: the
// plug-in's GetProcAddress import is swapped, and the engine's table it binds is the
// tap's (EngineTap.h). One probe per process; everything runs on the player's thread.
// (An engine the plug-in runs through the bridge is watched by the probe engine instead.)
#pragma once

#include <windows.h>

#include "EngineFigures.h"

namespace EngineProbe {

// Swaps inPlugin's GetProcAddress import. False when the module imports none.
bool Attach(HMODULE inPlugin);
// Figures so far, and a fresh start.
const EngineFigures& Figures();
void Reset();

}  // namespace EngineProbe
