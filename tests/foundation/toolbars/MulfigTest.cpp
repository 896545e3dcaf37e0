// The figure bar on a real form on the offscreen platform: its layout and hit test, its pixels,
// real mouse events in radio and push mode, hint bubbles, the figures and their commands, and
// the ">" overflow menu (no entries, one folded entry, many).
#include "foundation/toolbars/Amulfig.h"

#include "foundation/menu/ALMenu.h"
#include "foundation/controls/Alhint.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace ZentTest;

// Runs a TMulfig bar at (10, 10), 200 x 50, on a form that is shown and activated before each
// test, and checks it in three ways: hit tests and resizing through DesenhaItens with opAcha and
// opAjusta, synthetic mouse and key events, and screen grabs compared pixel by pixel with the
// system button colours. The fixture records the bar's Valor at each OnDepoisSeleciona and counts
// mouse-down and mouse-up events, so a test can check which selections fired and in what order.
// Entradas and Figuras fill the entry list and the figure slots. Foto pumps pending events before
// grabbing, so repaints have landed. The menu fixture narrows the bar to 100 and turns folding on
// before every test.
const TColor Face = ColorToDisplayRGB(clBtnFace);
const TColor Sombra = ColorToDisplayRGB(clBtnShadow);
const TColor Luz = ColorToDisplayRGB(clBtnHighlight);
// Cinza stays a plain RGB value because Loaded swaps exactly this grey for the face colour. The
// three colours above go through ColorToDisplayRGB so that they compare equal to grabbed pixels.
constexpr TColor Cinza = RGB(192, 192, 192);

// A 16 x 16 figure on the classic grey: a filled disc of Cor with a dark border.
void DesenhaFigura(TBitmap& B, TColor Cor) {
    B.SetSize(16, 16);
    TCanvas& C = B.Canvas();
    C.Brush().SetColor(Cinza);
    C.FillRect(Rect(0, 0, 16, 16));
    C.Brush().SetColor(Cor);
    C.Pen().SetColor(clBlack);
    // The disc spans 2..14, so the centre pixel (8, 8) has colour Cor while the corner pixel (1,
    // 1) keeps the grey. Later tests probe both pixels.
    C.Ellipse(2, 2, 14, 14);
}

class MulfigTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(60, 60, 360, 260);
        ASSERT_TRUE(ShowAndActivate(*Form));
        // Counted after the form is shown, so TearDown can wait for the count to drop by exactly
        // one once this form is gone.
        Formularios = Screen->FormCount();
        // Only this raw pointer is kept. TearDown resets the form and never the bar.
        Bar = new TMulfig(Form.get());
        Bar->SetParent(Form.get());
        Bar->SetBounds(10, 10, 200, 50);
        // Stores Valor as the handler sees it. In push mode that is the pressed index, while the
        // value left after the release is -1.
        Bar->OnDepoisSeleciona = [this](TObject*) { Depois.push_back(Bar->Valor()); };
        Bar->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Descidas; };
        Bar->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Subidas; };
    }
    void TearDown() override {
        // Hidden before the form goes, so that no bubble from one test is still showing in the
        // next.
        HideHintBubble();
        Form.reset();
        // Destruction can finish asynchronously, so this pumps events until the form has left the
        // screen's list.
        EXPECT_TRUE(PumpUntil([&] { return Screen->FormCount() == Formularios - 1; }));
    }

    void Entradas(const char* Texto) {
        Bar->Lista().SetText(Texto);
        // Setting the text is followed by an explicit Invalidate, so the next Foto shows the new
        // entries.
        Bar->Invalidate();
    }
    void Figuras(std::initializer_list<TColor> Cores) {
        int Slot = 0;
        for (const TColor Cor : Cores) {
            TBitmap B;
            DesenhaFigura(B, Cor);
            // SetFiguraNum must come first because SetFigura stores into the currently chosen
            // slot. Colours go to slots 0, 1, 2 in the order given.
            Bar->SetFiguraNum(Slot++);
            Bar->SetFigura(B);
        }
    }
    TPicture Foto() {
        // Pumping first lets queued paint messages run, so the grab shows the current state.
        PumpEvents();
        return Grab(*Bar);
    }
    // The middle of default button I in the first row (buttons 1 + 24 I .. 24 + 24 I, rows 1..21).
    static int Meio(int I) { return 12 + 24 * I; }

    std::unique_ptr<TForm> Form;
    TMulfig* Bar = nullptr;
    int Formularios = 0;
    std::vector<int> Depois;
    int Descidas = 0, Subidas = 0;
};

// ---- layout ---------------------------------------------------------------------------------

