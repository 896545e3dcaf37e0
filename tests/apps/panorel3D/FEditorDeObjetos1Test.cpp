// The 3D editor's form driven as a user drives it, with real mouse and key events on the
// offscreen platform and the scene drawn through a real OpenGL context on Mesa: insert a box,
// drag it, scale it, undo, save, reopen with the same bytes; the prompts before changes are
// lost; keys only while the panel has the focus; the right drag's orbit; Escape; the zoom;
// the attribute bar kept on the selected element's values.
#include "apps/panorel3D/FEditorDeObjetos1.h"
#include "editor3d/Objeto3D.h"

#include "foundation/controls/ACorSeleciona1.h"
#include "foundation/controls/ASBM.h"
#include "foundation/drawing/MPanel.h"
#include "foundation/toolbars/Amulfig.h"
#include "maintenance/controls/Alspined.h"
#include "platform/gl/Wgl.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/StringList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include <sys/mount.h>

namespace {

using namespace ZentTest;

class Editor3D : public testing::Test {
protected:
    void SetUp() override {
        F = std::make_unique<TFEditorDeObjetos1>(nullptr);
        F->SetWindowState(wsNormal);
        F->SetBounds(0, 0, 900, 650);
        ASSERT_TRUE(ShowAndActivate(*F));
        ASSERT_NE(F->View, nullptr);
        ASSERT_NE(F->View->Context, nullptr) << GLLastError();
        ASSERT_TRUE(PumpUntil([&] { return F->Tela1->Focused(); }));
    }
    void TearDown() override {
        F->Doc.Abre(""); // nothing left to ask about
        F.reset();
    }

    TPoint NaTela(double X, double Y, double Z) { return ViewProject(*F->View, X, Y, Z); }

    // Chooses the box tool and clicks the ground at (X, 0, Z).
    int InsereCaixa(double X, double Z) {
        F->EscolheFerramenta(1);
        const TPoint P = NaTela(X, 0, Z);
        MouseMove(*F->Tela1, P.X, P.Y);
        MouseClick(*F->Tela1, P.X, P.Y);
        PumpEvents();
        return F->Doc.Total() - 1;
    }

    void Arrasta(TPoint De, TPoint Ate, TMouseButton B = mbLeft) {
        MousePress(*F->Tela1, De.X, De.Y, B);
        for (int K = 1; K <= 8; ++K)
            MouseMove(*F->Tela1, De.X + (Ate.X - De.X) * K / 8, De.Y + (Ate.Y - De.Y) * K / 8);
        MouseRelease(*F->Tela1, Ate.X, Ate.Y, B);
        PumpEvents();
    }

    // Clicks button I of a figure bar in its middle (buttons 23 x 20 from (1, 1), 24 apart).
    void Escolhe(TMulfig& Barra, int I) {
        const int X = 12 + 24 * I, Y = 11;
        ASSERT_EQ(Barra.DesenhaItens(X, Y, TMulfig::opAcha, -1), I);
        MouseMove(Barra, X, Y);
        MouseClick(Barra, X, Y);
        PumpEvents();
    }

    ScriptedDialogs Caixas;
    std::unique_ptr<TFEditorDeObjetos1> F;
};

TEST_F(Editor3D, InsertDragScaleUndoSaveAndReopenGivesTheSameBytes) {
    EXPECT_EQ(F->Caption(), "Objetos 3D - Nenhum arquivo");
    const int I = InsereCaixa(2.3, -1.2);
    ASSERT_EQ(I, 0);
    TElemento3D& E = F->Doc.Elemento(0);
    EXPECT_EQ(E.Nome.Str(), "cubo1");
    EXPECT_EQ(F->Ferramenta(), 0);
    EXPECT_EQ(F->Doc.IndicesSelecionados(), std::vector<int>{0});
    ASSERT_EQ(F->Lista1->Items().Count(), 1);
    EXPECT_TRUE(F->Lista1->Selected(0));
    // The template followed the mouse on the grid (truncated toward zero) before the click.
    EXPECT_NEAR(+E.X, 2.0, 0.51);
    EXPECT_NEAR(+E.Z, -1.0, 0.51);
    EXPECT_DOUBLE_EQ(+E.DY, 12);
    const double X0 = E.X, Z0 = E.Z;

    // Drag the box by the foot of its front face 4 units along x (movement move, axis XZ):
    // it follows the ground under the mouse in whole grid steps.
    const int Antes = F->Doc.Instantaneos();
    Arrasta(NaTela(X0, 0.3, Z0 - 2), NaTela(X0 + 4, 0.3, Z0 - 2));
    EXPECT_EQ(F->Doc.Instantaneos(), Antes + 1); // one snapshot for the whole drag
    EXPECT_NEAR(+E.X, X0 + 4, 0.51);
    EXPECT_NEAR(+E.Z, Z0, 0.51);
    EXPECT_DOUBLE_EQ(std::fmod(E.X * 2, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(std::fmod(E.Z * 2, 1.0), 0.0);
    const double X1 = E.X, Z1 = E.Z;


    // A click on the selected box that does not move it takes no snapshot.
    const TPoint Centro = NaTela(X1, 6, Z1);
    MouseClick(*F->Tela1, Centro.X, Centro.Y);
    PumpEvents();
    EXPECT_EQ(F->Doc.Instantaneos(), Antes + 1);
    EXPECT_EQ(F->Doc.IndicesSelecionados(), std::vector<int>{0});

    // Scale on Y with the keys: S, Y, Up.
    KeyClick('S');
    KeyClick('Y');
    KeyClick(VK_UP);
    PumpEvents();
    EXPECT_EQ(F->Movimento(), movEscalar);
    EXPECT_EQ(F->Eixo(), eixoY);
    EXPECT_DOUBLE_EQ(+E.DY, 13);
    EXPECT_DOUBLE_EQ(+E.Y, 6.5);

    // Ctrl+Z undoes the scaling, then the drag.
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(0).DY, 12);
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(0).X, X0);
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(0).Z, Z0);

