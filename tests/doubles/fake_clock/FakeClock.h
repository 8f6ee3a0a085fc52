// A clock the tests own, put into a loaded module by rewriting its import table: the
// module's timeGetTime and the C library's time() then read this clock. Lets a test
// step past frame delays, the 400 ms display rule or the 20-second idle rule without
// waiting, and turn the millisecond tick back.
#pragma once

#include <windows.h>

namespace FakeClock {

// Patches inModule's imports; false when the module imports neither clock.
bool Install(HMODULE inModule);
// Puts the original functions back into the module last installed.
void Uninstall();

// Both clocks move forward together.
void Advance(unsigned long inMS);
// Sets the millisecond tick alone (the calendar clock keeps its reading).
void SetTick(unsigned long inMS);
unsigned long Tick();

}  // namespace FakeClock
