// The spreadsheet grid's cell painter, read back from a recording canvas: merged runs and their
// captions, the protected and focused looks, owner drawing, and hostile markup.
#include "data/grid/GEX.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gui/Edit.h"
#include "tests/data/grid/GEXFixture.h"

#include <gtest/gtest.h>

namespace {

using GEXTesting::GEXFixture;

class GEXCelulaTest : public GEXFixture {
protected:
    // Adds gdFixed for any cell in the fixed band, as the grid's own paint would, so tests only
    // pass the selection flags; the rectangle is always the cell's own CellRect.
    void Paint(int ACol, int ARow, TGridDrawState State = {}) {
        if (ACol < Grid->FixedCols() || ARow < Grid->FixedRows())
            State = State | TGridDrawState{gdFixed};
        Grid->desenhacelula(Cnv, ACol, ARow, Grid->CellRect(ACol, ARow), State);
    }
    // Keeps only the three text-drawing calls, in recorded order, so fills and lines never shift
    // the indices the tests read.
    std::vector<TCanvasCall> Texts() const {
        std::vector<TCanvasCall> Out;
        for (const TCanvasCall& C : Cnv.Calls())
            if (C.Name == "DrawText" || C.Name == "TextOut" || C.Name == "TextRect")
                Out.push_back(C);
        return Out;
    }
    // Tests clear this between paints, so each assertion sees the calls of one paint only.
    TRecordingCanvas Cnv{640, 480};
};

// Row 0 is fixed, so all three cells take the markup path: the first cell opens the run and the
// last closes it and holds the caption.
TEST_F(GEXCelulaTest, HorizontalRunCentresTheLastCaptionOverAllThreeCells) {
    Grid->SetCells(1, 0, "\xAB" "Ab");
    Grid->SetCells(2, 0, "\xE7");
    Grid->SetCells(3, 0, "Total\xBB");
    Paint(3, 0);
    const TRect First = Grid->CellRect(1, 0), Last = Grid->CellRect(3, 0);
    const auto Calls = Texts();
    ASSERT_EQ(Calls.size(), 1u) << Cnv.Log();
    EXPECT_EQ(Calls[0].Name, "DrawText");
    // The run's end marker is stripped from the drawn caption.
    EXPECT_EQ(Calls[0].Text, "Total");
    // The run's sums leave out the one-pixel lines between cells.
    const int Left = Last.Left - Grid->ColWidths(1) - Grid->ColWidths(2);
    // Worked: with columns 64 wide and one-pixel lines, column 1 starts at 65 and column 3 at 195.
    // Left is then 195 - 128 = 67, two pixels right of First.Left, which the EXPECT_LE below
    // allows, and Args[0] is 71 after the 4-pixel margin.
    EXPECT_EQ(Calls[0].Args[0], Left + 4) << Cnv.Log();
    EXPECT_EQ(Calls[0].Args[2], Last.Right - 4);
    EXPECT_LE(Left, First.Left + 2);
    // The middle cell repaints the run through its end cell and shows nothing of its own.
    Cnv.Clear();
    Paint(2, 0);
    ASSERT_EQ(Texts().size(), 1u) << Cnv.Log();
    EXPECT_EQ(Texts()[0].Text, "Total");
    // A single fill means the middle cell lays no background of its own over the caption.
    EXPECT_EQ(Cnv.CallsNamed("FillRect").size(), 1u) << Cnv.Log();
}

// Column 0 is fixed, so rows 1 to 3 form a vertical run, and the start cell's own word must not be
// drawn.
TEST_F(GEXCelulaTest, VerticalRunHidesTheFirstWordAndCentresTheLast) {
    Grid->SetCells(0, 1, "|Word");
    Grid->SetCells(0, 2, "\xBF");
    Grid->SetCells(0, 3, "Last`");
    Paint(0, 1);
    const auto Calls = Texts();
    for (const TCanvasCall& C : Calls)
        EXPECT_NE(C.Text, "Word") << Cnv.Log();
    ASSERT_FALSE(Calls.empty()) << Cnv.Log();
    EXPECT_EQ(Calls[0].Text, "Last");
    const TRect Top = Grid->CellRect(0, 1), Bottom = Grid->CellRect(0, 3);
    // Three rows high, the top kept below the title row.
    EXPECT_GE(Calls[0].Args[1], Top.Top + 1);
    EXPECT_LE(Calls[0].Args[1], Top.Top + 1 + 2);
    // The caption's box reaches the end cell's bottom edge, so it spans the whole run.
    EXPECT_EQ(Calls[0].Args[3], Bottom.Bottom);
}

// Painting only the start cell must still draw the run's caption, and nothing may fill over it
// afterwards.
TEST_F(GEXCelulaTest, RepaintingTheStartCellAloneKeepsTheCaption) {
    Grid->SetCells(1, 0, "\xAB" "Ab");
    Grid->SetCells(2, 0, "Total\xBB");
    Paint(1, 0);
    const auto& Calls = Cnv.Calls();
    std::size_t Caption = Calls.size();
    // The last matching DrawText is kept, so a fill before the caption is allowed but none after
    // it.
    for (std::size_t I = 0; I < Calls.size(); ++I)
        if (Calls[I].Name == "DrawText" && Calls[I].Text == "Total")
            Caption = I;
    ASSERT_LT(Caption, Calls.size()) << Cnv.Log();
    for (std::size_t I = Caption + 1; I < Calls.size(); ++I)
        EXPECT_NE(Calls[I].Name, "FillRect") << "the start cell wiped the caption\n" << Cnv.Log();
}

// The empty cell before the end cell makes the run one cell long.
TEST_F(GEXCelulaTest, EndCellAfterAnEmptyNeighbourCoversOnlyItself) {
    Grid->SetCells(2, 0, "");
    Grid->SetCells(3, 0, "Solo\xBB");
    Paint(3, 0);
    const auto Fills = Cnv.CallsNamed("FillRect");
    ASSERT_EQ(Fills.size(), 1u) << Cnv.Log();
    const TRect R = Grid->CellRect(3, 0);
    // The fill starts one pixel below the cell's top, leaving the line above it.
    EXPECT_EQ(Fills[0].Args, (std::vector<int>{R.Left, R.Top + 1, R.Right, R.Bottom}));
}

// Both paints use a one-cell run, so only the suffix differs between Plain and Moved.
TEST_F(GEXCelulaTest, SuffixOffsetMovesTheCaptionDown) {
    Grid->SetCells(2, 0, "");
    Grid->SetCells(3, 0, "Word\xBB");
    Paint(3, 0);
    const auto Plain = Texts();
    Cnv.Clear();
    // The "&&&~6" suffix is not drawn, and it lowers the caption by 6 pixels.
    Grid->SetCells(3, 0, "Word&&&~6\xBB");
    Paint(3, 0);
    const auto Moved = Texts();
    ASSERT_EQ(Plain.size(), 1u);
    ASSERT_EQ(Moved.size(), 1u);
    EXPECT_EQ(Moved[0].Text, "Word");
    EXPECT_EQ(Moved[0].Args[1], Plain[0].Args[1] + 6);
    Cnv.Clear();
    // "&&&^" drops itself and everything after it from the caption.
    Grid->SetCells(3, 0, "Cut&&&^rest\xBB");
    Paint(3, 0);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].Text, "Cut");
}

