// The attribute dialog on the offscreen platform, driven with real mouse and key events inside
// its modal loop: a canvas with shapes and the two grids of the editor's main form beside it.
#include "editor2d/atributos/AObjPropy1.h"

#include "data/grid/GEX.h"
#include "editor2d/ShapeGeometry.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/controls/ACorSeleciona1.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/FileList.h"
#include "foundation/controls/Janif.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ZentTest;

// The component name of the dialog on the owner form; QuandoAberto and the first test find the
// dialog by it.
constexpr const char* NomeDoDialogo = "F_ObjvAtributosPropy1";

// Runs Action inside the dialog's modal loop once the dialog is up with its first field
// focused.
void QuandoAberto(TForm& Dono, std::function<void(TF_ObjvAtributosPropy1&)> Action) {
    // Edita blocks in the dialog's modal loop, so a timer owned by Dono is what runs the test's
    // steps inside that loop. It polls every 5 ms and is freed with Dono.
    auto* Tick = new TTimer(&Dono);
    Tick->SetInterval(5);
    Tick->OnTimer = [&Dono, Tick, Action](TObject*) {
        auto* D = dynamic_cast<TF_ObjvAtributosPropy1*>(Dono.FindComponent(NomeDoDialogo));
        // Waits until the dialog exists, is active and its first field has the focus, so that
        // typed keys land in that field.
        if (!D || !D->Active() || !D->ActiveControl() || !D->ActiveControl()->Focused())
            return;
        // The timer is switched off before the action, so the action runs once even though it
        // pumps events itself.
        Tick->SetEnabled(false);
        // Lets pending events settle before the action inspects the dialog.
        PumpEvents();
        Action(*D);
        // A failed step must not leave the modal loop running.
        if (testing::Test::HasFatalFailure() && Dono.FindComponent(NomeDoDialogo) == D)
            D->Close();
    };
}

// What a shape is, field by field (its blocks' handles aside).
std::string Retrato(const TObjetoVetorial& O) {
    // The block handles are zeroed in the copy, so two portraits differ only when the fields, the
    // text or the points differ. The text and the points are then appended from the blocks
    // themselves.
    TObjetoVetorial Copia = O;
    Copia.Pontos = 0;
    Copia.TextoObjeto = 0;
    std::string R(reinterpret_cast<const char*>(&Copia), sizeof Copia);
    R += TextoDoObjeto(O);
    for (int I = 0; I < O.NumPontos; ++I)
        R += std::to_string(LePonto(O, I).x) + "," + std::to_string(LePonto(O, I).y) + ";";
    return R;
}

// All cells, row by row and tab-separated, to compare a grid before and after a dialog.
std::string Celulas(const TGEX& G) {
    std::string R;
    for (int L = 0; L < G.RowCount(); ++L)
        for (int C = 0; C < G.ColCount(); ++C)
            R += G.Cells(C, L) + "\t";
    return R;
}

// Owns a form with the canvas at top left, the property grid at right and the binding grid below,
// as the editor's main form lays them out. Edita hands both grids to the dialog.
class AObjPropy1Test : public testing::Test {
protected:
    void SetUp() override {
        Dono = std::make_unique<TForm>(nullptr);
        Dono->SetBounds(10, 10, 700, 500);
        Canvas = new TObjPropy(Dono.get());
        Canvas->SetParent(Dono.get());
        Canvas->SetBounds(0, 0, 400, 300);
        Propriedades = new TGEX(Dono.get());
        Propriedades->SetParent(Dono.get());
        Propriedades->SetBounds(400, 0, 300, 200);
        Propriedades->SetColCount(3);
        Propriedades->SetRowCount(25);
        // Rows 1..8 get the fixed property names and row 9 gets "nivel", which makes the nine
        // items the first test expects.
        const char* Fixas[] = {"Valor", "Cor da frente", "Cor do fundo", "\"Set Point\"", "Mostrar t\xEDtulo",
                               "T\xEDtulo", "\"Status\"", "Unidade"};
        for (int I = 0; I < 8; ++I)
            Propriedades->SetCells(0, I + 1, Fixas[I]);
        Propriedades->SetCells(0, 9, "nivel");
        Associacoes = new TGEX(Dono.get());
        Associacoes->SetParent(Dono.get());
        Associacoes->SetBounds(0, 300, 700, 200);
        Associacoes->SetColCount(9);
        Associacoes->SetRowCount(12);
        Associacoes->SetCells(0, 0, "Objeto");
        // The dialog needs an active, shown owner; without one the test stops here.
        ASSERT_TRUE(ShowAndActivate(*Dono));
    }