    // Ctrl+S on an unnamed document asks for a name.
    const std::string Arquivo = ProgramFolder() + "caixa.lobj3d";
    Caixas.AnswerFile(Arquivo);
    KeyClick('S', {ssCtrl});
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(Arquivo); }));
    EXPECT_EQ(F->Caption(), "Objetos 3D - caixa.lobj3d");
    EXPECT_FALSE(F->Doc.Modificado());
    // Saving clears the undo ring: "Desfazer" is disabled and Ctrl+Z changes nothing.
    EXPECT_FALSE(F->Doc.PodeDesfazer());
    F->Editar1->Click();
    EXPECT_FALSE(F->Desfazer1->Enabled());
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    EXPECT_FALSE(F->Doc.Modificado());
    const std::string Gravado = ReadFileBytes(Arquivo);

    // Reopen through "Abrir..." and save under another name: the same bytes.
    Caixas.AnswerFile(Arquivo);
    F->Abrir1->Click();
    PumpEvents();
    ASSERT_EQ(F->Doc.Total(), 1);
    EXPECT_EQ(F->Lista1->Items().Strings(0), "cubo1");
    const std::string Copia = ProgramFolder() + "copia.lobj3d";
    Caixas.AnswerFile(Copia);
    F->SalvarComo1->Click();
    PumpEvents();
    EXPECT_EQ(ReadFileBytes(Copia), Gravado);

    // While a tool is chosen its template follows the mouse and is drawn in the scene, but it
    // is no element yet: the list names the elements only.
    InsereCaixa(-6, 4);
    F->EscolheFerramenta(3);
    const TPoint P = NaTela(5, 0, 6);
    MouseMove(*F->Tela1, P.X, P.Y);
    PumpEvents();
    EXPECT_EQ(F->Doc.Total(), 2);
    EXPECT_EQ(F->Lista1->Items().Count(), 2);
    // Inserted, the sphere is listed and selected in the list.
    MouseClick(*F->Tela1, P.X, P.Y);
    PumpEvents();
    ASSERT_EQ(F->Doc.Total(), 3);
    ASSERT_EQ(F->Lista1->Items().Count(), 3);
    EXPECT_EQ(F->Lista1->Items().Strings(2), "esfera1");
    EXPECT_TRUE(F->Lista1->Selected(2));

    // What the user sees, kept for a look: three elements, three names.
    const TPicture Tela = GrabScreen(*F);
    EXPECT_TRUE(Tela.SavePng(ArtifactPath("panorel3D-editor.png").string()));
}

TEST_F(Editor3D, ABoxTakenByItsTopDoesNotLeapToTheGroundBehindIt) {
    InsereCaixa(0, 0);
    const double X0 = F->Doc.Elemento(0).X, Z0 = F->Doc.Elemento(0).Z;
    const TPoint Topo = NaTela(X0, 12, Z0);
    Arrasta(Topo, {Topo.X + 3, Topo.Y});
    EXPECT_NEAR(+F->Doc.Elemento(0).X, X0, 0.51);
    EXPECT_NEAR(+F->Doc.Elemento(0).Z, Z0, 0.51);
}

TEST_F(Editor3D, ChangesAreNotLostWithoutAQuestion) {
    InsereCaixa(0, 0);
    ASSERT_TRUE(F->Doc.Modificado());

    Caixas.Answer(IDCANCEL);
    F->Novo1->Click();
    PumpEvents();
    ASSERT_EQ(Caixas.Requests().size(), 1u);
    EXPECT_EQ(Caixas.Requests()[0].Request.Flags & 0xF, static_cast<unsigned>(MB_YESNOCANCEL));
    EXPECT_EQ(F->Doc.Total(), 1);

    Caixas.Answer(IDCANCEL);
    F->Abrir1->Click();
    PumpEvents();
    EXPECT_TRUE(Caixas.FileRequests().empty()); // cancelled before the dialog
    EXPECT_EQ(F->Doc.Total(), 1);

    Caixas.Answer(IDCANCEL);
    F->Close();
    PumpEvents();
    EXPECT_TRUE(F->Visible());
    EXPECT_EQ(F->Doc.Total(), 1);

    // Yes saves first (a name is asked for), then the new document comes.
    const std::string Arquivo = ProgramFolder() + "antes.lobj3d";
    Caixas.Answer(IDYES);
    Caixas.AnswerFile(Arquivo);
    F->Novo1->Click();
    PumpEvents();
    EXPECT_TRUE(std::filesystem::exists(Arquivo));
    EXPECT_EQ(F->Doc.Total(), 0);
    EXPECT_EQ(F->Caption(), "Objetos 3D - Nenhum arquivo");

    // An unchanged document: the old question only.
    Caixas.Answer(IDYES);
    F->Novo1->Click();
    PumpEvents();
    EXPECT_EQ(Caixas.Requests().back().Request.Text, "Deseja criar novo objeto?");
}

TEST_F(Editor3D, AFailedSaveIsShownAndKeepsTheDocumentUnsaved) {
    InsereCaixa(0, 0);
    // A folder that is gone (a removed stick, a deleted share): the save cannot be made.
    F->Doc.ArquivoAtual = ProgramFolder() + "sumiu/cena.lobj3d";
    Caixas.Answer(IDOK);
    KeyClick('S', {ssCtrl});
    PumpEvents();
    ASSERT_EQ(Caixas.Requests().size(), 1u);
    EXPECT_NE(Caixas.Requests()[0].Request.Text.find("cena.lobj3d"), std::string::npos);
    EXPECT_TRUE(F->Doc.Modificado());
    EXPECT_TRUE(F->Doc.PodeDesfazer());
}

