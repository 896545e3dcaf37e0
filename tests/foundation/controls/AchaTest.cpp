// Find and replace in the text editor: the dialog Ctrl+F opens, answered by real keys and
// clicks from inside its modal loop, and F3 repeating the last search from the cursor.
#include "foundation/controls/Acha.h"
#include "foundation/controls/LREdit.h"

#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "tests/foundation/controls/LREditFixture.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// Chooses which of the dialog's three buttons Ask clicks: Localizar is Button1, Substituir is
// Button2 and Cancelar is Button3.
enum class TBotao { Localizar, Substituir, Cancelar };

// Key, declared below, decides on each call whether a key goes through KeyClick or straight to
// Ed->DoKeyDown; every test here sends its keys through it.
class AchaTest : public LREditFixture {
protected:
    // Copies every line of Ed->Lines() into a vector so a test can compare the whole text with one
    // EXPECT_EQ.
    std::vector<std::string> Texto() const {
        std::vector<std::string> R;
        for (int I = 0; I < Ed->Lines().Count(); ++I)
            R.push_back(Ed->Lines()[I]);
        return R;
    }
    // Moves the cursor to column Col of line Line by keys alone: Home, Page Up and Home again,
    // then Line presses of Down and Col presses of Right; every test that calls it has at most
    // three lines of text.
    void GoTo(int Col, int Line) {
        Key(VK_HOME);
        Key(VK_PRIOR);
        Key(VK_HOME);
        for (int I = 0; I < Line; ++I)
            Key(VK_DOWN);
        for (int I = 0; I < Col; ++I)
            Key(VK_RIGHT);
    }

    // Ctrl+F; once the dialog has the keyboard, types the texts (the search edit is active
    // first) and presses the button.
    void Ask(const AnsiString& Procura, const AnsiString& Substitui, bool Inteira, TBotao Botao) {
        // The timer's handler does the typing and clicking because the Ctrl+F press below does not
        // return until the dialog's modal loop ends, and the timer fires from inside that loop.
        auto* Tick = new TTimer(Main.get());
        // Polls every 5 ms until the dialog is ready for keys.
        Tick->SetInterval(5);
        Tick->OnTimer = [=, this](TObject*) {
            auto* D = dynamic_cast<TF_Acha*>(Screen->ActiveForm());
            // Earlier ticks, before the dialog is the active form and EL has focus, return and
            // leave the timer running so a later tick tries again.
            if (D == nullptr || !D->Active() || !D->EL->Focused())
                return;
            // Disabled before anything is typed, so the script runs once per dialog even though
            // the typing and clicking pump further events.
            Tick->SetEnabled(false);
            // Captured before typing replaces it, so a test can check which search text the dialog
            // opened with.
            Seen = D;
            SeenSearch = D->EL->Text();
            // Selecting first makes the typed text replace whatever the dialog was filled with
            // instead of adding to it.
            D->EL->SelectAll();
            TypeText(Procura);
            D->ES->SetFocus();
            D->ES->SelectAll();
            TypeText(Substitui);
            // A click toggles the box, so Inteira asks for a toggle rather than a state; no test
            // passes true more than once.
            if (Inteira)
                MouseClick(*D->CPalavraInteira, 5, 8);
            TButton* B = Botao == TBotao::Localizar ? D->Button1 : Botao == TBotao::Substituir ? D->Button2 : D->Button3;
            // This click ends the modal loop, so the Ctrl+F press below returns after it.
            MouseClick(*B, 10, 10);
        };
        // The modal loop runs inside the key press; the key's release goes to the editor's
        // form once the keyboard has come back to it.
        // The modal loop runs inside the key press; there is no window left to release it to.
        if (DialogsShown == 0)
            KeyDown('F', TShiftState{ssCtrl});
        else
            Key('F', TShiftState{ssCtrl});
        // Counted once the dialog has closed; from now on Key, including the Ctrl+F of the next
        // Ask, goes through Ed->DoKeyDown instead of platform key events.
        ++DialogsShown;
        // Freed after the press returns, by which time its handler has run and disabled it.
        Tick->Free();

    }
    // Once a modal form has closed, the offscreen platform no longer delivers key events to
    // the form under it: later keys go through the editor's own key dispatch, the path the
    // window system's keys take from the bridge on.
    void Key(std::uint16_t K, TShiftState S = {}) {
        if (DialogsShown == 0) {
            KeyClick(K, S);
            return;
        }
        std::uint16_t Code = K;
        Ed->DoKeyDown(Code, S);
    }
    int DialogsShown = 0;

    // Set by Ask's timer handler to the last dialog it answered; SeenSearch holds that dialog's
    // search text as it opened.
    TF_Acha* Seen = nullptr;
    AnsiString SeenSearch;
};

