// The palette and identifiers are header-only; this unit makes sure the header stands alone.
#include "kvl/gui/MyColours.h"