    // The shape gets two points from the template, and then Texto overwrites the name it was given
    // on adding. An empty Texto leaves the text empty.
    int Adiciona(std::int32_t Tipo, std::string_view Texto, double x1 = 10, double y1 = 20, double x2 = 40,
                 double y2 = 60) {
        TObjetoVetorial& T = Canvas->Template();
        T.Tipo = Tipo;
        T.SubTipo = 0;
        PoePonto(0, T, 0, 0, x1, y1);
        PoePonto(1, T, 0, 0, x2, y2);
        Canvas->AdicionaObjeto();
        const int I = Canvas->NumeroDeObjetos() - 1;
        DefineTextoDoObjeto(*Canvas->PegaObjeto(I), Texto);
        return I;
    }
    TObjetoVetorial& Forma(int I) { return *Canvas->PegaObjeto(I); }
    // Returns true when the dialog is closed with OK (Button2 or Return) and false when it is
    // cancelled. Because it blocks, QuandoAberto must be set up first.
    bool Edita(int I) { return EditaAtributos(Canvas, I, &Forma(I), Associacoes, Propriedades); }

    std::unique_ptr<TForm> Dono;
    TObjPropy* Canvas = nullptr;
    TGEX* Propriedades = nullptr;
    TGEX* Associacoes = nullptr;
};

TEST_F(AObjPropy1Test, TheMainPageAsItOpens) {
    const int I = Adiciona(tvPoligono, "p1");
    Forma(I).CorLinha = clRed;
    Forma(I).EstiloLinha = 2;
    Forma(I).Preenchimento = 4;
    Forma(I).Espessura = 3;
    Forma(I).Gradiente = 1;
    Forma(I).DirecaoGradiente = 1;
    // A binding row: column 0 holds shape.attribute, column 2 the property and column 3 the scale.
    // The dialog shows it on the Largura row, 3.
    Associacoes->SetCells(0, 1, "p1.Largura");
    Associacoes->SetCells(2, 1, "nivel");
    Associacoes->SetCells(3, 1, "escala1");
    bool Visto = false;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        Visto = true;
        EXPECT_EQ(F.Caption(), "Atributos");
        EXPECT_EQ(F.PageIndex(), paPrincipal);
        EXPECT_TRUE(F.Pagina(paPrincipal)->Visible());
        EXPECT_FALSE(F.Pagina(paTexto)->Visible());
        EXPECT_EQ(F.ENome->Text(), "p1");
        EXPECT_EQ(F.ENome->MaxLength(), 31);
        EXPECT_TRUE(F.ENome->Focused());
        EXPECT_EQ(F.PCorLinha->Color(), clRed);
        EXPECT_TRUE(F.CLinha->Checked());
        EXPECT_EQ(F.CEstilo->ItemIndex(), 2);
        EXPECT_EQ(F.CEspessura->ItemIndex(), 3);
        EXPECT_EQ(F.CEspessura->Style(), csOwnerDrawFixed);
        EXPECT_EQ(F.CPadrao->ItemIndex(), 3) << "pattern 4 is item \"4\", index 3";
        EXPECT_TRUE(F.CPreenchimentoGradiente->Checked());
        EXPECT_TRUE(F.RGrad[1]->Checked());
        EXPECT_FALSE(F.CVisibilidade->Visible());
        EXPECT_TRUE(F.CVisibilidade->Checked());
        // The grid: titles, the shape's box and its binding.
        EXPECT_EQ(F.GEX1->Cells(0, 0), "Dim.");
        EXPECT_EQ(F.GEX1->Cells(1, 0), "Valor atual");
        EXPECT_EQ(F.GEX1->Cells(7, 0), "Escala");
        EXPECT_EQ(F.GEX1->Cells(0, 3), "Largura");
        EXPECT_EQ(F.GEX1->Cells(1, 1), "10");
        // The width is 40 - 10 = 30, from the points Adiciona gives by default.
        EXPECT_EQ(F.GEX1->Cells(1, 3), "30");
        EXPECT_EQ(F.GEX1->Cells(1, 8), "40");
        EXPECT_EQ(F.GEX1->Cells(1, 9), "");
        EXPECT_EQ(F.GEX1->Cells(2, 3), "nivel");
        EXPECT_EQ(F.GEX1->Cells(7, 3), "escala1");
        EXPECT_EQ(F.GEX1->ColWidths(3), -1);
        EXPECT_TRUE(F.GEX1->ModoCombo);
        EXPECT_EQ(F.EPropriedadeCorFundo->Items().Count(), 9) << "the eight fixed properties and nivel";
        // Escape cancels, so Edita returns false below.
        KeyClick(VK_ESCAPE);
    });
    EXPECT_FALSE(Edita(I));
    EXPECT_TRUE(Visto);
    EXPECT_EQ(Dono->FindComponent(NomeDoDialogo), nullptr) << "freed before the call returns";
}

