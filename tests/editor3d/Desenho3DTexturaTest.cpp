// The texture bitmaps of the scene drawing on real bitmaps and real fonts: the cache of the
// texture folder's files (one entry per file name, bad files cached empty), the text bitmap
// with a text or a ruler in the contrast colour over a colour or a texture, the font width
// that keeps text proportions on a stretched face, and hostile textures, texts and sizes.
#include "editor3d/Desenho3DTextura.h"

#include "editor3d/Desenho3DEscala.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr TColor Branco = RGB(255, 255, 255);
constexpr TColor Preto = RGB(0, 0, 0);

// This box starts inverted (Left 256, Right -1), so the first matching pixel sets all four sides
// through CaixaDe's min and max. A box that never sees a matching pixel keeps Right < Left.
struct TCaixa {
    int Left = 256, Top = 256, Right = -1, Bottom = -1; // inclusive; Right < Left when empty
    bool Vazia() const { return Right < Left; }
};

// Every pixel read goes through ColorToDisplayRGB, so it can be compared directly with the
// RGB(...) values the tests expect.
TColor Pixel(TBitmap& Bitmap, int X, int Y) { return ColorToDisplayRGB(Bitmap.Canvas().Pixels(X, Y)); }

// The box of the pixels of colour Cor inside (X1, Y1)-(X2, Y2), right and bottom exclusive.
TCaixa CaixaDe(TBitmap& Bitmap, TColor Cor, int X1 = 0, int Y1 = 0, int X2 = 256, int Y2 = 256) {
    TCaixa C;
    for (int Y = Y1; Y < Y2; ++Y)
        for (int X = X1; X < X2; ++X)
            if (Pixel(Bitmap, X, Y) == Cor) {
                C.Left = std::min(C.Left, X);
                C.Right = std::max(C.Right, X);
                C.Top = std::min(C.Top, Y);
                C.Bottom = std::max(C.Bottom, Y);
            }
    return C;
}

// Counts the pixels of colour Cor in the same right- and bottom-exclusive rectangle as CaixaDe.
// The tests compare the count with the rectangle's area to check that a region holds one colour
// throughout.
int Conta(TBitmap& Bitmap, TColor Cor, int X1, int Y1, int X2, int Y2) {
    int N = 0;
    for (int Y = Y1; Y < Y2; ++Y)
        for (int X = X1; X < X2; ++X)
            N += Pixel(Bitmap, X, Y) == Cor;
    return N;
}

// What a 220-pixel Arial measures, on a canvas of our own.
struct TMedida {
    // 220 is the height the tests give the text's cell in the 256-pixel texture. Widths measured
    // on this canvas therefore tell where the texture's text should start and end.
    TMedida() {
        Bitmap.Canvas().Font().SetName("Arial");
        Bitmap.Canvas().Font().SetHeight(220);
    }
    int Largura(const char* Texto) { return Bitmap.Canvas().TextWidth(Texto); }
    TBitmap Bitmap{4, 4};
};

class Textura : public testing::Test {
protected:
    // The texture cache and the text bitmap are shared by every call, not kept per test. Freeing
    // both after each test keeps cached entries and the last drawn text from carrying into the
    // next test.
    void TearDown() override {
        LiberaTexturas();
        LiberaBitmapTexto();
    }

    static std::string Caminho(const std::string& Relativo) { return (ZentTest::TestHome() / Relativo).string(); }

    // A BMP written by our own bitmap (24-bit), W x H of one colour, or the quadrants of a
    // 2 x 2 picture when Quadrantes holds four colours.
    static std::string GravaBmp(const std::string& Relativo, int W, int H, std::vector<TColor> Cores) {
        std::filesystem::create_directories((ZentTest::TestHome() / Relativo).parent_path());
        TBitmap Bitmap(W, H);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Bitmap.Canvas().SetPixels(X, Y, Cores[Cores.size() == 4 ? (Y * 2 / H) * 2 + X * 2 / W : 0]);
        const std::string Nome = Caminho(Relativo);
        Bitmap.SaveToFile(Nome);
        return Nome;
    }

