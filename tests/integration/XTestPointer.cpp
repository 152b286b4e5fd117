/*
 * Drives and queries the X pointer over one display connection that the constructor opens and the
 * destructor closes. A null connection is the single sign of unavailability: the movement and
 * button calls then do nothing, and the queries return false. Button state persists in the server
 * between calls, so a press needs its own release.
 */
#include "XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

XTestPointer::XTestPointer()
{
    // A connection of its own: the events go to the server, which routes them like real ones.
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        // Closing and nulling together keeps the destructor from closing the connection twice.
        XCloseDisplay (display);
        display = nullptr;
    }
}

XTestPointer::~XTestPointer()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void XTestPointer::moveTo (int x, int y)
{
    if (display == nullptr)
        return;

    // Screen -1 means the one the pointer is on; CurrentTime, being 0, adds no delay.
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XSync (display, False);
}

void XTestPointer::press (int button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (display, (unsigned) button, True, CurrentTime);
    XSync (display, False);
}

void XTestPointer::release (int button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (display, (unsigned) button, False, CurrentTime);
    XSync (display, False);
}

bool XTestPointer::position (int& x, int& y) const
{
    if (display == nullptr)
        return false;

    Window root = 0, child = 0;
    int winX = 0, winY = 0;
    unsigned mask = 0;
    // XQueryPointer also gives False when the pointer is on another screen than this root
    // window's.
    return XQueryPointer (display, DefaultRootWindow (display), &root, &child, &x, &y, &winX, &winY, &mask) != False;
}

bool XTestPointer::isButtonDown (int button) const
{
    if (display == nullptr)
        return false;

    Window root = 0, child = 0;
    int x = 0, y = 0, winX = 0, winY = 0;
    unsigned mask = 0;

    if (XQueryPointer (display, DefaultRootWindow (display), &root, &child, &x, &y, &winX, &winY, &mask) == False)
        return false;

    // Button1Mask is 1 << 8, so button 3 tests 1 << 10; the core mask covers buttons 1 to 5.
    return (mask & (Button1Mask << (button - 1))) != 0;
}

bool XTestPointer::isCursorInvisible() const
{
    if (display == nullptr)
        return false;

    XFixesCursorImage* image = XFixesGetCursorImage (display);

    if (image == nullptr)
        return false;

    bool invisible = true;

    // Each pixel is an unsigned long holding 32-bit ARGB, so the mask picks out alpha; one
    // non-zero alpha makes the cursor visible.
    for (unsigned long i = 0; i < (unsigned long) image->width * image->height; ++i)
        if ((image->pixels[i] & 0xff000000ul) != 0)
            invisible = false;

    XFree (image);
    return invisible;
}
