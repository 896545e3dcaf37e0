// The grid base's model and geometry: defaults, counts, hidden tracks, cell rectangles, the
// selection, scrolling, and the string grid's sparse cell store and line lists.
#include "tests/platform/gui/grid/GridFixture.h"

#include "platform/gui/grid/InplaceEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace GridTest;
using namespace ZentTest;

using CustomGridTest = GridFixture;

// A grid made without an owner or parent, checked right after construction: five by five cells
// with one fixed row and one fixed column, so the current cell and the scroll origin both start at
// (1, 1).
TEST(CustomGridDefaultsTest, StartsAsTheClassLibrarysGrid) {
    TStringGrid Grid(nullptr);
    EXPECT_EQ(Grid.ColCount(), 5);
    EXPECT_EQ(Grid.RowCount(), 5);
    EXPECT_EQ(Grid.FixedCols(), 1);
    EXPECT_EQ(Grid.FixedRows(), 1);
    EXPECT_EQ(Grid.DefaultColWidth(), 64);
    EXPECT_EQ(Grid.DefaultRowHeight(), 24);
    EXPECT_EQ(Grid.GridLineWidth(), 1);
    // The braced option set sits in its own parentheses because a macro argument is split at every
    // comma outside parentheses.
    EXPECT_TRUE(Grid.Options() == (TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect}));
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 1);
    EXPECT_EQ(Grid.TopRow(), 1);
    EXPECT_EQ(Grid.LeftCol(), 1);
    EXPECT_TRUE(Grid.DefaultDrawing());
    EXPECT_EQ(Grid.FixedColor(), clBtnFace);
    EXPECT_EQ(Grid.ScrollBars(), ssBoth);
    EXPECT_EQ(Grid.BorderStyle(), bsSingle);
    EXPECT_FALSE(Grid.EditorMode());
    EXPECT_EQ(Grid.InplaceEditor(), nullptr) << "the editor is made on first need";
}

// The counts clamp one another: one row leaves no room for a fixed row, and zero columns is raised
// to one. Once fixed rows take effect, a current row inside them is pushed down to the first
// scrollable row.
TEST(CustomGridDefaultsTest, CountsKeepFixedTracksAndTheCurrentCellInside) {
    TStringGrid Grid(nullptr);
    Grid.SetRowCount(1);
    EXPECT_EQ(Grid.FixedRows(), 0) << "fewer rows than fixed ones lower the fixed rows";
    EXPECT_EQ(Grid.Row(), 0);
    Grid.SetColCount(0);
    EXPECT_EQ(Grid.ColCount(), 1) << "a grid has at least one column";
    EXPECT_EQ(Grid.FixedCols(), 0);
    EXPECT_EQ(Grid.Col(), 0);
    // With a single row, three fixed rows would leave nothing scrollable, so the call changes
    // nothing.
    Grid.SetFixedRows(3);
    EXPECT_EQ(Grid.FixedRows(), 0) << "at least one row stays scrollable";
    Grid.SetRowCount(10);
    Grid.SetFixedRows(2);
    EXPECT_EQ(Grid.Row(), 2) << "the current cell leaves the fixed rows";
    EXPECT_EQ(Grid.TopRow(), 2);
}

TEST_F(CustomGridTest, CellRectsFollowWidthsLinesAndHiddenTracks) {
    // Each track is its size plus the one-pixel line.
    EXPECT_EQ(Grid->CellRect(0, 0), Rect(0, 0, 64, 24));
    EXPECT_EQ(Grid->CellRect(2, 1), Rect(130, 25, 194, 49));
    // A width of -1 hides column 1.
    Grid->SetColWidths(1, -1);
    EXPECT_EQ(Grid->CellRect(1, 1), TRect{}) << "a hidden column has no rectangle";
    EXPECT_EQ(Grid->CellRect(2, 1), Rect(65, 25, 129, 49)) << "and takes no pixels, its line included";
    Grid->SetRowHeights(1, 0);
    EXPECT_EQ(Grid->CellRect(2, 2), Rect(65, 25, 129, 49)) << "a row of height 0 is hidden";
    Grid->SetOptions(TGridOptions{goFixedVertLine});
    // Row 0 is 0 to 24 and row 1 is hidden, so row 2 starts at 24. The columns keep their
    // one-pixel gaps: 0 to 64, 65 to 129, 130 to 194.
    EXPECT_EQ(Grid->CellRect(3, 2), Rect(130, 24, 194, 48))
        << "without horizontal lines rows touch; a vertical option keeps the gap for every column";
    EXPECT_EQ(Grid->CellRect(4, 29), TRect{}) << "a cell out of view has no rectangle";
}

