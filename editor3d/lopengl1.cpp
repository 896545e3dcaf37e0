// lopengl1: the view's context, projection, camera, lights, textures and picking.
#include "editor3d/lopengl1.h"

#include "foundation/IMem32.h"
#include "platform/gfx/Bitmap.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif

namespace {

// The unit's pool. Views are held one by one so that each keeps its address while more are
// made; at the end every view's context is released before the records go.
struct TViewPool {
    std::vector<std::unique_ptr<TView3D>> Views;
    ~TViewPool() {
        for (auto& View : Views)
            ViewDestroy(*View);
    }
};

TViewPool& Pool() {
    static TViewPool Instance;
    return Instance;
}

// A window of no height (a minimised form) or no width would divide by zero: it is taken
// as one pixel on that side.
void LoadProjection(const TView3D& View, int Width, int Height) {
    const double W = std::max(Width, 1), H = std::max(Height, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (View.Perspective)
        gluPerspective(45, W / H, 1, 500);
    else if (W > H)
        glOrtho(View.OrthoMin.X, View.OrthoMax.X, View.OrthoMin.Y * H / W,
                View.OrthoMax.Y * H / W, 1, 500);
    else
        glOrtho(View.OrthoMin.X * W / H, View.OrthoMax.X * W / H, View.OrthoMin.Y,
                View.OrthoMax.Y, 1, 500);
    glMatrixMode(GL_MODELVIEW);
}

struct TMatrices {
    GLdouble ModelView[16] = {};
    GLdouble Projection[16] = {};
    GLint Viewport[4] = {};
};

TMatrices CurrentMatrices() {
    TMatrices M;
    glGetDoublev(GL_MODELVIEW_MATRIX, M.ModelView);
    glGetDoublev(GL_PROJECTION_MATRIX, M.Projection);
    glGetIntegerv(GL_VIEWPORT, M.Viewport);
    return M;
}

// gluUnProject reports a singular matrix by its result, not by raising: the point stays
// zero then instead of holding whatever the variables held.
bool UnProject(const TMatrices& M, double WinX, double WinY, double Depth, TVector3& P) {
    GLdouble X = 0, Y = 0, Z = 0;
    if (gluUnProject(WinX, WinY, Depth, M.ModelView, M.Projection, M.Viewport, &X, &Y, &Z) !=
        GL_TRUE)
        return false;
    P = {X, Y, Z};
    return std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z);
}

void SetLight(GLenum Light, const GLfloat (&Position)[4], const GLfloat (&Direction)[3]) {
    glLightfv(Light, GL_POSITION, Position);
    glLightfv(Light, GL_SPOT_DIRECTION, Direction);
}

bool SlotExists(const TView3D& View, int Slot) {
    return View.Textures && Slot >= 0 && Slot < View.Textures->Total;
}

GLuint TextureName(const TView3D& View, int Slot) {
    std::int32_t Name;
    std::memcpy(&Name, View.Textures->PonteiroDe(Slot), 4);
    return static_cast<GLuint>(Name);
}

// The bitmap as a bottom-up 24-bit DIB: rows of BGR bytes padded to four, last row first.
std::vector<std::uint8_t> DibRows(TBitmap& Bitmap) {
    const int Width = Bitmap.Width(), Height = Bitmap.Height();
    const std::size_t Stride = (static_cast<std::size_t>(Width) * 3 + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> Rows(Stride * Height);
    for (int Row = 0; Row < Height; ++Row)
        std::memcpy(Rows.data() + Stride * (Height - 1 - Row), Bitmap.ScanLine(Row),
                    static_cast<std::size_t>(Width) * 3);
    return Rows;
}

} // namespace

TView3D::TView3D() = default;
TView3D::~TView3D() = default;

TView3D* ViewNew() {
    auto& Views = Pool().Views;
    Views.push_back(std::make_unique<TView3D>());
    return Views.back().get();
}

void ViewDefaults(TView3D& View) {
    View.Eye = {0, 5, 8};
    View.Centre = {0, 2, 0};
    View.Up = {0, 1, 0};
    View.Perspective = 1;
    View.LightSide = 1;
    View.Fill = 1;
    View.OrthoMin = {-100, -100, -100};
    View.OrthoMax = {100, 100, 100};
}

void ViewCreateContext(TView3D& View, TCanvas* Window, int Width, int Height,
                       std::function<void()> Presented) {
    ViewDestroy(View);
    if (!Window)
        return;
    View.Window = Window;
    View.DC = CreateGLDC(*Window, std::move(Presented));

    PIXELFORMATDESCRIPTOR Descriptor{};
    Descriptor.nSize = sizeof Descriptor;
    Descriptor.nVersion = 1;
    Descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    Descriptor.iPixelType = PFD_TYPE_RGBA;
    Descriptor.cColorBits = 32;
    // No depth bits are asked for, as always; the layer gives 24 anyway, since the depth
    // test and picking need them (Windows' drivers happened to give them too).
    const int Format = ChoosePixelFormat(View.DC, &Descriptor);
    if (Format == 0 || !SetPixelFormat(View.DC, Format, &Descriptor))
        return;
    View.Context = wglCreateContext(View.DC);
    if (!View.Context)
        return;
    wglMakeCurrent(View.DC, View.Context); // a failure leaves the view drawing nothing

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadProjection(View, Width, Height);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearDepth(1);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, View.Fill ? GL_FILL : GL_LINE);
    const GLfloat Ambient[4] = {0.5f, 0.5f, 0.5f, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, Ambient);
    ViewSetLights(View);
    // Only GL_LIGHT0 lights the scene, as it always did. GL_LIGHT1 is placed opposite it but
    // keeps GL's default black ambient, diffuse and specular, so its term in every vertex's
    // colour is exactly zero: it stays off, which spares each vertex that term's sums. A
    // colour given to it one day must come with enabling it.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ViewDestroy(TView3D& View) {
    if (!View.Window || !View.DC)
        return;
    if (View.Context && wglGetCurrentContext() != View.Context)
        wglMakeCurrent(View.DC, View.Context); // the names belong to this context
    if (View.Textures && View.Context) {
        std::vector<GLuint> Names;
        for (int I = 0; I < View.Textures->Total; ++I)
            Names.push_back(TextureName(View, I));
        glDeleteTextures(static_cast<GLsizei>(Names.size()), Names.data());
    }
    View.Textures.reset();
    if (View.Context)
        wglDeleteContext(View.Context);
    DeleteGLDC(View.DC);
    View.Context = nullptr;
    View.Window = nullptr;
    View.DC = nullptr;
}

