// The chooser and the name search driven as a user drives them, on the offscreen platform:
// clicks on the three lists, double-clicks, OK and Cancelar, a letter typed opening
// "Procurar", the search's debounce, its keys, and pictures of both forms.
#include "data/grid/GEX.h"
#include "editor2d/browser/alsbrowser.h"
#include "editor2d/browser/alsbrowser1.h"
#include "editor2d/browser/alsbrowser2.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/LREdit.h"
#include "foundation/controls/VSplit.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/StringList.h"
#include "tests/editor2d/browser/HostDeTeste.h"
#include "tests/editor2d/browser/Quando.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;

// True once the chooser form exists and is active. Each test registers its steps with Quando under
// this condition, then calls Executa, and the steps end the form with OK, Cancelar, Escape or a
// double-click.
bool Aberto() { return F_Browser && F_Browser->Active(); }
bool ProcuraAberta() { return F_ListaBrowser && F_ListaBrowser->Active(); }

// A point 30 pixels in from the left of the row's first cell, halfway down it. Rows count from 0.
TPoint Centro(TGEX& G, int Linha) {
    const TRect R = G.CellRect(0, Linha);
    return Point(R.Left + 30, (R.Top + R.Bottom) / 2);
}

// Events are pumped after the click so the list's selection handlers have run before the test
// reads Referencia.
void Clica(TGEX& G, int Linha) {
    const TPoint P = Centro(G, Linha);
    MouseClick(G, P.X, P.Y);
    PumpEvents();
}

class BrowserFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The browser's static cache is cleared before the host is attached, so each test lists
        // only the host's items. Clearing it again in TearDown keeps entries a test adds, as the
        // shading test does, from reaching the next one.
        TLSBrowser::EsqueceCache();
        Host.Liga(B);
    }
    void TearDown() override { TLSBrowser::EsqueceCache(); }

    THostDeTeste Host;
    TLSBrowser B{nullptr};
    TQuando Quando;
};

TEST_F(BrowserFormTest, TheChooserIsLaidOutWithItsCaptions) {
    TF_Browser F(nullptr, B);
    EXPECT_EQ(F.Caption(), "LS Browser - Selecione o comando ou o objeto");
    EXPECT_EQ(F.LTipo->Caption(), "Tipo:  ");
    ASSERT_EQ(F.CTipo->Items().Count(), 2);
    EXPECT_EQ(F.CTipo->Items()[0], "Objetos");
    EXPECT_EQ(F.CTipo->Items()[1], "Comandos");
    EXPECT_EQ(F.BOK->Caption(), "OK");
    EXPECT_TRUE(F.BOK->Default());
    EXPECT_EQ(F.BCancelar->Caption(), "Cancelar");
    EXPECT_TRUE(F.BCancelar->Cancel);
    EXPECT_EQ(F.LComentario->Font().Name(), "Arial");
    EXPECT_EQ(F.LComentario->Alignment(), taCenter);
    EXPECT_TRUE(F.LComentario->WordWrap());
    EXPECT_TRUE(F.KeyPreview);
    for (const char* Nome : {"Image1", "Image3", "Image4", "Image5", "Image6", "EXP_TEMPO", "EXP_ARQUIVO",
                             "EXP_PLANILHA", "EXP_LB", "EXP_PAINEL", "EXP_LEITURAS", "EXP_GRID", "EXP_MEMORIA",
                             "EXP_BITS", "EXP_COMUNICACAO", "EXP_TEXTO", "EXP_MATEMATICA", "EXP_TAGs"})
        EXPECT_NE(F.Figura(Nome), nullptr) << Nome;
    // The lookup ignores case, and a name that is not among the form's pictures gives nullptr.
    EXPECT_NE(F.Figura("exp_matematica"), nullptr) << "names are found in any case";
    EXPECT_EQ(F.Figura("EXP_Objetos"), nullptr);
}