    // Writes the bytes exactly as given, so files that are not BMPs, or are cut short, can be put
    // in the texture folder.
    static std::string GravaBytes(const std::string& Relativo, const std::vector<std::uint8_t>& Bytes) {
        std::filesystem::create_directories((ZentTest::TestHome() / Relativo).parent_path());
        std::ofstream(ZentTest::TestHome() / Relativo, std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        return Caminho(Relativo);
    }

    static std::vector<std::uint8_t> LeBytes(const std::string& Nome) {
        const std::string Bytes = ZentTest::ReadFileBytes(Nome);
        return {Bytes.begin(), Bytes.end()};
    }
};

// A 4 x 4 8-bit BMP written by hand, with a two-colour palette: blue on the left half, yellow
// on the right.
std::vector<std::uint8_t> Bmp8Bits() {
    std::vector<std::uint8_t> B;
    auto U16 = [&](std::uint32_t V) { B.push_back(V & 0xFF), B.push_back((V >> 8) & 0xFF); };
    auto U32 = [&](std::uint32_t V) { U16(V & 0xFFFF), U16(V >> 16); };
    // Pixel data starts after the 14-byte file header, the 40-byte info header and two 4-byte
    // palette entries, at 62. The file is 16 bytes longer, one byte per pixel. Each 4-byte row
    // already meets the BMP's 4-byte row alignment.
    const std::uint32_t Dados = 14 + 40 + 2 * 4;
    B.push_back('B'), B.push_back('M');
    U32(Dados + 16), U32(0), U32(Dados);
    // The info header, in order: its size 40, width 4, height 4, one plane, 8 bits per pixel, no
    // compression, 16 bytes of image, two zero resolutions, two palette colours used and none
    // marked important.
    U32(40), U32(4), U32(4), U16(1), U16(8), U32(0), U32(16), U32(0), U32(0), U32(2), U32(0);
    U32(0x000000FF); // palette 0: blue (bytes B, G, R, 0)
    U32(0x00FFFF00); // palette 1: yellow
    for (int Y = 0; Y < 4; ++Y)
        for (const std::uint8_t I : {0, 0, 1, 1})
            B.push_back(I);
    return B;
}

TEST_F(Textura, TextOnAColourIsRightAlignedInTheContrastColour) {
    // Channels 200, 30, 30 turn into 255 - v pushed 17 from the middle: 38, 242, 242.
    const TColor Cor = RGB(200, 30, 30), Tinta = RGB(38, 242, 242);
    TBitmap* Bitmap = TexturaTexto("l", Cor, "", 1, 1);
    ASSERT_NE(Bitmap, nullptr);
    EXPECT_EQ(Bitmap->Width(), 256);
    EXPECT_EQ(Bitmap->Height(), 256);
    EXPECT_EQ(Bitmap->PixelFormat(), pf24bit);

    TMedida Medida;
    // The text "l" plus one trailing blank ends at the right edge, so the ink may begin at 256
    // minus the width of "l ". The 2-pixel allowances in the checks below leave room for where the
    // ink sits within the measured widths.
    const int Inicio = 256 - Medida.Largura("l "), Branco1 = Medida.Largura(" ");
    const TCaixa Tinta1 = CaixaDe(*Bitmap, Tinta);
    ASSERT_FALSE(Tinta1.Vazia()) << "the text is drawn";
    EXPECT_GE(Tinta1.Left, Inicio - 2) << "the text ends one blank before the right edge";
    EXPECT_LE(Tinta1.Right, 256 - Branco1 + 2);
    EXPECT_GT(Tinta1.Left, 128) << "right-aligned";
    // The cell is 220 high from row 128 - 110: the ink lies inside it.
    EXPECT_GE(Tinta1.Top, 18);
    EXPECT_LE(Tinta1.Bottom, 238);
    // Rows stop at 255 because the fill does not reach the last row, so Inicio * 255 is the whole
    // area left of the text.
    EXPECT_EQ(Conta(*Bitmap, Cor, 0, 0, Inicio, 255), Inicio * 255) << "the colour everywhere left of the text";
    EXPECT_EQ(Pixel(*Bitmap, 10, 128), Cor);
}

// The contrast starts from 255 minus each channel. 212 gives 43, which lies below the middle and
// is pushed 17 further down to 26. Likewise 208 gives 47 and then 30, and 200 gives 55 and then
// 38.
TEST_F(Textura, SystemColoursAreResolvedForTheTextToo) {
    // Button face is 212, 208, 200 in the classic scheme: the text is 26, 30, 38.
    TBitmap* Bitmap = TexturaTexto("l", clBtnFace, "", 1, 1);
    EXPECT_EQ(Pixel(*Bitmap, 10, 10), RGB(212, 208, 200));
    EXPECT_FALSE(CaixaDe(*Bitmap, RGB(26, 30, 38)).Vazia());
}

// Black's contrast is white. The quotes select left alignment and are not drawn, so the ink must
// fit within one blank plus the width of "l", with a 2-pixel allowance.
TEST_F(Textura, QuotedTextIsLeftAlignedOneBlankIn) {
    const TColor Cor = RGB(0, 0, 0), Tinta = RGB(255, 255, 255);
    TBitmap* Bitmap = TexturaTexto("\"l\"", Cor, "", 1, 1);
    ASSERT_NE(Bitmap, nullptr);
    TMedida Medida;
    const int Branco1 = Medida.Largura(" ");
    const TCaixa Tinta1 = CaixaDe(*Bitmap, Tinta, 0, 0, 255, 255);
    ASSERT_FALSE(Tinta1.Vazia());
    EXPECT_GE(Tinta1.Left, Branco1 - 2) << "starts one blank in";
    EXPECT_LE(Tinta1.Right, Branco1 + Medida.Largura("l") + 2) << "the quotes are not drawn";
    EXPECT_EQ(Conta(*Bitmap, Tinta, 128, 0, 255, 255), 0) << "nothing on the right half";
}

// Each call redraws the one shared text bitmap. After a left-aligned text, a right-aligned one
// must leave no white in the left half, so every call repaints the whole background first.
TEST_F(Textura, NextTextDoesNotKeepThePreviousOne) {
    TexturaTexto("\"l\"", RGB(0, 0, 0), "", 1, 1);
    TBitmap* Bitmap = TexturaTexto("l", RGB(0, 0, 0), "", 1, 1);
    EXPECT_EQ(Conta(*Bitmap, Branco, 0, 0, 128, 255), 0) << "the left text is gone";
    EXPECT_GT(Conta(*Bitmap, Branco, 128, 0, 255, 255), 0);
}

// Field 3 of the ruler text is the top value, 100, and field 4 the bottom value, 0. Field 5's 10
// divisions give the 11 labels counted below. The ticks are checked at rows 6, 128 and 250: the
// top, the middle and the bottom.
TEST_F(Textura, RulerTextDrawsTheScaleFrom100AtTheTopTo0AtTheBottom) {
    // A ruler element is white: its scale is drawn in white's contrast, black.
    TBitmap* Bitmap = TexturaTexto("@escala|v|100|0|10|5|", Branco, "", 1, 1);
    ASSERT_NE(Bitmap, nullptr);
    for (const int Y : {6, 128, 250}) {
        SCOPED_TRACE(Y);
        EXPECT_EQ(Pixel(*Bitmap, 21, Y), Preto) << "a major tick from x = 21";
        EXPECT_EQ(Pixel(*Bitmap, 115, Y), Preto) << "95 pixels long";
    }
    EXPECT_GT(Conta(*Bitmap, Preto, 80, 6, 256, 14), 3) << "a label near the top";
    EXPECT_GT(Conta(*Bitmap, Preto, 80, 240, 256, 251), 2) << "a label near the bottom";
    EXPECT_EQ(Conta(*Bitmap, Preto, 0, 0, 21, 256), 0) << "nothing left of the ruler";

    // The same ruler on a recording canvas, drawn with the geometry the texture uses: the
    // texture is that picture, and its labels read 100 at the top and 0 at the bottom.
    TRecordingCanvas Referencia(256, 256);
    // The reference repeats the texture's own drawing: a white fill over Rect(0, 0, 255, 255),
    // which leaves out the last row and column, and an 8-pixel Arial for the labels.
    Referencia.Brush().SetColor(Branco);
    Referencia.FillRect(Rect(0, 0, 255, 255));
    Referencia.Font().SetName("Arial");
    Referencia.Font().SetHeight(8);
    // The scale starts at x 21 and is 95 pixels long, so a major tick ends at x 115. It runs
    // between rows 6 and 250, from 100 down to 0. The two counts are the ruler's fields 6 and 5,
    // each plus one.
    DesenhaEscala(Referencia, Preto, 21, 95, 6, 250, 100, 0, 5 + 1, 10 + 1);
    int Diferentes = 0;
    for (int Y = 0; Y < 255; ++Y)
        for (int X = 0; X < 255; ++X)
            Diferentes += ColorToDisplayRGB(Referencia.Pixels(X, Y)) != Pixel(*Bitmap, X, Y);
    EXPECT_EQ(Diferentes, 0);
    const std::vector<TCanvasCall> Rotulos = Referencia.CallsNamed("TextOut");
    ASSERT_EQ(Rotulos.size(), 11u);
    EXPECT_EQ(Rotulos.front().Text, "100");
    EXPECT_EQ(Rotulos.back().Text, "0");
    // Args[1] is a label's y, so the first label, 100, lies above the last one, 0.
    EXPECT_LT(Rotulos.front().Args[1], Rotulos.back().Args[1]);
}

TEST_F(Textura, RulerMarkIsReadWithoutRegardToCase) {
    TBitmap* Bitmap = TexturaTexto("@ESCALA|v|100|0|10|5|", Branco, "", 1, 1);
    EXPECT_EQ(Pixel(*Bitmap, 21, 128), Preto) << "a tick, not a text";
    EXPECT_EQ(Pixel(*Bitmap, 115, 6), Preto);
}

// GravaBmp's four colours make a 2 x 2 picture, one pixel per quadrant, which the texture
// stretches over the full 256 x 256 bitmap.
TEST_F(Textura, TextOverATextureKeepsTheTextureAroundTheText) {
    const TColor Q[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    const std::string Arquivo = GravaBmp("PLAN3D/TEX/quadros.bmp", 2, 2, {Q[0], Q[1], Q[2], Q[3]});
    // Black gives white text, a colour none of the quadrants has.
    TBitmap* Bitmap = TexturaTexto("l", Preto, Arquivo, 1, 1);
    ASSERT_NE(Bitmap, nullptr);
    EXPECT_EQ(Pixel(*Bitmap, 5, 5), Q[0]);
    EXPECT_EQ(Pixel(*Bitmap, 250, 5), Q[1]);
    EXPECT_EQ(Pixel(*Bitmap, 5, 250), Q[2]);
    EXPECT_EQ(Pixel(*Bitmap, 255, 255), Q[3]) << "stretched over the whole bitmap";
    EXPECT_GT(Conta(*Bitmap, Branco, 128, 0, 256, 256), 0) << "the text is there";
    // Inside the text's cell (rows 18..237) the trailing blank keeps the texture: the text is
    // drawn without a background.
    TMedida Medida;
    const int Branco1 = Medida.Largura(" ");
    // These columns lie inside the trailing blank, 3 pixels clear of the letter. Rows 20 to 127
    // fall inside both the text's cell and the top-right green quadrant. So 108 rows of (Branco1 -
    // 3) pixels must all stay green.
    EXPECT_EQ(Conta(*Bitmap, Q[1], 256 - Branco1 + 3, 20, 256, 128), (Branco1 - 3) * 108);
    EXPECT_EQ(Conta(*Bitmap, Preto, 0, 0, 256, 256), 0) << "the colour is not drawn at all";
}

// The quoted black text first leaves white ink on the left. After the missing texture, columns 0
// to 119 over 255 rows must all be the new colour, so none of that earlier ink remains.
TEST_F(Textura, AnUnreadableTextureFallsBackToTheColour) {
    // Over an empty texture nothing would be stretched and the previous element's picture
    // would show through; the colour is filled instead.
    TexturaTexto("\"l\"", Preto, "", 1, 1);
    const TColor Cor = RGB(10, 100, 200);
    TBitmap* Bitmap = TexturaTexto("l", Cor, Caminho("PLAN3D/TEX/nao-existe.bmp"), 1, 1);
    EXPECT_EQ(Conta(*Bitmap, Cor, 0, 0, 120, 255), 120 * 255);
}

// The last two arguments are the face's width and height. A height of 0 gives no bitmap at all,
// and so does -0.0, which compares equal to 0.
TEST_F(Textura, NoBitmapForAZeroHeight) {
    EXPECT_EQ(TexturaTexto("abc", Branco, "", 1, 0), nullptr);
    EXPECT_EQ(TexturaTexto("abc", Branco, "", 0, 0), nullptr);
    EXPECT_EQ(TexturaTexto("abc", Branco, "", 1, -0.0), nullptr);
}

// The face's aspect A is its width over its height. AjustaLarguraFonte sets the font width so text
// comes out 1 / |A| as wide: A = 2 halves the width, A = 0.5 doubles it, and A = -2 acts like 2.
TEST_F(Textura, WideFacesGetANarrowerFontAndTallOnesAWider) {
    struct Row {
        double A;
        double Proporcao; // the text's width against the face's own
        const char* Why;
    } Rows[] = {
        {2, 0.5, "a face twice as wide as high stretches the bitmap: half as wide a font"},
        {0.5, 2, "a face twice as high: a font twice as wide"},
        {-2, 0.5, "a mirrored face keeps the proportions of its size"},
        {4, 0.25, "four times as wide"},
    };
    TBitmap Bitmap(4, 4);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Font().SetName("Arial");
    Canvas.Font().SetHeight(220);
    const AnsiString Amostra = "abcdefghijklmnopqrstuvwxyz";
    const double Natural = Canvas.TextWidth(Amostra);
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        // A width of 0 is the font's own width. Resetting it on each row keeps one adjustment from
        // being applied on top of the previous one.
        Canvas.Font().SetWidth(0);
        AjustaLarguraFonte(Canvas, R.A);
        EXPECT_GT(Canvas.Font().Width(), 0);
        EXPECT_NEAR(Canvas.TextWidth(Amostra) / Natural, R.Proporcao, R.Proporcao * 0.1);
        EXPECT_EQ(Canvas.TextHeight(Amostra), TMedida().Bitmap.Canvas().TextHeight(Amostra)) << "height kept";
    }
}

// An aspect of 1, 0, an infinity or NaN leaves the font alone. The width stays at whatever it was
// set to before, 0 or 37, and the font's Generation value does not change.
TEST_F(Textura, AnAspectOfOneOrNoShapeLeavesTheFontAlone) {
    const double Inf = std::numeric_limits<double>::infinity();
    struct Row {
        double A;
        const char* Why;
    } Rows[] = {
        {1, "a square face"},
        {0, "a face of no width"},
        {Inf, "a face of no height"},
        {-Inf, "nor below"},
        {std::numeric_limits<double>::quiet_NaN(), "a size that is not a number"},
    };
    TBitmap Bitmap(4, 4);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Font().SetName("Arial");
    Canvas.Font().SetHeight(220);
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        for (const int Antes : {0, 37}) {
            Canvas.Font().SetWidth(Antes);
            const std::uint32_t Geracao = Canvas.Font().Generation();
            AjustaLarguraFonte(Canvas, R.A);
            EXPECT_EQ(Canvas.Font().Width(), Antes);
            EXPECT_EQ(Canvas.Font().Generation(), Geracao) << "the font is not replaced";
        }
    }
}

