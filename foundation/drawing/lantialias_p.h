// What the sources of lantialias share: the line colour and the outline of the shapes.
#pragma once

#include "platform/gfx/Canvas.h"

#include <span>

namespace AntialiasPrivate {

void SetLineColor(TColor Color);
void Contorno(TCanvas& Canvas, std::span<const TPoint> Points, bool Closed, TPenStyle PenStyle);

} // namespace AntialiasPrivate
