// The two offscreen pictures of a player with a windowless visualization (the Media Player
// stand-in's --windowless). The plug-in draws a frame whenever it is handed another device
// context or rectangle, so the frames go into the two in turn, as a player that keeps one
// picture on screen while it has the next one drawn.
#pragma once

#include <windows.h>

struct OffscreenPictures {
    HDC     dc[2] = {};
    HBITMAP bitmap[2] = {};
    HGDIOBJ old[2] = {};
    int     width = 0, height = 0;
    int     shown = -1;   // the one in the window, -1 before the first frame

    // Both, of that size and the window's format; false when either cannot be made.
    bool Create(HWND inWind, int inWidth, int inHeight);
    void Destroy();
    // The one to hand the plug-in next (then Shown with it).
    int Next() const { return shown == 0 ? 1 : 0; }
    void Shown(int inIndex) { shown = inIndex; }
    // The picture last drawn, into the window's device context.
    void Show(HDC inWindowDC) const;
};
