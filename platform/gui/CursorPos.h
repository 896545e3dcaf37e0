// GetCursorPos and SetCursorPos: where the mouse pointer is, in screen coordinates (Win32's),
// and putting it somewhere else.
#pragma once

#include "platform/gfx/Types.h"

TPoint GetCursorPos();
// Moves the pointer; false when the window system did not let it move (Wayland lets no client
// warp the pointer), so a caller can go on from where the pointer really is.
bool SetCursorPos(TPoint P);
