#pragma once

#include "WindowPixels.h"

/** Reads what the Windows window with this handle shows on the screen; false (and nothing
    read) when the window cannot be read. */
bool grabWin32Window (void* window, WindowPixels& pixels);
