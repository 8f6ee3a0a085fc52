/*
 * Wraps the Win32 window rectangle query, copying its RECT into a BFRect.
 */
#include "BFWindUtils.h"

bool BFWindUtils::GetWindowRect(HWND inWind, BFRect* outRect)
{
    RECT r;
    // Without the leading :: the name would find this method, not the Win32 function.
    if (inWind && outRect && ::GetWindowRect(inWind, &r)) {
        outRect->left = r.left;
        outRect->top = r.top;
        outRect->right = r.right;
        outRect->bottom = r.bottom;
        return true;
    }
    if (outRect) {
        outRect->left = 0;
        outRect->top = 0;
        outRect->right = 0;
        outRect->bottom = 0;
    }
    return false;
}
