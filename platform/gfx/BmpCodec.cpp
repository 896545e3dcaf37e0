// The BMP codec. Offsets and sizes come from the file, so each is checked against the bytes
// there are before anything is read through it; sizes are bounded so that a forged header
// cannot ask for gigabytes.
#include "platform/gfx/BmpCodec_p.h"
#include "platform/gfx/PixelRows_p.h"

#include <string>

namespace BmpCodec {
namespace {

// Each side may be at most 32768 pixels and the area at most 2^28 pixels. At 4 bytes per
// Format_RGB32 pixel that caps a decoded image at 1 GiB. For a square image the area cap applies
// first: 16384 x 16384 passes, but 32768 x 32768 does not.
constexpr std::int64_t MaxSide = 32768;
constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;

// Every decoding error ends here. It throws EInvalidGraphic with the reason appended, so a caller
// never receives a partly decoded result.
[[noreturn]] void Fail(const std::string& Why) {
    throw EInvalidGraphic("Bitmap image is not valid: " + Why);
}

// Reads a little-endian value. The caller must already have checked that At + 3 lies inside B. The
// top byte is widened before its shift so that it cannot shift into an int's sign bit. Example:
// bytes 36 00 00 00 give 54.
std::uint32_t U32(std::span<const std::uint8_t> B, std::size_t At) {
    return B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (static_cast<std::uint32_t>(B[At + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> B, std::size_t At) {
    return static_cast<std::uint16_t>(B[At] | (B[At + 1] << 8));
}

enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// Width and Height are 64-bit so that Width * Height cannot overflow. PaletteEntrySize is 4 for
// the info headers (blue, green, red, unused) and 3 for the 12-byte core header.
struct Header {
    std::int64_t Width = 0, Height = 0;
    bool TopDown = false;
    int Bits = 0;
    std::uint32_t Compression = BI_RGB;
    std::uint32_t ColorsUsed = 0;
    std::size_t PaletteAt = 0;
    int PaletteEntrySize = 4;
    PixelRows::Masks Masks;
    std::size_t PixelsAt = 0;
};

Header ReadHeader(std::span<const std::uint8_t> F) {
    // At least 26 bytes are needed: the 14-byte file header plus the smallest (12-byte) info
    // header. Only after that are offsets 10 and 14 read.
    if (F.size() < 14 + 12)
        Fail("the file is too short for a header");
    if (F[0] != 'B' || F[1] != 'M')
        Fail("the file does not start with \"BM\"");
    Header H;
    H.PixelsAt = U32(F, 10);
    const std::uint32_t InfoSize = U32(F, 14);
    if (InfoSize != 12 && InfoSize != 40 && InfoSize != 52 && InfoSize != 56 && InfoSize != 108 &&
        InfoSize != 124)
        Fail("unknown header size " + std::to_string(InfoSize));
    if (14 + static_cast<std::size_t>(InfoSize) > F.size())
        Fail("the header runs past the end of the file");
    int Planes = 0;
    // The 12-byte core header holds unsigned 16-bit sizes and no compression or colour-count
    // fields. Compression therefore stays BI_RGB, ColorsUsed stays 0, and the image is never
    // top-down.
    if (InfoSize == 12) {
        H.Width = U16(F, 18);
        H.Height = U16(F, 20);
        Planes = U16(F, 22);
        H.Bits = U16(F, 24);
        H.PaletteEntrySize = 3;
    } else {
        // Sizes are read as signed 32-bit values. A negative height marks rows stored top row
        // first. Negating it in 64 bits cannot overflow, even for the most negative 32-bit value.
        H.Width = static_cast<std::int32_t>(U32(F, 18));
        H.Height = static_cast<std::int32_t>(U32(F, 22));
        Planes = U16(F, 26);
        H.Bits = U16(F, 28);
        H.Compression = U32(F, 30);
        H.ColorsUsed = U32(F, 46);
    }
    if (H.Height < 0) {
        H.TopDown = true;
        H.Height = -H.Height;
    }
    if (Planes != 1)
        Fail("planes must be 1");
    if (H.Width <= 0 || H.Height <= 0)
        Fail("the width and height must be positive");
    // Short-circuiting means the product is formed only when both sides are at most 32768, so it
    // stays within 2^30.
    if (H.Width > MaxSide || H.Height > MaxSide || H.Width * H.Height > MaxPixels)
        Fail("the image is too large");
    switch (H.Bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: Fail("unsupported bit count " + std::to_string(H.Bits));
    }
    const bool Rle = H.Compression == BI_RLE8 || H.Compression == BI_RLE4;
    // Each compression must match its bit count: RLE8 needs 8 bits, RLE4 needs 4 bits, and bit
    // fields need 16 or 32 bits.
    if (H.Compression > BI_BITFIELDS || (H.Compression == BI_RLE8 && H.Bits != 8) ||
        (H.Compression == BI_RLE4 && H.Bits != 4) ||
        (H.Compression == BI_BITFIELDS && H.Bits != 16 && H.Bits != 32))
        Fail("unsupported compression " + std::to_string(H.Compression) + " at " +
             std::to_string(H.Bits) + " bits");
    if (Rle && H.TopDown)
        Fail("a compressed image cannot be top-down");
    H.Masks = PixelRows::DefaultMasks(H.Bits);
    std::size_t After = 14 + InfoSize;
    if (H.Compression == BI_BITFIELDS) {
        // After a 40-byte header the three masks follow the header and move the palette 12 bytes
        // on. In larger headers the masks lie inside the header at offset 54. Example: InfoSize 40
        // puts the masks at 54 and the palette at 66; InfoSize 108 keeps the palette at 122.
        const std::size_t MasksAt = InfoSize == 40 ? After : 14 + 40;
        if (MasksAt + 12 > F.size())
            Fail("the colour masks run past the end of the file");
        H.Masks = {U32(F, MasksAt), U32(F, MasksAt + 4), U32(F, MasksAt + 8)};
        // Masks that are all zero would extract no colour at all, so they are refused.
        if (H.Masks.Red == 0 && H.Masks.Green == 0 && H.Masks.Blue == 0)
            Fail("the colour masks are empty");
        if (InfoSize == 40)
            After += 12;
    }
    H.PaletteAt = After;
    return H;
}

QList<QRgb> ReadPalette(std::span<const std::uint8_t> F, const Header& H) {
    QList<QRgb> Palette;
    if (H.Bits > 8)
        return Palette;
    // A count of 0, or one larger than the bit depth allows, means a full palette. Example: at 4
    // bits, ColorsUsed 0 or 20 both give 16 entries, and ColorsUsed 5 gives 5.
    const std::uint32_t Max = 1u << H.Bits;
    const std::uint32_t Count = H.ColorsUsed == 0 || H.ColorsUsed > Max ? Max : H.ColorsUsed;
    const std::size_t End = H.PaletteAt + static_cast<std::size_t>(Count) * H.PaletteEntrySize;
    if (End > F.size())
        Fail("the palette runs past the end of the file");
    // The palette must end at or before the pixel data offset. This also guarantees that PixelsAt
    // is not inside the palette.
    if (End > H.PixelsAt)
        Fail("the palette overlaps the pixel data");
    for (std::uint32_t I = 0; I < Count; ++I) {
        const std::size_t At = H.PaletteAt + static_cast<std::size_t>(I) * H.PaletteEntrySize;
        // Entries are stored blue, green, red. A 4-byte entry's fourth byte is skipped.
        Palette.append(qRgb(F[At + 2], F[At + 1], F[At]));
    }
    return Palette;
}

// A plain image needs Height rows of Stride padded bytes from PixelsAt. The check uses 64-bit
// arithmetic, so even 32768 rows of the widest stride cannot overflow it.
void CheckPlain(std::span<const std::uint8_t> F, const Header& H) {
    const std::int64_t Stride = PixelRows::Stride(H.Width, H.Bits);
    if (static_cast<std::int64_t>(H.PixelsAt) + Stride * H.Height > static_cast<std::int64_t>(F.size()))
        Fail("the pixel data is truncated");
}

void DecodePlain(std::span<const std::uint8_t> F, const Header& H, const QList<QRgb>& Palette,
                 QImage& Image) {
    const std::int64_t Stride = PixelRows::Stride(H.Width, H.Bits);
    for (std::int64_t Row = 0; Row < H.Height; ++Row) {
        // Bottom-up files store the bottom row first. Example: with Height 10, file row 0 becomes
        // image row 9.
        const std::int64_t Y = H.TopDown ? Row : H.Height - 1 - Row;
        PixelRows::Unpack(F.data() + H.PixelsAt + Row * Stride, static_cast<int>(H.Width), H.Bits,
                          Palette, H.Masks, reinterpret_cast<QRgb*>(Image.scanLine(static_cast<int>(Y))));
    }
}

// RLE8 and RLE4: runs and absolute blocks, with end-of-line, end-of-bitmap and delta escapes.
// Put(X, Row, Index) receives every pixel the runs give, Row 0 at the bottom, whether or not
// it lies inside the image. A stream that ends without its end-of-bitmap escape is truncated.
template <class TPut>
void WalkRle(std::span<const std::uint8_t> F, const Header& H, TPut Put) {
    // Each pair is (count, value). A count above zero repeats value that many times. In RLE4 the
    // two nibbles alternate, high nibble first; example: 05 AB gives A, B, A, B, A.
    const bool Four = H.Compression == BI_RLE4;
    std::int64_t X = 0, Row = 0;
    std::size_t At = H.PixelsAt;
    // Every read is preceded by Need. Each pass of the loop advances At by at least 2, so a stream
    // without an end-of-bitmap escape always reaches the truncation error.
    auto Need = [&](std::size_t Count) {
        if (At + Count > F.size())
            Fail("the compressed pixel data is truncated");
    };
    while (true) {
        Need(2);
        const int Count = F[At], Value = F[At + 1];
        At += 2;
        if (Count > 0) {
            for (int I = 0; I < Count; ++I)
                Put(X++, Row, Four ? ((I % 2 == 0) ? Value >> 4 : Value & 0x0F) : Value);
            continue;
        }
        if (Value == 0) { // end of line
            X = 0;
            ++Row;
            continue;
        }
        if (Value == 1) // end of bitmap
            return;
        if (Value == 2) { // delta
            Need(2);
            // The delta escape moves right by the first byte and up by the second, because Row 0
            // is the bottom row. Neither move is bounded; later pixels may fall outside the image,
            // and Put must drop them.
            X += F[At];
            Row += F[At + 1];
            At += 2;
            continue;
        }
        // An absolute block carries Value pixels, packed two per byte in RLE4. It is padded to an
        // even byte count. Example: RLE4 with Value 5 uses 3 bytes padded to 4; RLE8 with Value 3
        // uses 3 bytes padded to 4.
        const int Bytes = Four ? (Value + 1) / 2 : Value;
        const int Padded = (Bytes + 1) & ~1;
        Need(static_cast<std::size_t>(Padded));
        for (int I = 0; I < Value; ++I) {
            const int Byte = F[At + (Four ? I / 2 : I)];
            Put(X++, Row, Four ? ((I % 2 == 0) ? Byte >> 4 : Byte & 0x0F) : Byte);
        }
        At += static_cast<std::size_t>(Padded);
    }
}

// Before an RLE image is allocated: the stream must be whole, and a large image must be
// described by its runs. Escapes may leave pixels to the background, but a stream whose runs
// give less than 1/64 of a large image's pixels is a forged size (60 bytes declaring
// 16384 x 16384 would cost a gigabyte), and is refused rather than cut down.
constexpr std::int64_t RleFreePixels = std::int64_t(1) << 22; // 16 MB of image at most
constexpr std::int64_t RleSparseness = 64;

void CheckRle(std::span<const std::uint8_t> F, const Header& H) {
    std::int64_t Given = 0;
    // The stream is walked once without an image, counting only the pixels that land inside the
    // declared size. Any truncation fails here, before memory is allocated.
    WalkRle(F, H, [&](std::int64_t X, std::int64_t Row, int) {
        Given += X < H.Width && Row < H.Height;
    });
    const std::int64_t Area = H.Width * H.Height;
    // Only images above 2^22 pixels are checked. Example: 16384 x 16384 is 2^28 pixels, so its
    // runs must give at least 2^28 / 64 = 2^22 pixels.
    if (Area > RleFreePixels && Given * RleSparseness < Area)
        Fail("the compressed data describes far fewer pixels than the image size declares");
}

void DecodeRle(std::span<const std::uint8_t> F, const Header& H, const QList<QRgb>& Palette,
               QImage& Image) {
    // An index past the palette gives opaque black. Palette colours are forced opaque.
    auto Color = [&](int Index) -> QRgb {
        return Index < Palette.size() ? (Palette[Index] | 0xFF000000u) : 0xFF000000u;
    };
    // Pixels that the runs skip keep the colour of palette index 0. That matches what the escapes
    // leave to the background.
    Image.fill(Color(0));
    WalkRle(F, H, [&](std::int64_t X, std::int64_t Row, int Index) {
        if (X < H.Width && Row < H.Height)
            reinterpret_cast<QRgb*>(Image.scanLine(static_cast<int>(H.Height - 1 - Row)))[X] = Color(Index);
    });
}

TPixelFormat FormatOf(const Header& H) {
    switch (H.Bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    // A 16-bit image whose green mask is 0x07E0 (six green bits) is tagged pf16bit. Any other
    // 16-bit masks are tagged pf15bit.
    case 16: return H.Masks.Green == 0x07E0 ? pf16bit : pf15bit;
    case 32: return pf32bit;
    default: return pf24bit;
    }
}

void PutU32(std::vector<std::uint8_t>& B, std::size_t At, std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
        B[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
}

} // namespace

Decoded Decode(std::span<const std::uint8_t> File) {
    const Header H = ReadHeader(File);
    // The offset must not lie in the header or palette, and at least one byte must follow it. Only
    // then do the palette and the pixel checks read from it.
    if (H.PixelsAt < H.PaletteAt || H.PixelsAt >= File.size())
        Fail("the pixel data offset lies outside the file");
    Decoded Result;
    Result.Palette = ReadPalette(File, H);
    const bool Rle = H.Compression == BI_RLE8 || H.Compression == BI_RLE4;
    // What the file holds is checked before the image is allocated.
    if (Rle)
        CheckRle(File, H);
    else
        CheckPlain(File, H);
    // All checks come before this allocation. A null QImage here means the allocation failed.
    Result.Image = QImage(static_cast<int>(H.Width), static_cast<int>(H.Height), QImage::Format_RGB32);
    if (Result.Image.isNull())
        Fail("there is no memory for the image");
    if (Rle)
        DecodeRle(File, H, Result.Palette, Result.Image);
    else
        DecodePlain(File, H, Result.Palette, Result.Image);
    Result.Format = FormatOf(H);
    return Result;
}

std::vector<std::uint8_t> Encode24(const QImage& Source) {
    if (Source.isNull())
        throw EInvalidGraphicOperation("Cannot save an empty bitmap");
    // Converting to Format_RGB32 lets every row be read as QRgb values, whatever the source
    // format.
    const QImage Image = Source.convertToFormat(QImage::Format_RGB32);
    const int W = Image.width(), H = Image.height();
    const std::size_t Stride = static_cast<std::size_t>(PixelRows::Stride(W, 24));
    // The 54 bytes are the 14-byte file header plus the 40-byte info header; no palette follows.
    // The buffer starts zeroed, so compression stays BI_RGB and the unset fields stay 0. A single
    // byte suffices for planes and bits.
    const std::size_t Size = 54 + Stride * static_cast<std::size_t>(H);
    std::vector<std::uint8_t> B(Size, 0);
    B[0] = 'B';
    B[1] = 'M';
    PutU32(B, 2, static_cast<std::uint32_t>(Size));
    PutU32(B, 10, 54);
    PutU32(B, 14, 40);
    PutU32(B, 18, static_cast<std::uint32_t>(W));
    PutU32(B, 22, static_cast<std::uint32_t>(H));
    B[26] = 1;  // planes
    B[28] = 24; // bits
    PutU32(B, 34, static_cast<std::uint32_t>(Stride * static_cast<std::size_t>(H)));
    const QList<QRgb> NoPalette;
    const PixelRows::Masks Masks = PixelRows::DefaultMasks(24);
    // Writing image row H - 1 - Y as file row Y stores the rows bottom-up, as the positive height
    // written above declares.
    for (int Y = 0; Y < H; ++Y)
        PixelRows::Pack(reinterpret_cast<const QRgb*>(Image.constScanLine(H - 1 - Y)), W, 24, NoPalette,
                        Masks, B.data() + 54 + static_cast<std::size_t>(Y) * Stride);
    return B;
}

} // namespace BmpCodec
