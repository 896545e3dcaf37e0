// The view on a real offscreen context (Mesa through EGL): projection, pixels of drawn
// elements, a textured panel, picking, the primitives' geometry through GL's feedback mode,
// the gizmo, and a sample scene saved as a PNG under the build folder.
#include "editor3d/lopengl1.h"

#include "foundation/IMem32.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

class ViewRenderTest : public testing::Test {
protected:
    void SetUp() override { Open(80, 60); }
    void TearDown() override { ViewDestroy(View); }

    void Open(int Width, int Height) {
        ViewDestroy(View);
        Bitmap = std::make_unique<TBitmap>(Width, Height);
        ViewCreateContext(View, &Bitmap->Canvas(), Width, Height, [this] { ++Frames; });
        ASSERT_NE(View.Context, nullptr) << "no OpenGL context: " << GLLastError();
        ViewResize(View, Width, Height);
        ViewLookAt(View);
    }

    void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    TColor Pixel(TPoint P) { return Bitmap->Canvas().Pixels(P.X, P.Y); }

    TView3D View;
    std::unique_ptr<TBitmap> Bitmap;
    int Frames = 0;
};

TEST_F(ViewRenderTest, RedBoxShowsRedAtItsProjectedCentre) {
    Clear();
    glColor3d(1, 0, 0);
    glPushMatrix();
    glTranslated(1, 1, 0);
    DrawBox(0.5, 0.5, 0.5);
    glPopMatrix();
    const TPoint Centre = ViewProject(View, 1, 1, 0.5);
    ViewSwapBuffers(View);
    EXPECT_EQ(Frames, 1);
    const TColor Colour = Pixel(Centre);
    EXPECT_GT(GetRValue(Colour), 100) << "lit red";
    EXPECT_LT(GetGValue(Colour), 20);
    EXPECT_LT(GetBValue(Colour), 20);
    EXPECT_EQ(Pixel({1, 1}), clBlack) << "the background is the cleared black";
}

TEST_F(ViewRenderTest, WireframeLeavesTheFaceOpen) {
    View.Fill = 0;
    Open(80, 60);
    Clear();
    glDisable(GL_LIGHTING);
    glColor3d(1, 1, 1);
    DrawBox(1, 1, 1);
    const TPoint Centre = ViewProject(View, 0, 0, 1);
    ViewSwapBuffers(View);
    EXPECT_EQ(Pixel(Centre), clBlack) << "only the edges are drawn";
}

TEST_F(ViewRenderTest, TexturedPanelShowsItsBitmapUpright) {
    View.Eye = {0, 0, 8};
    View.Centre = {0, 0, 0};
    ViewLookAt(View);
    ViewGenTextures(View, 8);
    ASSERT_NE(View.Textures, nullptr);
    EXPECT_EQ(View.Textures->Total, 8);
    TBitmap Texture(2, 2);
    Texture.Canvas().SetPixels(0, 0, clRed);
    Texture.Canvas().SetPixels(1, 0, clLime);
    Texture.Canvas().SetPixels(0, 1, clBlue);
    Texture.Canvas().SetPixels(1, 1, clWhite);
    ViewUploadTexture(View, 7, Texture);
    ViewBindTexture(View, 7);
    ViewBindTexture(View, 8); // no such slot: ignored, slot 7 stays bound
    Clear();
    glDisable(GL_LIGHTING);
    glColor3d(1, 1, 1);
    DrawBox(2, 2, 0.1);
    const TPoint TopLeft = ViewProject(View, -1, 1, 0.1), TopRight = ViewProject(View, 1, 1, 0.1);
    const TPoint BottomLeft = ViewProject(View, -1, -1, 0.1),
                 BottomRight = ViewProject(View, 1, -1, 0.1);
    ViewSwapBuffers(View);
    EXPECT_EQ(Pixel(TopLeft), clRed);
    EXPECT_EQ(Pixel(TopRight), clLime);
    EXPECT_EQ(Pixel(BottomLeft), clBlue);
    EXPECT_EQ(Pixel(BottomRight), clWhite);
}

