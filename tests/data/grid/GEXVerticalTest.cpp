// The hooks of TGEX's vertical-fields layout (field titles in column 0, "&&" section rows,
// "/" read-only rows): what the cell selection, the keys, the editor and the mouse refuse.
#include "tests/data/grid/GEXFixture.h"

namespace {

using namespace GEXTesting;
using namespace ZentTest;

class GEXVerticalTest : public GEXFixture {
protected:
    // Column 0 holds field titles, and there are no fixed rows or columns, so every cell is
    // reachable unless the hooks refuse it. Each test starts at cell (1,1).
    void SetUp() override {
        GEXFixture::SetUp();
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetColCount(3);
        Grid->CamposVerticais = true;
        Grid->SetCells(1, 2, "&&");     // a section row
        Grid->SetCells(0, 4, "  /Total"); // a read-only field
        At(1, 1);
    }
};

// Every case starts from (1,1) and counts as accepted only if both SetCol and SetRow end exactly
// on the requested cell. Row 4 is refused in column 2 because of its title in column 0.
TEST_F(GEXVerticalTest, SectionRowsSlashRowsAndTheTitleColumnAreRefused) {
    struct Row {
        int Col, Lin;
        bool Accepted;
        const char* Why;
    };
    const Row Rows[] = {
        {1, 3, true, "a field row"},
        {1, 2, false, "a section row"},
        {2, 4, false, "a row whose title begins with /"},
        {0, 3, false, "the title column"},
        {2, 5, true, "another field"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        At(1, 1);
        Grid->SetCol(R.Col);
        Grid->SetRow(R.Lin);
        EXPECT_EQ(Grid->Col() == R.Col && Grid->Row() == R.Lin, R.Accepted);
    }
}

TEST_F(GEXVerticalTest, ArrowsStepOverSectionRows) {
    // From row 1, Down lands on row 3 past section row 2, and Up returns past it to row 1.
    Key(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 3) << "the section row below is passed over";
    Key(VK_UP);
    EXPECT_EQ(Grid->Row(), 1);
    int Last = 0;
    // Last counts OnKeyDownGEX calls, so a zero means Left never reaches that event.
    Grid->OnKeyDownGEX = [&](TObject*, std::uint16_t&, TShiftState) { ++Last; };
    Key(VK_LEFT);
    EXPECT_EQ(Last, 0) << "Left ends the grid's own handling in this layout";
    EXPECT_EQ(Grid->Col(), 1) << "and the title column refuses the normal move";
}

TEST_F(GEXVerticalTest, NothingIsTypedOnSlashRowsOrSectionRows) {
    Grid->SetCells(2, 4, "fixo");
    Grid->SetRowHeights(4, Grid->DefaultRowHeight());
    // Vertical mode would refuse rows 4 and 2, so it is off while At places the cell and on again
    // before the key.
    Grid->CamposVerticais = false; // to reach the row at all
    At(2, 4);
    Grid->CamposVerticais = true;
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    EXPECT_TRUE(Grid->Editor()->ReadOnly()) << "the title begins with / once the blanks are gone";
    Type("x");
    EXPECT_EQ(Grid->Cells(2, 4), "fixo");
    Key(VK_ESCAPE);
    Grid->CamposVerticais = false;
    At(2, 2);
    Grid->CamposVerticais = true;
    Type("y");
    EXPECT_EQ(Grid->Cells(2, 2), "C2") << "a section row takes no character";
}

TEST_F(GEXVerticalTest, APressInTheTitleColumnSelectsTheRowOnly) {
    // ComboCol and ComboLin record the pressed cell (0,5), even though the current column stays 1.
    Click(0, 5);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Grid->Col(), 1) << "the title column itself is never current";
    EXPECT_EQ(Grid->ComboCol, 0);
    EXPECT_EQ(Grid->ComboLin, 5);
}

TEST_F(GEXVerticalTest, ScrollingHidesTheEditorUntilItsCellIsDrawnAgain) {
    Grid->SetRowCount(60);
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    // Scrolling down and back leaves the same view, yet the editor stays hidden until Grab paints
    // the grid.
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    Grid->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_FALSE(Editing()) << "hidden by the scroll";
    (void)Grab(*Grid); // a paint draws the current cell
    EXPECT_TRUE(Editing()) << "shown again when its cell was drawn";
}

} // namespace