// Cell (2, 3) is a data cell; the leading underscore is not drawn.
TEST_F(GEXCelulaTest, ProtectedDataCellIsRaisedOnlyWithSoNumeros) {
    Grid->SetCells(2, 3, "_Lock");
    Paint(2, 3);
    auto Fills = Cnv.CallsNamed("FillRect");
    ASSERT_FALSE(Fills.empty());
    EXPECT_EQ(Fills[0].BrushColor, clBtnFace);
    // The LineTo calls are the raised 3D edges.
    EXPECT_FALSE(Cnv.CallsNamed("LineTo").empty()) << "no 3D edges\n" << Cnv.Log();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].Text, "Lock");

    Cnv.Clear();
    // With SoNumeros off, the same cell keeps the underscore's colour but gets no edges.
    Grid->SoNumeros = false;
    Paint(2, 3);
    Fills = Cnv.CallsNamed("FillRect");
    ASSERT_EQ(Fills.size(), 1u) << Cnv.Log();
    EXPECT_EQ(Fills[0].BrushColor, clBtnFace); // still the "_" colour, but flat
    EXPECT_TRUE(Cnv.CallsNamed("LineTo").empty()) << Cnv.Log();
    EXPECT_EQ(Texts().at(0).Text, "Lock");
}

TEST_F(GEXCelulaTest, OwnerDrawingLeavesThePlainCellUntouched) {
    int Raised = 0;
    // The handler takes over the drawing by setting Desenhou, so the grid must make no canvas call
    // at all. It is raised once, with the painted cell and this canvas.
    Grid->OnDrawCellCanvas = [&](TObject*, int C, int R, TRect, TGridDrawState, TCanvas* On, bool& Desenhou,
                                 bool Imprimindo) {
        ++Raised;
        EXPECT_EQ(C, 2);
        EXPECT_EQ(R, 4);
        EXPECT_EQ(On, &Cnv);
        EXPECT_FALSE(Imprimindo);
        Desenhou = true;
    };
    Paint(2, 4);
    EXPECT_EQ(Raised, 1);
    EXPECT_TRUE(Cnv.Calls().empty()) << Cnv.Log();
}