void ViewResize(TView3D& View, int Width, int Height) {
    if (!View.Context)
        return;
    wglMakeCurrent(View.DC, View.Context); // the surface takes the window's new size
    glViewport(0, 0, Width, Height);
    LoadProjection(View, Width, Height);
}

void ViewSetLights(const TView3D& View) {
    if (View.LightSide) {
        SetLight(GL_LIGHT0, {-120, 120, 120, 1}, {1, -1, -1});
        SetLight(GL_LIGHT1, {120, 120, 120, 1}, {-1, -1, -1});
    } else {
        SetLight(GL_LIGHT0, {120, 120, -120, 1}, {-1, -1, 1});
        SetLight(GL_LIGHT1, {-120, 120, -120, 1}, {1, -1, 1});
    }
}

void ViewLookAt(const TView3D& View) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(View.Eye.X, View.Eye.Y, View.Eye.Z, View.Centre.X, View.Centre.Y, View.Centre.Z,
              View.Up.X, View.Up.Y, View.Up.Z);
    ViewSetLights(View); // after the camera, so the lights stay put in the scene
}

void ViewOrbit(TView3D& View, double A, double B, double C) {
    RotatePoint(View.Eye.X, View.Eye.Y, View.Eye.Z, A, B, C, View.Centre.X, View.Centre.Y,
                View.Centre.Z);
    RotatePoint(View.Up.X, View.Up.Y, View.Up.Z, A, B, C, 0, 0, 0);
}

