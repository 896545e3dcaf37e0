// TColor: the class library's colour value, the named colours, and the system colour table
// that ColorToRGB resolves system colours through.
#pragma once

#include <array>
#include <cstdint>

// 0x00bbggrr plain RGB; 0x02bbggrr palette-relative RGB (drawn as its RGB on a true-colour
// surface); top bit set: a system colour, 0x800000nn with nn a Windows COLOR_* index.
using TColor = std::int32_t;

constexpr TColor RGB(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    return static_cast<TColor>(R | (G << 8) | (B << 16));
}
constexpr std::uint8_t GetRValue(TColor Color) { return static_cast<std::uint8_t>(Color); }
constexpr std::uint8_t GetGValue(TColor Color) { return static_cast<std::uint8_t>(Color >> 8); }
constexpr std::uint8_t GetBValue(TColor Color) { return static_cast<std::uint8_t>(Color >> 16); }
constexpr TColor PaletteRGB(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    return 0x02000000 | RGB(R, G, B);
}

namespace ColorDetail {
constexpr TColor System(std::uint32_t Index) { return static_cast<TColor>(0x80000000u | Index); }
} // namespace ColorDetail

// The Windows COLOR_* indexes the system colour table is addressed by.
enum : int {
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30, SysColorCount = 31,
};

constexpr TColor clScrollBar = ColorDetail::System(COLOR_SCROLLBAR);
constexpr TColor clBackground = ColorDetail::System(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = ColorDetail::System(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = ColorDetail::System(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = ColorDetail::System(COLOR_MENU);
constexpr TColor clWindow = ColorDetail::System(COLOR_WINDOW);
constexpr TColor clWindowFrame = ColorDetail::System(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = ColorDetail::System(COLOR_MENUTEXT);
constexpr TColor clWindowText = ColorDetail::System(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = ColorDetail::System(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = ColorDetail::System(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = ColorDetail::System(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = ColorDetail::System(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = ColorDetail::System(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = ColorDetail::System(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = ColorDetail::System(COLOR_BTNFACE);
constexpr TColor clBtnShadow = ColorDetail::System(COLOR_BTNSHADOW);
constexpr TColor clGrayText = ColorDetail::System(COLOR_GRAYTEXT);
constexpr TColor clBtnText = ColorDetail::System(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = ColorDetail::System(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = ColorDetail::System(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = ColorDetail::System(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = ColorDetail::System(COLOR_3DLIGHT);
constexpr TColor clInfoText = ColorDetail::System(COLOR_INFOTEXT);
constexpr TColor clInfoBk = ColorDetail::System(COLOR_INFOBK);
constexpr TColor clHotLight = ColorDetail::System(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = ColorDetail::System(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = ColorDetail::System(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = ColorDetail::System(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = ColorDetail::System(COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                 clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000,
                 clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00,
                 clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF,
                 clAqua = 0xFFFF00, clWhite = 0xFFFFFF, clLtGray = 0xC0C0C0,
                 clDkGray = 0x808080, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
                 clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The RGB of each COLOR_* index. One table per process, replaceable (tests, a themed desktop).
using TSysColorTable = std::array<TColor, SysColorCount>;

// The classic Windows scheme the suite was drawn against (button face 212, 208, 200).
const TSysColorTable& ClassicSysColors();
void SetSysColorTable(const TSysColorTable& Table);
const TSysColorTable& SysColorTable();

// GetSysColor of Win32: the table's entry, black for an index outside it.
TColor GetSysColor(int Index);

// As the class library's: a system colour becomes its RGB from the table; any other value is
// returned unchanged (a palette-relative 0x02bbggrr keeps its flag; callers add it on purpose).
TColor ColorToRGB(TColor Color);

// The 0x00bbggrr that a surface shows for Color: system colours resolved, flag bytes dropped.
TColor ColorToDisplayRGB(TColor Color);
