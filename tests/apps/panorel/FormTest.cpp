// The editor's main form driven as a user drives it, on the offscreen platform: shapes drawn
// with the mouse, properties and associations typed into the grids, the document saved,
// closed and opened again, the menu keys with the focus in the canvas and in a grid, the tool
// kept across repaints, a failed save, the icon read back by Pillow, and a picture of the form.
#include "apps/panorel/Documento.h"
#include "apps/panorel/panorel1.h"

#include "data/grid/GEX.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "foundation/controls/Janif.h"
#include "foundation/drawing/MPanel.h"
#include "foundation/toolbars/Amulfig.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/SafeSave.h"
#include "tests/apps/panorel/PanorelFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace ZentTest;

// What a document's shapes are, field by field (the shapes file's filler bytes are random).
std::string Retrato(const TObjPropy& C) {
    std::ostringstream Out;
    for (int I = 0; I < C.NumeroDeObjetos(); ++I) {
        const TObjetoVetorial& O = *C.PegaObjeto(I);
        Out << O.Tipo << ' ' << O.SubTipo << ' ' << O.CorLinha << ' ' << O.CorPreenchimento << ' '
            << O.CorPreenchimento2 << ' ' << TextoDoObjeto(O) << ':';
        for (int P = 0; P < O.NumPontos; ++P)
            Out << ' ' << LePonto(O, P).x << ',' << LePonto(O, P).y;
        Out << '\n';
    }
    return Out.str();
}

class FormTest : public PanorelFixture {
protected:
    void SetUp() override {
        PanorelFixture::SetUp();
        Base = TestHome() / "tanque";
    }
    void TearDown() override { SetSafeSaveFault({}); }

    // The middle of palette button I (buttons of 23 + 1 pixels from x 1, rows 1 to 21).
    static int MeioDoBotao(int I) { return 12 + 24 * I; }

    // Chooses a tool as a user does: a click on its figure in the palette.
    void Escolhe(int Ferramenta) {
        MouseMove(*Form->Mulfig1, MeioDoBotao(Ferramenta), 11);
        MouseClick(*Form->Mulfig1, MeioDoBotao(Ferramenta), 11);
        PumpEvents();
    }

    // Chooses the tool on the palette and draws its shape through the points with the mouse:
    // a click on each, the last one a double click for shapes of more than two points.
    void Desenha(int Ferramenta, std::initializer_list<std::pair<double, double>> Pontos) {
        Escolhe(Ferramenta);
        ASSERT_EQ(Form->Ferramenta(), Ferramenta);
        const auto* P = Pontos.begin();
        const bool DoisPontos = Pontos.size() == 2;
        MouseMove(*C, Px(P->first), Py(P->second));
        MouseClick(*C, Px(P->first), Py(P->second));
        for (++P; P != Pontos.end(); ++P) {
            MouseMove(*C, Px(P->first), Py(P->second));
            if (DoisPontos || P + 1 != Pontos.end())
                MouseClick(*C, Px(P->first), Py(P->second));
            else
                MouseDoubleClick(*C, Px(P->first), Py(P->second));
        }
        PumpEvents();
    }

    // Puts the grid's cursor on a cell as a user does: a click on the cell when it shows, else
    // on the column's first shown row and the arrow keys down to it.
    void VaiPara(TGEX& G, int Col, int Row) {
        TRect R = G.CellRect(Col, Row);
        const bool Visivel = R.Right > R.Left;
        if (!Visivel)
            R = G.CellRect(Col, G.TopRow());
        MouseClick(G, R.Left + 5, (R.Top + R.Bottom) / 2);
        PumpEvents();
        for (int Passos = 0; G.Row() < Row && Passos < 300; ++Passos)
            KeyClick(VK_DOWN);
        PumpEvents();
        ASSERT_EQ(G.Col(), Col);
        ASSERT_EQ(G.Row(), Row);
    }

