// The spreadsheet grid as a record form (the vertical-fields layout bound to a database):
// the rows built from campos, the values loaded, typed with real keys, stored and read back
// from the file, the section lines, value boxes and colours drawn, and the display formats.
#include "tests/data/grid/GEXBancoFixture.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gui/Screen.h"
#include "tests/support/gui/GuiHarness.h"

namespace {

using namespace GEXTesting;

class GEXCamposVerticaisTest : public GEXBancoFixture {
protected:
    void SetUp() override {
        GEXBancoFixture::SetUp();
        // Five fields; OCULTO is hidden by the form, and CODIGO's title begins with "/".
        D = &Banco("FICHA.LBX", {"NOME:STRING;[20]Nome", "IDADE:LONGINT;Idade", "SALDO:DOUBLE;Saldo",
                                 "CODIGO:LONGINT;C\xF3" "digo", "OCULTO:STRING;[5]Oculto"});
        Acrescenta(*D, {{"NOME", "Ana"}, {"IDADE", "30"}, {"SALDO", "0"}, {"CODIGO", "7"}, {"OCULTO", "x"}});
        Acrescenta(*D, {{"NOME", "Bruno"}, {"IDADE", "41"}, {"SALDO", "3.14159"}, {"CODIGO", "8"}, {"OCULTO", "y"}});
        Grid->DArarix = D;
        // Counts OnCalcula calls: the test expects one per lecampos and one per gravacampos.
        Grid->OnCalcula = [this](TObject*) { ++Calculos; };
    }
    void Ficha() {
        // Sections start with "&&", and tabs split an entry into name, title and display format; a
        // blank title falls back to the field's title, and "/" at the front of an entry hides its
        // row.
        Campos(*Grid, {"&&Pessoa", "NOME", "IDADE\tAnos\t%d", "SALDO\t\t0...%.2f", "CODIGO\t/C\xF3" "digo", "/OCULTO",
                       "$TOTAL\tTotal", "#CONTA\tConta", "!NOTA\tNota", "&&Fim"});
        Grid->preparacampos();
    }
    // The database is positioned and read first; lecampos then copies that record into the value
    // column.
    void Registro(int R) {
        D->Posicao = R;
        D->Le();
        Grid->lecampos();
    }