// Media is the average width of 52 letters and sets the scale of a readable width. However far the
// aspect is from 1, the width must stay at least 1 and at most 40 times (Media + 1).
TEST_F(Textura, ExtremeAspectsGiveAReadableWidth) {
    TBitmap Bitmap(4, 4);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Font().SetName("Arial");
    Canvas.Font().SetHeight(220);
    const int Media = Canvas.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    // 5e-324 is the smallest positive double, so its reciprocal overflows to infinity. 1e300 and
    // 1e-300 lie near the two ends of the double range.
    for (const double A : {1e300, 1e-300, -1e-300, 1e9, 5e-324}) {
        SCOPED_TRACE(A);
        Canvas.Font().SetWidth(0);
        AjustaLarguraFonte(Canvas, A);
        EXPECT_GE(Canvas.Font().Width(), 1) << "never 0, which is the face's own width";
        EXPECT_LE(Canvas.Font().Width(), 40 * (Media + 1)) << "never millions";
    }
}

TEST_F(Textura, TextBitmapAdjustsTheFontToTheFace) {
    // Over black the text is white; on a face twice as wide the letter is half as wide.
    // (The last column and row are left out: the fill does not reach them.)
    const TCaixa Quadrado = CaixaDe(*TexturaTexto("\"m\"", Preto, "", 1, 1), Branco, 0, 0, 255, 255);
    const TCaixa Largo = CaixaDe(*TexturaTexto("\"m\"", Preto, "", 4, 2), Branco, 0, 0, 255, 255);
    const TCaixa Quadrado2 = CaixaDe(*TexturaTexto("\"m\"", Preto, "", 3, 3), Branco, 0, 0, 255, 255);
    ASSERT_FALSE(Quadrado.Vazia());
    ASSERT_FALSE(Largo.Vazia());
    // A 4 x 2 face has aspect 2, so the letter's ink box is expected at half the width it has on
    // the 1 x 1 face, within 0.05.
    const double Proporcao = double(Largo.Right - Largo.Left) / (Quadrado.Right - Quadrado.Left);
    EXPECT_NEAR(Proporcao, 0.5, 0.05);
    EXPECT_EQ(Largo.Top, Quadrado.Top) << "same height";
    // A 3 x 3 square face drawn after the wide one puts the letter exactly where the first square
    // face did. This shows the font width set for the wide face was put back.
    EXPECT_EQ(Quadrado2.Right, Quadrado.Right) << "a square face again: the narrowing did not stay";
}

