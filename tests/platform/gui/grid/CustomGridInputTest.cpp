// The grid base's input from real key and mouse events: moves, ranges, Tab, the page keys,
// the wheel, range selection and track sizing with the mouse.
#include "tests/platform/gui/grid/GridFixture.h"

namespace {

using namespace GridTest;
using namespace ZentTest;

using CustomGridInputTest = GridFixture;

// The rows run in order on one grid, so each starts where the row before left the current cell:
// after Ctrl+Home puts it on (1, 1), PgDn lands on row 7, Ctrl+PgDn on row 12, and Ctrl+PgUp on
// row 7 again.
TEST_F(CustomGridInputTest, KeysMoveTheCurrentCellByTheClassLibrarysRules) {
    struct Row {
        std::uint16_t Key;
        TShiftState Shift;
        int Col, Row;
        const char* Why;
    };
    const Row Rows[] = {
        {VK_RIGHT, {}, 2, 1, "right"},
        {VK_DOWN, {}, 2, 2, "down"},
        {VK_END, {}, 4, 2, "End: the last column"},
        {VK_HOME, {}, 1, 2, "Home: the first scrollable column"},
        {VK_END, {ssCtrl}, 4, 29, "Ctrl+End: the last cell"},
        {VK_HOME, {ssCtrl}, 1, 1, "Ctrl+Home: the first scrollable cell"},
        {VK_NEXT, {}, 1, 7, "PgDn: the rows wholly in view"},
        {VK_NEXT, {ssCtrl}, 1, 12, "Ctrl+PgDn: the last row wholly in view"},
        {VK_PRIOR, {ssCtrl}, 1, 7, "Ctrl+PgUp: the top row"},
        {VK_PRIOR, {}, 1, 1, "PgUp"},
        {VK_LEFT, {}, 1, 1, "a fixed column is never current"},
        {VK_UP, {}, 1, 1, "nor a fixed row"},
        {VK_TAB, {}, 1, 1, "Tab without goTabs is the form's"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Key(R.Key, R.Shift);
        EXPECT_EQ(Grid->Col(), R.Col);
        EXPECT_EQ(Grid->Row(), R.Row);
        // The extra parentheses keep the braced rectangle's commas from splitting the macro's
        // arguments.
        EXPECT_EQ(Grid->Selection(), (TGridRect{R.Col, R.Row, R.Col, R.Row})) << "plain moves collapse the range";
    }
}

// Column 4 is the last one: Tab there wraps to the first scrollable column of the next row, (1,
// 2), and Shift+Tab from there wraps back to (4, 1).
TEST_F(CustomGridInputTest, TabWithGoTabsWrapsAtTheRowEnds) {
    Grid->SetOptions(Grid->Options() | TGridOptions{goTabs});
    Grid->SetCol(4);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 2);
    Key(VK_TAB, {ssShift});
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 1);
}

// Shift+Down then Shift+Right from (1, 1) leave the current cell on (2, 2), so the range spans (1,
// 1) to (2, 2), and Home collapses it on (1, 2).
TEST_F(CustomGridInputTest, ShiftExtendsTheRangeOnlyWithGoRangeSelect) {
    Key(VK_DOWN, {ssShift});
    Key(VK_RIGHT, {ssShift});
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 2}));
    Key(VK_HOME);
    // The options are replaced, not added to, so goRangeSelect is dropped and Shift+Down only
    // moves to (1, 3).
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine});
    Key(VK_DOWN, {ssShift});
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 1, 3}));
}

TEST_F(CustomGridInputTest, CtrlUpAndDownScrollWithoutMoving) {
    Key(VK_DOWN, {ssCtrl});
    EXPECT_EQ(Grid->TopRow(), 2);
    EXPECT_EQ(Grid->Row(), 1);
    Key(VK_UP, {ssCtrl});
    EXPECT_EQ(Grid->TopRow(), 1);
}

// Setting the key to zero in the handler consumes it; Right passes through untouched and still
// moves.
TEST_F(CustomGridInputTest, KeysGoThroughOnKeyDownFirst) {
    Grid->OnKeyDown = [](TObject*, std::uint16_t& K, TShiftState) {
        if (K == VK_DOWN)
            K = 0;
    };
    Key(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 1) << "a key the handler consumed moves nothing";
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(CustomGridInputTest, AClickMakesACellCurrentAndADragSelectsARange) {
    Click(3, 4);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 4);
    // The drag presses at one cell's centre, moves with the left button held through a midpoint to
    // the far corner, and releases; PumpEvents lets the queued events be handled before the
    // checks.
    const TPoint From = Centre(1, 2), To = Centre(3, 5);
    MousePress(*Grid, From.X, From.Y);
    MouseMove(*Grid, (From.X + To.X) / 2, To.Y, {ssLeft});
    MouseMove(*Grid, To.X, To.Y, {ssLeft});
    MouseRelease(*Grid, To.X, To.Y);
    PumpEvents();
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 3, 5}));
    EXPECT_EQ(Grid->Col(), 3) << "the current cell follows the drag";
    Click(2, 6, {ssShift});
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 2, 6})) << "Shift+click extends from the anchor";
    Click(0, 3);
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 2, 6})) << "a fixed cell selects nothing";
}

