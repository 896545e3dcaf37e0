// The bitmaps the scene drawing uploads as textures: the cache of the texture folder's
// bitmaps, and the one 256 x 256 bitmap on which an element's text or ruler is rendered.
#pragma once

#include <cstdint>

#include "platform/gfx/Color.h"

#include <string_view>

class TBitmap;
class TCanvas;

// The cached bitmap of a texture file, keyed by its lower-cased file name without folder (two
// paths with one file name share an entry); loaded on first use, empty when the file does not
// exist or cannot be read (it is not tried again until LiberaTexturas). nullptr for an empty
// path. The cache owns the bitmap; the pointer stays valid until LiberaTexturas. A file name
// longer than the cache's 63 characters is keyed by its first 54 and a hash of the whole
// name, so two long names alike at the start keep their own pictures. GUI thread only.
TBitmap* CarregaTextura(std::string_view Caminho);
// Frees the texture cache and all its bitmaps (before opening a file, for a new document and
// at program end).
void LiberaTexturas();
// Counts the LiberaTexturas calls: what was drawn from the cache's bitmaps under an earlier
// count may show pictures the files no longer hold.
std::uint64_t GeracaoDasTexturas();

// The 256 x 256 24-bit text bitmap with Texto (or the ruler of an "@escala|..." text) rendered
// on it in Cor's contrast colour, over Cor or over the texture at CaminhoTextura (already
// resolved in the texture folder; empty for none); nullptr when DY is 0. A texture that is
// missing or unreadable gives the colour, never the previous element's picture. The font is
// fitted to a DX x DY face (AjustaLarguraFonte). The bitmap is shared: each call overwrites
// it, so the caller uploads it before the next element.
TBitmap* TexturaTexto(std::string_view Texto, TColor Cor, std::string_view CaminhoTextura, double DX, double DY);
// Frees the text bitmap (at program end).
void LiberaBitmapTexto();

// Narrows or widens the canvas font so that text keeps its proportions when the bitmap is
// stretched onto a face of aspect A = DX / DY: a face twice as wide as high gets a font half
// as wide. Nothing for A = 1, 0, infinite or not a number; a negative A counts as its size.
// The width stays between 1 pixel and 40 average characters.
void AjustaLarguraFonte(TCanvas& Canvas, double A);
