// GetCursorPos: where the mouse pointer is, in screen coordinates (Win32's). Defined with the
// notification-area icon, which declares it too.
#pragma once

#include "platform/gfx/Types.h"

TPoint GetCursorPos();