TEST_F(AObjPropy1Test, OkWritesTheChangedFieldsAndBindingsBack) {
    const int I = Adiciona(tvPoligono, "p1");
    Forma(I).Espessura = 1;
    // Row 1 belongs to another shape, row 2 is an attribute the dialog shows, and row 3 is one it
    // does not show.
    Associacoes->SetCells(0, 1, "outro.X1");
    Associacoes->SetCells(2, 1, "Valor");
    Associacoes->SetCells(0, 2, "p1.X1");
    Associacoes->SetCells(2, 2, "Valor");
    Associacoes->SetCells(0, 3, "p1.Condicao");
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        F.ENome->SelectAll();
        TypeText("tanque");
        // Unchecking the line checkbox stores line style 5.
        MouseClick(*F.CLinha, 4, 8);
        // The thickness moves from 1 down two items to 3.
        F.CEspessura->SetFocus();
        KeyClick(VK_DOWN);
        KeyClick(VK_DOWN);
        // Largura to the property nivel through the cell's list (the last of its lines).
        TGEX& G = *F.GEX1;
        const TRect Cell = G.CellRect(2, 3);
        // A click near the cell's right edge opens its drop-down list. The test waits until the
        // list is visible before it sends keys.
        MouseClick(G, Cell.Right - 3, (Cell.Top + Cell.Bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return G.Janif()->Visible(); }));
        // Twelve downs reach the last line, whatever the selection was.
        for (int K = 0; K < 12; ++K)
            KeyClick(VK_DOWN);
        KeyClick(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !G.Janif()->Visible(); }));
        EXPECT_EQ(G.Cells(2, 3), "nivel");
        EXPECT_EQ(G.Cells(7, 3), "escala1") << "no scale on the canvas";
        MouseClick(*F.Button2, 10, 10);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "tanque");
    EXPECT_EQ(Forma(I).EstiloLinha, 5) << "no line";
    EXPECT_EQ(int{Forma(I).Espessura}, 3);
    // Other shapes' rows stay in place. The row the dialog does not know moves up to row 2, and
    // the shape's rows follow under the new name, here X1 and then Largura.
    EXPECT_EQ(Associacoes->Cells(0, 1), "outro.X1");
    EXPECT_EQ(Associacoes->Cells(0, 2), "p1.Condicao") << "an attribute the dialog does not know stays";
    EXPECT_EQ(Associacoes->Cells(0, 3), "tanque.X1") << "bindings follow the new name";
    EXPECT_EQ(Associacoes->Cells(2, 3), "Valor");
    EXPECT_EQ(Associacoes->Cells(0, 4), "tanque.Largura");
    EXPECT_EQ(Associacoes->Cells(2, 4), "nivel");
    EXPECT_EQ(Associacoes->Cells(3, 4), "escala1");
    EXPECT_EQ(Associacoes->Cells(0, 5), "");
}

