// TLBox and its input box TF_LBOX, shown for real and driven with real keys and clicks from
// inside their modal loop: the layouts of each kind of box, the range check and its warnings,
// the spin buttons held down, the keypad, the time limit and what each call returns.
#include "foundation/controls/ALBox.h"

#include "foundation/controls/ASBM.h"
#include "foundation/controls/Albox2.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "tests/foundation/controls/LBoxTestSupport.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace ZentTest;
using LBoxTest::WhenShown;

// The keypad button with this caption.
TSBM* Key(TF_LBOX& Box, const AnsiString& Caption) {
    // Searches only Panel1's direct children and stops at the first TSBM with that caption.
    for (int I = 0; I < Box.Panel1->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TSBM*>(Box.Panel1->Controls(I)); B && B->Caption() == Caption)
            return B;
    return nullptr;
}

// Waits for the edit to have the focus, so typed keys reach it. A failed ASSERT here ends only
// this helper.
void WaitFocused(TF_LBOX& Box) {
    ASSERT_TRUE(PumpUntil([&] { return Box.ETexto->Focused(); }));
}

// The defaults a new TLBox must start with before any property is set.
TEST(TLBoxTest, StartsAsTheOriginalDid) {
    TLBox Box(nullptr);
    EXPECT_EQ(Box.Caption, "Entrada");
    EXPECT_EQ(Box.Titulo, "Entre com o texto:");
    EXPECT_EQ(Box.Texto, "");
    EXPECT_EQ(Box.ComboTipo, 0);
    EXPECT_EQ(Box.Tipo, lb_Entrada);
    EXPECT_EQ(Box.Maximo, 0);
    EXPECT_EQ(Box.Minimo, 0);
    EXPECT_EQ(Box.Incremento, 1.0);
    EXPECT_FALSE(Box.ChecaLimites);
    EXPECT_EQ(Box.CaracterSenha, 0);
    EXPECT_EQ(Box.TempoLimite, 0);
}

// Bounds are checked in client coordinates. On the keypad, Apaga is 120 by 37, "0" is 80 by 42 and
// every other key 40 by 42, and each must fit inside the 129 by 216 panel.
TEST(TLBoxTest, TheInputBoxLayout) {
    TF_LBOX Box(nullptr);
    EXPECT_EQ(Box.Caption(), "Escreva");
    EXPECT_EQ(Box.BorderStyle(), bsDialog);
    EXPECT_EQ(Box.FormStyle(), fsStayOnTop);
    EXPECT_EQ(Box.Position(), poScreenCenter);
    EXPECT_EQ(Box.ClientWidth(), 649);
    EXPECT_EQ(Box.ClientHeight(), 246);
    EXPECT_EQ(Box.LTitulo->BoundsRect(), Rect(22, 44, 22 + 418, 44 + 59));
    EXPECT_TRUE(Box.LTitulo->WordWrap());
    EXPECT_EQ(Box.LTitulo->Font().Name(), "Arial");
    EXPECT_EQ(Box.LTitulo->Font().Size(), 15);
    EXPECT_EQ(Box.ETexto->BoundsRect(), Rect(21, 111, 21 + 412, 111 + 27));
    EXPECT_EQ(Box.ETexto->Font().Size(), 17);
    EXPECT_EQ(Box.SBM1->BoundsRect(), Rect(447, 100, 447 + 41, 100 + 23));
    EXPECT_EQ(Box.SBM2->BoundsRect(), Rect(447, 126, 447 + 41, 126 + 23));
    EXPECT_EQ(Box.B1->Caption(), "&OK");
    EXPECT_TRUE(Box.B1->Default());
    EXPECT_EQ(Box.B1->BoundsRect(), Rect(116, 161, 116 + 109, 161 + 33));
    EXPECT_EQ(Box.B2->Caption(), "&Cancela");
    EXPECT_TRUE(Box.B2->Cancel);
    EXPECT_EQ(Box.B2->BoundsRect(), Rect(276, 161, 276 + 109, 161 + 33));
    EXPECT_EQ(Box.Panel1->BoundsRect(), Rect(500, 14, 500 + 129, 14 + 216));
    for (const char* Caption : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "Apaga"}) {
        SCOPED_TRACE(Caption);
        TSBM* B = Key(Box, Caption);
        ASSERT_NE(B, nullptr);
        const TSize Size = AnsiString(Caption) == "Apaga" ? TSize{120, 37}
                           : AnsiString(Caption) == "0"   ? TSize{80, 42}
                                                          : TSize{40, 42};
        EXPECT_EQ(B->Width(), Size.cx);
        EXPECT_EQ(B->Height(), Size.cy);
        EXPECT_LE(B->Left() + B->Width(), 129);
        EXPECT_LE(B->Top() + B->Height(), 216);
    }
    EXPECT_FALSE(Box.Timer1->Enabled());
    EXPECT_FALSE(Box.Confirmado || Box.Fechado || Box.ChecaLimites);
    EXPECT_EQ(Box.Incremento, 1.0);
}

