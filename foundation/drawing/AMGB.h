// AMGB: the suite's colour arithmetic and three-dimensional drawing: lighter and darker
// colours, blends, bevelled frames and boxes, etched lines, rectangle and ellipse gradients,
// and the screen scale factor.
#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"

#include <cstdint>

// The palette-relative flag (bit 25) that SomaCor and every gradient step add to their RGB.
constexpr TColor CorPaletaRelativa = 0x02000000;

// Screen pixels per inch divided by 96, never below 1.0. Set once at start-up.
inline double FatorTela = 1.0;
// Sets FatorTela from the screen's pixels per inch (start-up, or a test).
void AjustaFatorTela(int PixelsPerInch);
// N x FatorTela, rounded halves to even.
int EscalaTela(int N);

// Each channel plus its delta, clamped to 0..255, with the palette-relative flag. A system
// colour is turned into its RGB first.
TColor SomaCor(TColor Cor, int DR, int DG, int DB);
// Per channel A + (B - A) x P / 100 with truncation, on the three low bytes as they stand
// (callers hand RGB). A percent outside 0..100 is clamped per channel, so it cannot spill
// into the next channel.
TColor MisturaCor(TColor A, TColor B, int P);
// The value at X of the line through (X1, Y1) and (X2, Y2); 0 when X1 = X2.
double Interpola(double X1, double Y1, double X2, double Y2, double X);

// Frames on the pixels X1..X2, Y1..Y2 (both ends inside), in the brush colour +- 64 per
// channel; as many rings as the pen is wide. Style 1 raised, 0 etched, any other sunken.
void Moldura3D(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int Style);
// The box X1..X2, Y1..Y2 filled with the brush and shaded: styles 0 and 2 raised, others
// sunken; 2 and above outlined first. Leaves the pen in the colour of the last edge drawn.
void Caixa3D(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int Style);
// The line in the button-shadow colour with a button-highlight line beside it.
void LinhaGravada(TCanvas& Canvas, int X1, int Y1, int X2, int Y2);

// Concentric filled ellipses from the rim colour on Rect to the centre colour at the point
// (CX, CY); one step per pixel of Rect's larger side. Rect is GDI's: right and bottom out.
void ElipseDegrade(TCanvas& Canvas, int CX, int CY, const TRect& Rect, TColor CorCentro,
                   TColor CorBorda);
// Nested filled rectangles from the start colour at Rect's edge to the end colour, in one of
// five directions (0: sides to PX, 1: top and bottom to PY, 2: left to right, 3: top to
// bottom, 4: all edges to the point); any other direction draws nothing.
void Degrade(TCanvas& Canvas, int PX, int PY, const TRect& Rect, TColor CorFinal,
             TColor CorInicial, int Direcao);