TEST_F(AObjPropy1Test, CancelLeavesTheShapeAndTheGridsAsTheyWere) {
    const int I = Adiciona(tvPoligono, "p1");
    Associacoes->SetCells(0, 1, "p1.X1");
    Associacoes->SetCells(2, 1, "Valor");
    const std::string Antes = Retrato(Forma(I));
    const std::string GradeAntes = Celulas(*Associacoes);
    // The same edits are cancelled once with Button1 and once with Escape. Each time, the shape
    // and the grid must match their portraits byte for byte.
    for (const bool PorTecla : {false, true}) {
        QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
            F.ENome->SelectAll();
            TypeText("outro");
            MouseClick(*F.CLinha, 4, 8);
            MouseClick(*F.CPreenchimento, 4, 8);
            // Clearing X1's property cell would remove that binding if the dialog were closed with
            // OK.
            F.GEX1->SetCells(2, 1, "");
            if (PorTecla)
                KeyClick(VK_ESCAPE);
            else
                MouseClick(*F.Button1, 10, 10);
        });
        EXPECT_FALSE(Edita(I));
        EXPECT_EQ(Retrato(Forma(I)), Antes);
        EXPECT_EQ(Celulas(*Associacoes), GradeAntes);
    }
}

// Mended: a thickness above 7 (the rings of a 3D frame) is shown and comes back.
TEST_F(AObjPropy1Test, AThicknessAboveSevenIsShownAndKept) {
    const int I = Adiciona(tvRetangulo3D, "r3d");
    Forma(I).Espessura = 12;
    Forma(I).Parametro = 2;
    AnsiString Mostrada;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        // A 3D frame opens on its own page, with the dimensions grid moved onto it.
        EXPECT_EQ(F.PageIndex(), paFrame3D);
        EXPECT_EQ(F.ENome3D->Text(), "r3d");
        EXPECT_TRUE(F.Frame3DTipo[2]->Checked());
        EXPECT_TRUE(F.PEspessura3D->Visible());
        EXPECT_EQ(F.GDimensoes->Parent(), F.PDimensoes3D) << "the dimensions move onto the page";
        Mostrada = F.CEspessura3D1->Text();
        // Clicking sample 4 sets Parametro to 4. The thickness of 12 that was shown goes back
        // unchanged.
        MouseClick(*F.Amostras3D[4], 5, 5);
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(Mostrada, "12");
    EXPECT_EQ(int{Forma(I).Espessura}, 12);
    EXPECT_EQ(int{Forma(I).Parametro}, 4) << "a click on a sample chooses its frame type";
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "r3d");
}

TEST_F(AObjPropy1Test, AThreeDLineHidesItsThicknessAndFrames) {
    const int I = Adiciona(tvLinha3D, "l3d");
    bool Escondido = false;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        Escondido = !F.PEspessura3D->Visible();
        KeyClick(VK_ESCAPE);
    });
    // Only what the dialog showed is checked; the cancelled result is not.
    Edita(I);
    EXPECT_TRUE(Escondido);
}

TEST_F(AObjPropy1Test, ATextShapeOpensOnItsPageAndComesBackUnchanged) {
    // The text splits on "|" into name, text, alignment, font and format. The font label shows
    // "Arial,10,B" with a trailing space.
    const int I = Adiciona(tvTexto, "t1|abc|Centro|Arial,10,B|0.1");
    Forma(I).CorLinha = clBlue;
    Associacoes->SetCells(0, 1, "t1.Texto");
    Associacoes->SetCells(2, 1, "nivel");
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        EXPECT_EQ(F.PageIndex(), paTexto);
        EXPECT_EQ(F.ENomeTexto->Text(), "t1");
        EXPECT_EQ(F.ETexto->Text(), "abc");
        EXPECT_EQ(F.CAlinhamentoTexto->Text(), "Centro");
        EXPECT_EQ(F.LFonteTexto->Caption(), "Arial,10,B ");
        EXPECT_TRUE(F.LFonteTexto->Font().Style().Contains(fsBold));
        EXPECT_EQ(F.LFonteTexto->Font().Size(), 10);
        EXPECT_EQ(F.LFonteTexto->Font().Color(), clBlue);
        EXPECT_EQ(F.EFormato->Text(), "0.1");
        // The binding row t1.Texto feeds the tag edit.
        EXPECT_EQ(F.ETextoTag->Text(), "nivel");
        EXPECT_EQ(F.EPropriedadeCorFundo->Parent(), F.GCorPreenchimentoTexto);
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(I));
    // OK with nothing changed rebuilds the same text and keeps the binding.
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "t1|abc|Centro|Arial,10,B|0.1");
    EXPECT_EQ(int{Forma(I).CorLinha}, clBlue);
    EXPECT_EQ(Associacoes->Cells(0, 1), "t1.Texto");
    EXPECT_EQ(Associacoes->Cells(2, 1), "nivel");
}