// Dialogs records the warning boxes so that their text and caption can be checked.
TEST(TLBoxTest, ARangeCheckedValueOutsideTheRangeIsWarnedAndKeepsTheBoxOpen) {
    ScriptedDialogs Dialogs;
    TLBox Caixa(nullptr);
    Caixa.Maximo = 10;
    Caixa.Minimo = 0;
    Caixa.ChecaLimites = true;
    Caixa.Texto = "12";
    // 12 is above 10 and is warned, -3 is below 0 and is warned, and "7,5" passes and comes back
    // exactly as typed. That makes two warnings in all.
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        WaitFocused(Box);
        EXPECT_TRUE(Box.SBM1->Visible());
        KeyClick(VK_RETURN);
        EXPECT_FALSE(Box.Fechado) << "above the maximum";
        Box.ETexto->SelectAll();
        TypeText("-3");
        KeyClick(VK_RETURN);
        EXPECT_FALSE(Box.Fechado) << "below the minimum";
        Box.ETexto->SelectAll();
        TypeText("7,5");
        KeyClick(VK_RETURN);
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_TRUE(Script.Ran());
    EXPECT_EQ(Caixa.Texto, "7,5") << "the text as typed";
    ASSERT_EQ(Dialogs.Requests().size(), 2u);
    EXPECT_EQ(Dialogs.Requests()[0].Request.Text, "Valor 12 é maior que o permitido. (10)"_a);
    EXPECT_EQ(Dialogs.Requests()[1].Request.Text, "Valor -3 é menor que o permitido. (0)"_a);
    EXPECT_EQ(Dialogs.Requests()[0].Request.Caption, "AVISO");
}

// When the limits are equal, the spin buttons are hidden and the form's ChecaLimites is cleared,
// so 12 passes with no warning.
TEST(TLBoxTest, EqualLimitsMeanNoSpinButtonsAndNoRangeCheck) {
    ScriptedDialogs Dialogs;
    TLBox Caixa(nullptr);
    Caixa.Maximo = 5;
    Caixa.Minimo = 5;
    Caixa.ChecaLimites = true;
    Caixa.Texto = "12";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        EXPECT_FALSE(Box.SBM1->Visible());
        EXPECT_FALSE(Box.SBM2->Visible());
        EXPECT_FALSE(Box.ChecaLimites);
        Box.B1->Click();
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_EQ(Caixa.Texto, "12");
    EXPECT_TRUE(Dialogs.Requests().empty());
}

// Holds a spin button down until its timer has repeated Repeats times.
AnsiString HoldSpin(TF_LBOX& Box, TSBM& Spin, int Repeats) {
    int Ticks = 0;
    // Keeps the form's own tick handler, so every counted tick still runs the real step; it is put
    // back after the release.
    auto Step = Box.Timer1->OnTimer;
    // Counts the repeats and lets no more than Repeats through, however late the release
    // comes on a slow machine.
    Box.Timer1->OnTimer = [&](TObject* Sender) {
        if (Ticks >= Repeats)
            return;
        ++Ticks;
        Step(Sender);
    };
    MousePress(Spin, 10, 10);
    EXPECT_TRUE(PumpUntil([&] { return Ticks >= Repeats; }));
    EXPECT_EQ(Box.Timer1->Interval(), 50u) << "the repeats come every 50 ms after the first 500";
    MouseRelease(Spin, 10, 10);
    EXPECT_FALSE(Box.Timer1->Enabled()) << "released, the repeat stops";
    Box.Timer1->OnTimer = Step;
    return Box.ETexto->Text();
}

