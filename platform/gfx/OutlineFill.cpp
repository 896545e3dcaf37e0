// The fill of a wide pen's outline into the surface's rows.
//
// An outline has a few dozen edges over a few dozen rows: each row's crossings are gathered
// from the edges that span it and sorted, and the runs where the windings summed from the left
// are not zero are the pixels Qt fills (a crossing's winding counts from its own pixel on).
#include "platform/gfx/OutlineFill_p.h"
#include "platform/gfx/ScanEdges_p.h"

#include <algorithm>
#include <cstdint>

namespace CanvasDraw {

namespace {

// A crossing as one number, so a row's crossings sort as plain integers: its pixel (offset
// from the clip box's left, so never negative) and whether its winding is +1.
using Crossing = std::uint32_t;
Crossing CrossingOf(int Pixel, int Winding) { return static_cast<Crossing>(Pixel) << 1 | (Winding > 0 ? 1u : 0u); }
int PixelOf(Crossing C) { return static_cast<int>(C >> 1); }
int WindingOf(Crossing C) { return (C & 1u) ? 1 : -1; }

// The runs of one row from its crossings, sorted.
void RowRuns(int Y, const std::vector<Crossing>& Crossings, int Left, int Right, const QRegion& Clip, bool Simple,
             std::vector<PixelRun>& Runs) {
    int Sum = 0;
    for (std::size_t I = 0; I < Crossings.size(); ++I) {
        const int Before = Sum;
        Sum += WindingOf(Crossings[I]);
        if (Before != 0 || Sum == 0)
            continue;
        // The winding turns non-zero at this pixel: the run lasts to the pixel before the one
        // where it turns zero again.
        const int From = Left + PixelOf(Crossings[I]);
        std::size_t J = I + 1;
        while (J < Crossings.size() && (Sum += WindingOf(Crossings[J])) != 0)
            ++J;
        const int To = std::min(J < Crossings.size() ? Left + PixelOf(Crossings[J]) - 1 : Right, Right);
        I = J;
        if (From > To)
            continue;
        if (Simple) {
            Runs.push_back({Y, From, To});
            continue;
        }
        for (const QRect& R : Clip) {
            if (Y < R.top() || Y > R.bottom())
                continue;
            const int A = std::max(From, R.left()), B = std::min(To, R.right());
            if (A <= B)
                Runs.push_back({Y, A, B});
        }
    }
}

} // namespace

void OutlineRuns(const Outline& Shape, const QRegion& Clip, std::vector<PixelRun>& Runs) {
    Runs.clear();
    if (Clip.isEmpty() || Shape.Points.empty())
        return;
    int Top = Shape.Points.front().y(), Bottom = Top;
    for (const QPoint& P : Shape.Points) {
        Top = std::min(Top, P.y());
        Bottom = std::max(Bottom, P.y());
    }
    const QRect Box = Clip.boundingRect();
    const int FirstRow = std::max(Box.top(), (Top + 32) >> 6), LastRow = std::min(Box.bottom(), (Bottom - 32) >> 6);
    if (FirstRow > LastRow)
        return;
    // Kept from call to call: a paint fills thousands of outlines.
    thread_local std::vector<ScanEdge> Storage;
    thread_local std::vector<std::uint32_t> Starts, Order;
    thread_local std::vector<ScanEdge> Active;
    thread_local std::vector<Crossing> Crossings;
    ScanEdges List(Box, FirstRow, LastRow, Storage);
    std::size_t Start = 0;
    for (const std::size_t End : Shape.Ends) {
        for (std::size_t I = Start; I < End; ++I)
            List.Add(Shape.Points[I], Shape.Points[I + 1 < End ? I + 1 : Start]);
        Start = End;
    }
    // The edges by their top row.
    const std::vector<ScanEdge>& Edges = List.Edges();
    const std::size_t Rows = static_cast<std::size_t>(LastRow - FirstRow + 1);
    Starts.assign(Rows + 1, 0);
    for (const ScanEdge& E : Edges)
        ++Starts[static_cast<std::size_t>(E.Top - FirstRow) + 1];
    for (std::size_t R = 1; R <= Rows; ++R)
        Starts[R] += Starts[R - 1];
    Order.resize(Edges.size());
    for (std::size_t I = 0; I < Edges.size(); ++I)
        Order[Starts[static_cast<std::size_t>(Edges[I].Top - FirstRow)]++] = static_cast<std::uint32_t>(I);
    const bool Simple = Clip.rectCount() == 1;
    const int Left = Box.left(), Right = Box.right();
    Active.clear();
    std::size_t Next = 0, Slanted = 0, Ended = 0;
    std::size_t RowStart = 0; // where the last row's runs begin in Runs
    for (int Y = FirstRow; Y <= LastRow; ++Y) {
        // Starts[R] now ends the edges of row R: those of row Y go in.
        const std::size_t Before = Next;
        for (const std::size_t End = Starts[static_cast<std::size_t>(Y - FirstRow)]; Next < End; ++Next) {
            Active.push_back(Edges[Order[Next]]);
            Slanted += Active.back().Delta != 0;
        }
        if (Active.empty()) {
            if (Next == Edges.size())
                break;
            continue;
        }
        // The same upright edges as the row above (a rectangle's sides): the same runs.
        if (Y > FirstRow && Next == Before && Ended == 0 && Slanted == 0 && Simple) {
            const std::size_t From = RowStart, To = Runs.size();
            RowStart = To;
            for (std::size_t I = From; I < To; ++I)
                Runs.push_back({Y, Runs[I].Left, Runs[I].Right});
            for (const ScanEdge& E : Active)
                Ended += E.Bottom <= Y;
            if (Ended != 0) {
                std::erase_if(Active, [&](const ScanEdge& E) { return E.Bottom <= Y; });
                Slanted = static_cast<std::size_t>(std::count_if(Active.begin(), Active.end(), [](const ScanEdge& E) { return E.Delta != 0; }));
            }
            continue;
        }
        // The active edges kept in the order of their crossings: from row to row they move
        // little against each other, so an insertion sort has almost nothing to do.
        for (std::size_t I = 1; I < Active.size(); ++I) {
            if (!(Active[I].X < Active[I - 1].X))
                continue;
            const ScanEdge E = Active[I];
            std::size_t J = I;
            for (; J > 0 && E.X < Active[J - 1].X; --J)
                Active[J] = Active[J - 1];
            Active[J] = E;
        }
        // Through plain pointers: the buffers are the thread's, and each push through them
        // would have the compiler fetch them anew.
        const std::size_t Count = Active.size();
        Crossings.resize(Count);
        ScanEdge* const Edge = Active.data();
        Crossing* const Out = Crossings.data();
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < Count; ++I) {
            ScanEdge E = Edge[I];
            Out[I] = CrossingOf(std::clamp(CanvasDraw::PixelOf(E.X), Left, Right + 1) - Left, E.Winding);
            if (E.Bottom > Y) {
                E.X += E.Delta;
                Edge[Kept++] = E;
            } else {
                Slanted -= E.Delta != 0;
            }
        }
        Ended = Count - Kept;
        Active.resize(Kept);
        RowStart = Runs.size();
        RowRuns(Y, Crossings, Left, Right, Clip, Simple, Runs);
    }
}

} // namespace CanvasDraw
