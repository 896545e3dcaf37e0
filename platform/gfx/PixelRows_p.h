// Rows of pixels in the layouts of DIBs (1, 4, 8, 16, 24 and 32 bits, bottom-up on disk,
// top-down here) to and from 0xffRRGGBB: shared by TBitmap's scan lines and the BMP codec.
#pragma once

#include <QList>
#include <QRgb>

#include <cstdint>

namespace PixelRows {

// Channel masks of a 16- or 32-bit row (BI_BITFIELDS, or the BI_RGB defaults).
struct Masks {
    std::uint32_t Red = 0, Green = 0, Blue = 0;
};
Masks DefaultMasks(int Bits); // 555 for 16 bits, 888 for 32

// Bytes in one row, padded to a 32-bit boundary as every DIB row is.
inline std::int64_t Stride(std::int64_t Width, int Bits) { return ((Width * Bits + 31) / 32) * 4; }

// Palette indexes past the palette's end read as black, as a damaged file may hold them.
void Unpack(const std::uint8_t* Row, int Width, int Bits, const QList<QRgb>& Palette,
            const Masks& Channels, QRgb* Out);
// Colours go to the nearest palette entry below 16 bits.
void Pack(const QRgb* Row, int Width, int Bits, const QList<QRgb>& Palette,
          const Masks& Channels, std::uint8_t* Out);

// The palette a bitmap of Bits bits gets when it is made or converted here: black and white;
// the 16 VGA colours; or those, a 6 x 6 x 6 colour cube and 24 greys.
QList<QRgb> DefaultPalette(int Bits);

} // namespace PixelRows
