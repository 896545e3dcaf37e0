// The controls Qt draws, as the class library's programs show them: each in its own Font
// (face, size, style, colour) with the suite's default font where none is set, the classic
// look (sunken 2-pixel edit frames, the default button's black frame, dotted focus marks),
// and window titles that are the caption alone.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/RadioButton.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace ZentTest;

// The columns where pixels of exactly Color lie (text drawn without smoothing); -1 when none.
struct TSpan {
    // Left stays -1 until a pixel matches, so Width() gives 0 for an empty span; otherwise both
    // ends count, e.g. Left 4 and Right 9 give a width of 6.
    int Left = -1, Right = -1;
    int Width() const { return Left < 0 ? 0 : Right - Left + 1; }
};

// Scans every row from column From to the right edge and widens the span to each pixel exactly
// equal to Color. Other shades, such as smoothed glyph edges, are not counted. From lets a caller
// skip a leading area, as the focus test does with the box or circle.
TSpan ColumnsOf(const TPicture& Picture, TColor Color, int From = 0) {
    TSpan Span;
    for (int Y = 0; Y < Picture.Height; ++Y)
        for (int X = From; X < Picture.Width; ++X)
            if (Picture.Pixel(X, Y) == Color) {
                // The first hit sets Left outright, since -1 would win any min; after that, Left
                // keeps the smallest column found in any row.
                Span.Left = Span.Left < 0 ? X : std::min(Span.Left, X);
                Span.Right = std::max(Span.Right, X);
            }
    return Span;
}

// How wide the suite's canvas draws Text in Font: what the labels and grids beside the
// native controls show.
int CanvasTextWidth(const TFont& Font, const AnsiString& Text) {
    // Draws Text on an off-screen 400x60 bitmap and measures its ink the same way ColumnsOf
    // measures a grab, so the two widths can be compared column for column.
    TBitmap Bitmap;
    Bitmap.SetSize(400, 60);
    TCanvas& C = Bitmap.Canvas();
    // The background is filled white first, so the only black pixels afterwards are the text's.
    C.Brush().SetColor(clWhite);
    C.FillRect(Rect(0, 0, 400, 60));
    C.Font().Assign(Font);
    // The colour is forced to black after Assign, so the scan finds the glyphs whatever colour
    // Font carries; only the width is compared, never the colour.
    C.Font().SetColor(clBlack);
    // The 4,4 offset keeps the glyphs off the bitmap's edge. Text wider than about 396 pixels
    // would be cut off and measured short.
    C.TextOut(4, 4, Text);
    // This is the same exact-colour span scan as ColumnsOf, run over the canvas's own pixels.
    TSpan Span;
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 400; ++X)
            if (C.Pixels(X, Y) == clBlack) {
                Span.Left = Span.Left < 0 ? X : std::min(Span.Left, X);
                Span.Right = std::max(Span.Right, X);
            }
    return Span.Width();
}

// Each test builds a fresh form with no owner. The controls made by Add are owned by the form and
// are freed with it when the unique_ptr releases it.
class NativeLookTest : public testing::Test {
public:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(60, 60, 420, 300);
    }

    // Creates a T owned by the form and parented to it, at the given bounds. The font test reads
    // the controls back through Form->Controls in the order this was called.
    template <class T>
    T* Add(int Left, int Top, int Width, int Height) {
        auto* Control = new T(Form.get());
        Control->SetBounds(Left, Top, Width, Height);
        Control->SetParent(Form.get());
        return Control;
    }

    std::unique_ptr<TForm> Form;
};