TEST_F(Editor3D, KeysActOnlyWhileThePanelHasTheFocusAndMenuShortcutsComeFirst) {
    InsereCaixa(0, 0);
    F->Lista1->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return F->Lista1->Focused(); }));
    KeyClick('Y');
    KeyClick('R');
    PumpEvents();
    EXPECT_EQ(F->Eixo(), eixoXZ);
    EXPECT_EQ(F->Movimento(), movMover);
    // Del is the menu's: it deletes the selection whichever control has the focus.
    KeyClick(VK_DELETE);
    PumpEvents();
    EXPECT_EQ(F->Doc.Total(), 0);
    EXPECT_EQ(F->Lista1->Items().Count(), 0);
    EXPECT_EQ(F->Doc.TotalSelecionados(), 0);

    F->Tela1->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return F->Tela1->Focused(); }));
    KeyClick('Z');
    KeyClick('R');
    PumpEvents();
    EXPECT_EQ(F->Eixo(), eixoZ);
    EXPECT_EQ(F->Movimento(), movRotacionar);

    // Enter inserts with a tool chosen; Escape is "Edição normal".
    F->EscolheFerramenta(2);
    KeyClick(VK_RETURN);
    PumpEvents();
    ASSERT_EQ(F->Doc.Total(), 1);
    EXPECT_EQ(F->Doc.Elemento(0).Nome.Str(), "cilindro1");
    EXPECT_EQ(F->Ferramenta(), 0);
    F->EscolheFerramenta(3);
    KeyClick(VK_ESCAPE);
    PumpEvents();
    EXPECT_EQ(F->Ferramenta(), 0);
    EXPECT_EQ(F->Movimento(), movMover);
    EXPECT_EQ(F->Eixo(), eixoXZ);
}

TEST_F(Editor3D, ARightDragOrbitsTheCameraAndPutsThePointerBack) {
    TView3D Esperada;
    Esperada.Eye = F->View->Eye;
    Esperada.Centre = F->View->Centre;
    Esperada.Up = F->View->Up;
    ViewOrbit(Esperada, 0, -10, 0);

    const TPoint De{200, 200};
    Arrasta(De, {210, 200}, mbRight);
    EXPECT_NEAR(+F->View->Eye.X, Esperada.Eye.X, 1e-9);
    EXPECT_NEAR(+F->View->Eye.Z, Esperada.Eye.Z, 1e-9);
    EXPECT_NEAR(+F->View->Eye.Y, Esperada.Eye.Y, 1e-9);
    if (F->PonteiroDevolvido()) {
        EXPECT_EQ(GetCursorPos(), F->Tela1->ClientToScreen(De));
    }
    EXPECT_FALSE(F->Doc.PodeDesfazer()); // the camera is not the document
}

TEST_F(Editor3D, ZoomingInNeverLosesTheView) {
    KeyClick('3'); // preset XY: the centre is off the origin
    PumpEvents();
    for (int K = 0; K < 60; ++K)
        KeyClick(VK_ADD);
    PumpEvents();
    const TView3D& V = *F->View;
    const double D = std::hypot(V.Eye.X - V.Centre.X, V.Eye.Y - V.Centre.Y, V.Eye.Z - V.Centre.Z);
    EXPECT_NEAR(D, DistanciaMinima, 1e-9);
    EXPECT_LT(+V.Eye.Z, V.Centre.Z); // still on its side
    KeyClick(VK_SUBTRACT);
    PumpEvents();
    EXPECT_NEAR(std::hypot(V.Eye.X - V.Centre.X, V.Eye.Y - V.Centre.Y, V.Eye.Z - V.Centre.Z), 1.0, 1e-9);
}

TEST_F(Editor3D, TheFigureBarsHoldTheirChoicesAndShowTheKeys) {
    struct Row {
        TMulfig* Barra;
        const char* Nome;
        const char* Lista;
        int Tipo, Valor;
        bool Figuras;
    } Rows[] = {
        {F->Mulfig1, "Mulfig1", "Cursor\r\nCubo\r\nCilindro\r\nEsfera\r\n", 0, 0, true},
        {F->MMovimento1, "MMovimento1",
         "Mover - Tecla G (grab)\r\nAlterar tamanho - Tecla S (scale)\r\nRotacionar - Tecla R (rotate)\r\n", 0, 0, true},
        {F->MEixo1, "MEixo1", "Eixo X (Tecla X)\r\nEixo Y (Tecla Y)\r\nEixo Z (Tecla Z)\r\nEixo XZ (Tecla Esc)\r\n", 0, 3,
         true},
        {F->Mulfig2, "Mulfig2",
         "Vis\xE3o xyz (Tecla 1)\r\nVis\xE3o XZ (Tecla 2)\r\nVis\xE3o XY (Tecla 3)\r\nVis\xE3o ZY (Tecla 4)\r\n", 1, -1,
         false},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Nome);
        ASSERT_NE(R.Barra, nullptr);
        EXPECT_EQ(R.Barra->Name(), R.Nome);
        EXPECT_EQ(R.Barra->Lista().Text(), R.Lista);
        EXPECT_EQ(R.Barra->Tipo, R.Tipo);
        EXPECT_EQ(R.Barra->Valor(), R.Valor);
        EXPECT_TRUE(R.Barra->MostraHints);
        EXPECT_FALSE(R.Barra->W98);
        for (int I = 0; I < R.Barra->Lista().Count(); ++I)
            EXPECT_EQ(R.Barra->FiguraDe(I) != nullptr, R.Figuras) << I;
        EXPECT_TRUE(R.Barra->Showing());
    }
    EXPECT_EQ(F->Mulfig1->Lista2().Text(), "Cursor\r\nCubo Chanfro\r\nCilindro\r\nEsfera\r\n");
    EXPECT_TRUE(F->Mulfig2->MostraLista2); // its buttons show xyz, XZ, XY, ZY
    EXPECT_EQ(F->Mulfig2->Lista2().Text(), "xyz\r\nXZ\r\nXY\r\nZY\r\n");

    // The keys choose too, and the bars show what they chose.
    KeyClick('Y');
    KeyClick('R');
    PumpEvents();
    EXPECT_EQ(F->MEixo1->Valor(), 1);
    EXPECT_EQ(F->MMovimento1->Valor(), 2);
    F->EscolheFerramenta(2);
    EXPECT_EQ(F->Mulfig1->Valor(), 2);
    KeyClick(VK_RETURN); // inserts: the tool goes back to "Cursor", on the bar as well
    PumpEvents();
    EXPECT_EQ(F->Mulfig1->Valor(), 0);
    KeyClick(VK_ESCAPE);
    PumpEvents();
    EXPECT_EQ(F->MEixo1->Valor(), 3);
    EXPECT_EQ(F->MMovimento1->Valor(), 0);
}

