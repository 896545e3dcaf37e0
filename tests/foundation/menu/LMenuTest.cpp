// TLMenu on the offscreen platform: its size, where it opens, its pixels, and real mouse and
// key events on its pop-up (highlight, choice, separators, wrap-around, closing).
#include "foundation/menu/ALMenu.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ZentTest;

// The colour a plain item's background reads back as in a grab; the tests compare grabbed pixels
// with it, not with the raw CorFundo value.
constexpr TColor Fundo = RGB(0xCC, 0xCC, 0x99);   // CorFundo 0x0299CCCC as shown
// The colour of the highlighted item's raised box as read back from a grab.
constexpr TColor Selecao = RGB(0x99, 0xCC, 0xFF); // CorSelecao 0x02FFCC99 as shown

// Each test's pop-up goes with its frees; a released form is gone at the next turn.
bool PopupsGone(int Forms) {
    // PumpUntil keeps pumping events and returns false if the screen's form count never reaches
    // Forms, so a pop-up form that outlives its menu fails the caller's expectation.
    return PumpUntil([&] { return Screen->FormCount() == Forms; });
}

// A shown and active owner form, plus a menu it owns with "Abrir", a separator and "Salvar"; every
// OnClick index is recorded in Cliques.
class LMenuTest : public testing::Test {
protected:
    void SetUp() override {
        Dono = std::make_unique<TForm>(nullptr);
        Dono->SetBounds(50, 50, 300, 200);
        ASSERT_TRUE(ShowAndActivate(*Dono));
        // The form count with only the owner up and no pop-up open; PopupsGone compares against
        // it.
        Formularios = Screen->FormCount();
        // The owner frees the menu, so the fixture never deletes it and Menu stays a non-owning
        // pointer.
        Menu = new TLMenu(Dono.get());
        // The "-" line becomes item 1, a separator; the tests below count on three items of 20
        // pixels with 1-pixel gaps.
        Menu->Lista().SetText("Abrir\n-\nSalvar");
        Menu->LargX = 80; // wider than the texts: the menu is LargX wide
        // Records each chosen index, so the tests can check which clicks reached the menu and
        // which did not.
        Menu->OnClick = [this](TObject*, int Item) { Cliques.push_back(Item); };
    }
    void TearDown() override {
        // Freeing the owner frees the menu and any pop-up, so the count must fall one below
        // Formularios, with the owner itself gone too.
        Dono.reset();
        EXPECT_TRUE(PopupsGone(Formularios - 1));
    }

    // Mouse and key events only reach the pop-up once it is active, so this waits for that; the
    // returned reference is only good until the menu closes.
    TF_LMenu& Abre(int X = 100, int Y = 100) {
        Menu->Mostra(Dono.get(), X, Y);
        EXPECT_NE(Menu->Popup(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return Menu->Popup()->Active(); }));
        return *Menu->Popup();
    }
    // The middle of item I (all items LargY high) in the pop-up's client coordinates.
    int MeioDoItem(int I) const { return Menu->DY + I * (Menu->LargY + Menu->BordaY) + Menu->LargY / 2; }

    std::unique_ptr<TForm> Dono;
    TLMenu* Menu = nullptr;
    int Formularios = 0;
    std::vector<int> Cliques;
};

// Desenha(false, false, X, Y, ...) measures the menu and returns the item under (X, Y); (-10, -10)
// is outside every item, giving -1.
TEST_F(LMenuTest, SizeFollowsTheItemsAndTheMargins) {
    EXPECT_EQ(Menu->Desenha(false, false, -10, -10, 0, 0), -1);
    EXPECT_EQ(Menu->Altura(), 66) << "2 + 20 + 1 + 20 + 1 + 20 + 2 with the defaults";
    EXPECT_EQ(Menu->Largura(), 80) << "short texts give LargX";
    // A text wider than LargX widens the menu; the fourth item adds 20 + 1, so 66 becomes 87.
    Menu->Lista().Add("Um texto de item bem mais comprido que os outros");
    Menu->Desenha(false, false, -10, -10, 0, 0);
    EXPECT_GT(Menu->Largura(), 80);
    EXPECT_EQ(Menu->Altura(), 87);
    // With no items only the 2-pixel top and bottom margins remain: 2 + 2 = 4.
    Menu->Lista().Clear();
    Menu->Desenha(false, false, 0, 0, 0, 0);
    EXPECT_EQ(Menu->Altura(), 4) << "an empty menu is its two margins";
    EXPECT_EQ(Menu->Popup(), nullptr) << "measuring alone opens nothing";
}