TEST_F(MulfigTest, HitTestFollowsTheCellsTheGapsAndTheRows) {
    // Default cells: 23 wide plus a gap of 1, 20 high from y 1, a separator 12 wide; a
    // 200-wide bar wraps after eight entries (the eighth ends at 181, a ninth would pass 199).
    Entradas("A\nB\n-\nC\nD\nE\nF\nG\nH\nI");
    // Why is passed to SCOPED_TRACE, so a failing probe names the case it checks.
    struct Row {
        int X, Y, Esperado;
        const char* Why;
    } Rows[] = {
        {0, 10, -1, "the left margin"},       {1, 10, 0, "the first column"},
        {24, 21, 0, "right and bottom edges belong to the button"},
        {25, 10, 1, "the next button"},       {10, 0, -1, "above the row"},
        {49, 10, 2, "the separator"},         {61, 10, 2, "12 wide"},
        {62, 10, 3, "the button after it"},   {180, 10, 7, "the eighth entry"},
        {182, 10, -1, "past the row"},        {10, 22, 8, "the second row"},
        {40, 30, 9, "its second button"},     {60, 30, -1, "past the last button"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        // A result of -1 means the point is on no button. A separator counts as an entry and
        // returns its own index, here 2.
        EXPECT_EQ(Bar->DesenhaItens(R.X, R.Y, TMulfig::opAcha, -1), R.Esperado);
    }
}

TEST_F(MulfigTest, SharedWidthsRoundHalvesToEvenAndTheHeightFitsTheRows) {
    // (200 - 1 - 2) / 4 - 1 = 48.25: the second button ends at round(98.5) = 98 and the third
    // starts at round(99.5) = 100, so column 99 is no button's.
    Bar->Individual = false;
    // Individual false makes all buttons share the width. LargX 0 spreads them over the bar's
    // width, giving the 48.25 worked out above.
    Bar->LargX = 0;
    Entradas("A\nB\nC\nD");
    struct Row {
        int X, Esperado;
    } Rows[] = {{49, 0}, {50, 1}, {98, 1}, {99, -1}, {100, 2}, {148, 2}, {149, 3}, {197, 3}, {198, -1}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.X);
        EXPECT_EQ(Bar->DesenhaItens(R.X, 10, TMulfig::opAcha, -1), R.Esperado);
    }
    // One full row: round(1 + 20) + 2 * 2. No empty row below the last button.
    Bar->DesenhaItens(0, 0, TMulfig::opAjusta, -1);
    EXPECT_EQ(Bar->Height(), 25);

    // LargX 401 shares (401 - 3) / 8 - 1 = 48.75 a button among eight: four fit in the 200
    // pixels, the other four go to a second row and the bar grows to hold it.
    Bar->LargX = 401;
    Entradas("A\nB\nC\nD\nE\nF\nG\nH");
    Bar->DesenhaItens(0, 0, TMulfig::opAjusta, -1);
    EXPECT_EQ(Bar->Height(), 46) << "two rows: round(1 + 20 + 1 + 20) + 4";
    // The point (10, 30) lies in the second row's first button. Index 4 confirms that exactly four
    // buttons fit in each row.
    EXPECT_EQ(Bar->DesenhaItens(10, 30, TMulfig::opAcha, -1), 4);
}

TEST_F(MulfigTest, WithoutEntriesNothingIsLaidOutNorChosen) {
    for (const bool Individual : {true, false}) {
        SCOPED_TRACE(Individual);
        Bar->Individual = Individual;
        // MenuExtra and SemQuebra are on so that the test also shows an empty list makes no ">"
        // button and no menu.
        Bar->MenuExtra = Bar->SemQuebra = true;
        Entradas("");
        EXPECT_EQ(Bar->DesenhaItens(10, 10, TMulfig::opAcha, -1), -1);
        Bar->DesenhaItens(0, 0, TMulfig::opAjusta, -1);
        const TPicture P = Foto();
        EXPECT_EQ(P.Pixel(10, 10), Face);
        EXPECT_EQ(P.Pixel(199, 49), Face);
        // A click on an empty bar must neither change Valor nor fire the after-selection event.
        MouseClick(*Bar, 10, 10);
        EXPECT_EQ(Bar->Valor(), -1);
        EXPECT_TRUE(Depois.empty());
        EXPECT_EQ(Bar->MenuMais(), nullptr);
    }
}

TEST_F(MulfigTest, TextWidthsWhenLargXIsMinusOne) {
    Bar->LargX = -1;
    Entradas("Mover\nX\nRotacionar");
    TBitmap Medida(1, 1);
    Medida.Canvas().Font().Assign(Bar->Font());
    int X = 1;
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        // Expected width: the entry plus four spaces, measured in the bar's font on a separate 1 x
        // 1 bitmap, plus one. If "X    " measured 30, the button would span X..X + 31.
        const int W = Medida.Canvas().TextWidth(Bar->Lista()[I] + "    ") + 1;
        EXPECT_EQ(Bar->DesenhaItens(X, 10, TMulfig::opAcha, -1), I);
        EXPECT_EQ(Bar->DesenhaItens(X + W, 10, TMulfig::opAcha, -1), I) << "its right edge";
        // The next button starts after a gap of one pixel.
        X += W + 1;
    }
}

// ---- pixels ---------------------------------------------------------------------------------