// Builds the dialog directly, with no owner, and checks its designed captions, sizes and defaults
// without showing it.
TEST(AchaDialogTest, TheDialogAsDesigned) {
    TF_Acha D(nullptr);
    EXPECT_EQ(D.Caption(), "Localizar / Substituir");
    EXPECT_EQ(D.BorderStyle(), bsDialog);
    EXPECT_EQ(D.ClientWidth(), 395);
    EXPECT_EQ(D.ClientHeight(), 184);
    EXPECT_EQ(D.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(D.Font().Height(), -11);
    // Ask's timer waits for this: EL is the control holding focus when the dialog opens.
    EXPECT_EQ(D.ActiveControl(), D.EL);
    EXPECT_EQ(D.Label1->Caption(), "Localizar: ");
    EXPECT_EQ(D.Label2->Caption(), "Substituir:  ");
    EXPECT_EQ(D.CPalavraInteira->Caption(), "Palavra inteira");
    EXPECT_FALSE(D.CPalavraInteira->Checked());
    EXPECT_EQ(D.Button1->Caption(), "&Localizar");
    EXPECT_TRUE(D.Button1->Default());
    EXPECT_EQ(D.Button2->Caption(), "&Substituir");
    EXPECT_EQ(D.Button3->Caption(), "&Cancelar");
    EXPECT_TRUE(D.Button3->Cancel);
    EXPECT_EQ(D.EL->BoundsRect(), Bounds(80, 26, 277, 21));
    EXPECT_EQ(D.GroupBox1->BoundsRect(), Bounds(12, 10, 373, 127));
    EXPECT_EQ(D.GroupBox1->Caption(), " Localizar / Substituir ");
    EXPECT_EQ(D.EL->Parent(), D.GroupBox1);
    EXPECT_EQ(D.Button3->BoundsRect(), Bounds(304, 148, 79, 25));
    // Resultado starts at 0 before any button is pressed.
    EXPECT_EQ(D.Resultado, 0);
}

TEST_F(AchaTest, FindSelectsTheMatchAndF3FindsTheNextOnTheSameLine) {
    SetText({"x Alfa alfa", "ALFA"});
    // Boxes records each message box asked for, so the not-found warning is checked without one
    // appearing.
    ScriptedDialogs Boxes;
    Ask("alfa", "", false, TBotao::Localizar);
    // A find through the dialog leaves ModoProcura at 1.
    EXPECT_EQ(Ed->ModoProcura(), 1);
    ASSERT_TRUE(Ed->SelecaoAtiva());
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{2, 0})) << "case is ignored";
    EXPECT_EQ(Ed->FimSelecao(), (TLRPos{6, 0}));
    // The cursor ends at the match's end, 2 + 4 = 6, which is where F3 resumes.
    EXPECT_EQ(Cursor(), (TLRPos{6, 0}));
    Key(VK_F3);
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{7, 0}));
    Key(VK_F3);
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{0, 1}));
    Key(VK_F3);
    ASSERT_EQ(Boxes.Requests().size(), 1u) << "no wrapping round to the top";
    EXPECT_EQ(Boxes.Requests()[0].Request.Caption, "AVISO");
    EXPECT_EQ(Boxes.Requests()[0].Request.Text, "Express\xE3o n\xE3o encontrada");
    EXPECT_EQ(Boxes.Requests()[0].Request.Flags & MB_ICONMASK, static_cast<std::uint32_t>(MB_ICONWARNING));
    EXPECT_EQ(Cursor(), (TLRPos{4, 1})) << "a failed search leaves the cursor";
}

TEST_F(AchaTest, TheDialogStartsFromTheLastTextsAndCancelDoesNothing) {
    // The cursor starts at (0, 0), so the plain search passes over the "abc" at column 0 and
    // selects the one at column 4; the cancelled second dialog keeps that selection.
    SetText({"abc abc"});
    Ask("abc", "z", false, TBotao::Localizar);
    Ask("zzz", "", false, TBotao::Cancelar);
    // The second dialog opened with "abc", the first dialog's search text, before Ask typed "zzz"
    // over it.
    EXPECT_EQ(SeenSearch, "abc");
    EXPECT_EQ(Ed->TextoProcurado(), "abc") << "a cancelled dialog changes nothing";
    EXPECT_EQ(Ed->TextoSubstituto(), "z");
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{4, 0})) << "the first find's match stays selected";
}

