// A redraw gives the picture a full paint of a clean canvas gives, whatever caused it and
// whatever part of the control it covers: the sample document (one shape of every kind) is
// clicked, selected, dragged, zoomed, scrolled and repainted piece by piece on a shown control,
// and every pixel the control shows is compared with the same document painted on a new bitmap.
// Gradients and anti-aliased edges blend with what lies under them, so a redraw that paints
// over a stale picture, or a face whose clip was lost, shows at once.
#include "editor2d/canvas/AObjPropy.h"
#include "editor2d/ShapeGeometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace ZentTest;

constexpr int W = 640, H = 480;

std::filesystem::path SamplePath() {
    return std::filesystem::path(ZENT_SAMPLES_DIR) / "amostra.lobjp";
}

TPicture PictureOf(TCanvas& Canvas, int Width, int Height) {
    TPicture P;
    P.Width = Width;
    P.Height = Height;
    P.Pixels.reserve(static_cast<std::size_t>(Width * Height));
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            P.Pixels.push_back(Canvas.Pixels(X, Y));
    return P;
}

// The document as it stands, painted whole on a bitmap nothing was ever drawn on, clipped to
// the bitmap as a window's paint is clipped to what it exposes (the first test shows this is
// the picture a newly shown control paints).
TPicture CleanPaint(TObjPropy& C) {
    TBitmap Clean(C.Width(), C.Height());
    Clean.Canvas().IntersectClipRect(Rect(0, 0, C.Width(), C.Height()));
    C.Pinta(Clean.Canvas());
    return PictureOf(Clean.Canvas(), C.Width(), C.Height());
}

// "" when both pictures agree; else how many pixels differ and where the first is. Both
// pictures are kept under the build folder when they differ.
std::string Compare(const TPicture& Shown, const TPicture& Clean, const std::string& Name) {
    if (Shown.Width != Clean.Width || Shown.Height != Clean.Height)
        return "sizes differ";
    int Count = 0;
    std::ostringstream First;
    for (int Y = 0; Y < Shown.Height; ++Y)
        for (int X = 0; X < Shown.Width; ++X)
            if (Shown.Pixel(X, Y) != Clean.Pixel(X, Y) && Count++ == 0)
                First << "(" << X << ", " << Y << "): " << std::hex << Shown.Pixel(X, Y) << " shown, "
                      << Clean.Pixel(X, Y) << " in the clean paint";
    if (Count == 0)
        return {};
    Shown.SavePng(ArtifactPath("redraw-" + Name + "-shown.png").string());
    Clean.SavePng(ArtifactPath("redraw-" + Name + "-clean.png").string());
    return std::to_string(Count) + " pixels differ, first " + First.str();
}

class CanvasRedrawTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, W + 20, H + 20);
        C = new TObjPropy(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(0, 0, W, H);
        C->LeObjetos(SamplePath().string());
        ASSERT_GT(C->NumeroDeObjetos(), 20);
        C->LimpaSelecao();
        ASSERT_TRUE(ShowAndActivate(*Form));
        ASSERT_EQ(C->Largura, W);
        ASSERT_EQ(C->Altura, H);
    }

    // Pixels of a percent point of the document.
    int X(double x) const { return C->PixelX(x); }
    int Y(double y) const { return C->PixelY(y); }

    // A pixel where a press finds the shape, the nearest to its box's centre ring by ring, as
    // the model's hit test answers for the percent position the control gives that pixel.
    std::pair<int, int> On(int I) const {
        const TBox B = LimitesDoObjeto(*C->PegaObjeto(I));
        const int MX = (X(B.x1) + X(B.x2)) / 2, MY = (Y(B.y1) + Y(B.y2)) / 2;
        const auto Finds = [&](int PX, int PY) { return C->AchaNoPonto(PY * 100.0 / H, PX * 100.0 / W) == I; };
        for (int R = 0; R < std::max(W, H); ++R)
            for (int D = -R; D <= R; ++D)
                for (const auto& [PX, PY] : {std::pair{MX + D, MY - R}, std::pair{MX + D, MY + R},
                                             std::pair{MX - R, MY + D}, std::pair{MX + R, MY + D}})
                    if (PX >= 0 && PY >= 0 && PX < W && PY < H && Finds(PX, PY))
                        return {PX, PY};
        ADD_FAILURE() << "no pixel finds shape " << I;
        return {MX, MY};
    }

    std::string Check(const std::string& Name) {
        PumpEvents();
        return Compare(Grab(*C), CleanPaint(*C), Name);
    }

    std::unique_ptr<TForm> Form;
    TObjPropy* C = nullptr;
};

// What the other tests compare with: the bitmap paint is the picture the first paint of a
// newly shown control gives (the layer clips that paint to what the window exposes).
TEST_F(CanvasRedrawTest, TheCleanPaintIsTheFirstPaintOfTheShownControl) {
    EXPECT_EQ(Compare(Grab(*C), CleanPaint(*C), "first-paint"), "");
}

TEST_F(CanvasRedrawTest, AClickOnEmptyCanvasRedrawsWhatAFullPaintDraws) {
    ASSERT_EQ(C->AchaNoPonto(97, 10), -1) << "the point clicked is empty";
    for (int Click = 1; Click <= 3; ++Click) {
        SCOPED_TRACE("click " + std::to_string(Click));
        MouseClick(*C, X(10), Y(97));
        EXPECT_EQ(C->ShapeModel::Focused(), -1);
        EXPECT_EQ(Check("empty-click-" + std::to_string(Click)), "");
    }
}