TEST_F(MulfigTest, FramesShowDownHotAndRaisedButtonsAndTheEtchedSeparator) {
    // Tipo 0, the mode used by the radio-mode test below, keeps button 1 drawn down after
    // SetValor.
    Bar->Tipo = 0;
    Entradas("A\nB\nC\n-\nD");
    Bar->SetValor(1);
    // SetValor fires the after-selection event, so the record is cleared. The last check then
    // shows that repaints alone fire nothing.
    Depois.clear();
    TPicture P = Foto();
    // Button 0: flat and not under the mouse, its frame in the face colour.
    EXPECT_EQ(P.Pixel(1, 10), Face);
    EXPECT_EQ(P.Pixel(10, 1), Face);
    EXPECT_EQ(P.Pixel(24, 10), Face);
    // Button 1, down: shadow on the left and top, light on the right and bottom.
    EXPECT_EQ(P.Pixel(25, 10), Sombra);
    EXPECT_EQ(P.Pixel(35, 1), Sombra);
    EXPECT_EQ(P.Pixel(48, 10), Luz);
    EXPECT_EQ(P.Pixel(35, 21), Luz);
    // The separator (73..85): a dark line at 6 and a light one at 7, rows 1 to 18.
    EXPECT_EQ(P.Pixel(73 + 6, 10), Sombra);
    EXPECT_EQ(P.Pixel(73 + 7, 10), Luz);
    EXPECT_EQ(P.Pixel(73 + 5, 10), Face);
    EXPECT_EQ(P.Pixel(73 + 6, 2), Sombra);
    EXPECT_EQ(P.Pixel(73 + 6, 1 + 19), Face) << "stops two rows above its bottom";

    // The mouse over button 2 raises it: light on the left and top, shadow on the right.
    MouseMove(*Bar, Meio(2), 10);
    P = Foto();
    EXPECT_EQ(P.Pixel(49, 10), Luz);
    EXPECT_EQ(P.Pixel(60, 1), Luz);
    EXPECT_EQ(P.Pixel(72, 10), Sombra);
    EXPECT_EQ(P.Pixel(25, 10), Sombra) << "the chosen button stays down";
    // The leave notice is sent directly rather than moving the mouse off, so the check depends
    // only on the bar's own handling.
    Bar->Perform(CM_MOUSELEAVE);
    P = Foto();
    EXPECT_EQ(P.Pixel(49, 10), Face) << "leaving takes the hot frame away";

    // Without W98 every button is raised.
    Bar->W98 = false;
    Bar->Invalidate();
    P = Foto();
    EXPECT_EQ(P.Pixel(1, 10), Luz);
    EXPECT_EQ(P.Pixel(24, 10), Sombra);
    // None of the moves, leaves or repaints above produced a selection.
    EXPECT_TRUE(Depois.empty());
}

TEST_F(MulfigTest, FiguresCaptionsCtl3DAndThePicture) {
    Entradas("Ponteiro\nLinha3D\nTexto");
    Figuras({clRed, clBlue});
    Bar->Ctl3D = true;
    // Loaded is called by hand to run the grey-to-face swap on the figures already stored.
    Bar->Loaded();
    Bar->Tipo = 0;
    // With SemEvento, SetValor skips its events and its repaint, hence the explicit Invalidate.
    Bar->SemEvento = true;
    Bar->SetValor(0);
    Bar->Invalidate();
    const TPicture P = Foto();
    // Button 0 is down: its 16 x 16 figure moves one pixel right and down from the centre
    // of the 24 x 21 cell, (4, 2) + (1, 1).
    EXPECT_EQ(P.Pixel(1 + 5 + 8, 1 + 3 + 8), ColorToDisplayRGB(clRed));
    EXPECT_EQ(P.Pixel(1 + 5 + 1, 1 + 3 + 1), Face) << "the grey behind it became the face";
    EXPECT_EQ(P.Pixel(25 + 4 + 8, 1 + 2 + 8), ColorToDisplayRGB(clBlue)) << "button 1 is up: no shift";
    int Escuros = 0; // "Texto" without a figure: its caption
    for (int X = 50; X < 72; ++X)
        for (int Y = 2; Y < 21; ++Y)
            Escuros += P.Pixel(X, Y) == RGB(0, 0, 0);
    EXPECT_GT(Escuros, 8);
    EXPECT_EQ(P.Pixel(0, 30), Luz) << "Ctl3D: light left edge";
    EXPECT_EQ(P.Pixel(100, 0), Luz) << "and top";
    EXPECT_EQ(P.Pixel(199, 30), Sombra) << "dark right edge";
    EXPECT_EQ(P.Pixel(100, 49), Sombra) << "and bottom";
    // The grab is kept as a test artifact for looking at by eye. Nothing is asserted on the file.
    P.SavePng(ArtifactPath("mulfig.png").string());
}

