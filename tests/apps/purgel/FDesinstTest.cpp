// The uninstaller's window on the offscreen platform: its frame, its place, and the step it
// shows painted before the run goes on.
#include "apps/purgel/uninst1.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Label.h"
#include "platform/gui/Screen.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ZentTest;

// Whether any pixel of the label's rectangle on the form is dark, as text is.
bool HasText(const TPicture& Picture, const TLabel& Label) {
    // Scans every pixel inside the label's bounds, which are in form coordinates, row by row. A
    // label of zero width or height scans nothing and so reports false.
    for (int Y = Label.Top(); Y < Label.Top() + Label.Height(); ++Y)
        for (int X = Label.Left(); X < Label.Left() + Label.Width(); ++X) {
            const TColor C = Picture.Pixel(X, Y);
            // All three of the colour's low bytes must be below 0x60. A pixel that is bright in
            // any one channel is not counted as text.
            if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60)
                return true;
        }
    // No dark pixel was found anywhere in the label's rectangle.
    return false;
}

// Checks the caption, the dialog border, centring on the screen and the bold message line, then
// that once shown the form sits within one pixel of the centred place. For example, a 1025-pixel
// screen and a 300-pixel form give (1025 - 300) / 2 = 362 by integer division.
TEST(FDesinstTest, ADialogInTheMiddleOfTheScreenWithABoldLine) {
    TFDesinst Form(nullptr);
    EXPECT_EQ(Form.Caption(), "Desinstalador");
    EXPECT_EQ(Form.BorderStyle(), bsDialog);
    EXPECT_EQ(Form.Position(), poScreenCenter);
    EXPECT_TRUE(Form.LMsg->Font().Style().Contains(fsBold));
    // Position is only checked once the form is shown and active, because the centred place is
    // taken from the form's final size.
    ASSERT_TRUE(ShowAndActivate(Form));
    const int Left = (Screen->Width() - Form.Width()) / 2;
    const int Top = (Screen->Height() - Form.Height()) / 2;
    // The one-pixel tolerance covers the rounding of an odd difference between the screen and form
    // widths.
    EXPECT_NEAR(Form.Left(), Left, 1);
    EXPECT_NEAR(Form.Top(), Top, 1);
}

TEST(FDesinstTest, EachStepIsShownAtOnce) {
    TFDesinst Form(nullptr);
    ASSERT_TRUE(ShowAndActivate(Form));
    // Before any step, the message area shows no dark pixels.
    EXPECT_FALSE(HasText(Grab(Form), *Form.LMsg));
    // No events are pumped between this call and the grab below, so ShowStep itself must leave the
    // label painted.
    Form.ShowStep("Eliminando arquivo C:\\Arquivos de Programas\\Panorel\\panorel.exe...");
    EXPECT_EQ(Form.LMsg->Caption(), "Eliminando arquivo C:\\Arquivos de Programas\\Panorel\\panorel.exe...");
    // The label sizes itself to its caption, so a text this long has to measure over 200 pixels.
    EXPECT_GT(Form.LMsg->Width(), 200) << "the label fits its text";
    EXPECT_TRUE(HasText(Grab(Form), *Form.LMsg));
    // A second, shorter step replaces the caption outright rather than adding to it.
    Form.ShowStep("Apagando links...");
    EXPECT_EQ(Form.LMsg->Caption(), "Apagando links...");
}

// The label lies wholly inside the window's client area, with the form's margin to the right.
void ExpectWhole(const TFDesinst& Form) {
    // The label must not start left of the client area and must end at least 8 pixels before its
    // right edge. For example, a client width of 400 with the label at left 8 and width 380 ends
    // at 388, which is ≤ 392 and passes.
    EXPECT_GE(Form.LMsg->Left(), 0);
    EXPECT_LE(Form.LMsg->Left() + Form.LMsg->Width(), Form.ClientWidth() - 8)
        << "the line ends inside the window: " << Form.LMsg->Width() << " pixels in " << Form.ClientWidth();
}

// A step wider than the window but narrower than the work area must widen the window, keep the
// whole text and stay centred on the work area.
TEST(FDesinstTest, ALongPathWidensTheWindowAndShowsWhole) {
    TFDesinst Form(nullptr);
    ASSERT_TRUE(ShowAndActivate(Form));
    const int Before = Form.ClientWidth();
    const AnsiString Step = "Eliminando arquivo C:\\Arquivos de Programas\\Tavrix\\Panorel\\objs\\"
                            "tanque de condensado.lobjp...";
    TCanvas Measure;
    Measure.Font().Assign(Form.LMsg->Font());
    // Both assertions are preconditions on the font's measure. If the step did not overflow the
    // window, or could not fit on the screen with margins, the test would stop instead of passing
    // for the wrong reason.
    ASSERT_GT(Measure.TextWidth(Step) + 32, Before) << "longer than the window";
    ASSERT_LT(Measure.TextWidth(Step) + 64, Screen->WorkAreaWidth()) << "shorter than the screen";
    Form.ShowStep(Step);
    // The screen can hold the whole text, so the caption must be the step verbatim, with nothing
    // shortened.
    EXPECT_EQ(Form.LMsg->Caption(), Step) << "the screen holds it: nothing is left out";
    EXPECT_GT(Form.ClientWidth(), Before);
    ExpectWhole(Form);
    // The window is centred against the work area's width, not the full screen's.
    EXPECT_NEAR(Form.Left(), (Screen->WorkAreaWidth() - Form.Width()) / 2, 1) << "still in the middle";
    EXPECT_TRUE(HasText(Grab(Form), *Form.LMsg));
    // The screenshot is kept as an artifact for inspection by eye.
    Grab(Form).SavePng(ArtifactPath("purgel-long-path.png").string());
    // After widening, a shorter step must still lie inside the window's margin.
    Form.ShowStep("Apagando links...");
    EXPECT_EQ(Form.LMsg->Caption(), "Apagando links...");
    ExpectWhole(Form);
}

