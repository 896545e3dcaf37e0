// TGEX's model: what Create sets, display texts, protected and yes/no cells, the row
// operations, the colour and level tables, width fitting and the scroll events.
#include "tests/data/grid/GEXFixture.h"

#include "foundation/IArqMem.h"
#include "foundation/IMem32.h"
#include "foundation/controls/Janif.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/RecordingCanvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace GEXTesting;
using namespace ZentTest;

using GEXTest = GEXFixture;

// Builds a grid with no owner and checks every default the constructor sets. The key events are
// already assigned. The colour table and the level table start absent until something creates
// them.
TEST(GEXCreateTest, StartsWithTheSheetsOptionsAndProperties) {
    TGEX Grid(nullptr);
    EXPECT_TRUE(Grid.Options() == (TGridOptions{goFixedVertLine, goFixedHorzLine, goRangeSelect, goDrawFocusSelected,
                                                goColSizing, goEditing, goThumbTracking}));
    EXPECT_EQ(Grid.BorderStyle(), bsNone);
    EXPECT_FALSE(Grid.Ctl3D);
    EXPECT_FALSE(Grid.ParentCtl3D);
    EXPECT_FALSE(Grid.DefaultDrawing());
    EXPECT_EQ(Grid.DefaultRowHeight(), 17);
    EXPECT_EQ(Grid.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(Grid.Font().Size(), 8);
    EXPECT_TRUE(Grid.SoNumeros);
    EXPECT_TRUE(Grid.ENTERVERT);
    EXPECT_FALSE(Grid.ENTERTECLA);
    EXPECT_TRUE(Grid.QuebraTitulo);
    EXPECT_EQ(Grid.CorInplace, 13158600);
    EXPECT_EQ(Grid.CorFonteInplace, clWindowText);
    EXPECT_EQ(Grid.FormatoFixo, "0.########");
    EXPECT_EQ(Grid.ModGAUGE, 1);
    EXPECT_EQ(Grid.TipoInplace, 0);
    EXPECT_EQ(Grid.ComprimentodeQuebra, 0);
    EXPECT_EQ(Grid.campos().Count(), 0);
    EXPECT_TRUE(Grid.OnKeyDown && Grid.OnKeyPress) << "its own keyboard rules are its key events";
    EXPECT_EQ(Grid.BackgroundTable(), nullptr);
    EXPECT_EQ(Grid.RowLevels, nullptr);
    // ASSERT rather than EXPECT, so the three checks below never go through a null pointer.
    ASSERT_NE(Grid.Janif(), nullptr) << "the drop-down window is made with the grid";
    EXPECT_EQ(Grid.Janif()->Owner(), &Grid);
    EXPECT_EQ(Grid.Janif()->Font().Name(), "MS Sans Serif");
    EXPECT_FALSE(Grid.Janif()->Visible());
}

// Setcampos copies the list: "IDADE" is added to Names afterwards, yet campos still counts one
// entry. The later Setvarcol copy takes both names, so index 1 is the second one added.
TEST(GEXCreateTest, SettingAListCopiesIt) {
    TGEX Grid(nullptr);
    TStringList Names;
    Names.Add("NOME");
    Grid.Setcampos(Names);
    Names.Add("IDADE");
    EXPECT_EQ(Grid.campos().Count(), 1);
    Grid.Setvarcol(Names);
    EXPECT_EQ(Grid.varcol()[1], "IDADE");
}

TEST_F(GEXTest, DisplayTexts) {
    struct Row {
        const char* Cell;
        bool Vertical;
        int Col;
        const char* Shown;
        const char* Why;
    };
    // Each row writes one cell and sets vertical-fields mode, then compares textoexibido. The
    // fixture grid is shared across rows, so CamposVerticais is turned off again after the loop.
    const Row Rows[] = {
        {"\xDE", false, 1, "", "yes/no without a value"},
        {"\xDE" "0", false, 1, "N\xE3o", "no"},
        {"\xDE" "1", false, 1, "Sim", "yes"},
        {"x\xDE" "1", false, 1, "", "any other text holding the mark shows empty"},
        {"_fixo", false, 1, "_fixo", "the protection mark is the drawing's to drop"},
        {" &", true, 0, "", "a section title of the vertical fields"},
        {" &", false, 0, " &", "only in vertical-fields mode"},
        {"  /nome", true, 2, "  nome", "the first slash after the blanks goes"},
        {"//nome", true, 2, "/nome", "only the first one"},
    };
    // Row 1 is reused by every case, and each SetCells overwrites the text the previous case left
    // in that column.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Grid->CamposVerticais = R.Vertical;
        Grid->SetCells(R.Col, 1, R.Cell);
        EXPECT_EQ(Grid->textoexibido(R.Col, 1), R.Shown);
    }
    Grid->CamposVerticais = false;
    // The handler appends the column and row digits, so cell (2,3) reads "Sim@23". This shows the
    // yes/no text is produced before OnTexto receives it.
    Grid->OnTexto = [](TObject*, AnsiString& Text, int ACol, int ARow) {
        Text = Text + "@" + std::to_string(ACol) + std::to_string(ARow);
    };
    Grid->SetCells(2, 3, "\xDE" "1");
    EXPECT_EQ(Grid->textoexibido(2, 3), "Sim@23") << "OnTexto changes the text last";
}