TEST_F(ViewRenderTest, UnProjectFindsTheDrawnSurface) {
    Clear();
    glColor3d(0, 1, 0);
    DrawBox(1, 1, 1);
    const TPoint P = ViewProject(View, 0.2, 0.5, 1);
    const TVector3 Hit = ViewUnProject(View, P.X, P.Y);
    // The top face (y = 1) or the front face (z = 1): the camera looks down from (0, 5, 8).
    EXPECT_TRUE(std::fabs(Hit.Z - 1) < 0.05 || std::fabs(Hit.Y - 1) < 0.05)
        << Hit.X << " " << Hit.Y << " " << Hit.Z;
    EXPECT_NEAR(Hit.X, 0.2, 0.1);
}

TEST_F(ViewRenderTest, PickGroundHitsTheGroundOrAnswersAtOnce) {
    const TPoint P = ViewProject(View, 2, 0, -3);
    const TVector3 Ground = ViewPickGround(View, P.X, P.Y);
    EXPECT_NEAR(Ground.X, 2, 0.1);
    EXPECT_EQ(Ground.Y, 0);
    EXPECT_NEAR(Ground.Z, -3, 0.1);

    // Look level: the upper half of the window sees only sky. The answer is the ray's far
    // end, at once, instead of 100 ms of stepping through the depth.
    View.Eye = {0, 1, 8};
    View.Centre = {0, 1, 0};
    ViewLookAt(View);
    const TVector3 Sky = ViewPickGround(View, 40, 2);
    EXPECT_GT(Sky.Y, 1);
    EXPECT_LT(Sky.Z, -400) << "on the far plane, 500 units away";
}

TEST_F(ViewRenderTest, ZeroHeightWindowKeepsTheProjectionFinite) {
    for (std::uint8_t Perspective : {1, 0}) {
        SCOPED_TRACE(Perspective ? "perspective" : "orthographic");
        View.Perspective = Perspective;
        ViewResize(View, 80, 0);
        GLdouble M[16];
        glGetDoublev(GL_PROJECTION_MATRIX, M);
        for (double V : M)
            EXPECT_TRUE(std::isfinite(V));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const TVector3 P = ViewPickGround(View, 0, 0);
        EXPECT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z));
    }
}

TEST_F(ViewRenderTest, OrthographicVolumeFollowsTheWindowsAspect) {
    View.Perspective = 0;
    View.OrthoMin = {-20, -20, -20};
    View.OrthoMax = {20, 20, 20};
    Open(800, 400);
    glLoadIdentity();
    // 800 x 400 with bounds -20..20 shows x from -20 to 20 and y from -10 to 10.
    EXPECT_EQ(ViewProject(View, 20, 10, -5), (TPoint{800, 0}));
    EXPECT_EQ(ViewProject(View, -20, -10, -5), (TPoint{0, 400}));
    Open(400, 800);
    glLoadIdentity();
    EXPECT_EQ(ViewProject(View, 10, 20, -5), (TPoint{400, 0}));
}

TEST_F(ViewRenderTest, SingularMatricesGiveTheZeroPoint) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(0, 0, 0);
    EXPECT_EQ(ViewUnProject(View, 10, 10), TVector3{});
    EXPECT_EQ(ViewPickGround(View, 10, 10), TVector3{});
}

// What GL's feedback mode returns for a drawing: x, y, z, colour and texture of every
// vertex of every polygon, as raw floats (the colour is lit, so it follows the normals).
std::vector<GLfloat> Feedback(const std::function<void()>& Draw, GLenum Type = GL_3D_COLOR_TEXTURE) {
    std::vector<GLfloat> Buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(Buffer.size()), Type, Buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotated(30, 1, 1, 0.5); // no face edge-on
    glColor3d(1, 1, 1);
    Draw();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint Count = glRenderMode(GL_RENDER);
    EXPECT_GE(Count, 0) << "the feedback buffer overflowed";
    Buffer.resize(std::max(Count, 0));
    return Buffer;
}

using TPolygon = std::vector<std::array<GLfloat, 3>>;

