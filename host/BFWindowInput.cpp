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
    UINT scan = ((unsigned long)inLParam >> 16) & 0xFF;
    long code = (long)MapVirtualKeyA(scan, MAPVK_VSC_TO_VK);
    return (code == VK_SHIFT || code == VK_CONTROL) ? 0 : code;
}

UINT BFTimerPeriod(long inDelay, long inSlack)
{
    long long period = (long long)inDelay + inSlack;
    if (period < 0)
        period = 0;
    if (period > USER_TIMER_MAXIMUM)
        period = USER_TIMER_MAXIMUM;
    return (UINT)period;
}
