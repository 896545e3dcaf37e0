// TJPEGImage through libjpeg, and TPicture choosing its graphic by extension.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/JPEGImage.h"
#include "platform/gfx/Picture.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A 32 x 16 JPEG written by Pillow: the left half red, the right half blue (flat blocks keep
// JPEG's loss to a few levels).
std::string MakeJpeg(const std::string& Name, const std::string& Mode = "RGB") {
    // HomeFile gives one path that serves both as the file the Python script writes and as the
    // file the loader then reads back.
    const std::string Path = GfxTest::HomeFile(Name);
    std::string Output;
    // The script gets the path as argv[1] and the Pillow mode as argv[2]. Mode "L" converts the
    // two-colour image to a one-channel greyscale JPEG before saving at quality 95.
    const int Status = GfxTest::RunPython("import sys\n"
                                          "from PIL import Image\n"
                                          "im = Image.new('RGB', (32, 16), (0, 0, 255))\n"
                                          "im.paste((255, 0, 0), (0, 0, 16, 16))\n"
                                          "im.convert(sys.argv[2]).save(sys.argv[1], quality=95)\n",
                                          {Path, Mode}, Output);
    // EXPECT rather than ASSERT, so the path is still returned. On failure the script's standard
    // output is printed beside the status.
    EXPECT_EQ(Status, 0) << Output;
    return Path;
}

// Compares each channel on its own, with a tolerance of 6 levels to absorb JPEG's loss on the flat
// red and blue blocks.
void ExpectNear(TColor Got, TColor Want) {
    EXPECT_NEAR(GetRValue(Got), GetRValue(Want), 6);
    EXPECT_NEAR(GetGValue(Got), GetGValue(Want), 6);
    EXPECT_NEAR(GetBValue(Got), GetBValue(Want), 6);
}

TEST(PictureTest, JpegDecodesAndDraws) {
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(MakeJpeg("two.jpg"));
    EXPECT_EQ(Jpeg.Width(), 32);
    EXPECT_EQ(Jpeg.Height(), 16);
    EXPECT_FALSE(Jpeg.Grayscale());
    TBitmap Target(32, 16);
    Target.Canvas().Draw(0, 0, Jpeg);
    // The samples at x = 4 and x = 28 lie well away from column 16, where the red half meets the
    // blue half.
    ExpectNear(Target.Canvas().Pixels(4, 8), clRed);
    ExpectNear(Target.Canvas().Pixels(28, 8), clBlue);
    TBitmap Copy;
    // Assigning a JPEG to a bitmap is expected to give a 24-bit bitmap that holds the decoded
    // pixels.
    Copy.Assign(Jpeg);
    EXPECT_EQ(Copy.PixelFormat(), pf24bit);
    ExpectNear(Copy.Canvas().Pixels(28, 8), clBlue);
    // The decoded size is fixed: resizing a JPEG is expected to throw EInvalidGraphicOperation.
    EXPECT_THROW(Jpeg.SetWidth(3), EInvalidGraphicOperation);
}

TEST(PictureTest, GreyscaleJpegDrawsInGrey) {
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(MakeJpeg("grey.jpg", "L"));
    EXPECT_TRUE(Jpeg.Grayscale());
    TBitmap Target(32, 16);
    Target.Canvas().Draw(0, 0, Jpeg);
    // 0.299 * 255 = 76.2, so pure red becomes grey level 76 in every channel.
    ExpectNear(Target.Canvas().Pixels(4, 8), RGB(76, 76, 76)); // ITU-R 601 luma of red
}