TEST_F(Editor3D, ClickingTheFiguresChoosesWhatTheMouseThenDoes) {
    // The box figure, then a click in the panel inserts a box there.
    Escolhe(*F->Mulfig1, 1);
    EXPECT_EQ(F->Ferramenta(), 1);
    EXPECT_TRUE(F->Tela1->Focused()); // the bar hands the keys back to the panel
    const TPoint Chao = NaTela(0, 0, 0);
    MouseMove(*F->Tela1, Chao.X, Chao.Y);
    MouseClick(*F->Tela1, Chao.X, Chao.Y);
    PumpEvents();
    ASSERT_EQ(F->Doc.Total(), 1);
    EXPECT_EQ(F->Doc.Elemento(0).Nome.Str(), "cubo1");
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(0).DY, 12);
    EXPECT_EQ(F->Mulfig1->Valor(), 0);
    // The sphere figure: a sphere, 4 high.
    Escolhe(*F->Mulfig1, 3);
    const TPoint Outro = NaTela(-8, 0, 6);
    MouseMove(*F->Tela1, Outro.X, Outro.Y);
    MouseClick(*F->Tela1, Outro.X, Outro.Y);
    PumpEvents();
    ASSERT_EQ(F->Doc.Total(), 2);
    EXPECT_EQ(F->Doc.Elemento(1).Nome.Str(), "esfera1");
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(1).DY, 4);

    // Take the box again (click its middle) and drag it with each axis and movement figure.
    const TElemento3D Antes = F->Doc.Elemento(0);
    const TPoint Meio = NaTela(Antes.X, 6, +Antes.Z);
    MouseClick(*F->Tela1, Meio.X, Meio.Y);
    PumpEvents();
    ASSERT_EQ(F->Doc.IndicesSelecionados(), std::vector<int>{0});
    const TElemento3D& E = F->Doc.Elemento(0);
    auto Multiplo = [](double V, double Passo) { return std::fabs(V / Passo - std::nearbyint(V / Passo)) < 1e-9; };

    // Move along X: only X changes, in whole steps.
    Escolhe(*F->MEixo1, 0);
    Escolhe(*F->MMovimento1, 0);
    EXPECT_EQ(F->Eixo(), eixoX);
    EXPECT_EQ(F->Movimento(), movMover);
    Arrasta(Meio, {Meio.X - 60, Meio.Y});
    EXPECT_NE(+E.X, +Antes.X);
    EXPECT_TRUE(Multiplo(E.X - Antes.X, 0.5)) << +E.X;
    EXPECT_DOUBLE_EQ(+E.Y, +Antes.Y);
    EXPECT_DOUBLE_EQ(+E.Z, +Antes.Z);

    // Scale along Y, dragging upwards: taller, standing on the ground, no wider.
    const TPoint Agora = NaTela(E.X, 6, E.Z);
    Escolhe(*F->MEixo1, 1);
    Escolhe(*F->MMovimento1, 1);
    EXPECT_EQ(F->Movimento(), movEscalar);
    Arrasta(Agora, {Agora.X, Agora.Y - 60});
    EXPECT_GT(+E.DY, +Antes.DY);
    EXPECT_DOUBLE_EQ(+E.Y, E.DY / 2);
    EXPECT_DOUBLE_EQ(+E.DX, +Antes.DX);
    EXPECT_DOUBLE_EQ(+E.DZ, +Antes.DZ);

    // Rotate about Z: only Axz turns, by 5 degrees a step, and its box shows it.
    const TPoint Depois = NaTela(E.X, E.Y, E.Z);
    Escolhe(*F->MEixo1, 2);
    Escolhe(*F->MMovimento1, 2);
    EXPECT_EQ(F->Eixo(), eixoZ);
    EXPECT_EQ(F->Movimento(), movRotacionar);
    Arrasta(Depois, {Depois.X - 60, Depois.Y});
    EXPECT_NE(+E.Axz, 0);
    EXPECT_TRUE(Multiplo(E.Axz, 2.5)) << +E.Axz;
    EXPECT_DOUBLE_EQ(+E.Axy, 0);
    EXPECT_DOUBLE_EQ(+E.Ayz, 0);
    EXPECT_EQ(F->EAxz->Value(), static_cast<int>(std::nearbyint(E.Axz)));

    // The camera figures: "XZ" looks down, "xyz" goes back; the push bar lets go of its value.
    Escolhe(*F->Mulfig2, 1);
    EXPECT_DOUBLE_EQ(+F->View->Eye.Y, 31);
    EXPECT_DOUBLE_EQ(+F->View->Up.Z, 1);
    EXPECT_EQ(F->Mulfig2->Valor(), -1);
    Escolhe(*F->Mulfig2, 0);
    EXPECT_DOUBLE_EQ(+F->View->Eye.X, 13.79199047);
    EXPECT_DOUBLE_EQ(+F->View->Eye.Z, -38.10131);
    // The XZ ground figure: the ground drag again.
    Escolhe(*F->MEixo1, 3);
    EXPECT_EQ(F->Eixo(), eixoXZ);
}

