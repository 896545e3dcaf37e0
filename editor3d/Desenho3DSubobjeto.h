// Desenho3DSubobjeto: a ".lobj3d" file drawn inside an element's box (the viewer drawing of
// "#" elements), and the cache of the files read for it.
#pragma once

#include <string_view>

struct TView3D;

// Draws the scene file at Caminho fitted to the element's height DY and centred on (X, Y, Z);
// with DX, DY and DZ all 0 the file's elements are drawn where they are. Each file name
// (lower-cased, without folder) is read once: a missing or damaged file draws nothing, now
// and later. A file that is already being drawn (it refers to itself, directly or through
// others) or nesting deeper than MaxSubobjetosAninhados is not drawn again.
void DesenhaSubobjeto(TView3D& View, std::string_view Caminho, double X, double Y, double Z, double DX,
                      double DY, double DZ);
// Frees the cache with every file's elements (at program end).
void LiberaSubobjetos();

// How deep sub-objects may nest; each level keeps two matrices on GL's modelview stack,
// which holds at least 32.
constexpr int MaxSubobjetosAninhados = 8;
