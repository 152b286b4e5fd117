#pragma once

#include <cstdint>
#include <vector>

/** What a window shows on the screen, child windows included (a plug-in's editor lives in a
    child window of the host's), read back as 0xffRRGGBB pixels, row by row. Kept apart from
    JUCE: the window systems' headers bring macros that clash with JUCE's names. */
struct WindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};