// "_fixo" marks cell (2,1) as protected. With SoNumeros on, both the key and the click leave the
// current column at 1. With it off, the same arrow key reaches column 2.
TEST_F(GEXTest, ProtectedCellsAreNotSelectableWhileSoNumeros) {
    Grid->SetCells(2, 1, "_fixo");
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 1) << "the arrow is refused";
    Click(2, 1);
    EXPECT_EQ(Grid->Col(), 1) << "so is the mouse";
    Grid->SoNumeros = false;
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 2);
    // Width -1 hides column 3 and height 0 hides row 4. SetCol and SetRow to them are refused, so
    // the current cell stays where it was.
    Grid->SetColWidths(3, -1);
    Grid->SetCol(3);
    EXPECT_EQ(Grid->Col(), 2) << "a hidden column is never current";
    Grid->SetRowHeights(4, 0);
    Grid->SetRow(4);
    EXPECT_EQ(Grid->Row(), 1) << "nor a hidden row";
}

// The texts checked here follow a letter-per-column, number-per-row pattern, for example "B3" at
// column 1, row 3. Inserting at 3 shifts rows 3..8 into 4..9 and leaves row 3 empty. Deleting
// shifts them back up.
TEST_F(GEXTest, InsertingAndDeletingRows) {
    Grid->inserelinha(3);
    EXPECT_EQ(Grid->Cells(1, 3), "");
    EXPECT_EQ(Grid->Cells(1, 4), "B3");
    EXPECT_EQ(Grid->Cells(0, 9), "A8") << "the last row's texts are lost";
    Grid->apagalinha(3);
    EXPECT_EQ(Grid->Cells(1, 3), "B3");
    EXPECT_EQ(Grid->Cells(0, 8), "A8");
    EXPECT_EQ(Grid->Cells(0, 9), "") << "the last row is emptied";
    // At the last row there is nothing below to shift into, so insert only clears row 9 and row 8
    // keeps "C8". Delete at row 9 likewise just clears it.
    Grid->SetCells(2, 9, "x");
    Grid->inserelinha(9);
    EXPECT_EQ(Grid->Cells(2, 9), "") << "at the last row only that row is emptied";
    EXPECT_EQ(Grid->Cells(2, 8), "C8");
    Grid->SetCells(2, 9, "y");
    Grid->apagalinha(9);
    EXPECT_EQ(Grid->Cells(2, 9), "");
    EXPECT_EQ(Grid->Cells(2, 8), "C8");
}

