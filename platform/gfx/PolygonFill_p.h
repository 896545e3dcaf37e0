// The aliased fill of a polygon of many points, into the surface's rows: the pixels QPainter's
// own scan converter gives, at a cost that grows with the edges' rows instead of with the
// edges crossing every row (Qt keeps a tree of crossings per row, which a million random
// edges turned into most of a twenty-second paint).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QRgb>

#include <span>

namespace CanvasDraw {

// Below this many points the canvas leaves the fill to Qt.
constexpr std::size_t ManyPoints = 256;

// Fills the polygon of Points (device coordinates, closed back to the first) with the opaque
// Color on Surface (RGB32 or ARGB32_Premultiplied) within Clip (device coordinates, inside the
// surface), as QPainter::drawPolygon does with an aliased solid brush in source-over mode and
// no transformation beyond an integer translation. False, with nothing drawn, when the polygon
// is one this routine leaves to Qt (coordinates beyond +-32000, few edges).
bool FillPolygonRows(QImage& Surface, std::span<const QPoint> Points, bool Winding, const QRegion& Clip,
                     QRgb Color);

} // namespace CanvasDraw
