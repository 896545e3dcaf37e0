// The aliased polygon fill into the surface's rows.
//
// The edges are set up exactly as QPainter's aliased scan converter sets them up: 16.16 fixed
// point, the x of each edge taken at the centre of each row it spans (top row included,
// bottom excluded), edges that leave the clip box on the left or right replaced by vertical
// edges on its border. Qt then sorts the crossings of every row into a tree and fills between
// neighbours by the winding summed so far; here each crossing adds its winding to its pixel
// of a row of counters, and a running sum along the row gives every pixel the same sum:
// a pixel is filled when the windings of the crossings at or left of it, masked by the fill
// rule, are not zero.
#include "platform/gfx/PolygonFill_p.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace CanvasDraw {

namespace {

using Fixed = std::int64_t; // 16.16
constexpr Fixed One = 65536;
// Qt clips outlines that pass 32767 pixels before scan-converting them: such polygons are
// left to it.
constexpr int Coordinates = 32000;
constexpr int Band = 16; // rows counted at a time: their counters stay in the cache

Fixed ToFixed(int Pixels) { return static_cast<Fixed>(Pixels) * One; }
// The product of two 16.16 numbers, rounded down.
Fixed Times(Fixed A, Fixed B) { return (A * B) >> 16; }
int ToInt(Fixed X) { return static_cast<int>(X >> 16); }

struct Edge {
    Fixed X;     // at the centre of row Top, then of each row after it
    Fixed Delta; // per row
    int Top, Bottom; // rows, both inside
    int Winding;
};

class EdgeList {
public:
    EdgeList(const QRect& Box, int FirstRow, int LastRow, std::size_t Expected)
        : FTop(FirstRow), FBottom(LastRow), FLeft(ToFixed(Box.left())), FRight(ToFixed(Box.right() + 1)) {
        FEdges.reserve(Expected + Expected / 8);
    }

    // The edge from A to B, in pixels.
    void Add(QPoint A, QPoint B) {
        int Winding = 1;
        if (A.y() > B.y()) {
            std::swap(A, B);
            Winding = -1;
        }
        // 26.6 coordinates: whole pixels, so a row is spanned when its centre lies in
        // [A.y, B.y).
        int Top = std::max(FTop, A.y());
        int Bottom = std::min(FBottom, B.y() - 1);
        if (Top > Bottom)
            return;
        const Fixed StartX = ToFixed(A.x()) + One / 2;
        if (A.x() == B.x()) {
            Vertical(std::clamp(StartX, FLeft, FRight), Top, Bottom, Winding);
            return;
        }
        const double Slope = static_cast<double>(B.x() - A.x()) / static_cast<double>(B.y() - A.y());
        const Fixed SlopeFixed = static_cast<Fixed>(Slope * static_cast<double>(One));
        Fixed X = StartX + Times(SlopeFixed, ToFixed(Top) + One / 2 - ToFixed(A.y()));
        if (Clip(X, Top, Bottom, SlopeFixed, FLeft, Winding))
            return;
        if (Clip(X, Top, Bottom, SlopeFixed, FRight, Winding))
            return;
        FEdges.push_back({X, SlopeFixed, Top, Bottom, Winding});
    }

    std::vector<Edge>& Edges() { return FEdges; }

private:
    void Vertical(Fixed X, int Top, int Bottom, int Winding) { FEdges.push_back({X, 0, Top, Bottom, Winding}); }

    // The part of the edge beyond the border at Border becomes a vertical edge on it; true
    // when nothing of the edge is left to add.
    bool Clip(Fixed& X, int& Top, int& Bottom, Fixed Slope, Fixed Border, int Winding) {
        const bool Right = Border == FRight;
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
                const int Height = ToInt(Rows + 1);
                const int Middle = Top + Height;
                Vertical(Border, Top, Middle, Winding);
                if (Middle == Bottom)
                    return true;
                X += Slope * (Height + 1);
                Top = Middle + 1;
            } else {
                // The bottom part does.
                const int Height = ToInt(Rows);
                const int Middle = Top + Height;
                if (Middle != Bottom) {
                    Vertical(Border, Middle + 1, Bottom, Winding);
                    Bottom = Middle;
                }
            }
            return false;
        }
        if ((X < Border) != Right) {
            Vertical(Border, Top, Bottom, Winding);
            return true;
        }
        return false;
    }

    int FTop, FBottom;
    Fixed FLeft, FRight;
    std::vector<Edge> FEdges;
};

} // namespace

