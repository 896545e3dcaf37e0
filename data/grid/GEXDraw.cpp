// TGEX's DrawCell: the canvas font set from the grid's, the cell painter, the class library's
// OnDrawCell, the vertical-fields layout's section lines and value boxes, and the editor
// shown again after a scroll of that layout.
#include "data/grid/GEX.h"

#include "platform/gfx/Canvas.h"

void TGEX::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
    if (RowHidden(ARow) || ColHidden(ACol)) {
        TStringGrid::DrawCell(ACol, ARow, ARect, AState);
        return;
    }
    TCanvas& C = Canvas();
    TFont& F = C.Font();
    if (F.Name() != Font().Name())
        F.SetName(Font().Name());
    if (F.Height() != Font().Height())
        F.SetHeight(Font().Height());
    if (F.Style() != Font().Style())
        F.SetStyle(Font().Style());
    if (AState.Contains(gdFixed))
        F.SetColor(clWindowText);
    desenhacelula(C, ACol, ARow, ARect, AState);
    DesenhoVertical(C, ACol, ARow, ARect);
    // The raised button goes over whatever the owner drew in the cell.
    int Linhas = 0;
    if (ModoCombo && OffersList(ACol, ARow, Linhas))
        ListButton(C, ACol, ARow, ARect, Linhas);
    TStringGrid::DrawCell(ACol, ARow, ARect, AState);
    if (FReshowEditor && ACol == Col() && ARow == Row()) {
        FReshowEditor = false;
        ShowEditor();
    }
}
