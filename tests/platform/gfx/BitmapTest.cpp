// TBitmap: sizes, pixel formats and scan lines, transparency, and BMP files of every common
// depth, read back by Pillow when written here, and refused with a clear error when damaged.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// The 3 x 2 picture every test file holds: red, green, blue over white, black, grey.
constexpr TColor Expected[2][3] = {{clRed, clLime, clBlue}, {clWhite, clBlack, RGB(128, 128, 128)}};

// Writes the low 16 bits of V low byte first, the little-endian order of every BMP field; any
// higher bits are dropped.
void Put16(std::vector<std::uint8_t>& B, std::uint32_t V) {
    B.push_back(static_cast<std::uint8_t>(V));
    B.push_back(static_cast<std::uint8_t>(V >> 8));
}
// Builds a 4-byte little-endian field from two Put16 calls, low half first; for example, 40
// becomes 28 00 00 00.
void Put32(std::vector<std::uint8_t>& B, std::uint32_t V) {
    Put16(B, V & 0xFFFF);
    Put16(B, V >> 16);
}

// Describes a BMP by its header fields and builds the file bytes on demand, so each case can copy
// a good file and change one field. Data is written exactly as given, so its padding or run
// encoding must already suit Bits and Compression.
struct BmpFile {
    int Bits = 24;
    std::uint32_t Compression = 0; // BI_RGB
    bool TopDown = false;
    bool Core = false;              // the 12-byte OS/2 header
    std::vector<TColor> Palette;    // up to 2^Bits entries
    std::vector<std::uint8_t> Data; // pixel bytes as they stand in the file
    std::uint32_t Masks[3] = {0, 0, 0};

    // Lays out the 14-byte file header, then the info header and palette, then Data. Width and
    // height default to the 3 x 2 picture but can be set far beyond what Data describes, which is
    // how forged sizes are made.
    std::vector<std::uint8_t> Bytes(int Width = 3, int Height = 2) const {
        std::vector<std::uint8_t> Info;
        // The core header holds width and height in 16 bits each, so values above 65535 would be
        // cut short here.
        if (Core) {
            Put32(Info, 12);
            Put16(Info, static_cast<std::uint32_t>(Width));
            Put16(Info, static_cast<std::uint32_t>(Height));
            Put16(Info, 1);
            Put16(Info, static_cast<std::uint32_t>(Bits));
        } else {
            Put32(Info, 40);
            Put32(Info, static_cast<std::uint32_t>(Width));
            // A negative height marks a file whose first stored row is the top one; the cast keeps
            // the two's-complement bits, so -2 is written as FE FF FF FF.
            Put32(Info, static_cast<std::uint32_t>(TopDown ? -Height : Height));
            Put16(Info, 1);
            Put16(Info, static_cast<std::uint32_t>(Bits));
            Put32(Info, Compression);
            // The image-size field is the length of Data as given, not a value computed from
            // width, height and depth.
            Put32(Info, static_cast<std::uint32_t>(Data.size()));
            Put32(Info, 0);
            Put32(Info, 0);
            // The colours-used field is the palette length as given; the direct-colour cases leave
            // Palette empty and so write zero.
            Put32(Info, static_cast<std::uint32_t>(Palette.size()));
            Put32(Info, 0);
            // With compression 3 the red, green and blue masks follow the 40-byte header directly,
            // before any palette, while the size field still says 40.
            if (Compression == 3)
                for (const std::uint32_t M : Masks)
                    Put32(Info, M);
        }
        std::vector<TColor> Colours = Palette;
        if (Core) // a core header has no count: its palette is always full
            Colours.resize(std::size_t(1) << Bits, clBlack);
        // Entries are written blue, green, red, with a fourth zero byte only in the 40-byte form;
        // an 8-bit core file therefore carries 256 entries of 3 bytes, 768 bytes in all.
        for (const TColor C : Colours) {
            Info.push_back(GetBValue(C));
            Info.push_back(GetGValue(C));
            Info.push_back(GetRValue(C));
            if (!Core)
                Info.push_back(0);
        }
        // The pixel-data offset is 14 plus the info header and palette, so Data starts right after
        // the last palette entry; the size field counts the whole file.
        std::vector<std::uint8_t> File = {'B', 'M'};
        Put32(File, static_cast<std::uint32_t>(14 + Info.size() + Data.size()));
        Put32(File, 0);
        Put32(File, static_cast<std::uint32_t>(14 + Info.size()));
        File.insert(File.end(), Info.begin(), Info.end());
        File.insert(File.end(), Data.begin(), Data.end());
        return File;
    }
};