// Forty repeated folder names make a path far longer than any one line the window may show.
TEST(FDesinstTest, APathWiderThanTheScreenLosesItsMiddleNotItsEnd) {
    TFDesinst Form(nullptr);
    ASSERT_TRUE(ShowAndActivate(Form));
    AnsiString Folders;
    for (int I = 0; I < 40; ++I)
        Folders += "Pasta de instalacao numero " + std::to_string(I) + "\\";
    Form.ShowStep("Eliminando arquivo C:\\" + Folders + "panorel.exe...");
    const AnsiString Shown = Form.LMsg->Caption();
    // rfind with a start position of 0 is a starts-with test: the opening words and the first
    // folder survive the cut.
    EXPECT_EQ(Shown.rfind("Eliminando arquivo C:\\Pasta de instalacao numero 0\\", 0), 0u) << Shown;
    // The text already ends in dots, so the first "..." being found somewhere else proves an
    // ellipsis was inserted earlier in the text.
    EXPECT_NE(Shown.find("..."), Shown.size() - 3) << "dots in the middle: " << Shown;
    // The last 15 characters are the separator, the 11-character file name and the trailing dots,
    // all of which must survive.
    EXPECT_EQ(Shown.substr(Shown.size() - 15), "\\panorel.exe...") << Shown;
    // The window is never allowed to grow past the work area.
    EXPECT_LE(Form.Width(), Screen->WorkAreaWidth());
    ExpectWhole(Form);
    Grab(Form).SavePng(ArtifactPath("purgel-shortened-path.png").string());
}

// Table test of EncurtaNoMeio(text, font, room in pixels): the rows run from a text that fits
// exactly down to no room at all, plus a text without separators and an empty text.
TEST(FDesinstTest, EncurtaNoMeioKeepsTheEndAndWhatFits) {
    TFont Font;
    Font.SetStyle({fsBold});
    TCanvas Measure;
    Measure.Font().Assign(Font);
    // Measures with the same bold font that is passed to the function, so the widths match what it
    // computes.
    const auto Width = [&](const AnsiString& T) { return Measure.TextWidth(T); };
    const AnsiString Path = "Eliminando arquivo C:\\Programas\\Tavrix\\Panorel\\panorel.exe...";
    struct Row {
        const char* Why;
        AnsiString Text;
        int Room;
        AnsiString Expected; // "" : only checked to fit
    } Rows[] = {
        {"it fits", Path, Width(Path), Path},
        {"one pixel short: the folder next to the name gives way first", Path, Width(Path) - 1,
         ""},
        {"only the name fits", Path, Width("...\\panorel.exe..."), "...\\panorel.exe..."},
        {"not even the name", Path, Width("...exe..."), "...exe..."},
        {"no room at all", Path, 0, "..."},
        {"no folders: the cut is in the middle", "abcdefghijklmnopqrstuvwxyz", Width("abcdefghijklmnopqrstuvwxyz") - 1, ""},
        {"empty", "", 0, ""},
    };
    // Each row runs under its description as trace, so a failure names the case.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        const AnsiString Got = EncurtaNoMeio(R.Text, Font, R.Room);
        // A row with an empty Expected is only checked to fit. The empty-text row is the
        // exception: its empty result is compared exactly.
        if (!R.Expected.empty() || R.Text.empty()) {
            EXPECT_EQ(Got, R.Expected);
        }
        // The result never exceeds Room, except that "..." is the floor. With room 0 the function
        // still returns "...", which is wider than 0.
        EXPECT_LE(Width(Got), std::max(R.Room, Width("...")));
    }
    // Being one pixel short cuts inside the folder next to the file name. The text up to that
    // folder's first letters stays, and so does the separator with the file name and dots.
    const AnsiString Cut = EncurtaNoMeio(Path, Font, Width(Path) - 1);
    EXPECT_EQ(Cut.substr(Cut.size() - 15), "\\panorel.exe...");
    EXPECT_EQ(Cut.rfind("Eliminando arquivo C:\\Programas\\Tavrix\\Pan", 0), 0u) << Cut;
}

} // namespace
