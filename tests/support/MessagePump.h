// The message loop of a test thread: dispatching until something happened, dropping
// what is queued, and the keyboard state GetKeyState reports.
#pragma once

#include <windows.h>

#include <initializer_list>

// Dispatches messages until inDone() holds or inTimeoutMS passes; returns inDone().
// The default is far beyond what a waited-for event needs, so a slow, loaded machine
// only makes a passing test take longer.
template <typename F>
bool PumpUntil(F inDone, DWORD inTimeoutMS = 20000)
{
    DWORD start = GetTickCount();
    while (!inDone()) {
        if (GetTickCount() - start > inTimeoutMS)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (inDone())
                return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// Dispatches whatever is queued for this thread.
void DrainQueue();

// Dispatches messages (as Unicode) for inMillis milliseconds; 0 dispatches what is queued.
void PumpFor(DWORD inMillis);

// Sets the thread's key state so that GetKeyState sees exactly these keys down.
void SetKeysDown(std::initializer_list<int> inVKeys);

// A window of the tests' own class (double clicks on, default procedure), hidden
// unless the style says otherwise: under Wine with no window manager, hiding or
// destroying a shown window waits about two seconds.
HWND MakeTestWindow(DWORD inStyle, int inX, int inY, int inW, int inH, HWND inParent = nullptr);