TEST_F(GEXCelulaTest, FocusFrameOnTheCurrentCellUnlessTheEditorAlwaysShows) {
    At(2, 2);
    Paint(2, 2, {gdSelected, gdFocused});
    // The current cell gets two frames: a black outline with a clear brush, then a grey one over
    // the window colour.
    auto Frames = Cnv.CallsNamed("Rectangle");
    ASSERT_EQ(Frames.size(), 2u) << Cnv.Log();
    EXPECT_EQ(Frames[0].PenColor, clBlack);
    EXPECT_EQ(Frames[0].BrushStyle, bsClear);
    EXPECT_EQ(Frames[1].PenColor, RGB(128, 128, 128));
    EXPECT_EQ(Frames[1].BrushColor, clWindow);

    Cnv.Clear();
    // With the editor always shown, no frame is drawn, even on the current cell.
    Grid->SetOptions(Grid->Options() | TGridOptions{goAlwaysShowEditor});
    Paint(2, 2, {gdSelected, gdFocused});
    EXPECT_TRUE(Cnv.CallsNamed("Rectangle").empty()) << Cnv.Log();
}

TEST_F(GEXCelulaTest, ColourTablesColourUnselectedCellsOnly) {
    Grid->TemPropCor = true;
    // CriaCores builds the colour tables once TemPropCor is set; OnAtributo can then replace a
    // cell's colour, and it receives h1 as 1.0.
    Grid->CriaCores();
    ASSERT_NE(Grid->BackgroundTable(), nullptr);
    Grid->OnAtributo = [](TObject*, TColor& Cor, TRect, TCanvas*, double& h1, int C, int R, const AnsiString&) {
        EXPECT_EQ(h1, 1.0);
        if (C == 3 && R == 5)
            Cor = clRed;
    };
    Paint(3, 5);
    EXPECT_EQ(Cnv.CallsNamed("FillRect").at(0).BrushColor, clRed);
    Cnv.Clear();
    At(1, 1);
    Grid->SetSelection({1, 1, 3, 3});
    // Inside the selection, the highlight colours win over the table's colour.
    Paint(2, 2, {gdSelected});
    EXPECT_EQ(Cnv.CallsNamed("FillRect").at(0).BrushColor, clHighlight);
    EXPECT_EQ(Texts().at(0).FontColor, clHighlightText);
}

TEST_F(GEXCelulaTest, VerticalTextRunsDownInARotatedArial) {
    Grid->TextoVertical = true;
    Grid->SetCells(2, 0, "Title");
    Paint(2, 0);
    const auto Calls = Cnv.CallsNamed("TextOut");
    ASSERT_EQ(Calls.size(), 1u) << Cnv.Log();
    EXPECT_EQ(Calls[0].FontName, "Arial");
    EXPECT_EQ(Calls[0].FontOrientation, -900);
    // Worked: a font height of -13 gives a magnitude of 13. The rotated font is then 14 high, and
    // the text starts at Left + 19 + 3 = Left + 22 and Top + 4.
    const int Magnitude = std::abs(Grid->Font().Height());
    EXPECT_EQ(Calls[0].FontHeight, Magnitude + 1);
    const TRect R = Grid->CellRect(2, 0);
    EXPECT_EQ(Calls[0].Args, (std::vector<int>{R.Left + Magnitude * 3 / 2 + 3, R.Top + 4}));
    // The canvas font must be upright again after the cell, or later cells would be drawn rotated.
    EXPECT_EQ(Cnv.Font().Orientation(), 0) << "the rotated font outlived the cell";
}

TEST_F(GEXCelulaTest, YesNoCellsShowTheirWords) {
    const struct {
        const char* Text;
        const char* Shown;
    } Rows[] = {{"\xDE" "1", "Sim"}, {"\xDE" "0", "N\xE3o"}, {"\xDE", ""}, {"x\xDE" "1", ""}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        Cnv.Clear();
        Grid->SetCells(3, 6, Row.Text);
        Paint(3, 6);
        // Even an empty result is one text call, so the blank is drawn rather than skipped.
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts()[0].Text, Row.Shown);
    }
}

