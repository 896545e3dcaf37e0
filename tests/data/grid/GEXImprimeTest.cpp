// TGEX's printing: to a PDF that poppler's pdftotext reads back with every cell's text, over
// several pages when the rows do not fit one; hidden tracks, an empty grid and a column
// wider than the page; and the page's layout on a recording canvas.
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

class GEXImprimeTest : public testing::Test {
protected:
    // SetUp sets the printer's output file before any test prints, so Print and every other
    // Imprime call in these tests that goes to the printer writes grade.pdf; the cells then get
    // texts that differ from cell to cell, so each cell can be looked up in the extracted text.
    void SetUp() override {
        File = TestHome() / "grade.pdf";
        Printer()->SetFileName(File.string());
        Grid.SetColCount(4);
        Grid.SetRowCount(5);
        for (int R = 0; R < Grid.RowCount(); ++R)
            for (int C = 0; C < Grid.ColCount(); ++C)
                Grid.SetCells(C, R, Text(C, R));
    }
    // Each text names its column and row and ends in non-ASCII Cp1252 bytes, so a match also shows
    // that those bytes came through the PDF intact.
    static AnsiString Text(int C, int R) { return "c" + std::to_string(C) + "l" + std::to_string(R) + "\xE7\xE3o"; }
    // A null canvas with zero sizes sends the print to the printer's file, which is then read back
    // as text.
    std::string Print() {
        Grid.Imprime(nullptr, 0, 0, "T\xEDtulo da folha", "Rodap\xE9", true, true, true, 10, 12, 8);
        return PdfText(File);
    }
    // pdftotext gives UTF-8, so the Cp1252 text is converted before it is searched for.
    static bool Holds(const std::string& Pdf, const AnsiString& Ansi) {
        return Pdf.find(Cp1252::ToUtf8(Ansi)) != std::string::npos;
    }
    // Glyphs a pixel high come out of pdftotext spaced apart: the text without its blanks.
    static bool HoldsTiny(std::string Pdf, const AnsiString& Ansi) {
        // Pdf is taken by value, so removing the blanks and line ends changes only this copy.
        std::erase_if(Pdf, [](char C) { return C == ' ' || C == '\n'; });
        return Holds(Pdf, Ansi);
    }
    std::filesystem::path File;
    TGEX Grid{nullptr};
};

TEST_F(GEXImprimeTest, ThePdfHoldsEveryCellTheTitleAndTheFoot) {
    const std::string Pdf = Print();
    EXPECT_EQ(PdfPages(File), 1);
    for (int R = 0; R < Grid.RowCount(); ++R)
        for (int C = 0; C < Grid.ColCount(); ++C)
            EXPECT_TRUE(Holds(Pdf, Text(C, R))) << Text(C, R) << "\n" << Pdf;
    EXPECT_TRUE(Holds(Pdf, "T\xEDtulo da folha"));
    EXPECT_TRUE(Holds(Pdf, "Rodap\xE9"));
    EXPECT_FALSE(Grid.Imprimindo());
}

TEST_F(GEXImprimeTest, RowsPastThePageGoOnToTheNextAndNoneIsLost) {
    Grid.SetRowCount(400);
    for (int R = 0; R < Grid.RowCount(); ++R)
        Grid.SetCells(1, R, "linha" + std::to_string(R) + "x");
    const std::string Pdf = Print();
    EXPECT_GT(PdfPages(File), 1);
    for (int R = 0; R < Grid.RowCount(); ++R)
        ASSERT_TRUE(Holds(Pdf, "linha" + std::to_string(R) + "x")) << R;
}

