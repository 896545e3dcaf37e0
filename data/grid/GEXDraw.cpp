// TGEX's DrawCell: the editor shown again after a scroll of the vertical-fields layout, and a
// plain drawing of the cell (colours, display text, focus frame) that the in-cell markup
// drawing builds on; then the class library's OnDrawCell.
#include "data/grid/GEX.h"

#include "platform/gfx/Canvas.h"

void TGEX::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
    if (FReshowEditor && ACol == Col() && ARow == Row()) {
        FReshowEditor = false;
        ShowEditor();
    }
    TCanvas& C = Canvas();
    const bool Fixed = AState.Contains(gdFixed);
    TColor Back = Fixed ? clBtnFace : CellBackground(ACol, ARow);
    TColor Fore = Fixed ? clWindowText : CellFontColor(ACol, ARow);
    AnsiString Text = textoexibido(ACol, ARow);
    if (!Text.empty() && Text[0] == '_') {
        // A protected cell shows the button face, without its mark.
        Text.erase(0, 1);
        Back = clBtnFace;
    }
    if (!Fixed && AState.Contains(gdSelected) && !AState.Contains(gdFocused) &&
        !Options().Contains(goAlwaysShowEditor)) {
        Back = clHighlight;
        Fore = clHighlightText;
    }
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Back);
    C.FillRect(ARect);
    C.Font().Assign(Font());
    C.Font().SetColor(Fore);
    C.SetBkMode(TRANSPARENT);
    C.TextRect(ARect, ARect.Left + 2, ARect.Top + 1, Text);
    if (AState.Contains(gdFocused) && !Options().Contains(goAlwaysShowEditor))
        C.DrawFocusRect(ARect);
    TStringGrid::DrawCell(ACol, ARow, ARect, AState);
}
