// The spreadsheet grid's lists bound to a record database: a cell of a list by code holds "_"
// and the code and is drawn with the name of the record that has that code (read back from a
// recording canvas), the list's lines are the records, a choice stores the code, and the
// list opens on the first name that begins with the cell's text. Painting leaves the
// database as it was.
#include "tests/data/grid/GEXBancoFixture.h"

#include "foundation/controls/Janif.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/support/gui/GuiHarness.h"

namespace {

using namespace GEXTesting;
using namespace ZentTest;

class GEXBancoListaTest : public GEXBancoFixture {
protected:
    void SetUp() override {
        GEXBancoFixture::SetUp();
        P = &Banco("PRODUTOS.LBX", {"COD:STRING;[5]C\xF3" "digo", "NOME:STRING;[20]Produto"});
        Acrescenta(*P, {{"COD", "3"}, {"NOME", "Parafuso"}});
        Acrescenta(*P, {{"COD", "7"}, {"NOME", "Porca"}});
        Acrescenta(*P, {{"COD", "12"}, {"NOME", "Arruela"}});
        Grid->OnTCombo = [this](TObject*, bool& Tem, int& Linhas) {
            if (Grid->ComboCol == 2 && Grid->ComboLin >= 1) {
                Tem = true;
                Linhas = 3;
            }
        };
        Grid->OnDropBanco = [this](TObject*, TDararix*& Banco, int Col, int Lin, AnsiString& Texto,
                                   AnsiString& Codigo, bool&, bool& PorCodigo, bool& TemBanco) {
            if (Col != 2 || Lin < 1)
                return;
            Banco = P;
            Texto = "NOME";
            Codigo = "COD";
            PorCodigo = ListaPorCodigo;
            TemBanco = true;
        };
        Grid->SetCells(2, 1, "_7");
        Grid->SetCells(2, 2, "_99");
        Grid->SetCells(2, 3, "_3");
        Grid->SetCells(1, 1, "_7");
    }
    // The text drawn inside the cell, from a fresh paint of the whole grid.
    AnsiString Desenhado(int ACol, int ARow) {
        TRecordingCanvas Cnv(Grid->Width(), Grid->Height());
        Grid->PaintTo(Cnv);
        const TRect R = Grid->CellRect(ACol, ARow);
        AnsiString Out = "<none>";
        for (const TCanvasCall& C : Cnv.Calls())
            if ((C.Name == "TextRect" || C.Name == "TextOut") && C.Args.size() >= 2) {
                const int X = C.Args[C.Args.size() - 2], Y = C.Args[C.Args.size() - 1];
                if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom)
                    Out = C.Text;
            }
        return Out;
    }
    bool ListShown() { return PumpUntil([&] { return Grid->Janif()->Visible() && Grid->Janif()->Focused(); }); }
    bool ListClosed() { return PumpUntil([&] { return !Grid->Janif()->Visible() && Grid->Focused(); }); }

    TDararix* P = nullptr;
    bool ListaPorCodigo = true;
};

TEST_F(GEXBancoListaTest, ACodeIsDrawnAsItsRecordsName) {
    P->Posicao = 2;
    P->Le();
    P->Fecha();
    EXPECT_EQ(Desenhado(2, 1), "Porca");
    EXPECT_EQ(Desenhado(2, 2), "...") << "a code no record has";
    EXPECT_EQ(Desenhado(2, 3), "Parafuso");
    EXPECT_EQ(Desenhado(1, 1), "7") << "a column without a list shows the code";
    EXPECT_EQ(Grid->Cells(2, 1), "_7") << "the cell keeps the code";
    // The database is as the owner left it: closed, on its record, with that record's bytes.
    EXPECT_FALSE(P->Aberto());
    EXPECT_EQ(P->Posicao, 2);
    EXPECT_EQ(P->lecampo("NOME"), "Arruela");

    ListaPorCodigo = false;
    EXPECT_EQ(Desenhado(2, 1), "7") << "a list by name draws the cell's own text";
    ListaPorCodigo = true;
    Grid->Invalidate();
    EXPECT_TRUE(Grab(*Grid).SavePng(ArtifactPath("gridrec-codes.png").string()));
}

TEST_F(GEXBancoListaTest, ALineChosenStoresTheRecordsCode) {
    Click(2, 4);
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Grid->Janif()->Valor(), 0) << "no name begins with the cell's text: the first line";
    EXPECT_TRUE(Grab(*Grid->Janif()).SavePng(ArtifactPath("gridrec-codes-list.png").string()));
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 4), "_7");
    EXPECT_EQ(Desenhado(2, 4), "Porca");

    // The list opens on the first name beginning with the cell's text, in any letter case.
    Grid->SetCells(2, 5, "arr");
    Click(2, 5);
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Grid->Janif()->Valor(), 2);
    Key(VK_ESCAPE);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 5), "arr");
    Grid->SetCells(2, 6, "xyz");
    Click(2, 6);
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Grid->Janif()->Valor(), 0) << "no name begins so: the first line";
    Key(VK_ESCAPE);
    ASSERT_TRUE(ListClosed());

    // A list by name stores the name.
    ListaPorCodigo = false;
    Click(2, 7);
    ASSERT_TRUE(ListShown());
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 7), "Arruela");
}

TEST_F(GEXBancoListaTest, ALineWithoutARecordHasNoText) {
    std::vector<int> Clicados;
    Grid->OnTCombo = [](TObject*, bool& Tem, int& Linhas) {
        Tem = true;
        Linhas = 5; // two lines more than records
    };
    Grid->OnCClica = [&](TObject*, int Linha, AnsiString&) { Clicados.push_back(Linha); };
    Click(2, 4);
    ASSERT_TRUE(ListShown());
    for (int I = 0; I < 4; ++I)
        Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 4), "") << "not the last record read";
    EXPECT_TRUE(Clicados.empty()) << "the database answered for the line";
}

} // namespace
