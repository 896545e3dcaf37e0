// The grid base's painting: lines by option, fixed and selected cells, the focus frame, the
// window colour past the last cell, and what DrawCell is handed, in which order; cells
// repainted when written, and an owner that writes while it draws.
#include "tests/platform/gui/grid/GridFixture.h"

#include "platform/gfx/RecordingCanvas.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GridTest;
using namespace ZentTest;

using CustomGridPaintTest = GridFixture;

TColor Rgb(TColor C) { return ColorToDisplayRGB(C); }

TEST_F(CustomGridPaintTest, LinesFixedCellsAndTheWindowColour) {
    Grid->SetColCount(3);
    const TPicture Shot = Grab(*Grid);
    ASSERT_TRUE(Shot.SavePng(ArtifactPath("CustomGridPaint-lines.png").string()));
    struct Row {
        int X, Y;
        TColor Expected;
        const char* Why;
    };
    const Row Rows[] = {
        {50, 20, Rgb(clBtnFace), "a fixed cell, past its text"},
        {0, 10, Rgb(clBtnHighlight), "the raised left edge of a fixed cell"},
        {63, 10, Rgb(clBtnShadow), "the shadowed right edge of a fixed cell"},
        {64, 10, clBlack, "the line after a fixed column"},
        {100, 24, clBlack, "the line under the fixed row"},
        {194, 60, clSilver, "the line after a data column"},
        {150, 49, clSilver, "the line under a data row"},
        {150, 60, Rgb(clWindow), "a data cell"},
        {220, 60, Rgb(clWindow), "past the last column: the window colour"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(Shot.Pixel(R.X, R.Y), R.Expected);
    }
}

TEST_F(CustomGridPaintTest, OptionsWithoutLinesLeaveTheWindowColourInTheGaps) {
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine});
    const TPicture Shot = Grab(*Grid);
    EXPECT_EQ(Shot.Pixel(64, 60), clBlack) << "a fixed line is drawn";
    EXPECT_EQ(Shot.Pixel(129, 60), Rgb(clWindow)) << "the gap stays, without its data line";
    EXPECT_EQ(Grid->CellRect(2, 1).Left, 130);
}

TEST_F(CustomGridPaintTest, TheRangeIsHighlightedAndTheFocusedCellFramed) {
    Key(VK_DOWN, {ssShift});
    Key(VK_RIGHT, {ssShift});
    ASSERT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 2}));
    const TPicture Shot = Grab(*Grid);
    ASSERT_TRUE(Shot.SavePng(ArtifactPath("CustomGridPaint-range.png").string()));
    EXPECT_EQ(Shot.Pixel(100, 30), Rgb(clHighlight)) << "(1, 1): selected, not focused";
    EXPECT_EQ(Shot.Pixel(170, 40), Rgb(clHighlight)) << "(2, 1): selected";
    EXPECT_EQ(Shot.Pixel(170, 65), Rgb(clWindow)) << "(2, 2) is focused: not highlighted";
    // The focus frame is the dotted XOR frame on the cell's edge: every other pixel inverted.
    const TRect Focus = Grid->CellRect(2, 2);
    EXPECT_NE(Shot.Pixel(Focus.Left, Focus.Top), Shot.Pixel(Focus.Left + 1, Focus.Top));

    Grid->SetOptions(Grid->Options() | TGridOptions{goDrawFocusSelected});
    EXPECT_EQ(Grab(*Grid).Pixel(170, 65), Rgb(clHighlight)) << "goDrawFocusSelected highlights it too";
}

TEST_F(CustomGridPaintTest, WithoutTheFocusTheCurrentCellIsHighlightedUnframed) {
    auto* Other = new TStringGrid(Form.get());
    Other->SetBounds(0, 210, 100, 60);
    Other->SetParent(Form.get());
    Other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Other->Focused(); }));
    const TPicture Shot = Grab(*Grid);
    const TRect Cell = Grid->CellRect(1, 1);
    EXPECT_EQ(Shot.Pixel(Cell.Left, Cell.Top), Rgb(clHighlight));
    EXPECT_EQ(Shot.Pixel(Cell.Left + 1, Cell.Top), Rgb(clHighlight)) << "no dotted frame";
}

TEST_F(CustomGridPaintTest, DrawCellRunsRowByRowWithEachCellsState) {
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    std::vector<std::string> Seen;
    Grid->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect R, TGridDrawState State) {
        std::string Line = std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(R.Left) + " " +
                           std::to_string(R.Top);
        if (State.Contains(gdFixed)) Line += " fixed";
        if (State.Contains(gdSelected)) Line += " selected";
        if (State.Contains(gdFocused)) Line += " focused";
        Seen.push_back(Line);
    };
    TRecordingCanvas Canvas(300, 200);
    Grid->PaintTo(Canvas);
    const std::vector<std::string> Expected = {
        "0,0 0 0 fixed", "1,0 65 0 fixed", "2,0 130 0 fixed",
        "0,1 0 25 fixed", "1,1 65 25 selected focused", "2,1 130 25",
        "0,2 0 50 fixed", "1,2 65 50", "2,2 130 50",
    };
    EXPECT_EQ(Seen, Expected);
    // The string grid writes each text two pixels in, before the owner's drawing.
    const auto Texts = Canvas.CallsNamed("TextRect");
    ASSERT_EQ(Texts.size(), 9u);
    EXPECT_EQ(Texts[4].Text, "B1");
    EXPECT_EQ(Texts[4].Args, (std::vector<int>{65, 25, 129, 49, 67, 27}));
}