TEST_F(AObjPropy1Test, TheFontButtonChangesTheTextsFontAndColour) {
    const int I = Adiciona(tvTexto, "t1|abc|Centro|Arial,10,B|0.1");
    ScriptedDialogs Dialogos;
    // The scripted font dialog answers with Courier New 12 italic in red, and it records the font
    // it was opened with.
    Dialogos.AnswerFont("Courier New", 12, {fsItalic}, clRed);
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        MouseClick(*F.Button7, 10, 10);
        EXPECT_EQ(F.LFonteTexto->Caption(), "Courier New,12,I ");
        F.ETexto->SetFocus();
        F.ETexto->SelectAll();
        TypeText("novo");
        MouseClick(*F.Button2, 10, 10);
    });
    ASSERT_TRUE(Edita(I));
    ASSERT_EQ(Dialogos.FontRequests().size(), 1U);
    EXPECT_EQ(Dialogos.FontRequests()[0].Name, "Arial");
    // The font field is rebuilt from the answer, as "Courier New,12,I", and the text typed
    // replaces abc.
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "t1|novo|Centro|Courier New,12,I|0.1");
    EXPECT_EQ(int{Forma(I).CorLinha}, clRed) << "the text's colour is the line colour";
}

TEST_F(AObjPropy1Test, AnEmptyScaleOpensWithItsDefaults) {
    // An empty text makes the dialog fill in the defaults: name escala1, maximum 100, left
    // alignment and font Arial,8.
    const int I = Adiciona(tvEscala, "");
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        EXPECT_EQ(F.PageIndex(), paEscala);
        EXPECT_EQ(F.ENomeEscala->Text(), "escala1");
        EXPECT_EQ(F.EMaximo->Text(), "100");
        EXPECT_EQ(F.CAlinhamento->Text(), "Esquerda");
        EXPECT_EQ(F.CDirecao->ItemIndex(), 0);
        EXPECT_EQ(F.LFonteEscala->Caption(), "Arial,8 ");
        F.EPropMaximo->SetFocus();
        F.EPropMaximo->SetText("nivel");
        MouseClick(*F.Button2, 10, 10);
    });
    ASSERT_TRUE(Edita(I));
    // OK writes all nine fields, including the defaults that were never shown as changed.
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "escala1|100|0|10|10|Esquerda|15|Arial,8|Baixo-Cima/Esquerda-Direita");
    // The property typed into EPropMaximo becomes a binding row under the scale's new name.
    EXPECT_EQ(Associacoes->Cells(0, 1), "escala1.M\xE1ximoEscala");
    EXPECT_EQ(Associacoes->Cells(2, 1), "nivel");
}

