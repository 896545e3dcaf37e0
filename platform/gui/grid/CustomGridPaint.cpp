// TCustomGrid painting: every cell in view, fixed ones pinned, through DrawCell in row-major
// order (the merged-cell drawing relies on a range's end cell coming after its start), the
// grid lines in the gaps the options leave, the focus frame, and the window colour past the
// last cell.
#include "platform/gui/grid/CustomGrid.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/grid/CustomGrid_p.h"

namespace {

// Data lines are the light grey of the window scheme; the fixed area's are black.
constexpr TColor DataLineColor = clSilver;
constexpr TColor FixedLineColor = clBlack;

void Fill(TCanvas& Target, const TRect& R, TColor Color) {
    if (R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    Target.Brush().SetColor(Color);
    Target.Brush().SetStyle(bsSolid);
    Target.FillRect(R);
}

} // namespace

void TCustomGrid::Paint() { PaintOn(TCustomControl::Canvas()); }

void TCustomGrid::PaintTo(TCanvas& Target) { PaintOn(Target); }

void TCustomGrid::PaintOn(TCanvas& Target) {
    TCanvas* Previous = FPaintTarget;
    FPaintTarget = &Target;
    struct Restore {
        TCanvas*& Slot;
        TCanvas* Value;
        ~Restore() { Slot = Value; }
    } RestoreTarget{FPaintTarget, Previous};

    const Axis H = Horz(), V = Vert();
    auto Tracks = [](const Axis& A) {
        std::vector<std::pair<int, int>> Result; // track, start
        int Pos = 0;
        for (int I = 0; I < A.Fixed && I < A.Count() && Pos < A.Client; ++I) {
            if (A.Extent(I) > 0)
                Result.emplace_back(I, Pos);
            Pos += A.Extent(I);
        }
        for (int I = A.First; I < A.Count() && Pos < A.Client; ++I) {
            if (A.Extent(I) > 0)
                Result.emplace_back(I, Pos);
            Pos += A.Extent(I);
        }
        return std::pair{Result, Pos};
    };
    const auto [Cols, Width] = Tracks(H);
    const auto [Rows, Height] = Tracks(V);
    // Only cells that meet the clip box (the invalid part, when painting) are drawn; a canvas
    // that only records has no surface and takes every cell.
    const TRect Clip = Target.HandleAllocated() ? Target.ClipRect() : Rect(0, 0, H.Client, V.Client);
    for (const auto& [R, Y] : Rows) {
        if (Y >= Clip.Bottom || Y + V.Extent(R) <= Clip.Top)
            continue;
        for (const auto& [C, X] : Cols) {
            if (X >= Clip.Right || X + H.Extent(C) <= Clip.Left)
                continue;
            PaintCell(Target, C, R, Bounds(X, Y, ColWidths(C), RowHeights(R)));
        }
    }
    Fill(Target, Rect(Width, 0, H.Client, V.Client), Color());
    Fill(Target, Rect(0, Height, Width, V.Client), Color());

    if (FDefaultDrawing && Focused()) {
        TRect Focus = CellRect(Col(), Row());
        if (FOptions.Contains(goRowSelect) && Focus.Right > Focus.Left) {
            Focus.Left = H.FixedExtent();
            Focus.Right = Width - H.Line;
        }
        if (Focus.Right > Focus.Left) {
            Target.Brush().SetColor(Color());
            Target.DrawFocusRect(Focus);
        }
    }
}

void TCustomGrid::PaintCell(TCanvas& Target, int ACol, int ARow, const TRect& R) {
    const bool Fixed = ACol < FFixedCols || ARow < FFixedRows;
    const int VLine = Horz().Line, HLine = Vert().Line;
    const bool VDrawn = FOptions.Contains(Fixed ? goFixedVertLine : goVertLine);
    const bool HDrawn = FOptions.Contains(Fixed ? goFixedHorzLine : goHorzLine);
    const TColor LineColor = Fixed ? FixedLineColor : DataLineColor;
    Fill(Target, Rect(R.Right, R.Top, R.Right + VLine, R.Bottom + HLine), VDrawn ? LineColor : Color());
    Fill(Target, Rect(R.Left, R.Bottom, R.Right, R.Bottom + HLine), HDrawn ? LineColor : Color());

    TGridDrawState State;
    if (Fixed) {
        State.Include(gdFixed);
    } else {
        const bool Current = ACol == Col() && ARow == Row();
        if (Current && Focused())
            State.Include(gdFocused);
        if (Selection().Contains(ACol, ARow))
            State.Include(gdSelected);
    }
    Target.Font().Assign(Font());
    Target.Brush().SetStyle(bsSolid);
    if (FDefaultDrawing) {
        const bool Highlight =
            State.Contains(gdSelected) &&
            (!State.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) || FOptions.Contains(goRowSelect));
        TColor Back = Fixed ? FFixedColor : Color();
        if (Highlight) {
            Back = clHighlight;
            Target.Font().SetColor(clHighlightText);
        }
        Fill(Target, R, Back);
    }
    Target.Brush().SetColor(Fixed ? FFixedColor : Color());
    ++FDrawing;
    struct Drawn {
        int& Count;
        ~Drawn() { --Count; }
    } Done{FDrawing};
    DrawCell(ACol, ARow, R, State);
    if (FDefaultDrawing && Fixed && Ctl3D) {
        // The raised look of title cells: light top and left edges, shadowed bottom and right.
        Fill(Target, Rect(R.Left, R.Top, R.Right, R.Top + 1), clBtnHighlight);
        Fill(Target, Rect(R.Left, R.Top, R.Left + 1, R.Bottom), clBtnHighlight);
        Fill(Target, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), clBtnShadow);
        Fill(Target, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), clBtnShadow);
    }
}
