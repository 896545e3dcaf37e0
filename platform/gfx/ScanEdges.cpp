// The edges of an aliased fill, as Qt's scan converter sets them up.
#include "platform/gfx/ScanEdges_p.h"

#include <algorithm>
#include <utility>

namespace CanvasDraw {

namespace {

// One pixel, or one row, in 16.16 fixed point.
constexpr Fixed One = 65536;

Fixed ToFixed(int Pixels) { return static_cast<Fixed>(Pixels) * One; }
// The product of two 16.16 numbers, rounded down.
Fixed Times(Fixed A, Fixed B) { return (A * B) >> 16; }

} // namespace

// QRect's right() is inclusive, so FRight is one past the last column. A box over columns 0 to 9
// gives FRight = 10 * One.
ScanEdges::ScanEdges(const QRect& Box, int FirstRow, int LastRow, std::size_t Expected)
    : FTop(FirstRow), FBottom(LastRow), FLeft(ToFixed(Box.left())), FRight(ToFixed(Box.right() + 1)), FEdges(&FOwn) {
    // One eighth is spare for the vertical pieces that clipping adds: 64 expected edges reserve
    // 72.
    FOwn.reserve(Expected + Expected / 8);
}

ScanEdges::ScanEdges(const QRect& Box, int FirstRow, int LastRow, std::vector<ScanEdge>& Storage)
    : FTop(FirstRow), FBottom(LastRow), FLeft(ToFixed(Box.left())), FRight(ToFixed(Box.right() + 1)), FEdges(&Storage) {
    Storage.clear();
}

void ScanEdges::Add(QPoint A, QPoint B) {
    int Winding = 1;
    if (A.y() > B.y()) {
        std::swap(A, B);
        Winding = -1;
    }
    // Row r's centre is 64 r + 32 in 26.6. A.y = 31 takes in row 0 and A.y = 32 leaves it out, as
    // the open upper end needs. B.y = 32 still takes in row 0.
    const int Top = std::max(FTop, (A.y() + 32) >> 6);
    const int Bottom = std::min(FBottom, (B.y() - 32) >> 6);
    if (Top > Bottom)
        return;
    // Half a pixel is added so that PixelOf, which rounds down, rounds to the nearest: A.x = 96
    // (1.5 px) gives 2 * One.
    const Fixed StartX = (static_cast<Fixed>(A.x()) << 10) + One / 2;
    if (A.x() == B.x()) {
        Vertical(std::clamp(StartX, FLeft, FRight), Top, Bottom, Winding);
        return;
    }
    const double Slope = static_cast<double>(B.x() - A.x()) / static_cast<double>(B.y() - A.y());
    const Fixed SlopeFixed = static_cast<Fixed>(Slope * static_cast<double>(One));
    // This moves X from A.y to the centre of row Top. For A = (0, 0) and B = (2, 4) pixels, the
    // slope is 0.5 and Top is 0, so X = 0.5 + 0.5 * 0.5 = 0.75 pixels.
    Fixed X = StartX + Times(SlopeFixed, ToFixed(Top) + One / 2 - (static_cast<Fixed>(A.y()) << 10));
    int EdgeTop = Top, EdgeBottom = Bottom;
    // The right border clips only what the left one left behind.
    if (Clip(X, EdgeTop, EdgeBottom, SlopeFixed, FLeft, Winding))
        return;
    if (Clip(X, EdgeTop, EdgeBottom, SlopeFixed, FRight, Winding))
        return;
    FEdges->push_back({X, SlopeFixed, EdgeTop, EdgeBottom, Winding});
}

bool ScanEdges::Clip(Fixed& X, int& Top, int& Bottom, Fixed Slope, Fixed Border, int Winding) {
    const bool Right = Border == FRight;
    // An edge that starts on the border stays when it heads into the box. When it heads out, all
    // of it lies on the border.
    if (X == Border) {
        if ((Slope > 0) != Right)
            return false;
        Vertical(Border, Top, Bottom, Winding);
        return true;
    }
    const Fixed Last = X + Slope * (Bottom - Top);
    if (Last == Border) {
        if ((Slope < 0) != Right)
            return false;
        Vertical(Border, Top, Bottom, Winding);
        return true;
    }
    if ((Last < Border) != (X < Border)) {
        // The rows to the crossing, as a 16.16 number of rows.
        const Fixed Rows = static_cast<Fixed>(static_cast<double>(Border - X) /
                                              (static_cast<double>(Slope) * (1.0 / 65536.0)));
        if ((X < Border) != Right) {
            // The top part lies beyond the border.
            const int Height = PixelOf(Rows + 1);
            const int Middle = Top + Height;
            Vertical(Border, Top, Middle, Winding);
            if (Middle == Bottom)
                return true;
            X += Slope * (Height + 1);
            Top = Middle + 1;
        } else {
            // The bottom part does.
            const int Height = PixelOf(Rows);
            const int Middle = Top + Height;
            if (Middle != Bottom) {
                Vertical(Border, Middle + 1, Bottom, Winding);
                Bottom = Middle;
            }
        }
        return false;
    }
    // With no crossing, the whole edge lies on one side.
    if ((X < Border) != Right) {
        Vertical(Border, Top, Bottom, Winding);
        return true;
    }
    return false;
}

} // namespace CanvasDraw