TEST_F(BrowserFormTest, ClickingThroughTheListsAndOK) {
    Quando(Aberto, [] {
        TF_Browser& F = *F_Browser;
        EXPECT_EQ(F.Tipo(), 0);
        EXPECT_EQ(F.Linhas(0), 2);
        EXPECT_EQ(F.Linhas(1), 2);
        // Referencia joins the general list, the item list and the property list with dots.
        EXPECT_EQ(F.Referencia, "Objetos.&caixa1.Texto") << "the first of every list is selected";
        EXPECT_TRUE(F.LProps->Visible());
        EXPECT_EQ(F.VSplit2->Posic(), 300);
        EXPECT_EQ(F.LLista->DefaultRowHeight(), 25) << "item lines begin with \"!\"";
        Clica(*F.LLista, 1);
        EXPECT_EQ(F.Referencia, "Objetos.&tanque.Texto");
        Clica(*F.LProps, 1);
        EXPECT_EQ(F.Referencia, "Objetos.&tanque.Visivel");
        EXPECT_EQ(F.LComando->Caption(), "Objetos.&tanque.Visivel");
        // The comment is the kind label, a line break, then the reference.
        EXPECT_EQ(F.LComentario->Caption(), "Objeto:\r\nObjetos.&tanque.Visivel");
        const TPicture Foto = Grab(F);
        Foto.SavePng(ArtifactPath("browser-chooser.png").string());
        MouseClick(*F.BOK, 5, 5);
    });
    ASSERT_TRUE(B.Executa());
    EXPECT_EQ(B.TextoEscolhido, "Objetos.&tanque.Visivel");
    // An object reference comes back with the mark "#". The plain item chosen in the next test
    // comes back with an empty mark.
    EXPECT_EQ(B.MarcaEscolhida, "#");
    EXPECT_EQ(B.Comentario, "Objeto:\r\nObjetos.&tanque.Visivel");
    EXPECT_EQ(F_Browser, nullptr) << "the chooser is freed";
}

TEST_F(BrowserFormTest, AnEmptyPropertyListHidesTheThirdList) {
    Quando(Aberto, [] {
        TF_Browser& F = *F_Browser;
        // Row 1 of the general list has no properties. The third list is hidden, the item rows
        // fall back to 20 pixels, and the comment is empty.
        Clica(*F.LGeral, 1);
        EXPECT_EQ(F.Referencia, "Valor");
        EXPECT_FALSE(F.LProps->Visible());
        EXPECT_EQ(F.LLista->DefaultRowHeight(), 20);
        EXPECT_EQ(F.LComentario->Caption(), "");
        Grab(F).SavePng(ArtifactPath("browser-no-properties.png").string());
        Clica(*F.LGeral, 0);
        EXPECT_TRUE(F.LProps->Visible()) << "an item with properties shows it again";
        EXPECT_EQ(F.VSplit2->Posic(), 300);
        Clica(*F.LGeral, 1);
        Clica(*F.LLista, 1);
        EXPECT_EQ(F.Referencia, "SetPoint");
        const TPoint P = Centro(*F.LLista, 1);
        MouseDoubleClick(*F.LLista, P.X, P.Y);
    });
    ASSERT_TRUE(B.Executa()) << "a double-click on an item confirms";
    EXPECT_EQ(B.TextoEscolhido, "SetPoint");
    EXPECT_EQ(B.MarcaEscolhida, "");
}

TEST_F(BrowserFormTest, TheCommandTypeAndAnItemWithAComment) {
    Quando(Aberto, [] {
        TF_Browser& F = *F_Browser;
        // The handler is called directly after the index is set.
        F.CTipo->SetItemIndex(1);
        F.CTipo->OnChange(F.CTipo);
        EXPECT_EQ(F.Tipo(), 1);
        EXPECT_EQ(F.Referencia, "=SE(Valor<50;0;1)");
        // For a command, the comment is the reference, a line break, then the item's own
        // description.
        EXPECT_EQ(F.LComentario->Caption(), "=SE(Valor<50;0;1):\r\nSE(condi\xE7\xE3o;ent\xE3o;sen\xE3o)");
        Grab(F).SavePng(ArtifactPath("browser-commands.png").string());
        KeyClick(VK_ESCAPE);
    });
    EXPECT_FALSE(B.Executa()) << "Escape cancels";
    EXPECT_EQ(B.TextoEscolhido, "");
}

