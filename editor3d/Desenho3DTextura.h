// The bitmaps the scene drawing uploads as textures: the cache of the texture folder's
// bitmaps, and the one 256 x 256 bitmap on which an element's text or ruler is rendered.
#pragma once

#include "platform/gfx/Color.h"

#include <string_view>

class TBitmap;
class TCanvas;

// The cached bitmap of a texture file, keyed by its lower-cased file name without folder (two
// paths with one file name share an entry); loaded on first use, empty when the file does not
// exist or cannot be read. nullptr for an empty path. The cache owns the bitmap.
TBitmap* CarregaTextura(std::string_view Caminho);
// Frees the texture cache and all its bitmaps (before opening a file, for a new document and
// at program end).
void LiberaTexturas();

// The text bitmap with Texto (or the ruler of an "@escala|..." text) rendered on it in Cor's
// contrast colour, over Cor or over the texture at CaminhoTextura; nullptr when DY is 0. The
// bitmap is shared: each call overwrites it.
TBitmap* TexturaTexto(std::string_view Texto, TColor Cor, std::string_view CaminhoTextura, double DX, double DY);
// Frees the text bitmap (at program end).
void LiberaBitmapTexto();

// Narrows or widens the canvas font so that text keeps its proportions when the bitmap is
// stretched onto a face of aspect A = DX / DY.
void AjustaLarguraFonte(TCanvas& Canvas, double A);