// Mended: OK on a screen shape keeps the page and tag it had.
TEST_F(AObjPropy1Test, AScreenShapeKeepsItsPageAndTag) {
    // "1|TAG" is page 1 and tag TAG. The page list holds only "<Nenhuma>" because the canvas has
    // no pages.
    const int I = Adiciona(tvRetanguloTexto, "1|TAG");
    int Altura = 0;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        Altura = F.Height();
        EXPECT_EQ(F.PageIndex(), paTela);
        EXPECT_EQ(F.EPagina1->Text(), "1");
        EXPECT_EQ(F.ETagForca1->Text(), "TAG");
        ASSERT_EQ(F.PaginaAssociada1->Items().Count(), 1);
        EXPECT_EQ(F.PaginaAssociada1->Items()[0], "<Nenhuma>");
        EXPECT_LE(F.Button2->Top() + F.Button2->Height(), F.ClientHeight());
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(Altura, 205);
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "1|TAG");
    // The first point's x is 10, so the second point lands at 10 + 50 = 60.
    EXPECT_DOUBLE_EQ(LePonto(Forma(I), 1).x, 60) << "a page above 0 puts the second point 50 to the right";

    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        // Clicking the only list item clears the page, so the text starts with an empty field.
        MouseClick(*F.PaginaAssociada1, 10, 6); // "<Nenhuma>" empties the page
        F.ETagForca1->SetFocus();
        F.ETagForca1->SelectAll();
        TypeText("T2");
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "|T2");
}

TEST_F(AObjPropy1Test, AThreeDBlockComposesItsFields) {
    // The fields are file, rotation, tag, three numbers, and a last 1 that checks the double
    // state.
    const int I = Adiciona(tvBloco3D, "bomba.x3d|90|TAG1|3|2|1|1");
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        EXPECT_EQ(F.PageIndex(), paBloco3D);
        EXPECT_EQ(F.EArquivo->Text(), "bomba.x3d");
        EXPECT_EQ(F.ERotacao->Text(), "90");
        EXPECT_TRUE(F.CDuploEstado->Checked());
        EXPECT_FALSE(F.CCorBase1->Checked());
        F.ERotacao->SetFocus();
        F.ERotacao->SelectAll();
        // The comma typed here is stored as a point: 45.5.
        TypeText("45,5");
        MouseClick(*F.CDuploEstado, 4, 8);
        MouseClick(*F.Button2, 10, 10);
    });
    ASSERT_TRUE(Edita(I));
    // Unchecking the double state turns the last field to 0. The fields between stay as they were.
    EXPECT_EQ(TextoDoObjeto(Forma(I)), "bomba.x3d|45.5|TAG1|3|2|1|0");
}

TEST_F(AObjPropy1Test, AnEllipseStoresDirectionFour) {
    const int I = Adiciona(tvElipse, "e1");
    // For an ellipse, direction 0 shows radio 4 checked.
    Forma(I).DirecaoGradiente = 0;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        EXPECT_TRUE(F.RGrad[4]->Checked());
        // Radio 1 is clicked, yet the ellipse still stores 4.
        MouseClick(*F.RGrad[1], 4, 8);
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(Forma(I).DirecaoGradiente, 4);
}

TEST_F(AObjPropy1Test, TheScaleColumnTakesTheFirstScaleAndListsTheScales) {
    // Two scales come before the polygon, so the scale list holds nivel1 and then vazao1.
    Adiciona(tvEscala, "nivel1|100|0");
    Adiciona(tvEscala, "vazao1|50|0");
    const int I = Adiciona(tvPoligono, "p1");
    AnsiString Escolhida, Segunda;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        TGEX& G = *F.GEX1;
        TRect Cell = G.CellRect(2, 1);
        MouseClick(G, Cell.Right - 3, (Cell.Top + Cell.Bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return G.Janif()->Visible(); }));
        KeyClick(VK_DOWN);
        // Choosing a property fills the empty scale cell with the first scale of the canvas.
        KeyClick(VK_RETURN); // line 2: the first property, "Valor"
        ASSERT_TRUE(PumpUntil([&] { return !G.Janif()->Visible(); }));
        Escolhida = G.Cells(7, 1);
        Cell = G.CellRect(7, 1);
        MouseClick(G, Cell.Right - 3, (Cell.Top + Cell.Bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return G.Janif()->Visible(); }));
        // One step down in the scale list moves from nivel1 to vazao1.
        KeyClick(VK_DOWN);
        KeyClick(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !G.Janif()->Visible(); }));
        Segunda = G.Cells(7, 1);
        MouseClick(*F.Button2, 10, 10);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(Escolhida, "nivel1") << "the first scale of the canvas, by name";
    EXPECT_EQ(Segunda, "vazao1");
    EXPECT_EQ(Associacoes->Cells(0, 1), "p1.X1");
    EXPECT_EQ(Associacoes->Cells(2, 1), "Valor");
    EXPECT_EQ(Associacoes->Cells(3, 1), "vazao1");
}

