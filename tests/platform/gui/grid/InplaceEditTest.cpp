// The in-place editor with real keys: opening by F2, Enter, typing and a click; each change
// stored at once; Escape giving the old text back; moving the cell closing it; and
// goAlwaysShowEditor keeping it open.
#include "tests/platform/gui/grid/GridFixture.h"

namespace {

using namespace GridTest;
using namespace ZentTest;

class InplaceEditTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        Grid->SetOptions(Grid->Options() | TGridOptions{goEditing});
        Grid->OnSetEditText = [this](TObject*, int ACol, int ARow, const AnsiString& Value) {
            Stored.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
        };
    }
    void Type(const AnsiString& Text) {
        TypeText(Text);
        PumpEvents();
    }
    std::vector<std::string> Stored;
};

TEST_F(InplaceEditTest, F2OpensTheEditorOnTheCellsText) {
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    EXPECT_TRUE(Grid->EditorMode());
    TInplaceEdit& Edit = *Grid->InplaceEditor();
    EXPECT_TRUE(PumpUntil([&] { return Edit.Focused(); }));
    EXPECT_EQ(Edit.Text(), "B1");
    EXPECT_EQ(Edit.BoundsRect(), Grid->CellRect(1, 1));
    EXPECT_EQ(Edit.SelLength(), 2) << "the text starts selected";
    Type("xy");
    EXPECT_EQ(Grid->Cells(1, 1), "xy") << "each change reaches the cell at once";
    EXPECT_EQ(Stored, (std::vector<std::string>{"1,1=x", "1,1=xy"}));
    Key(VK_RETURN);
    EXPECT_FALSE(Editing()) << "Enter closes the editor";
    EXPECT_TRUE(PumpUntil([&] { return Grid->Focused(); }));
    EXPECT_EQ(Grid->Cells(1, 1), "xy");
}

TEST_F(InplaceEditTest, CaptionAnswersTheEditorsText) {
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    TInplaceEdit& Edit = *Grid->InplaceEditor();
    EXPECT_EQ(Edit.Caption(), "B1") << "opened on the cell's text";
    Type("xy");
    EXPECT_EQ(Edit.Caption(), "xy") << "typed";
    Edit.SetText("z");
    EXPECT_EQ(Edit.Caption(), "z") << "set";
}

TEST_F(InplaceEditTest, EnterOpensAndTypingReplacesTheText) {
    Key(VK_RETURN);
    ASSERT_TRUE(Editing());
    Key(VK_RETURN);
    ASSERT_FALSE(Editing());
    Type("q");
    ASSERT_TRUE(Editing()) << "a character typed on the grid opens the editor";
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "q");
    EXPECT_EQ(Grid->InplaceEditor()->SelStart(), 1);
    EXPECT_EQ(Grid->Cells(1, 1), "q");
}

TEST_F(InplaceEditTest, EscapeGivesTheCellItsTextBack) {
    Key(VK_F2);
    Type("zz");
    ASSERT_EQ(Grid->Cells(1, 1), "zz");
    Key(VK_ESCAPE);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Grid->Cells(1, 1), "B1");
}

TEST_F(InplaceEditTest, CaretKeysStayInTheEditorAndVerticalKeysMoveTheCell) {
    Key(VK_F2);
    Key(VK_END);
    Key(VK_LEFT);
    Type("-");
    EXPECT_EQ(Grid->Cells(1, 1), "B-1");
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 1) << "without goAlwaysShowEditor the arrows move the caret only";
    Key(VK_BACK);
    Key(VK_HOME);
    Key(VK_DELETE);
    EXPECT_EQ(Grid->Cells(1, 1), "-");
    Key(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_FALSE(Editing()) << "moving the cell closes the editor";
    EXPECT_EQ(Grid->Cells(1, 1), "-");
    EXPECT_EQ(Grid->Cells(1, 2), "B2");
}

TEST_F(InplaceEditTest, AClickOnTheCurrentCellOpensTheEditor) {
    Click(2, 3);
    EXPECT_FALSE(Editing()) << "the first click only moves";
    Click(2, 3);
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "C3");
}

TEST_F(InplaceEditTest, ADoubleClickOnTheCurrentCellReachesTheGrid) {
    // Its first click opens the editor over the cell, so the double click lands on the editor.
    int Doubles = 0;
    Grid->OnDblClick = [&](TObject*) { ++Doubles; };
    const TPoint P = Centre(1, 1);
    MouseDoubleClick(*Grid, P.X, P.Y);
    PumpEvents();
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Doubles, 1);
    // On another cell both presses are the grid's: the first moves, the second is the double.
    const TPoint Q = Centre(2, 4);
    MouseDoubleClick(*Grid, Q.X, Q.Y);
    PumpEvents();
    EXPECT_EQ(Doubles, 2);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(InplaceEditTest, GoAlwaysShowEditorKeepsItOpenAcrossMoves) {
    Grid->SetOptions(Grid->Options() | TGridOptions{goAlwaysShowEditor});
    ASSERT_TRUE(Editing());
    Type("n");
    Key(VK_DOWN);
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Grid->Cells(1, 1), "n");
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "B2");
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(1, 2));
    Key(VK_END);
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 2) << "at the text's end Right goes to the grid";
    Key(VK_RETURN);
    EXPECT_TRUE(Editing()) << "Enter does not close it";
}

TEST_F(InplaceEditTest, ScrollingMovesTheEditorWithItsCell) {
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_FALSE(Grid->InplaceEditor()->Visible()) << "its cell scrolled out of view";
    Grid->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_TRUE(Grid->InplaceEditor()->Visible());
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(1, 1));
}

TEST_F(InplaceEditTest, ACellWrittenInCodeRefreshesTheEditorOnIt) {
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    Grid->SetCells(2, 1, "ao lado");
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "B1") << "another cell leaves it alone";
    Grid->SetCells(1, 1, "novo");
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "novo");
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Cells(1, 1), "novo") << "closing stores the editor's text, now the new one";
}

TEST_F(InplaceEditTest, NothingOpensWithoutGoEditing) {
    Grid->SetOptions(TGridOptions{goFixedVertLine});
    Key(VK_F2);
    Key(VK_RETURN);
    Type("a");
    Click(1, 1);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Grid->Cells(1, 1), "B1");
}

} // namespace
