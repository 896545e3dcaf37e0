// lopengl1: the OpenGL view. A TView3D binds a rendering context to a window and holds the
// camera, the projection settings, two lights and the view's texture names; the routines
// below set them up, draw the five primitive shapes, project points to the window and back,
// and draw the axis gizmo.
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gl/Wgl.h"

#include <cstdint>
#include <functional>
#include <memory>

class TBitmap;
class TCanvas;
class TIMem32;

struct TVector3 {
    double X = 0, Y = 0, Z = 0;
    friend bool operator==(const TVector3&, const TVector3&) = default;
};

using TMatrix4 = double[4][4];

struct TView3D {
    TVector3 Eye{0, 5, 8};
    TVector3 Centre{0, 2, 0};
    TVector3 Up{0, 1, 0};
    std::uint8_t Perspective = 1; // 1 perspective, 0 orthographic
    std::uint8_t LightSide = 1;   // which of the two light layouts
    std::uint8_t Fill = 1;        // 1 solid polygons, 0 wireframe
    std::unique_ptr<TIMem32> Textures; // int32 texture names; absent until generated
    HGLRC Context = nullptr;
    TCanvas* Window = nullptr; // the backing store of the window the view draws into
    HDC DC = nullptr;
    TVector3 OrthoMin{-100, -100, -100};
    TVector3 OrthoMax{100, 100, 100};

    TView3D();
    ~TView3D();
};

// A new view with the defaults, owned by the unit's pool until the program ends; it stays at
// its address while further views are made.
TView3D* ViewNew();
// Camera, flags and orthographic bounds back to the defaults; the context and the texture
// names are left to ViewDestroy, so none is lost.
void ViewDefaults(TView3D& View);
// Binds the view to Window (a control's backing store canvas; Presented repaints the
// control after each frame) and makes its context. Without a context the view draws nothing.
void ViewCreateContext(TView3D& View, TCanvas* Window, int Width, int Height,
                       std::function<void()> Presented = {});
void ViewDestroy(TView3D& View);
void ViewResize(TView3D& View, int Width, int Height);
void ViewSetLights(const TView3D& View);
void ViewLookAt(const TView3D& View);
void ViewOrbit(TView3D& View, double A, double B, double C);
void ViewRotateAxis(TView3D& View, double Angle, double AxisX, double AxisY, double AxisZ);
void ViewSwapBuffers(const TView3D& View);

void ViewGenTextures(TView3D& View, int N);
// Bitmap is read as a bottom-up 24-bit DIB; other pixel formats go through a 24-bit copy.
void ViewUploadTexture(const TView3D& View, int Slot, TBitmap& Bitmap);
void ViewBindTexture(const TView3D& View, int Slot);

// Window column and row of a scene point (row 0 at the top).
TPoint ViewProject(const TView3D& View, double X, double Y, double Z);
// The drawn surface under the pixel, from the depth buffer; (0, 0, 0) when it cannot be had.
TVector3 ViewUnProject(const TView3D& View, int Column, int Row);
// The point of the ground y = 0 under the pixel; a ray that never meets the ground in front
// of the camera gives its point on the far plane.
TVector3 ViewPickGround(const TView3D& View, int Column, int Row);

// Primitives around the origin of the current modelview, with normals and texture
// coordinates; colour and texture are the caller's.
void DrawBox(double X, double Y, double Z);
void DrawChamferBox(double Top, double Chamfer, double Z, double Y, double X);
void DrawCylinderGL(int Slices, double TopRadius, double BottomRadius, double Height);
void DrawChamferCylinder(int Slices, double Chamfer, double TopRadius, double BottomRadius,
                         double Height);
void DrawSphere(int Stacks, int Slices, double Radius);

void DrawAxisGizmo(TCanvas& Canvas, int Column, int Row);
void DrawGizmoArrow(TCanvas& Canvas, int FromX, int FromY, int ToX, int ToY);

double NormalizeAngle(double A);
void RotatePoint(double& X, double& Y, double& Z, double A, double B, double C, double CX,
                 double CY, double CZ);

// Vector routines.
void SetVector3(TVector3& V, double X, double Y, double Z);
double ScaleVector(TVector3& V, double Length); // the old length; a zero vector stays
TVector3 FaceNormal(const TVector3& P1, const TVector3& P2, const TVector3& P3);
TVector3 CrossProduct(const TVector3& A, const TVector3& B);
double NormalizeVector(TVector3& V); // the old length; a zero vector stays
// The right-handed rotation by Angle (radians) about the normalised axis (identity for a
// zero axis), laid out for row vectors on the left: v · M turns v by -Angle.
void AxisRotationMatrix(TMatrix4& M, float Angle, TVector3 Axis);
TVector3 TransformVector(const TVector3& V, const TMatrix4& M);
TVector3 RotateAroundAxis(const TVector3& V, double Degrees, const TVector3& Axis);