    // Types Texto into a grid's cell, ending with Enter.
    void Digita(TGEX& G, int Col, int Row, const AnsiString& Texto) {
        VaiPara(G, Col, Row);
        TypeText(Texto);
        KeyClick(VK_RETURN);
        PumpEvents();
    }

    ScriptedDialogs Dialogs;
    fs::path Base;
};

TEST_F(FormTest, ADocumentDrawnTypedSavedClosedAndOpenedAgainIsTheSame) {
    // One shape of each tool; each tool goes back to the pointer once its shape is drawn.
    Desenha(1, {{5, 5}, {20, 10}});
    Desenha(2, {{25, 5}, {35, 5}, {35, 20}});
    Desenha(3, {{40, 5}, {50, 20}});
    Desenha(4, {{55, 5}, {65, 20}});
    Desenha(5, {{10, 40}, {30, 60}});
    Desenha(6, {{70, 30}, {80, 90}});
    Desenha(7, {{40, 40}, {60, 50}});
    Desenha(8, {{5, 70}, {20, 80}, {30, 70}});
    ASSERT_EQ(C->NumeroDeObjetos(), 8);
    const int Kinds[8] = {tvLinha3D, tvPoligono, tvElipse, tvRetangulo3D, tvRetangulo, tvEscala, tvTexto, tvLinhas};
    for (int I = 0; I < 8; ++I)
        EXPECT_EQ(int{C->PegaObjeto(I)->Tipo}, Kinds[I]) << I;
    EXPECT_EQ(Form->Ferramenta(), 0);
    EXPECT_FALSE(C->Desenhando());
    ASSERT_EQ(Form->Lista1->Items().Count(), 8);
    const AnsiString Retangulo = NomeDoObjeto(*C->PegaObjeto(4));
    const std::string Desenho = Retrato(*C);

    // A user property and an association that moves the rectangle's right edge.
    TGEX& P = *Form->gpropriedades1;
    TGEX& A = *Form->gassociacoes1;
    Digita(P, 1, 1, "40");
    Digita(P, 0, 9, "Nivel");
    Digita(P, 1, 9, "12");
    Digita(A, 0, 1, Retangulo + ".Largura");
    Digita(A, 2, 1, "Valor");
    EXPECT_EQ(P.Cells(1, 1), "40");
    EXPECT_EQ(P.Cells(0, 9), "Nivel");
    EXPECT_EQ(A.Cells(0, 1), Retangulo + ".Largura");
    EXPECT_EQ(A.Cells(2, 1), "Valor");

    // The canvas shows the association: the rectangle's right edge at x 40 on screen ...
    const TPicture Tela = Grab(*C);
    const TColor Fundo = Tela.Pixel(Px(35), Py(50));
    EXPECT_NE(Fundo, Tela.Pixel(Px(45), Py(50))) << "the filled part ends near x 40";
    // ... while the document keeps the design.
    EXPECT_EQ(Retrato(*C), Desenho);

    Dialogs.AnswerFile(Base.string() + ".lobjp");
    KeyClick('S', {ssCtrl});
    PumpEvents();
    ASSERT_EQ(Form->NomeAtual(), Base.string() + ".lobjp");
    EXPECT_EQ(Form->Caption(), "Editor de objetos visuais - tanque.lobjp");
    for (const char* Ext : {".lobjp", ".ini", ".bmp"})
        EXPECT_TRUE(fs::exists(Base.string() + Ext)) << Ext;

    // New (confirmed), then open the saved document again.
    Dialogs.Answer(IDYES);
    Form->Novo1->Click();
    EXPECT_EQ(C->NumeroDeObjetos(), 0);
    EXPECT_EQ(Form->Caption(), "Editor de objetos visuais");
    EXPECT_EQ(P.Cells(1, 1), "77");
    Dialogs.AnswerFile(Base.string() + ".lobjp");
    Form->Abrir1->Click();
    PumpEvents();
    EXPECT_EQ(Retrato(*C), Desenho);
    EXPECT_EQ(P.Cells(1, 1), "40");
    EXPECT_EQ(P.Cells(0, 9), "Nivel");
    EXPECT_EQ(P.Cells(1, 9), "12");
    EXPECT_EQ(A.Cells(0, 1), Retangulo + ".Largura");
    EXPECT_EQ(A.Cells(2, 1), "Valor");
    EXPECT_EQ(Form->Lista1->Items().Count(), 8);
}

