// The colour chooser: the palette's order and pixels, the value field's text both ways, and
// TCorSeleciona.Executa driven with real mouse and key events on the modal dialog.
#include "foundation/controls/ACorSeleciona.h"
#include "foundation/controls/ACorSeleciona1.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Button.h"
#include "platform/gui/DialogService.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicControl.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace ZentTest;

// One expected palette entry: the swatch index, its colour and the reason SCOPED_TRACE shows when
// it fails.
struct SwatchCase {
    int Index;
    TColor Expected;
    const char* Why;
};

// Swatches 0 to 5 are greys, 6 to 11 full colours, and 12 to 227 a 6x6x6 cube in steps of 51 where
// index = 12 + 36r + 6g + b; swatch 100, for example, gives 100 - 12 = 88, so r = 2, g = 2, b = 4,
// that is (102, 102, 204).
constexpr SwatchCase SwatchCases[] = {
    {0, PaletteRGB(0, 0, 0), "the first grey is black"},
    {5, PaletteRGB(255, 255, 255), "the greys go up by 51 to white"},
    {6, PaletteRGB(0, 0, 255), "the full colours start with blue"},
    {9, PaletteRGB(255, 0, 0), "then green, cyan, red"},
    {11, PaletteRGB(255, 255, 0), "and end with yellow"},
    {12, PaletteRGB(0, 0, 0), "the cube starts at black, first of the second row"},
    {13, PaletteRGB(0, 0, 51), "blue changes fastest"},
    {18, PaletteRGB(0, 51, 0), "then green"},
    {48, PaletteRGB(51, 0, 0), "red slowest: 36 swatches per step"},
    {227, PaletteRGB(255, 255, 255), "the cube ends at white in the bottom-right corner"},
};

TEST(CorSelecionaTest, ThePaletteRunsGreysFullColoursThenTheCube) {
    for (const auto& Case : SwatchCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(CorDaAmostra(Case.Index), Case.Expected);
    }
    // 228 swatches fill the 12 columns by 19 rows that Centre and the hit cases divide the paint
    // box into.
    EXPECT_EQ(CorAmostras, 228);
}

struct TextCase {
    TColor Color;
    const char* Text;
    const char* Why;
};

// TextoDaCor writes the value in hexadecimal with red in the lowest byte, hence bbggrr; a
// palette-relative colour drops its top byte and shows six digits, while system and plain RGB
// values keep all eight.
constexpr TextCase TextCases[] = {
    {clBtnFace, "8000000F", "a system colour shows all eight digits"},
    {PaletteRGB(0, 0, 0), "000000", "palette-relative: six digits"},
    {PaletteRGB(0, 0, 255), "FF0000", "the digits are bbggrr: this is blue"},
    {RGB(0x12, 0x34, 0x56), "00563412", "a plain RGB value keeps its zero top byte"},
};

TEST(CorSelecionaTest, TheValueFieldShowsTheColourInHexadecimal) {
    for (const auto& Case : TextCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(TextoDaCor(Case.Color), Case.Text);
    }
}

struct TypedCase {
    const char* Text;
    TColor Expected;
    const char* Why;
};

// CorDigitada reads a run of at most eight hexadecimal digits: a top byte of 0, or 12 as in
// 12345678, gives way to the palette-relative mark over the low three bytes, palette-relative and
// system values stay as typed, and any other text gives palette-relative black.
const TypedCase TypedCases[] = {
    {"FF0000", PaletteRGB(0, 0, 255), "bbggrr, marked palette-relative: blue"},
    {"ff", PaletteRGB(255, 0, 0), "lower case, short"},
    {"02FF0000", PaletteRGB(0, 0, 255), "palette-relative already: as it is"},
    {"2000000", PaletteRGB(0, 0, 0), "palette-relative black stays itself, not 0x4000000"},
    {"8000000F", clBtnFace, "the text shown for the button face is the button face again"},
    {"80000005", clWindow, "a system colour"},
    {"12345678", PaletteRGB(0x78, 0x56, 0x34), "a top byte no colour has: kept as bbggrr"},
    {"", PaletteRGB(0, 0, 0), "empty: 0"},
    {"zz", PaletteRGB(0, 0, 0), "not hexadecimal: 0"},
    {"$FF", PaletteRGB(0, 0, 0), "a second dollar is not hexadecimal"},
    {" FF", PaletteRGB(0, 0, 0), "a blank is not a digit"},
    {"-1", PaletteRGB(0, 0, 0), "no sign"},
    {"123456789", PaletteRGB(0, 0, 0), "nine digits do not fit: 0"},
};

