// The aliased polygon fill into the surface's rows.
//
// The edges are set up as QPainter's aliased scan converter sets them up (ScanEdges). Qt then
// sorts the crossings of every row into a tree and fills between neighbours by the winding
// summed so far; here each crossing adds its winding to its pixel of a row of counters, and a
// running sum along the row gives every pixel the same sum: a pixel is filled when the
// windings of the crossings at or left of it, masked by the fill rule, are not zero.
#include "platform/gfx/PolygonFill_p.h"
#include "platform/gfx/ScanEdges_p.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace CanvasDraw {

namespace {

// Qt clips outlines that pass 32767 pixels before scan-converting them: such polygons are
// left to it.
constexpr int Coordinates = 32000;
constexpr int Band = 16; // rows counted at a time: their counters stay in the cache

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
    ScanEdges List(Box, FirstRow, LastRow, Points.size());
    for (std::size_t I = 0; I < Points.size(); ++I)
        List.AddPixels(Points[I], Points[(I + 1) % Points.size()]);
    std::vector<ScanEdge>& Edges = List.Edges();
    // Qt walks up to 32 edges another way; such polygons are left to it.
    if (Edges.size() <= 32)
        return false;
    // The edges by the band of their top row (the order within a band does not matter: the
    // windings are added up).
    const std::size_t Bands = static_cast<std::size_t>((LastRow - FirstRow) / Band + 1);
    std::vector<std::uint32_t> Starts(Bands + 1, 0), Order(Edges.size());
    for (const ScanEdge& E : Edges)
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
    std::vector<ScanEdge> Active; // by value: walked in order band after band
    for (int BandTop = FirstRow; BandTop <= LastRow; BandTop += Band) {
        const int BandBottom = std::min(LastRow, BandTop + Band - 1);
        const std::size_t B = static_cast<std::size_t>((BandTop - FirstRow) / Band);
        for (std::uint32_t I = Starts[B]; I < Starts[B + 1]; ++I)
            Active.push_back(Edges[Order[I]]);
        std::fill(Counters.begin(), Counters.end(), 0);
        std::size_t Kept = 0;
        for (ScanEdge E : Active) {
            const int Last = std::min(E.Bottom, BandBottom);
            int* Row = Counters.data() + static_cast<std::ptrdiff_t>(E.Top - BandTop) * Columns;
            for (int Y = E.Top; Y <= Last; ++Y, Row += Columns) {
                Row[std::clamp(PixelOf(E.X) - Left, 0, Columns - 1)] += E.Winding;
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
