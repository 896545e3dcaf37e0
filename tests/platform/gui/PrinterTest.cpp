// The printer object: a PDF document of several pages read back by poppler's tools, its
// errors, and a failed save that leaves no half file.
#include "platform/gui/Printer.h"

#include "platform/rtl/SafeSave.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

using namespace ZentTest;

// Each test points the printer at saida.pdf in the test home; EndDoc writes the PDF there.
class PrinterTest : public testing::Test {
protected:
    void SetUp() override {
        File = TestHome() / "saida.pdf";
        P.SetFileName(File.string());
    }
    std::filesystem::path File;
    TPrinter P;
};

TEST_F(PrinterTest, PagesOfTextReadBackByPdftotext) {
    P.Title = "Relat\xF3rio";
    P.BeginDoc();
    EXPECT_TRUE(P.Printing());
    EXPECT_NEAR(P.PageWidth(), 2480, 1) << "A4 at 300 dpi";
    EXPECT_NEAR(P.PageHeight(), 3508, 1);
    TCanvas& C = P.Canvas();
    C.Font().SetName("Arial");
    C.Font().SetHeight(-60);
    C.TextOut(100, 100, "Primeira p\xE1gina");
    C.Rectangle(100, 300, 900, 500);
    C.Brush().SetStyle(bsClear);
    C.TextRect(TRect{100, 600, 2000, 700}, 110, 610, "Cora\xE7\xE3o recortado");
    // NewPage moves to page 2, and the same canvas reference C is used to draw on it.
    P.NewPage();
    EXPECT_EQ(P.PageNumber(), 2);
    TRect Box{100, 100, 1000, 400};
    // The flags centre the single line across and down inside Box.
    C.DrawText("Segunda p\xE1gina centrada", Box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    P.EndDoc();
    EXPECT_FALSE(P.Printing());
    EXPECT_EQ(PdfPages(File), 2);
    const std::string Text = PdfText(File);
    EXPECT_NE(Text.find("Primeira página"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Coração recortado"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Segunda página centrada"), std::string::npos) << Text;
    // pdftotext ends each page with a form feed, so a word from the first page must come before
    // the first '\f'.
    EXPECT_LT(Text.find("Primeira"), Text.find('\f')) << "the first page's text on the first page";
}

TEST_F(PrinterTest, DocumentsOutOfOrderRaise) {
    // Before BeginDoc, both ending and starting a page are errors, as is a second BeginDoc inside
    // a document.
    EXPECT_THROW(P.EndDoc(), EPrinter);
    EXPECT_THROW(P.NewPage(), EPrinter);
    P.BeginDoc();
    EXPECT_THROW(P.BeginDoc(), EPrinter);
    // Abort ends the document without writing it, so the file never appears.
    P.Abort();
    EXPECT_TRUE(P.Aborted());
    EXPECT_FALSE(std::filesystem::exists(File)) << "an aborted document writes nothing";
    P.Canvas().TextOut(0, 0, "nowhere"); // outside a document the canvas draws nowhere
}

TEST_F(PrinterTest, AFailedSaveLeavesTheOldFile) {
    P.BeginDoc();
    P.Canvas().TextOut(10, 10, "primeiro");
    P.EndDoc();
    const auto Size = std::filesystem::file_size(File);
    P.BeginDoc();
    P.Canvas().TextOut(10, 10, "segundo");
    // The hook makes only the save's Write step fail with ENOSPC. The hook it replaces is kept and
    // put back straight after.
    const auto Previous = SetSafeSaveFault([](TSafeSaveStep S) { return S == TSafeSaveStep::Write ? ENOSPC : 0; });
    EXPECT_ANY_THROW(P.EndDoc());
    SetSafeSaveFault(Previous);
    // The old size and the old text together show that the first document's file was left in
    // place.
    EXPECT_EQ(std::filesystem::file_size(File), Size);
    EXPECT_NE(PdfText(File).find("primeiro"), std::string::npos);
    // Even an EndDoc that fails ends the document.
    EXPECT_FALSE(P.Printing());
}

} // namespace