TEST_F(AObjPropy1Test, AColourPanelOpensTheChooserAndTakesItsColour) {
    const int I = Adiciona(tvPoligono, "p1");
    Forma(I).CorLinha = clRed;
    TColor Inicial = 0;
    bool ValorEditavel = true;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        // The colour chooser runs its own modal loop inside the click on PCorLinha. A second
        // timer, owned by the dialog and so freed with it, acts inside that loop.
        auto* Tick = new TTimer(&F);
        Tick->SetInterval(5);
        Tick->OnTimer = [&, Tick](TObject*) {
            // F_CorSeleciona is polled until the chooser is up and active.
            if (!F_CorSeleciona || !F_CorSeleciona->Active())
                return;
            Tick->SetEnabled(false);
            Inicial = F_CorSeleciona->PCor->Color();
            ValorEditavel = F_CorSeleciona->EdicaoDoValor() != nullptr;
            // The fifth system colour sample is picked, and then the chooser is confirmed with
            // Button1.
            MouseClick(*F_CorSeleciona->Sistema[4], 5, 8);
            MouseClick(*F_CorSeleciona->Button1, 10, 10);
        };
        MouseClick(*F.PCorLinha, 10, 10);
        // The panel already holds the chosen colour when the chooser's loop returns.
        EXPECT_EQ(F.PCorLinha->Color(), clWindowText);
        MouseClick(*F.Button2, 10, 10);
    });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(Inicial, clRed) << "the chooser starts on the panel's colour";
    EXPECT_FALSE(ValorEditavel) << "the 2D editor's chooser only shows the value";
    EXPECT_EQ(int{Forma(I).CorLinha}, clWindowText);
}

TEST_F(AObjPropy1Test, AGroupedShapesBoxAndVisibilityAreTheSelections) {
    const int A = Adiciona(tvPoligono, "g1", 10, 10, 20, 20);
    const int B = Adiciona(tvPoligono, "g2", 50, 40, 70, 90);
    Forma(A).Bloco = 1;
    Forma(B).Bloco = 1;
    // With the group selected, the dialog works on both shapes rather than only on shape A.
    Canvas->SelecionaGrupo(1);
    AnsiString Largura;
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        Largura = F.GEX1->Cells(1, 3);
        // The checkbox is hidden (see the first test), so it is set in code.
        F.CVisibilidade->SetChecked(false); // the box is hidden; nothing but code sets it
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(A));
    // x runs from 10 to 70 over both shapes, 70 - 10 = 60.
    EXPECT_EQ(Largura, "60") << "the union of the selected shapes' boxes";
    EXPECT_EQ(Forma(A).Visivel.Str(), "0");
    EXPECT_EQ(Forma(B).Visivel.Str(), "0") << "every selected shape of the group";
}