TEST_F(GEXImprimeTest, HiddenTracksAnEmptyGridAndAColumnWiderThanThePage) {
    // A width of -1 and a height of 0 each hide their track.
    Grid.SetColWidths(2, -1);
    Grid.SetRowHeights(3, 0);
    std::string Pdf = Print();
    EXPECT_FALSE(Holds(Pdf, Text(2, 1))) << "a hidden column is not printed";
    EXPECT_FALSE(Holds(Pdf, Text(1, 3))) << "nor a hidden row";
    EXPECT_TRUE(Holds(Pdf, Text(3, 4)));
    EXPECT_TRUE(Holds(Pdf, Text(1, 2)));

    Grid.SetColWidths(1, 4000); // the page is 2480 pixels wide
    Pdf = Print();
    EXPECT_EQ(PdfPages(File), 1);
    // The column is shrunk with the rest to fit the page width, so the glyphs are tiny and their
    // text comes out spaced apart.
    EXPECT_TRUE(HoldsTiny(Pdf, Text(1, 4))) << Pdf;
    EXPECT_TRUE(HoldsTiny(Pdf, Text(3, 0))) << Pdf;

    // Every column is hidden, so no cell is left to lay out.
    for (int C = 0; C < Grid.ColCount(); ++C)
        Grid.SetColWidths(C, -1);
    Pdf = Print();
    EXPECT_EQ(PdfPages(File), 1) << "nothing to lay out: a page with the title";
    EXPECT_TRUE(Holds(Pdf, "T\xEDtulo da folha"));
}

TEST_F(GEXImprimeTest, ThePageIsScaledToItsWidthWithMargins) {
    // 4 columns of 64 pixels on a page 1000 wide: margins of 10, scale 980 / 256.
    TRecordingCanvas Page;
    Grid.Imprime(&Page, 1000, 800, "Titulo", "Fim", false, false, false, 10, 12, 8);
    // The grid is 4 x 64 = 256 wide and 1000 - 2 x 10 = 980 is left, so the scale is about 3.83.
    const double Scale = 980.0 / 256;
    const auto Texts = Page.CallsNamed("TextOut");
    ASSERT_GE(Texts.size(), 2u);
    const int FontHeight = static_cast<int>(std::nearbyint(Grid.Font().Height() * Scale));
    EXPECT_EQ(Texts[0].Text, "Titulo");
    EXPECT_EQ(Texts[0].Args, (std::vector<int>{10, 0}));
    EXPECT_EQ(Texts[0].BrushColor, clWhite);
    EXPECT_EQ(Texts[0].FontHeight, FontHeight);
    EXPECT_EQ(Texts[1].Text, "Fim");
    // The foot sits at the page's bottom, raised by the font's height and 5 more pixels.
    EXPECT_EQ(Texts[1].Args, (std::vector<int>{10, 800 - std::abs(FontHeight) - 5}));
    // The frame of data cell (1, 1): right of column 0, below row 0, under the title.
    const int X1 = 10 + static_cast<int>(std::nearbyint(64 * Scale));
    // The top offset of 8, then the title's line, then row 0 at the same scale.
    const int Y1 = 8 + std::abs(FontHeight) + static_cast<int>(std::nearbyint(Grid.RowHeights(0) * Scale));
    const auto Frames = Page.CallsNamed("Rectangle");
    ASSERT_FALSE(Frames.empty());
    EXPECT_EQ(Frames[0].Args[0], X1);
    EXPECT_EQ(Frames[0].Args[1], Y1);
    EXPECT_EQ(Frames[0].BrushStyle, bsClear);
    EXPECT_EQ(Frames[0].PenColor, clBlack);

    TRecordingCanvas Small;
    TGEX Tiny(nullptr);
    Tiny.SetColCount(1);
    Tiny.SetColWidths(0, 10);
    // 4000 / 10 would give a scale of 400, but it is capped at 4.
    Tiny.Imprime(&Small, 4000, 800, "", "", false, false, false, 0, 0, 0);
    EXPECT_EQ(Small.CallsNamed("TextOut")[0].FontHeight, static_cast<int>(std::nearbyint(Tiny.Font().Height() * 4.0)))
        << "the scale stops at 4";
}

} // namespace
