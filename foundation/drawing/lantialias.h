// lantialias: smooth lines, polylines, polygons and ellipses drawn with single-pixel reads and
// writes on any canvas, the shaded solids of the 2D editor's shapes, and a 3 x 3 downsample.
// Anti-aliasing blends with the pixel already on the canvas, so results depend on what was
// drawn before. Main thread only: the routines share the unit state below.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <cstdint>
#include <span>

// Current switch: AntialiasMoveTo/AntialiasLineTo draw smooth lines when on, canvas lines when off.
inline bool AntialiasEnabled = true;
// Master switch, copied into AntialiasEnabled by every anti-aliased polyline and polygon.
inline bool AntialiasDefault = true;
// The width AntialiasLineTo draws with; the shape routines set it from the pen.
inline int AntialiasWidth = 1;
// When on, every anti-aliased line takes the wide-line method, whatever its width.
inline bool AntialiasForceWide = false;

// Puts the unit state back as the program starts with it (colours black on white, pen at 0, 0).
void AntialiasResetState();

// Records the line colour (what the lines draw with) and the background colour (kept for
// callers; blending reads the canvas). System colours are turned into RGB.
void SetAntialiasColors(TColor LineColor, TColor BackgroundColor);
TColor AntialiasLineColor();
TColor AntialiasBackgroundColor();
TPoint AntialiasPenPos();

void AntialiasMoveTo(TCanvas& Canvas, int X, int Y);
// From the pen position to (X, Y), both end pixels included; the pen position becomes (X, Y).
void AntialiasLineTo(TCanvas& Canvas, int X, int Y);

void AntialiasPolyline(TCanvas& Canvas, bool Closed, std::span<const TPoint> Points);
// Filled with the brush (with Gradient: a Degrade clipped to the polygon), then outlined.
void AntialiasPolygon(TCanvas& Canvas, bool Closed, std::span<const TPoint> Points, TColor EndColor,
                      TColor StartColor, int Direction, bool Gradient);

// The shape parameter list: the bounding rectangle (corners in any order), two integers
// whose meaning is the routine's, two colours, a reserved integer no routine reads, and the
// gradient switch (0 = off).
// Colour 1 the centre, colour 2 the rim; A and B unused.
void AntialiasEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int B, TColor Color1,
                      TColor Color2, int Reserved, std::uint8_t Gradient);
// A and B the corner ellipse's width and height; colour 2 at the sides, colour 1 in the middle.
void GradientRoundRect(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int B, TColor Color1,
                       TColor Color2, int Reserved, std::uint8_t Gradient);
// A the cap height in percent of the shorter side; B unused.
void DrawCylinder(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int B, TColor Color1,
                  TColor Color2, int Reserved, std::uint8_t Gradient);
// A the depth in percent of the shorter side; B unused.
void DrawCube(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int B, TColor Color1,
              TColor Color2, int Reserved, std::uint8_t Gradient);

// A shaded pipe three pens wide along the points.
void DrawPipe(TCanvas& Canvas, std::span<const TPoint> Points);
// A filled triangle with its tip at (X2, Y2), pointing along the segment from (X1, Y1).
void DrawArrowHead(TCanvas& Canvas, int X1, int Y1, int X2, int Y2);

// The point's position along the rectangle's shorter side in percent (30 when that side is 0),
// and its inverse.
void PercentFromPoint(int X1, int Y1, int X2, int Y2, int& Percent, int PX, int PY);
void PointFromPercent(int X1, int Y1, int X2, int Y2, int Percent, int& X, int& Y);

// Per channel A + (B - A) x (X - Lo) / (Hi - Lo), truncated; 0 when Lo = Hi or either is negative.
// Inline: the lines blend every pixel through it with constant bounds.
inline TColor CorEntre(int Lo, int Hi, int X, TColor ColorA, TColor ColorB) {
    if (Lo == Hi || Lo < 0 || Hi < 0)
        return 0;
    const auto Canal = [&](int A, int B) { return static_cast<std::uint8_t>(A + (B - A) * (X - Lo) / (Hi - Lo)); };
    return RGB(Canal(GetRValue(ColorA), GetRValue(ColorB)), Canal(GetGValue(ColorA), GetGValue(ColorB)),
               Canal(GetBValue(ColorA), GetBValue(ColorB)));
}

// Each pixel of Target becomes the average of the 3 x 3 block of Source at three times its
// coordinates; a block that runs past Source's edge repeats its last row and column.
void Downsample3x(TBitmap& Source, TBitmap& Target);
