// TLBox's list box TF_LBoxLista1, shown for real: the first line chosen from Texto, the
// type-ahead after a pause in typing, and what executalista1 returns for each ComboTipo.
#include "foundation/controls/ALBox.h"

#include "foundation/controls/Albox3.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Timer.h"
#include "tests/foundation/controls/LBoxTestSupport.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;
using LBoxTest::WhenShown;

// Every test starts from the same caption, title and five lines of mixed case, indices 0 to 4.
class TLBoxListaTest : public testing::Test {
protected:
    void SetUp() override {
        Caixa.Caption = "Drivers";
        Caixa.Titulo = "Escolha o driver";
        Caixa.Lista.SetCommaText("alfa,Abacaxi,banana,abóbora,Bananada"_a);
    }
    TLBox Caixa{nullptr};
};

// The box is built directly, without TLBox. Timer1 starts disabled because only typing starts it.
TEST_F(TLBoxListaTest, TheLayout) {
    TF_LBoxLista1 Box(nullptr);
    EXPECT_EQ(Box.Caption(), "Escolha:");
    EXPECT_EQ(Box.Width(), 487);
    EXPECT_EQ(Box.Height(), 390);
    EXPECT_EQ(Box.Lista1->Align(), alClient);
    EXPECT_EQ(Box.Lista1->ItemHeight() > 0, true);
    EXPECT_EQ(Box.LTitulo->Font().Size(), 15);
    EXPECT_TRUE(Box.LTitulo->Font().Style().Contains(fsBold));
    EXPECT_EQ(Box.B1->Caption(), "&OK");
    EXPECT_EQ(Box.B2->Caption(), "&Cancela");
    EXPECT_EQ(Box.B1->Width(), 109);
    EXPECT_EQ(Box.B1->Height(), 33);
    EXPECT_FALSE(Box.Timer1->Enabled());
}

