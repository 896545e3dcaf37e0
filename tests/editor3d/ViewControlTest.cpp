// The view bound to a real control on the offscreen platform: a frame swapped in paint, as
// the editor's drawing panel does it, or outside paint, as the mouse editing does it, is what
// the screen shows.
#include "editor3d/lopengl1.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace ZentTest;

// The drawing panel: its paint draws the scene and swaps, as the editor's does.
class TTela : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::function<void()> OnPaint;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        if (OnPaint)
            OnPaint();
    }
};

class ViewControlTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Tela = new TTela(Form.get());
        Tela->SetBounds(0, 0, 320, 240);
        Tela->SetParent(Form.get());
        ASSERT_TRUE(ShowAndActivate(*Form));
        ViewCreateContext(View, &Tela->Canvas(), Tela->ClientWidth(), Tela->ClientHeight());
        ASSERT_NE(View.Context, nullptr) << "no OpenGL context: " << GLLastError();
        ViewResize(View, Tela->ClientWidth(), Tela->ClientHeight());
    }
    void TearDown() override { ViewDestroy(View); }

    void Fill(float R, float G, float B) {
        glClearColor(R, G, B, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ViewSwapBuffers(View);
    }

    std::unique_ptr<TForm> Form;
    TTela* Tela = nullptr;
    TView3D View;
};

TEST_F(ViewControlTest, FrameSwappedInPaintIsShown) {
    Tela->OnPaint = [this] { Fill(0, 0, 1); };
    Tela->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Tela).Pixel(160, 120) == clBlue; }));
    EXPECT_EQ(GrabScreen(*Tela).Pixel(319, 239), clBlue);
}

TEST_F(ViewControlTest, FrameSwappedOutsidePaintIsShown) {
    Tela->OnPaint = [this] { Fill(0, 0, 1); };
    Tela->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Tela).Pixel(160, 120) == clBlue; }));
    const int Paints = Tela->Paints;
    // A mouse handler redraws the scene and swaps; no paint is asked for.
    Fill(0, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Tela).Pixel(160, 120) == clLime; }));
    EXPECT_EQ(GrabScreen(*Tela).Pixel(0, 0), clLime);
    Fill(1, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Tela).Pixel(319, 239) == clRed; }));
    EXPECT_EQ(Tela->Paints, Paints) << "presenting a frame is not painting again";
}

TEST_F(ViewControlTest, FrameAfterAResizeFillsTheNewSize) {
    Tela->SetBounds(0, 0, 200, 150);
    ASSERT_TRUE(PumpUntil([&] { return Tela->ClientWidth() == 200; }));
    ViewResize(View, Tela->ClientWidth(), Tela->ClientHeight());
    Fill(0, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Tela).Pixel(199, 149) == clLime; }));
}

} // namespace
