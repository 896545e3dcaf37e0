// TDrawGrid: the hooks handed on to the owner's events.
#include "platform/gui/grid/DrawGrid.h"

// Runs inside PaintCell after the cell's background and lines are filled; with no handler, the
// cell shows only that default fill.
void TDrawGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
    if (OnDrawCell && CanFire())
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(int ACol, int ARow) {
    // CanSelect starts true, so any cell can be selected unless a handler sets it false, which
    // makes FocusCell refuse the move.
    bool CanSelect = true;
    if (OnSelectCell && CanFire())
        OnSelectCell(this, ACol, ARow, CanSelect);
    return CanSelect;
}

AnsiString TDrawGrid::GetEditText(int ACol, int ARow) {
    // Stays empty when no handler answers, so the editor opens blank.
    AnsiString Value;
    if (OnGetEditText && CanFire())
        OnGetEditText(this, ACol, ARow, Value);
    return Value;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    if (OnSetEditText && CanFire())
        OnSetEditText(this, ACol, ARow, Value);
}

void TDrawGrid::TopLeftChanged() {
    // The base hook runs before the owner's event.
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged && CanFire())
        OnTopLeftChanged(this);
}
