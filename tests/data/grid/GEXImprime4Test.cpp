// TGEX's printing of a range into a rectangle: the range and its titles read back from a PDF
// by poppler's pdftotext; the scales, the fitting, the font rules and the option bits on a
// recording canvas; an empty range prints nothing instead of dividing by nothing.
#include "data/grid/GEX.h"

#include "platform/gfx/RecordingCanvas.h"
#include "platform/gui/Printer.h"
#include "platform/rtl/Cp1252.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace ZentTest;

// 4 columns of 64 pixels, 5 rows of 20, one title row and one title column.
class GEXImprime4Test : public testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(4);
        Grid.SetRowCount(5);
        Grid.SetDefaultColWidth(64);
        Grid.SetDefaultRowHeight(20);
        for (int R = 0; R < Grid.RowCount(); ++R)
            for (int C = 0; C < Grid.ColCount(); ++C)
                Grid.SetCells(C, R, Text(C, R));
    }
    static AnsiString Text(int C, int R) { return "c" + std::to_string(C) + "l" + std::to_string(R) + "\xE7\xE3o"; }
    // Options as the simple callers give them: the grid's own font scaled, no fitting.
    int Print(TCanvas& Cnv, int X, int Y, int Largura, int Altura, int PrimeiraCol = 0, int PrimeiraLin = 0,
              int NumCols = 0, int NumLins = 0, int Opcoes = 0) {
        return Grid.ImprimenoCanvas4(&Cnv, X, Y, Largura, Altura, 0, true, 0, 0, false, false, false, false,
                                     PrimeiraCol, PrimeiraLin, NumCols, NumLins, Opcoes);
    }
    static std::vector<int> Rect(const TCanvasCall& Call) { return Call.Args; }
    TGEX Grid{nullptr};
};

TEST_F(GEXImprime4Test, ThePdfHoldsTheRangeAndItsTitles) {
    const auto File = TestHome() / "faixa.pdf";
    Printer()->SetFileName(File.string());
    Printer()->BeginDoc();
    TCanvas& Page = Printer()->Canvas();
    // Columns 2..3, rows 2..3, into a rectangle of 1200 x 400 device pixels.
    EXPECT_EQ(Grid.ImprimenoCanvas4(&Page, 100, 100, 1200, 400, 0, true, 0, 0, false, true, true, true, 2, 2, 2, 2, 0),
              0);
    Printer()->EndDoc();
    EXPECT_FALSE(Grid.Imprimindo());
    const std::string Pdf = PdfText(File);
    EXPECT_EQ(PdfPages(File), 1);
    auto Holds = [&](int C, int R) { return Pdf.find(Cp1252::ToUtf8(Text(C, R))) != std::string::npos; };
    for (const auto& [C, R] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}, {0, 0}, {2, 0}, {3, 0}, {0, 2}, {0, 3}})
        EXPECT_TRUE(Holds(C, R)) << C << "," << R << "\n" << Pdf;
    for (const auto& [C, R] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 4}, {1, 0}, {0, 1}, {0, 4}})
        EXPECT_FALSE(Holds(C, R)) << C << "," << R << " is outside the range\n" << Pdf;
}

