// Cancel mode on the canvas with real mouse events on the offscreen platform: a rubber band and
// a shape drag cut short by each thing that cuts a press short (another window taking the
// capture, Esc, the focus moving, a message box, the form going away) leave nothing drawn on
// the screen and no drag armed, and the dragged shape where the last move left it.
#include "editor2d/canvas/AObjPropy.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/DialogHook.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ZentTest;

class CanvasCancelTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 240, 200);
        C = new TObjPropy(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(0, 0, 100, 100); // 1 pixel = 1 percent
        C->GradeX = C->GradeY = 1;
        C->SetEditing(true);
        Outro = new TPanel(Form.get());
        Outro->SetParent(Form.get());
        Outro->SetBounds(120, 0, 60, 60);
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(120, 100, 80, 20);
        ASSERT_TRUE(ShowAndActivate(*Form));
        // The shape to drag: a filled rectangle at (20, 20)-(40, 40).
        TObjetoVetorial& T = C->Template();
        T.Tipo = tvRetangulo;
        T.CorPreenchimento = clBlack;
        PoePonto(0, T, 0, 0, 20, 20);
        PoePonto(1, T, 0, 0, 40, 40);
        C->AdicionaObjeto();
        // A second one inside the bands below: a band that ends selects both.
        PoePonto(0, T, 0, 0, 45, 45);
        PoePonto(1, T, 0, 0, 55, 55);
        C->AdicionaObjeto();
        C->LimpaSelecao();
        C->SetFocused(-1);
        C->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return C->TWinControl::Focused(); }));
        C->Invalidate();
        PumpEvents();
    }
    void TearDown() override { Form.reset(); }

    // Pixels where the screen differs from a fresh paint of the canvas on a bitmap.
    int Sobras() {
        PumpEvents();
        const TPicture Tela = GrabScreen(*C);
        TBitmap Limpa(100, 100);
        C->Pinta(Limpa.Canvas());
        int Diferentes = 0;
        for (int Y = 0; Y < 100; ++Y)
            for (int X = 0; X < 100; ++X)
                Diferentes += Tela.Pixel(X, Y) != Limpa.Canvas().Pixels(X, Y);
        return Diferentes;
    }
    // No outline or mark is left on the screen.
    void NadaSobrou() { EXPECT_EQ(Sobras(), 0); }

    std::unique_ptr<TForm> Form;
    TObjPropy* C = nullptr;
    TPanel* Outro = nullptr;
    TEdit* Edit = nullptr;
};

struct Corte {
    const char* Nome;
    std::function<void(CanvasCancelTest&, TObjPropy&, TPanel&, TEdit&, TForm&)> Faz;
};

const Corte Cortes[] = {
    {"another window takes the capture", [](auto&, TObjPropy&, TPanel& P, TEdit&, TForm&) { P.SetMouseCapture(true); }},
    {"Esc", [](auto&, TObjPropy&, TPanel&, TEdit&, TForm&) { KeyClick(VK_ESCAPE); }},
    {"the focus moves", [](auto&, TObjPropy&, TPanel&, TEdit& E, TForm&) { E.SetFocus(); }},
    {"a message box", [](auto&, TObjPropy&, TPanel&, TEdit&, TForm&) {
         ScriptedDialogs D;
         D.Answer(IDOK);
         ShowMessageBox("Aviso", "Teste", MB_OK);
     }},
    {"the form goes away", [](auto&, TObjPropy&, TPanel&, TEdit&, TForm& F) { F.Hide(); }},
};

TEST_F(CanvasCancelTest, ARubberBandCutShortIsErasedAndSelectsNothing) {
    for (const Corte& K : Cortes) {
        SCOPED_TRACE(K.Nome);
        if (!Form->Visible()) {
            ASSERT_TRUE(ShowAndActivate(*Form));
            C->SetFocus();
            ASSERT_TRUE(PumpUntil([&] { return C->TWinControl::Focused(); }));
        }
        C->LimpaSelecao();
        C->Invalidate();
        PumpEvents();
        MouseMove(*C, 5, 5);
        MousePress(*C, 5, 5);
        MouseMove(*C, 30, 60);
        MouseMove(*C, 60, 70);
        PumpEvents();
        ASSERT_GT(Sobras(), 50) << "the band shows while held";
        K.Faz(*this, *C, *Outro, *Edit, *Form);
        PumpEvents();
        if (Form->Visible()) {
            NadaSobrou();
            MouseMove(*C, 80, 90);
            MouseRelease(*C, 80, 90);
            NadaSobrou();
        }
        EXPECT_FALSE(C->EstaSelecionado(0)) << "a band cut short selects nothing";
        EXPECT_FALSE(C->EstaSelecionado(1));
        Outro->SetMouseCapture(false);
    }
}