TEST_F(LMenuTest, TheItemUnderAPointCountsTheGapsAndTheMenuWidth) {
    // Measured first, so every hit test in the table uses the three-item layout.
    Menu->Desenha(false, false, 0, 0, 0, 0);
    struct Row {
        int X, Y, Item;
        const char* Why;
    } Rows[] = {
        {5, 1, -1, "top margin"},         {5, 2, 0, "first row of the first item"},
        {5, 22, 0, "its last row"},       {5, 23, 1, "the separator"},
        {5, 55, 2, "the last item"},      {5, 65, -1, "bottom margin"},
        {80, 30, 1, "the right edge"},    {81, 30, -1, "right of the menu"},
        {-1, 30, -1, "left of the menu"},
    };
    // Rows 2 to 22 answer item 0 and row 23 the separator, so the gap row under an item counts as
    // that item; X 80 is still inside the 80-wide menu, X 81 is not.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(Menu->Desenha(false, false, R.X, R.Y, 0, 0), R.Item);
    }
}

TEST_F(LMenuTest, ItOpensWhereAskedAndStaysOnTheScreen) {
    // The pop-up opens exactly at the requested point, sized to the measured 80 by 66.
    TF_LMenu& P = Abre(120, 80);
    EXPECT_EQ(P.Left(), 120);
    EXPECT_EQ(P.Top(), 80);
    EXPECT_EQ(P.Width(), 80);
    EXPECT_EQ(P.Height(), 66);
    EXPECT_EQ(P.BorderStyle(), bsNone);
    EXPECT_EQ(P.Caption(), "F_LMenu");
    EXPECT_EQ(Menu->Dono(), Dono.get());
    // Fecha closes at once: Popup() is null right after.
    Menu->Fecha();
    EXPECT_EQ(Menu->Popup(), nullptr);

    // 10 pixels above the bottom: it opens 5 above the bottom edge, wholly visible.
    Menu->Mostra(Dono.get(), Screen->Width() - 10, Screen->Height() - 10);
    ASSERT_NE(Menu->Popup(), nullptr);
    EXPECT_EQ(Menu->Popup()->Top(), Screen->Height() - 66 - 5);
    EXPECT_EQ(Menu->Popup()->Left(), Screen->Width() - 80 - 5);
}

TEST_F(LMenuTest, ItemsAreDrawnInTheirColoursWithTheButtonFaceColumn) {
    // Item 2 is chosen before opening so the first paint already shows its highlight.
    Menu->SetValor(2);
    TF_LMenu& P = Abre();
    const TPicture Pic = Grab(P);
    const TColor Face = ColorToDisplayRGB(clBtnFace);
    // X 5 is in the figure column left of the texts, painted in the button face colour even
    // without a figure.
    EXPECT_EQ(Pic.Pixel(5, MeioDoItem(0)), Face) << "the figure column";
    EXPECT_EQ(Pic.Pixel(70, 4), Fundo) << "a plain item's background";
    EXPECT_EQ(Pic.Pixel(0, 0), RGB(0, 0, 0)) << "CorTras behind the items";
    // Row 22 shows the black gap, although hit testing counts it as part of item 0.
    EXPECT_EQ(Pic.Pixel(30, 22), RGB(0, 0, 0)) << "the gap between items";
    // The separator item starts at row 23; its dark and light lines sit 10 and 11 rows into it.
    EXPECT_EQ(Pic.Pixel(30, 23 + 10), ColorToDisplayRGB(clBtnShadow)) << "separator's dark line";
    EXPECT_EQ(Pic.Pixel(30, 23 + 11), ColorToDisplayRGB(clBtnHighlight)) << "and its light one";
    // Six rows above the middle of item 2 is still inside its raised box.
    EXPECT_EQ(Pic.Pixel(70, MeioDoItem(2) - 6), Selecao) << "the highlighted item's raised box";
    // The grab is saved as a test artifact for a look by eye.
    Pic.SavePng(ArtifactPath("lmenu.png").string());
}

TEST_F(LMenuTest, WithCtl3DTheMenuHasAButtonFrame) {
    // With Ctl3D the outer pixels form a button frame: highlight near the top-left, shadow at (79,
    // 65), the last pixel of the 80-by-66 pop-up.
    Menu->Ctl3D = true;
    const TPicture Pic = Grab(Abre());
    EXPECT_EQ(Pic.Pixel(1, 1), ColorToDisplayRGB(clBtnHighlight));
    EXPECT_EQ(Pic.Pixel(79, 65), ColorToDisplayRGB(clBtnShadow));
    // Under the frame, the gap between items shows the face colour instead of black.
    EXPECT_EQ(Pic.Pixel(30, 22), ColorToDisplayRGB(clBtnFace)) << "the gap shows the face";
}

