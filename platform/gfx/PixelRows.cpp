// DIB row layouts to and from 32-bit pixels.
#include "platform/gfx/PixelRows_p.h"

#include <bit>
#include <unordered_map>

namespace PixelRows {

// For 16 bits this returns the 5-5-5 layout: red 0x7C00, green 0x03E0, blue 0x001F. Every other
// depth gets the 8-8-8 masks of a 32-bit row.
Masks DefaultMasks(int Bits) {
    if (Bits == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

namespace {

// Scales a masked channel to 0..255 whatever its width.
int Channel(std::uint32_t Value, std::uint32_t Mask) {
    // An absent channel reads as 0. Without this guard, Width would be 0, Max below would be 0 and
    // the division would divide by zero.
    if (Mask == 0)
        return 0;
    const int Shift = std::countr_zero(Mask);
    const int Width = std::popcount(Mask);
    const std::uint32_t Raw = (Value & Mask) >> Shift;
    // A channel of 8 bits or more keeps its top 8 bits. For example, a 10-bit channel with raw
    // value 0x3FF gives 0x3FF >> 2 = 255.
    if (Width >= 8)
        return static_cast<int>(Raw >> (Width - 8));
    // A narrower channel is scaled with rounding so its largest raw value maps to 255. For a 5-bit
    // channel, Max is 31: raw 31 gives (31*255 + 15) / 31 = 255, and raw 16 gives 4095 / 31 = 132.
    const std::uint32_t Max = (1u << Width) - 1;
    return static_cast<int>((Raw * 255 + Max / 2) / Max);
}

// This is the inverse of Channel, except that a narrow channel keeps the top bits of Value by
// truncation. Placing 200 under 0x7C00 gives 200 >> 3 = 25, shifted to 0x6400, which Channel reads
// back as 206. The final & Mask drops bits shifted past the mask.
std::uint32_t Place(int Value, std::uint32_t Mask) {
    if (Mask == 0)
        return 0;
    const int Shift = std::countr_zero(Mask);
    const int Width = std::popcount(Mask);
    const std::uint32_t Raw = Width >= 8 ? static_cast<std::uint32_t>(Value) << (Width - 8)
                                         : static_cast<std::uint32_t>(Value) >> (8 - Width);
    return (Raw << Shift) & Mask;
}

// This finds the closest entry by squared RGB distance and ignores alpha. Only a strictly smaller
// distance replaces Best, so a tie keeps the earlier entry, and an exact match ends the scan. An
// empty palette yields index 0. A BestDistance of -1 means nothing has been seen yet.
int Nearest(QRgb Color, const QList<QRgb>& Palette) {
    int Best = 0;
    long BestDistance = -1;
    for (qsizetype I = 0; I < Palette.size(); ++I) {
        const long DR = qRed(Color) - qRed(Palette[I]);
        const long DG = qGreen(Color) - qGreen(Palette[I]);
        const long DB = qBlue(Color) - qBlue(Palette[I]);
        const long Distance = DR * DR + DG * DG + DB * DB;
        if (BestDistance < 0 || Distance < BestDistance) {
            Best = static_cast<int>(I);
            BestDistance = Distance;
            if (Distance == 0)
                break;
        }
    }
    return Best;
}

QRgb Entry(const QList<QRgb>& Palette, int Index) {
    // The entry is forced opaque. An index past the end reads as opaque black.
    return Index < Palette.size() ? (Palette[Index] | 0xFF000000u) : 0xFF000000u;
}

} // namespace

void Unpack(const std::uint8_t* Row, int Width, int Bits, const QList<QRgb>& Palette,
            const Masks& Channels, QRgb* Out) {
    switch (Bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        // The first pixel of each byte sits in its high bits. With 4 bits, PerByte is 2, so pixel
        // 3 lies in byte 1 at Shift 8 - 4*2 = 0, the low nibble.
        const int PerByte = 8 / Bits;
        const int Mask = (1 << Bits) - 1;
        for (int X = 0; X < Width; ++X) {
            const int Shift = 8 - Bits * (X % PerByte + 1);
            Out[X] = Entry(Palette, (Row[X / PerByte] >> Shift) & Mask);
        }
        break;
    }
    case 16:
        for (int X = 0; X < Width; ++X) {
            // A 16-bit pixel is a little-endian two-byte word, decoded through the masks.
            const std::uint32_t V = Row[2 * X] | (Row[2 * X + 1] << 8);
            Out[X] = qRgb(Channel(V, Channels.Red), Channel(V, Channels.Green), Channel(V, Channels.Blue));
        }
        break;
    case 24:
        // A 24-bit pixel is stored as blue, green, red, with no masks applied.
        for (int X = 0; X < Width; ++X)
            Out[X] = qRgb(Row[3 * X + 2], Row[3 * X + 1], Row[3 * X]);
        break;
    case 32:
        for (int X = 0; X < Width; ++X) {
            // The top byte is cast before the shift so that a value of 0x80 or more does not land
            // in a signed int's sign bit.
            const std::uint32_t V = Row[4 * X] | (Row[4 * X + 1] << 8) | (Row[4 * X + 2] << 16) |
                                    (static_cast<std::uint32_t>(Row[4 * X + 3]) << 24);
            Out[X] = qRgb(Channel(V, Channels.Red), Channel(V, Channels.Green), Channel(V, Channels.Blue));
        }
        break;
    // Any other depth leaves Out unwritten.
    default: break;
    }
}

void Pack(const QRgb* Row, int Width, int Bits, const QList<QRgb>& Palette,
          const Masks& Channels, std::uint8_t* Out) {
    switch (Bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        const int PerByte = 8 / Bits;
        // The cache lasts for one call and holds one Nearest search per distinct colour in the
        // row, which spares a palette scan for each repeated pixel.
        std::unordered_map<QRgb, int> Cache;
        for (int X = 0; X < Width; ++X) {
            // Each byte is zeroed when its first pixel arrives, because the pixels are then ORed
            // in. The unused low bits of a final partial byte stay zero, and padding beyond the
            // last pixel's byte is not written.
            if (X % PerByte == 0)
                Out[X / PerByte] = 0;
            // Alpha is forced on, so colours differing only in alpha share one cache entry.
            const QRgb Color = Row[X] | 0xFF000000u;
            auto Found = Cache.find(Color);
            if (Found == Cache.end())
                Found = Cache.emplace(Color, Nearest(Color, Palette)).first;
            const int Shift = 8 - Bits * (X % PerByte + 1);
            Out[X / PerByte] = static_cast<std::uint8_t>(Out[X / PerByte] | (Found->second << Shift));
        }
        break;
    }
    case 16:
        for (int X = 0; X < Width; ++X) {
            const std::uint32_t V = Place(qRed(Row[X]), Channels.Red) |
                                    Place(qGreen(Row[X]), Channels.Green) |
                                    Place(qBlue(Row[X]), Channels.Blue);
            // The word is written low byte first, matching how Unpack reads it.
            Out[2 * X] = static_cast<std::uint8_t>(V);
            Out[2 * X + 1] = static_cast<std::uint8_t>(V >> 8);
        }
        break;
    case 24:
        for (int X = 0; X < Width; ++X) {
            Out[3 * X] = static_cast<std::uint8_t>(qBlue(Row[X]));
            Out[3 * X + 1] = static_cast<std::uint8_t>(qGreen(Row[X]));
            Out[3 * X + 2] = static_cast<std::uint8_t>(qRed(Row[X]));
        }
        break;
    case 32:
        for (int X = 0; X < Width; ++X) {
            // The bytes are written at fixed positions as blue, green, red, 0. The Channels masks
            // are not consulted at this depth.
            Out[4 * X] = static_cast<std::uint8_t>(qBlue(Row[X]));
            Out[4 * X + 1] = static_cast<std::uint8_t>(qGreen(Row[X]));
            Out[4 * X + 2] = static_cast<std::uint8_t>(qRed(Row[X]));
            Out[4 * X + 3] = 0;
        }
        break;
    default: break;
    }
}

// The sizes are: 1 bit gives 2 entries, 2 to 4 bits give the 16 VGA colours, and larger depths
// give 16 + 216 + 24 = 256.
QList<QRgb> DefaultPalette(int Bits) {
    if (Bits == 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QList<QRgb> Palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    if (Bits <= 4)
        return Palette;
    // A step of 51 spans 0..255 in six levels.
    for (int R = 0; R < 6; ++R)
        for (int G = 0; G < 6; ++G)
            for (int B = 0; B < 6; ++B)
                Palette.append(qRgb(R * 51, G * 51, B * 51));
    // This adds greys from 10 to 240 in steps of 10.
    for (int I = 1; I <= 24; ++I)
        Palette.append(qRgb(I * 10, I * 10, I * 10));
    return Palette;
}

} // namespace PixelRows