// The client area is 284 pixels wide, because the vertical bar takes 16 of 300. Column 4 starts at
// 260 and is cut at 284, so x = 283 is still column 4 and x = 290 hits nothing.
TEST_F(CustomGridTest, MouseToCellFindsTheCellUnderEveryPixel) {
    struct Row {
        int X, Y;
        TGridCoord Expected;
        const char* Why;
    };
    const Row Rows[] = {
        {0, 0, {0, 0}, "the corner"},
        {63, 23, {0, 0}, "the last pixel of the first cell"},
        {64, 10, {0, 0}, "the line belongs to the cell before it"},
        {65, 10, {1, 0}, "the next cell starts after the line"},
        {130, 30, {2, 1}, "a data cell"},
        {283, 10, {4, 0}, "a column cut off by the client edge"},
        {290, 10, {-1, -1}, "under the vertical scroll bar, outside the client area"},
        {-1, 5, {-1, -1}, "left of the grid"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(Grid->MouseToCell(R.X, R.Y), R.Expected);
    }
}

// Five columns of 65 pixels (325) overflow 300, and thirty rows of 25 overflow 200, so both bars
// show and each takes ScrollBarSize from the client area.
TEST_F(CustomGridTest, ScrollBarsShowWhileTracksOverflow) {
    EXPECT_TRUE(Grid->ScrollInfo(SB_VERT).Max > 0);
    EXPECT_EQ(Grid->ClientWidth(), 300 - TWinControl::ScrollBarSize);
    // 200 - 16 = 184 pixels: the fixed row (25) and six rows (150) fit wholly.
    EXPECT_EQ(Grid->VisibleRowCount(), 6);
    // The scroll position is TopRow minus the one fixed row, and the last top row is 24, so Max is
    // 24 - 1 = 23.
    EXPECT_EQ(Grid->ScrollInfo(SB_VERT).Max, 23) << "top row 24 shows rows 24 to 29; less the fixed row";
    Grid->SetRowCount(3);
    EXPECT_EQ(Grid->ScrollInfo(SB_VERT).Max, 0);
    EXPECT_EQ(Grid->ClientHeight(), 200 - TWinControl::ScrollBarSize) << "the columns still overflow";
    Grid->SetColCount(2);
    // Two columns take 130 pixels, so the horizontal bar goes. The row bar went when only three
    // rows (75 pixels) were left.
    EXPECT_EQ(Grid->ClientWidth(), 300);
    EXPECT_EQ(Grid->ClientHeight(), 200) << "nothing overflows: no bars";
}

// Six changes in the table move TopRow: 2, 8, 7, 24, 4 and 1. The step down at the bottom and the
// thumb tracking without its option leave it where it was.
TEST_F(CustomGridTest, ScrollMessagesMoveTheViewNotTheCell) {
    int Changes = 0;
    Grid->OnTopLeftChanged = [&](TObject*) { ++Changes; };
    struct Row {
        std::uint32_t Code;
        int Pos;
        int Top;
        const char* Why;
    };
    const Row Rows[] = {
        {SB_LINEDOWN, 0, 2, "a line down"},
        {SB_PAGEDOWN, 0, 8, "a page is the rows wholly in view"},
        {SB_LINEUP, 0, 7, "a line up"},
        {SB_BOTTOM, 0, 24, "the bottom shows the last row wholly"},
        {SB_LINEDOWN, 0, 24, "nothing past the bottom"},
        {SB_THUMBPOSITION, 3, 4, "the thumb counts scrollable rows"},
        {SB_THUMBTRACK, 9, 4, "tracking only with goThumbTracking"},
        {SB_TOP, 0, 1, "the top"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        // As WM_VSCROLL expects, the thumb position goes in the high word of the first parameter
        // and the scroll code in the low word.
        Grid->Perform(WM_VSCROLL, (static_cast<std::uintptr_t>(R.Pos) << 16) | R.Code, 0);
        EXPECT_EQ(Grid->TopRow(), R.Top);
        EXPECT_EQ(Grid->GetScrollPos(SB_VERT), R.Top - 1);
        EXPECT_EQ(Grid->Row(), 1) << "the current cell stays";
    }
    EXPECT_EQ(Changes, 6);
    Grid->SetOptions(Grid->Options() | TGridOptions{goThumbTracking});
    Grid->Perform(WM_VSCROLL, (9u << 16) | SB_THUMBTRACK, 0);
    // The thumb counts scrollable rows, so position 9 plus the one fixed row gives top row 10.
    EXPECT_EQ(Grid->TopRow(), 10);
    Grid->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(Grid->LeftCol(), 2);
}

TEST_F(CustomGridTest, MovingTheCurrentCellScrollsItIntoView) {
    Grid->SetRow(20);
    // Six rows fit wholly below the fixed row, so row 20 is last when the top row is 20 - 6 + 1 =
    // 15.
    EXPECT_EQ(Grid->TopRow(), 15) << "the row becomes the last wholly visible one";
    Grid->SetRow(3);
    EXPECT_EQ(Grid->TopRow(), 3) << "the row becomes the top one";
    Grid->SetCol(4);
    // Beside the 65-pixel fixed column, 219 pixels hold three whole columns, so column 4 is last
    // when LeftCol is 4 - 3 + 1 = 2.
    EXPECT_EQ(Grid->LeftCol(), 2);
}

TEST_F(CustomGridTest, SelectCellRefusesMovesSilently) {
    // The handler refuses only cell (2, 2). SetRow(2) is allowed from (1, 1), and the later
    // SetCol(2) would land on (2, 2).
    Grid->OnSelectCell = [](TObject*, int ACol, int ARow, bool& CanSelect) { CanSelect = !(ACol == 2 && ARow == 2); };
    Grid->SetRow(2);
    Grid->SetCol(2);
    EXPECT_EQ(Grid->Col(), 1) << "refused: the assignment is dropped";
    EXPECT_EQ(Grid->Row(), 2);
    Grid->SetCol(7);
    EXPECT_EQ(Grid->Col(), 1) << "a column out of range is dropped too";
    Grid->SetRow(0);
    EXPECT_EQ(Grid->Row(), 2) << "a fixed row cannot be current";
}

TEST_F(CustomGridTest, SelectionIsTheRangeFromTheAnchorToTheCurrentCell) {
    // Fields read as Left, Top, Right, Bottom. The current cell becomes the top-left corner (1,
    // 2).
    Grid->SetSelection(TGridRect{1, 2, 3, 4});
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 3, 4}));
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 2);
    Grid->SetRow(5);
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 5, 1, 5})) << "a plain move collapses the range";
    Grid->SetOptions(Grid->Options() | TGridOptions{goRowSelect});
    // With goRowSelect, the row spans every scrollable column, 1 through ColCount - 1 = 4.
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 5, 4, 5})) << "goRowSelect selects whole rows";
}