TEST_F(LMenuTest, TheMouseHighlightsAndLeavingClearsTheHighlight) {
    TF_LMenu& P = Abre();
    // Moving over an item sets Valor and repaints; moving to another item repaints the old one
    // with the plain background.
    MouseMove(P, 30, MeioDoItem(2));
    EXPECT_EQ(Menu->Valor(), 2);
    EXPECT_EQ(Grab(P).Pixel(70, MeioDoItem(2) - 6), Selecao);
    MouseMove(P, 30, MeioDoItem(0));
    EXPECT_EQ(Menu->Valor(), 0);
    EXPECT_EQ(Grab(P).Pixel(70, MeioDoItem(2) - 6), Fundo);
    // Leaving the pop-up clears both Valor (back to -1) and MouseDentro.
    P.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(Menu->Valor(), -1);
    EXPECT_FALSE(P.MouseDentro());
}

TEST_F(LMenuTest, AClickChoosesAnItemButNotASeparator) {
    TF_LMenu& P = Abre();
    // A click on the separator neither fires OnClick nor closes the pop-up.
    MouseClick(P, 30, MeioDoItem(1));
    EXPECT_TRUE(Cliques.empty()) << "the separator";
    ASSERT_EQ(Menu->Popup(), &P) << "stays open";
    // A click on a real item fires OnClick with its index and clears Popup() at once; the form
    // itself is freed later, which is why the test pumps with PopupsGone.
    MouseClick(P, 30, MeioDoItem(2));
    EXPECT_EQ(Cliques, std::vector<int>{2});
    EXPECT_EQ(Menu->Popup(), nullptr);
    EXPECT_TRUE(PopupsGone(Formularios));
}

TEST_F(LMenuTest, ArrowsWrapAroundAndEscapeCloses) {
    Abre();
    struct Row {
        std::uint16_t Key;
        int Valor;
        const char* Why;
    } Rows[] = {
        {VK_UP, 2, "from none, Up goes to the last"},
        {VK_DOWN, 0, "Down on the last highlights the first"},
        {VK_DOWN, 1, "separators are not skipped"},
        {VK_UP, 0, "previous"},
        {VK_UP, 2, "Up on the first goes to the last"},
    };
    // Each KeyClick is a press and a release: Up from no choice goes to the last item, Down and Up
    // wrap at the ends, and keys reach the separator, which a click cannot choose.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        KeyClick(R.Key);
        EXPECT_EQ(Menu->Valor(), R.Valor);
    }
    // Enter and Escape as presses alone: after them the offscreen platform has no window with
    // the focus to send the release to.
    KeyDown(VK_RETURN);
    EXPECT_EQ(Menu->Valor(), 2) << "Enter does nothing";
    EXPECT_NE(Menu->Popup(), nullptr);
    EXPECT_TRUE(Cliques.empty());
    // Escape closes the pop-up without calling OnClick.
    KeyDown(VK_ESCAPE);
    EXPECT_EQ(Menu->Popup(), nullptr);
    EXPECT_TRUE(Cliques.empty());
    EXPECT_TRUE(PopupsGone(Formularios));
}

TEST_F(LMenuTest, LosingTheFocusClosesThePopup) {
    Abre();
    // Activating the owner takes the focus from the pop-up, which then closes on its own; that
    // happens while events are pumped, hence the wait.
    ASSERT_TRUE(ShowAndActivate(*Dono));
    EXPECT_TRUE(PumpUntil([&] { return Menu->Popup() == nullptr; }));
    EXPECT_TRUE(PopupsGone(Formularios));
    Abre();
    Dono->Perform(WM_CANCELMODE); // another control's cancel mode does not reach it
    ASSERT_NE(Menu->Popup(), nullptr);
    // CM_CANCELMODE sent to the pop-up itself closes it before Perform returns.
    Menu->Popup()->Perform(CM_CANCELMODE);
    EXPECT_EQ(Menu->Popup(), nullptr);
}

