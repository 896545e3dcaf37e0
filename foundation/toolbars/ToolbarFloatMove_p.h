// The state of a toolbar's drag, for the toolbar's own sources.
#pragma once

#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/ScreenOverlay.h"

#include <memory>

struct TToolbarFloat::TMoveState {
    std::unique_ptr<TMouseTracking> Tracking;
    TScreenOverlay Overlay;
    TPoint Grab;      // the press, relative to the window's top-left
    TSize PressSize;  // the window's size at the press
    bool Ctrl = false;
    TSize Sizes[3];   // the outline's size for each dock kind
    TPoint Pointer;
};
