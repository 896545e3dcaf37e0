// TMPanel on a real form: its picture at the corner, stretched or tiled, its bevels, the
// children kept inside them, and OnPaint taking over.
#include "foundation/drawing/MPanel.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZentTest;

// Each test gets a 320 x 240 form holding a green TMPanel, shown and activated first so that Grab
// captures painted pixels.
class MPanelTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 320, 240);
        // The panel is built with the form as its argument and kept only as a raw pointer; the
        // tests never delete it themselves.
        Panel = new TMPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetColor(clGreen);
        // ASSERT_TRUE ends the test here if the form cannot be shown, since every pixel check
        // after this depends on it.
        ASSERT_TRUE(ShowAndActivate(*Form));
    }

    // A picture of Width x Height in Fill with its top-left pixel in Corner.
    static void Picture(TBitmap& Bitmap, int Width, int Height, TColor Fill, TColor Corner) {
        Bitmap.SetSize(Width, Height);
        Bitmap.Canvas().Brush().SetColor(Fill);
        Bitmap.Canvas().FillRect(Rect(0, 0, Width, Height));
        Bitmap.Canvas().SetPixels(0, 0, Corner);
    }

    std::unique_ptr<TForm> Form;
    TMPanel* Panel = nullptr;
};

// The later tests take their pixel coordinates from this 200 x 150 size and from tiling being the
// starting mode.
TEST_F(MPanelTest, StartsAsTheOriginalDid) {
    EXPECT_EQ(Panel->Width(), 200);
    EXPECT_EQ(Panel->Height(), 150);
    EXPECT_EQ(Panel->Tipo(), tpLadoaLado);
    EXPECT_EQ(Panel->BevelOuter(), bvNone);
    EXPECT_EQ(Panel->BevelWidth(), 1);
    EXPECT_FALSE(Panel->BordaTracejada);
    EXPECT_EQ(Panel->Perform(WM_GETDLGCODE), DLGC_WANTARROWS) << "arrow keys wanted";
    EXPECT_EQ(Panel->Perform(WM_ERASEBKGND), 0);
}

TEST_F(MPanelTest, TilesThePictureFromTheCorner) {
    TBitmap Tile;
    Picture(Tile, 60, 40, clRed, clBlue);
    Panel->SetFigura(Tile);
    // The bitmap is changed after SetFigura. The panel's pixel 1,1 stays red, which shows that the
    // panel holds its own copy.
    Tile.Canvas().SetPixels(1, 1, clBlue);
    EXPECT_EQ(Panel->Figura().Canvas().Pixels(1, 1), clRed) << "assigning copies the picture";
    const TPicture Shot = Grab(*Panel);
    // 200 / 60 + 1 = 4 columns, 150 / 40 + 1 = 4 rows: the last ones cut off by the edge.
    for (int Row = 0; Row < 4; ++Row)
        for (int Column = 0; Column < 4; ++Column) {
            SCOPED_TRACE(testing::Message() << "tile " << Column << "," << Row);
            // Each tile's blue corner lands on a multiple of 60 across and 40 down; for example,
            // tile 3,3 starts at 180,120.
            EXPECT_EQ(Shot.Pixel(Column * 60, Row * 40), clBlue);
            EXPECT_EQ(Shot.Pixel(Column * 60 + 1, Row * 40 + 1), clRed);
        }
}

TEST_F(MPanelTest, NormalPictureAtTheCornerAndColourAround) {
    TBitmap Picture60;
    Picture(Picture60, 60, 40, clRed, clBlue);
    Panel->SetFigura(Picture60);
    Panel->SetTipo(tpNormal);
    const TPicture Shot = Grab(*Panel);
    // In tpNormal the picture covers only 0..59 by 0..39. Every pixel beyond it shows the panel's
    // Color, clGreen.
    EXPECT_EQ(Shot.Pixel(0, 0), clBlue);
    EXPECT_EQ(Shot.Pixel(59, 39), clRed);
    EXPECT_EQ(Shot.Pixel(60, 10), clGreen) << "the strip on the right";
    EXPECT_EQ(Shot.Pixel(10, 40), clGreen) << "the strip below";
    EXPECT_EQ(Shot.Pixel(199, 149), clGreen);
}

TEST_F(MPanelTest, StretchedPictureCoversThePanel) {
    TBitmap Two;
    // The picture is 2 x 1, blue on the left and red on the right. Stretched over 200 x 150, each
    // source pixel covers half the width, so the row checked does not matter.
    Picture(Two, 2, 1, clRed, clBlue);
    Panel->SetFigura(Two);
    Panel->SetTipo(tpStretch);
    const TPicture Shot = Grab(*Panel);
    EXPECT_EQ(Shot.Pixel(10, 140), clBlue) << "the left half";
    EXPECT_EQ(Shot.Pixel(190, 10), clRed) << "the right half";
}

