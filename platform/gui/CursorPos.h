// GetCursorPos: where the mouse pointer is, in screen coordinates (Win32's).
#pragma once

#include "platform/gfx/Types.h"

TPoint GetCursorPos();