TEST(PictureTest, DamagedJpegRaisesAClearErrorAndLosesNothing) {
    const std::vector<std::uint8_t> Good = GfxTest::ReadFile(MakeJpeg("good.jpg"));
    // More than 200 bytes keeps Cut(40), the half cut and the overwritten range well inside the
    // file.
    ASSERT_GT(Good.size(), 200u);
    auto Cut = [&](std::size_t Size) { return std::vector<std::uint8_t>(Good.begin(), Good.begin() + Size); };
    std::vector<std::uint8_t> BadMarker = Good;
    // The first marker after SOI is APP0 (FF E0): make its length run past the file.
    BadMarker[4] = 0xFF;
    BadMarker[5] = 0xFF;
    std::vector<std::uint8_t> NoFrame = Cut(2);
    NoFrame.push_back(0xFF);
    NoFrame.push_back(0xD9); // SOI then EOI: no image
    std::vector<std::uint8_t> Scrambled = Good;
    // The loop stops at size - 2, so the last two bytes (the end-of-image marker) stay as they
    // were.
    for (std::size_t I = Good.size() / 2; I < Good.size() - 2; ++I)
        Scrambled[I] = 0xFF; // the scan data becomes a run of fill bytes
    const struct {
        const char* Why;
        std::vector<std::uint8_t> Bytes;
    } Cases[] = {
        {"an empty file", {}},
        {"a bitmap, not a JPEG", {'B', 'M', 0, 0, 0, 0}},
        {"only the start-of-image marker", Cut(2)},
        {"cut inside the headers", Cut(40)},
        {"cut halfway through the scan", Cut(Good.size() / 2)},
        {"cut before the end-of-image marker", Cut(Good.size() - 2)},
        {"a marker length past the end", BadMarker},
        {"start and end of image, nothing between", NoFrame},
        {"the scan data overwritten", Scrambled},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TJPEGImage Jpeg;
        // Loading the good file first lets the loop check that a failed load keeps the earlier
        // 32-pixel width.
        Jpeg.LoadFromBytes(Good);
        try {
            Jpeg.LoadFromBytes(Case.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EJPEG& Error) {
            // rfind with position 0 is a prefix test. The size check asks for more than four
            // characters beyond the 12-character prefix "JPEG error #".
            EXPECT_EQ(Error.Message().rfind("JPEG error #", 0), 0u) << Error.Message();
            EXPECT_GT(Error.Message().size(), 16u) << Error.Message();
        }
        EXPECT_EQ(Jpeg.Width(), 32) << "the old picture is kept";
    }
}

TEST(PictureTest, PictureChoosesItsGraphicByExtension) {
    TPicture Picture;
    int Changes = 0;
    Picture.OnChange = [&](TObject*) { ++Changes; };
    // The upper-case ".JPG" extension must still select TJPEGImage, and this one load fires
    // OnChange exactly once.
    Picture.LoadFromFile(MakeJpeg("photo.JPG"));
    ASSERT_NE(dynamic_cast<TJPEGImage*>(Picture.Graphic()), nullptr);
    EXPECT_EQ(Picture.Width(), 32);
    EXPECT_EQ(Changes, 1);

    TBitmap Bitmap(4, 3);
    const std::string BmpPath = GfxTest::HomeFile("small.bmp");
    // A bitmap saved to a .bmp path, then loaded, must switch the picture's graphic from the JPEG
    // to a TBitmap.
    Bitmap.SaveToFile(BmpPath);
    Picture.LoadFromFile(BmpPath);
    ASSERT_NE(dynamic_cast<TBitmap*>(Picture.Graphic()), nullptr);
    EXPECT_EQ(Picture.Height(), 3);

    EXPECT_THROW(Picture.LoadFromFile(GfxTest::HomeFile("notes.txt")), EInvalidGraphic);
    // Four bytes: the 'BM' signature with no header after it.
    GfxTest::WriteFile(GfxTest::HomeFile("broken.bmp"), {'B', 'M', 1, 2});
    EXPECT_THROW(Picture.LoadFromFile(GfxTest::HomeFile("broken.bmp")), EInvalidGraphic);
    EXPECT_EQ(Picture.Height(), 3) << "a damaged file leaves the picture as it was";

    Picture.Bitmap().Canvas().SetPixels(0, 0, clRed);
    // The two successful loads plus the pixel change give at least 3 notifications; GE allows
    // further ones.
    EXPECT_GE(Changes, 3);
    TPicture Copy;
    Copy.Assign(Picture);
    Picture.Bitmap().Canvas().SetPixels(0, 0, clBlue);
    // Copy still reads red after Picture turned blue, so Assign gave Copy its own graphic rather
    // than sharing one.
    EXPECT_EQ(Copy.Bitmap().Canvas().Pixels(0, 0), clRed) << "Assign copies the graphic";
    Copy.SetGraphic(nullptr);
    EXPECT_EQ(Copy.Graphic(), nullptr);
    // With no graphic, the width reads as 0.
    EXPECT_EQ(Copy.Width(), 0);
}

TEST(PictureTest, BitmapAccessReplacesAJpeg) {
    TPicture Picture;
    Picture.LoadFromFile(MakeJpeg("replaced.jpeg"));
    TBitmap& Bitmap = Picture.Bitmap();
    // Asking for Bitmap() while a JPEG is held replaces the JPEG with an empty bitmap; no pixels
    // are converted.
    EXPECT_TRUE(Bitmap.Empty()) << "as the class library: another graphic becomes an empty bitmap";
    EXPECT_EQ(Picture.Graphic(), &Bitmap);
}

} // namespace