TEST_F(BrowserFormTest, TheHeaderCanBeHidden) {
    // Hiding the header hides both the top panel and the comment label.
    B.OcultaCabecalho = true;
    Quando(Aberto, [] {
        EXPECT_FALSE(F_Browser->Panel4->Visible());
        EXPECT_FALSE(F_Browser->LComentario->Visible());
        F_Browser->BCancelar->Click();
    });
    EXPECT_FALSE(B.Executa());
}

TEST_F(BrowserFormTest, TheChosenTextGoesIntoTheEditorAtItsCursor) {
    TLREdit Editor(nullptr);
    Editor.Lines().Add("x = ");
    Editor.LinhaCursor = 0;
    Editor.ColunaCursor = 4;
    B.Editor = &Editor;
    Quando(Aberto, [] {
        Clica(*F_Browser->LGeral, 1);
        F_Browser->BOK->Click();
    });
    ASSERT_TRUE(B.Executa());
    // Text is inserted at the cursor and the cursor moves past it: column 4 + 5 characters of
    // "Valor" = 9.
    EXPECT_EQ(Editor.Lines()[0], "x = Valor");
    EXPECT_EQ(Editor.ColunaCursor, 9);

    TLREdit Vazio(nullptr);
    B.Editor = &Vazio;
    Quando(Aberto, [] { F_Browser->BOK->Click(); });
    ASSERT_TRUE(B.Executa());
    ASSERT_EQ(Vazio.Lines().Count(), 1);
    EXPECT_EQ(Vazio.Lines()[0], "Objetos.&caixa1.Texto");
    // An editor with no lines gets one. The cursor ends at 21, the length of
    // "Objetos.&caixa1.Texto".
    EXPECT_EQ(Vazio.ColunaCursor, 21);
}

TEST_F(BrowserFormTest, TheChooserOpensOnTheInitialText) {
    // The match ignores case: "setpoint" selects row 1 of the first two lists.
    B.TextoInicial = "setpoint";
    Quando(Aberto, [] {
        EXPECT_EQ(F_Browser->LinhaSelecionada(0), 1);
        EXPECT_EQ(F_Browser->LinhaSelecionada(1), 1);
        EXPECT_EQ(F_Browser->Referencia, "SetPoint");
        F_Browser->BCancelar->Click();
    });
    EXPECT_FALSE(B.Executa());
    EXPECT_EQ(B.TextoInicial, "") << "emptied when the chooser opens";

    B.TextoInicial = "Objetos.&tanque.Visivel";
    Quando(Aberto, [] {
        EXPECT_EQ(F_Browser->Referencia, "Objetos.&tanque.Visivel");
        F_Browser->BCancelar->Click();
    });
    B.Executa();

    // An unmatched initial text leaves the object type with the first item of every list selected.
    B.TextoInicial = "nada assim";
    Quando(Aberto, [] {
        EXPECT_EQ(F_Browser->Tipo(), 0);
        EXPECT_EQ(F_Browser->Referencia, "Objetos.&caixa1.Texto");
        F_Browser->BCancelar->Click();
    });
    B.Executa();
}

TEST_F(BrowserFormTest, ALetterTypedOpensTheSearchAndItsChoiceIsSelected) {
    Quando(Aberto, [this] {
        // The search steps are registered before the letter is typed, because typing opens the
        // search form.
        Quando(ProcuraAberta, [] {
            TF_ListaBrowser& P = *F_ListaBrowser;
            EXPECT_EQ(P.Caption(), "Procurar");
            EXPECT_EQ(P.ENome->Text(), "t");
            EXPECT_TRUE(P.glistabrowser->Visible());
            TypeText("eX");
            EXPECT_EQ(P.ENome->Text(), "teX");
            // Listed again only once typing has paused for 530 ms.
            ASSERT_TRUE(PumpUntil([&P] { return P.Encontradas() == 2; }));
            // Results are shown upper-cased, in the visible column 1.
            EXPECT_EQ(P.glistabrowser->Cells(1, 1), "OBJETOS.&CAIXA1.TEXTO");
            EXPECT_EQ(P.glistabrowser->Cells(1, 2), "OBJETOS.&TANQUE.TEXTO");
            EXPECT_EQ(P.glistabrowser->Row(), 1);
            KeyClick(VK_DOWN);
            EXPECT_EQ(P.glistabrowser->Row(), 2) << "Down moves the selection, the field keeps the focus";
            EXPECT_EQ(P.ENome->Text(), "teX");
            Grab(P).SavePng(ArtifactPath("browser-search.png").string());
            // Return chooses the selected row (row 2) and closes the search. The chooser then
            // selects that item, tanque, in its lists.
            KeyClick(VK_RETURN);
        });
        TypeText("t");
        EXPECT_EQ(F_Browser->Referencia, "Objetos.&tanque.Texto");
        EXPECT_EQ(F_Browser->LinhaSelecionada(1), 1);
        F_Browser->BOK->Click();
    });
    ASSERT_TRUE(B.Executa());
    EXPECT_EQ(B.TextoEscolhido, "Objetos.&tanque.Texto");
}