TEST(TLBoxTest, HoldingASpinButtonRepeatsItsStepWithinTheRange) {
    struct Row {
        const char* Why;
        bool ChecaLimites;
        bool Up;
        const char* Start;
        const char* After;
    };
    // The press steps once at once and each repeat steps again. Unchecked, 9 goes 10, 11, 12, 13.
    // "abc" counts as 0 and reaches 4. With the range check, 9 stops at 10 and 1 stops at 0.
    const Row Rows[] = {
        {"up from 9 stops at the maximum", true, true, "9", "10"},
        {"down from 1 stops at the minimum", true, false, "1", "0"},
        {"without the range check it goes on", false, true, "9", "13"},
        {"a text that is no number counts as 0", true, true, "abc", "4"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TLBox Caixa(nullptr);
        Caixa.Maximo = 10;
        Caixa.Minimo = 0;
        Caixa.ChecaLimites = R.ChecaLimites;
        Caixa.Texto = R.Start;
        AnsiString Shown;
        WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
            Shown = HoldSpin(Box, R.Up ? *Box.SBM1 : *Box.SBM2, 3);
            EXPECT_EQ(Box.ETexto->SelLength(), static_cast<int>(Shown.size())) << "the new value is selected";
            // Leaving with Cancela shows that the spin changes the edit only, never Texto.
            Box.B2->Click();
        });
        EXPECT_FALSE(Caixa.executa());
        EXPECT_EQ(Shown, R.After);
        EXPECT_EQ(Caixa.Texto, R.Start) << "Cancela leaves Texto";
    }
}

// The keypad appends to the edit and leaves it focused; Apaga clears the whole text.
TEST(TLBoxTest, TheKeypadTypesIntoTheEditAndApagaClearsIt) {
    TLBox Caixa(nullptr);
    Caixa.Texto = "x";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        WaitFocused(Box);
        MouseClick(*Key(Box, "Apaga"), 5, 5);
        EXPECT_EQ(Box.ETexto->Text(), "");
        for (const char* Each : {"7", ".", "5", "0"})
            MouseClick(*Key(Box, Each), 5, 5);
        EXPECT_EQ(Box.ETexto->Text(), "7.50");
        EXPECT_TRUE(Box.ETexto->Focused());
        MouseClick(*Box.B1, 5, 5);
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_EQ(Caixa.Texto, "7.50");
}

// lb_Pergunta turns the box into a Sim/Não question 447 wide with no edit. Escape returns false
// and Sim returns true.
TEST(TLBoxTest, AQuestionReadsSimAndNao) {
    TLBox Caixa(nullptr);
    Caixa.Tipo = lb_Pergunta;
    Caixa.Titulo = "Apagar tudo?";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        EXPECT_EQ(Box.B1->Caption(), "Sim");
        EXPECT_EQ(Box.B2->Caption(), "Não"_a);
        EXPECT_EQ(Box.Width(), 447);
        EXPECT_FALSE(Box.ETexto->Visible());
        EXPECT_EQ(Box.LTitulo->Caption(), "Apagar tudo?");
        KeyClick(VK_ESCAPE);
    });
    EXPECT_FALSE(Caixa.executa());
    WhenShown<TF_LBOX> Yes([&](TF_LBOX& Box) { MouseClick(*Box.B1, 5, 5); });
    EXPECT_TRUE(Caixa.executa());
}

// ComboTipo 777 leaves only B1, centred: its left is (ClientWidth - 109) / 2. OK takes the focus,
// so Enter confirms.
TEST(TLBoxTest, ComboTipo777IsAMessageWithOneButton) {
    TLBox Caixa(nullptr);
    Caixa.ComboTipo = 777;
    Caixa.Caption = "Aviso";
    Caixa.Titulo = "Arquivo salvo.";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        EXPECT_EQ(Box.Caption(), "Aviso");
        EXPECT_EQ(Box.Width(), 350);
        for (TControl* Hidden : {static_cast<TControl*>(Box.ETexto), static_cast<TControl*>(Box.SBM1),
                                 static_cast<TControl*>(Box.SBM2), static_cast<TControl*>(Box.Panel1),
                                 static_cast<TControl*>(Box.B2)})
            EXPECT_FALSE(Hidden->Visible()) << Hidden->Name();
        EXPECT_EQ(Box.B1->Left(), (Box.ClientWidth() - 109) / 2);
        EXPECT_EQ(Box.B1->TabOrder(), 0);
        EXPECT_EQ(Box.LTitulo->BoundsRect(), Rect(22, 57, 22 + 350 - 44, 57 + 120));
        EXPECT_EQ(Box.LTitulo->Alignment(), taCenter);
        EXPECT_EQ(Box.LTitulo->Font().Size(), 13);
        EXPECT_TRUE(PumpUntil([&] { return Box.B1->Focused(); })) << "OK takes the focus";
        KeyClick(VK_RETURN);
    });
    EXPECT_TRUE(Caixa.executa());
}

