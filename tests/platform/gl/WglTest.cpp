// The WGL calls over EGL: a context made the way the 3D view makes it clears, reads back, keeps
// a depth buffer the descriptor did not ask for, and follows its canvas's size.
#include "platform/gl/Wgl.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The descriptor the 3D view fills in: no depth bits asked for.
PIXELFORMATDESCRIPTOR ViewDescriptor() {
    // Value-initialised, so every field not set below starts at zero, cDepthBits among them; the
    // platform test still expects a depth buffer of GLDepthBits.
    PIXELFORMATDESCRIPTOR Descriptor{};
    Descriptor.nSize = sizeof Descriptor;
    Descriptor.nVersion = 1;
    Descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    Descriptor.iPixelType = PFD_TYPE_RGBA;
    Descriptor.cColorBits = 32;
    return Descriptor;
}

// A bitmap standing for a control's backing store, with a context current on it.
class WglTest : public testing::Test {
protected:
    void SetUp() override {
        Bitmap = std::make_unique<TBitmap>(40, 30);
        // The callback counts presentations in Presented, so a test can check how many swaps
        // reached the canvas.
        DC = CreateGLDC(Bitmap->Canvas(), [this] { ++Presented; });
        const PIXELFORMATDESCRIPTOR Descriptor = ViewDescriptor();
        // ChoosePixelFormat gives 0 when no format fits; a fatal failure in SetUp keeps gtest from
        // running the test body.
        const int Format = ChoosePixelFormat(DC, &Descriptor);
        ASSERT_NE(Format, 0) << GLLastError();
        ASSERT_TRUE(SetPixelFormat(DC, Format, &Descriptor)) << GLLastError();
        Context = wglCreateContext(DC);
        ASSERT_NE(Context, nullptr) << "no OpenGL context: " << GLLastError();
        ASSERT_TRUE(wglMakeCurrent(DC, Context)) << GLLastError();
    }
    // Context stays null if SetUp stopped before wglCreateContext succeeded, so only a context
    // that was made is deleted, while the DC is released in every case.
    void TearDown() override {
        if (Context) {
            EXPECT_TRUE(wglDeleteContext(Context));
        }
        DeleteGLDC(DC);
    }

    std::unique_ptr<TBitmap> Bitmap;
    HDC DC = nullptr;
    HGLRC Context = nullptr;
    // Raised by the present callback on each swap that presents.
    int Presented = 0;
};

TEST_F(WglTest, CompatibilityContextWithDepthOnTheExpectedPlatform) {
    EXPECT_EQ(GLPlatformName(), "surfaceless") << "Mesa offers its surfaceless platform here";
    const std::string Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(Version.find("Compatibility"), std::string::npos) << Version;
    GLint DepthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &DepthBits);
    // The descriptor asked for no depth bits, yet the context must report the full GLDepthBits.
    EXPECT_EQ(DepthBits, GLDepthBits) << "picking reads depth, so it is always there";
    EXPECT_EQ(wglGetCurrentContext(), Context);
    EXPECT_EQ(wglGetCurrentDC(), DC);
}