// These cells live outside the 5 x 5 counts, and the store keeps them even so.
TEST(StringGridCellsTest, TheStoreIsSparseAndHoldsCellsPastTheCounts) {
    TStringGrid Grid(nullptr);
    Grid.SetCells(2, 3, "x");
    Grid.SetCells(40, 7000, "far");
    EXPECT_EQ(Grid.Cells(2, 3), "x");
    EXPECT_EQ(Grid.Cells(40, 7000), "far") << "held though not shown";
    Grid.SetCells(-1, 0, "lost");
    EXPECT_EQ(Grid.Cells(-1, 0), "") << "negative coordinates hold nothing";
    EXPECT_EQ(Grid.Cells(0, -5), "");
    TObject Thing;
    Grid.SetObjects(1, 1, &Thing);
    EXPECT_EQ(Grid.Objects(1, 1), &Thing);
    EXPECT_EQ(Grid.Objects(1, 2), nullptr);
}

TEST(StringGridCellsTest, ColsAndRowsAreListsOverTheCells) {
    TStringGrid Grid(nullptr);
    Grid.SetColCount(3);
    Grid.SetRowCount(4);
    Grid.Rows(1).SetStrings(2, "r1c2");
    EXPECT_EQ(Grid.Cells(2, 1), "r1c2");
    // A row list has ColCount entries and a column list has RowCount entries.
    EXPECT_EQ(Grid.Rows(1).Count(), 3);
    EXPECT_EQ(Grid.Cols(2).Count(), 4);
    EXPECT_EQ(Grid.Cols(2)[1], "r1c2");
    TStringList Lines;
    Lines.SetText("a\r\nb\r\nc\r\n");
    Grid.SetCols(0, Lines);
    EXPECT_EQ(Grid.Cells(0, 0), "a");
    EXPECT_EQ(Grid.Cells(0, 2), "c");
    EXPECT_EQ(Grid.Cells(0, 3), "") << "assigning a shorter list empties the rest";
    // Row 0 has three entries, so index 3 is past its end.
    EXPECT_THROW(Grid.Rows(0).Get(3), EStringListError);
    Grid.Rows(1).Clear();
    EXPECT_EQ(Grid.Cells(2, 1), "");
}

// This grid has no fixture and no form shown, only bounds of 300 x 200. Both bars still take their
// 16 pixels, which leaves six whole rows in view.
TEST(CustomGridHugeTest, AMillionRowsScrollToTheEnd) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 400, 300);
    auto* Grid = new TStringGrid(&Form);
    Grid->SetBounds(0, 0, 300, 200);
    Grid->SetParent(&Form);
    Grid->SetRowCount(1'000'000);
    Grid->SetRow(999'999);
    EXPECT_EQ(Grid->TopRow(), 999'999 - 5);
    // The last row is the sixth in view. It starts at 25 + 5 × 25 = 150 and its bottom is 174.
    EXPECT_EQ(Grid->CellRect(1, 999'999).Bottom, 25 + 6 * 25 - 1);
    Grid->SetTopRow(1);
    // With TopRow back at 1, x = 70 falls in column 1 (65 to 129) and y = 30 falls in row 1 (25 to
    // 49).
    EXPECT_EQ(Grid->MouseToCell(70, 30), (TGridCoord{1, 1}));
}

} // namespace