// Inserting and deleting at any row, the texts of the grid's columns moved row by row as the
// operations are defined (a row above the first reads empty); texts past the last column
// stay where they are.
TEST(GEXRowsTest, InsertingAndDeletingMoveTheGridsColumnsRowByRow) {
    // Wide is 5 against 3 grid columns, so columns 3 and 4 lie past the grid. Rows, including row
    // 7, can still be read.
    constexpr int Cols = 3, Rows = 7, Wide = 5;
    struct TCaso {
        bool Insere;
        int Linha;
        bool TextoAlem; // a text past the grid's columns in some rows
    };
    // The cases cover negative rows, row 0, middle rows, the last row 6, RowCount itself (7) and
    // rows far beyond it, for both operations.
    const TCaso Casos[] = {{true, -2, false}, {true, 0, false}, {true, 3, true},   {true, 6, false}, {true, 7, false},
                           {true, 20, true},  {true, 2, false}, {false, -1, true}, {false, 0, false}, {false, 4, false},
                           {false, 4, true},  {false, 6, false}, {false, 9, true}};
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE((Caso.Insere ? "inserelinha " : "apagalinha ") + std::to_string(Caso.Linha) +
                     (Caso.TextoAlem ? " with texts past the columns" : ""));
        TGEX Grid(nullptr);
        Grid.SetColCount(Cols);
        Grid.SetRowCount(Rows);
        std::vector<std::vector<std::string>> M(25, std::vector<std::string>(Wide));
        for (int R = 0; R < Rows; ++R)
            for (int C = 0; C < Wide; ++C)
                if (C < Cols || (Caso.TextoAlem && R % 2 == 1)) {
                    M[R][C] = "r" + std::to_string(R) + "c" + std::to_string(C);
                    Grid.SetCells(C, R, M[R][C]);
                }
        // Row -1 reads empty. Example: inserting at -2 runs R from 6 down to 0, so every row moves
        // down one and row 0 ends empty. The clearing step is skipped because Linha is negative.
        const auto Cell = [&](int R, int C) { return R < 0 ? std::string() : M[R][C]; };
        if (Caso.Insere) {
            // For Linha 20 (or 7) no row is above the insert point, so nothing moves. Clearing
            // M[20] matches a grid whose texts are unchanged.
            for (int R = Rows - 1; R > Caso.Linha && R >= 0; --R) // rows above the first take nothing
                for (int C = 0; C < Cols; ++C)
                    M[R][C] = Cell(R - 1, C);
            for (int C = 0; C < Cols && Caso.Linha >= 0; ++C)
                M[Caso.Linha][C].clear();
            Grid.inserelinha(Caso.Linha);
        } else {
            // Deleting at -1 starts at row 0 and behaves like deleting row 0: row 6 ends empty.
            // Deleting at 9 moves nothing.
            for (int R = std::max(Caso.Linha, 0); R < Rows; ++R)
                for (int C = 0; C < Cols; ++C)
                    M[R][C] = R + 1 < Rows ? M[R + 1][C] : std::string();
            Grid.apagalinha(Caso.Linha);
        }
        // All 25 rows and all 5 columns are compared. This also proves nothing was written past
        // the rows or columns the model expects.
        for (int R = 0; R < 25; ++R)
            for (int C = 0; C < Wide; ++C)
                EXPECT_EQ(Grid.Cells(C, R), M[R][C]) << "row " << R << ", column " << C;
    }
}

// Each two-byte entry holds the row's level in its second byte, and row R gets level R.
TEST_F(GEXTest, RowLevelsFollowInsertedAndDeletedRows) {
    EXPECT_EQ(Grid->nivellinha(3), 0) << "no table: level 0";
    Grid->RowLevels = std::make_unique<TIMem32>();
    Grid->RowLevels->TamElemento = 2;
    Grid->RowLevels->DefineTotal(10);
    for (int R = 0; R < 10; ++R)
        static_cast<std::uint8_t*>(Grid->RowLevels->PonteiroDe(R))[1] = static_cast<std::uint8_t>(R);
    EXPECT_EQ(Grid->nivellinha(4), 4);
    // The old levels 4..9 shift to rows 5..10 and Total grows to 11. Deleting row 2 then pulls row
    // 3's level 3 up into row 2.
    Grid->inserelinha(4);
    EXPECT_EQ(Grid->RowLevels->Total, 11);
    EXPECT_EQ(Grid->nivellinha(5), 4) << "an entry opened at the row";
    Grid->apagalinha(2);
    EXPECT_EQ(Grid->nivellinha(2), 3);
    // Row 40 has no entry among the 10 stored, so the read falls back to 0.
    EXPECT_EQ(Grid->nivellinha(40), 0) << "a row without an entry";
}

