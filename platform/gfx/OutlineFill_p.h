// The fill of a wide pen's outline into the surface's rows: the runs of pixels QPainter's
// aliased fill covers when it fills that outline by the non-zero rule, as it does to stroke.
#pragma once

#include "platform/gfx/StrokeOutline_p.h"

#include <QRegion>

#include <vector>

namespace CanvasDraw {

struct PixelRun {
    int Y, Left, Right; // both ends inside
};

// The runs of pixels of Shape (26.6, device coordinates) within Clip (device coordinates),
// row by row from the top, into Runs (emptied first).
void OutlineRuns(const Outline& Shape, const QRegion& Clip, std::vector<PixelRun>& Runs);

} // namespace CanvasDraw
