// What the graphics tests share: small canvases drawn to, and pictures of their pixels.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <cstdint>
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

// The box of the bitmap's pixels that are not Background ({1000, 1000, -1, -1} when none is).
TRect InkBox(TBitmap& Bitmap, TColor Background = clWhite);

} // namespace GfxTest

namespace GfxTest {

// Runs Debian's /usr/bin/python3 (which has Pillow) on Script with Args; its standard output
// goes to Output. The exit status.
int RunPython(const std::string& Script, const std::vector<std::string>& Args, std::string& Output);

// A file of the test's home, as a path and as the Windows-1252 name the layer takes.
std::string HomeFile(const std::string& Name);

std::vector<std::uint8_t> ReadFile(const std::string& Path);
void WriteFile(const std::string& Path, const std::vector<std::uint8_t>& Bytes);

} // namespace GfxTest