TEST_F(GEXTest, LastRowAndVisibleRows) {
    // limpatudo also clears fixed cell (0,0), and ultimalinha answers 0 when no data row has text.
    Grid->limpatudo();
    EXPECT_EQ(Grid->Cells(0, 0), "");
    EXPECT_EQ(Grid->ultimalinha(-1), 0) << "all data rows blank";
    Grid->SetCells(0, 7, "titulo");
    EXPECT_EQ(Grid->ultimalinha(-1), 0) << "fixed columns do not count";
    Grid->SetCells(3, 6, "  ");
    EXPECT_EQ(Grid->ultimalinha(3), 0) << "blanks are blank";
    Grid->SetCells(3, 5, "x");
    EXPECT_EQ(Grid->ultimalinha(3), 5);
    Grid->SetCells(2, 8, "y");
    // Hiding column 2 drops row 8's "y" from the search. The answer falls back to row 5, found in
    // column 3.
    EXPECT_EQ(Grid->ultimalinha(-1), 8);
    Grid->SetColWidths(2, -1);
    EXPECT_EQ(Grid->ultimalinha(-1), 5) << "hidden columns do not count";
    Grid->SetRowHeights(1, 0);
    EXPECT_EQ(Grid->VisibleRow(1), 2);
    EXPECT_EQ(Grid->VisibleRow(9), -1);
    EXPECT_EQ(Grid->LeCell(2, 8), "y");
    EXPECT_EQ(Grid->LeCell(7, 1), "") << "outside the grid reads empty";
    // numeralinhas writes "#" in the corner and each row's number into column 0, row 9 getting
    // "9".
    Grid->numeralinhas();
    EXPECT_EQ(Grid->Cells(0, 0), "#");
    EXPECT_EQ(Grid->Cells(0, 9), "9");
}

// Without tables, reads fall back to clWindow and clWindowText. Loaded with TemPropCor builds one
// entry per cell: 5 columns x 10 rows = 50.
TEST_F(GEXTest, ColourTablesOnlyWithTemPropCor) {
    EXPECT_EQ(Grid->CellBackground(2, 2), clWindow);
    EXPECT_EQ(Grid->CellFontColor(2, 2), clWindowText);
    Grid->CriaCores();
    EXPECT_EQ(Grid->BackgroundTable(), nullptr) << "CriaCores needs TemPropCor";
    Grid->TemPropCor = true;
    Grid->Loaded();
    ASSERT_NE(Grid->BackgroundTable(), nullptr);
    EXPECT_EQ(Grid->BackgroundTable()->Total, 50);
    // Fixed row 0 and fixed column 0 start as clBtnFace, and data cells start as clWindow.
    EXPECT_EQ(Grid->CellBackground(0, 3), clBtnFace);
    EXPECT_EQ(Grid->CellBackground(3, 0), clBtnFace);
    EXPECT_EQ(Grid->CellBackground(3, 3), clWindow);
    const std::int32_t Red = clRed;
    // Index 22 is column 2 + row 4 x 5 columns, written as a 4-byte colour.
    std::memcpy(Grid->BackgroundTable()->PonteiroDe(2 + 4 * 5), &Red, 4);
    EXPECT_EQ(Grid->CellBackground(2, 4), clRed) << "row-major: column + row x ColCount";
    EXPECT_EQ(Grid->CellBackground(1, 30), 0) << "a read past the end makes the entry, zeroed";
    // Reading (1,30) needs index 1 + 30 x 5 = 151, so the table grows to 152 entries.
    EXPECT_EQ(Grid->BackgroundTable()->Total, 1 + 30 * 5 + 1);
    EXPECT_EQ(Grid->CellFontColor(-1, 2), clWindowText) << "reads never fail";
}

