// The player's windows: a main window of the class "iTunes" (which the plug-in looks
// for) and a port window inside it whose own procedure logs every message it gets, so
// a test sees what the plug-in passed on and what it kept.
#pragma once

#include <windows.h>

#include <vector>

struct FakeWindowMessage {
    UINT    msg;
    WPARAM  wParam;
    LPARAM  lParam;
    WNDPROC windowProc;   // the window's procedure when the message reached the player's
};

class FakePlayerWindows {
public:
    FakePlayerWindows();
    ~FakePlayerWindows();

    bool Create(int inWidth = 640, int inHeight = 480);
    void Destroy();

    HWND Main() const { return mMain; }
    HWND Port() const { return mPort; }
    static WNDPROC PortProc();   // the port window's own procedure

    // Messages the port window's own procedure received, oldest first.
    static std::vector<FakeWindowMessage> sPortMessages;
    // Those of them with one message code.
    static std::vector<FakeWindowMessage> PortMessagesOf(UINT inMsg);

private:
    HWND mMain = nullptr;
    HWND mPort = nullptr;
};

// Where a top-level window of inWidth x inHeight goes: 40 pixels in from the screen's top
// left corner, or nearer to it when that would put a part of the window off the screen
// (a picture of the window shows only what is on the screen).
POINT FakeOnScreenOrigin(int inWidth, int inHeight);

// Removes and dispatches what is queued for this thread.
void FakePumpMessages();