TEST_F(GEXImprime4Test, EachCellTakesItsScaledSizeFromTheCorner) {
    TRecordingCanvas Cnv;
    // 257 x 101 are taken as 256 x 100: the grid's own size, scales of 1.
    Print(Cnv, 10, 20, 257, 101);
    const auto Fills = Cnv.CallsNamed("FillRect");
    ASSERT_EQ(Fills.size(), 20u);
    // Titles first: the title row across, then the title column down, then the range.
    EXPECT_EQ(Rect(Fills[0]), (std::vector<int>{10, 20, 74, 40}));
    EXPECT_EQ(Rect(Fills[3]), (std::vector<int>{202, 20, 266, 40}));
    EXPECT_EQ(Rect(Fills[4]), (std::vector<int>{10, 40, 74, 60}));
    EXPECT_EQ(Rect(Fills[8]), (std::vector<int>{74, 40, 138, 60}));
    EXPECT_EQ(Fills[0].BrushColor, RGB(192, 192, 192)) << "titles are grey";
    EXPECT_EQ(Fills[0].BrushStyle, bsSolid);
    EXPECT_EQ(Fills[8].BrushStyle, bsClear) << "data cells leave the paper as it is";
    const auto Texts = Cnv.CallsNamed("DrawText");
    ASSERT_EQ(Texts.size(), 20u);
    EXPECT_EQ(Texts[8].Text, " " + Text(1, 1)) << "a blank before the text";
    EXPECT_EQ(Texts[8].FontName, "Arial");
    EXPECT_EQ(Texts[8].FontHeight, Grid.Font().Height());
    EXPECT_EQ(Texts[8].PenMode, pmCopy);

    // Without the titles (bit 1) the range alone fills the rectangle: 3 x 64 into 256.
    Cnv.Clear();
    Print(Cnv, 0, 0, 257, 161, 0, 0, 0, 0, 1);
    const auto Range = Cnv.CallsNamed("FillRect");
    ASSERT_EQ(Range.size(), 12u);
    EXPECT_EQ(Rect(Range[0]), (std::vector<int>{0, 0, 85, 40}));
    EXPECT_EQ(Rect(Range.back()), (std::vector<int>{171, 120, 256, 160}));
    EXPECT_EQ(Cnv.CallsNamed("DrawText")[0].Text, " " + Text(1, 1));
    EXPECT_EQ(Cnv.CallsNamed("DrawText")[0].FontHeight, static_cast<int>(Grid.Font().Height() * 2.0));
}

TEST_F(GEXImprime4Test, FittingTakesOneScaleByWidthOrHeight) {
    struct TCase {
        bool PelaLargura, PelaAltura;
        int Largura, Altura;
        int Right; // of the first title cell
        int Bottom;
    };
    // The grid is 256 x 100; Largura and Altura are given one more.
    const TCase Cases[] = {
        {false, false, 513, 101, 128, 40},  // neither: by the width, 2
        {true, false, 513, 101, 128, 40},   // by the width, 2
        {false, true, 513, 101, 64, 20},    // by the height, 1
        {true, true, 513, 101, 64, 20},     // both: the narrower side wins, the height
        {true, true, 257, 401, 64, 20},     // both: the width
    };
    for (const TCase& Case : Cases) {
        TRecordingCanvas Cnv;
        Grid.ImprimenoCanvas4(&Cnv, 0, 0, Case.Largura, Case.Altura, 0, true, 0, 0, false, true, Case.PelaLargura,
                              Case.PelaAltura, 0, 0, 0, 0, 0);
        const auto Fills = Cnv.CallsNamed("FillRect");
        ASSERT_FALSE(Fills.empty());
        EXPECT_EQ(Fills[0].Args[2], Case.Right) << Case.PelaLargura << Case.PelaAltura << Case.Largura;
        EXPECT_EQ(Fills[0].Args[3], Case.Bottom) << Case.PelaLargura << Case.PelaAltura << Case.Largura;
    }
}