// What ends a drag without a release: the focus going to another control, a message box, the
// Escape key and the form going away. A drag cut short keeps the steps it made and makes no
// more: later motion, with the button still down or not, changes nothing.
TEST_F(Editor3D, DragsEndCleanlyWhenTheyAreCancelled) {
    InsereCaixa(0, 0);
    std::unique_ptr<TForm> Outra;
    struct Causa {
        const char* Nome;
        std::function<void()> Faz;
    } Causas[] = {
        {"the focus goes to the list", [&] { F->Lista1->SetFocus(); }},
        {"a message box", [&] {
             Caixas.Answer(IDOK);
             ShowMessageBox("Aviso", "Teste", MB_OK);
         }},
        {"Escape", [&] { KeyClick(VK_ESCAPE); }},
        {"another window comes up", [&] {
             Outra = std::make_unique<TForm>(nullptr);
             Outra->SetBounds(500, 100, 200, 150);
             ASSERT_TRUE(ShowAndActivate(*Outra));
         }},
        {"the form goes away", [&] { F->Hide(); }},
    };
    for (const Causa& C : Causas) {
        SCOPED_TRACE(C.Nome);
        if (Outra) {
            Outra.reset();
            ASSERT_TRUE(ShowAndActivate(*F));
        }
        F->Tela1->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return F->Tela1->Focused(); }));
        const TElemento3D& E = F->Doc.Elemento(0);
        const double X0 = E.X, Z0 = E.Z;
        const int Passos = F->Doc.Instantaneos();

        // The left drag on the ground, by the foot of the box's front face.
        const TPoint De = NaTela(X0, 0.3, Z0 - 2), Ate = NaTela(X0 + 3, 0.3, Z0 - 2);
        MousePress(*F->Tela1, De.X, De.Y);
        for (int K = 1; K <= 4; ++K)
            MouseMove(*F->Tela1, De.X + (Ate.X - De.X) * K / 4, De.Y + (Ate.Y - De.Y) * K / 4, {ssLeft});
        PumpEvents();
        ASSERT_NE(+E.X, X0);
        EXPECT_TRUE(F->Doc.Cena.SelecaoSeparada); // the drag compiles only what it moves
        const double XCortado = E.X, ZCortado = E.Z;
        C.Faz();
        PumpEvents();
        const TPoint Longe = NaTela(X0 + 8, 0.3, Z0 + 3);
        if (F->Visible()) {
            MouseMove(*F->Tela1, Longe.X, Longe.Y, {ssLeft});
            MouseMove(*F->Tela1, Longe.X + 5, Longe.Y);
            MouseRelease(*F->Tela1, Longe.X + 5, Longe.Y);
            PumpEvents();
        }
        EXPECT_DOUBLE_EQ(+E.X, XCortado);
        EXPECT_DOUBLE_EQ(+E.Z, ZCortado);
        EXPECT_EQ(F->Doc.Instantaneos(), Passos + 1); // the steps made are one undo step
        EXPECT_FALSE(F->Doc.Cena.SelecaoSeparada);      // the scene is one list again
        EXPECT_EQ(F->Doc.Cena.ListaMovel, 0u);
        F->Desfazer();
        EXPECT_DOUBLE_EQ(+F->Doc.Elemento(0).X, X0);

        // The right drag: the camera stops turning.
        if (!F->Visible())
            break; // the form is gone; its right drag has a test of its own
        if (Outra) {
            Outra.reset();
            ASSERT_TRUE(ShowAndActivate(*F));
        }
        F->Tela1->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return F->Tela1->Focused(); }));
        MousePress(*F->Tela1, 200, 200, mbRight);
        MouseMove(*F->Tela1, 210, 200, {ssRight});
        PumpEvents();
        const TVector3 Olho = F->View->Eye;
        C.Faz();
        PumpEvents();
        if (F->Visible()) {
            MouseMove(*F->Tela1, 240, 230, {ssRight});
            MouseMove(*F->Tela1, 260, 230);
            MouseRelease(*F->Tela1, 260, 230, mbRight);
            PumpEvents();
        }
        EXPECT_EQ(+F->View->Eye.X, +Olho.X);
        EXPECT_EQ(+F->View->Eye.Y, +Olho.Y);
        EXPECT_EQ(+F->View->Eye.Z, +Olho.Z);
        EXPECT_FALSE(F->PonteiroDevolvido()); // the pointer is not thrown back after a cut drag
        F->EscolheCamera(0);
    }
}

TEST_F(Editor3D, AnOrbitEndsWhenTheFormGoesAway) {
    MousePress(*F->Tela1, 200, 200, mbRight);
    MouseMove(*F->Tela1, 210, 200, {ssRight});
    PumpEvents();
    const TVector3 Olho = F->View->Eye;
    F->Hide();
    PumpEvents();
    // The layer's later motion on the hidden panel turns nothing.
    MouseMove(*F->Tela1, 260, 230, {ssRight});
    MouseRelease(*F->Tela1, 260, 230, mbRight);
    PumpEvents();
    EXPECT_EQ(+F->View->Eye.X, +Olho.X);
    EXPECT_EQ(+F->View->Eye.Z, +Olho.Z);
    EXPECT_FALSE(F->PonteiroDevolvido());
}

// Every box of the attribute bar holds element I's values, as the user reads them.
testing::AssertionResult BarraMostra(TFEditorDeObjetos1& F, int I) {
    const TElemento3D& E = F.Doc.Elemento(I);
    struct Caixa {
        const char* Nome;
        long long Mostra, Tem;
    };
    const Caixa Caixas[] = {
        {"Axy", std::stoll(F.EAxy->Text()), std::llround(+E.Axy)},
        {"Ayz", std::stoll(F.EAyz->Text()), std::llround(+E.Ayz)},
        {"Axz", std::stoll(F.EAxz->Text()), std::llround(+E.Axz)},
        {"Chanfro", std::stoll(F.EChanfro1->Text()), std::llround(E.Chanfro / 0.027)},
        {"Superior", std::stoll(F.ESuperior1->Text()), std::llround(+E.Superior)},
        {"Cor", F.PCor1->Color(), +E.Cor},
        {"Invisivel", F.CInvisivel->Checked(), E.Invisivel != 0},
    };
    for (const Caixa& C : Caixas)
        if (C.Mostra != C.Tem)
            return testing::AssertionFailure() << C.Nome << " shows " << C.Mostra << ", element " << I << " has "
                                               << C.Tem;
    return testing::AssertionSuccess();
}