TEST_F(CustomGridPaintTest, WithoutDefaultDrawingOnlyTheLinesAndTheOwnerDraw) {
    Grid->SetDefaultDrawing(false);
    int Cells = 0;
    Grid->OnDrawCell = [&](TObject* Sender, int, int, TRect R, TGridDrawState) {
        ++Cells;
        static_cast<TStringGrid*>(Sender)->Canvas().Brush().SetColor(clRed);
        static_cast<TStringGrid*>(Sender)->Canvas().FillRect(R);
    };
    TRecordingCanvas Canvas(300, 200);
    Grid->PaintTo(Canvas);
    EXPECT_TRUE(Canvas.CallsNamed("TextRect").empty());
    EXPECT_EQ(Cells, 5 * 8) << "every cell at least partly in view, fixed ones too";
    EXPECT_EQ(Canvas.Pixels(10, 10), clRed) << "the owner's drawing reached the target canvas";
    EXPECT_TRUE(Canvas.CallsNamed("DrawFocusRect").size() == 0) << "no focus frame without default drawing";
}

TEST_F(CustomGridPaintTest, HiddenTracksAreNeverDrawn) {
    Grid->SetColWidths(2, -1);
    Grid->SetRowHeights(2, 0);
    bool DrewHidden = false;
    Grid->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect, TGridDrawState) {
        DrewHidden = DrewHidden || ACol == 2 || ARow == 2;
    };
    TRecordingCanvas Canvas(300, 200);
    Grid->PaintTo(Canvas);
    EXPECT_FALSE(DrewHidden);
}

// A cell's look may hang on more than its text: an owner that shades it by its own state must
// see it repainted when it is written, even with the text it already holds.
TEST_F(CustomGridPaintTest, ACellWrittenWithItsOwnTextIsRepaintedForItsNewLook) {
    struct Writer {
        const char* Name;
        std::function<void(TStringGrid&)> Write;
    };
    const Writer Writers[] = {
        {"SetCells", [](TStringGrid& G) { G.SetCells(2, 3, G.Cells(2, 3)); }},
        {"SetRowCells", [](TStringGrid& G) {
             const AnsiString Texts[] = {G.Cells(1, 3), G.Cells(2, 3)};
             const std::string_view Views[] = {Texts[0], Texts[1]};
             G.SetRowCells(1, 3, Views);
         }},
        {"Cols", [](TStringGrid& G) { G.Cols(2).Put(3, G.Cells(2, 3)); }},
    };
    for (const Writer& W : Writers) {
        SCOPED_TRACE(W.Name);
        bool Marked = false;
        int Drawn = 0;
        Grid->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect R, TGridDrawState) {
            if (ACol != 2 || ARow != 3)
                return;
            ++Drawn;
            if (Marked) {
                Grid->Canvas().Brush().SetColor(clRed);
                Grid->Canvas().FillRect(R);
            }
        };
        // Every paint asked so far is done before the mark: only the write may paint it.
        Grid->Invalidate();
        const TRect Cell = Grid->CellRect(2, 3);
        const int X = Cell.Right - 3, Y = Cell.Bottom - 3;
        ASSERT_TRUE(PumpUntil([&] { return Drawn > 0 && GrabScreen(*Grid).Pixel(X, Y) == Rgb(clWindow); }));
        PumpEvents();
        Marked = true;
        W.Write(*Grid);
        EXPECT_TRUE(PumpUntil([&] { return GrabScreen(*Grid).Pixel(X, Y) == clRed; }))
            << "the cell written kept its old look on the screen";
        Grid->OnDrawCell = nullptr;
    }
}

// An owner that writes cells from its drawing (a folder row's "VAR", written at each paint):
// the first write changes the text and repaints the cell once more; the same text written
// again while drawing must not ask for another paint, or the paints would never end.
TEST_F(CustomGridPaintTest, AnOwnerThatWritesWhileItDrawsLetsThePaintEnd) {
    int Paints = 0;
    Grid->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect, TGridDrawState) {
        if (ACol == 1 && ARow == 1) {
            ++Paints;
            Grid->SetCells(1, 1, "VAR");
            Grid->SetCells(2, 1, Grid->Cells(2, 1)); // a neighbour rewritten as it is
        }
    };
    Grid->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return Paints >= 2 && Grid->Cells(1, 1) == "VAR"; }))
        << "the changed text is painted again";
    // Every round of the event loop handles what is pending, the paints asked during the last
    // one included: once the paints have ended, rounds add none.
    int Rounds = 0;
    for (int Before = -1; Before != Paints && Rounds < 50; ++Rounds) {
        Before = Paints;
        PumpEvents();
    }
    EXPECT_LT(Rounds, 50) << "the grid went on painting: " << Paints << " paints";
    const int Settled = Paints;
    for (int I = 0; I < 5; ++I)
        PumpEvents();
    EXPECT_EQ(Paints, Settled);
    const TPicture Shown = GrabScreen(*Grid);
    const TPicture Fresh = Grab(*Grid);
    ASSERT_EQ(Shown.Width, Fresh.Width);
    ASSERT_EQ(Shown.Height, Fresh.Height);
    int Differ = 0; // over the cells: the scroll bars have looks of their own
    for (int Y = 0; Y < std::min(Shown.Height, Grid->ClientHeight()); ++Y)
        for (int X = 0; X < std::min(Shown.Width, Grid->ClientWidth()); ++X)
            if (Shown.Pixel(X, Y) != Fresh.Pixel(X, Y) && Differ++ == 0)
                ADD_FAILURE() << "the screen differs from a fresh paint first at " << X << ", " << Y;
    EXPECT_EQ(Differ, 0) << "pixels the screen shows unlike a fresh paint";
}

} // namespace