TEST_F(BrowserFormTest, AnUnmatchedNameShowsNenhumAndCancelarReturnsNothing) {
    Quando(Aberto, [this] {
        const AnsiString Antes = F_Browser->Referencia;
        Quando(ProcuraAberta, [] {
            TF_ListaBrowser& P = *F_ListaBrowser;
            TypeText("xyz");
            // With nothing found, the grid is hidden and the label shows "Nenhum".
            ASSERT_TRUE(PumpUntil([&P] { return P.Encontradas() == 0; }));
            EXPECT_FALSE(P.glistabrowser->Visible());
            EXPECT_EQ(P.LNenhum->Caption(), "Nenhum");
            Grab(P).SavePng(ArtifactPath("browser-search-none.png").string());
            KeyClick(VK_BACK);
            KeyClick(VK_BACK);
            KeyClick(VK_BACK);
            ASSERT_TRUE(PumpUntil([&P] { return P.Encontradas() == 8; })) << "an empty name lists everything";
            MouseClick(*P.BCancelar, 5, 5);
        });
        // The search button opens the same form that typing does. Cancelar there leaves the
        // chooser's selection unchanged.
        MouseClick(*F_Browser->BProcura, 5, 5);
        EXPECT_EQ(F_Browser->Referencia, Antes) << "nothing chosen, nothing moved";
        F_Browser->BCancelar->Click();
    });
    EXPECT_FALSE(B.Executa());
}

TEST_F(BrowserFormTest, TheSearchRowsAreShadedAlternately) {
    // Cache lines are tab-separated, with the text in the first field.
    TLSBrowser::Cache().Add("A\t0\t0\t0\t-1\t");
    TLSBrowser::Cache().Add("AB\t0\t0\t1\t-1\t");
    TLSBrowser::Cache().Add("TAG=ABC\t0\t0\t2\t-1\t");
    TF_ListaBrowser P(nullptr);
    P.ENome->SetText("a");
    P.Monta();
    ASSERT_TRUE(ShowAndActivate(P));
    EXPECT_EQ(P.Encontradas(), 3) << "a leading TAG= is not searched, the rest is";
    // The visible column is 20 pixels narrower than the grid.
    EXPECT_EQ(P.glistabrowser->ColWidths(1), P.glistabrowser->Width() - 20);
    EXPECT_LT(P.glistabrowser->ColWidths(0), 0) << "the whole line is kept in a hidden column";
    // The last row is selected so rows 1 and 2 are painted in their unselected colours.
    P.glistabrowser->SetRow(3);
    const TPicture Foto = Grab(*P.glistabrowser);
    const TRect Impar = P.glistabrowser->CellRect(1, 1);
    const TRect Par = P.glistabrowser->CellRect(1, 2);
    const TColor Janela = ColorToRGB(clWindow);
    // Odd rows are the window colour darkened by 14 in each channel, clamped at 0. Even rows keep
    // the window colour. Each is sampled 3 pixels in from the cell's bottom-right corner.
    const TColor Escura = RGB(std::max(0, GetRValue(Janela) - 14), std::max(0, GetGValue(Janela) - 14),
                              std::max(0, GetBValue(Janela) - 14));
    EXPECT_EQ(Foto.Pixel(Impar.Right - 3, Impar.Bottom - 3), Escura);
    EXPECT_EQ(Foto.Pixel(Par.Right - 3, Par.Bottom - 3), Janela);
}

} // namespace