TEST_F(MulfigTest, SecondListCaptionsAndTheFigureAboveTheCaption) {
    Bar->LargY = 46; // cells 40 high
    Entradas("Visão xyz\nVisão XZ\nXY");
    Bar->Lista2().SetText("xyz\nXZ");
    // With buttons 50 wide, button 0 lies in columns 1..51 and button 2 in 103..153, the ranges
    // compared below.
    Bar->LargX = 50;
    const TPicture Simples = Foto();
    Bar->MostraLista2 = true;
    Bar->Invalidate();
    const TPicture Duplo = Foto();
    // Compares two grabs over a column range and rows 1..41, the whole height of the 40-high
    // cells.
    auto Igual = [](const TPicture& A, const TPicture& B, int X1, int X2) {
        for (int X = X1; X <= X2; ++X)
            for (int Y = 1; Y <= 41; ++Y)
                if (A.Pixel(X, Y) != B.Pixel(X, Y))
                    return false;
        return true;
    };
    EXPECT_FALSE(Igual(Simples, Duplo, 1, 51)) << "button 0 shows Lista2's caption";
    EXPECT_TRUE(Igual(Simples, Duplo, 103, 153)) << "Lista2 has no third entry: Lista's caption";

    // A figure with MostraLista2: centred at a third of the height, the caption at two thirds.
    Figuras({clRed});
    Bar->Invalidate();
    const TPicture F = Foto();
    const int H = 41; // the cell bitmap: 40 + 1
    EXPECT_EQ(F.Pixel(1 + 25, 1 + H / 3), ColorToDisplayRGB(clRed));
    // H / 3 is 13 and H / 2 is 20, so the red centre must be at row 14 and not at row 21.
    EXPECT_NE(F.Pixel(1 + 25, 1 + H / 2), ColorToDisplayRGB(clRed)) << "not centred in the cell";
}

// ---- the mouse ------------------------------------------------------------------------------

TEST_F(MulfigTest, RadioModeChoosesOnThePressAndKeepsTheButtonDown) {
    Bar->Tipo = 0;
    Entradas("A\nB\n-\nC");
    // Meio(1) is 36, inside button 1 (25..48).
    MouseClick(*Bar, Meio(1), 10);
    EXPECT_EQ(Bar->Valor(), 1);
    EXPECT_EQ(Depois, std::vector<int>{1});
    EXPECT_EQ(Descidas, 1);
    EXPECT_EQ(Subidas, 0) << "radio mode reports no mouse-up";
    EXPECT_EQ(Foto().Pixel(25, 10), Sombra);
    // x 55 falls inside the separator, which sits at index 2.
    MouseClick(*Bar, 55, 10);
    EXPECT_EQ(Bar->Valor(), 2) << "a click on the separator still selects its index";
    // x 150 is past the last button, C, which ends near 85.
    MouseClick(*Bar, 150, 10);
    EXPECT_EQ(Bar->Valor(), 2) << "a click beside every button changes nothing";
    EXPECT_EQ(Depois, (std::vector<int>{1, 2}));
    EXPECT_EQ(Descidas, 3);
}

TEST_F(MulfigTest, PushModeFiresOnlyWhenReleasedOverThePressedButton) {
    Entradas("A\nB\nC");
    // Tipo is left at its default, the push mode these checks describe.
    MousePress(*Bar, Meio(1), 10);
    EXPECT_TRUE(Bar->Pressionado());
    EXPECT_EQ(Bar->Valor(), 1);
    EXPECT_EQ(Descidas, 0) << "a press on a push button reports no mouse-down";
    EXPECT_EQ(Foto().Pixel(25, 10), Sombra);
    // y 40 is below the first row (1..21), which takes the pointer off the pressed button.
    MouseMove(*Bar, Meio(1), 40);
    EXPECT_EQ(Foto().Pixel(25, 10), Face) << "dragged off, it comes up";
    MouseMove(*Bar, Meio(1), 12);
    EXPECT_EQ(Foto().Pixel(25, 10), Sombra) << "and back over it, down";
    MouseRelease(*Bar, Meio(1), 12);
    EXPECT_EQ(Depois, std::vector<int>{1}) << "the handler reads the pressed button";
    // After a push the value does not stick. Valor goes back to -1 once the handler has run.
    EXPECT_EQ(Bar->Valor(), -1);
    EXPECT_FALSE(Bar->Pressionado());
    EXPECT_EQ(Subidas, 1);
    EXPECT_EQ(Foto().Pixel(25, 10), Face) << "up again";

    // Pressed on A, released over B: nothing fires and Valor is -1.
    MousePress(*Bar, Meio(0), 10);
    MouseMove(*Bar, Meio(2), 10);
    MouseRelease(*Bar, Meio(2), 10);
    EXPECT_EQ(Depois.size(), 1u);
    EXPECT_EQ(Bar->Valor(), -1);

    // A press cut short by a cancel-mode notice: forgotten, nothing fires, nothing stays down.
    MousePress(*Bar, Meio(2), 10);
    // A cancel-mode notice aborts the press. The release that follows then finds no pressed
    // button.
    Bar->Perform(WM_CANCELMODE);
    EXPECT_FALSE(Bar->Pressionado());
    EXPECT_EQ(Bar->Valor(), -1);
    MouseRelease(*Bar, Meio(2), 10);
    EXPECT_EQ(Depois.size(), 1u);
    EXPECT_EQ(Foto().Pixel(49, 10), Face) << "not left down";
}

