// TScreenOverlay: the drag lines and outlines the suite drew straight on the screen (an XOR
// pattern on the desktop's DC) while a splitter or a floating bar moved. Here they are shown
// in a window of their own above every other, which takes neither input nor activation.
#pragma once

#include "platform/gfx/Types.h"

#include <memory>
#include <vector>

class TScreenOverlay {
public:
    TScreenOverlay();
    ~TScreenOverlay();
    TScreenOverlay(const TScreenOverlay&) = delete;
    TScreenOverlay& operator=(const TScreenOverlay&) = delete;

    // Filled bars in screen coordinates (a splitter's drag line is a bar a few pixels wide).
    void ShowBars(const std::vector<TRect>& Bars);
    // A frame of Width pixels inside Outline (screen coordinates): a dragged window's outline.
    void ShowFrame(const TRect& Outline, int Width);
    void Hide();
    bool Visible() const;
    // Where the overlay window lies now, in screen coordinates (empty when hidden).
    TRect Bounds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};