TEST_F(FormTest, ThePaletteChoosesTheToolAndShowsThePointerAgainOnceTheShapeIsDrawn) {
    TMulfig& Paleta = *Form->Mulfig1;
    ASSERT_EQ(Paleta.Lista().Count(), 9);
    const char* Dicas[9] = {"Ponteiro", "Linha3D", "Pol\xEDgono", "Elipse", "Ret\xE2ngulo3D",
                            "Ret\xE2ngulo", "Escala", "Texto", "Linhas"};
    for (int I = 0; I < 9; ++I) {
        EXPECT_EQ(Paleta.Lista().Get(I), Dicas[I]) << I;
        EXPECT_NE(Paleta.FiguraDe(I), nullptr) << I;
    }
    EXPECT_EQ(Paleta.Valor(), 0);
    EXPECT_EQ(Paleta.Parent(), static_cast<TWinControl*>(Form->ToolbarFloat2));

    // A button is down when its left edge shows the shadow (radio mode keeps it down).
    const TColor Sombra = ColorToDisplayRGB(clBtnShadow);
    const auto Abaixo = [&](int I) { return Grab(Paleta).Pixel(1 + 24 * I, 10) == Sombra; };
    EXPECT_TRUE(Abaixo(0));

    // Tool by tool: a click on its figure chooses it and the canvas draws a shape of its kind
    // with the mouse: the first click fixes a corner, the pointer drags the outline, the
    // second click ends the shape.
    const int Tipos[9] = {0, tvLinha3D, tvPoligono, tvElipse, tvRetangulo3D, tvRetangulo, tvEscala, tvTexto, tvLinhas};
    for (int T = 1; T <= 8; ++T) {
        SCOPED_TRACE(T);
        Escolhe(T);
        EXPECT_EQ(Form->Ferramenta(), T);
        EXPECT_EQ(Paleta.Valor(), T);
        EXPECT_TRUE(C->Desenhando());
        EXPECT_TRUE(Abaixo(T));
        EXPECT_FALSE(Abaixo(0));
        const int Antes = C->NumeroDeObjetos();
        const double X = 5 + 11 * (T - 1);
        MouseMove(*C, Px(X), Py(10));
        MouseClick(*C, Px(X), Py(10));
        for (int Passo = 1; Passo <= 4; ++Passo)
            MouseMove(*C, Px(X + 2 * Passo), Py(10 + 5 * Passo));
        MouseMove(*C, Px(X + 8), Py(30));
        if (T == 2 || T == 8) {
            MouseClick(*C, Px(X + 8), Py(30));
            MouseMove(*C, Px(X + 2), Py(40));
            MouseDoubleClick(*C, Px(X + 2), Py(40));
        } else {
            MouseClick(*C, Px(X + 8), Py(30));
        }
        PumpEvents();
        ASSERT_EQ(C->NumeroDeObjetos(), Antes + 1);
        EXPECT_EQ(int{C->PegaObjeto(Antes)->Tipo}, Tipos[T]);
        if (T == 2)
            EXPECT_EQ(int{C->PegaObjeto(Antes)->SubTipo}, stPoligono);
        // Drawn and repainted: the palette is back on the pointer.
        EXPECT_EQ(Form->Ferramenta(), 0);
        EXPECT_EQ(Paleta.Valor(), 0);
        EXPECT_FALSE(C->Desenhando());
        EXPECT_TRUE(Abaixo(0));
        EXPECT_FALSE(Abaixo(T));
    }

    // The pointer chosen on the palette in the middle of a drawing ends it without a shape.
    Escolhe(5);
    MouseMove(*C, Px(50), Py(60));
    MouseClick(*C, Px(50), Py(60));
    MouseMove(*C, Px(60), Py(70));
    Escolhe(0);
    EXPECT_FALSE(C->Desenhando());
    MouseMove(*C, Px(60), Py(70));
    MouseClick(*C, Px(60), Py(70));
    PumpEvents();
    EXPECT_EQ(C->NumeroDeObjetos(), 8);
}

