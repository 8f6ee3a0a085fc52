/*
 * Turns key and click messages into engine messages in two steps: the flags from BFMessageFlags go
 * into BFKeyMessage or BFMouseMessage as inFlags. Nothing is kept between calls. GetKeyState
 * follows the messages the thread has taken from its queue, so the flags fit a message only while
 * it is being handled.
 */
#include "BFWindowInput.h"

#include "BFVisualAPI.h"

long BFKeyStateFlags()
{
    long flags = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= kBFEvent_Shift;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= kBFEvent_Control;
    if (GetKeyState(VK_MENU) < 0)
        flags |= kBFEvent_Alt;
    return flags;
}

long BFMessageFlags(UINT inMsg)
{
    switch (inMsg) {
        case WM_KEYDOWN:       return BFKeyStateFlags();
        case WM_SYSCHAR:       return kBFEvent_Alt | BFKeyStateFlags();
        case WM_LBUTTONDOWN:   return kBFEvent_LeftButton | BFKeyStateFlags();
        case WM_LBUTTONDBLCLK: return kBFEvent_DoubleClick | BFKeyStateFlags();
        case WM_RBUTTONUP:     return kBFEvent_RightButton | BFKeyStateFlags();
    }
    return 0;
}

long BFArrowDegrees(WPARAM inVKey)
{
    switch (inVKey) {
        case VK_LEFT:  return kBFJoyLeft;
        case VK_UP:    return kBFJoyUp;
        case VK_RIGHT: return kBFJoyRight;
        case VK_DOWN:  return kBFJoyDown;
    }
    return -1;
}

long BFControlKeyCode(LPARAM inLParam)
{
    // 0x001E0001 gives 0x1E: the repeat count in the low word and the extended-key bit 24 drop
    // out.
    UINT scan = ((uintptr_t)inLParam >> 16) & 0xFF;
    long code = (long)MapVirtualKeyA(scan, MAPVK_VSC_TO_VK);
    return (code == VK_SHIFT || code == VK_CONTROL) ? 0 : code;
}

BFEngineMessage BFKeyMessage(WPARAM inWParam, LPARAM inLParam, long inFlags, BFKeyCharRule inRule,
                             HWND inWind)
{
    long degrees = BFArrowDegrees(inWParam);
    // Decided before the flags are looked at, so an arrow stays a joystick message even with
    // Control or Alt down.
    if (degrees >= 0)
        return BFEngineMessage{ kBFMsg_Joystick, kBFJoystickID, degrees };

    intptr_t key = 0;
    if (inFlags & kBFEvent_Control) {
        key = BFControlKeyCode(inLParam);
    } else if (inRule == kBFKeyChar_Mapped) {
        // A dead key sets the top bit of the result; the mask drops it.
        key = (intptr_t)(MapVirtualKeyA((UINT)inWParam, MAPVK_VK_TO_CHAR) & 0xFFFF);
    } else if (inFlags & kBFEvent_Alt) {
        // The Alt flag, so WM_SYSCHAR (which carries it) always gives its character.
        key = (intptr_t)inWParam;
    } else {
        MSG waiting;
        // PM_NOREMOVE leaves the WM_CHAR queued; it is there only once TranslateMessage has run.
        if (PeekMessageA(&waiting, inWind, WM_CHAR, WM_CHAR, PM_NOREMOVE))
            key = (intptr_t)waiting.wParam;
    }
    return BFEngineMessage{ kBFMsg_Key, key, inFlags };
}

BFEngineMessage BFMouseMessage(LPARAM inLParam, long inFlags)
{
    return BFEngineMessage{ kBFMsg_Mouse, (intptr_t)inLParam, inFlags };
}

void BFDropClickLeftover(HWND inWind, UINT inLastMsg)
{
    // For a null window PeekMessageA would take messages of any window of the thread.
    if (inWind == nullptr)
        return;
    MSG dropped;
    PeekMessageA(&dropped, inWind, WM_MOUSEMOVE, inLastMsg, PM_REMOVE);
}
