/*
 * Keeps two memory device contexts, each with its own bitmap selected, and copies the one marked
 * as shown to the window.
 */
#include "OffscreenPictures.h"

bool OffscreenPictures::Create(HWND inWind, int inWidth, int inHeight)
{
    Destroy();
    HDC windowDC = GetDC(inWind);
    for (int i = 0; i < 2 && windowDC != nullptr; i++) {
        dc[i] = CreateCompatibleDC(windowDC);
        // Made from the window's context, since a new memory context holds a monochrome bitmap and
        // would yield another.
        bitmap[i] = dc[i] ? CreateCompatibleBitmap(windowDC, inWidth, inHeight) : nullptr;
        if (bitmap[i] != nullptr)
            old[i] = SelectObject(dc[i], bitmap[i]);
    }
    if (windowDC != nullptr)
        ReleaseDC(inWind, windowDC);
    width = inWidth;
    height = inHeight;
    return bitmap[0] != nullptr && bitmap[1] != nullptr;
}

void OffscreenPictures::Destroy()
{
    for (int i = 0; i < 2; i++) {
        // The original object goes back first, because GDI does not delete a bitmap that is still
        // selected.
        if (dc[i] != nullptr && old[i] != nullptr)
            SelectObject(dc[i], old[i]);
        if (bitmap[i] != nullptr)
            DeleteObject(bitmap[i]);
        if (dc[i] != nullptr)
            DeleteDC(dc[i]);
        dc[i] = nullptr;
        bitmap[i] = nullptr;
        old[i] = nullptr;
    }
    shown = -1;
}

void OffscreenPictures::Show(HDC inWindowDC) const
{
    if (shown >= 0)
        BitBlt(inWindowDC, 0, 0, width, height, dc[shown], 0, 0, SRCCOPY);
}