TEST_F(MPanelTest, BevelsWithoutAPicture) {
    Panel->SetBevelOuter(bvRaised);
    Panel->SetBevelInner(bvLowered);
    Panel->SetBorderWidth(2);
    const TPicture Shot = Grab(*Panel);
    // ColorToRGB turns the system colours into the plain RGB values that the grab holds.
    const TColor Light = ColorToRGB(clBtnHighlight), Dark = ColorToRGB(clBtnShadow);
    EXPECT_EQ(Shot.Pixel(0, 0), Light) << "raised: light left and top";
    EXPECT_EQ(Shot.Pixel(0, 75), Light);
    EXPECT_EQ(Shot.Pixel(199, 75), Dark) << "dark right and bottom";
    EXPECT_EQ(Shot.Pixel(100, 149), Dark);
    // BevelWidth is 1 and BorderWidth is 2. The outer bevel takes pixel 0 and the border pixels 1
    // and 2, so the lowered inner bevel starts at 3 on the left, dark, and at 199 - 3 = 196 on the
    // right, light.
    EXPECT_EQ(Shot.Pixel(3, 75), Dark) << "the inner bevel lowered, BorderWidth + 1 in";
    EXPECT_EQ(Shot.Pixel(196, 75), Light);
    EXPECT_EQ(Shot.Pixel(100, 75), clGreen) << "the face in Color";
}

TEST_F(MPanelTest, DashedBevelsAndTheButtonLine) {
    Panel->SetBevelOuter(bvRaised);
    Panel->BordaTracejada = true;
    Panel->SetTracoBtn(true);
    const TPicture Shot = Grab(*Panel);
    // Only the top edge is counted, leaving out the two pixels nearest each corner.
    int Light = 0, Other = 0;
    for (int X = 2; X < 198; ++X)
        (Shot.Pixel(X, 0) == ColorToRGB(clBtnHighlight) ? Light : Other) += 1;
    EXPECT_GT(Light, 20);
    EXPECT_GT(Other, 20) << "gaps between the dashes";
    // The button line is drawn in black one pixel inside the outer bevel, on the left and the top.
    // At 198 on the right side the test expects clBtnFace instead.
    EXPECT_EQ(Shot.Pixel(1, 75), clBlack) << "the button line, one pixel in";
    EXPECT_EQ(Shot.Pixel(100, 1), clBlack);
    EXPECT_EQ(Shot.Pixel(198, 75), ColorToRGB(clBtnFace));
}

TEST_F(MPanelTest, ChildrenAlignInsideBorderBevelsAndButtonLine) {
    auto* Child = new TMPanel(Form.get());
    Child->SetParent(Panel);
    Child->SetAlign(alClient);
    // Inset is the distance the alClient child is expected to keep from every edge of the panel.
    struct Case {
        int Border, BevelWidth;
        TPanelBevel Outer, Inner;
        bool Traco;
        int Inset;
        const char* Why;
    };
    const Case Cases[] = {
        {0, 1, bvNone, bvNone, false, 0, "nothing"},
        {4, 1, bvNone, bvNone, false, 4, "the border"},
        {0, 3, bvRaised, bvNone, false, 3, "an outer bevel: its width"},
        {0, 3, bvNone, bvLowered, false, 6, "an inner bevel: twice its width"},
        {2, 3, bvRaised, bvLowered, true, 12, "all of them and the button line"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        Panel->SetBorderWidth(C.Border);
        Panel->SetBevelWidth(C.BevelWidth);
        Panel->SetBevelOuter(C.Outer);
        Panel->SetBevelInner(C.Inner);
        Panel->SetTracoBtn(C.Traco);
        // No realign is called explicitly, so the setters alone must move the child into the new
        // client area.
        EXPECT_EQ(Child->BoundsRect(), Rect(C.Inset, C.Inset, 200 - C.Inset, 150 - C.Inset));
    }
}

TEST_F(MPanelTest, OnPaintReplacesTheOwnPainting) {
    TBitmap Red;
    Picture(Red, 10, 10, clRed, clRed);
    Panel->SetFigura(Red);
    int Calls = 0;
    // The handler paints a 5 x 5 yellow square and nothing else. Sampling every 7 pixels must find
    // none of the panel's red tiles.
    Panel->OnPaint = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Panel);
        ++Calls;
        auto* P = static_cast<TMPanel*>(Sender);
        P->Canvas().Brush().SetColor(clYellow);
        P->Canvas().FillRect(Rect(0, 0, 5, 5));
    };
    const TPicture Shot = Grab(*Panel);
    EXPECT_GT(Calls, 0);
    EXPECT_EQ(Shot.Pixel(2, 2), clYellow);
    for (int Y = 0; Y < 150; Y += 7)
        for (int X = 0; X < 200; X += 7)
            ASSERT_NE(Shot.Pixel(X, Y), clRed) << "no tile of its own at " << X << "," << Y;

    // Repaint must call OnPaint synchronously and exactly once, with no message pumping in
    // between.
    const int Before = Calls;
    Panel->Repaint();
    EXPECT_EQ(Calls, Before + 1) << "Repaint calls OnPaint at once";
}

TEST_F(MPanelTest, RepaintWithoutOnPaintShowsTheNewFace) {
    // Waits until the first paint has reached the screen, so the navy check below can only pass
    // through the Repaint call and not through a paint still pending.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Panel).Pixel(100, 75) == clGreen; }));
    Panel->SetColor(clNavy);
    Panel->Repaint();
    EXPECT_EQ(GrabScreen(*Panel).Pixel(100, 75), clNavy)
        << "the original's Repaint did nothing without OnPaint";
}

} // namespace
