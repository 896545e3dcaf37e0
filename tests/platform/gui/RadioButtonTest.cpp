// Radio buttons and group boxes on a real form: one checked button per parent, OnClick on
// becoming checked, a disabled group that takes no input, and the group's frame and caption.
#include "platform/gui/RadioButton.h"

#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// Three radio buttons sit on the form itself, and a fourth sits with an edit inside a group box.
// Each form button logs its index into Log from OnClick.
class RadioButtonTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 240);
        for (int I = 0; I < 3; ++I) {
            auto* R = new TRadioButton(Form.get());
            R->SetCaption("Opção " + std::to_string(I));
            R->SetBounds(10, 10 + 20 * I, 120, 17);
            R->SetParent(Form.get());
            R->OnClick = [this, I](TObject*) { Log.push_back("click " + std::to_string(I)); };
            Radios.push_back(R);
        }
        Group = new TGroupBox(Form.get());
        Group->SetCaption("Grupo");
        Group->SetBounds(140, 10, 150, 100);
        Group->SetParent(Form.get());
        // Inner is owned by the form but parented to Group, so it belongs to a different radio
        // group from Radios.
        Inner = new TRadioButton(Form.get());
        Inner->SetBounds(10, 20, 100, 17);
        Inner->SetParent(Group);
        InnerEdit = new TEdit(Form.get());
        InnerEdit->SetBounds(10, 50, 100, 21);
        InnerEdit->SetParent(Group);
    }

    std::unique_ptr<TForm> Form;
    std::vector<TRadioButton*> Radios;
    TGroupBox* Group = nullptr;
    TRadioButton* Inner = nullptr;
    TEdit* InnerEdit = nullptr;
    std::vector<std::string> Log;
};

TEST_F(RadioButtonTest, CheckingOneUnchecksItsSiblingsOnly) {
    // Inner is checked first, so the test can show that checking the form's buttons leaves it
    // checked.
    Inner->SetChecked(true);
    Radios[0]->SetChecked(true);
    Radios[2]->SetChecked(true);
    EXPECT_FALSE(Radios[0]->Checked());
    EXPECT_TRUE(Radios[2]->Checked());
    EXPECT_TRUE(Inner->Checked()) << "a button of another parent is another group";
    EXPECT_EQ(Log, (std::vector<std::string>{"click 0", "click 2"})) << "code that checks fires OnClick too";
    EXPECT_TRUE(Radios[2]->TabStop());
    EXPECT_FALSE(Radios[0]->TabStop()) << "only the checked button is a tab stop";
    // The log size below shows that unchecking in code fires no OnClick.
    Radios[2]->SetChecked(false);
    EXPECT_EQ(Log.size(), 2U) << "unchecking fires nothing";
}

TEST_F(RadioButtonTest, AClickChecksAndAClickOnACheckedButtonKeepsIt) {
    ASSERT_TRUE(ShowAndActivate(*Form));
    MouseClick(*Radios[1], 5, 8);
    ASSERT_TRUE(PumpUntil([&] { return Radios[1]->Checked(); }));
    // A second click on a checked button neither unchecks it nor logs again, as the final Log
    // check shows.
    MouseClick(*Radios[1], 5, 8);
    PumpEvents();
    EXPECT_TRUE(Radios[1]->Checked());
    MouseClick(*Radios[0], 5, 8);
    ASSERT_TRUE(PumpUntil([&] { return Radios[0]->Checked(); }));
    EXPECT_FALSE(Radios[1]->Checked());
    EXPECT_EQ(Log, (std::vector<std::string>{"click 1", "click 0"}));
}

TEST_F(RadioButtonTest, TheArrowKeysMoveTheFocusAndCheckTheButton) {
    Radios[0]->SetChecked(true);
    ASSERT_TRUE(ShowAndActivate(*Form));
    Radios[0]->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Radios[0]->Focused(); }));
    // The SetChecked above already logged "click 0"; clearing keeps only the clicks the keys
    // cause.
    Log.clear();
    // Down and Right both move to the next button and Up moves back; each move checks the newly
    // focused button and fires its OnClick once.
    KeyClick(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return Radios[1]->Focused(); }));
    EXPECT_TRUE(Radios[1]->Checked());
    EXPECT_FALSE(Radios[0]->Checked());
    KeyClick(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return Radios[2]->Focused(); }));
    EXPECT_TRUE(Radios[2]->Checked());
    KeyClick(VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return Radios[1]->Focused(); }));
    EXPECT_TRUE(Radios[1]->Checked());
    EXPECT_FALSE(Radios[2]->Checked());
    EXPECT_EQ(Log, (std::vector<std::string>{"click 1", "click 2", "click 1"}));
    // A press focuses the button and its release checks it: one click, not two.
    Log.clear();
    MouseClick(*Radios[0], 5, 8);
    ASSERT_TRUE(PumpUntil([&] { return Radios[0]->Checked(); }));
    EXPECT_EQ(Log, (std::vector<std::string>{"click 0"}));
}

TEST_F(RadioButtonTest, ADisabledGroupTakesNoInput) {
    // The group is disabled before the form is shown, so its children appear with no way to reach
    // them.
    Group->SetEnabled(false);
    ASSERT_TRUE(ShowAndActivate(*Form));
    EXPECT_FALSE(InnerEdit->CanFocus());
    MouseClick(*Inner, 5, 8);
    PumpEvents();
    EXPECT_FALSE(Inner->Checked());
    // After the group is enabled again, the same click checks Inner, so the group alone blocked
    // the first one.
    Group->SetEnabled(true);
    MouseClick(*Inner, 5, 8);
    EXPECT_TRUE(PumpUntil([&] { return Inner->Checked(); }));
}

TEST_F(RadioButtonTest, TheGroupDrawsAnEtchedFrameAndItsCaption) {
    ASSERT_TRUE(ShowAndActivate(*Form));
    const TPicture P = Grab(*Group);
    // The grab is saved as a file to look at; the checks below read P.
    P.SavePng(ArtifactPath("groupbox.png").string());
    // The frame's left edge: shadow, then highlight one pixel to the right, below the caption.
    EXPECT_EQ(P.Pixel(0, 60), ColorToRGB(clBtnShadow));
    EXPECT_EQ(P.Pixel(1, 60), ColorToRGB(clBtnHighlight));
    // The right edge's outer column is highlight and the bottom's second-to-last row is shadow.
    EXPECT_EQ(P.Pixel(P.Width - 1, 60), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(P.Pixel(75, P.Height - 2), ColorToRGB(clBtnShadow));
    // Counts window-text pixels in columns 8 to 39 and rows 0 to 11, where the caption sits over
    // the top edge.
    int Ink = 0;
    for (int X = 8; X < 40; ++X)
        for (int Y = 0; Y < 12; ++Y)
            Ink += P.Pixel(X, Y) == ColorToRGB(clWindowText);
    EXPECT_GT(Ink, 10) << "the caption breaks the top edge";
}

} // namespace