// Entries are looked up by file name alone, ignoring the folder and the case. TIJOLO.BMP in
// another folder therefore gets tijolo.bmp's entry with its red picture, not its own green one.
TEST_F(Textura, OneEntryPerFileNameWhateverTheFolder) {
    const std::string A = GravaBmp("PLAN3D/TEX/tijolo.bmp", 4, 4, {RGB(200, 0, 0)});
    const std::string B = GravaBmp("outra/Pasta/TIJOLO.BMP", 4, 4, {RGB(0, 200, 0)});
    TBitmap* Primeiro = CarregaTextura(A);
    ASSERT_NE(Primeiro, nullptr);
    ASSERT_FALSE(Primeiro->Empty());
    EXPECT_EQ(CarregaTextura(B), Primeiro) << "same file name: one entry, whatever the case";
    EXPECT_EQ(Pixel(*CarregaTextura(B), 1, 1), RGB(200, 0, 0)) << "the same picture";
    EXPECT_EQ(CarregaTextura(A), Primeiro);
    EXPECT_NE(CarregaTextura(GravaBmp("PLAN3D/TEX/pedra.bmp", 4, 4, {RGB(0, 0, 9)})), Primeiro);
    EXPECT_EQ(CarregaTextura(""), nullptr) << "no path, no texture";
}