TEST_F(FormTest, ThePaletteIsAPictureOfTheNineTools) {
    const TPicture Picture = Grab(*Form->ToolbarFloat2);
    ASSERT_TRUE(Picture.SavePng(ArtifactPath("panorel-ferramentas.png").string()));
    // Every figure puts black lines on its button, each one a picture of its own.
    TMulfig& Paleta = *Form->Mulfig1;
    std::vector<std::string> Vistas;
    const TPicture Barra = Grab(Paleta);
    for (int I = 0; I < 9; ++I) {
        std::string Pontos;
        int Pretos = 0;
        for (int Y = 3; Y < 20; ++Y)
            for (int X = 3 + 24 * I; X < 22 + 24 * I; ++X) {
                const bool Preto = Barra.Pixel(X, Y) == clBlack;
                Pretos += Preto;
                Pontos += Preto ? '#' : '.';
            }
        EXPECT_GT(Pretos, 10) << I;
        Vistas.push_back(Pontos);
    }
    for (int I = 0; I < 9; ++I)
        for (int J = I + 1; J < 9; ++J)
            EXPECT_NE(Vistas[I], Vistas[J]) << I << " " << J;
}

TEST_F(FormTest, TheToolStaysChosenUntilAShapeIsDrawn) {
    Form->Mulfig1DepoisSeleciona(5);
    C->Invalidate();
    C->ReDesenha();
    Form->gpropriedades1->Invalidate();
    PumpEvents();
    EXPECT_EQ(Form->Ferramenta(), 5) << "a repaint leaves the tool";
    EXPECT_TRUE(C->Desenhando());
    Desenha(5, {{10, 10}, {20, 20}});
    EXPECT_EQ(Form->Ferramenta(), 0);
    EXPECT_EQ(C->NumeroDeObjetos(), 1);
}

TEST_F(FormTest, MenuKeysActOnWhatHasTheFocus) {
    Desenha(5, {{10, 10}, {30, 30}});
    Desenha(3, {{50, 10}, {70, 30}});
    const AnsiString Elipse = NomeDoObjeto(*C->PegaObjeto(1));
    TGEX& A = *Form->gassociacoes1;
    A.SetCells(0, 1, Elipse + ".CorLinha");
    A.SetCells(2, 1, "255");
    A.SetCells(0, 2, NomeDoObjeto(*C->PegaObjeto(0)) + ".X1");
    A.SetCells(2, 2, "5");

    // The canvas: copy, paste, undo (nothing), delete.
    MouseClick(*C, Px(60), Py(20));
    PumpEvents();
    ASSERT_EQ(Form->ActiveControl(), C);
    ASSERT_TRUE(C->EstaSelecionado(1));
    KeyClick('C', {ssCtrl});
    KeyClick('V', {ssCtrl});
    PumpEvents();
    EXPECT_EQ(C->NumeroDeObjetos(), 3);
    KeyClick('Z', {ssCtrl});
    EXPECT_EQ(C->NumeroDeObjetos(), 3);
    C->LimpaSelecao();
    C->Seleciona(1);
    KeyClick(VK_DELETE);
    PumpEvents();
    EXPECT_EQ(C->NumeroDeObjetos(), 2);
    EXPECT_EQ(A.Cells(0, 1), NomeDoObjeto(*C->PegaObjeto(0)) + ".X1") << "the deleted shape's row went";
    EXPECT_EQ(A.Cells(0, 2), "");

    // A grid: the keys copy and paste its cells, and leave the shapes alone.
    TGEX& P = *Form->gpropriedades1;
    const TRect R = P.CellRect(1, 1);
    MouseClick(P, R.Left + 5, R.Top + 5);
    PumpEvents();
    ASSERT_EQ(Form->ActiveControl(), &P);
    Clipboard()->Clear();
    KeyClick('C', {ssCtrl});
    EXPECT_NE(Clipboard()->AsText().find("77"), AnsiString::npos);
    KeyClick(VK_DELETE);
    PumpEvents();
    EXPECT_EQ(C->NumeroDeObjetos(), 2) << "Delete in a grid deletes no shape";
    Clipboard()->SetAsText("55");
    KeyClick('V', {ssCtrl});
    PumpEvents();
    EXPECT_EQ(P.Cells(1, 1), "55");
    EXPECT_EQ(C->NumeroDeObjetos(), 2);

    // Typing in a cell: the keys edit the cell's text.
    VaiPara(P, 0, 9);
    TypeText("abc");
    PumpEvents();
    ASSERT_TRUE(P.EditorMode());
    KeyClick(VK_LEFT);
    KeyClick(VK_DELETE);
    KeyClick(VK_RETURN);
    PumpEvents();
    EXPECT_EQ(P.Cells(0, 9), "ab");
    EXPECT_EQ(C->NumeroDeObjetos(), 2);
}

