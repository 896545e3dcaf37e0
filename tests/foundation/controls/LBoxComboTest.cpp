// TLBox with a combo box in the edit's place: the drop-down list of ComboTipo 3 and 7, the
// editable combo of the other values, what each starts with and what comes back.
#include "foundation/controls/ALBox.h"

#include "foundation/controls/ASBM.h"
#include "foundation/controls/Albox2.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Panel.h"
#include "tests/foundation/controls/LBoxTestSupport.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;
using LBoxTest::WhenShown;

// Looks only at Panel1's direct children and returns the first TSBM with that caption, or nullptr.
TSBM* KeypadKey(TF_LBOX& Box, const AnsiString& Caption) {
    for (int I = 0; I < Box.Panel1->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TSBM*>(Box.Panel1->Controls(I)); B && B->Caption() == Caption)
            return B;
    return nullptr;
}

// Every test gets a fresh TLBox whose four lines have indices 0 to 3.
class TLBoxComboTest : public testing::Test {
protected:
    void SetUp() override { Caixa.Lista.SetCommaText("zero,um,dois,três"_a); }
    TLBox Caixa{nullptr};
};

TEST_F(TLBoxComboTest, WhatEachComboTipoStartsWith) {
    struct Row {
        const char* Why;
        int ComboTipo;
        AnsiString Texto;
        TComboBoxStyle Style;
        int Index;
        AnsiString Text;
    };
    // ComboTipo 7 reads Texto as an index and 3 matches it against the lines; both give a
    // drop-down list. Every other positive value gives an editable combo showing Texto.
    const Row Rows[] = {
        {"7 selects the index Texto names", 7, "2", csDropDownList, 2, "dois"},
        {"7 with -1 selects nothing", 7, "-1", csDropDownList, -1, ""},
        {"7 with a text that is no index selects nothing", 7, "abc", csDropDownList, -1, ""},
        {"7 past the lines selects nothing", 7, "9", csDropDownList, -1, ""},
        {"3 the first line equal to Texto, trimmed and case ignored", 3, "  TRÊS "_a, csDropDownList, 3, "três"_a},
        {"1 an editable combo with Texto as its text", 1, "qualquer", csDropDown, -1, "qualquer"},
        {"any other positive value too", 5, "um", csDropDown, -1, "um"},
    };
    // Each row ends with B2, so executa returns false and Texto stays as given, whatever the combo
    // showed.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Caixa.ComboTipo = R.ComboTipo;
        Caixa.Texto = R.Texto;
        WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
            EXPECT_TRUE(Box.ECombo->Visible());
            EXPECT_FALSE(Box.ETexto->Visible());
            EXPECT_EQ(Box.ECombo->BoundsRect(), Box.ETexto->BoundsRect()) << "in the edit's place";
            EXPECT_EQ(Box.ECombo->Style(), R.Style);
            EXPECT_EQ(Box.ECombo->Items().Count(), 4);
            // Only a drop-down list has its ItemIndex checked; an editable combo is checked by its
            // text alone.
            if (R.Style == csDropDownList) {
                EXPECT_EQ(Box.ECombo->ItemIndex(), R.Index);
            }
            EXPECT_EQ(Box.ECombo->Text(), R.Text);
            Box.B2->Click();
        });
        EXPECT_FALSE(Caixa.executa());
        EXPECT_TRUE(Script.Ran());
        EXPECT_EQ(Caixa.Texto, R.Texto);
    }
}

// With ComboTipo 7 the result is the chosen index written as text, so item 3 gives "3".
TEST_F(TLBoxComboTest, ComboTipo7ReturnsTheChosenIndex) {
    Caixa.ComboTipo = 7;
    Caixa.Texto = "2";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        Box.ECombo->SetItemIndex(3);
        KeyClick(VK_RETURN);
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_EQ(Caixa.Texto, "3");
}

// With ComboTipo 3, B1 with no line chosen leaves the box open and unconfirmed. Once a line is
// set, the result is that line's text, not its index.
TEST_F(TLBoxComboTest, ADropDownListWithoutAChoiceKeepsTheBoxOpen) {
    Caixa.ComboTipo = 3;
    Caixa.Texto = "nenhum";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        Box.B1->Click();
        EXPECT_FALSE(Box.Fechado);
        EXPECT_FALSE(Box.Confirmado);
        MouseClick(*KeypadKey(Box, "7"), 5, 5);
        EXPECT_EQ(Box.ECombo->ItemIndex(), -1) << "the keypad does not act on a drop-down list";
        Box.ECombo->SetItemIndex(1);
        Box.B1->Click();
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_EQ(Caixa.Texto, "um") << "the combo's text";
}

// In an editable combo the keypad appends to the text, and Apaga clears the whole text, not one
// character.
TEST_F(TLBoxComboTest, TheKeypadTypesIntoAnEditableCombo) {
    Caixa.ComboTipo = 1;
    Caixa.Texto = "abc";
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        MouseClick(*KeypadKey(Box, "7"), 5, 5);
        EXPECT_EQ(Box.ECombo->Text(), "abc7");
        MouseClick(*KeypadKey(Box, "Apaga"), 5, 5);
        EXPECT_EQ(Box.ECombo->Text(), "");
        MouseClick(*KeypadKey(Box, "4"), 5, 5);
        MouseClick(*KeypadKey(Box, "2"), 5, 5);
        Box.B1->Click();
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_EQ(Caixa.Texto, "42");
}

// From 4 with a maximum of 5, the first up click gives 5 and the second is held at 5.
TEST_F(TLBoxComboTest, TheSpinButtonsCountInTheCombo) {
    Caixa.ComboTipo = 1;
    Caixa.Texto = "4";
    Caixa.Maximo = 5;
    Caixa.Minimo = 0;
    Caixa.ChecaLimites = true;
    WhenShown<TF_LBOX> Script([&](TF_LBOX& Box) {
        MouseClick(*Box.SBM1, 10, 10);
        MouseClick(*Box.SBM1, 10, 10);
        EXPECT_EQ(Box.ECombo->Text(), "5") << "clamped to the maximum";
        Box.B1->Click();
    });
    EXPECT_TRUE(Caixa.executa());
    EXPECT_EQ(Caixa.Texto, "5");
}

} // namespace
