// The progress display on real windows: the layouts of the progress form, the texts, the
// disabled form given back, Escape and the button read by mm, and the box at the centre of
// the screen.
#include "foundation/controls/AGAG.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Screen.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZentTest;

// The fixture shows and activates a main form, so tests can check that Ativa disables it and that
// Desativa gives it back enabled and focused.
class AGAGTest : public testing::Test {
protected:
    void SetUp() override {
        Main = std::make_unique<TForm>(nullptr);
        Main->SetBounds(10, 10, 300, 200);
        // This is an assertion so that every test starts with Main shown and active.
        ASSERT_TRUE(ShowAndActivate(*Main));
    }

    // Opens the form with Ativa and gives it the keyboard, as the desktop does.
    TFGAG1GG& Open(TGAG& Gag) {
        Gag.Ativa();
        EXPECT_NE(Gag.Form(), nullptr);
        EXPECT_TRUE(ShowAndActivate(*Gag.Form()));
        return *Gag.Form();
    }

    std::unique_ptr<TForm> Main;
};

// A fresh TGAG without an owner has these defaults and no form until it is opened.
TEST_F(AGAGTest, StartsAsTheOriginalDid) {
    TGAG Gag(nullptr);
    EXPECT_EQ(Gag.Tipo, 0);
    EXPECT_EQ(Gag.Texto(), "");
    EXPECT_EQ(Gag.TextoBotao, "ESC - Cancela");
    EXPECT_EQ(Gag.Fonte.Name(), "MS Sans Serif");
    EXPECT_EQ(Gag.Fonte.Size(), 8);
    EXPECT_EQ(Gag.Max, 100);
    EXPECT_EQ(Gag.Min, 0);
    EXPECT_EQ(Gag.Posicao(), 0);
    EXPECT_FALSE(Gag.Cancelou);
    EXPECT_EQ(Gag.Form(), nullptr);
}

TEST_F(AGAGTest, EachTipoLaysTheFormOut) {
    struct Case {
        int Tipo;
        TFormBorderStyle Border;
        TPanelBevel Bevel;
        bool Label;
        const char* LabelText;
        const char* Caption;
        int GaugeLeft, GaugeTop;
        bool Button;
        int ButtonTop, Height;
    };
    // Tipo 2 puts the text in a dialog caption and hides the label. Tipo 3 hides the button,
    // shrinking the height from 114 to 96. Tipo 9 is laid out like 0 but leaves the label empty.
    // Each row opens with AtivaLeve, checks the layout, then closes with DesativaLeve, which
    // leaves Form() null.
    const Case Cases[] = {
        {0, bsNone, bvRaised, true, "Lendo...", "", 22, 38, true, 72, 114},
        {1, bsNone, bvRaised, true, "Lendo...", "", 22, 38, true, 72, 114},
        {2, bsDialog, bvNone, false, "", "Lendo...", 20, 20, true, 56, 123},
        {3, bsNone, bvRaised, true, "Lendo...", "", 22, 38, false, 72, 96},
        {9, bsNone, bvRaised, true, "", "", 22, 38, true, 72, 114}, // the label stays empty
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Tipo);
        TGAG Gag(nullptr);
        Gag.Tipo = C.Tipo;
        Gag.SetTexto("Lendo...");
        Gag.TextoBotao = "Parar";
        Gag.AtivaLeve();
        ASSERT_NE(Gag.Form(), nullptr);
        const TFGAG1GG& F = *Gag.Form();
        EXPECT_EQ(F.BorderStyle(), C.Border);
        EXPECT_EQ(F.Pn->BevelOuter(), C.Bevel);
        EXPECT_EQ(F.LTexto->Visible(), C.Label);
        EXPECT_EQ(F.LTexto->Caption(), C.LabelText);
        EXPECT_EQ(F.Caption(), C.Caption);
        EXPECT_EQ(F.mg->Left(), C.GaugeLeft);
        EXPECT_EQ(F.mg->Top(), C.GaugeTop);
        EXPECT_EQ(F.Bt->Visible(), C.Button);
        EXPECT_EQ(F.Bt->Top(), C.ButtonTop);
        EXPECT_EQ(F.Height(), C.Height);
        EXPECT_EQ(F.Bt->Caption(), "Parar");
        // With Cancel set, the button answers Escape.
        EXPECT_TRUE(F.Bt->Cancel);
        EXPECT_EQ(F.FormStyle(), fsStayOnTop);
        EXPECT_EQ(F.Font().Name(), "MS Sans Serif");
        Gag.DesativaLeve();
        EXPECT_EQ(Gag.Form(), nullptr);
    }
}

