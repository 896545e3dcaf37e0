// The edges of an aliased fill, set up exactly as QPainter's aliased scan converter sets them
// up: 16.16 fixed point, the x of each edge taken at the centre of each row it spans, edges
// that leave the clip box on the left or right replaced by vertical edges on its border. The
// fills the canvas makes in the surface's rows (polygons of many points, wide pens' outlines)
// take their crossings from here, so they give the pixels Qt's fill gives.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace CanvasDraw {

using Fixed = std::int64_t; // 16.16

struct ScanEdge {
    Fixed X;     // at the centre of row Top, then of each row after it
    Fixed Delta; // per row
    int Top, Bottom; // rows, both inside
    int Winding;
};

// The pixel a crossing at X falls in.
inline int PixelOf(Fixed X) { return static_cast<int>(X >> 16); }

class ScanEdges {
public:
    // Rows FirstRow to LastRow of the clip box Box.
    ScanEdges(const QRect& Box, int FirstRow, int LastRow, std::size_t Expected);
    // The same, the edges kept in Storage (emptied first), which a caller keeps from fill to
    // fill so that small fills allocate nothing.
    ScanEdges(const QRect& Box, int FirstRow, int LastRow, std::vector<ScanEdge>& Storage);

    // The edge from A to B in 26.6 fixed point (pixels times 64), as Qt's outline mapper
    // hands it to the scan converter: a row is spanned when its centre lies in (A.y, B.y].
    void Add(QPoint A, QPoint B);
    // The edge from A to B in whole pixels.
    void AddPixels(QPoint A, QPoint B) { Add(A * 64, B * 64); }

    std::vector<ScanEdge>& Edges() { return *FEdges; }

private:
    void Vertical(Fixed X, int Top, int Bottom, int Winding) { FEdges->push_back({X, 0, Top, Bottom, Winding}); }
    // The part of the edge beyond the border at Border becomes a vertical edge on it; true
    // when nothing of the edge is left to add.
    bool Clip(Fixed& X, int& Top, int& Bottom, Fixed Slope, Fixed Border, int Winding);

    int FTop, FBottom;
    Fixed FLeft, FRight;
    std::vector<ScanEdge> FOwn;
    std::vector<ScanEdge>* FEdges;
};

} // namespace CanvasDraw
