// The tool palette's entries: the hint of each tool and its 16 x 16 figure, drawn here in code
// (the editor ships no picture files for them).
#pragma once

#include "platform/rtl/AnsiString.h"

class TBitmap;
class TMulfig;

inline constexpr int NumFerramentas = 9;

// The hints in palette order: 0 pointer, 1 Linha3D, 2 polygon, 3 ellipse, 4 Retângulo3D,
// 5 rectangle, 6 scale, 7 text, 8 lines.
extern const AnsiString NomesDasFerramentas[NumFerramentas];

// Figure Ferramenta on the classic grey RGB(192, 192, 192), which the figure bar turns into the
// face colour of the desktop's scheme.
void DesenhaFiguraDaFerramenta(TBitmap& Figura, int Ferramenta);

// Fills a figure bar with the nine tools and their figures.
void CarregaFerramentas(TMulfig& Barra);