// The bar stands for the selected element: after a change made behind it (undo, paste, a
// selection, a drag) every box shows that element's values, and the next change in a box
// starts from them: the angle boxes are applied together, so a stale one would be put back.
// Ticking "Invisível" and choosing a texture set the selection and the template, but a tool
// chosen afterwards starts from the default template: visible, without texture.
TEST_F(Editor3D, AChosenToolInsertsAVisibleElementWithoutTexture) {
    const int A = InsereCaixa(-4, 0);
    ASSERT_EQ(F->Doc.IndicesSelecionados(), std::vector<int>{A});
    MouseClick(*F->CInvisivel, 8, 10);
    PumpEvents();
    ASSERT_TRUE(F->CInvisivel->Checked());
    ASSERT_NE(+F->Doc.Elemento(A).Invisivel, 0);
    F->Doc.DefineTextura("madeira.bmp");
    ASSERT_EQ(F->Doc.Elemento(A).Textura.Str(), "madeira.bmp");
    struct TCaso {
        int Ferramenta;
        double DY;
    };
    for (const TCaso& Caso : {TCaso{1, 12}, TCaso{2, 12}, TCaso{3, 4}}) {
        SCOPED_TRACE(Caso.Ferramenta);
        F->Doc.Modelo().Invisivel = 1;
        F->Doc.Modelo().Textura = "madeira.bmp";
        F->EscolheFerramenta(Caso.Ferramenta);
        const TPoint P = NaTela(4 * Caso.Ferramenta, 0, 6);
        MouseMove(*F->Tela1, P.X, P.Y);
        MouseClick(*F->Tela1, P.X, P.Y);
        PumpEvents();
        const TElemento3D& B = F->Doc.Elemento(F->Doc.Total() - 1);
        EXPECT_EQ(+B.Tipo, Caso.Ferramenta - 1);
        EXPECT_EQ(+B.Invisivel, 0);
        EXPECT_EQ(B.Textura.Str(), "");
        EXPECT_DOUBLE_EQ(+B.DY, Caso.DY);
    }
    EXPECT_EQ(F->Doc.Total(), 4);
    EXPECT_NE(+F->Doc.Elemento(A).Invisivel, 0) << "the first box keeps its own";
}

TEST_F(Editor3D, TheAttributeBarShowsTheSelectedElementAfterEveryChangeBehindIt) {
    const int A = InsereCaixa(-4, 0);
    KeyClick('R');
    KeyClick('X');
    for (int K = 0; K < 3; ++K)
        KeyClick(VK_LEFT);
    PumpEvents();
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(A).Axy, 15);
    EXPECT_TRUE(BarraMostra(*F, A));

    // Undo.
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(A).Axy, 10);
    EXPECT_TRUE(BarraMostra(*F, A)) << "after one undo";
    const TPicture Barra = GrabScreen(*F->Barra);
    EXPECT_TRUE(Barra.SavePng(ArtifactPath("panorel3D-bar-after-undo.png").string()));
    KeyClick('Z', {ssCtrl});
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(A).Axy, 0);
    EXPECT_TRUE(BarraMostra(*F, A)) << "after the last undo";
    // A step of Ayz's spin by the user applies the three boxes: Axy stays as it is.
    MouseClick(F->EAyz->Spin(), 5, 3);
    PumpEvents();
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(A).Ayz, 45);
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(A).Axy, 0) << "the undone angle came back from a stale box";
    EXPECT_DOUBLE_EQ(+F->Doc.Elemento(A).Axz, 0);

    // Undo of a box change: the chamfer and top boxes too.
    MouseClick(F->ESuperior1->Spin(), 5, 18);
    PumpEvents();
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(A).Superior, 95);
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(A).Superior, 100);
    EXPECT_TRUE(BarraMostra(*F, A)) << "after undoing the top's change";

    // Paste: the copies become the selection, the bar shows the last of them.
    F->Copiar1->Click();
    const int B = InsereCaixa(4, 0);
    ASSERT_TRUE(BarraMostra(*F, B));
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(B).Ayz, 0);
    F->Colar1->Click();
    PumpEvents();
    const int Copia = F->Doc.Total() - 1;
    ASSERT_EQ(F->Doc.IndicesSelecionados(), std::vector<int>{Copia});
    EXPECT_TRUE(BarraMostra(*F, Copia)) << "after the paste";

    // A selection by a click in the panel.
    const TPoint CentroB = NaTela(F->Doc.Elemento(B).X, 6, F->Doc.Elemento(B).Z);
    MouseClick(*F->Tela1, CentroB.X, CentroB.Y);
    PumpEvents();
    ASSERT_EQ(F->Doc.IndicesSelecionados(), std::vector<int>{B});
    EXPECT_TRUE(BarraMostra(*F, B)) << "after a click on another element";

    // A rotating drag along X, then its undo.
    F->Tela1->SetFocus();
    KeyClick('R');
    KeyClick('X');
    const TPoint De = CentroB;
    Arrasta(De, {De.X - 60, De.Y});
    ASSERT_NE(+F->Doc.Elemento(B).Axy, 0) << "the drag turned the box";
    EXPECT_TRUE(BarraMostra(*F, B)) << "after the drag";
    KeyClick('Z', {ssCtrl});
    PumpEvents();
    ASSERT_DOUBLE_EQ(+F->Doc.Elemento(B).Axy, 0);
    EXPECT_TRUE(BarraMostra(*F, B)) << "after undoing the drag";
}

