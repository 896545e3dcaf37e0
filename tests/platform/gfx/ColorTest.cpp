// TColor: system colours through the table, palette-relative values, ColorToRGB.
#include "platform/gfx/Color.h"

#include <gtest/gtest.h>

namespace {

// One row of a table test: the input, what ColorToRGB must return, and a label for the trace.
struct ColorCase {
    TColor Color, Expected;
    const char* Why;
};

// Only system colours are replaced from the table. Plain RGB and palette-relative values come back
// unchanged, and a system index past the table gives black.
TEST(ColorTest, ColorToRGBResolvesSystemColoursOnly) {
    const ColorCase Cases[] = {
        {clBtnFace, RGB(212, 208, 200), "classic button face"},
        {clBtnShadow, RGB(128, 128, 128), "classic button shadow"},
        {clBtnHighlight, RGB(255, 255, 255), "classic button highlight"},
        {clWindow, RGB(255, 255, 255), "window background"},
        {clWindowText, RGB(0, 0, 0), "window text"},
        {clHighlight, RGB(10, 36, 106), "classic selection blue"},
        {clHighlightText, RGB(255, 255, 255), "selection text"},
        {clInfoBk, RGB(255, 255, 225), "hint background"},
        {clRed, 0x0000FF, "plain RGB is returned as it is"},
        {0x020000C0, 0x020000C0, "palette-relative keeps its flag, as the class library's"},
        {static_cast<TColor>(0x800000FF), RGB(0, 0, 0), "an index past the table reads black"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(ColorToRGB(Case.Color), Case.Expected);
    }
}

// Unlike ColorToRGB, ColorToDisplayRGB also drops the palette flag, leaving only the red, green
// and blue bytes.
TEST(ColorTest, DisplayRGBDropsFlagBytes) {
    EXPECT_EQ(ColorToDisplayRGB(0x020000C0), 0x0000C0);
    EXPECT_EQ(ColorToDisplayRGB(clBtnFace), RGB(212, 208, 200));
    EXPECT_EQ(ColorToDisplayRGB(PaletteRGB(1, 2, 3)), RGB(1, 2, 3));
}

// The table is shared state, so the classic table is set back at the end and later tests see
// RGB(212, 208, 200) for clBtnFace again.
TEST(ColorTest, TheSystemTableIsInjectable) {
    TSysColorTable Table = ClassicSysColors();
    Table[COLOR_BTNFACE] = RGB(1, 2, 3);
    SetSysColorTable(Table);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    SetSysColorTable(ClassicSysColors());
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
}

TEST(ColorTest, ChannelsAndConstants) {
    // RGB puts red in the low byte and blue in the third, so 0x12, 0x34, 0x56 pack to 0x563412.
    // GetRValue, GetGValue and GetBValue take them out again.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(GetRValue(0x563412), 0x12);
    EXPECT_EQ(GetGValue(0x563412), 0x34);
    EXPECT_EQ(GetBValue(0x563412), 0x56);
    // The system colours carry the top bit, which makes them negative as signed values.
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000F));
    EXPECT_EQ(clWindow, static_cast<TColor>(0x80000005));
    EXPECT_LT(clBtnFace, 0) << "system colours are negative Integers, as in the class library";
}

} // namespace