std::vector<TPolygon> Polygons(const std::function<void()>& Draw) {
    const std::vector<GLfloat> Raw = Feedback(Draw, GL_3D);
    std::vector<TPolygon> Result;
    for (std::size_t I = 0; I < Raw.size();) {
        if (Raw[I] != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected token " << Raw[I];
            break;
        }
        const int N = static_cast<int>(Raw[I + 1]);
        TPolygon P;
        for (int K = 0; K < N; ++K)
            P.push_back({Raw[I + 2 + 3 * K], Raw[I + 3 + 3 * K], Raw[I + 4 + 3 * K]});
        Result.push_back(P);
        I += 2 + 3 * N;
    }
    return Result;
}

TEST_F(ViewRenderTest, ChamferBoxWithoutChamferOrTaperIsThePlainBox) {
    const auto Box = Feedback([] { DrawBox(1, 0.5, 0.25); });
    EXPECT_FALSE(Box.empty());
    EXPECT_EQ(Feedback([] { DrawChamferBox(100, 0, 0.25, 0.5, 1); }), Box)
        << "half sizes come as z, y, x";
    const auto Tapered = Polygons([] { DrawChamferBox(50, 0, 0.25, 0.5, 1); });
    EXPECT_EQ(Tapered.size(), Polygons([] { DrawBox(1, 0.5, 0.25); }).size())
        << "a tapered box has six faces and no bevels";
    EXPECT_NE(Feedback([] { DrawChamferBox(50, 0, 0.25, 0.5, 1); }), Box);
}

// Every edge of a closed surface belongs to exactly two polygons (GL may split a quad into
// triangles: the diagonal is then shared by the two halves).
void ExpectWatertight(const std::vector<TPolygon>& Surface) {
    using TKey = std::array<long, 3>;
    auto Key = [](const std::array<GLfloat, 3>& V) {
        return TKey{std::lround(V[0] * 1000), std::lround(V[1] * 1000), std::lround(V[2] * 1e6)};
    };
    std::map<std::pair<TKey, TKey>, int> Edges;
    for (const TPolygon& P : Surface)
        for (std::size_t I = 0; I < P.size(); ++I) {
            TKey A = Key(P[I]), B = Key(P[(I + 1) % P.size()]);
            if (B < A)
                std::swap(A, B);
            ++Edges[{A, B}];
        }
    int Open = 0;
    for (const auto& [Edge, Count] : Edges)
        if (Count != 2)
            ++Open;
    EXPECT_EQ(Open, 0) << "edges not shared by exactly two polygons";
}

TEST_F(ViewRenderTest, ChamferedBoxIsClosed) {
    for (double Top : {100.0, 60.0, 140.0}) {
        SCOPED_TRACE(Top);
        const auto Surface = Polygons([Top] { DrawChamferBox(Top, 0.2, 1, 1.5, 2); });
        ExpectWatertight(Surface);
    }
}

TEST_F(ViewRenderTest, ChamferCylinderWithoutChamferIsTheCylinder) {
    const auto Cylinder = Feedback([] { DrawCylinderGL(12, 0.5, 1, 2); });
    EXPECT_FALSE(Cylinder.empty());
    EXPECT_EQ(Feedback([] { DrawChamferCylinder(12, 0, 0.5, 1, 2); }), Cylinder);
    EXPECT_NE(Feedback([] { DrawChamferCylinder(12, 0.1, 0.5, 1, 2); }), Cylinder);
}

TEST_F(ViewRenderTest, SphereHasOneBandFewerThanItsStacks) {
    // Polygons = two caps + (stacks - 2) inner bands + the last band, which reaches the pole.
    auto Count = [](int Stacks) {
        return static_cast<long>(Polygons([Stacks] { DrawSphere(Stacks, 10, 1); }).size());
    };
    const long Band = Count(3) - Count(2);
    EXPECT_GT(Band, 0);
    EXPECT_EQ(Count(14), Count(2) + 12 * Band) << "14 stacks: 13 bands";
}