TEST_F(FormTest, TheScaleColumnOffersTheScalesByName) {
    Desenha(5, {{10, 10}, {30, 30}});
    Desenha(6, {{50, 10}, {60, 80}});
    Desenha(6, {{70, 10}, {80, 80}});
    TGEX& A = *Form->gassociacoes1;
    const TRect Cell = A.CellRect(3, 1);
    MouseClick(A, Cell.Right - 3, (Cell.Top + Cell.Bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return A.Janif()->Visible(); }));
    KeyClick(VK_DOWN);
    KeyClick(VK_DOWN);
    KeyClick(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !A.Janif()->Visible(); }));
    EXPECT_EQ(A.Cells(3, 1), NomeDoObjeto(*C->PegaObjeto(2)));
    // No list on the other columns, nor without scales.
    bool Tem = true;
    int Linhas = 0;
    A.ComboCol = 2;
    A.ComboLin = 1;
    A.OnTCombo(&A, Tem, Linhas);
    EXPECT_FALSE(Tem);
}

TEST_F(FormTest, AFailedSaveIsReportedAndLeavesTheOldFiles) {
    Desenha(5, {{10, 10}, {30, 30}});
    ASSERT_TRUE(Form->SalvaObjetoVisual(Base.string() + ".lobjp"));
    const std::string Antes = ReadFileBytes(Base.string() + ".lobjp");
    Desenha(3, {{50, 10}, {70, 30}});
    for (const TSafeSaveStep Passo : {TSafeSaveStep::Write, TSafeSaveStep::Rename}) {
        SetSafeSaveFault([Passo](TSafeSaveStep Step) { return Step == Passo ? ENOSPC : 0; });
        const std::size_t Vistos = Dialogs.Requests().size();
        EXPECT_FALSE(Form->SalvaObjetoVisual((TestHome() / "outro.lobjp").string()));
        ASSERT_EQ(Dialogs.Requests().size(), Vistos + 1);
        EXPECT_NE(Dialogs.Requests().back().Request.Text.find("n\xE3o foi salvo"), AnsiString::npos);
        EXPECT_EQ(Form->Caption(), "Editor de objetos visuais - tanque.lobjp");
        EXPECT_EQ(Form->NomeAtual(), Base.string() + ".lobjp");
        EXPECT_EQ(ReadFileBytes(Base.string() + ".lobjp"), Antes);
        EXPECT_FALSE(fs::exists(TestHome() / "outro.lobjp"));
    }
}