TEST_F(MulfigTest, SelectionEventsMayRefuseOrReplaceAndSemEventoSilencesTheSetter) {
    Bar->Tipo = 0;
    Entradas("A\nB\nC");
    std::vector<int> Antes;
    // The handler sees the proposed index. Setting OK to false refuses it, and changing Novo
    // replaces it. Here 1 is refused and 2 becomes 0.
    Bar->OnAntesSeleciona = [&](TObject*, bool& OK, int& Novo) {
        Antes.push_back(Novo);
        if (Novo == 1)
            OK = false;
        if (Novo == 2)
            Novo = 0;
    };
    MouseClick(*Bar, Meio(1), 10);
    // When a choice is refused, Valor keeps -1 and the after-selection event does not fire.
    EXPECT_EQ(Bar->Valor(), -1) << "refused";
    MouseClick(*Bar, Meio(2), 10);
    EXPECT_EQ(Bar->Valor(), 0) << "replaced";
    EXPECT_EQ(Depois, std::vector<int>{0});
    EXPECT_EQ(Descidas, 1) << "a refused press stops before the mouse-down event";

    int Desenhados = 0;
    Bar->OnDesenhaMulfig = [&](TObject*, int, int, int, int, int, TCanvas&) { ++Desenhados; };
    // SetValor runs through the same before-selection handler as a click.
    Bar->SetValor(1);
    EXPECT_EQ(Bar->Valor(), 0) << "refused again through the setter";
    // The handler turns 2 into 0, the value already set. The after-selection event still fires,
    // adding a second 0.
    Bar->SetValor(2);
    EXPECT_EQ(Bar->Valor(), 0);
    EXPECT_EQ(Depois, (std::vector<int>{0, 0}));
    // The bar has three entries, so three draw callbacks in total across both setter calls.
    EXPECT_EQ(Desenhados, 3) << "the setter repaints every button";

    // SemEvento bypasses the before-selection handler, so 1 is accepted here although the handler
    // would refuse it.
    Bar->SemEvento = true;
    Desenhados = 0;
    const auto Vistos = Antes.size();
    Bar->SetValor(1);
    EXPECT_EQ(Bar->Valor(), 1);
    EXPECT_EQ(Antes.size(), Vistos);
    EXPECT_EQ(Depois.size(), 2u);
    EXPECT_EQ(Desenhados, 0) << "nor a repaint";
}

TEST_F(MulfigTest, DrawingEventGetsTheInnerRectangleOfEveryButton) {
    Entradas("A\nB");
    std::vector<TRect> Vistos;
    Bar->OnDesenhaMulfig = [&](TObject*, int Valor, int X1, int Y1, int X2, int Y2, TCanvas&) {
        if (Valor == 1)
            Vistos.push_back(Rect(X1, Y1, X2, Y2));
    };
    Bar->DesenhaTudo();
    ASSERT_EQ(Vistos.size(), 1u);
    // Button 1's frame spans 25..48 by 1..21. The rectangle passed to the handler is one pixel
    // inside the frame on each side.
    EXPECT_EQ(Vistos[0], Rect(26, 2, 47, 20));
}

TEST_F(MulfigTest, HintBubblesShowTheEntryButNotForSeparators) {
    Bar->MostraHints = true;
    Entradas("Ponteiro\n-\nElipse");
    auto Largura = [](const AnsiString& Texto) {
        TCanvas Medida;
        Medida.Font().SetName("MS Sans Serif");
        Medida.Font().SetSize(8);
        // Expected bubble width: the text plus one "W" plus 1, measured in MS Sans Serif 8 on a
        // free canvas.
        return Medida.TextWidth(Texto) + Medida.TextWidth("W") + 1;
    };
    MouseMove(*Bar, Meio(0), 10);
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; }));
    EXPECT_EQ(HintBubbleWindow()->Width(), Largura("Ponteiro"));
    // x 30 lies past button 0 (1..24), in the separator.
    MouseMove(*Bar, 30, 10);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "the separator hides it";
    // x 45 is on Elipse, the entry at index 2, just after the 12-wide separator.
    MouseMove(*Bar, 45, 10);
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; }));
    EXPECT_EQ(HintBubbleWindow()->Width(), Largura("Elipse"));
    MousePress(*Bar, 45, 10);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "a press hides it";
    MouseRelease(*Bar, 45, 10);
    Bar->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(HintBubbleWindow(), nullptr);
}