// This editor's chooser is the revision whose value the user may type: typed bbggrr digits
// colour the selected element, and the swatch shows it.
TEST_F(Editor3D, TheColourSwatchOpensTheChooserWhoseValueIsTyped) {
    const int A = InsereCaixa(0, 0);
    bool Editavel = false;
    TTimer Tick(nullptr);
    Tick.SetInterval(5);
    const auto Prazo = std::chrono::steady_clock::now() + GuiTimeout;
    Tick.OnTimer = [&](TObject*) {
        if (F_CorSeleciona && !F_CorSeleciona->Active() && std::chrono::steady_clock::now() > Prazo) {
            ADD_FAILURE() << "the chooser never became active";
            Tick.SetEnabled(false);
            F_CorSeleciona->Close();
            return;
        }
        if (!F_CorSeleciona || !F_CorSeleciona->Active())
            return;
        Tick.SetEnabled(false);
        TEdit* Valor = F_CorSeleciona->EdicaoDoValor();
        Editavel = Valor != nullptr;
        if (Valor) {
            Valor->SetFocus();
            Valor->SelectAll();
            TypeText("FF0000");
            (void)GrabScreen(*F_CorSeleciona).SavePng(ArtifactPath("panorel3D-colour-chooser.png").string());
        }
        MouseClick(*F_CorSeleciona->Button1, 10, 10);
    };
    MouseClick(*F->PCor1, 5, 5);
    PumpEvents();
    EXPECT_TRUE(Editavel);
    EXPECT_EQ(+F->Doc.Elemento(A).Cor, PaletteRGB(0, 0, 255)) << "bbggrr: blue";
    EXPECT_TRUE(BarraMostra(*F, A));
}

// A speed button looks down with the shadow along its top and left edges and the light along
// its bottom and right ones; raised, the other way round.
testing::AssertionResult PareceAbaixado(TSBM& B, bool Abaixado) {
    const TPicture Botao = GrabScreen(B);
    const TColor Sombra = ColorToDisplayRGB(clBtnShadow), Luz = ColorToDisplayRGB(clBtnHighlight);
    const TColor AltoEsquerda = Abaixado ? Sombra : Luz, BaixoDireita = Abaixado ? Luz : Sombra;
    const int W = Botao.Width, H = Botao.Height;
    if (Botao.Pixel(0, H / 2) == AltoEsquerda && Botao.Pixel(W / 2, 0) == AltoEsquerda &&
        Botao.Pixel(W - 1, H / 2) == BaixoDireita && Botao.Pixel(W / 2, H - 1) == BaixoDireita)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << B.Caption() << " is not drawn " << (Abaixado ? "down" : "raised");
}

// The view switches "P" and "S" start down, and a switch that is down looks down; a click
// raises it and turns its view setting off, a second lowers it again, "Edição normal" lowers
// both.
TEST_F(Editor3D, TheViewSwitchesStartDownAndLookDown) {
    TSBM* Chaves[] = {F->CPerspectiva1, F->CSolidos1};
    for (TSBM* B : Chaves) {
        SCOPED_TRACE(B->Caption());
        EXPECT_TRUE(B->Down());
        EXPECT_TRUE(PumpUntil([&] { return PareceAbaixado(*B, true); })) << PareceAbaixado(*B, true).message();
    }
    EXPECT_TRUE(GrabScreen(*F->Barra).SavePng(ArtifactPath("panorel3D-switches-start.png").string()));
    EXPECT_EQ(F->View->Perspective, 1);
    EXPECT_EQ(F->View->Fill, 1);

    MouseClick(*F->CPerspectiva1, 11, 13);
    PumpEvents();
    EXPECT_FALSE(F->CPerspectiva1->Down());
    EXPECT_EQ(F->View->Perspective, 0);
    EXPECT_TRUE(PumpUntil([&] { return PareceAbaixado(*F->CPerspectiva1, false); }));
    EXPECT_TRUE(PareceAbaixado(*F->CSolidos1, true)) << "the other switch is of another group";
    MouseClick(*F->CSolidos1, 11, 13);
    PumpEvents();
    EXPECT_EQ(F->View->Fill, 0);
    EXPECT_TRUE(PumpUntil([&] { return PareceAbaixado(*F->CSolidos1, false); }));
    EXPECT_TRUE(GrabScreen(*F->Barra).SavePng(ArtifactPath("panorel3D-switches-up.png").string()));

    F->EdicaoNormal1->Click();
    PumpEvents();
    for (TSBM* B : Chaves) {
        SCOPED_TRACE(B->Caption());
        EXPECT_TRUE(B->Down());
        EXPECT_TRUE(PumpUntil([&] { return PareceAbaixado(*B, true); }));
    }
    EXPECT_EQ(F->View->Perspective, 1);
    EXPECT_EQ(F->View->Fill, 1);
}

TEST_F(Editor3D, TheSampleSceneOpensWithEveryElementListed) {
    F->AbreArquivo(std::string(ZENT_SAMPLES_DIR) + "/Plan3D/amostra.lobj3d");
    PumpEvents();
    EXPECT_EQ(F->Caption(), "Objetos 3D - amostra.lobj3d");
    ASSERT_GT(F->Doc.Total(), 0);
    ASSERT_EQ(F->Lista1->Items().Count(), F->Doc.Total());
    for (int I = 0; I < F->Doc.Total(); ++I)
        EXPECT_EQ(F->Lista1->Items().Strings(I), F->Doc.Elemento(I).Nome.Str()) << I;
    const TPicture Tela = GrabScreen(*F);
    EXPECT_TRUE(Tela.SavePng(ArtifactPath("panorel3D-sample.png").string()));
}

TEST(Editor3DLista, ListTextsOfNames) {
    EXPECT_EQ(TextoNaLista("cubo1"), "cubo1");
    EXPECT_EQ(TextoNaLista("!bomba|cor=TAG1|0"), "bomba    (TAG1)");
    EXPECT_EQ(TextoNaLista("!bomba|TAG1"), "bomba    (TAG1)");
    EXPECT_EQ(TextoNaLista("@escala|v|100|0|10|5|"), " ESCALA ");
    EXPECT_EQ(TextoNaLista("#valv0|0|TAG2|0|2|1|0|v|1"), "valv0    (TAG2)");
    EXPECT_EQ(TextoNaLista("!"), "!");
    EXPECT_EQ(TituloDoDocumento("/x/Plan3D/a b.lobj3d"), "Objetos 3D - a b.lobj3d");
}

