// The in-place editor with real keys: opening by F2, Enter, typing and a click; each change
// stored at once; Escape giving the old text back; moving the cell closing it; and
// goAlwaysShowEditor keeping it open; a text wider than the cell scrolling with the caret.
#include "tests/platform/gui/grid/GridFixture.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>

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
    // True when column X of the editor's picture holds the caret: one line of the font's
    // colour from the text's top down the text's height (no glyph fills a whole column).
    static bool CaretDrawnAt(TInplaceEdit& Edit, int X) {
        const TPicture Shot = Grab(Edit);
        const int Top = Edit.PosFromChar(0).Y;
        const int Height = Edit.Canvas().TextHeight("Hj");
        for (int Y = Top; Y < Top + Height; ++Y)
            if (Shot.Pixel(X, Y) != ColorToDisplayRGB(Edit.Font().Color()))
                return false;
        return true;
    }
    // True when some pixel between columns From and To (excluded) is not the editor's colour:
    // a glyph drawn there.
    static bool InkBetween(TInplaceEdit& Edit, int From, int To) {
        const TPicture Shot = Grab(Edit);
        for (int X = std::max(From, 0); X < std::min(To, Shot.Width); ++X)
            for (int Y = 0; Y < Shot.Height; ++Y)
                if (Shot.Pixel(X, Y) != ColorToDisplayRGB(Edit.Color()))
                    return true;
        return false;
    }
    // Opens the editor on cell (1, 1) by typing Formula into it, a text much wider than the
    // cell; Origin is where the text starts unscrolled.
    TInplaceEdit& TypeTheFormula(int& Origin) {
        Type(Formula.substr(0, 1));
        EXPECT_TRUE(Editing());
        TInplaceEdit& Edit = *Grid->InplaceEditor();
        EXPECT_TRUE(PumpUntil([&] { return Edit.Focused(); }));
        Origin = Edit.PosFromChar(0).X;
        Type(Formula.substr(1));
        EXPECT_EQ(Edit.Text(), Formula);
        EXPECT_GT(Edit.Canvas().TextWidth(Formula), 2 * Edit.ClientWidth()) << "the text must be wider than the cell";
        return Edit;
    }
    const AnsiString Formula = "=SE(VALOR>50;255;65280)";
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

TEST_F(InplaceEditTest, TypingPastTheCellsEdgeScrollsTheCaretAndTheTextsEndIntoView) {
    int Origin = 0;
    TInplaceEdit& Edit = TypeTheFormula(Origin);
    const int Length = static_cast<int>(Formula.size());
    const int Width = Edit.ClientWidth();
    ASSERT_TRUE(PumpUntil([&] { return CaretDrawnAt(Edit, Edit.PosFromChar(Length).X); }));
    Grab(Edit).SavePng(ArtifactPath("InplaceEdit-typed.png").string());
    const int Caret = Edit.PosFromChar(Length).X;
    EXPECT_GE(Caret, 0);
    EXPECT_LT(Caret, Width) << "the caret after the last character is inside the cell";
    const int LastChar = Edit.PosFromChar(Length - 1).X;
    EXPECT_GE(LastChar, 0) << "the last character is wholly inside the cell";
    EXPECT_TRUE(InkBetween(Edit, LastChar, Caret)) << "and it is drawn there";
    EXPECT_LT(Edit.PosFromChar(0).X, 0) << "the text's start scrolled out at the left";

    Key(VK_HOME);
    EXPECT_EQ(Edit.SelStart(), 0);
    EXPECT_EQ(Edit.PosFromChar(0).X, Origin) << "Home scrolls the text back";
    EXPECT_TRUE(CaretDrawnAt(Edit, Origin));
    Grab(Edit).SavePng(ArtifactPath("InplaceEdit-home.png").string());

    // The caret keys scroll too, one character at a time, either way.
    for (int I = 0; I < Length; ++I) {
        Key(VK_RIGHT);
        const int X = Edit.PosFromChar(I + 1).X;
        ASSERT_TRUE(X >= 0 && X < Width) << "after Right number " << I + 1;
    }
    EXPECT_TRUE(CaretDrawnAt(Edit, Edit.PosFromChar(Length).X));
    for (int I = Length; I > 0; --I) {
        Key(VK_LEFT);
        const int X = Edit.PosFromChar(I - 1).X;
        ASSERT_TRUE(X >= 0 && X < Width) << "after Left at " << I;
    }
    EXPECT_EQ(Edit.PosFromChar(0).X, Origin);
    Key(VK_END);
    EXPECT_TRUE(CaretDrawnAt(Edit, Edit.PosFromChar(Length).X)) << "End shows the end again";
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Cells(1, 1), Formula);
}

TEST_F(InplaceEditTest, TheMouseSelectsPastTheEdgesAndTheTextScrollsWithIt) {
    int Origin = 0;
    TInplaceEdit& Edit = TypeTheFormula(Origin);
    const int Length = static_cast<int>(Formula.size());
    const int Width = Edit.ClientWidth();
    Key(VK_HOME);
    ASSERT_EQ(Edit.PosFromChar(0).X, Origin);

    // Dragging out past the right edge selects on, scrolling the text, while the mouse is
    // held there: the selection grows by itself until the text's end.
    const int Y = Edit.ClientHeight() / 2;
    MousePress(Edit, Origin, Y);
    MouseMove(Edit, Width / 2, Y, {ssLeft});
    ASSERT_GT(Edit.SelLength(), 0) << "the drag selects";
    ASSERT_EQ(Edit.PosFromChar(0).X, Origin) << "inside the cell nothing scrolls";
    MouseMove(Edit, Width + 4, Y, {ssLeft});
    EXPECT_TRUE(PumpUntil([&] { return Edit.SelLength() == Length; })) << "the drag reached the text's end";
    EXPECT_EQ(Edit.SelStart(), 0);
    const int End = Edit.PosFromChar(Length).X;
    EXPECT_TRUE(End >= 0 && End < Width) << "the end of the selection is in view";
    MouseRelease(Edit, Width + 4, Y);
    PumpEvents();
    EXPECT_EQ(Edit.SelLength(), Length) << "released, it stops";
    Grab(Edit).SavePng(ArtifactPath("InplaceEdit-dragged.png").string());

    // A click lands on the character drawn under it, the scroll counted.
    const int Target = Length - 3;
    const int X = Edit.PosFromChar(Target).X + 1;
    ASSERT_GE(Edit.PosFromChar(Target).X, 0) << "the character clicked is in view";
    MouseClick(Edit, X, Y);
    EXPECT_EQ(Edit.SelStart(), Target);
    EXPECT_EQ(Edit.SelLength(), 0);

    // And back out past the left edge to the start.
    MousePress(Edit, X, Y);
    MouseMove(Edit, -4, Y, {ssLeft});
    EXPECT_TRUE(PumpUntil([&] { return Edit.SelStart() == 0; }));
    MouseRelease(Edit, -4, Y);
    EXPECT_EQ(Edit.SelLength(), Target);
    EXPECT_EQ(Edit.PosFromChar(0).X, Origin) << "the text scrolled back to its start";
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