// Index 0 is black, 1 red, 2 lime, 3 blue, 4 white and 5 grey; IndexRows and the RLE byte lists
// depend on this order.
const std::vector<TColor> Palette4 = {clBlack, clRed, clLime, clBlue, clWhite, RGB(128, 128, 128)};

// Rows of the 3 x 2 picture, bottom row first, padded to 4 bytes.
std::vector<std::uint8_t> IndexRows(int Bits) {
    // Maps Expected through Palette4: the top row is red, lime, blue and the bottom row is white,
    // black, grey.
    const int Index[2][3] = {{1, 2, 3}, {4, 0, 5}}; // in Palette4
    std::vector<std::uint8_t> Rows;
    for (int Y = 1; Y >= 0; --Y) {
        // Four bytes suffice because three pixels take 2 bytes at 4 bits and 3 bytes at 8 bits;
        // depths above 8 would write past Row.
        std::vector<std::uint8_t> Row(4, 0);
        for (int X = 0; X < 3; ++X) {
            const int PerByte = 8 / Bits;
            // Pixels fill a byte from its high bits down. At 4 bits, X = 0 shifts by 4 and X = 1
            // by 0, so the top row 1, 2, 3 becomes the bytes 0x12 and 0x30.
            const int Shift = 8 - Bits * (X % PerByte + 1);
            Row[static_cast<std::size_t>(X / PerByte)] |= static_cast<std::uint8_t>(Index[Y][X] << Shift);
        }
        Rows.insert(Rows.end(), Row.begin(), Row.end());
    }
    return Rows;
}

// Encodes Expected at 16, 24 or 32 bits, bottom row first unless TopDown. RedBits and GreenBits
// choose 5-5-5 or 5-6-5 packing; blue always keeps 5 bits.
std::vector<std::uint8_t> DirectRows(int Bits, bool TopDown, int RedBits = 5, int GreenBits = 5) {
    std::vector<std::uint8_t> Rows;
    for (int Step = 0; Step < 2; ++Step) {
        const int Y = TopDown ? Step : 1 - Step;
        std::vector<std::uint8_t> Row;
        for (int X = 0; X < 3; ++X) {
            const TColor C = Expected[Y][X];
            if (Bits == 16) {
                // Each channel keeps only its top bits, losing up to 7 of the 8-bit value (255
                // becomes 31), so the 16-bit cases compare with a tolerance of 8.
                const std::uint32_t R = GetRValue(C) >> (8 - RedBits), G = GetGValue(C) >> (8 - GreenBits),
                                    B = GetBValue(C) >> 3;
                // Red sits above green, which sits above the 5 blue bits: red starts at bit 10 in
                // 5-5-5 and at bit 11 in 5-6-5, matching the masks 0xF800, 0x07E0 and 0x001F.
                Put16(Row, (R << (GreenBits + 5)) | (G << 5) | B);
            } else {
                Row.push_back(GetBValue(C));
                Row.push_back(GetGValue(C));
                Row.push_back(GetRValue(C));
                // A 32-bit pixel carries a fourth byte of 0xFF after blue, green and red.
                if (Bits == 32)
                    Row.push_back(0xFF);
            }
        }
        // Rows pad to a multiple of 4 bytes: three 16-bit pixels grow from 6 to 8 bytes, three
        // 24-bit pixels from 9 to 12, and three 32-bit pixels need no padding.
        while (Row.size() % 4)
            Row.push_back(0);
        Rows.insert(Rows.end(), Row.begin(), Row.end());
    }
    return Rows;
}

// Checks the 3 x 2 size, then compares each channel of every pixel with Expected within Tolerance.
// An ASSERT failure returns only from this helper, skipping the pixel loop but not the rest of the
// caller.
void ExpectPicture(TBitmap& Bitmap, int Tolerance = 0) {
    ASSERT_EQ(Bitmap.Width(), 3);
    ASSERT_EQ(Bitmap.Height(), 2);
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X) {
            SCOPED_TRACE(testing::Message() << "pixel " << X << "," << Y);
            const TColor Got = Bitmap.Canvas().Pixels(X, Y), Want = Expected[Y][X];
            EXPECT_NEAR(GetRValue(Got), GetRValue(Want), Tolerance);
            EXPECT_NEAR(GetGValue(Got), GetGValue(Want), Tolerance);
            EXPECT_NEAR(GetBValue(Got), GetBValue(Want), Tolerance);
        }
}