TEST(CorSelecionaTest, ATypedValueBecomesAColour) {
    for (const auto& Case : TypedCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(CorDigitada(Case.Text), Case.Expected);
    }
}

TEST(CorSelecionaTest, StoresWhatItDoesNotUse) {
    // Checks the defaults of fields the dialog tests never read, and that the list and bitmap
    // setters keep copies of what they are given.
    TCorSeleciona Cor(nullptr);
    EXPECT_EQ(Cor.Color(), 0);
    EXPECT_TRUE(Cor.Options.Empty());
    EXPECT_EQ(Cor.Tipo, 0);
    EXPECT_EQ(Cor.Padrao, 0);
    TStringList Cores;
    Cores.Add("ColorA=FFFFFF");
    Cor.SetCustomColors(Cores);
    // Clearing the caller's list after the set shows the chooser kept its own copy.
    Cores.Clear();
    EXPECT_EQ(Cor.CustomColors().Count(), 1) << "assigned by copy";
    TBitmap Textura(4, 3);
    Cor.SetTextura(Textura);
    // Resizing the caller's bitmap afterwards leaves the stored one at 4 by 3.
    Textura.SetSize(8, 8);
    EXPECT_EQ(Cor.Textura().Width(), 4) << "assigned by copy";
}

// Drives TCorSeleciona::Executa, whose modal loop blocks the test; WhenOpen's timer acts from
// inside that loop, and F_CorSeleciona is how the handler finds the open dialog and how tests see
// that it is gone.
class CorSelecionaDialogTest : public testing::Test {
protected:
    // A fresh timer per test, owned by the fixture rather than any form, so it outlives each
    // dialog.
    void SetUp() override { Timer = std::make_unique<TTimer>(nullptr); }

    // Runs Action once the chooser's dialog is up and active, from the dialog's own loop.
    void WhenOpen(std::function<void(TF_CorSeleciona&)> Action) {
        // Sets only the interval and the handler; once a handler has run and disabled the timer, a
        // test must enable it again, as OnlyOneChooserIsOpenAtATime does.
        Timer->SetInterval(5);
        const auto Deadline = std::chrono::steady_clock::now() + GuiTimeout;
        Timer->OnTimer = [this, Action, Deadline](TObject*) {
            // If the dialog exists but is still not active after GuiTimeout, the test fails and
            // the dialog is closed so Executa returns instead of hanging.
            if (F_CorSeleciona && !F_CorSeleciona->Active() && std::chrono::steady_clock::now() > Deadline) {
                ADD_FAILURE() << "the dialog never became active";
                Timer->SetEnabled(false);
                F_CorSeleciona->Close();
                return;
            }
            // Before the dialog exists, or while it is inactive, the tick does nothing and the
            // timer keeps polling.
            if (!F_CorSeleciona || !F_CorSeleciona->Active())
                return;
            // Disabled before Action runs, so Action runs once even though its clicks and keys
            // pump events.
            Timer->SetEnabled(false);
            // Opened lets a test check that Action ran, and how many times.
            ++Opened;
            Action(*F_CorSeleciona);
        };
    }

    // The centre of swatch K in the paint box's coordinates.
    static TPoint Centre(const TF_CorSeleciona& F, int K) {
        // Each column is 151 / 12 = 12.58 pixels wide and each row 205 / 19 = 10.79 high; swatch
        // 13, column 1 of row 1, has its centre at (18, 16) after truncation.
        const double W = F.pb->Width() / 12.0;
        const double H = F.pb->Height() / 19.0;
        return Point(static_cast<int>((K % 12 + 0.5) * W), static_cast<int>((K / 12 + 0.5) * H));
    }

