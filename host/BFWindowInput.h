// How both player hosts turn a window message of the output window into an engine
// message: the event flags of the modifier keys and buttons, "Joys" for an arrow key,
// "Key " with the key code or character, "Mous" with the click's position, and the
// mouse message a double click leaves queued. Where the players differ, the caller
// says which rule applies.
#pragma once

#include <windows.h>

#include <stdint.h>

// An engine message (CommandFcn) and its two arguments.
struct BFEngineMessage {
    long     mMessage;
    intptr_t mArg1;
    intptr_t mArg2;
};

// What "Key " carries for a key pressed without Control.
enum BFKeyCharRule {
    kBFKeyChar_Waiting,   // with Alt the key's own code, else the WM_CHAR waiting for the window (0 if none)
    kBFKeyChar_Mapped     // the character MapVirtualKeyA gives for the virtual key
};

// Shift, Control and Alt as event flags, each taken as down when GetKeyState reports it
// pressed (its toggle state is ignored).
long BFKeyStateFlags();

// The event flags of a key or button message: its own (Alt for WM_SYSCHAR, the button
// of a click) plus the modifier keys. 0 for any other message, without asking the
// keyboard state.
long BFMessageFlags(UINT inMsg);

// "Joys" direction in degrees of VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN; -1 for any other key.
long BFArrowDegrees(WPARAM inVKey);

// With Control down: the virtual key of the scan code in bits 16 to 23 of a key message's
// lParam, 0 when that is Shift or Control itself.
long BFControlKeyCode(LPARAM inLParam);

// A key message (WM_KEYDOWN or WM_SYSCHAR) with its event flags: "Joys" for an arrow
// key (no flags), else "Key " with the flags and, with Control down, the key code of its
// scan code, otherwise what inRule says. inWind is the output window (may be null).
BFEngineMessage BFKeyMessage(WPARAM inWParam, LPARAM inLParam, long inFlags, BFKeyCharRule inRule,
                             HWND inWind);

// A click: "Mous" with the packed client position of lParam and the event flags.
BFEngineMessage BFMouseMessage(LPARAM inLParam, long inFlags);

// After a double click the engine took: removes the first queued mouse message of the
// window from WM_MOUSEMOVE (0x200) up to inLastMsg, a player's own bound.
void BFDropClickLeftover(HWND inWind, UINT inLastMsg);