TEST_F(Textura, FilesAreFoundWhateverTheCaseOnDisk) {
    GravaBmp("PLAN3D/TEX/Madeira.BMP", 3, 3, {RGB(1, 2, 3)});
    // The request uses "Plan3D/tex/madeira.bmp" while "PLAN3D/TEX/Madeira.BMP" is on disk, so both
    // the folders and the file name are matched without regard to case.
    TBitmap* Bitmap = CarregaTextura(Caminho("Plan3D/tex/madeira.bmp"));
    ASSERT_NE(Bitmap, nullptr);
    ASSERT_FALSE(Bitmap->Empty());
    EXPECT_EQ(Pixel(*Bitmap, 2, 2), RGB(1, 2, 3));
}

// A missing file still gets an entry: a non-null, empty bitmap that is cached like any other. A
// file written later is not seen until LiberaTexturas drops every entry.
TEST_F(Textura, MissingFileStaysEmptyUntilTheCacheIsFreed) {
    const std::string Nome = Caminho("PLAN3D/TEX/depois.bmp");
    TBitmap* Vazio = CarregaTextura(Nome);
    ASSERT_NE(Vazio, nullptr);
    EXPECT_TRUE(Vazio->Empty());
    GravaBmp("PLAN3D/TEX/depois.bmp", 5, 5, {RGB(9, 9, 9)});
    EXPECT_EQ(CarregaTextura(Nome), Vazio) << "the empty entry stays cached";
    EXPECT_TRUE(CarregaTextura(Nome)->Empty());
    LiberaTexturas();
    TBitmap* Lido = CarregaTextura(Nome);
    ASSERT_NE(Lido, nullptr);
    EXPECT_EQ(Lido->Width(), 5) << "read again after the cache was freed";
    EXPECT_EQ(Pixel(*Lido, 4, 4), RGB(9, 9, 9));
    LiberaTexturas();
    LiberaTexturas(); // twice, and before any use, is harmless
}