    TDararix* D = nullptr;
    int Calculos = 0;
};

TEST_F(GEXCamposVerticaisTest, RowsAreBuiltFromTheEntries) {
    Ficha();
    // Three columns: the titles, the entry names (hidden) and the values.
    ASSERT_EQ(Grid->ColCount(), 3);
    ASSERT_EQ(Grid->RowCount(), 10);
    struct Linha {
        const char* Titulo;
        const char* Nome;
        bool Oculta;
        const char* Formato;
    };
    // Sections are indented by one space and the other rows by three; field titles get a ":", and
    // titles given in the entry are kept as written.
    const Linha Linhas[] = {
        {" Pessoa", "&&", false, ""},
        {"   Nome:", "NOME", false, ""},
        {"   Anos", "IDADE", false, "%d"},
        {"   Saldo:", "SALDO", false, "0...%.2f"},
        {"   /C\xF3" "digo", "CODIGO", false, ""},
        {"   Oculto:", "OCULTO", true, ""},
        {"   Total", "$TOTAL", false, ""},
        {"   Conta", "#CONTA", false, ""},
        {"   Nota", "!NOTA", false, ""},
        {" Fim", "&&", false, ""},
    };
    TCanvas& Cnv = Grid->Canvas();
    Cnv.Font().Assign(Grid->Font());
    // The title column must fit the widest title plus one W.
    int Largo = 1;
    for (int R = 0; R < 10; ++R) {
        SCOPED_TRACE(R);
        EXPECT_EQ(Grid->Cells(0, R), Linhas[R].Titulo);
        EXPECT_EQ(Grid->Cells(1, R), Linhas[R].Nome);
        EXPECT_EQ(Grid->Cells(2, R), "");
        EXPECT_EQ(Grid->RowHidden(R), Linhas[R].Oculta);
        EXPECT_EQ(Grid->FormatoDaLinha(R), Linhas[R].Formato);
        Largo = std::max(Largo, Cnv.TextWidth(AnsiString(Linhas[R].Titulo) + "W"));
    }
    EXPECT_EQ(Grid->DefaultRowHeight(), Cnv.TextHeight("Hj") + 10);
    EXPECT_EQ(Grid->FixedCols(), 0);
    EXPECT_EQ(Grid->FixedRows(), 0);
    EXPECT_TRUE(Grid->ColHidden(1));
    EXPECT_EQ(Grid->ColWidths(0), Largo);
    // The value column takes what is left after the title column and two scroll-bar widths.
    EXPECT_EQ(Grid->ColWidths(2), Grid->Width() - Largo - 2 * GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(Grid->Options().Contains(goAlwaysShowEditor));
    EXPECT_TRUE(Grid->ENTERTECLA);
    EXPECT_EQ(Grid->TipoInplace, 2);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 1) << "the section row is passed over";

    // A resize keeps the value column filling the grid.
    Grid->SetBounds(0, 0, 460, 300);
    // Lets the resize reach the grid's handler before the width is checked.
    ZentTest::PumpEvents();
    EXPECT_EQ(Grid->ColWidths(2), 460 - Largo - 2 * GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(GEXCamposVerticaisTest, TheFirstCurrentRowSkipsHiddenSectionAndSlashRows) {
    // Row 0 is hidden, row 1 is a section and row 2's title starts with "/", so the first row that
    // can be current is 3.
    Campos(*Grid, {"/OCULTO", "&&Dados", "CODIGO\t/C\xF3" "digo", "NOME"});
    Grid->preparacampos();
    EXPECT_EQ(Grid->PrimeiraLinhaSelecionavel(), 3);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->Col(), 2);
    // Without a database a bare name keeps the title column as it was.
    Grid->DArarix = nullptr;
    Grid->SetCells(0, 3, "antes");
    Grid->preparacampos();
    // preparacampos is run again without a database, and the title cell set by hand survives.
    EXPECT_EQ(Grid->Cells(0, 3), "antes");
    EXPECT_EQ(Grid->Cells(1, 3), "NOME");
}

TEST_F(GEXCamposVerticaisTest, ARecordTypedIntoTheFormIsStoredAndReadBack) {
    Ficha();
    // A value put in the !NOTA row before loading, to show that lecampos keeps it.
    Grid->SetCells(2, 8, "fica");
    Registro(1);
    // Sections and $TOTAL come out empty, #CONTA reads 0, !NOTA keeps "fica", and the five fields
    // come from record 1.
    const char* Valores[] = {"", "Bruno", "41", "3.14159", "8", "y", "", "0", "fica", ""};
    for (int R = 0; R < 10; ++R)
        EXPECT_EQ(Grid->Cells(2, R), Valores[R]) << R;
    EXPECT_EQ(Calculos, 1);
    ASSERT_TRUE(Grid->Editor() && Grid->Editor()->Visible()) << "the editor is always shown";

    // The form starts on row 1, so this replaces the name.
    ZentTest::TypeText("Beto");
    ZentTest::PumpEvents();
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Row(), 2) << "Enter moves down the form";
    // Enter's character takes the new cell's selection off, as the class library's editor
    // does: the user selects the old value before typing over it.
    Key(VK_END);
    // End, then Shift+Home, selects the whole old value so the typed text replaces it.
    Key(VK_HOME, {ssShift});
    ZentTest::TypeText("42");
    ZentTest::PumpEvents();
    Key(VK_RETURN);
    Key(VK_END);
    Key(VK_HOME, {ssShift});
    ZentTest::TypeText("2.5");
    ZentTest::PumpEvents();
    Key(VK_RETURN);
    // From row 3, Enter passes over row 4 (read-only) and row 5 (hidden) and stops on row 6.
    EXPECT_EQ(Grid->Row(), 6) << "the read-only row and the hidden row are passed over";
    EXPECT_EQ(Grid->Cells(2, 1), "Beto");
    EXPECT_EQ(Grid->Cells(2, 3), "2.5");

    Grid->SetCells(2, 6, "calculado");
    // Takes the form's values back into D's record buffer, with one more OnCalcula call.
    Grid->gravacampos();
    EXPECT_EQ(Calculos, 2);
    // Writes the record D is on, record 1, as set by Registro(1).
    D->Grava();
    ASSERT_EQ(D->Erro(), 0);

    // A second handle on the same file, so these reads come from the bytes written.
    TDararix& Lido = Banco("FICHA.LBX", {"NOME:STRING;[20]Nome", "IDADE:LONGINT;Idade", "SALDO:DOUBLE;Saldo",
                                         "CODIGO:LONGINT;C\xF3" "digo", "OCULTO:STRING;[5]Oculto"});
    ASSERT_EQ(Lido.Registros, 2);
    Lido.Posicao = 1;
    Lido.Le();
    EXPECT_EQ(Lido.lecampo("NOME"), "Beto");
    EXPECT_EQ(Lido.lecampo("IDADE"), "42");
    // 2.5 is exact in a DOUBLE, so an equality check holds.
    EXPECT_EQ(Lido.lecampofloat("SALDO"), 2.5);
    // CODIGO (read-only) and OCULTO (hidden) were never edited, so they keep what the record held.
    EXPECT_EQ(Lido.lecampo("CODIGO"), "8");
    EXPECT_EQ(Lido.lecampo("OCULTO"), "y");
    Lido.Posicao = 0;
    Lido.Le();
    EXPECT_EQ(Lido.lecampo("NOME"), "Ana") << "the other record is untouched";

    EXPECT_TRUE(ZentTest::Grab(*Grid).SavePng(ZentTest::ArtifactPath("gridrec-vertical.png").string()));
}

TEST_F(GEXCamposVerticaisTest, SectionLinesValueBoxesAndColoursAreDrawn) {
    Ficha();
    Registro(1);
    TRecordingCanvas Cnv(Grid->Width(), Grid->Height());
    Grid->PaintTo(Cnv);
    const auto& Calls = Cnv.Calls();
    // True when a MoveTo is followed at once by a LineTo in the given pen colour and between
    // exactly these points.
    auto Linha = [&](TColor Cor, int X1, int Y1, int X2, int Y2) {
        for (std::size_t I = 0; I + 1 < Calls.size(); ++I)
            if (Calls[I].Name == "MoveTo" && Calls[I + 1].Name == "LineTo" && Calls[I + 1].PenColor == Cor &&
                Calls[I].Args == std::vector<int>{X1, Y1} && Calls[I + 1].Args == std::vector<int>{X2, Y2})
                return true;
        return false;
    };
    // The last TextRect whose text position, arguments 4 and 5, falls inside the cell.
    auto Texto = [&](const TRect& Cell) {
        AnsiString Out = "<none>";
        for (const TCanvasCall& C : Calls)
            if (C.Name == "TextRect" && C.Args.size() >= 6 && C.Args[4] >= Cell.Left && C.Args[4] < Cell.Right &&
                C.Args[5] >= Cell.Top && C.Args[5] < Cell.Bottom)
                Out = C.Text;
        return Out;
    };
    // The section rows are underlined twice, across each cell and 2 pixels past it.
    for (const int Col : {0, 2}) {
        const TRect S = Grid->CellRect(Col, 0);
        // Two lines, at Bottom - 4 and at Bottom - 5, both running to Right + 2.
        EXPECT_TRUE(Linha(clWindowText, S.Left, S.Bottom - 4, S.Right + 2, S.Bottom - 4)) << Col;
        EXPECT_TRUE(Linha(clWindowText, S.Left, S.Bottom - 5, S.Right + 2, S.Bottom - 5)) << Col;
    }
    // A value sits in a sunken box, 5 pixels in and centred by the height of "Hj".
    const TRect V = Grid->CellRect(2, 1);
    // Shadow on the left and top, highlight on the right, a dark inner top edge and a
    // face-coloured inner bottom edge make the box look sunken.
    EXPECT_TRUE(Linha(clBtnShadow, V.Left, V.Bottom - 1, V.Left, V.Top));
    EXPECT_TRUE(Linha(clBtnShadow, V.Left, V.Top, V.Right - 1, V.Top));
    EXPECT_TRUE(Linha(clBtnHighlight, V.Right - 1, V.Top, V.Right - 1, V.Bottom - 1));
    EXPECT_TRUE(Linha(clWindowText, V.Left + 1, V.Top + 1, V.Right - 2, V.Top + 1));
    EXPECT_TRUE(Linha(clBtnFace, V.Right - 2, V.Bottom - 2, V.Left, V.Bottom - 2));
    EXPECT_EQ(Texto(V), "Bruno");
    bool Centrado = false;
    for (const TCanvasCall& C : Calls)
        if (C.Name == "TextRect" && C.Text == "Bruno")
            Centrado = C.Args[4] == V.Left + 5 && C.Args[5] == V.Top + (V.Bottom - V.Top - Cnv.TextHeight("Hj")) / 2;
    EXPECT_TRUE(Centrado) << Cnv.Log();
    EXPECT_EQ(Texto(Grid->CellRect(2, 2)), "41") << "%d";
    // 3.14159 shown through "%.2f" after the "0..." prefix.
    EXPECT_EQ(Texto(Grid->CellRect(2, 3)), "3.14") << "0...%.2f";
    // Colours: the title column and section rows in the button face, sections bold.
    auto Fundo = [&](int Col, int Row) {
        const TRect R = Grid->CellRect(Col, Row);
        TColor Cor = clNone;
        for (const TCanvasCall& C : Calls)
            if (C.Name == "FillRect" && C.Args == std::vector<int>{R.Left, R.Top, R.Right, R.Bottom})
                Cor = C.BrushColor;
        return Cor;
    };
    EXPECT_EQ(Fundo(0, 1), clBtnFace);
    EXPECT_EQ(Fundo(2, 2), clWindow);
    EXPECT_EQ(Fundo(0, 0), clBtnFace);
    bool Negrito = false;
    for (const TCanvasCall& C : Calls)
        if (C.Text == "Pessoa" || C.Text == " Pessoa")
            Negrito = C.FontStyle.Contains(fsBold);
    EXPECT_TRUE(Negrito) << Cnv.Log();

    // A value of 0 under "0..." shows nothing.
    Registro(0);
    // Clearing the recording first keeps the earlier paint's calls from answering for this one.
    Cnv.Clear();
    Grid->PaintTo(Cnv);
    EXPECT_EQ(Texto(Grid->CellRect(2, 3)), "");
}

TEST_F(GEXCamposVerticaisTest, TheEditorTakesTheFormsColours) {
    Ficha();
    Registro(0);
    ASSERT_NE(Grid->Editor(), nullptr);
    EXPECT_EQ(Grid->Editor()->Color(), clWindow);
    EXPECT_EQ(Grid->Editor()->Font().Color(), clWindowText);
    EXPECT_EQ(Grid->Editor()->BorderStyle(), bsSingle);
}

TEST(GEXValorFormatadoTest, DisplayFormats) {
    struct Caso {
        const char* Formato;
        const char* Valor;
        const char* Mostra;
    };
    // "0..." blanks a zero, with a point or a comma; blank text shows nothing; %d and %x show
    // integers, and a non-integer text reads as 0; %s is neither kind and shows nothing; date
    // formats read the value as days and fractions of a day, so 0.5 is 12:00, and a value too
    // large for a date shows nothing.
    const Caso Casos[] = {
        {"0...%.2f", "0", ""},
        {"0...%.2f", "0,0", ""},
        {"0...%.2f", "2.5", "2.50"},
        {"%.2f", "  ", ""},
        {"%.2f", "", ""},
        {"%.1f%%", "0.25", "25.0%"},
        {"%5.1f", "3", "  3.0"},
        {"%d", "12", "12"},         // not a float format: the integer
        {"%d", "12.7", "0"},        // and the integer of a non-integer text is 0
        {"%x", "255", "FF"},
        {"%s", "abc", ""},          // neither: empty
        {"dd/mm/yyyy", "45000", "15/03/2023"},
        {"hh:nn", "0.5", "12:00"},
        {"dd/mm/yyyy", "1e300", ""}, // no such date
    };
    for (const Caso& C : Casos)
        EXPECT_EQ(TGEX::ValorFormatado(C.Formato, C.Valor), C.Mostra) << C.Formato << " " << C.Valor;
}

} // namespace