bool FillPolygonRows(QImage& Surface, std::span<const QPoint> Points, bool Winding, const QRegion& Clip,
                     QRgb Color) {
    if (Points.size() < 3 || Clip.isEmpty())
        return false;
    int MinY = Points.front().y(), MaxY = MinY;
    for (const QPoint& P : Points) {
        if (std::abs(P.x()) > Coordinates || std::abs(P.y()) > Coordinates)
            return false;
        MinY = std::min(MinY, P.y());
        MaxY = std::max(MaxY, P.y());
    }
    const QRect Box = Clip.boundingRect();
    const int FirstRow = std::max(Box.top(), MinY);
    const int LastRow = std::min(Box.bottom(), MaxY - 1);
    if (FirstRow > LastRow)
        return true; // no row's centre lies inside: Qt fills nothing either
    EdgeList List(Box, FirstRow, LastRow, Points.size());
    for (std::size_t I = 0; I < Points.size(); ++I)
        List.Add(Points[I], Points[(I + 1) % Points.size()]);
    std::vector<Edge>& Edges = List.Edges();
    // Qt walks up to 32 edges another way; such polygons are left to it.
    if (Edges.size() <= 32)
        return false;
    // The edges by the band of their top row (the order within a band does not matter: the
    // windings are added up).
    const std::size_t Bands = static_cast<std::size_t>((LastRow - FirstRow) / Band + 1);
    std::vector<std::uint32_t> Starts(Bands + 1, 0), Order(Edges.size());
    for (const Edge& E : Edges)
        ++Starts[static_cast<std::size_t>((E.Top - FirstRow) / Band) + 1];
    for (std::size_t B = 1; B <= Bands; ++B)
        Starts[B] += Starts[B - 1];
    {
        std::vector<std::uint32_t> Place(Starts.begin(), Starts.end() - 1);
        for (std::size_t I = 0; I < Edges.size(); ++I)
            Order[Place[static_cast<std::size_t>((Edges[I].Top - FirstRow) / Band)]++] = static_cast<std::uint32_t>(I);
    }

    const int Left = Box.left(), Columns = Box.width() + 1; // the last counter: right of the box
    const unsigned Mask = Winding ? ~0u : 1u;
    const QRgb Pixel = 0xFF000000u | Color;
    std::vector<int> Counters(static_cast<std::size_t>(Band) * Columns);
    const auto Rects = Clip.begin(), RectsEnd = Clip.end();
    std::vector<Edge> Active; // by value: walked in order band after band
    for (int BandTop = FirstRow; BandTop <= LastRow; BandTop += Band) {
        const int BandBottom = std::min(LastRow, BandTop + Band - 1);
        const std::size_t B = static_cast<std::size_t>((BandTop - FirstRow) / Band);
        for (std::uint32_t I = Starts[B]; I < Starts[B + 1]; ++I)
            Active.push_back(Edges[Order[I]]);
        std::fill(Counters.begin(), Counters.end(), 0);
        std::size_t Kept = 0;
        for (Edge E : Active) {
            const int Last = std::min(E.Bottom, BandBottom);
            int* Row = Counters.data() + static_cast<std::ptrdiff_t>(E.Top - BandTop) * Columns;
            for (int Y = E.Top; Y <= Last; ++Y, Row += Columns) {
                Row[std::clamp(ToInt(E.X) - Left, 0, Columns - 1)] += E.Winding;
                E.X += E.Delta;
            }
            E.Top = Last + 1;
            if (E.Top <= E.Bottom)
                Active[Kept++] = E;
        }
        Active.resize(Kept);
        for (int Y = BandTop; Y <= BandBottom; ++Y) {
            int* Row = Counters.data() + static_cast<std::ptrdiff_t>(Y - BandTop) * Columns;
            int Sum = 0;
            for (int X = 0; X < Columns; ++X) {
                Sum += Row[X];
                Row[X] = Sum;
            }
            auto* Line = reinterpret_cast<QRgb*>(Surface.scanLine(Y));
            for (auto R = Rects; R != RectsEnd; ++R) {
                if (Y < R->top() || Y > R->bottom())
                    continue;
                for (int X = R->left(); X <= R->right(); ++X)
                    if (static_cast<unsigned>(Row[X - Left]) & Mask)
                        Line[X] = Pixel;
            }
        }
    }
    return true;
}

} // namespace CanvasDraw