TEST_F(LMenuTest, ReferencesCallOnlyRegisteredHandlers) {
    // A reference is looked up by name: a number that looks like an address calls nothing.
    std::vector<AnsiString> Chamados;
    // Each item is "reference;text": the part before ';' names a handler registered with
    // RegistraReferencia.
    Menu->Lista().SetText("abre;Abrir\n0;Nada\n140737488355328;Endereco\nsemnome;Outro");
    Menu->RegistraReferencia("abre", [&](TObject*) { Chamados.push_back("abre"); });
    // A handler is registered under "0" too, yet the expected log holds only "abre", so the
    // "0;Nada" item calls nothing.
    Menu->RegistraReferencia("0", [&](TObject*) { Chamados.push_back("zero"); });
    // Every click closes its pop-up, so each item is clicked in a fresh one; OnClick gets every
    // index whether or not a handler was found.
    for (int Item = 0; Item < 4; ++Item) {
        SCOPED_TRACE(Item);
        MouseClick(Abre(), 30, MeioDoItem(Item));
        EXPECT_EQ(Menu->Popup(), nullptr);
    }
    EXPECT_EQ(Chamados, std::vector<AnsiString>{"abre"}) << "0 is no reference";
    EXPECT_EQ(Cliques, (std::vector<int>{0, 1, 2, 3}));
    // Once removed, the name finds nothing: clicking item 0 again adds no call.
    Menu->RemoveReferencia("abre");
    MouseClick(Abre(), 30, MeioDoItem(0));
    EXPECT_EQ(Chamados.size(), 1u);
}

TEST_F(LMenuTest, ShownTextIsWhatFollowsTheReference) {
    // Only "Abrir", the text after ';', is shown; black text on the item background makes its
    // pixels countable.
    Menu->Lista().SetText("abre;Abrir");
    Menu->Font().SetColor(clBlack);
    TF_LMenu& P = Abre();
    const TPicture Pic = Grab(P);
    // Counts black pixels in item 0's text area, right of the figure column and between its rows 2
    // and 21, which leaves out the black margins and gaps.
    int Escuros = 0;
    for (int X = 0; X < Pic.Width; ++X)
        for (int Y = 0; Y < Pic.Height; ++Y)
            Escuros += Pic.Pixel(X, Y) == RGB(0, 0, 0) && X >= Menu->DX + 2 && Y >= 2 && Y < 22;
    EXPECT_GT(Escuros, 10) << "the text is drawn";
    // An empty reference with empty text must still measure without failing.
    Menu->Lista().SetText(";");
    Menu->Desenha(false, false, 0, 0, 0, 0);
}

TEST_F(LMenuTest, TheSelectionEventsMayRefuseOrReplaceAValue) {
    std::vector<int> Depois;
    // OnAntesSeleciona can refuse a value (OK = false) or swap it for another before Valor
    // changes.
    Menu->OnAntesSeleciona = [](TObject*, bool& OK, int& Novo) {
        if (Novo == 1)
            OK = false;
        if (Novo == 0)
            Novo = 2;
    };
    Menu->OnDepoisSeleciona = [&](TObject*) { Depois.push_back(Menu->Valor()); };
    // Refused: Valor keeps its -1 and OnDepoisSeleciona is not called.
    Menu->SetValor(1);
    EXPECT_EQ(Menu->Valor(), -1);
    // 0 is turned into 2, and OnDepoisSeleciona sees the 2.
    Menu->SetValor(0);
    EXPECT_EQ(Menu->Valor(), 2);
    EXPECT_EQ(Depois, std::vector<int>{2});
    // With SemEvento neither event runs: 1 is taken as is and Depois stays at one entry.
    Menu->SemEvento = true;
    Menu->SetValor(1);
    EXPECT_EQ(Menu->Valor(), 1);
    EXPECT_EQ(Depois.size(), 1u);
}

TEST_F(LMenuTest, FreeAfterUseCallsOnLiberarAndFreesTheMenu) {
    struct Row {
        bool Clicar;
        const char* Why;
    } Rows[] = {{true, "after a choice"}, {false, "after Escape"}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        // A new menu for each row; the fixture's menu is still owned and later freed by Dono.
        Menu = new TLMenu(Dono.get());
        Menu->Lista().SetText("Um\nDois");
        // With LiberaAposUso the menu frees itself once its pop-up closes, whether by a choice or
        // by Escape.
        Menu->LiberaAposUso = true;
        int Liberados = 0;
        // The throw must not escape the click or key handling; Liberados shows OnLiberar ran
        // exactly once.
        Menu->OnLiberar = [&](TObject*) {
            ++Liberados;
            throw std::runtime_error("swallowed");
        };
        // After use the owner holds one component less: the freed menu has left it.
        const int Componentes = Dono->ComponentCount();
        Menu->Mostra(Dono.get(), 100, 100);
        TF_LMenu* P = Menu->Popup();
        ASSERT_TRUE(PumpUntil([&] { return P->Active(); }));
        if (R.Clicar)
            MouseClick(*P, 20, MeioDoItem(1));
        else
            KeyDown(VK_ESCAPE);
        EXPECT_EQ(Liberados, 1);
        EXPECT_EQ(Dono->ComponentCount(), Componentes - 1);
        EXPECT_TRUE(PopupsGone(Formularios));
    }
    // The last menu freed itself, so the pointer is cleared.
    Menu = nullptr;
}

