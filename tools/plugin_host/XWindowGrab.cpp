/*
 * Reads a window's pixels over a short-lived connection to the default X display. The pixels are
 * written only once the server has delivered an image, and the connection is closed whether or not
 * that worked.
 */
#include "XWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool grabXWindow (unsigned long window, WindowPixels& pixels)
{
    // A connection of its own: X resources are shared by all clients of a server.
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    bool ok = false;
    XWindowAttributes attributes;

    // The window must be viewable, its ancestors mapped too, because XGetImage answers BadMatch
    // for one that is not.
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        XSync (display, False);

        if (XImage* image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                       AllPlanes, ZPixmap))
        {
            pixels.width = attributes.width;
            pixels.height = attributes.height;
            // Sized up front, since the loops write by index: row y starts at y * width.
            pixels.argb.resize ((size_t) pixels.width * (size_t) pixels.height);

            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    pixels.argb[(size_t) y * (size_t) pixels.width + (size_t) x] = 0xff000000u | (uint32_t) (XGetPixel (image, x, y) & 0xffffffu);

            XDestroyImage (image);
            ok = true;
        }
    }

    XCloseDisplay (display);
    return ok;
}