TEST_F(NativeLookTest, NativeControlsDrawTheirTextInTheirFont) {
    // Each case holds how to make a control, the text it shows, and an optional font change
    // applied before the form is shown.
    struct Case {
        const char* What;
        std::function<TWinControl*(NativeLookTest&)> Make;
        AnsiString Text;
        std::function<void(TFont&)> Set; // nothing: the class library's default font
    };
    const Case Cases[] = {
        {"button, default font", [](NativeLookTest& T) { return T.Add<TButton>(8, 8, 75, 25); }, "Cancelar", {}},
        {"check box, default font", [](NativeLookTest& T) { return T.Add<TCheckBox>(8, 40, 97, 17); },
         "Automático"_a, {}},
        {"radio button, Arial 13 px bold", [](NativeLookTest& T) { return T.Add<TRadioButton>(8, 64, 160, 21); },
         "Manual",
         [](TFont& F) {
             F.SetName("Arial");
             F.SetHeight(-13);
             F.SetStyle({fsBold});
         }},
        {"edit, maroon", [](NativeLookTest& T) { return T.Add<TEdit>(8, 92, 160, 21); }, "Tanque de água"_a,
         [](TFont& F) { F.SetColor(clMaroon); }},
        {"combo box, green italic",
         [](NativeLookTest& T) { return T.Add<TComboBox>(8, 120, 160, 21); }, "Válvula"_a,
         [](TFont& F) {
             F.SetColor(clGreen);
             F.SetStyle({fsItalic});
         }},
    };
    // The focus stays on an empty edit, so no focus mark or default frame joins the text.
    Add<TEdit>(200, 8, 100, 21);
    // Every control is made, styled and given its text before the form is shown, so its first
    // paint already uses the final font.
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.What);
        TWinControl* Control = Each.Make(*this);
        // An empty Set leaves the font alone, so those cases test the library's default font.
        if (Each.Set)
            Each.Set(Control->Font());
        Control->SetText(Each.Text);
    }
    ASSERT_TRUE(ShowAndActivate(*Form));
    // The count starts at 1 because the focus edit was parented first and takes index 0; the cases
    // follow in the order the first loop created them.
    int I = 1;
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.What);
        auto* Control = static_cast<TWinControl*>(Form->Controls(I++));
        const TPicture Shown = Grab(*Control);
        // ColorToRGB turns the font colour, which may be a system colour, into the plain RGB that
        // the grab holds.
        const TSpan Text = ColumnsOf(Shown, ColorToRGB(Control->Font().Color()));
        // A width of 0 means no pixel had exactly the font colour, and the width check below would
        // then prove nothing.
        ASSERT_GT(Text.Width(), 0) << "the text is drawn in the font's colour";
        // Comparing widths rather than pixels allows each native control to place its text at its
        // own offset and on its own background.
        EXPECT_EQ(Text.Width(), CanvasTextWidth(Control->Font(), Each.Text))
            << "as wide as the suite's own controls draw it in the same font";
    }
}

