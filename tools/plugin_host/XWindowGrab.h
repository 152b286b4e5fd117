#pragma once

#include <cstdint>
#include <vector>

/** What an X window shows on the screen, child windows included (a plug-in's editor lives in
    a child window of the host's), read back from the X server as 0xffRRGGBB pixels, row by
    row. Kept apart from JUCE: Xlib's macros clash with JUCE's names. */
struct XWindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

/** Reads the window with this X id from the default display; false (and nothing read) when
    there is no display or the window cannot be read. */
bool grabXWindow (unsigned long window, XWindowPixels& pixels);