TEST_F(CanvasCancelTest, AShapeDragCutShortStaysWhereTheLastMoveLeftIt) {
    for (const Corte& K : Cortes) {
        SCOPED_TRACE(K.Nome);
        if (!Form->Visible()) {
            ASSERT_TRUE(ShowAndActivate(*Form));
            C->SetFocus();
            ASSERT_TRUE(PumpUntil([&] { return C->TWinControl::Focused(); }));
        }
        C->LimpaSelecao();
        C->SetFocused(-1);
        C->Invalidate();
        PumpEvents();
        const TPontoVetorial A = LePonto(*C->PegaObjeto(0), 0);
        const int X = static_cast<int>(A.x) + 10, Y = static_cast<int>(A.y) + 10;
        MouseMove(*C, X, Y);
        MousePress(*C, X, Y);
        ASSERT_EQ(C->ShapeModel::Focused(), 0);
        MouseMove(*C, X + 5, Y + 3);
        MouseMove(*C, X + 10, Y + 6);
        PumpEvents();
        const TPontoVetorial Movido = LePonto(*C->PegaObjeto(0), 0);
        EXPECT_EQ(Movido.x, A.x + 10);
        EXPECT_EQ(Movido.y, A.y + 6);
        K.Faz(*this, *C, *Outro, *Edit, *Form);
        PumpEvents();
        // Not thrown to the release's point (-1, -1), the top left corner.
        EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).x, Movido.x);
        EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).y, Movido.y);
        if (Form->Visible()) {
            NadaSobrou();
            // The drag is over: the pointer moves on and the real release comes, nothing moves.
            MouseMove(*C, X + 30, Y + 20);
            MouseRelease(*C, X + 30, Y + 20);
            NadaSobrou();
        }
        EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).x, Movido.x);
        EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).y, Movido.y);
        Outro->SetMouseCapture(false);
        // Back where it started for the next cut.
        MoveBorda(*C->PegaObjeto(0), 0, 0, true, A.y - Movido.y, A.x - Movido.x, 0);
    }
}

TEST_F(CanvasCancelTest, AResizeAndASelectionDragCutShortStayAsTheLastMoveLeftThem) {
    // A corner handle: the press on the bottom right corner resizes.
    MouseMove(*C, 40, 40);
    MousePress(*C, 40, 40);
    MouseMove(*C, 44, 43);
    MouseMove(*C, 48, 46);
    PumpEvents();
    const TPontoVetorial Canto = LePonto(*C->PegaObjeto(0), 1);
    ASSERT_EQ(Canto.x, 48);
    ASSERT_EQ(Canto.y, 46);
    EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).x, 20) << "the other corner stays";
    KeyClick(VK_ESCAPE);
    NadaSobrou();
    MouseMove(*C, 70, 80);
    MouseRelease(*C, 70, 80);
    EXPECT_EQ(LePonto(*C->PegaObjeto(0), 1).x, 48);
    EXPECT_EQ(LePonto(*C->PegaObjeto(0), 1).y, 46);
    NadaSobrou();

    // Both shapes selected, dragged by the second one, the focus taken away meanwhile.
    C->LimpaSelecao();
    C->Seleciona(0);
    C->Seleciona(1);
    C->Invalidate();
    PumpEvents();
    MouseMove(*C, 50, 50);
    MousePress(*C, 50, 50, mbLeft, {ssShift});
    MouseMove(*C, 53, 52, {ssShift});
    MouseMove(*C, 56, 54, {ssShift});
    PumpEvents();
    const double X0 = LePonto(*C->PegaObjeto(0), 0).x, X1 = LePonto(*C->PegaObjeto(1), 0).x;
    ASSERT_EQ(X0, 26);
    ASSERT_EQ(X1, 51);
    Edit->SetFocus();
    NadaSobrou();
    MouseMove(*C, 90, 90);
    MouseRelease(*C, 90, 90);
    EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).x, X0);
    EXPECT_EQ(LePonto(*C->PegaObjeto(1), 0).x, X1);
    EXPECT_TRUE(C->EstaSelecionado(0));
    EXPECT_TRUE(C->EstaSelecionado(1));
    NadaSobrou();
}

TEST_F(CanvasCancelTest, AReleaseEndsADragAndABandAsBefore) {
    // A band released selects what it holds.
    MouseMove(*C, 5, 5);
    MousePress(*C, 5, 5);
    MouseMove(*C, 60, 70);
    MouseRelease(*C, 60, 70);
    EXPECT_TRUE(C->EstaSelecionado(0));
    EXPECT_TRUE(C->EstaSelecionado(1));
    NadaSobrou();
    C->LimpaSelecao();
    C->SetFocused(-1);
    C->Invalidate();
    // The plain release still moves to its own point: cancel mode changed nothing else.
    MouseMove(*C, 30, 30);
    MousePress(*C, 30, 30);
    MouseMove(*C, 35, 32);
    MouseMove(*C, 45, 40);
    MouseRelease(*C, 45, 40);
    PumpEvents();
    EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).x, 35);
    EXPECT_EQ(LePonto(*C->PegaObjeto(0), 0).y, 30);
    NadaSobrou();
}

} // namespace