TEST_F(TLBoxListaTest, TheFirstLineBeginningWithTextoIsChosenAndReturned) {
    struct Row {
        const char* Why;
        AnsiString Texto;
        int ComboTipo;
        int Chosen;
        AnsiString Result;
    };
    // The match compares the trimmed, upper-cased Texto against each line's start of the same
    // length. "  ban " becomes "BAN", which first matches banana at 2, ahead of Bananada at 4;
    // "ab" skips alfa and matches Abacaxi at 1. ComboTipo 71 returns "index;text".
    const Row Rows[] = {
        {"trimmed and upper case, on Texto's length", "  ban ", 0, 2, "banana"},
        {"case is ignored on the lines too", "ABÓ"_a, 0, 3, "abóbora"_a},
        {"ComboTipo 7 gives the index", "ab", 7, 1, "1"},
        {"ComboTipo 71 the index and the text", "bananad", 71, 4, "4;Bananada"},
        {"an empty text begins every line", "", 0, 0, "alfa"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Caixa.Texto = R.Texto;
        Caixa.ComboTipo = R.ComboTipo;
        // ItemIndex never returns -2, so a script that did not run shows up as -2.
        int Seen = -2;
        WhenShown<TF_LBoxLista1> Script([&](TF_LBoxLista1& Box) {
            EXPECT_EQ(Box.Caption(), "Drivers");
            EXPECT_EQ(Box.LTitulo->Caption(), "Escolha o driver");
            EXPECT_EQ(Box.Lista1->Items().Count(), 5);
            Seen = Box.Lista1->ItemIndex();
            KeyClick(VK_RETURN);
        });
        EXPECT_TRUE(Caixa.executalista1());
        EXPECT_EQ(Seen, R.Chosen);
        EXPECT_EQ(Caixa.Texto, R.Result);
    }
}

// "zzz" begins no line, so the list starts with nothing chosen and any later choice comes only
// from typing.
TEST_F(TLBoxListaTest, TypingPicksALineOnceThePauseIsOver) {
    Caixa.Texto = "zzz";
    WhenShown<TF_LBoxLista1> Script([&](TF_LBoxLista1& Box) {
        EXPECT_EQ(Box.Lista1->ItemIndex(), -1) << "no line begins with zzz";
        ASSERT_TRUE(PumpUntil([&] { return Box.ETexto->Focused(); }));
        EXPECT_EQ(Box.Timer1->Interval(), 1000u);
        // A long pause while typing, so a slow machine cannot end it between two keys; then
        // a short one to end it.
        Box.Timer1->SetInterval(60000);
        // The first key enables Timer1. The pick happens only when that timer fires, not key by
        // key.
        TypeText("b");
        EXPECT_TRUE(Box.Timer1->Enabled()) << "a key starts the pause";
        TypeText("anana");
        EXPECT_EQ(Box.Lista1->ItemIndex(), -1) << "nothing before the pause";
        Box.Timer1->SetInterval(20);
        ASSERT_TRUE(PumpUntil([&] { return Box.Lista1->ItemIndex() >= 0; }));
        EXPECT_EQ(Box.Lista1->ItemIndex(), 2);
        EXPECT_FALSE(Box.Timer1->Enabled()) << "one pick per pause";
        // After the edit is cleared, the upper-case "BANANAD" still picks Bananada at 4 once the
        // 20 ms pause ends.
        Box.ETexto->SetText(AnsiString());
        TypeText("BANANAD");
        ASSERT_TRUE(PumpUntil([&] { return Box.Lista1->ItemIndex() == 4; }));
        MouseClick(*Box.B1, 5, 5);
    });
    EXPECT_TRUE(Caixa.executalista1());
    EXPECT_EQ(Caixa.Texto, "Bananada");
}

// Escape returns false and leaves Texto untouched.
TEST_F(TLBoxListaTest, CancelaAndNoChoice) {
    Caixa.Texto = "alf";
    WhenShown<TF_LBoxLista1> Cancel([&](TF_LBoxLista1&) { KeyClick(VK_ESCAPE); });
    EXPECT_FALSE(Caixa.executalista1());
    EXPECT_EQ(Caixa.Texto, "alf");

    // The original ended in the list-index error here; OK with nothing chosen is no answer.
    Caixa.Texto = "zzz";
    WhenShown<TF_LBoxLista1> Nothing([&](TF_LBoxLista1& Box) { Box.B1->Click(); });
    EXPECT_FALSE(Caixa.executalista1());
    EXPECT_EQ(Caixa.Texto, "zzz");

    // Under ComboTipo 7, OK with nothing chosen does return true, with the index -1 as text.
    Caixa.ComboTipo = 7;
    WhenShown<TF_LBoxLista1> Index([&](TF_LBoxLista1& Box) { Box.B1->Click(); });
    EXPECT_TRUE(Caixa.executalista1());
    EXPECT_EQ(Caixa.Texto, "-1") << "ComboTipo 7 answers the index -1";
}

TEST_F(TLBoxListaTest, AClickOnALineAndATimeLimit) {
    Caixa.Texto = "zzz";
    WhenShown<TF_LBoxLista1> Script([&](TF_LBoxLista1& Box) {
        const TRect R = Box.Lista1->ItemRect(3);
        MouseClick(*Box.Lista1, R.Left + 5, R.Top + 3);
        EXPECT_EQ(Box.Lista1->ItemIndex(), 3);
        KeyClick(VK_RETURN);
    });
    EXPECT_TRUE(Caixa.executalista1());
    EXPECT_EQ(Caixa.Texto, "abóbora"_a);

    // When the time limit runs out, the call counts as unanswered: it returns false and Texto
    // keeps the value from the previous call.
    Caixa.TempoLimite = 200;
    EXPECT_FALSE(Caixa.executalista1()) << "unanswered";
    EXPECT_EQ(Caixa.Texto, "abóbora"_a);
}

} // namespace