TEST_F(AchaTest, PlainSearchStartsOneAfterTheCursorWholeNamesDoNot) {
    SetText({"abc abcd", "abc"});
    ScriptedDialogs Boxes;
    GoTo(0, 1);
    Ask("abc", "", false, TBotao::Localizar);
    EXPECT_EQ(Boxes.Requests().size(), 1u) << "the occurrence under a cursor at a line's start is passed over";
    GoTo(0, 0);
    // With whole names on, the search from (0, 0) does take the "abc" at column 0.
    Ask("abc", "", true, TBotao::Localizar);
    EXPECT_EQ(Boxes.Requests().size(), 1u);
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{0, 0})) << "the whole name is found";
    EXPECT_TRUE(Ed->PalavraInteira());
    Key(VK_F3);
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{0, 1})) << "abcd is a longer name";
}

TEST_F(AchaTest, AdjacentOccurrencesAreEachFound) {
    // "ab" starts at columns 1, 3 and 5; each F3 resumes at the previous match's end, which is
    // exactly the next match's start.
    SetText({"xababab"});
    Ask("ab", "", false, TBotao::Localizar);
    std::vector<int> Starts{Ed->InicioSelecao().Coluna};
    for (int I = 0; I < 2; ++I) {
        Key(VK_F3);
        Starts.push_back(Ed->InicioSelecao().Coluna);
    }
    EXPECT_EQ(Starts, (std::vector<int>{1, 3, 5}));
}

TEST_F(AchaTest, OnlyTheFirstHundredNamesOfALineAreExamined) {
    std::string Line;
    for (int I = 0; I < 100; ++I)
        Line += "n" + std::to_string(I) + " ";
    SetText({Line + "alvo", "n5 alvo"});
    Ask("alvo", "", true, TBotao::Localizar);
    EXPECT_EQ(Cursor(), (TLRPos{7, 1})) << "the 101st name of line 1 is not looked at";
}

TEST_F(AchaTest, FoldsLatinLetters) {
    SetText({"a A\xC7\xC3O b"});
    Ask("a\xE7\xE3o", "", false, TBotao::Localizar);
    // Column 2 is the start of the second word; the single letter at column 0 is shorter than the
    // four-character search.
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{2, 0}));
}

TEST_F(AchaTest, F3BeforeAnySearchDoesNothing) {
    SetText({"abc"});
    ScriptedDialogs Boxes;
    Key(VK_F3);
    EXPECT_TRUE(Boxes.Requests().empty());
    EXPECT_FALSE(Ed->SelecaoAtiva());
    // With no earlier search, F3 neither moves the cursor nor selects anything nor shows the
    // warning.
    EXPECT_EQ(Cursor(), (TLRPos{0, 0}));
}

TEST_F(AchaTest, ReplaceEachOccurrenceInTurnAndUndoTheLast) {
    SetText({"gato, gato", "o gato"});
    ScriptedDialogs Boxes;
    GoTo(0, 0);
    Key(VK_LEFT);
    // The capitals still match the lower-case text; the match at column 6 becomes "cao" and the
    // cursor lands at its end, 6 + 3 = 9, with nothing selected.
    Ask("GATO", "cao", false, TBotao::Substituir);
    // The cursor at a line's start passes over the first occurrence, as F3 always did.
    EXPECT_EQ(Texto(), (std::vector<std::string>{"gato, cao", "o gato"}));
    EXPECT_EQ(Cursor(), (TLRPos{9, 0}));
    EXPECT_FALSE(Ed->SelecaoAtiva());
    Key(VK_F3);
    EXPECT_EQ(Texto(), (std::vector<std::string>{"gato, cao", "o cao"}));
    // Ctrl+Z goes through Key, so after a dialog it reaches Ed->DoKeyDown like every other key.
    Key('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(), (std::vector<std::string>{"gato, cao", "o gato"})) << "undo takes back the last replacement only";
    Key('Z', TShiftState{ssCtrl});
    Key(VK_F3);
    EXPECT_EQ(Boxes.Requests().size(), 1u);
}

TEST_F(AchaTest, AnEmptyReplacementDeletes) {
    SetText({"um dois tres"});
    GoTo(1, 0);
    // From column 1 the search starts at column 2 and finds "dois " at column 3; the empty
    // replacement removes its five characters and leaves the cursor at 3.
    Ask("dois ", "", false, TBotao::Substituir);
    EXPECT_EQ(Texto(), (std::vector<std::string>{"um tres"}));
    EXPECT_EQ(Cursor(), (TLRPos{3, 0}));
}

TEST_F(AchaTest, AMatchFarDownScrollsTheView) {
    std::vector<std::string> Many(300, "nada");
    Many[250] = "aqui";
    SetText(Many);
    Ask("aqui", "", false, TBotao::Localizar);
    EXPECT_EQ(Cursor(), (TLRPos{4, 250}));
    EXPECT_LE(Ed->PrimeiraLinha(), 251);
    EXPECT_GT(Ed->PrimeiraLinha() + Ed->LinhasVisiveis(), 251);
}

} // namespace