void ViewRotateAxis(TView3D& View, double Angle, double AxisX, double AxisY, double AxisZ) {
    const TVector3 Axis{AxisX, AxisY, AxisZ};
    const TVector3 V{View.Eye.X - View.Centre.X, View.Eye.Y - View.Centre.Y,
                     View.Eye.Z - View.Centre.Z};
    const TVector3 Turned = RotateAroundAxis(V, Angle, Axis);
    View.Up = RotateAroundAxis(View.Up, Angle, Axis);
    View.Eye = {View.Centre.X + Turned.X, View.Centre.Y + Turned.Y, View.Centre.Z + Turned.Z};
}

void ViewSwapBuffers(const TView3D& View) {
    if (!View.DC || !View.Context)
        return;
    wglMakeCurrent(View.DC, View.Context);
    SwapBuffers(View.DC);
}

void ViewGenTextures(TView3D& View, int N) {
    if (View.Textures || !View.Context || N <= 0)
        return;
    auto Names = std::make_unique<TIMem32>();
    Names->TamElemento = 4;
    Names->DefineTotal(N);
    std::vector<GLuint> Generated(N);
    glGenTextures(N, Generated.data());
    for (int I = 0; I < N; ++I) {
        const auto Name = static_cast<std::int32_t>(Generated[I]);
        std::memcpy(Names->PonteiroDe(I), &Name, 4);
    }
    View.Textures = std::move(Names);
}

void ViewUploadTexture(const TView3D& View, int Slot, TBitmap& Bitmap) {
    if (!SlotExists(View, Slot) || Bitmap.Empty())
        return;
    std::vector<std::uint8_t> Rows;
    if (Bitmap.PixelFormat() == pf24bit || Bitmap.PixelFormat() == pfDevice) {
        Rows = DibRows(Bitmap);
    } else {
        TBitmap Copy;
        Copy.Assign(Bitmap);
        Copy.SetPixelFormat(pf24bit);
        Rows = DibRows(Copy);
    }
    glBindTexture(GL_TEXTURE_2D, TextureName(View, Slot));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rows are four-byte aligned, which GL's default unpack alignment expects.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, Bitmap.Width(), Bitmap.Height(), 0, GL_BGR_EXT,
                 GL_UNSIGNED_BYTE, Rows.data());
}

void ViewBindTexture(const TView3D& View, int Slot) {
    if (SlotExists(View, Slot))
        glBindTexture(GL_TEXTURE_2D, TextureName(View, Slot));
}

TPoint ViewProject(const TView3D&, double X, double Y, double Z) {
    const TMatrices M = CurrentMatrices();
    GLdouble WinX = 0, WinY = 0, WinZ = 0;
    if (gluProject(X, Y, Z, M.ModelView, M.Projection, M.Viewport, &WinX, &WinY, &WinZ) !=
            GL_TRUE ||
        !std::isfinite(WinX) || !std::isfinite(WinY))
        return {};
    return {static_cast<std::int32_t>(std::nearbyint(WinX)),
            M.Viewport[3] - static_cast<std::int32_t>(std::nearbyint(WinY))};
}

TVector3 ViewUnProject(const TView3D&, int Column, int Row) {
    const TMatrices M = CurrentMatrices();
    const int WinRow = M.Viewport[3] - Row;
    GLfloat Depth = 0;
    glReadPixels(Column, WinRow, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &Depth);
    TVector3 P;
    if (!UnProject(M, Column, WinRow, Depth, P))
        return {};
    return P;
}

TVector3 ViewPickGround(const TView3D&, int Column, int Row) {
    // The ray under the pixel runs from the near plane (depth 0) to the far plane (depth 1);
    // where it crosses y = 0 is found at once, instead of stepping the depth for up to
    // 100 ms until the point comes within 0.1 of the ground.
    const TMatrices M = CurrentMatrices();
    const double WinRow = M.Viewport[3] - Row;
    TVector3 Near, Far;
    if (!UnProject(M, Column, WinRow, 0, Near) || !UnProject(M, Column, WinRow, 1, Far))
        return {};
    const double Rise = Far.Y - Near.Y;
    const double T = Rise != 0 ? -Near.Y / Rise : -1;
    if (T < 0 || !std::isfinite(T))
        return Far; // the ray never meets the ground in front of the camera
    return {Near.X + T * (Far.X - Near.X), 0, Near.Z + T * (Far.Z - Near.Z)};
}