TEST_F(MulfigTest, TheFocusFrameIsDrawnWhileFocusedAndGoesWithTheFocus) {
    Entradas("A\nB");
    const TPicture Antes = Foto();
    Bar->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Bar->Focused(); }));
    const TPicture Focado = Foto();
    int Mudados = 0;
    for (int X = 0; X < 199; ++X)
        Mudados += Antes.Pixel(X, 49 - 1) != Focado.Pixel(X, 49 - 1);
    EXPECT_GT(Mudados, 50) << "a dotted line along the bottom";
    Focado.SavePng(ArtifactPath("mulfig-focus.png").string());
    // Repainting while focused keeps one frame, not toggled off.
    Bar->Invalidate();
    const TPicture DeNovo = Foto();
    // If each paint toggled a dotted frame, these pixels would flip after a second paint.
    EXPECT_EQ(DeNovo.Pixel(2, 48), Focado.Pixel(2, 48));
    EXPECT_EQ(DeNovo.Pixel(3, 48), Focado.Pixel(3, 48));
    // The focus moves on: the frame goes.
    auto* Outro = new TMulfig(Form.get());
    Outro->SetParent(Form.get());
    Outro->SetBounds(10, 100, 100, 30);
    Outro->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Outro->Focused(); }));
    const TPicture Desfocado = Foto();
    for (int X = 0; X < 199; ++X)
        ASSERT_EQ(Desfocado.Pixel(X, 48), Antes.Pixel(X, 48)) << X;
}

// ---- figures --------------------------------------------------------------------------------

TEST_F(MulfigTest, LoadingTurnsTheClassicGreyIntoTheFaceColour) {
    Entradas("A");
    TBitmap B(2, 2);
    // The exact classic grey, a second grey, a dark colour, and a grey that is one off in blue.
    // The last shows that only exact matches change.
    B.Canvas().SetPixels(0, 0, RGB(192, 192, 192));
    B.Canvas().SetPixels(1, 0, RGB(212, 208, 200));
    B.Canvas().SetPixels(0, 1, RGB(10, 20, 30));
    B.Canvas().SetPixels(1, 1, RGB(192, 192, 191));
    Bar->SetFigura(B);
    // SetFigura alone keeps the pixels as given.
    EXPECT_EQ(ColorToDisplayRGB(Bar->Figura().Canvas().Pixels(0, 0)), Cinza) << "unchanged before loading";
    Bar->Loaded();
    TCanvas& F = Bar->Figura().Canvas();
    // Loaded also leaves the figure in 24-bit format.
    EXPECT_EQ(Bar->Figura().PixelFormat(), pf24bit);
    EXPECT_EQ(ColorToDisplayRGB(F.Pixels(0, 0)), Face);
    EXPECT_EQ(ColorToDisplayRGB(F.Pixels(1, 0)), Face);
    EXPECT_EQ(ColorToDisplayRGB(F.Pixels(0, 1)), RGB(10, 20, 30));
    EXPECT_EQ(ColorToDisplayRGB(F.Pixels(1, 1)), RGB(192, 192, 191));
}

TEST_F(MulfigTest, FigureCommandsAskAndShiftTheSlots) {
    Entradas("A\nB\nC");
    Figuras({clRed, clGreen, clBlue, clYellow});
    auto Cor = [&](int Slot) {
        const TBitmap* F = Bar->FiguraDe(Slot);
        return F ? ColorToDisplayRGB(const_cast<TBitmap*>(F)->Canvas().Pixels(8, 8)) : CLR_INVALID;
    };
    // ScriptedDialogs supplies the answer to each confirmation and logs every request.
    ScriptedDialogs Dialogos;
    Dialogos.Answer(IDNO);
    Bar->SetFiguraNum(1);
    // Insert asks first. The answer No leaves every slot as it was.
    Bar->SetFiguraInsere(true);
    EXPECT_EQ(Cor(1), ColorToDisplayRGB(clGreen)) << "No changes nothing";
    Dialogos.Answer(IDYES);
    Bar->SetFiguraInsere(true);
    // Both insert calls asked the question, including the one answered No.
    ASSERT_EQ(Dialogos.Requests().size(), 2u);
    EXPECT_EQ(Dialogos.Requests()[1].Request.Text, "Deseja inserir?");
    EXPECT_EQ(Dialogos.Requests()[1].Caption, "MULFIG");
    EXPECT_EQ(Cor(0), ColorToDisplayRGB(clRed));
    EXPECT_EQ(Cor(1), CLR_INVALID) << "the slot is empty";
    EXPECT_EQ(Cor(2), ColorToDisplayRGB(clGreen));
    EXPECT_EQ(Cor(3), ColorToDisplayRGB(clBlue)) << "slot 3, one past the last entry, took slot 2's";

    Dialogos.Answer(IDYES);
    Bar->SetFiguraNum(0);
    // Apaga empties slot 0 and shifts the later figures down one slot. Slot 3 ends up empty.
    Bar->SetFiguraApaga(true);
    EXPECT_EQ(Dialogos.Requests().back().Request.Text, "Deseja apagar?");
    EXPECT_EQ(Cor(0), CLR_INVALID);
    EXPECT_EQ(Cor(1), ColorToDisplayRGB(clGreen));
    EXPECT_EQ(Cor(2), ColorToDisplayRGB(clBlue));
    EXPECT_EQ(Cor(3), CLR_INVALID);

    // The slots are 0..100; a longer list draws its extra entries without figures.
    Bar->SetFiguraNum(500);
    // Slot numbers are clamped, so 500 becomes 100.
    EXPECT_EQ(Bar->FiguraNum(), 100);
    Bar->Lista().Clear();
    for (int I = 0; I < 120; ++I)
        Bar->Lista().Add("x");
    Dialogos.Answer(IDYES);
    // An insert at slot 100 is still confirmed. Slot 119 lies beyond the figure range and has no
    // figure.
    Bar->SetFiguraInsere(true);
    EXPECT_EQ(Bar->FiguraDe(119), nullptr);
    Bar->DesenhaTudo();
    // A repaint with 120 entries must lay all of them out, figure or not, so entry 119 can still
    // be hit.
    EXPECT_EQ(Bar->DesenhaItens(170, 300, TMulfig::opAcha, -1), 119) << "row 14, column 7";
}