// The 23 files cross the growth steps at 5, 10, 15 and 20 records. The second loop finds each file
// by its upper-case name and checks both the pointer and the red channel, I * 10, which is at most
// 220.
TEST_F(Textura, BitmapsStayPutWhileTheCacheGrows) {
    // The cache grows by five records at a time and moves them; the bitmaps handed out must
    // not move with them.
    std::vector<TBitmap*> Dados;
    for (int I = 0; I < 23; ++I) {
        const std::string Nome = GravaBmp("PLAN3D/TEX/t" + std::to_string(I) + ".bmp", 2, 2,
                                          {RGB(static_cast<std::uint8_t>(I * 10), 0, 0)});
        Dados.push_back(CarregaTextura(Nome));
    }
    for (int I = 0; I < 23; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(CarregaTextura(Caminho("PLAN3D/TEX/T" + std::to_string(I) + ".BMP")), Dados[I]);
        EXPECT_EQ(Pixel(*Dados[I], 1, 1), RGB(static_cast<std::uint8_t>(I * 10), 0, 0));
    }
}

// A cache record keeps 63 characters of a name, so these two names would match if cut to that
// length. Each must still get its own entry and find it again. A name of exactly 63 characters
// must be found as it is.
TEST_F(Textura, LongFileNamesAreNotMixedUp) {
    // Both names share their first 63 characters, the length of a cache record's name.
    const std::string Comum(63, 'x');
    const std::string A = GravaBmp("PLAN3D/TEX/" + Comum + "_vermelho.bmp", 2, 2, {RGB(255, 0, 0)});
    const std::string B = GravaBmp("PLAN3D/TEX/" + Comum + "_azul.bmp", 2, 2, {RGB(0, 0, 255)});
    TBitmap* BitmapA = CarregaTextura(A);
    TBitmap* BitmapB = CarregaTextura(B);
    ASSERT_NE(BitmapA, nullptr);
    ASSERT_NE(BitmapB, nullptr);
    EXPECT_NE(BitmapA, BitmapB);
    EXPECT_EQ(Pixel(*BitmapA, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(*BitmapB, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(CarregaTextura(A), BitmapA) << "a long name finds its entry again";
    const std::string Exato(63, 'y');
    TBitmap* C = CarregaTextura(GravaBmp("PLAN3D/TEX/" + Exato, 2, 2, {RGB(0, 9, 0)}));
    EXPECT_EQ(CarregaTextura(Caminho("PLAN3D/TEX/" + Exato)), C) << "63 characters fit as they are";
}

// Each bad texture is checked twice. CarregaTextura must return a non-null entry, empty when the
// file could not be read. TexturaTexto over that entry must still give the 256-pixel bitmap,
// filled with the colour when the picture is empty.
TEST_F(Textura, HostileTexturesTextsAndSizesNeitherCrashNorThrow) {
    const std::string Valido = GravaBmp("PLAN3D/TEX/valido.bmp", 16, 16, {RGB(50, 60, 70)});
    std::vector<std::uint8_t> Cortado = LeBytes(Valido);
    // The first half of a valid 16 x 16 BMP keeps its headers but loses pixel rows. Its first 20
    // bytes, used below, are fewer than the 14-byte file header and the 40-byte info header
    // together.
    Cortado.resize(Cortado.size() / 2);
    struct TexturaRuim {
        std::string Caminho;
        bool Vazia;
        const char* Why;
    } Texturas[] = {
        {GravaBytes("PLAN3D/TEX/texto.bmp", {'n', 'a', 'o', ' ', 'b', 'm', 'p', '\n'}), true, "not a BMP"},
        {GravaBytes("PLAN3D/TEX/cortado.bmp", Cortado), true, "a BMP cut in half"},
        {GravaBytes("PLAN3D/TEX/cabecalho.bmp", std::vector<std::uint8_t>(Cortado.begin(), Cortado.begin() + 20)),
         true, "half a header"},
        {GravaBytes("PLAN3D/TEX/zero.bmp", {}), true, "an empty file"},
        {GravaBmp("PLAN3D/TEX/ponto.bmp", 1, 1, {RGB(1, 1, 1)}), false, "a 1 x 1 BMP"},
        {GravaBytes("PLAN3D/TEX/paleta.bmp", Bmp8Bits()), false, "an 8-bit BMP"},
        {Caminho("PLAN3D/TEX"), true, "a folder"},
        {Caminho("PLAN3D/TEX/valido.bmp/x.bmp"), true, "a file where a folder is expected"},
    };
    for (const TexturaRuim& T : Texturas) {
        SCOPED_TRACE(T.Why);
        TBitmap* Bitmap = nullptr;
        EXPECT_NO_THROW(Bitmap = CarregaTextura(T.Caminho));
        ASSERT_NE(Bitmap, nullptr);
        EXPECT_EQ(Bitmap->Empty(), T.Vazia);
        TBitmap* Texto = nullptr;
        EXPECT_NO_THROW(Texto = TexturaTexto("abc", RGB(90, 90, 90), T.Caminho, 1, 1));
        ASSERT_NE(Texto, nullptr);
        EXPECT_EQ(Texto->Width(), 256);
        if (T.Vazia) {
            EXPECT_EQ(Pixel(*Texto, 3, 3), RGB(90, 90, 90)) << "no picture: the colour";
        }
    }
    // The 8-bit picture is read through its palette: index 0 is blue, on the left, and index 1 is
    // yellow, on the right.
    TBitmap* Paleta = CarregaTextura(Caminho("PLAN3D/TEX/paleta.bmp"));
    EXPECT_EQ(Pixel(*Paleta, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(*Paleta, 3, 3), RGB(255, 255, 0));
    const TColor Q[4] = {RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    TBitmap* Texto = TexturaTexto("", Preto, Caminho("PLAN3D/TEX/paleta.bmp"), 1, 1);
    // I % 2 picks the column, 10 or 200, and I < 2 picks the row. So the four points fall one in
    // each quadrant of the stretched picture: blue in both left ones, yellow in both right ones.
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(Pixel(*Texto, I % 2 ? 200 : 10, I < 2 ? 10 : 200), Q[I]) << "an 8-bit picture stretched";

    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    struct Chamada {
        std::string Texto;
        double DX, DY;
        const char* Why;
    } Chamadas[] = {
        {"", 1, 1, "an empty text"},
        {std::string(10'000, 'W'), 1, 1, "ten thousand characters"},
        {std::string(10'000, 'W'), 1e-9, 1, "ten thousand characters on a thin face"},
        {"\"", 1, 1, "a lone quote"},
        {"\"\"", 1, 1, "two quotes"},
        {"\" \"", 2, 1, "quotes round a blank"},
        {std::string("a\0b", 3), 1, 1, "a NUL inside"},
        {"\xE7\xE3o \xB0", 1, 1, "Windows-1252 letters"},
        {"@escala|", 1, 1, "a ruler without fields"},
        {"@escala|v|", 1, 1, "a ruler without numbers"},
        {"@escala|v|abc|def|x|y|", 1, 1, "fields that are not numbers"},
        {"@escala|v|5|5|10|5|", 1, 1, "maximum equal to minimum"},
        {"@escala|v|NAN|NAN|10|5|", 1, 1, "NAN limits"},
        {"@escala|v|1e400|-1e400|10|5|", 1, 1, "limits beyond a double"},
        {"@escala|v|100|0|0|0|", 1, 1, "no divisions"},
        {"@escala|v|100|0|-1|-1|", 1, 1, "minus one division"},
        {"@escala|v|100|0|2147483647|2147483647|", 1, 1, "the largest integers"},
        {"@escala|v|100|0|-2147483648|-2147483648|", 1, 1, "the smallest integers"},
        {"@escala|v|100|0|99999999999|5|", 1, 1, "divisions beyond an integer"},
        {"abc", -1, 1, "a negative width"},
        {"abc", 1, -1, "a negative height"},
        {"abc", -3, -1, "both negative"},
        {"abc", 0, 1, "no width"},
        {"abc", 1e300, 1e-300, "an aspect beyond a double"},
        {"abc", 1e-300, 1e300, "an aspect of nothing"},
        {"abc", NaN, 1, "a width that is not a number"},
        {"abc", 1, NaN, "a height that is not a number"},
        {"abc", Inf, 1, "an infinite width"},
        {"abc", 1, Inf, "an infinite height"},
        {"@escala|v|100|0|10|5|", 1e-6, 1, "a ruler on a thin face"},
    };
    const std::string Fundo = Caminho("PLAN3D/TEX/valido.bmp");
    for (const Chamada& C : Chamadas) {
        SCOPED_TRACE(C.Why);
        // Each call runs once with no texture and once over the valid 16 x 16 one. It only has to
        // return a 256 x 256 bitmap without throwing, whatever the text, ruler fields or face
        // size.
        for (const std::string& Textura : {std::string(), Fundo}) {
            TBitmap* Bitmap = nullptr;
            EXPECT_NO_THROW(Bitmap = TexturaTexto(C.Texto, RGB(128, 40, 220), Textura, C.DX, C.DY));
            ASSERT_NE(Bitmap, nullptr);
            EXPECT_EQ(Bitmap->Width(), 256);
            EXPECT_EQ(Bitmap->Height(), 256);
        }
    }
}

// Every call returns the same single text bitmap. LiberaBitmapTexto frees it and may be called
// twice in a row. The next call then makes a new 256-pixel bitmap, here black at (5, 5).
TEST_F(Textura, TheTextBitmapIsMadeAgainAfterItIsFreed) {
    TBitmap* Primeiro = TexturaTexto("a", Branco, "", 1, 1);
    ASSERT_NE(Primeiro, nullptr);
    EXPECT_EQ(TexturaTexto("b", Branco, "", 1, 1), Primeiro) << "one shared bitmap";
    LiberaBitmapTexto();
    LiberaBitmapTexto();
    TBitmap* Segundo = TexturaTexto("c", RGB(0, 0, 0), "", 1, 1);
    ASSERT_NE(Segundo, nullptr);
    EXPECT_EQ(Segundo->Width(), 256);
    EXPECT_EQ(Pixel(*Segundo, 5, 5), RGB(0, 0, 0));
}

} // namespace