TEST_F(FormTest, TheIconReadBackByPillow) {
    Desenha(5, {{25, 25}, {75, 75}});
    C->PegaObjeto(0)->CorPreenchimento = 0x0000FF;
    C->PegaObjeto(0)->CorLinha = 0x0000FF;
    Desenha(5, {{0, 0}, {20, 20}});
    C->PegaObjeto(1)->CorPreenchimento = 0x00FF00;
    C->PegaObjeto(1)->Visivel = "0";
    const AnsiString Bytes = Form->BytesDoIcone();
    ASSERT_EQ(Bytes.size(), 54u + 24 * 72) << "24-bit rows of 72 bytes";
    const auto U32 = [&](std::size_t At) {
        std::uint32_t V = 0;
        std::memcpy(&V, Bytes.data() + At, 4);
        return V;
    };
    const auto U16 = [&](std::size_t At) {
        std::uint16_t V = 0;
        std::memcpy(&V, Bytes.data() + At, 2);
        return V;
    };
    EXPECT_EQ(Bytes.substr(0, 2), "BM");
    EXPECT_EQ(U32(2), 1782u);
    EXPECT_EQ(U32(10), 54u) << "pixels right after the headers: no palette";
    EXPECT_EQ(U32(14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(U32(18), 24u);
    EXPECT_EQ(U32(22), 24u) << "bottom-up rows";
    EXPECT_EQ(U16(26), 1u);
    EXPECT_EQ(U16(28), 24u);
    EXPECT_EQ(U32(30), 0u) << "BI_RGB";
    const fs::path Arquivo = TestHome() / "icone.bmp";
    std::ofstream(Arquivo, std::ios::binary) << Bytes;
    const std::string Script =
        "from PIL import Image\n"
        "im = Image.open('" + Arquivo.string() + "').convert('RGB')\n"
        "print(im.size, im.getpixel((0,0)), im.getpixel((23,23)), im.getpixel((1,1)), im.getpixel((2,2)),"
        " im.getpixel((3,3)), im.getpixel((11,11)), im.getpixel((4,4)))\n";
    const fs::path Py = TestHome() / "le.py";
    std::ofstream(Py) << Script;
    std::FILE* Pipe = ::popen(("/usr/bin/python3 " + Py.string()).c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    char Line[512] = {};
    const bool Got = std::fgets(Line, sizeof Line, Pipe) != nullptr;
    ::pclose(Pipe);
    ASSERT_TRUE(Got);
    // Frame black; button face inside; the dotted frame at (3, 3); the red square of the
    // visible shape at the middle; the hidden green one absent from its corner.
    EXPECT_EQ(std::string(Line), "(24, 24) (0, 0, 0) (0, 0, 0) (212, 208, 200) (212, 208, 200) "
                                 "(0, 0, 0) (255, 0, 0) (212, 208, 200)\n");
}

TEST_F(FormTest, APictureOfTheMainFormWithTheSampleDocument) {
    for (const char* Nome : {"amostra.lobjp", "amostra.ini"})
        fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / Nome, TestHome() / Nome);
    Form->AbreArgumentos({(TestHome() / "amostra.lobjp").string()});
    PumpEvents();
    ASSERT_GT(C->NumeroDeObjetos(), 10);
    EXPECT_EQ(Form->Caption(), "Editor de objetos visuais - amostra.lobjp");
    EXPECT_EQ(Form->Lista1->Items().Count(), C->NumeroDeObjetos());
    const TPicture Picture = Grab(*Form);
    ASSERT_TRUE(Picture.SavePng(ArtifactPath("panorel-main.png").string()));
}

// Each control Tab reaches on the form shows where the keyboard is: the list its caret line
// (a focus rectangle, also with no current line), a grid the frame of its current cell, a grey
// line inside a black one, standing out from the cell's fill.
TEST_F(FormTest, EveryTabStopShowsTheFocus) {
    for (const char* Nome : {"amostra.lobjp", "amostra.ini"})
        fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / Nome, TestHome() / Nome);
    Form->AbreArgumentos({(TestHome() / "amostra.lobjp").string()});
    PumpEvents();
    C->SetFocus();
    PumpEvents();
    std::vector<TWinControl*> Vistos;
    for (int K = 0; K < 10; ++K) {
        KeyClick(VK_TAB);
        PumpEvents();
        TWinControl* A = Form->ActiveControl();
        ASSERT_NE(A, nullptr);
        if (std::find(Vistos.begin(), Vistos.end(), A) != Vistos.end())
            break;
        Vistos.push_back(A);
        const TPicture Focado = Grab(*A);
        SCOPED_TRACE(A->Name().c_str());
        if (auto* G = dynamic_cast<TGEX*>(A)) {
            const TRect R = G->CellRect(G->Col(), G->Row());
            const TColor Fundo = Focado.Pixel(R.Left + 2, R.Top + 2);
            EXPECT_EQ(Focado.Pixel(R.Left, R.Top + 8), ColorToRGB(clBlack)) << "the outer line";
            EXPECT_EQ(Focado.Pixel(R.Left + 1, R.Top + 8), RGB(128, 128, 128)) << "the inner line";
            EXPECT_NE(Fundo, RGB(128, 128, 128)) << "the inner line shows on the fill";
            EXPECT_NE(Fundo, ColorToRGB(clBlack));
        } else {
            C->SetFocus();
            PumpEvents();
            EXPECT_NE(Grab(*A).Pixels, Focado.Pixels) << "the focus changes nothing on " << A->Name().c_str();
            A->SetFocus();
            PumpEvents();
        }
        Focado.SavePng(ArtifactPath("panorel-tab-" + std::to_string(K) + ".png").string());
    }
    EXPECT_EQ(Vistos.size(), 3u) << "the list and the two grids";
    EXPECT_EQ(Vistos.front(), Form->Lista1);
}

// An empty list shows the caret where its first line would be.
TEST_F(FormTest, AnEmptyListShowsItHasTheFocus) {
    ASSERT_EQ(Form->Lista1->Items().Count(), 0);
    C->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return C->TWinControl::Focused(); }));
    const TPicture Antes = Grab(*Form->Lista1);
    Form->Lista1->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Form->Lista1->Focused(); }));
    EXPECT_NE(Grab(*Form->Lista1).Pixels, Antes.Pixels);
}