// Column 0 is 64 wide with its line at x 64, so column 1 spans x 65 to 128 and its border lies at
// 129; dragging that border to 170 makes it 105 wide, and column 2 then starts past the line, at
// 171.
TEST_F(CustomGridInputTest, DraggingATitleBorderSizesTheColumnWithGoColSizing) {
    MousePress(*Grid, 64, 10);
    MouseMove(*Grid, 100, 10, {ssLeft});
    MouseRelease(*Grid, 100, 10);
    PumpEvents();
    EXPECT_EQ(Grid->ColWidths(0), 64) << "no sizing without goColSizing";

    Grid->SetOptions(Grid->Options() | TGridOptions{goColSizing, goRowSizing});
    MousePress(*Grid, 129, 10);
    MouseMove(*Grid, 150, 10, {ssLeft});
    EXPECT_EQ(Grid->GridState(), gsColSizing);
    MouseMove(*Grid, 170, 10, {ssLeft});
    MouseRelease(*Grid, 170, 10);
    PumpEvents();
    EXPECT_EQ(Grid->ColWidths(1), 170 - 65) << "the border follows the pointer";
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Grid->CellRect(2, 1).Left, 171);

    // Row 0 is 24 high with its line at y 24, so row 1 spans y 25 to 48 and its border lies at 49;
    // dragging it to 70 makes the row 45 high.
    MousePress(*Grid, 10, 49);
    MouseMove(*Grid, 10, 70, {ssLeft});
    MouseRelease(*Grid, 10, 70);
    PumpEvents();
    EXPECT_EQ(Grid->RowHeights(1), 70 - 25) << "rows size in the fixed column with goRowSizing";
    EXPECT_EQ(Grid->Row(), 1) << "sizing selects nothing";
}

// A delta of -120 moves one row down; the two +120 steps from row 2 would reach row 0 but stop at
// row 1.
TEST_F(CustomGridInputTest, TheWheelMovesTheCurrentRow) {
    MouseWheel(*Grid, 100, 100, -120);
    PumpEvents();
    EXPECT_EQ(Grid->Row(), 2);
    MouseWheel(*Grid, 100, 100, 120);
    MouseWheel(*Grid, 100, 100, 120);
    PumpEvents();
    EXPECT_EQ(Grid->Row(), 1) << "never into the fixed rows";
}

// Down fires once, the first click on (2, 2) fires again, and the second click on the same cell
// fires nothing.
TEST_F(CustomGridInputTest, EveryMoveOfTheCellFiresOnClick) {
    int Clicks = 0;
    Grid->OnClick = [&](TObject*) { ++Clicks; };
    Key(VK_DOWN);
    Click(2, 2);
    Click(2, 2);
    EXPECT_EQ(Clicks, 2) << "a click on the current cell moves nothing";
}

} // namespace

namespace {

using namespace GridTest;
using namespace ZentTest;

using CustomGridEdgeTest = GridFixture;

// With one row and one column the fixed counts drop to 0, so (0, 0) is the only cell, and every
// key, plain or with Ctrl or Shift, must leave it current.
TEST_F(CustomGridEdgeTest, AOneCellGridGoesNowhere) {
    Grid->SetRowCount(1);
    Grid->SetColCount(1);
    ASSERT_EQ(Grid->FixedCols(), 0);
    ASSERT_EQ(Grid->FixedRows(), 0);
    for (const std::uint16_t K : {VK_DOWN, VK_RIGHT, VK_END, VK_NEXT, VK_PRIOR, VK_HOME}) {
        Key(K);
        Key(K, {ssCtrl});
        Key(K, {ssShift});
    }
    EXPECT_EQ(Grid->Col(), 0);
    EXPECT_EQ(Grid->Row(), 0);
    EXPECT_EQ(Grid->Selection(), (TGridRect{0, 0, 0, 0}));
    EXPECT_EQ(Grid->CellRect(0, 0), Rect(0, 0, 64, 24));
    const TPicture Shot = Grab(*Grid);
    EXPECT_EQ(Shot.Pixel(150, 100), ColorToDisplayRGB(clWindow)) << "the rest is the window colour";
    EXPECT_EQ(Grid->ClientWidth(), 300) << "nothing to scroll";
}

// A width of -1 hides columns 1 and 2, leaving only the fixed column 0; DataCells counts each draw
// of a column past 0, and MouseToCell gives (-1, -1) where no cell lies.
TEST_F(CustomGridEdgeTest, AGridWhoseDataColumnsAreAllHiddenShowsItsTitlesOnly) {
    Grid->SetColCount(3);
    Grid->SetColWidths(1, -1);
    Grid->SetColWidths(2, -1);
    int DataCells = 0;
    Grid->OnDrawCell = [&](TObject*, int ACol, int, TRect, TGridDrawState) { DataCells += ACol > 0; };
    const TPicture Shot = Grab(*Grid);
    EXPECT_EQ(DataCells, 0);
    EXPECT_EQ(Shot.Pixel(100, 60), ColorToDisplayRGB(clWindow));
    Key(VK_DOWN);
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(Grid->Row(), 29) << "rows still move";
    EXPECT_EQ(Grid->MouseToCell(100, 60), (TGridCoord{-1, -1}));
}

} // namespace