TEST_F(ViewRenderTest, GizmoDrawsTheCameraAxes) {
    Clear();
    ViewSwapBuffers(View);
    const int X0 = 27, Y0 = 60 - 27;
    DrawAxisGizmo(Bitmap->Canvas(), X0, Y0);
    // From the default camera the X axis (drawn towards negative x) points left, Y up.
    EXPECT_EQ(Pixel({X0 - 12, Y0}), clRed);
    bool Green = false;
    for (int Y = Y0 - 20; Y < Y0 - 5; ++Y)
        Green = Green || Pixel({X0, Y}) == clLime;
    EXPECT_TRUE(Green);
}

TEST_F(ViewRenderTest, ContextCanBeMadeAgainAndReleased) {
    ViewGenTextures(View, 8);
    ViewCreateContext(View, &Bitmap->Canvas(), 80, 60);
    ASSERT_NE(View.Context, nullptr);
    EXPECT_EQ(View.Textures, nullptr) << "the names went with the old context";
    ViewDestroy(View);
    EXPECT_EQ(View.Context, nullptr);
    EXPECT_EQ(View.DC, nullptr);
    EXPECT_EQ(View.Window, nullptr);
    ViewSwapBuffers(View); // no context: nothing happens
    ViewCreateContext(View, nullptr, 80, 60);
    EXPECT_EQ(View.Context, nullptr) << "no window, no context";
}

// A small scene of every kind of element, saved where a person can look at it.
TEST_F(ViewRenderTest, SampleSceneAsPng) {
    Open(320, 240);
    View.Eye = {4, 5, 8};
    ViewLookAt(View);
    ViewGenTextures(View, 8);
    TBitmap Texture(8, 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            Texture.Canvas().SetPixels(X, Y, (X + Y) % 2 ? clYellow : clNavy);
    ViewUploadTexture(View, 7, Texture);
    glClearColor(0.2f, 0.2f, 0.25f, 0);
    Clear();
    auto At = [](double X, double Y, double Z, const std::function<void()>& Draw) {
        glPushMatrix();
        glTranslated(X, Y, Z);
        Draw();
        glPopMatrix();
    };
    ViewBindTexture(View, 0); // never uploaded: the vertex colour shows
    glColor3d(0.5, 0.5, 0.5);
    At(0, -0.05, 0, [] { DrawBox(4, 0.05, 4); });
    glColor3d(0.9, 0.1, 0.1);
    At(-2, 0.5, 0, [] { DrawChamferBox(70, 0.15, 0.5, 0.5, 0.5); });
    glColor3d(0.1, 0.8, 0.2);
    At(0, 0.75, -1.5, [] { DrawChamferCylinder(24, 0.1, 0.4, 0.6, 1.5); });
    glColor3d(0.2, 0.3, 0.9);
    At(2, 0.6, 0, [] { DrawSphere(14, 20, 0.6); });
    glColor3d(1, 1, 1);
    ViewBindTexture(View, 7);
    At(0, 1, 1.5, [] { DrawBox(1, 1, 0.05); });
    ViewBindTexture(View, 0);
    ViewSwapBuffers(View);
    DrawAxisGizmo(Bitmap->Canvas(), 27, 240 - 27);

    EXPECT_NE(Pixel(ViewProject(View, 2, 0.6, 0)), Pixel({2, 2})) << "the sphere is drawn";
    // ctest gives the build folder; run by hand, the picture lands in the current folder.
    const char* BuildFolder = std::getenv("ZENT_BINARY_DIR");
    const std::filesystem::path Build = BuildFolder ? BuildFolder : ".";
    const std::vector<std::uint8_t> Bmp = Bitmap->SaveToBytes();
    QImage Image;
    ASSERT_TRUE(Image.loadFromData(Bmp.data(), static_cast<int>(Bmp.size()), "BMP"));
    const std::filesystem::path Png = Build / "editor3d-sample-scene.png";
    ASSERT_TRUE(Image.save(QString::fromStdString(Png.string()), "PNG"));
    EXPECT_TRUE(std::filesystem::exists(Png));
}

} // namespace