// After a shape with a wide pen, the preview's frame is still a dotted line one pixel wide.
TEST_F(FormTest, ThePreviewsFrameIsAThinDottedLine) {
    Desenha(5, {{30, 30}, {60, 70}});
    ASSERT_EQ(C->NumeroDeObjetos(), 1);
    C->PegaObjeto(0)->Espessura = 9;
    for (int Vez = 0; Vez < 2; ++Vez) { // the second paint starts with what the first left
        Form->MPreview1->Invalidate();
        PumpEvents();
    }
    const TPicture P = Grab(*Form->MPreview1);
    int Pretos = 0, Outros = 0;
    for (int X = 10; X < P.Width - 10; ++X) {
        (P.Pixel(X, 0) == ColorToRGB(clBlack) ? Pretos : Outros)++;
        EXPECT_NE(P.Pixel(X, 1), ColorToRGB(clBlack)) << "below the top line, column " << X;
        EXPECT_NE(P.Pixel(X, P.Height - 2), ColorToRGB(clBlack)) << "above the bottom line, column " << X;
    }
    for (int Y = 10; Y < P.Height - 10; ++Y) {
        EXPECT_NE(P.Pixel(1, Y), ColorToRGB(clBlack)) << "right of the left line, row " << Y;
        EXPECT_NE(P.Pixel(P.Width - 2, Y), ColorToRGB(clBlack)) << "left of the right line, row " << Y;
    }
    EXPECT_GT(Pretos, 0) << "the line is black";
    EXPECT_GT(Outros, 0) << "and dotted";
    P.SavePng(ArtifactPath("panorel-preview-frame.png").string());
}

} // namespace
