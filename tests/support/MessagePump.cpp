/*
 * Dispatches the calling thread's messages, sets its key state and makes plain windows for tests.
 */
#include "MessagePump.h"

void DrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PumpFor(DWORD inMillis)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        DWORD spent = GetTickCount() - start;
        if (spent >= inMillis)
            return;
        // New input ends the wait early, and the loop then waits only for the rest: woken after 8
        // of 20 ms, it waits at most 12 more.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, inMillis - spent, QS_ALLINPUT);
    }
}

void SetKeysDown(std::initializer_list<int> inVKeys)
{
    // Starts with all keys up; the high bit, 0x80, marks a key as down.
    BYTE keys[256] = {};
    for (int vk : inVKeys)
        keys[vk] = 0x80;
    SetKeyboardState(keys);
}

HWND MakeTestWindow(DWORD inStyle, int inX, int inY, int inW, int inH, HWND inParent)
{
    static const char kClass[] = "PolarTestWindow";
    static bool sRegistered = false;
    if (!sRegistered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        wc.style = CS_DBLCLKS;
        // A failed registration leaves the flag false, so the next call tries again.
        sRegistered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, kClass, "test", inStyle, inX, inY, inW, inH, inParent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