// Each visible column becomes as wide as its widest text plus one "W". The flags narrow what is
// measured.
TEST_F(GEXTest, AjustaLargurasFitsTheWidestTextOfEachColumn) {
    TCanvas& C = Grid->Canvas();
    C.Font().Assign(Grid->Font());
    Grid->SetCells(1, 0, "um titulo bem comprido");
    Grid->SetCells(1, 5, "mais longo ainda do que o titulo");
    Grid->SetColWidths(3, -1);
    Grid->AjustaLarguras(0);
    EXPECT_EQ(Grid->ColWidths(1), C.TextWidth("mais longo ainda do que o tituloW"));
    EXPECT_EQ(Grid->ColWidths(3), -1) << "hidden columns stay hidden";
    Grid->AjustaLarguras(2);
    EXPECT_EQ(Grid->ColWidths(1), C.TextWidth("um titulo bem compridoW")) << "2 leaves the data rows out";
    Grid->SetCells(0, 0, "numero de linha");
    Grid->AjustaLarguras(8);
    // Column 0 keeps the width the first call gave it from "A9", even though row 0 now holds a
    // longer text.
    EXPECT_EQ(Grid->ColWidths(0), C.TextWidth("A9W")) << "8 leaves the fixed columns alone";
    EXPECT_EQ(Grid->ColWidths(1), C.TextWidth("mais longo ainda do que o tituloW"));
    // Flags 1 and 2 together exclude every row, so the widths from the previous call remain.
    Grid->AjustaLarguras(1 | 2);
    EXPECT_EQ(Grid->ColWidths(1), C.TextWidth("mais longo ainda do que o tituloW")) << "nothing measured: nothing changes";
}

// Loaded raises DefaultRowHeight to the "Hj" text height plus 2 only when AcertaFontesGrandes is
// set and the current height is lower.
TEST_F(GEXTest, AcertaFontesGrandesRaisesTheRowHeightAtLoaded) {
    TCanvas& C = Grid->Canvas();
    C.Font().Assign(Grid->Font());
    const int Wanted = C.TextHeight("Hj") + 2;
    Grid->SetDefaultRowHeight(Wanted - 3);
    Grid->Loaded();
    EXPECT_EQ(Grid->DefaultRowHeight(), Wanted - 3) << "only with AcertaFontesGrandes";
    Grid->AcertaFontesGrandes = true;
    Grid->Loaded();
    EXPECT_EQ(Grid->DefaultRowHeight(), Wanted);
    Grid->SetDefaultRowHeight(Wanted + 5);
    Grid->Loaded();
    EXPECT_EQ(Grid->DefaultRowHeight(), Wanted + 5) << "never lowered";
}

TEST_F(GEXTest, VerticalScrollsReportTheMessageThenThePosition) {
    Grid->SetRowCount(200);
    std::vector<std::string> Seen;
    // Each WM_VSCROLL first hands the raw scroll code and position to OnVScrollCompleto, then
    // passes the resulting value to OnVScroll. For thumb tracking, the position comes from the
    // high word of wParam: 30 here.
    Grid->OnVScrollCompleto = [&](TObject*, TWMScroll& M) {
        Seen.push_back("completo " + std::to_string(M.ScrollCode) + " " + std::to_string(M.Pos));
    };
    Grid->OnVScroll = [&](TObject*, int SV) { Seen.push_back("sv " + std::to_string(SV)); };
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    Grid->Perform(WM_VSCROLL, (30u << 16) | SB_THUMBTRACK, 0);
    EXPECT_EQ(Seen, (std::vector<std::string>{"completo 1 0", "sv 1", "completo 5 30", "sv 30"}));
    EXPECT_EQ(Grid->TopRow(), 31) << "goThumbTracking is on";
}

// With 5 columns, drawn row by row, row 2 starts at TextRect 10. Cell (2,2) is therefore text 12
// and cell (3,2) is text 13.
TEST_F(GEXTest, RowsAndCellsShownAsTheirDisplayTexts) {
    Grid->SetCells(2, 2, "\xDE" "1");
    Grid->SetCells(3, 2, "_fixo");
    TRecordingCanvas Canvas(400, 300);
    Grid->PaintTo(Canvas);
    std::vector<AnsiString> Texts;
    for (const TCanvasCall& Call : Canvas.CallsNamed("TextRect"))
        Texts.push_back(Call.Text);
    ASSERT_GE(Texts.size(), 15u);
    EXPECT_EQ(Texts[12], "Sim");
    EXPECT_EQ(Texts[13], "fixo") << "drawn without its mark";
    // The protected cell's background is painted as clBtnFace, sampled inside the cell away from
    // its text.
    EXPECT_EQ(Canvas.Pixels(Grid->CellRect(3, 2).Left + 40, Grid->CellRect(3, 2).Top + 3), ColorToDisplayRGB(clBtnFace));
}

} // namespace