TEST_F(AObjPropy1Test, TheThreeDBlocksFileListWalksTheFolders) {
    namespace fs = std::filesystem;
    const fs::path Pasta = TestHome() / "blocos";
    // Two 3D block files, a text file and a subfolder; the list shows the first two and the
    // folder, but not the .txt.
    fs::create_directories(Pasta / "sub");
    for (const char* Nome : {"a.x3d", "Bomba.objeto3d", "c.txt"})
        std::ofstream(Pasta / Nome) << "x";
    std::ofstream(Pasta / "sub" / "d.x3d") << "x";
    // The block's file is named in a case that differs from the file on disk.
    const int I = Adiciona(tvBloco3D, (Pasta / "bomba.OBJETO3D").string() + "|0||||1|0");
    std::vector<std::string> Primeira, Dentro, DeVolta;
    std::string Selecionado;
    auto Nomes = [](const TFileList& L) {
        std::vector<std::string> R;
        for (int K = 0; K < L.ItemCount(); ++K)
            R.push_back(L.Item(K)->Caption);
        // Sorting makes the order fixed; byte order puts "Bomba" before "a".
        std::sort(R.begin(), R.end());
        return R;
    };
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        TFileList& L = *F.FileList1;
        Primeira = Nomes(L);
        if (const TListItem* S = L.Selected())
            Selecionado = S->Caption;
        for (int K = 0; K < L.ItemCount(); ++K)
            if (L.Item(K)->Caption == "sub") {
                const TRect R = L.ItemRect(L.Item(K));
                // Double-clicking the folder's item opens it.
                MouseDoubleClick(L, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
            }
        PumpEvents();
        Dentro = Nomes(L);
        // SBM1 goes up to the parent folder.
        MouseClick(*F.SBM1, 5, 5);
        PumpEvents();
        DeVolta = Nomes(L);
        MouseClick(*F.Button1, 10, 10);
    });
    // Button1 cancels; only the listings are checked.
    Edita(I);
    EXPECT_EQ(Primeira, (std::vector<std::string>{"Bomba.objeto3d", "a.x3d", "sub"}));
    EXPECT_EQ(Selecionado, "Bomba.objeto3d") << "the file of the text, whatever its case";
    EXPECT_EQ(Dentro, (std::vector<std::string>{"d.x3d"}));
    EXPECT_EQ(DeVolta, Primeira) << "the up button lists the parent";
}

// The name edit limits typing to 31 characters; a longer text already in the shape is kept.
TEST_F(AObjPropy1Test, ATextLongerThanTheTypingLimitComesBackWhole) {
    // A name and 60 characters after "|", 63 in all, more than the edit accepts.
    const std::string Longo = "p1|" + std::string(60, 'x');
    const int I = Adiciona(tvPoligono, Longo);
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1&) { KeyClick(VK_RETURN); });
    ASSERT_TRUE(Edita(I));
    EXPECT_EQ(TextoDoObjeto(Forma(I)), Longo);
    const int J = Adiciona(tvPoligono, "p2");
    QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
        F.ENome->SelectAll();
        TypeText(AnsiString(40, 'y'));
        KeyClick(VK_RETURN);
    });
    ASSERT_TRUE(Edita(J));
    // Forty y's are typed; 31 is the edit's MaxLength from the first test.
    EXPECT_EQ(TextoDoObjeto(Forma(J)), std::string(31, 'y')) << "typing stops at 31";
}

// A picture of every page, kept under test-artifacts/ to look at.
TEST_F(AObjPropy1Test, PicturesOfEveryPage) {
    // A scale on the canvas gives the scale lists something to show in the pictures.
    Adiciona(tvEscala, "escala1");
    const struct {
        std::int32_t Tipo;
        const char* Texto;
        const char* Arquivo;
    } Paginas[] = {
        {tvPoligono, "p1", "editor2d-atributos-principal.png"},
        {tvBloco3D, "bomba.x3d\xA7" "1 0.5 0|90|TAG1|3|2|1|1", "editor2d-atributos-bloco3d.png"},
        {tvRetanguloTexto, "1|TAG", "editor2d-atributos-tela.png"},
        {tvEscala, "", "editor2d-atributos-escala.png"},
        {tvTexto, "t1|abc|Centro|Arial,10,B|0.1", "editor2d-atributos-texto.png"},
        {tvRetangulo3D, "r3d", "editor2d-atributos-frame3d.png"},
    };
    // Each page's shape is added to the same canvas with the same colours and gradient, so every
    // picture shows them.
    for (const auto& P : Paginas) {
        const int I = Adiciona(P.Tipo, P.Texto);
        Forma(I).CorLinha = clNavy;
        Forma(I).CorPreenchimento = clYellow;
        Forma(I).CorPreenchimento2 = clGreen;
        Forma(I).Gradiente = 1;
        bool Salva = false;
        QuandoAberto(*Dono, [&](TF_ObjvAtributosPropy1& F) {
            PumpEvents();
            // PumpEvents first lets the page paint; a failed save is reported under the file's
            // name.
            Salva = Grab(F).SavePng(ArtifactPath(P.Arquivo).string());
            KeyClick(VK_ESCAPE);
        });
        Edita(I);
        EXPECT_TRUE(Salva) << P.Arquivo;
    }
}

} // namespace