// Max, Min and position set before the form exists are applied to its gauge when it opens.
TEST_F(AGAGTest, APositionSetBeforeTheFormOpensIsShownThen) {
    TGAG Gag(nullptr);
    Gag.Max = 200;
    Gag.Min = 100;
    Gag.SetPosicao(150);
    Gag.AtivaLeve();
    const TMGauge& Gauge = *Gag.Form()->mg;
    EXPECT_EQ(Gauge.Max(), 200);
    EXPECT_EQ(Gauge.Min(), 100);
    EXPECT_EQ(Gauge.Posic(), 150);
    Gag.SetPosicao(180);
    EXPECT_EQ(Gauge.Posic(), 180) << "an open form follows the position";
    // Example: AtivaMM asks for Max 10, but the open gauge keeps 200.
    Gag.AtivaMM(10, 0);
    EXPECT_EQ(Gauge.Max(), 200) << "a form already open stays as it is";
}

// SetTexto goes to the label for Tipo 0 and to the form caption for Tipo 2 while the form is open.
TEST_F(AGAGTest, TheTextFollowsIntoTheOpenForm) {
    TGAG Gag(nullptr);
    Gag.AtivaLeve();
    Gag.SetTexto("Ordenando...");
    EXPECT_EQ(Gag.Form()->LTexto->Caption(), "Ordenando...");
    Gag.DesativaLeve();
    Gag.Tipo = 2;
    Gag.AtivaLeve();
    Gag.SetTexto("Filtrando...");
    EXPECT_EQ(Gag.Form()->Caption(), "Filtrando...");
}

TEST_F(AGAGTest, AtivaDisablesTheActiveFormAndDesativaGivesItBack) {
    TGAG Gag(nullptr);
    TFGAG1GG& F = Open(Gag);
    // Ativa disables the active form, here Main.
    EXPECT_FALSE(Main->Enabled());
    // A second Ativa while the form is open changes nothing, so the program's form is
    // the one given back.
    Gag.Ativa();
    EXPECT_EQ(Gag.Form(), &F);
    Gag.Desativa();
    EXPECT_EQ(Gag.Form(), nullptr);
    EXPECT_TRUE(Main->Enabled());
    // PumpUntil processes events until Main is active again.
    EXPECT_TRUE(PumpUntil([&] { return Screen->ActiveForm() == Main.get(); })) << "and the focus";
}

// mm reports Escape only if it was pressed since the previous mm call. The Escape sent before Open
// is ignored.
TEST_F(AGAGTest, EscapeBetweenTwoUpdatesIsReadByTheSecond) {
    TGAG Gag(nullptr);
    KeyClick(VK_ESCAPE); // before the form opens: it does not count
    Open(Gag);
    Gag.mm(100, 0, 10);
    EXPECT_FALSE(Gag.Cancelou);
    KeyClick(VK_ESCAPE);
    Gag.mm(100, 0, 20);
    EXPECT_TRUE(Gag.Cancelou);
    Gag.mm(100, 0, 30);
    EXPECT_FALSE(Gag.Cancelou) << "pressed since the last time it was asked";
    Gag.Desativa();
}

// A button click sets Cancelou at once, and a later mm keeps it set, unlike Escape.
TEST_F(AGAGTest, ThePressedButtonIsNotForgottenByTheNextUpdate) {
    TGAG Gag(nullptr);
    TFGAG1GG& F = Open(Gag);
    MouseClick(*F.Bt, 10, 10);
    EXPECT_TRUE(Gag.Cancelou);
    Gag.mm(100, 0, 50);
    EXPECT_TRUE(Gag.Cancelou) << "the update reports the press instead of clearing it";
    Gag.Desativa();
}

// Without an open form, mm leaves Cancelou false, and Desativa leaves Main enabled.
TEST_F(AGAGTest, UpdatesWithoutAnOpenFormDoNothing) {
    TGAG Gag(nullptr);
    Gag.mm(100, 0, 50);
    EXPECT_FALSE(Gag.Cancelou);
    Gag.Desativa();
    EXPECT_TRUE(Main->Enabled());
}

// Destroying the TGAG while it is open re-enables Main, as Desativa would.
TEST_F(AGAGTest, AComponentFreedWhileOpenGivesTheFormBack) {
    {
        TGAG Gag(nullptr);
        Open(Gag);
        EXPECT_FALSE(Main->Enabled());
    }
    EXPECT_TRUE(Main->Enabled());
}

