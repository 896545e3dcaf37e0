// Windows BMP files: read at 1, 4, 8, 16, 24 and 32 bits (plain, RLE and bit-field), written
// as 24-bit BI_RGB bottom-up, every field checked against the file before it is used.
#pragma once

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <QList>

#include <cstdint>
#include <span>
#include <vector>

namespace BmpCodec {

struct Decoded {
    QImage Image; // Format_RGB32, top row first
    TPixelFormat Format = pf24bit;
    QList<QRgb> Palette;
};

// Throws EInvalidGraphic naming what is wrong; nothing is decoded from a damaged file.
Decoded Decode(std::span<const std::uint8_t> File);
std::vector<std::uint8_t> Encode24(const QImage& Image);

} // namespace BmpCodec