TEST_F(GEXImprime4Test, AWantedFontSmallerThanTheScaledOneSetsTheScale) {
    const int GridHeight = std::abs(Grid.Font().Height());
    ASSERT_GT(GridHeight, 6);
    TRecordingCanvas Cnv;
    // 6 pixels wanted on a picture at its own size: the font is smaller, so it rules.
    Grid.ImprimenoCanvas4(&Cnv, 0, 0, 257, 101, 0, true, -6, 0, false, false, false, false, 0, 0, 0, 0, 0);
    const double Scale = 6.0 / GridHeight;
    auto Fills = Cnv.CallsNamed("FillRect");
    ASSERT_FALSE(Fills.empty());
    EXPECT_EQ(Fills[0].Args[2], static_cast<int>(std::nearbyint(64 * Scale)));
    EXPECT_EQ(std::abs(Cnv.CallsNamed("DrawText")[0].FontHeight), 6);

    // A bigger font than the scaled one is not forced: the picture keeps its fitted size.
    Cnv.Clear();
    Grid.ImprimenoCanvas4(&Cnv, 0, 0, 257, 101, 0, true, 400, 4, false, false, false, false, 0, 0, 0, 0, 0);
    Fills = Cnv.CallsNamed("FillRect");
    EXPECT_EQ(Fills[0].Args[2], 64);
    // Forced, 10% of Altura: 10 pixels.
    Cnv.Clear();
    Grid.ImprimenoCanvas4(&Cnv, 0, 0, 257, 101, 0, true, 10, 4, true, false, false, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(std::abs(Cnv.CallsNamed("DrawText")[0].FontHeight), 10);
    EXPECT_EQ(Cnv.CallsNamed("FillRect")[0].Args[2], static_cast<int>(std::nearbyint(64 * 10.0 / GridHeight)));
    // Forced, 2 mm at the font's 96 pixels per inch: 7.56 pixels, 7.
    Cnv.Clear();
    Grid.ImprimenoCanvas4(&Cnv, 0, 0, 257, 101, 0, true, 2, 3, true, false, false, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(std::abs(Cnv.CallsNamed("DrawText")[0].FontHeight), 7);
}

TEST_F(GEXImprime4Test, OptionBits) {
    TRecordingCanvas Cnv;
    // 2: white titles; 8: frames in the cell's colour.
    Print(Cnv, 0, 0, 257, 101, 0, 0, 0, 0, 2 | 8);
    auto Fills = Cnv.CallsNamed("FillRect");
    EXPECT_EQ(Fills[0].BrushColor, clWhite);
    Grid.SetOptions(Grid.Options() | TGridOptions{goVertLine});
    Cnv.Clear();
    Print(Cnv, 0, 0, 257, 101, 0, 0, 0, 0, 8);
    const auto Lines = Cnv.CallsNamed("LineTo");
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines[0].PenColor, RGB(192, 192, 192));

    // 32: rows after the last one with data are left out.
    for (int C = 0; C < Grid.ColCount(); ++C) {
        Grid.SetCells(C, 3, C == 0 ? "t" : "");
        Grid.SetCells(C, 4, "");
    }
    Cnv.Clear();
    Print(Cnv, 0, 0, 257, 101, 0, 0, 0, 0, 32);
    EXPECT_EQ(Cnv.CallsNamed("FillRect").size(), 12u) << "rows 0 to 2";

    // 64: centred across the rectangle, at the scale of the height.
    Cnv.Clear();
    Grid.ImprimenoCanvas4(&Cnv, 0, 0, 513, 101, 0, true, 0, 0, false, true, false, true, 0, 0, 0, 0, 64);
    EXPECT_EQ(Cnv.CallsNamed("FillRect")[0].Args[0], 128);
}

TEST_F(GEXImprime4Test, AMergedRunPrintsAsOneCellWithItsCaptionCentred) {
    Grid.SetCells(1, 2, "\xABinicio");
    Grid.SetCells(2, 2, "\xE7");
    Grid.SetCells(3, 2, "Press\xE3o\xBB");
    TRecordingCanvas Cnv;
    Print(Cnv, 0, 0, 257, 101);
    const auto Fills = Cnv.CallsNamed("FillRect");
    ASSERT_EQ(Fills.size(), 18u);
    const auto Texts = Cnv.CallsNamed("DrawText");
    const auto Run = std::find_if(Texts.begin(), Texts.end(), [](auto& T) { return T.Text == " Press\xE3o"; });
    ASSERT_NE(Run, Texts.end());
    EXPECT_EQ(Run->Args[0], 64);
    EXPECT_EQ(Run->Args[2], 256);
    EXPECT_TRUE(Run->Args.back() & DT_CENTER);
    EXPECT_TRUE(std::none_of(Texts.begin(), Texts.end(), [](auto& T) { return T.Text.find("inicio") != AnsiString::npos; }));
}

TEST_F(GEXImprime4Test, NothingToFitPrintsNothing) {
    TRecordingCanvas Cnv;
    for (int C = 0; C < Grid.ColCount(); ++C)
        Grid.SetColWidths(C, -1);
    EXPECT_EQ(Print(Cnv, 0, 0, 257, 101), 0);
    EXPECT_TRUE(Cnv.CallsNamed("FillRect").empty());
    Grid.SetColWidths(0, 64);
    // Only the title column is left, and bit 1 leaves it out.
    EXPECT_EQ(Print(Cnv, 0, 0, 257, 101, 0, 0, 0, 0, 1), 0);
    EXPECT_TRUE(Cnv.CallsNamed("FillRect").empty());
    EXPECT_EQ(Print(Cnv, 0, 0, 1, 1), 0) << "no room";
    EXPECT_TRUE(Cnv.CallsNamed("FillRect").empty());
    EXPECT_FALSE(Grid.Imprimindo());
}

} // namespace
