// What the graphics tests share: small canvases drawn to, and pictures of their pixels.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

namespace GfxTest {

// A bitmap of the given size filled with Background.
void Fill(TBitmap& Bitmap, TColor Background);

// The pixels as rows of characters: Legend maps colours to characters, any other is '?'.
struct Key {
    TColor Color;
    char Symbol;
};
std::vector<std::string> Picture(TCanvas& Canvas, const std::vector<Key>& Legend, int Width, int Height);
std::string Joined(const std::vector<std::string>& Rows);

} // namespace GfxTest