TEST_F(NativeLookTest, EditsAreSunkenTwoPixelsAndTheDefaultButtonHasABlackFrame) {
    auto* Edit = Add<TEdit>(8, 8, 121, 21);
    auto* Ok = Add<TButton>(8, 40, 75, 25);
    Ok->SetCaption("OK");
    Ok->SetDefault(true);
    auto* Other = Add<TButton>(90, 40, 75, 25);
    Other->SetCaption("Outro");
    ASSERT_TRUE(ShowAndActivate(*Form));
    // Grab gives the control's own picture with 0,0 at its top-left, so the outer frame line is
    // row or column 0 and the inner one is 1; at the bottom they are Height-1 and Height-2.
    const TPicture E = Grab(*Edit);
    // Sampling the middle column keeps away from the corners where the top and side edges meet;
    // row 10 does the same for the left edge of the 21-pixel edit.
    const int Mid = E.Width / 2;
    // The classic sunken edge: shadow then dark shadow above and left, highlight then
    // light below and right.
    EXPECT_EQ(E.Pixel(Mid, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(E.Pixel(Mid, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(E.Pixel(0, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(E.Pixel(1, 10), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(E.Pixel(Mid, E.Height - 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(E.Pixel(Mid, E.Height - 2), ColorToRGB(cl3DLight));
    // The edit is empty, so the middle of row 10, inside both frame lines, shows the window
    // colour.
    EXPECT_EQ(E.Pixel(Mid, 10), ColorToRGB(clWindow));

    // The four points are the middles of the 75x25 button's edges: top row 0, left column 0,
    // bottom row 24 and right column 74.
    const TPicture Default = Grab(*Ok);
    for (const auto& [X, Y] : {std::pair{30, 0}, {0, 12}, {30, 24}, {74, 12}})
        EXPECT_EQ(Default.Pixel(X, Y), clBlack) << "the default button's frame at " << X << "," << Y;
    const TPicture Plain = Grab(*Other);
    EXPECT_NE(Plain.Pixel(30, 0), clBlack) << "no frame on the others";
    // Point 5,12 is clear of the edges and left of the centred caption, so it shows only the face.
    EXPECT_EQ(Plain.Pixel(5, 12), ColorToRGB(clBtnFace)) << "the face is the button face";
}

TEST_F(NativeLookTest, AFocusedCheckBoxOrRadioButtonShowsADottedMarkAroundItsCaption) {
    auto* Edit = Add<TEdit>(8, 8, 121, 21);
    auto* Check = Add<TCheckBox>(8, 40, 120, 17);
    Check->SetCaption("Salvar");
    auto* Radio = Add<TRadioButton>(8, 64, 120, 17);
    Radio->SetCaption("Manual");
    Radio->SetChecked(true);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // Each pass first moves the focus to the edit, so Before is the unfocused look, and then to
    // the control, so After differs only by focus.
    for (TWinControl* Control : {static_cast<TWinControl*>(Check), static_cast<TWinControl*>(Radio)}) {
        SCOPED_TRACE(Control->Caption());
        Edit->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
        const TPicture Before = Grab(*Control);
        Control->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Control->Focused(); }));
        const TPicture After = Grab(*Control);
        // Right of the box or circle (13 pixels), whose mark is black too.
        const TSpan Caption = ColumnsOf(Before, clBlack, 14);
        ASSERT_GT(Caption.Width(), 0);
        TSpan Mark;
        // Every pixel that changed is counted, and the columns they span are taken as the focus
        // mark.
        int Changed = 0;
        for (int Y = 0; Y < After.Height; ++Y)
            for (int X = 0; X < After.Width; ++X)
                if (After.Pixel(X, Y) != Before.Pixel(X, Y)) {
                    ++Changed;
                    Mark.Left = Mark.Left < 0 ? X : std::min(Mark.Left, X);
                    Mark.Right = std::max(Mark.Right, X);
                }
        ASSERT_GT(Changed, 0) << "the focus shows";
        // The mark may start at most three columns into the caption's first ink; for example, ink
        // from column 20 allows a mark that starts at 23 or earlier.
        EXPECT_LT(Mark.Left, Caption.Left + 4) << "the mark surrounds the caption";
        EXPECT_GT(Mark.Right, Caption.Right);
        // Columns 0 to 12 are the 13-pixel box or circle, so a mark that starts past 12 leaves it
        // unchanged.
        EXPECT_GT(Mark.Left, 12) << "and leaves the box or circle alone";
    }
}

TEST_F(NativeLookTest, AWindowTitleIsTheCaptionAlone) {
    // The program's title is saved and put back at the end, so later tests see the title they
    // started with.
    const AnsiString Was = Application->Title();
    Application->SetTitle("Supervisório"_a);
    Form->SetCaption("Tanques");
    ASSERT_TRUE(ShowAndActivate(*Form));
    // DesktopTitle reads what the window system shows for the form; that must be the form's
    // caption with no program title added.
    EXPECT_EQ(DesktopTitle(*Form), "Tanques");
    EXPECT_EQ(Application->Title(), "Supervisório"_a) << "the title stays the program's, for its boxes";
    Application->SetTitle(Was);
}

} // namespace