TEST_F(GEXCelulaTest, CellMenorShrinksFixedCellsAndTitW95FramesTitleCells) {
    // CellMenor trims one pixel off the right and bottom of a fixed cell's fill only.
    Grid->CellMenor = true;
    Paint(2, 0);
    TRect R = Grid->CellRect(2, 0);
    ASSERT_FALSE(Cnv.CallsNamed("FillRect").empty()) << Cnv.Log();
    EXPECT_EQ(Cnv.CallsNamed("FillRect")[0].Args, (std::vector<int>{R.Left, R.Top, R.Right - 1, R.Bottom - 1}))
        << "a fixed cell loses its right and bottom pixel";
    Cnv.Clear();
    Paint(3, 4);
    R = Grid->CellRect(3, 4);
    EXPECT_EQ(Cnv.CallsNamed("FillRect").at(0).Args, (std::vector<int>{R.Left, R.Top, R.Right, R.Bottom}))
        << "a data cell keeps its size";

    Grid->CellMenor = false;
    Grid->TitW95 = true;
    struct Case {
        int Col;
        int RightReach, RightShrink;
    };
    // RightReach is how far past the cell the frame runs to the right, and RightShrink is how much
    // the text box loses on the right; column 4 is the last of the fixture's five.
    for (const Case C : {Case{2, 2, 0}, Case{4, 1, 1}}) { // a title cell, and the last column's
        SCOPED_TRACE(C.Col);
        Cnv.Clear();
        Paint(C.Col, 0);
        R = Grid->CellRect(C.Col, 0);
        const auto Frames = Cnv.CallsNamed("Rectangle");
        ASSERT_EQ(Frames.size(), 1u) << Cnv.Log();
        // The frame replaces the fill. It runs one pixel below the cell, and to the right it
        // reaches 2 pixels past a title cell but 1 past the last column.
        EXPECT_EQ(Frames[0].Args, (std::vector<int>{R.Left, R.Top, R.Right + C.RightReach, R.Bottom + 1}));
        EXPECT_EQ(Frames[0].PenColor, clBlack);
        EXPECT_EQ(Frames[0].BrushColor, clBtnFace);
        EXPECT_TRUE(Cnv.CallsNamed("FillRect").empty()) << Cnv.Log();
        // The edges and the text lie in the cell shrunk by the frame.
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts()[0].Args[0], R.Left + 1);
        EXPECT_EQ(Texts()[0].Args[2], R.Right - C.RightShrink);
        // The text origin is one frame pixel plus a 2-pixel margin from the left and from the top.
        EXPECT_EQ(Texts()[0].Args[4], R.Left + 1 + 2);
        EXPECT_EQ(Texts()[0].Args[5], R.Top + 1 + 2);
    }
    Cnv.Clear();
    Paint(0, 3);
    EXPECT_TRUE(Cnv.CallsNamed("Rectangle").empty()) << "a title column's cell in a data row has no frame";
}

TEST_F(GEXCelulaTest, OwnLinhasFramesEachPlainCellWithTheCurrentPen) {
    // With OwnLinhas, every plain cell is one Rectangle reaching a pixel up and left onto the grid
    // lines, and the focused state adds no focus frame.
    Grid->OwnLinhas = true;
    At(3, 4);
    for (const TGridDrawState State : {TGridDrawState{}, TGridDrawState{gdSelected, gdFocused}}) {
        Cnv.Clear();
        Paint(3, 4, State);
        const TRect R = Grid->CellRect(3, 4);
        const auto Frames = Cnv.CallsNamed("Rectangle");
        ASSERT_EQ(Frames.size(), 1u) << "no focus frame besides it\n" << Cnv.Log();
        EXPECT_EQ(Frames[0].Args, (std::vector<int>{R.Left - 1, R.Top - 1, R.Right, R.Bottom}));
        EXPECT_EQ(Frames[0].PenStyle, psInsideFrame);
        EXPECT_EQ(Frames[0].BrushColor, clWindow);
        EXPECT_TRUE(Cnv.CallsNamed("FillRect").empty()) << Cnv.Log();
    }
}