TEST_F(CanvasRedrawTest, EveryShapeSelectedByAClickAndDeselectedAgainRedrawsAsAFullPaint) {
    for (int I = 0; I < C->NumeroDeObjetos(); ++I) {
        const auto [PX, PY] = On(I);
        SCOPED_TRACE("shape " + std::to_string(I) + " at (" + std::to_string(PX) + ", " + std::to_string(PY) + ")");
        MouseClick(*C, PX, PY);
        EXPECT_GE(C->ShapeModel::Focused(), 0) << "the click selected a shape";
        EXPECT_EQ(Check("select-" + std::to_string(I)), "");
        MouseClick(*C, X(10), Y(97));
        EXPECT_EQ(Check("deselect-" + std::to_string(I)), "");
    }
}

TEST_F(CanvasRedrawTest, ShiftClicksAndARubberBandSelectMoreAndRedrawAsAFullPaint) {
    const auto [AX, AY] = On(3); // the cube
    const auto [BX, BY] = On(5); // the rounded gradient rectangle
    MouseClick(*C, AX, AY);
    MouseClick(*C, BX, BY, mbLeft, TShiftState{ssShift});
    ASSERT_NE(C->Selecao(), nullptr);
    EXPECT_EQ(C->Selecao()->size(), 2u);
    EXPECT_EQ(Check("shift-click"), "");
    // A band from empty space over the top row of shapes.
    MousePress(*C, X(1), Y(1));
    MouseMove(*C, X(50), Y(21));
    MouseMove(*C, X(99), Y(22));
    MouseRelease(*C, X(99), Y(22));
    ASSERT_NE(C->Selecao(), nullptr);
    EXPECT_GE(C->Selecao()->size(), 5u);
    EXPECT_EQ(Check("rubber-band"), "");
    MouseClick(*C, X(10), Y(97));
    EXPECT_EQ(Check("rubber-band-cleared"), "");
}

TEST_F(CanvasRedrawTest, EveryShapeDraggedRedrawsAsAFullPaint) {
    for (int I = 0; I < C->NumeroDeObjetos(); ++I) {
        const auto [PX, PY] = On(I);
        SCOPED_TRACE("shape " + std::to_string(I));
        MouseClick(*C, X(10), Y(97));
        MousePress(*C, PX, PY);
        if (C->ShapeModel::Focused() < 0) {
            MouseRelease(*C, PX, PY);
            ADD_FAILURE() << "nothing under the press";
            continue;
        }
        // A few grid steps right and down, in steps, as a hand moves the mouse.
        MouseMove(*C, PX + 7, PY + 3);
        MouseMove(*C, PX + 19, PY + 11);
        MouseMove(*C, PX + 26, PY + 16);
        MouseRelease(*C, PX + 26, PY + 16);
        EXPECT_EQ(Check("drag-" + std::to_string(I)), "");
    }
}

// The layer paints what the window exposes, clipped to the box of it: a picture spoilt
// everywhere and then repainted in tiles that cut through every shape must come back whole.
TEST_F(CanvasRedrawTest, PartialUpdateRectanglesRepaintTheirPartAsAFullPaintDoes) {
    const struct { int Width, Height; const char* Why; } Tiles[] = {
        {W, H, "the whole control"},
        {97, 71, "odd tiles"},
        {213, 37, "wide strips"},
        {31, 160, "narrow columns"},
        {1, H, "columns of one pixel"},
    };
    const auto [SX, SY] = On(3);
    MouseClick(*C, SX, SY); // the cube selected: its marks are part of the picture
    for (const auto& T : Tiles) {
        SCOPED_TRACE(T.Why);
        TCanvas& Spoilt = C->Canvas();
        Spoilt.Brush().SetColor(clFuchsia);
        Spoilt.Brush().SetStyle(bsSolid);
        Spoilt.FillRect(C->ClientRect());
        PumpEvents();
        for (int Top = 0; Top < H; Top += T.Height)
            for (int Left = 0; Left < W; Left += T.Width) {
                C->InvalidateRect(Rect(Left, Top, std::min(W, Left + T.Width), std::min(H, Top + T.Height)));
                C->Update();
            }
        EXPECT_EQ(Check(std::string("tiles-") + std::to_string(T.Width) + "x" + std::to_string(T.Height)), "");
    }
}

TEST_F(CanvasRedrawTest, RedrawsByZoomScrollAndTheClippingCallGiveAFullPaint) {
    const std::pair<const char*, std::function<void()>> Steps[] = {
        {"zoom-150", [&] { C->SetZoom(150); }},
        {"zoom-75", [&] { C->SetZoom(75); }},
        {"zoom-100", [&] { C->SetZoom(100); }},
        {"scroll-right", [&] { C->Perform(WM_HSCROLL, SB_LINERIGHT); }},
        {"scroll-down", [&] { C->Perform(WM_VSCROLL, SB_LINERIGHT); }},
        {"scroll-back", [&] {
             C->Perform(WM_HSCROLL, SB_THUMBPOSITION);
             C->Perform(WM_VSCROLL, SB_THUMBPOSITION);
         }},
        {"clipping-call", [&] { C->ReDesenhaClipandoAsRegioes(10, 10, 200, 150, 300, 200, 500, 400); }},
        {"redraw", [&] { C->ReDesenha(); }},
    };
    for (const auto& [Name, Step] : Steps) {
        SCOPED_TRACE(Name);
        Step();
        EXPECT_EQ(Check(Name), "");
    }
}

} // namespace