// Pairs a file with the pixel format the loader must report and the per-channel tolerance for
// reading it back.
struct DepthCase {
    const char* Why;
    BmpFile File;
    TPixelFormat Format;
    int Tolerance;
};

// Most cases copy an earlier one and change a few fields, so order matters: Eight keeps Four's
// palette, and both CoreEight and Rle8 start from Eight.
std::vector<DepthCase> DepthCases() {
    std::vector<DepthCase> Cases;
    BmpFile Four;
    Four.Bits = 4;
    Four.Palette = Palette4;
    Four.Data = IndexRows(4);
    Cases.push_back({"4-bit palette", Four, pf4bit, 0});
    BmpFile Eight = Four;
    Eight.Bits = 8;
    Eight.Data = IndexRows(8);
    Cases.push_back({"8-bit palette", Eight, pf8bit, 0});
    BmpFile CoreEight = Eight;
    CoreEight.Core = true;
    Cases.push_back({"8-bit with the OS/2 core header and 3-byte palette", CoreEight, pf8bit, 0});
    BmpFile Rle8 = Eight;
    Rle8.Compression = 1;
    // Bottom row: runs of 4, 0 and 5; end of line; top row: an absolute run of 1, 2, 3 with
    // its pad byte; end of bitmap.
    Rle8.Data = {1, 4, 1, 0, 1, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    Cases.push_back({"RLE8: runs, end of line, an absolute run, end of bitmap", Rle8, pf8bit, 0});
    BmpFile Rle4 = Four;
    Rle4.Compression = 2;
    // An RLE4 run alternates the two nibbles of its byte: 1, 0x40 gives white; 2, 0x05 gives black
    // then grey; 0, 0 ends the line; 0, 3 is an absolute run of three nibbles in 0x12 0x30; 0, 1
    // ends the bitmap.
    Rle4.Data = {1, 0x40, 2, 0x05, 0, 0, 0, 3, 0x12, 0x30, 0, 1};
    Cases.push_back({"RLE4: runs of two nibbles and an absolute run", Rle4, pf4bit, 0});
    BmpFile Sixteen;
    Sixteen.Bits = 16;
    Sixteen.Data = DirectRows(16, false);
    // Compression 0 at 16 bits means 5-5-5, which the loader must report as pf15bit.
    Cases.push_back({"16-bit 5-5-5 by default", Sixteen, pf15bit, 8});
    BmpFile Fields = Sixteen;
    Fields.Compression = 3;
    Fields.Masks[0] = 0xF800;
    Fields.Masks[1] = 0x07E0;
    Fields.Masks[2] = 0x001F;
    Fields.Data = DirectRows(16, false, 5, 6);
    Cases.push_back({"16-bit 5-6-5 bit fields", Fields, pf16bit, 8});
    BmpFile TwentyFour;
    TwentyFour.Data = DirectRows(24, false);
    Cases.push_back({"24-bit bottom-up", TwentyFour, pf24bit, 0});
    BmpFile TopDown = TwentyFour;
    TopDown.TopDown = true;
    TopDown.Data = DirectRows(24, true);
    Cases.push_back({"24-bit top-down (negative height)", TopDown, pf24bit, 0});
    BmpFile ThirtyTwo;
    ThirtyTwo.Bits = 32;
    ThirtyTwo.Data = DirectRows(32, false);
    Cases.push_back({"32-bit", ThirtyTwo, pf32bit, 0});
    return Cases;
}

// Each case loads into a fresh bitmap, and SCOPED_TRACE labels any failure with the case's Why.
TEST(BitmapTest, LoadsEveryCommonDepth) {
    for (const DepthCase& Case : DepthCases()) {
        SCOPED_TRACE(Case.Why);
        TBitmap Bitmap;
        Bitmap.LoadFromBytes(Case.File.Bytes());
        EXPECT_EQ(Bitmap.PixelFormat(), Case.Format);
        ExpectPicture(Bitmap, Case.Tolerance);
    }
}

TEST(BitmapTest, LoadsAMonochromeFile) {
    BmpFile Mono;
    Mono.Bits = 1;
    Mono.Palette = {clBlack, clWhite};
    // At 1 bit each row is one byte padded to 4: 0xA0 holds the bits 1 0 1 for the bottom row and
    // 0x40 holds 0 1 0 for the top row, so the top-left pixel is index 0, black.
    Mono.Data = {0xA0, 0, 0, 0, 0x40, 0, 0, 0}; // bottom row 1 0 1, top row 0 1 0
    TBitmap Bitmap;
    Bitmap.LoadFromBytes(Mono.Bytes());
    EXPECT_TRUE(Bitmap.Monochrome());
    EXPECT_EQ(Bitmap.Canvas().Pixels(0, 0), clBlack);
    EXPECT_EQ(Bitmap.Canvas().Pixels(1, 0), clWhite);
    EXPECT_EQ(Bitmap.Canvas().Pixels(0, 1), clWhite);
    EXPECT_EQ(Bitmap.Canvas().Pixels(1, 1), clBlack);
}

struct DamageCase {
    const char* Why;
    std::vector<std::uint8_t> Bytes;
};

// Builds each bad file by patching or cutting one valid 24-bit 3 x 2 file, so the offsets are
// standard BMP header fields: 10 is the pixel-data offset, 14 the header size, 18 width, 22
// height, 26 planes, 28 bits and 30 compression.
std::vector<DamageCase> DamagedFiles() {
    BmpFile Good;
    Good.Data = DirectRows(24, false);
    const std::vector<std::uint8_t> File = Good.Bytes();
    // Copies File and overwrites bytes from At onward; Patch must fit inside the file.
    auto With = [&](std::size_t At, std::vector<std::uint8_t> Patch) {
        std::vector<std::uint8_t> B = File;
        for (std::size_t I = 0; I < Patch.size(); ++I)
            B[At + I] = Patch[I];
        return B;
    };
    // Keeps only the first Size bytes; Cut(30) ends inside the 40-byte info header.
    auto Cut = [&](std::size_t Size) { return std::vector<std::uint8_t>(File.begin(), File.begin() + Size); };
    BmpFile Rle;
    Rle.Bits = 8;
    Rle.Palette = Palette4;
    Rle.Compression = 1;
    // A run of three index-1 pixels and an end of line, then a lone count byte with no colour
    // after it.
    Rle.Data = {3, 1, 0, 0, 3}; // no end-of-bitmap escape
    BmpFile Wide = Rle;
    Wide.Data = {0, 200, 1, 2}; // absolute run of 200 bytes with 2 present
    BmpFile Palette = Rle;
    Palette.Compression = 0;
    // 256 entries of 4 bytes take 1024 bytes, so resizing to 14 + 40 + 100 keeps 25 entries and no
    // pixel data.
    Palette.Palette.assign(256, clRed);
    std::vector<std::uint8_t> ShortPalette = Palette.Bytes();
    ShortPalette.resize(14 + 40 + 100);
    BmpFile Fields;
    Fields.Bits = 24;
    Fields.Compression = 3;
    // Compression 3 at 24 bits, with all three masks left at zero.
    Fields.Data = DirectRows(24, false);
    // The forged size patches width and height together, each as 100000 in little-endian order.
    return {
        {"an empty file", {}},
        {"two bytes", {'B', 'M'}},
        {"a PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2, 8, 2}},
        {"the header cut short", Cut(30)},
        {"an unknown header size", With(14, {99, 0, 0, 0})},
        {"a zero width", With(18, {0, 0, 0, 0})},
        {"a zero height", With(22, {0, 0, 0, 0})},
        {"a negative width", With(18, {0xFD, 0xFF, 0xFF, 0xFF})},
        {"two planes", With(26, {2, 0})},
        {"7 bits per pixel", With(28, {7, 0})},
        {"an unknown compression", With(30, {9, 0, 0, 0})},
        {"RLE8 at 24 bits", With(30, {1, 0, 0, 0})},
        {"bit fields at 24 bits", Fields.Bytes()},
        {"a forged size of 100000 x 100000", With(18, {0xA0, 0x86, 0x01, 0, 0xA0, 0x86, 0x01, 0})},
        {"pixel data offset past the end", With(10, {0xFF, 0xFF, 0, 0})},
        {"pixel data offset inside the header", With(10, {20, 0, 0, 0})},
        {"the pixel data truncated", Cut(File.size() - 3)},
        {"RLE8 without its end-of-bitmap escape", Rle.Bytes()},
        {"an RLE absolute run past the end", Wide.Bytes()},
        {"the palette cut short", ShortPalette},
    };
}

// Each damaged file loads into a 2 x 2 bitmap holding one red pixel. The error must start with the
// "Bitmap image is not valid: " prefix and add more text, and the bitmap must keep its old size
// and pixel.
TEST(BitmapTest, DamagedFilesRaiseAClearErrorAndLoseNothing) {
    for (const DamageCase& Case : DamagedFiles()) {
        SCOPED_TRACE(Case.Why);
        TBitmap Bitmap(2, 2);
        Bitmap.Canvas().SetPixels(1, 1, clRed);
        try {
            Bitmap.LoadFromBytes(Case.Bytes);
            // Reaching this line means the damaged bytes loaded without an error; any other
            // exception type escapes the test.
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& Error) {
            EXPECT_EQ(Error.Message().rfind("Bitmap image is not valid: ", 0), 0u) << Error.Message();
            // The prefix is 27 characters, so a size above 28 requires at least two characters of
            // explanation after it.
            EXPECT_GT(Error.Message().size(), 28u) << "says what is wrong";
        }
        EXPECT_EQ(Bitmap.Width(), 2);
        EXPECT_EQ(Bitmap.Canvas().Pixels(1, 1), clRed) << "the old picture is kept";
    }
}

// Each pixel gets red X*50, green Y*100 and blue 7, so a flipped row or swapped channel in the
// saved file shows up in Pillow's printout.
TEST(BitmapTest, SavedFileIsReadBackByPillowWithTheSamePixels) {
    TBitmap Bitmap(5, 3);
    TCanvas& C = Bitmap.Canvas();
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 5; ++X)
            C.SetPixels(X, Y, RGB(static_cast<std::uint8_t>(X * 50), static_cast<std::uint8_t>(Y * 100), 7));
    const std::string Path = GfxTest::HomeFile("saved.bmp");
    Bitmap.SaveToFile(Path);
    const auto Bytes = GfxTest::ReadFile(Path);
    // 54 header bytes (14 + 40) plus 3 rows of 5 pixels at 3 bytes each, 15 bytes padded to 16.
    ASSERT_EQ(Bytes.size(), 54u + 3 * 16) << "24-bit, rows padded to 4 bytes";
    // Byte 28 is the bits-per-pixel field of the info header.
    EXPECT_EQ(Bytes[28], 24);
    std::string Output;
    // The script prints the format, mode and size, then each row top to bottom as r,g,b triples; a
    // nonzero exit shows its Output.
    ASSERT_EQ(GfxTest::RunPython("import sys\n"
                                 "from PIL import Image\n"
                                 "im = Image.open(sys.argv[1])\n"
                                 "print(im.format, im.mode, im.size[0], im.size[1])\n"
                                 "for y in range(im.size[1]):\n"
                                 "    print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for x in range(im.size[0])))\n",
                                 {Path}, Output),
              0)
        << Output;
    // Rebuilds the expected printout from the same formulas that set the pixels.
    std::ostringstream Want;
    Want << "BMP RGB 5 3\n";
    for (int Y = 0; Y < 3; ++Y) {
        for (int X = 0; X < 5; ++X)
            Want << (X ? " " : "") << X * 50 << "," << Y * 100 << ",7";
        Want << "\n";
    }
    EXPECT_EQ(Output, Want.str());
}

// For each mode, Pillow writes the Expected 3 x 2 picture converted to that mode, and the loader
// must report the matching pixel format.
TEST(BitmapTest, ReadsFilesPillowWrites) {
    const struct {
        const char* Mode;
        TPixelFormat Format;
    } Modes[] = {{"RGB", pf24bit}, {"P", pf8bit}, {"1", pf1bit}, {"RGBA", pf32bit}};
    for (const auto& Mode : Modes) {
        SCOPED_TRACE(Mode.Mode);
        const std::string Path = GfxTest::HomeFile(std::string("pillow-") + Mode.Mode + ".bmp");
        std::string Output;
        ASSERT_EQ(GfxTest::RunPython("import sys\n"
                                     "from PIL import Image\n"
                                     "im = Image.new('RGB', (3, 2))\n"
                                     "px = [(255,0,0),(0,255,0),(0,0,255),(255,255,255),(0,0,0),(128,128,128)]\n"
                                     "if sys.argv[2] == '1': px = [(0,0,0),(255,255,255)] * 3\n"
                                     "im.putdata(px)\n"
                                     "out = im.convert('P', palette=Image.ADAPTIVE) if sys.argv[2] == 'P' else im.convert(sys.argv[2])\n"
                                     "out.save(sys.argv[1])\n",
                                     {Path, Mode.Mode}, Output),
                  0)
            << Output;
        TBitmap Bitmap;
        Bitmap.LoadFromFile(Path);
        EXPECT_EQ(Bitmap.PixelFormat(), Mode.Format);
        // Mode "1" gets alternating black and white pixels from the script, so only the first two
        // pixels are checked.
        if (Mode.Format == pf1bit) {
            EXPECT_EQ(Bitmap.Canvas().Pixels(0, 0), clBlack);
            EXPECT_EQ(Bitmap.Canvas().Pixels(1, 0), clWhite);
        } else {
            // The other modes must give back all six colours exactly, with no tolerance.
            ExpectPicture(Bitmap);
        }
    }
}

TEST(BitmapTest, ScanLinesUseThePixelFormatsLayout) {
    TBitmap Bitmap(3, 2);
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.Canvas().SetPixels(1, 0, RGB(1, 2, 3));
    // At 24 bits a pixel is 3 bytes in blue, green, red order, so pixel 1 starts at byte 3 of the
    // row.
    std::uint8_t* Row = Bitmap.ScanLine(0);
    EXPECT_EQ(Row[3], 3) << "blue first";
    EXPECT_EQ(Row[4], 2);
    EXPECT_EQ(Row[5], 1);
    Row[6] = 0x30; // blue of pixel 2
    Row[7] = 0x20;
    Row[8] = 0x10;
    EXPECT_EQ(Bitmap.Canvas().Pixels(2, 0), RGB(0x10, 0x20, 0x30)) << "the canvas sees the write";

    // At 32 bits each pixel takes 4 bytes, so pixel 0 of row 1 is bytes 0 to 3, read as blue 9,
    // green 8, red 7.
    Bitmap.SetPixelFormat(pf32bit);
    std::uint8_t* Wide = Bitmap.ScanLine(1);
    Wide[0] = 9;
    Wide[1] = 8;
    Wide[2] = 7;
    Wide[3] = 0;
    EXPECT_EQ(Bitmap.Canvas().Pixels(0, 1), RGB(7, 8, 9));

    Bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(Bitmap.Canvas().Pixels(2, 0), RGB(30, 30, 30)) << "pf8bit snaps to the nearest palette entry";
    Bitmap.ScanLine(0)[0] = 12; // the 16 VGA colours come first: 12 is blue
    EXPECT_EQ(Bitmap.Canvas().Pixels(0, 0), clBlue);
    // Rows outside 0 to Height - 1 throw, on both sides of the range.
    EXPECT_THROW(Bitmap.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(Bitmap.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(BitmapTest, SizeChangesKeepPixelsAndWhitenTheRest) {
    TBitmap Bitmap;
    EXPECT_TRUE(Bitmap.Empty());
    // A bitmap with no size has no canvas handle.
    EXPECT_FALSE(Bitmap.Canvas().HandleAllocated());
    Bitmap.Canvas().Rectangle(0, 0, 5, 5); // draws nowhere, harmlessly
    Bitmap.SetSize(2, 2);
    Bitmap.Canvas().SetPixels(1, 1, clRed);
    // Widening keeps the existing pixels and fills the new columns with white.
    Bitmap.SetWidth(4);
    EXPECT_EQ(Bitmap.Canvas().Pixels(1, 1), clRed);
    EXPECT_EQ(Bitmap.Canvas().Pixels(3, 1), clWhite);
    Bitmap.SetHeight(1);
    // After the height drops to 1, row 1 no longer exists and reading it gives CLR_INVALID.
    EXPECT_EQ(Bitmap.Canvas().Pixels(1, 1), CLR_INVALID);
}

TEST(BitmapTest, TransparentColourAndDraw) {
    TBitmap Sprite(2, 2);
    GfxTest::Fill(Sprite, clLime);
    Sprite.Canvas().SetPixels(0, 0, clRed);
    // In automatic mode the transparent colour is the bottom-left pixel (lime here) with
    // 0x02000000 set in the high byte.
    EXPECT_EQ(Sprite.TransparentColor(), clLime | 0x02000000) << "tmAuto: the bottom-left pixel";
    Sprite.SetTransparent(true);
    TBitmap Target(2, 2);
    GfxTest::Fill(Target, clBlue);
    // With transparency on, lime pixels are skipped, so only the red corner reaches the blue
    // target.
    Target.Canvas().Draw(0, 0, Sprite);
    EXPECT_EQ(Target.Canvas().Pixels(0, 0), clRed);
    EXPECT_EQ(Target.Canvas().Pixels(1, 1), clBlue) << "the transparent colour leaves the target";
    // Setting a colour switches the mode to tmFixed; red is now skipped and lime is drawn.
    Sprite.SetTransparentColor(clRed);
    EXPECT_EQ(Sprite.TransparentMode(), tmFixed);
    GfxTest::Fill(Target, clBlue);
    Target.Canvas().Draw(0, 0, Sprite);
    EXPECT_EQ(Target.Canvas().Pixels(0, 0), clBlue);
    EXPECT_EQ(Target.Canvas().Pixels(1, 1), clLime);
}

// B must own its pixels: a later write to A does not change B.
TEST(BitmapTest, AssignCopiesPixelsNotTheCanvas) {
    TBitmap A(2, 1);
    A.Canvas().SetPixels(0, 0, clRed);
    TBitmap B;
    B.Assign(A);
    A.Canvas().SetPixels(0, 0, clBlue);
    EXPECT_EQ(B.Canvas().Pixels(0, 0), clRed);
    EXPECT_EQ(B.Width(), 2);
}

// Saving through a link writes the file it points to. The link stays a link, and the real file
// grows from 3 bytes to 54 plus 2 rows of 8 bytes (6 pixel bytes padded to 8).
TEST(BitmapTest, SaveReplacesTheFileALinkNames) {
    const std::string Real = GfxTest::HomeFile("real.bmp"), Link = GfxTest::HomeFile("link.bmp");
    GfxTest::WriteFile(Real, {'o', 'l', 'd'});
    std::filesystem::create_symlink(Real, Link);
    TBitmap Bitmap(2, 2);
    Bitmap.SaveToFile(Link);
    EXPECT_TRUE(std::filesystem::is_symlink(Link)) << "the link stays a link";
    EXPECT_EQ(GfxTest::ReadFile(Real).size(), 54u + 2 * 8);
}

// An empty bitmap refuses to save and leaves the old file as it was; a path under a regular file
// raises EFCreateError, and a missing file raises EFOpenError on load.
TEST(BitmapTest, SaveFailureKeepsTheOldFile) {
    const std::string Path = GfxTest::HomeFile("kept.bmp");
    GfxTest::WriteFile(Path, {'o', 'l', 'd'});
    TBitmap Empty;
    EXPECT_THROW(Empty.SaveToFile(Path), EInvalidGraphicOperation);
    EXPECT_EQ(GfxTest::ReadFile(Path).size(), 3u);
    TBitmap Bitmap(1, 1);
    const std::string InFile = GfxTest::HomeFile("kept.bmp/inside.bmp");
    EXPECT_THROW(Bitmap.SaveToFile(InFile), EFCreateError) << "a file where a folder should be";
    EXPECT_THROW(Bitmap.LoadFromFile(GfxTest::HomeFile("missing.bmp")), EFOpenError);
}

} // namespace

namespace {

// Saving after a 4-byte "head" and loading from position 4 shows that both calls start at the
// stream's current position; a failed load from a 2-byte stream leaves Copy as it was.
TEST(BitmapStreamTest, StreamsCarryTheFileFromTheirPosition) {
    TBitmap Bitmap(3, 2);
    Bitmap.Canvas().SetPixels(2, 1, clRed);
    TMemoryStream Stream;
    Stream.WriteBuffer(std::string_view("head"));
    Bitmap.SaveToStream(Stream);
    Stream.SetPosition(4);
    TBitmap Copy;
    Copy.LoadFromStream(Stream);
    EXPECT_EQ(Copy.Width(), 3);
    EXPECT_EQ(Copy.Canvas().Pixels(2, 1), clRed);
    TMemoryStream Damaged;
    Damaged.WriteBuffer(std::string_view("BM"));
    Damaged.SetPosition(0);
    EXPECT_THROW(Copy.LoadFromStream(Damaged), EInvalidGraphic);
    EXPECT_EQ(Copy.Canvas().Pixels(2, 1), clRed);
}

} // namespace

namespace {

// A header may declare far more than the file holds: such a file is refused before any
// image is allocated for it, while a large image whose runs do describe it still loads.
TEST(BitmapTest, ForgedImageSizesAreRefusedBeforeAllocating) {
    BmpFile Rle8;
    Rle8.Bits = 8;
    Rle8.Palette = {clRed};
    Rle8.Compression = 1;
    Rle8.Data = {0, 1}; // end of bitmap at once: all background
    BmpFile Rle4 = Rle8;
    Rle4.Bits = 4;
    Rle4.Compression = 2;
    // Each 255, 0x11 run gives 255 pixels of index 1; with one end of line, three runs cover only
    // a sliver of the declared image.
    Rle4.Data = {255, 0x11, 255, 0x11, 0, 0, 255, 0x11, 0, 1};
    BmpFile Plain;
    Plain.Bits = 32;
    Plain.Data = {1, 2, 3, 4};
    // 60 bytes: 14 + 40 of headers, one 4-byte palette entry and the 2 data bytes.
    const std::vector<std::uint8_t> Forged = Rle8.Bytes(16384, 16384);
    ASSERT_EQ(Forged.size(), 60u);
    const struct {
        const char* Why;
        std::vector<std::uint8_t> Bytes;
    } Refused[] = {
        {"60-byte RLE8 declaring 16384 x 16384", Forged},
        {"RLE4 with three runs declaring 16384 x 16384", Rle4.Bytes(16384, 16384)},
        {"RLE8 declaring 8192 x 1024 with no runs", Rle8.Bytes(8192, 1024)},
        {"uncompressed 16384 x 16384 with 4 pixel bytes", Plain.Bytes(16384, 16384)},
    };
    // Each forged file must throw and leave the 2 x 2 bitmap at its old size.
    for (const auto& Case : Refused) {
        SCOPED_TRACE(Case.Why);
        TBitmap Bitmap(2, 2);
        EXPECT_THROW(Bitmap.LoadFromBytes(Case.Bytes), EInvalidGraphic);
        EXPECT_EQ(Bitmap.Width(), 2);
    }

    // 2048 x 2048 of background is small enough to take as declared.
    TBitmap Small;
    Small.LoadFromBytes(Rle8.Bytes(2048, 2048));
    EXPECT_EQ(Small.Width(), 2048);
    // Pixels that no run sets take palette entry 0, red.
    EXPECT_EQ(Small.Canvas().Pixels(2000, 2000), clRed);
    // 8192 x 1024 whose runs give every pixel: runs of 255 and a last one of 32 per row.
    BmpFile Full = Rle8;
    Full.Palette = {clRed, clBlue};
    Full.Data.clear();
    // Each row has 32 runs of 255 pixels (8160) and a last run of 32 to reach 8192, all of index 1
    // (blue), then 0, 0 to end the line.
    for (int Row = 0; Row < 1024; ++Row) {
        for (int Run = 0; Run < 32; ++Run)
            Full.Data.insert(Full.Data.end(), {255, 1});
        Full.Data.insert(Full.Data.end(), {32, 1, 0, 0});
    }
    // The end-of-bitmap escape follows the last row.
    Full.Data.insert(Full.Data.end(), {0, 1});
    TBitmap Large;
    Large.LoadFromBytes(Full.Bytes(8192, 1024));
    EXPECT_EQ(Large.Height(), 1024);
    // RLE rows are stored bottom up, so canvas row 0 is the last row in the data.
    EXPECT_EQ(Large.Canvas().Pixels(8191, 0), clBlue);
}

} // namespace
