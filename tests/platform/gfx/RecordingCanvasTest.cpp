// TRecordingCanvas: what a drawing routine called, with its state, beside the pixels.
#include "platform/gfx/RecordingCanvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The routine sees only the TCanvas interface, so the same code runs on the recording canvas with
// or without a surface.
void DrawButtonFace(TCanvas& C, const TRect& R) {
    C.Brush().SetColor(clBtnFace);
    C.FillRect(R);
    C.Pen().SetColor(clBtnHighlight);
    // With R = (0, 0, 20, 10) this gives MoveTo(0, 9), and the second LineTo goes to (19, 0), as
    // the log shows.
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Left, R.Top);
    C.LineTo(R.Right - 1, R.Top);
    C.Font().SetStyle({fsBold});
    C.Brush().SetStyle(bsClear);
    C.TextOut(R.Left + 2, R.Top + 2, "OK");
}

TEST(RecordingCanvasTest, LogsCallsWithArgumentsAndState) {
    TRecordingCanvas C;
    DrawButtonFace(C, Rect(0, 0, 20, 10));
    // Brush, pen and font setters leave no line in the log. Only drawing calls are recorded, each
    // carrying the state in force at that moment.
    EXPECT_EQ(C.Log(), "FillRect(0, 0, 20, 10)\n"
                       "MoveTo(0, 9)\n"
                       "LineTo(0, 0)\n"
                       "LineTo(19, 0)\n"
                       "TextOut(2, 2, \"OK\")\n");
    EXPECT_EQ(C.Calls()[0].BrushColor, clBtnFace);
    // Entry 2 is the first LineTo, made after the pen colour was set to clBtnHighlight.
    EXPECT_EQ(C.Calls()[2].PenColor, clBtnHighlight);
    const auto Texts = C.CallsNamed("TextOut");
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_TRUE(Texts[0].FontStyle.Contains(fsBold));
    EXPECT_EQ(Texts[0].BrushStyle, bsClear);
    // The test expects the default font name to be "MS Sans Serif".
    EXPECT_EQ(Texts[0].FontName, "MS Sans Serif");
    EXPECT_GT(C.TextWidth("OK"), 0) << "text is measured without a surface";
    // TextOut leaves the pen position at the text's right end on the same row: x = 2 + width, y =
    // 2.
    EXPECT_EQ(C.PenPos(), Point(2 + C.TextWidth("OK"), 2));
    C.Clear();
    EXPECT_TRUE(C.Calls().empty());
}

TEST(RecordingCanvasTest, DrawsTooWhenGivenASize) {
    TRecordingCanvas C(20, 10);
    DrawButtonFace(C, Rect(0, 0, 20, 10));
    // (19, 9) is a corner that the highlight lines and the text miss, so it shows the face fill's
    // colour.
    EXPECT_EQ(C.Pixels(19, 9), RGB(212, 208, 200));
    EXPECT_EQ(C.Pixels(0, 9), clWhite) << "the highlight line";
    EXPECT_EQ(C.Pixels(5, 0), clWhite);
    // Drawing onto a surface adds no extra log entries: five calls, as without a size.
    EXPECT_EQ(C.Calls().size(), 5u);
}

TEST(RecordingCanvasTest, RecordsOnlyTheOutermostCall) {
    TRecordingCanvas C(4, 4);
    C.Rectangle(Rect(0, 0, 3, 3)); // the TRect overload calls the virtual one
    // The log shows the raster op in decimal: BLACKNESS is 0x42, which is 66.
    C.BitBlt(0, 0, 2, 2, nullptr, 0, 0, BLACKNESS); // BitBlt without a source is a PatBlt
    TRect R = Rect(0, 0, 4, 4);
    C.DrawText("a", R, DT_CALCRECT | DT_SINGLELINE);
    // DrawText's flags print as 1056: DT_CALCRECT (1024) | DT_SINGLELINE (32).
    EXPECT_EQ(C.Log(), "Rectangle(0, 0, 3, 3)\n"
                       "BitBlt(0, 0, 2, 2, 0, 0, 66)\n"
                       "DrawText(0, 0, 4, 4, 1056, \"a\")\n");
}

} // namespace
