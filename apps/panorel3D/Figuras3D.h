// The figures of the 3D editor's figure bars, drawn in code (the program ships no glyph
// files): 16 x 16 on the classic grey, which the figure bar turns into its face colour.
#pragma once

class TBitmap;
class TMulfig;

// The insertion tools: 0 the pointer, 1 a box, 2 a cylinder, 3 a sphere.
void FiguraDaFerramenta(TBitmap& B, int Ferramenta);
// The movement modes: 0 move, 1 scale, 2 rotate.
void FiguraDoMovimento(TBitmap& B, int Movimento);
// The axes: 0 X, 1 Y, 2 Z, 3 the XZ ground.
void FiguraDoEixo(TBitmap& B, int Eixo);

// Fills the bar's first Quantas figure slots with Desenha (slot, index).
void PoeFiguras(TMulfig& Barra, int Quantas, void (*Desenha)(TBitmap&, int));
