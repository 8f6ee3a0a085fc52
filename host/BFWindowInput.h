// The rules both player hosts apply when a window message becomes an engine message
// or a frame is re-armed: the event flags of the modifier keys, the "Joys" direction of
// an arrow key, the key code sent with Control, and the redraw period of a delay.
#pragma once

#include <windows.h>

// Shift, Control and Alt as event flags, each taken as down when GetKeyState reports it
// pressed (its toggle state is ignored).
long BFKeyStateFlags();

// "Joys" direction in degrees of VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN; -1 for any other key.
long BFArrowDegrees(WPARAM inVKey);

// With Control down: the virtual key of the scan code in bits 16 to 23 of a key message's
// lParam, 0 when that is Shift or Control itself.
long BFControlKeyCode(LPARAM inLParam);

// A window timer's period for a frame delay plus slack, within what a timer takes: a
// delay far below zero asks for the next frame at once (0, which Windows raises to its
// minimum) rather than for a period that wraps round to weeks.
UINT BFTimerPeriod(long inDelay, long inSlack);