// The script types but never confirms. executa returns false no sooner than 300 ms, and Texto is
// unchanged.
TEST(TLBoxTest, ATimeLimitClosesAnUnansweredBox) {
    TLBox Caixa(nullptr);
    Caixa.TempoLimite = 300;
    Caixa.Texto = "inicial";
    bool SeenOpen = false;
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        SeenOpen = Box.Showing();
        TypeText("outro");
    });
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Caixa.executa());
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(300)) << "never before the limit";
    EXPECT_TRUE(SeenOpen);
    EXPECT_EQ(Caixa.Texto, "inicial") << "unanswered counts as not confirmed";

    WhenShown<TF_LBOX> Answer([&](TF_LBOX& Box) { Box.B1->Click(); });
    Caixa.TempoLimite = 5000;
    EXPECT_TRUE(Caixa.executa()) << "an answer before the limit counts";
}

// letexto starts the edit with its first argument and writes into its second. On Cancel it writes
// back that first text, replacing "sujo"; on OK it writes the typed text.
TEST(TLBoxTest, LetextoGivesBackItsOwnTextUnlessConfirmed) {
    TLBox Caixa(nullptr);
    Caixa.Texto = "da caixa";
    AnsiString Resultado = "sujo";
    WhenShown<TF_LBOX> Cancel([&](TF_LBOX& Box) {
        EXPECT_EQ(Box.ETexto->Text(), "o meu");
        WaitFocused(Box);
        TypeText("outro");
        KeyClick(VK_ESCAPE);
    });
    Caixa.letexto("o meu", Resultado);
    EXPECT_EQ(Resultado, "o meu");
    WhenShown<TF_LBOX> Ok([&](TF_LBOX& Box) {
        WaitFocused(Box);
        Box.ETexto->SelectAll();
        TypeText("novo");
        KeyClick(VK_RETURN);
    });
    Caixa.letexto("o meu", Resultado);
    EXPECT_EQ(Resultado, "novo");
    EXPECT_EQ(Caixa.Texto, "da caixa") << "the component's own text is left alone";
}

// Cancel sets PedeValorCancelado and gives back the initial "1". Two up clicks of 0.1 from 1 give
// 1.2.
TEST(TLBoxTest, PedeValorTellsWhetherItWasCancelled) {
    AnsiString Resultado;
    WhenShown<TF_LBOX> Cancel([&](TF_LBOX& Box) {
        EXPECT_EQ(Box.Caption(), "Grade");
        EXPECT_EQ(Box.LTitulo->Caption(), "Grade (Atual 1)");
        EXPECT_TRUE(Box.SBM1->Visible());
        KeyClick(VK_ESCAPE);
    });
    PedeValor(nullptr, "Grade", "Grade (Atual 1)", "1", 5, 0.1, 0.1, true, Resultado);
    EXPECT_TRUE(PedeValorCancelado);
    EXPECT_EQ(Resultado, "1");
    WhenShown<TF_LBOX> Spin([&](TF_LBOX& Box) {
        MouseClick(*Box.SBM1, 10, 10);
        MouseClick(*Box.SBM1, 10, 10);
        Box.B1->Click();
    });
    PedeValor(nullptr, "Grade", "Grade (Atual 1)", "1", 5, 0.1, 0.1, true, Resultado);
    EXPECT_FALSE(PedeValorCancelado);
    EXPECT_EQ(Resultado, "1.2") << "steps of 0.1 written as the class library writes numbers";
}

// CaracterSenha is passed to the edit's PasswordChar.
TEST(TLBoxTest, ThePasswordCharacterReachesTheEdit) {
    TLBox Caixa(nullptr);
    Caixa.CaracterSenha = '*';
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        EXPECT_EQ(Box.ETexto->PasswordChar(), '*');
        Box.B2->Click();
    });
    EXPECT_FALSE(Caixa.executa());
}

} // namespace
