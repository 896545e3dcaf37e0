// lopengl1's axis gizmo: the camera's axes drawn with the canvas over the finished frame.
#include "editor3d/lopengl1.h"

#include "platform/gfx/Canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

struct TGizmoAxis {
    double X, Y, Z;
    TColor Colour;
    const char* Letter;
};

// The X axis points towards negative x, as it always did.
constexpr TGizmoAxis GizmoAxes[] = {
    {-1, 0, 0, clRed, "X"},
    {0, 1, 0, clLime, "Y"},
    {0, 0, 1, clBlue, "Z"},
};

int Pixel(double V) { return static_cast<int>(std::nearbyint(V)); }

} // namespace

void DrawGizmoArrow(TCanvas& Canvas, int FromX, int FromY, int ToX, int ToY) {
    if (FromX < 0 || FromY < 0 || ToX < 0 || ToY < 0)
        return;
    const double DX = ToX - FromX, DY = ToY - FromY;
    const double Length = std::sqrt(DX * DX + DY * DY);
    if (Length == 0)
        return;
    // Tip at the end, base 10 pixels back along the line, 2 pixels to each side.
    const double UX = DX / Length, UY = DY / Length;
    const double BaseX = ToX - 10 * UX, BaseY = ToY - 10 * UY;
    const TPoint Points[3] = {
        {ToX, ToY},
        {Pixel(BaseX - 2 * UY), Pixel(BaseY + 2 * UX)},
        {Pixel(BaseX + 2 * UY), Pixel(BaseY - 2 * UX)},
    };
    Canvas.Brush().SetColor(Canvas.Pen().Color());
    Canvas.Polygon(Points);
}

void DrawAxisGizmo(TCanvas& Canvas, int Column, int Row) {
    GLdouble ModelView[16], Projection[16];
    GLint Viewport[4] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, ModelView);
    glGetDoublev(GL_PROJECTION_MATRIX, Projection);
    glGetIntegerv(GL_VIEWPORT, Viewport);
    GLdouble OX = 0, OY = 0, OZ = 0;
    gluProject(0, 0, 0, ModelView, Projection, Viewport, &OX, &OY, &OZ);

    Canvas.Font().SetName("Arial");
    Canvas.Font().SetSize(7);
    for (const TGizmoAxis& Axis : GizmoAxes) {
        GLdouble WX = 0, WY = 0, WZ = 0;
        gluProject(Axis.X, Axis.Y, Axis.Z, ModelView, Projection, Viewport, &WX, &WY, &WZ);
        // Window rows run down: the difference is taken with the rows flipped. The small
        // depth difference is part of the vector that is scaled to 27 pixels.
        TVector3 D{WX - OX, (Viewport[3] - WY) - (Viewport[3] - OY), WZ - OZ};
        ScaleVector(D, 27);
        if (!std::isfinite(D.X) || !std::isfinite(D.Y))
            continue;
        const int EndX = Column + Pixel(D.X);
        const int EndY = Row + Pixel(D.Y);
        Canvas.Pen().SetColor(Axis.Colour);
        Canvas.MoveTo(Column, Row);
        Canvas.LineTo(EndX, EndY);
        DrawGizmoArrow(Canvas, Column, Row, EndX, EndY);
        Canvas.Font().SetColor(Axis.Colour);
        Canvas.SetBkMode(TRANSPARENT);
        Canvas.TextOut(EndX, EndY, Axis.Letter);
    }
}
