#pragma once

#include "WindowPixels.h"

/** Reads the X window with this id from the default display; false (and nothing read) when
    there is no display or the window cannot be read. */
bool grabXWindow (unsigned long window, WindowPixels& pixels);
