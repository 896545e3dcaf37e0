// The uninstaller's window on the offscreen platform: its frame, its place, and the step it
// shows painted before the run goes on.
#include "apps/purgel/uninst1.h"

#include "platform/gui/Label.h"
#include "platform/gui/Screen.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;

// Whether any pixel of the label's rectangle on the form is dark, as text is.
bool HasText(const TPicture& Picture, const TLabel& Label) {
    for (int Y = Label.Top(); Y < Label.Top() + Label.Height(); ++Y)
        for (int X = Label.Left(); X < Label.Left() + Label.Width(); ++X) {
            const TColor C = Picture.Pixel(X, Y);
            if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60)
                return true;
        }
    return false;
}

TEST(FDesinstTest, ADialogInTheMiddleOfTheScreenWithABoldLine) {
    TFDesinst Form(nullptr);
    EXPECT_EQ(Form.Caption(), "Desinstalador");
    EXPECT_EQ(Form.BorderStyle(), bsDialog);
    EXPECT_EQ(Form.Position(), poScreenCenter);
    EXPECT_TRUE(Form.LMsg->Font().Style().Contains(fsBold));
    ASSERT_TRUE(ShowAndActivate(Form));
    const int Left = (Screen->Width() - Form.Width()) / 2;
    const int Top = (Screen->Height() - Form.Height()) / 2;
    EXPECT_NEAR(Form.Left(), Left, 1);
    EXPECT_NEAR(Form.Top(), Top, 1);
}

TEST(FDesinstTest, EachStepIsShownAtOnce) {
    TFDesinst Form(nullptr);
    ASSERT_TRUE(ShowAndActivate(Form));
    EXPECT_FALSE(HasText(Grab(Form), *Form.LMsg));
    Form.ShowStep("Eliminando arquivo C:\\Arquivos de Programas\\Panorel\\panorel.exe...");
    EXPECT_EQ(Form.LMsg->Caption(), "Eliminando arquivo C:\\Arquivos de Programas\\Panorel\\panorel.exe...");
    EXPECT_GT(Form.LMsg->Width(), 200) << "the label fits its text";
    EXPECT_TRUE(HasText(Grab(Form), *Form.LMsg));
    Form.ShowStep("Apagando links...");
    EXPECT_EQ(Form.LMsg->Caption(), "Apagando links...");
}

} // namespace
