// The ruler drawn on the text bitmap of a "@escala|v|max|min|div|sub|" element: a vertical
// scale on the left, values falling from the top to the bottom.
#pragma once

#include "platform/gfx/Color.h"

class TCanvas;

// Left, W (tick length), Top and Bottom place the ruler; S = divisions + 1 major ticks from
// Maximo at Top to Minimo at Bottom, P = subdivisions + 1 steps between two ticks. Nothing is
// drawn for S <= 0. S and P are capped at the ruler's height in pixels, since more ticks than
// rows cannot be told apart and a name asking for billions would stall the drawing.
void DesenhaEscala(TCanvas& Canvas, TColor Cor, int Left, int W, int Top, int Bottom, double Maximo, double Minimo,
                   int P, int S);