// ---- the overflow menu ----------------------------------------------------------------------

class MulfigMenuTest : public MulfigTest {
protected:
    void SetUp() override {
        MulfigTest::SetUp();
        // At width 100 the ">" button is needed once four or more entries are present, as in every
        // test below.
        Bar->SetWidth(100);
        Bar->MenuExtra = Bar->SemQuebra = true;
    }
    // Items of the menu are 25 high below a margin of 2.
    static int MeioDoItem(int K) { return 2 + 25 * K + 12; }
    TF_LMenu& AbreMais() {
        // x 92 lies inside the ">" button (88..97). The helper then waits until the popup is
        // active before returning it.
        MouseClick(*Bar, 92, 10);
        EXPECT_NE(Bar->MenuMais(), nullptr);
        EXPECT_NE(Bar->MenuMais()->Popup(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return Bar->MenuMais()->Popup()->Active(); }));
        return *Bar->MenuMais()->Popup();
    }
};

TEST_F(MulfigMenuTest, ButtonsThatDoNotFitFoldIntoTheLastButton) {
    // In 100 pixels: buttons 0..2 (to 72); the fourth would leave no room for the ">", which
    // takes round(100 - 11.5) = 88 to 97.
    Entradas("A\nB\nC\nD\nE\nF");
    Figuras({clRed, clGreen, clBlue, clYellow, clFuchsia, clAqua});
    struct Row {
        int X, Esperado;
    } Rows[] = {{72, 2}, {73, -1}, {87, -1}, {88, TMulfig::BotaoMais}, {97, TMulfig::BotaoMais}, {98, -1}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.X);
        EXPECT_EQ(Bar->DesenhaItens(R.X, 10, TMulfig::opAcha, -1), R.Esperado);
    }
    // PrimeiroOculto is the index of the first entry folded into the menu. Here that is D.
    EXPECT_EQ(Bar->PrimeiroOculto, 3);
    MousePress(*Bar, 92, 10);
    const TPicture P = Foto();
    EXPECT_EQ(P.Pixel(88, 10), Sombra) << "held down";
    EXPECT_EQ(P.Pixel(97, 10), Luz);
    // Pressing ">" neither selects nor fires an event. The menu opens only on the release.
    EXPECT_TRUE(Depois.empty()) << "the \">\" is no selection";
    MouseRelease(*Bar, 92, 10);
    ASSERT_NE(Bar->MenuMais(), nullptr);
    TF_LMenu* Pop = Bar->MenuMais()->Popup();
    ASSERT_NE(Pop, nullptr);
    EXPECT_TRUE(Depois.empty());
    EXPECT_EQ(Bar->Valor(), -1);
    ASSERT_EQ(Bar->MenuMais()->Lista().Count(), 3);
    EXPECT_EQ(Bar->MenuMais()->Lista()[0], "D");
    EXPECT_EQ(Bar->MenuMais()->Lista()[2], "F");
    EXPECT_EQ(Pop->Left(), Bar->ClientToScreen(Point(92, 10)).X) << "opens at the mouse";
    EXPECT_EQ(Pop->Top(), Bar->ClientToScreen(Point(92, 10)).Y);
    // Two margins of 2 around three items of 25 each.
    EXPECT_EQ(Pop->Height(), 2 + 3 * 25 + 2);
    ASSERT_TRUE(PumpUntil([&] { return Pop->Active(); }));
    const TPicture M = Grab(*Pop);
    // Items have their figure centre 8 pixels right of x 7, so this is the middle of E's disc.
    EXPECT_EQ(M.Pixel(7 + 8, MeioDoItem(1)), ColorToDisplayRGB(clFuchsia)) << "E's figure";
    M.SavePng(ArtifactPath("mulfig-menu.png").string());
    Foto().SavePng(ArtifactPath("mulfig-overflow.png").string());

    MouseClick(*Pop, 60, MeioDoItem(1));
    // Item 1 is E, entry 4. The event reports the entry's own index, not its row in the menu.
    EXPECT_EQ(Depois, std::vector<int>{4}) << "chosen as the fifth button";
    EXPECT_EQ(Bar->Valor(), -1) << "and Valor put back";
    // After a choice the popup is gone, while MenuMais itself stays.
    EXPECT_EQ(Bar->MenuMais()->Popup(), nullptr);

    // Made once, with the bar's settings.
    TLMenu* Menu = Bar->MenuMais();
    AbreMais();
    // Opening again reuses the same menu object rather than making a new one.
    EXPECT_EQ(Bar->MenuMais(), Menu);
    EXPECT_EQ(Menu->Owner(), Bar);
    EXPECT_EQ(Menu->DX, 30);
    EXPECT_EQ(Menu->LargY, 25);
    EXPECT_EQ(Menu->BordaY, 0);
    EXPECT_TRUE(Menu->Ctl3D);
    EXPECT_EQ(Menu->CorFundo, clBtnFace);
    EXPECT_EQ(Menu->CorSelecao, clHighlight);
    // Closed by hand so that no popup is left active for TearDown.
    Menu->Fecha();
}