    static void ClickSwatch(TF_CorSeleciona& F, int K) {
        const TPoint P = Centre(F, K);
        // The move comes before the click, so the hover caption LMensagem shows the swatch as
        // well.
        MouseMove(*F.pb, P.X, P.Y);
        MouseClick(*F.pb, P.X, P.Y);
    }

    // The Sistema buttons' checked states in order, for comparing all five at once.
    static std::vector<bool> Checks(const TF_CorSeleciona& F) {
        std::vector<bool> All;
        for (const TRadioButton* Each : F.Sistema)
            All.push_back(Each->Checked());
        return All;
    }

    std::unique_ptr<TTimer> Timer;
    TCorSeleciona Cor{nullptr};
    int Opened = 0;
};

TEST_F(CorSelecionaDialogTest, TheDialogIsLaidOutWithItsCaptions) {
    TF_CorSeleciona F(nullptr);
    EXPECT_EQ(F.Caption(), "Cor");
    EXPECT_EQ(F.BorderStyle(), bsDialog);
    EXPECT_EQ(F.Position(), poScreenCenter);
    EXPECT_EQ(F.ClientWidth(), 334);
    EXPECT_EQ(F.ClientHeight(), 278);
    EXPECT_EQ(F.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(F.pb->Width(), 151);
    EXPECT_EQ(F.pb->Height(), 205);
    EXPECT_EQ(F.Label1->Caption(), "Cor: ");
    EXPECT_EQ(F.Button3->Caption(), "Avançado..."_a);
    EXPECT_EQ(F.Button1->Caption(), "&OK");
    EXPECT_TRUE(F.Button1->Default());
    EXPECT_EQ(F.Button2->Caption(), "&Cancelar");
    EXPECT_TRUE(F.Button2->Cancel);
    const char* Names[] = {"Janela", "Face do botão", "Sombra (botão)", "Luz (botão)", "Texto"};
    for (std::size_t I = 0; I < 5; ++I)
        EXPECT_EQ(F.Sistema[I]->Caption(), Cp1252::FromUtf8(Names[I]));
    EXPECT_EQ(F.GroupBox1->Caption(), " Cores do windows ");
    EXPECT_EQ(F.Sistema[0]->Parent(), F.GroupBox1);
    // A new dialog starts with Aceito false.
    EXPECT_FALSE(F.Aceito());
}

TEST_F(CorSelecionaDialogTest, ThePaletteIsPaintedWhereItIsHit) {
    TF_CorSeleciona F(nullptr);
    ASSERT_TRUE(ShowAndActivate(F));
    // Grabbed from ScrollBox1, in whose coordinates the paint box's Left and Top are given, so
    // Origin maps paint-box points into the shot.
    const TPicture Shot = Grab(*F.ScrollBox1);
    (void)Grab(F).SavePng(ArtifactPath("CorSeleciona-dialog.png").string());
    const TPoint Origin = Point(F.pb->Left(), F.pb->Top());
    for (const int K : {0, 6, 11, 12, 100, 227}) {
        SCOPED_TRACE(K);
        const TPoint P = Centre(F, K);
        // Swatch 100, for one, is row 100 / 12 = 8, column 100 % 12 = 4, and its centre pixel must
        // show its palette colour.
        EXPECT_EQ(Shot.Pixel(Origin.X + P.X, Origin.Y + P.Y), ColorToDisplayRGB(CorDaAmostra(K)));
        MouseMove(*F.pb, P.X, P.Y);
        const TColor C = CorDaAmostra(K);
        // The hover caption orders the digits red, green, blue, the reverse of LCor1's bbggrr.
        EXPECT_EQ(F.LMensagem->Caption(), IntToHex(std::int32_t{GetRValue(C)}, 2) + IntToHex(std::int32_t{GetGValue(C)}, 2) +
                                              IntToHex(std::int32_t{GetBValue(C)}, 2))
            << "red, green, blue";
    }
    // Each swatch is outlined in black: swatch 1 (51, 51, 51) begins at round(12.58) = 13.
    EXPECT_EQ(Shot.Pixel(Origin.X + 13, Origin.Y + 5), clBlack);
    EXPECT_EQ(Shot.Pixel(Origin.X + 14, Origin.Y + 5), RGB(51, 51, 51));
    // (150, 204) is the last pixel of the 151 by 205 box, on the outline of swatch 227.
    EXPECT_EQ(Shot.Pixel(Origin.X + 150, Origin.Y + 204), clBlack) << "the last swatch's corner";
}

struct HitCase {
    int X, Y, Swatch;
    const char* Why;
};

constexpr HitCase HitCases[] = {
    {0, 0, 0, "the top-left corner"},
    {12, 10, 0, "12 <= 12.58 and 10 <= 10.79: still the first"},
    {13, 0, 1, "past 12.58: the second column"},
    {0, 11, 12, "past 10.79: the second row starts with swatch 12"},
    {150, 204, 227, "the bottom-right corner"},
};

TEST_F(CorSelecionaDialogTest, APressTakesTheSwatchUnderTheMouse) {
    TF_CorSeleciona F(nullptr);
    ASSERT_TRUE(ShowAndActivate(F));
    for (const auto& Case : HitCases) {
        SCOPED_TRACE(Case.Why);
        // Reset to a system colour, which no swatch has, before each press, so a press that misses
        // cannot pass by keeping the last case's swatch.
        F.MostraCor(clBtnFace);
        MouseClick(*F.pb, Case.X, Case.Y);
        EXPECT_EQ(F.PCor->Color(), CorDaAmostra(Case.Swatch));
        EXPECT_EQ(F.LCor1->Text(), TextoDaCor(CorDaAmostra(Case.Swatch)));
    }
}

TEST_F(CorSelecionaDialogTest, OpensOnASystemColourWithItsButtonChecked) {
    Cor.SetColor(clBtnFace);
    WhenOpen([&](TF_CorSeleciona& F) {
        // clBtnFace is the second of the five system colours, so only Sistema[1] is checked.
        EXPECT_EQ(Checks(F), (std::vector<bool>{false, true, false, false, false}));
        EXPECT_EQ(F.LCor1->Text(), "8000000F");
        EXPECT_EQ(F.PCor->Color(), clBtnFace);
        // Escape ends the dialog as cancelled.
        KeyClick(VK_ESCAPE);
    });
    EXPECT_FALSE(Cor.Executa());
    EXPECT_EQ(Opened, 1);
    EXPECT_EQ(Cor.Color(), clBtnFace);
    // Executa clears the global reference when its dialog closes, which
    // OnlyOneChooserIsOpenAtATime relies on.
    EXPECT_EQ(F_CorSeleciona, nullptr) << "the dialog is gone";
}

TEST_F(CorSelecionaDialogTest, ASwatchAndOkGiveItsPaletteColour) {
    Cor.SetColor(clWindow);
    WhenOpen([&](TF_CorSeleciona& F) {
        EXPECT_TRUE(F.Sistema[0]->Checked());
        ClickSwatch(F, 0);
        // Swatch 0 is palette-relative black: six zeros in LCor1, and the same six in the red,
        // green, blue hover caption since every channel is zero.
        EXPECT_EQ(F.LCor1->Text(), "000000");
        EXPECT_EQ(F.LMensagem->Caption(), "000000");
        EXPECT_EQ(Checks(F), std::vector<bool>(5, false)) << "a swatch unchecks the system colours";
        MouseClick(*F.Button1, 10, 10);
    });
    EXPECT_TRUE(Cor.Executa());
    EXPECT_EQ(Cor.Color(), PaletteRGB(0, 0, 0));
}

TEST_F(CorSelecionaDialogTest, CancellingLeavesTheColour) {
    Cor.SetColor(PaletteRGB(10, 20, 30));
    WhenOpen([&](TF_CorSeleciona& F) {
        ClickSwatch(F, 227);
        // Button2 cancels, so swatch 227, picked just before, is dropped.
        MouseClick(*F.Button2, 10, 10);
    });
    EXPECT_FALSE(Cor.Executa());
    EXPECT_EQ(Cor.Color(), PaletteRGB(10, 20, 30));
}

TEST_F(CorSelecionaDialogTest, ASystemColourButtonShowsItsColour) {
    WhenOpen([&](TF_CorSeleciona& F) {
        MouseClick(*F.Sistema[4], 5, 8);
        // Sistema[4] gives system colour 8, and Sistema[2] system colour 0x10, which is
        // clBtnShadow.
        EXPECT_EQ(F.LCor1->Text(), "80000008");
        MouseClick(*F.Sistema[2], 5, 8);
        EXPECT_EQ(F.LCor1->Text(), "80000010");
        EXPECT_EQ(Checks(F), (std::vector<bool>{false, false, true, false, false})) << "one at a time";
        KeyClick(VK_RETURN);
    });
    EXPECT_TRUE(Cor.Executa()) << "Enter presses OK";
    EXPECT_EQ(Cor.Color(), clBtnShadow);
}

TEST_F(CorSelecionaDialogTest, TypingAValueColoursThePreview) {
    Cor.ValorEditavel = true; // the revision with a value the user may type
    WhenOpen([&](TF_CorSeleciona& F) {
        // EdicaoDoValor gives the editable value field, which is LCor1 itself when ValorEditavel
        // is on.
        TEdit* Valor = F.EdicaoDoValor();
        ASSERT_NE(Valor, nullptr);
        ASSERT_EQ(static_cast<TControl*>(Valor), F.LCor1);
        (void)Grab(F).SavePng(ArtifactPath("CorSeleciona-editable.png").string());
        Valor->SetFocus();
        Valor->SelectAll();
        TypeText("FF0000");
        // Read as bbggrr, "FF0000" puts FF in the blue byte, so the preview turns palette-relative
        // blue while the field keeps the text as typed.
        EXPECT_EQ(F.PCor->Color(), PaletteRGB(0, 0, 255)) << "bbggrr: blue";
        EXPECT_EQ(Valor->Text(), "FF0000") << "the typed text is left as typed";
        // A pixel well inside the preview panel shows it is repainted, not only that its Color
        // changed.
        EXPECT_EQ(Grab(*F.PCor).Pixel(75, 24), clBlue);
        Valor->SelectAll();
        TypeText("xyz");
        // Invalid text still changes the preview: it falls back to palette-relative black, as the
        // "zz" row of TypedCases does.
        EXPECT_EQ(F.PCor->Color(), PaletteRGB(0, 0, 0)) << "not hexadecimal: black";
        Valor->SelectAll();
        TypeText("8000000F");
        EXPECT_EQ(F.PCor->Color(), clBtnFace);
        MouseClick(*F.Button1, 10, 10);
    });
    EXPECT_TRUE(Cor.Executa());
    EXPECT_EQ(Cor.Color(), clBtnFace);
}

// The base dialog only shows the value, in a label: nothing in it takes typed text, and the
// keys typed leave the preview alone.
TEST_F(CorSelecionaDialogTest, TheBaseDialogShowsTheValueInALabel) {
    Cor.SetColor(PaletteRGB(0, 0, 255));
    WhenOpen([&](TF_CorSeleciona& F) {
        EXPECT_EQ(F.EdicaoDoValor(), nullptr);
        EXPECT_NE(dynamic_cast<TLabel*>(F.LCor1), nullptr) << "the value field is a label";
        for (int I = 0; I < F.ComponentCount(); ++I)
            EXPECT_EQ(dynamic_cast<TEdit*>(F.Components(I)), nullptr) << "no edit in the base dialog";
        EXPECT_EQ(F.LCor1->Text(), "FF0000");
        (void)Grab(F).SavePng(ArtifactPath("CorSeleciona-base.png").string());
        TypeText("00FF00");
        EXPECT_EQ(F.PCor->Color(), PaletteRGB(0, 0, 255));
        ClickSwatch(F, 7);
        EXPECT_EQ(F.LCor1->Text(), TextoDaCor(CorDaAmostra(7))) << "the label follows the choice";
        MouseClick(*F.Button1, 10, 10);
    });
    EXPECT_TRUE(Cor.Executa());
    EXPECT_EQ(Cor.Color(), CorDaAmostra(7));
}

TEST_F(CorSelecionaDialogTest, AdvancedOpensTheColourDialogOnThePreview) {
    ScriptedDialogs Script;
    // The script answers the first colour dialog with RGB(10, 20, 30) and cancels the second.
    Script.AnswerColor(RGB(10, 20, 30));
    Script.CancelColor();
    Cor.SetColor(clBtnFace);
    WhenOpen([&](TF_CorSeleciona& F) {
        MouseClick(*F.Button3, 10, 10);
        ASSERT_EQ(Script.ColorRequests().size(), 1u);
        const TColorDialogRequest& Asked = Script.ColorRequests()[0];
        // The colour dialog is asked with the preview's colour converted to plain RGB, and fully
        // open.
        EXPECT_EQ(Asked.Color, ColorToRGB(clBtnFace)) << "the preview's colour as RGB";
        EXPECT_TRUE(Asked.FullOpen);
        ASSERT_GE(Asked.CustomColors.size(), 2u);
        EXPECT_EQ(Asked.CustomColors[0], ColorToRGB(clBtnFace)) << "ColorA=8000000F";
        EXPECT_EQ(Asked.CustomColors[1], ColorToRGB(clWindow)) << "ColorB=80000005";
        EXPECT_EQ(F.PCor->Color(), PaletteRGB(10, 20, 30)) << "the choice, marked palette-relative";
        // Palette-relative (10, 20, 30) shown as bbggrr: 30 is 1E, 20 is 14 and 10 is 0A.
        EXPECT_EQ(F.LCor1->Text(), "1E140A");
        EXPECT_EQ(Checks(F), std::vector<bool>(5, false));
        // Cancelled: the preview and the buttons stay.
        MouseClick(*F.Sistema[0], 5, 8);
        // Sistema[0], clicked just above, made the preview clWindow, which this second, cancelled
        // colour dialog must keep.
        MouseClick(*F.Button3, 10, 10);
        EXPECT_EQ(Script.ColorRequests().size(), 2u);
        EXPECT_EQ(F.PCor->Color(), clWindow);
        EXPECT_TRUE(F.Sistema[0]->Checked());
        MouseClick(*F.Button1, 10, 10);
    });
    EXPECT_TRUE(Cor.Executa());
    EXPECT_EQ(Cor.Color(), clWindow);
}

TEST_F(CorSelecionaDialogTest, OnlyOneChooserIsOpenAtATime) {
    WhenOpen([&](TF_CorSeleciona& F) {
        // A second chooser, asked to open while the first dialog is still up.
        TCorSeleciona Other(nullptr);
        Other.SetColor(clRed);
        // Executa refuses while F_CorSeleciona points at an open dialog, and leaves Other's colour
        // as it was.
        EXPECT_FALSE(Other.Executa()) << "a second chooser shows nothing";
        EXPECT_EQ(F_CorSeleciona, &F);
        EXPECT_EQ(Other.Color(), clRed);
        KeyClick(VK_ESCAPE);
    });
    EXPECT_FALSE(Cor.Executa());
    EXPECT_EQ(Opened, 1);
    WhenOpen([&](TF_CorSeleciona&) { KeyClick(VK_RETURN); });
    // The first handler disabled the timer, so it must be enabled again for the new handler to
    // run.
    Timer->SetEnabled(true);
    EXPECT_TRUE(Cor.Executa()) << "the reference was cleared: a new dialog opens";
}

TEST_F(CorSelecionaDialogTest, ACancelledMouseModeClosesTheDialog) {
    WhenOpen([&](TF_CorSeleciona& F) {
        ClickSwatch(F, 50);
        // CM_CANCELMODE with Button3 as its argument closes the dialog unaccepted, even after a
        // swatch was chosen, so the colour stays at its default 0.
        F.Perform(CM_CANCELMODE, 0, reinterpret_cast<std::intptr_t>(F.Button3));
    });
    EXPECT_FALSE(Cor.Executa());
    EXPECT_EQ(Cor.Color(), 0);
}

} // namespace
