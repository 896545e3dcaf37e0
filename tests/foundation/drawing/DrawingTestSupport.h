// What the drawing tests share: small bitmaps filled with one colour, pictures of their
// pixels as rows of characters, and a fixture that starts every test from the unit state the
// programs start with.
#pragma once

#include "foundation/drawing/lantialias.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DrawingTest {

// A bitmap of Width x Height filled with Background, brush and pen at the canvas defaults.
void Fill(TBitmap& Bitmap, TColor Background);

struct Key {
    TColor Color;
    char Symbol;
};
// One line per row, each pixel the symbol of its colour in Legend, '?' for any other.
std::string Picture(const TCanvas& Canvas, const std::vector<Key>& Legend);

// The grey level of a pixel whose three channels are equal; -1 for any other colour.
int Grey(const TCanvas& Canvas, int X, int Y);

class Fixture : public testing::Test {
protected:
    void SetUp() override { AntialiasResetState(); }
    void TearDown() override { AntialiasResetState(); }
};

} // namespace DrawingTest