TEST_F(MulfigMenuTest, AMenuOfOneEntryAndTheBarGrowingToShowAll) {
    Entradas("A\nB\nC\nD");
    TF_LMenu& Pop = AbreMais();
    // Only D folds: A, B and C fit beside the ">".
    EXPECT_EQ(Bar->MenuMais()->Lista().Count(), 1);
    EXPECT_EQ(Pop.Height(), 2 + 25 + 2);
    MouseClick(Pop, 60, MeioDoItem(0));
    EXPECT_EQ(Depois, std::vector<int>{3});

    // Wide enough for all: no ">" and the fourth button is a button again.
    Bar->SetWidth(200);
    // At width 200 all four fit. x 110 is past D and there is no ">".
    EXPECT_EQ(Bar->DesenhaItens(85, 10, TMulfig::opAcha, -1), 3);
    EXPECT_EQ(Bar->DesenhaItens(110, 10, TMulfig::opAcha, -1), -1);
    // Too narrow for even one: everything is in the menu.
    Bar->SetWidth(30);
    // At width 30 even A does not fit beside the ">", so the ">" takes the first place and every
    // entry folds.
    EXPECT_EQ(Bar->DesenhaItens(20, 10, TMulfig::opAcha, -1), TMulfig::BotaoMais);
    EXPECT_EQ(Bar->PrimeiroOculto, 0);
    // Without SemQuebra there is no folding: the buttons wrap.
    Bar->SemQuebra = false;
    // With SemQuebra off, the buttons wrap. In a 30-wide bar B sits on the second row.
    EXPECT_EQ(Bar->DesenhaItens(10, 30, TMulfig::opAcha, -1), 1);
}

TEST_F(MulfigMenuTest, InRadioModeTheMenuChoiceLeavesTheChosenButtonDown) {
    Bar->Tipo = 0;
    Entradas("A\nB\nC\nD\nE");
    MouseClick(*Bar, Meio(1), 10);
    ASSERT_EQ(Depois, std::vector<int>{1});
    TF_LMenu& Pop = AbreMais();
    EXPECT_EQ(Bar->Valor(), 1) << "the \">\" does not change the choice";
    EXPECT_EQ(Depois.size(), 1u);
    EXPECT_EQ(Subidas, 0);
    // A handler that fails: the failure goes no further and Valor is put back.
    Bar->OnDepoisSeleciona = [this](TObject*) {
        Depois.push_back(Bar->Valor());
        throw std::runtime_error("falhou");
    };
    MouseClick(Pop, 60, MeioDoItem(1));
    // During the handler Valor is 4, the chosen entry. Afterwards it goes back to 1.
    EXPECT_EQ(Depois, (std::vector<int>{1, 4}));
    EXPECT_EQ(Bar->Valor(), 1);
    EXPECT_EQ(Foto().Pixel(25, 10), Sombra) << "button 1 still drawn down";
}

TEST_F(MulfigMenuTest, EscapeOrAReleaseBesideTheButtonOpensOrChoosesNothing) {
    Entradas("A\nB\nC\nD\nE");
    MousePress(*Bar, 92, 10);
    // Dragging off the ">" before release must keep the menu closed.
    MouseMove(*Bar, 60, 10);
    EXPECT_EQ(Foto().Pixel(88, 10), Face) << "dragged off, it comes up";
    MouseRelease(*Bar, 60, 10);
    EXPECT_EQ(Bar->MenuMais(), nullptr);
    EXPECT_TRUE(Depois.empty());
    AbreMais();
    // Escape closes the popup without a choice, so Valor stays -1 and no event fires.
    KeyDown(VK_ESCAPE);
    EXPECT_EQ(Bar->MenuMais()->Popup(), nullptr);
    EXPECT_TRUE(Depois.empty());
    EXPECT_EQ(Bar->Valor(), -1);
}

} // namespace
