/*
 * Copies a visible window's client area from the screen into a bitmap, then reads that bitmap back
 * as opaque 32-bit pixels. Hidden or empty windows are turned away before any GDI object is
 * created, so the later steps share one clean-up at the end.
 */
#include "Win32WindowGrab.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

bool grabWin32Window (void* window, WindowPixels& pixels)
{
    const auto hwnd = static_cast<HWND> (window);
    RECT client {};

    if (hwnd == nullptr || ! IsWindowVisible (hwnd) || ! GetClientRect (hwnd, &client))
        return false;

    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    if (width <= 0 || height <= 0)
        return false;

    // The window's area as the screen shows it, child windows included: copied from the
    // window's device context into a top-down 32-bit bitmap.
    HDC windowDc = GetDC (hwnd);
    HDC memoryDc = CreateCompatibleDC (windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap (windowDc, width, height);
    HGDIOBJ previous = SelectObject (memoryDc, bitmap);
    bool ok = BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY | CAPTUREBLT) != 0;
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first.
    SelectObject (memoryDc, previous);

    if (ok)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height asks for rows from the top down, the order WindowPixels uses.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        pixels.width = width;
        pixels.height = height;
        pixels.argb.assign ((size_t) width * (size_t) height, 0);
        // GetDIBits returns the number of rows copied, so fewer than height counts as failure.
        ok = GetDIBits (memoryDc, bitmap, 0, (UINT) height, pixels.argb.data(), &info, DIB_RGB_COLORS) == height;

        for (auto& pixel : pixels.argb)
            pixel |= 0xff000000u; // BI_RGB leaves the top byte 0: the screen is opaque
    }

    DeleteObject (bitmap);
    DeleteDC (memoryDc);
    ReleaseDC (hwnd, windowDc);
    return ok;
}