// A failed save says in Portuguese why, each cause its own text: a read-only disk is not
// "access denied", a full one is said to be full.
TEST_F(Editor3D, AFailedSaveSaysItsTrueCauseInPortuguese) {
    InsereCaixa(0, 0);
    const std::filesystem::path Disco = std::filesystem::path(ProgramFolder()) / "disco";
    std::filesystem::create_directories(Disco);
    const bool Montado = ::mount("tmpfs", Disco.c_str(), "tmpfs", 0, "size=64k") == 0;
    struct TDesmonta {
        const std::filesystem::path& D;
        bool M;
        ~TDesmonta() {
            if (M)
                ::umount2(D.c_str(), MNT_DETACH);
        }
    } Desmonta{Disco, Montado};
    enum class Estorvo { PastaSumiu, PastaNoNome, AcessoNegado, SoLeitura, DiscoCheio };
    const struct {
        Estorvo E;
        const char* Motivo;
        const char* Why;
    } Casos[] = {
        {Estorvo::PastaSumiu, "a pasta n\xE3o foi encontrada", "the folder is gone"},
        {Estorvo::PastaNoNome, "h\xE1 uma pasta com esse nome", "a folder has the file's name"},
        {Estorvo::AcessoNegado, "acesso negado", "the user may not write there"},
        {Estorvo::SoLeitura, "o disco est\xE1 protegido contra grava\xE7\xE3o", "a read-only disk"},
        {Estorvo::DiscoCheio, "n\xE3o h\xE1 espa\xE7o suficiente no disco", "a full disk"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        const bool NoDisco = C.E == Estorvo::SoLeitura || C.E == Estorvo::DiscoCheio;
        if (NoDisco && !Montado) {
            std::cout << "no tmpfs can be mounted here: " << C.Why << " left out\n";
            continue;
        }
        std::string Arquivo = (NoDisco ? Disco : std::filesystem::path(ProgramFolder())).string() + "/cena.lobj3d";
        if (C.E == Estorvo::PastaSumiu)
            Arquivo = ProgramFolder() + "sumiu/cena.lobj3d";
        if (C.E == Estorvo::PastaNoNome)
            std::filesystem::create_directories(Arquivo + "/dentro");
        if (C.E == Estorvo::SoLeitura) {
            ASSERT_TRUE(F->SalvaArquivo(Arquivo));
            ASSERT_EQ(::mount(nullptr, Disco.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        if (C.E == Estorvo::DiscoCheio) {
            ASSERT_EQ(::mount(nullptr, Disco.c_str(), nullptr, MS_REMOUNT, "size=64k"), 0);
            std::filesystem::remove(Arquivo);
            (void)WriteFileBytes(Disco / "enche", std::string(64 * 1024, 'x')); // as much as fits
        }
        const TSafeSaveFault Antes = SetSafeSaveFault([&](TSafeSaveStep Step) {
            return C.E == Estorvo::AcessoNegado && Step == TSafeSaveStep::CreateTemporary ? EACCES : 0;
        });
        const std::size_t Avisos = Caixas.Requests().size();
        Caixas.Answer(IDOK);
        const bool Salvo = F->SalvaArquivo(Arquivo);
        SetSafeSaveFault(Antes);
        EXPECT_FALSE(Salvo);
        ASSERT_EQ(Caixas.Requests().size(), Avisos + 1);
        const std::string Texto = Caixas.Requests().back().Request.Text;
        EXPECT_EQ(Texto, "N\xE3o foi poss\xEDvel gravar " + Arquivo + ": " + C.Motivo + ".");
        if (C.E == Estorvo::SoLeitura) {
            // Saved as another name on the same disk: the same cause.
            Caixas.Answer(IDOK);
            EXPECT_FALSE(F->SalvaArquivo(Disco.string() + "/nova.lobj3d"));
            EXPECT_NE(Caixas.Requests().back().Request.Text.find(C.Motivo), std::string::npos);
        }
    }
}

// A scene that cannot be opened is said with the file's name, once, and the scene that was
// open stays: a damaged file, and a file of short records whose elements would need 8.4 GB.
TEST_F(Editor3D, AFileThatCannotBeOpenedIsSaidOnceAndTheOpenSceneStays) {
    InsereCaixa(0, 0);
    const AnsiString Aberta = ProgramFolder() + "aberta.lobj3d";
    ASSERT_TRUE(F->SalvaArquivo(Aberta));
    F->AbreArquivo(Aberta);
    ASSERT_EQ(F->Doc.Total(), 1);
    const std::string Registros(29000000, '\x02');
    std::string Curtos = "LObjeto3D 1.00";
    const std::int32_t Cabecalho[2] = {29000000, 1};
    Curtos.append(reinterpret_cast<const char*>(Cabecalho), 8);
    const struct {
        const char* Nome;
        std::string Bytes;
        std::string Motivo;
    } Casos[] = {
        {"danificada.lobj3d", "LObjeto3D 1.00\x05", "O arquivo est\xE1 danificado."},
        {"curtos.lobj3d", Curtos + Registros,
         "A cena traz 29000000 elementos, mais do que os " + std::to_string(MaximoElementosNaMemoria3D) +
             " que o editor abre."},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        const AnsiString Arquivo = ProgramFolder() + C.Nome;
        ZentTest::WriteFileBytes(std::filesystem::path(std::string(Arquivo)), C.Bytes);
        const std::size_t Antes = Caixas.Requests().size();
        Caixas.Answer(IDOK);
        F->AbreArquivo(Arquivo);
        ASSERT_EQ(Caixas.Requests().size(), Antes + 1);
        EXPECT_EQ(Caixas.Requests().back().Request.Text,
                  "N\xE3o foi poss\xEDvel abrir " + std::string(Arquivo) + ":\n" + C.Motivo);
        EXPECT_EQ(F->Doc.Total(), 1) << "the scene that was open stays";
        EXPECT_EQ(F->Doc.ArquivoAtual, Aberta);
        EXPECT_EQ(F->Caption(), "Objetos 3D - aberta.lobj3d");
    }
}

} // namespace
