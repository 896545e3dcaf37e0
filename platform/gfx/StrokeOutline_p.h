// The outline a wide pen with round caps and joins gives a path of straight segments, as the
// points QPainter's fill scan-converts when it strokes that path: the canvas lays such pens
// in the surface's rows itself (ScanEdges), to the pixel as Qt strokes them, without Qt's
// general stroker and fill for each small shape.
//
// Qt's stroker offsets each segment by half the pen's width on either side, one side forward
// and the other back (a closed path's second side is a contour of its own); a join or cap
// between two offset lines is an arc of Bezier quarters around the path's point, or, on the
// inner side of a turn, a line through the point. The fill then flattens each curve by halving
// it until it is flat to a quarter of its chord and rounds every point to 1/64 of a pixel.
// Every value here is computed as Qt computes it, operation for operation (the offset lines
// and the arcs' angles by QLineF itself; a join's inner-side test from the lines' products,
// leaving to QLineF any turn close enough to its bounds for Qt's rounding to decide), so the
// points come out the same to the last bit:
// a pixel centre that lies exactly on an outline (even widths put many there) goes the way it
// goes with Qt.
#pragma once

#include <QPoint>
#include <QPointF>

#include <span>
#include <vector>

namespace CanvasDraw {

// Closed contours in 26.6 fixed point (pixels times 64), one after the other.
struct Outline {
    std::vector<QPoint> Points;
    std::vector<std::size_t> Ends; // one past each contour's last point
    void Clear() {
        Points.clear();
        Ends.clear();
    }
};

// The outline of Path (user coordinates, the points as the painter gets them; Closed: the
// path goes back to its first point, as drawPolygon's does) stroked with a solid pen of Width
// pixels with round caps and joins, moved by Offset (the painter's translation) into device
// coordinates, into Out. Only what can meet a row's centre is kept of a curve: a part of it
// between two rows' centres becomes its chord, which changes no crossing. False when a point
// lies beyond the range this handles (Qt clips such outlines first): the caller lets Qt
// stroke the path.
bool RoundStrokeOutline(std::span<const QPointF> Path, bool Closed, double Width, QPointF Offset, Outline& Out);

} // namespace CanvasDraw