// The TGAG is owned by Owner and freed along with it. The test then checks that Main can still be
// shown and activated.
TEST_F(AGAGTest, AFormFreedWithItsOpenDisplayIsLeftAlone) {
    auto Owner = std::make_unique<TForm>(nullptr);
    ASSERT_TRUE(ShowAndActivate(*Owner));
    auto* Gag = new TGAG(Owner.get());
    Gag->Ativa();
    EXPECT_FALSE(Owner->Enabled());
    Owner.reset(); // frees the display with it, without touching the form on its way out
    ASSERT_TRUE(ShowAndActivate(*Main));
}

// PAtiva disables the owner given to the constructor. Main owns the TGAG and frees it when the
// fixture ends.
TEST_F(AGAGTest, PAtivaDisablesTheOwner) {
    auto* Gag = new TGAG(Main.get());
    Gag->PAtiva();
    EXPECT_FALSE(Main->Enabled());
    Gag->PDesativa();
    EXPECT_TRUE(Main->Enabled());
    EXPECT_EQ(Gag->Form(), nullptr);
}

// Tipo 4 shows a screen box instead of the form, so Form() stays null. The box is 261 by 95, and
// the offsets from the screen centre are those sizes halved and rounded up: 131 and 48.
TEST_F(AGAGTest, TheScreenBoxStandsAtTheCentreWithItsTextAndGauge) {
    TGAG Gag(nullptr);
    Gag.Tipo = 4;
    Gag.SetTexto("Aguarde o Servidor...");
    Gag.Ativa();
    TCustomForm* Box = Gag.ScreenBox();
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Gag.Form(), nullptr);
    const int Cx = Screen->Width() / 2;
    const int Cy = Screen->Height() / 2;
    EXPECT_EQ(Box->Left(), Cx - 131);
    EXPECT_EQ(Box->Top(), Cy - 48);
    EXPECT_EQ(Box->Width(), 261);
    EXPECT_EQ(Box->Height(), 95);
    EXPECT_TRUE(Main->Enabled()) << "nothing is disabled";
    PumpEvents();
    EXPECT_EQ(Screen->ActiveForm(), Main.get()) << "the box takes no activation";

    // A full mm fills the gauge, so the pixel just inside its corner at (22, 38) is black.
    Gag.mm(10, 0, 10);
    const TPicture Shot = Grab(*Box);
    // The shot is saved as a test artifact for inspection.
    Shot.SavePng(ArtifactPath("AGAG-screen-box.png").string());
    EXPECT_EQ(Shot.Pixel(5, 5), ColorToRGB(clBtnFace));
    EXPECT_EQ(Shot.Pixel(100, 94), ColorToRGB(clWindowText)) << "outer bottom edge";
    EXPECT_EQ(Shot.Pixel(260, 50), ColorToRGB(clWindowText)) << "outer right edge";
    EXPECT_EQ(Shot.Pixel(100, 93), ColorToRGB(clBtnShadow)) << "inner bottom edge";
    EXPECT_EQ(Shot.Pixel(1, 50), ColorToRGB(clBtnHighlight)) << "left edge";
    EXPECT_EQ(Shot.Pixel(100, 1), ColorToRGB(clBtnHighlight)) << "top edge";
    EXPECT_EQ(Shot.Pixel(22 + 1, 38 + 1), clBlack) << "the gauge, full";
    // The test searches a rectangle for any pixel that is not the face colour, instead of one
    // exact pixel, because the glyph shapes depend on the font.
    bool Text = false;
    for (int X = 22; X < 120 && !Text; ++X)
        for (int Y = 14; Y < 30 && !Text; ++Y)
            Text = Shot.Pixel(X, Y) != ColorToRGB(clBtnFace);
    EXPECT_TRUE(Text) << "the text at (22, 14)";
    EXPECT_FALSE(Gag.Cancelou) << "the box cannot be cancelled";

    Gag.Desativa();
    EXPECT_EQ(Gag.ScreenBox(), nullptr);
}

// Tipo 7 shows the same box without a gauge: even after a full mm, the place where Tipo 4's gauge
// starts still shows the face.
TEST_F(AGAGTest, TheTextBoxHasNoGauge) {
    TGAG Gag(nullptr);
    Gag.Tipo = 7;
    Gag.SetTexto("Filtrando...");
    Gag.Ativa();
    ASSERT_NE(Gag.ScreenBox(), nullptr);
    Gag.mm(10, 0, 10);
    const TPicture Shot = Grab(*Gag.ScreenBox());
    EXPECT_EQ(Shot.Pixel(23, 39), ColorToRGB(clBtnFace)) << "no gauge";
    EXPECT_FALSE(Gag.Cancelou);
    Gag.Desativa();
    EXPECT_EQ(Gag.ScreenBox(), nullptr);
}

} // namespace