TEST_F(GEXCelulaTest, CursorFocoShowsTheFocusFrameOnlyWhileTheGridHasTheFocus) {
    Grid->CursorFoco = true;
    At(2, 2);
    Paint(2, 2, {gdSelected, gdFocused});
    EXPECT_EQ(Cnv.CallsNamed("Rectangle").size(), 2u) << Cnv.Log();

    // A second control takes the focus, and the pump waits until the grid reports losing it before
    // painting.
    auto* Other = new TEdit(Form.get());
    Other->SetBounds(420, 10, 80, 24);
    Other->SetParent(Form.get());
    Other->SetFocus();
    ASSERT_TRUE(ZentTest::PumpUntil([&] { return !Grid->Focused(); }));
    Cnv.Clear();
    // Without the focus, a selected current cell gets one fill and no frame.
    Paint(2, 2, {gdSelected});
    EXPECT_TRUE(Cnv.CallsNamed("Rectangle").empty()) << Cnv.Log();
    EXPECT_EQ(Cnv.CallsNamed("FillRect").size(), 1u) << Cnv.Log();

    Grid->CursorFoco = false;
    Cnv.Clear();
    Paint(2, 2, {gdSelected});
    // This paint also lacks gdFocused, so the two frames follow the current cell rather than the
    // flag.
    EXPECT_EQ(Cnv.CallsNamed("Rectangle").size(), 2u) << "without CursorFoco the frame stays\n" << Cnv.Log();
}

TEST_F(GEXCelulaTest, UsaCDesenhaShowsTheItemTextOfAListCell) {
    // Only column 3 has a list. The handler reads ComboCol, so the grid sets it before asking.
    Grid->OnTCombo = [&](TObject*, bool& Tem, int& Linhas) {
        Tem = Grid->ComboCol == 3;
        Linhas = 4;
    };
    std::vector<int> Asked;
    // Records each line the grid asks for and names it "Item" plus that number.
    Grid->OnCDesenha = [&](TObject*, int Linha, AnsiString& Texto) {
        Asked.push_back(Linha);
        Texto = "Item " + std::to_string(Linha);
    };
    struct Case {
        int Col;
        const char* Text;
        bool Use;
        const char* Shown;
        std::vector<int> Asked;
    };
    const Case Cases[] = {
        {3, "2", true, "Item 2", {2}},
        {3, "abc", true, "Item 0", {0}}, // not a number: line 0
        {3, "2", false, "2", {}},
        {2, "2", true, "2", {}}, // no list in this column
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Text) + (C.Use ? " with" : " without") + " usaCDesenha, column " +
                     std::to_string(C.Col));
        Grid->usaCDesenha = C.Use;
        Grid->SetCells(C.Col, 5, C.Text);
        Asked.clear();
        Cnv.Clear();
        Paint(C.Col, 5);
        ASSERT_EQ(Texts().size(), 1u) << Cnv.Log();
        EXPECT_EQ(Texts()[0].Text, C.Shown);
        EXPECT_EQ(Asked, C.Asked);
        // The list text is only painted; Cells still returns the text that was set.
        EXPECT_EQ(Grid->Cells(C.Col, 5), C.Text) << "the cell keeps its own text";
    }
}

TEST_F(GEXCelulaTest, HostileMarkupPaintsWithoutFault) {
    const char* Texts[] = {
        "\xBB", "\xAB", "`", "|", "\xE7", "\xBF", "&&&~\xBB", "x&&&~99999999999999\xBB", "&&&^\xBB",
        "&&&~-5000`", "_", "__\xBB", "\xAB\xBB", "|`", "\xDE\xBB", "&&&~&&&^\xBB",
    };
    Grid->EmendaQualquer = true; // every cell on the markup path, data cells too
    for (const char* Text : Texts) {
        SCOPED_TRACE(Text);
        // Every cell, fixed or data, gets the same markup, so runs form across whole rows and
        // columns.
        for (int R = 0; R < Grid->RowCount(); ++R)
            for (int C = 0; C < Grid->ColCount(); ++C)
                Grid->SetCells(C, R, Text);
        // Column 2's negative width lasts for this one paint and is restored before the next text.
        Grid->SetColWidths(2, -1);
        Cnv.Clear();
        Grid->PaintTo(Cnv);
        Grid->SetColWidths(2, Grid->DefaultColWidth());
        for (const TCanvasCall& C : Cnv.Calls())
            for (char Ch : C.Text)
                EXPECT_TRUE(Ch != '\xBB' && Ch != '`') << "a marker was drawn: " << C.Text;
    }
}

} // namespace