TEST_F(LMenuTest, AFigureIsDrawnWithItsGreyAsTheItemBackground) {
    // An 8-by-8 light grey square with a red 4-by-4 centre, so the grey border and the red part
    // can be told apart.
    TBitmap Figura(8, 8);
    Figura.Canvas().Brush().SetColor(RGB(192, 192, 192));
    Figura.Canvas().FillRect(Rect(0, 0, 8, 8));
    Figura.Canvas().Brush().SetColor(RGB(255, 0, 0));
    Figura.Canvas().FillRect(Rect(2, 2, 6, 6));
    // The figure is stored in slot 2 and drawn on item 2's row.
    Menu->SetFiguraNum(2);
    Menu->SetFigura(Figura);
    // A wider DX leaves room for the figure beside the texts.
    Menu->DX = 20;
    const TPicture Pic = Grab(Abre());
    // The 8-pixel figure is centred on the item, so its top row is 4 above the middle.
    const int Topo = MeioDoItem(2) - 4;
    // The figure starts 7 pixels right of BordaX; its pixel (3, 3) is in the red centre.
    EXPECT_EQ(Pic.Pixel(Menu->BordaX + 7 + 3, Topo + 3), RGB(255, 0, 0));
    // The figure's light grey corner is drawn as the item background instead of grey.
    EXPECT_EQ(Pic.Pixel(Menu->BordaX + 7, Topo), Fundo) << "the light grey turns into the item's background";
    // Two pixels left of the figure is still the face-coloured figure column.
    EXPECT_EQ(Pic.Pixel(Menu->BordaX + 5, Topo), ColorToDisplayRGB(clBtnFace)) << "left of the figure";
}

TEST_F(LMenuTest, FigureCommandsAskAndMoveTheSlots) {
    // Each slot gets a bitmap of a distinct width, so where a slot's contents end up can be read
    // from widths.
    auto Marca = [&](int Slot, int Largura) {
        Menu->SetFiguraNum(Slot);
        Menu->SetFigura(TBitmap(Largura, 1));
    };
    // Reads slots 0 to 3 as widths, with 0 for an empty slot.
    auto Larguras = [&] {
        std::vector<int> L;
        for (int S = 0; S < 4; ++S) {
            Menu->SetFiguraNum(S);
            L.push_back(Menu->TemFigura(S) ? Menu->Figura().Width() : 0);
        }
        return L;
    };
    Marca(0, 1);
    Marca(1, 2);
    Marca(2, 3);
    // ScriptedDialogs answers the confirmation dialogs in order and records each request.
    ScriptedDialogs Dialogs;
    Dialogs.Answer(IDNO);
    // Inserting at slot 1 asks first; the answer No leaves every slot as it was.
    Menu->SetFiguraNum(1);
    Menu->SetFiguraInsere(true);
    EXPECT_EQ(Larguras(), (std::vector<int>{1, 2, 3, 0})) << "No keeps them";
    Dialogs.Answer(IDYES);
    Menu->SetFiguraNum(1);
    // Yes opens an empty slot at 1 and moves slots 1 and 2 up: {1, 2, 3, 0} becomes {1, 0, 2, 3}.
    Menu->SetFiguraInsere(true);
    EXPECT_EQ(Larguras(), (std::vector<int>{1, 0, 2, 3}));
    Dialogs.Answer(IDYES);
    Menu->SetFiguraNum(0);
    // Deleting slot 0 moves the rest down: {1, 0, 2, 3} becomes {0, 2, 3, 0}.
    Menu->SetFiguraApaga(true);
    EXPECT_EQ(Larguras(), (std::vector<int>{0, 2, 3, 0}));
    // Three confirmations in all, the refused insert included.
    ASSERT_EQ(Dialogs.Requests().size(), 3u);
    EXPECT_EQ(Dialogs.Requests()[0].Request.Text, "Deseja inserir?");
    EXPECT_EQ(Dialogs.Requests()[0].Caption, "MULFIG");
    EXPECT_EQ(Dialogs.Requests()[2].Request.Text, "Deseja apagar?");
}

} // namespace