TEST_F(WglTest, ClearedColourReadsBackAndLandsInTheCanvas) {
    // Green 0.5 is 127.5 in bytes, so it may round to 127 or 128; hence the tolerance of 1 here
    // and on the canvas.
    glClearColor(1.0f, 0.5f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte Pixel[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Pixel);
    EXPECT_EQ(Pixel[0], 255);
    EXPECT_NEAR(Pixel[1], 128, 1);
    EXPECT_EQ(Pixel[2], 0);

    // The swap copies the GL buffer into the 40x30 bitmap and runs the callback once; the canvas
    // is then read near its centre.
    ASSERT_TRUE(SwapBuffers(DC)) << GLLastError();
    EXPECT_EQ(Presented, 1);
    const TColor Colour = Bitmap->Canvas().Pixels(20, 15);
    EXPECT_EQ(GetRValue(Colour), 255);
    EXPECT_NEAR(GetGValue(Colour), 128, 1);
    EXPECT_EQ(GetBValue(Colour), 0);
}

TEST_F(WglTest, RowsLandTopDown) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL's bottom row, painted with a scissor, is the canvas's last row.
    glEnable(GL_SCISSOR_TEST);
    // GL's origin is bottom-left, so the box (0,0,40,1) is GL row 0 across the full width; on the
    // 30-row canvas that must be row 29, while rows 28 and 0 keep the black clear.
    glScissor(0, 0, 40, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(SwapBuffers(DC)) << GLLastError();
    EXPECT_EQ(Bitmap->Canvas().Pixels(5, 29), clLime);
    EXPECT_EQ(Bitmap->Canvas().Pixels(5, 28), clBlack);
    EXPECT_EQ(Bitmap->Canvas().Pixels(5, 0), clBlack);
}

TEST_F(WglTest, SurfaceFollowsTheCanvasSizeAtMakeCurrent) {
    // The canvas grows after the context was made current; only the second wglMakeCurrent lets the
    // surface take the new 64x16 size, and pixel (63,15) lies outside the old 40x30 surface.
    Bitmap->SetSize(64, 16);
    ASSERT_TRUE(wglMakeCurrent(DC, Context)) << GLLastError();
    glViewport(0, 0, 64, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(DC)) << GLLastError();
    EXPECT_EQ(Bitmap->Canvas().Pixels(63, 15), clBlue) << "the far corner is drawn too";
}

TEST_F(WglTest, ZeroSizedCanvasKeepsTheContextUsable) {
    Bitmap->SetSize(0, 0);
    ASSERT_TRUE(wglMakeCurrent(DC, Context)) << GLLastError();
    glClear(GL_COLOR_BUFFER_BIT);
    // With a zero-sized canvas there is nothing to copy, yet the swap still reports success.
    EXPECT_TRUE(SwapBuffers(DC)) << "a minimised window swaps nothing, and fails nothing";
}

TEST_F(WglTest, SwapReadsItsOwnContextWhileAnotherIsCurrent) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TBitmap Other(8, 8);
    // No present callback is given for this second DC.
    const HDC OtherDC = CreateGLDC(Other.Canvas());
    const PIXELFORMATDESCRIPTOR Descriptor = ViewDescriptor();
    // If no format fits, ChoosePixelFormat gives 0 and SetPixelFormat fails, stopping the test.
    ASSERT_TRUE(SetPixelFormat(OtherDC, ChoosePixelFormat(OtherDC, &Descriptor), &Descriptor));
    const HGLRC OtherContext = wglCreateContext(OtherDC);
    ASSERT_NE(OtherContext, nullptr) << GLLastError();
    ASSERT_TRUE(wglMakeCurrent(OtherDC, OtherContext));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // DC's own context holds red while OtherContext, cleared to green, is current; the swap must
    // read red from DC's context and leave OtherContext current.
    ASSERT_TRUE(SwapBuffers(DC)) << GLLastError();
    EXPECT_EQ(Bitmap->Canvas().Pixels(1, 1), clRed);
    EXPECT_EQ(wglGetCurrentContext(), OtherContext) << "the caller's context stays current";
    ASSERT_TRUE(SwapBuffers(OtherDC));
    EXPECT_EQ(Other.Canvas().Pixels(1, 1), clLime);

    EXPECT_TRUE(wglDeleteContext(OtherContext));
    // After its context is deleted, a swap on that DC fails.
    EXPECT_FALSE(SwapBuffers(OtherDC)) << "its context is gone";
    DeleteGLDC(OtherDC);
}

TEST(WglFormatTest, RefusesWhatItCannotDraw) {
    TBitmap Bitmap(4, 4);
    const HDC DC = CreateGLDC(Bitmap.Canvas());
    PIXELFORMATDESCRIPTOR Descriptor = ViewDescriptor();
    // Colour-index formats are refused with 0, as are descriptors without PFD_SUPPORT_OPENGL
    // below.
    Descriptor.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(ChoosePixelFormat(DC, &Descriptor), 0);
    Descriptor = ViewDescriptor();
    Descriptor.dwFlags &= ~PFD_SUPPORT_OPENGL;
    EXPECT_EQ(ChoosePixelFormat(DC, &Descriptor), 0);
    EXPECT_EQ(wglCreateContext(DC), nullptr) << "no pixel format set yet";
    EXPECT_FALSE(SetPixelFormat(DC, 7, &Descriptor));
    // This DC has neither a pixel format nor a context, so the swap fails.
    EXPECT_FALSE(SwapBuffers(DC)) << "nothing has drawn on it";
    DeleteGLDC(DC);
}

} // namespace
