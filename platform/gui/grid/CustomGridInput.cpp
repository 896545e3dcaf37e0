// TCustomGrid input: the keyboard's moves, the editor's keys, the mouse's selection and
// track sizing, the wheel and the scroll bars.
#include "platform/gui/grid/CustomGrid.h"

#include "platform/gui/grid/CustomGrid_p.h"
#include "platform/gui/grid/InplaceEdit.h"

#include <algorithm>

namespace {

// How near a track's edge in the fixed area the pointer starts sizing it.
constexpr int SizingSlack = 2;

} // namespace

// Keyboard ---------------------------------------------------------------------------------

TGridCoord TCustomGrid::KeyTarget(std::uint16_t Key, TShiftState Shift) const {
    TGridCoord Target = FCurrent;
    const bool Ctrl = Shift.Contains(ssCtrl);
    const int Page = std::max(1, VisibleRowCount());
    switch (Key) {
    case VK_UP: Target.Y -= 1; break;
    case VK_DOWN: Target.Y += 1; break;
    case VK_LEFT: Target.X -= 1; break;
    case VK_RIGHT: Target.X += 1; break;
    case VK_PRIOR: Target.Y = Ctrl ? FTopLeft.Y : Target.Y - Page; break;
    case VK_NEXT: Target.Y = Ctrl ? FTopLeft.Y + Page - 1 : Target.Y + Page; break;
    case VK_HOME:
        Target.X = FFixedCols;
        if (Ctrl || FOptions.Contains(goRowSelect))
            Target.Y = FFixedRows;
        break;
    case VK_END:
        Target.X = FColCount - 1;
        if (Ctrl || FOptions.Contains(goRowSelect))
            Target.Y = FRowCount - 1;
        break;
    case VK_TAB:
        if (Shift.Contains(ssShift)) {
            if (Target.X > FFixedCols)
                Target.X -= 1;
            else if (Target.Y > FFixedRows)
                Target = TGridCoord{FColCount - 1, Target.Y - 1};
        } else if (Target.X < FColCount - 1) {
            Target.X += 1;
        } else if (Target.Y < FRowCount - 1) {
            Target = TGridCoord{FFixedCols, Target.Y + 1};
        }
        break;
    default: break;
    }
    Target.X = std::clamp(Target.X, FFixedCols, FColCount - 1);
    Target.Y = std::clamp(Target.Y, FFixedRows, FRowCount - 1);
    return Target;
}

void TCustomGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    const bool Ctrl = Shift.Contains(ssCtrl);
    if (Key == VK_F2 && FOptions.Contains(goEditing)) {
        ShowEditor();
        return;
    }
    if (Key == VK_TAB && (!FOptions.Contains(goTabs) || Shift.Contains(ssAlt)))
        return;
    // Ctrl with the vertical arrows scrolls the view and leaves the current cell; under
    // goRowSelect the horizontal arrows scroll as well, there being no column to move to.
    if (Ctrl && (Key == VK_UP || Key == VK_DOWN)) {
        MoveTopLeft(FTopLeft.X, FTopLeft.Y + (Key == VK_UP ? -1 : 1));
        return;
    }
    if (FOptions.Contains(goRowSelect) && (Key == VK_LEFT || Key == VK_RIGHT)) {
        MoveTopLeft(FTopLeft.X + (Key == VK_LEFT ? -1 : 1), FTopLeft.Y);
        return;
    }
    switch (Key) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_PRIOR: case VK_NEXT:
    case VK_HOME: case VK_END: case VK_TAB: break;
    default: return;
    }
    const TGridCoord Target = KeyTarget(Key, Shift);
    if (!Ctrl && (Key == VK_PRIOR || Key == VK_NEXT)) {
        // A page key moves the view by a page too, so the current cell keeps its place.
        const int Page = std::max(1, VisibleRowCount());
        MoveTopLeft(FTopLeft.X, FTopLeft.Y + (Key == VK_PRIOR ? -Page : Page));
    }
    if (Target == FCurrent)
        return;
    const bool Extend = Shift.Contains(ssShift) && Key != VK_TAB && FOptions.Contains(goRangeSelect);
    FocusCell(Target.X, Target.Y, !Extend);
}

void TCustomGrid::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == 0)
        return;
    if (Key == '\r' && !FOptions.Contains(goAlwaysShowEditor)) {
        // Enter opens and closes the editor.
        if (FEditorMode)
            HideEditor();
        else if (FOptions.Contains(goEditing))
            ShowEditor();
        Key = 0;
        return;
    }
    const auto Code = static_cast<unsigned char>(Key);
    if (Code < 32 || !FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect))
        return;
    // The editor hands its characters here first: those are its own to insert.
    if (FInplaceEdit && FInplaceEdit->Visible())
        return;
    // A character typed on the grid opens the editor and goes to it, replacing the text.
    ShowEditor();
    if (FInplaceEdit && FInplaceEdit->Visible()) {
        char Typed = Key;
        FInplaceEdit->KeyPress(Typed);
    }
    Key = 0;
}

std::uint32_t TCustomGrid::DialogCode() const {
    std::uint32_t Code = DLGC_WANTARROWS;
    if (!FOptions.Contains(goRowSelect))
        Code |= DLGC_WANTCHARS;
    if (FOptions.Contains(goTabs))
        Code |= DLGC_WANTTAB;
    return Code;
}

void TCustomGrid::DoEnter() {
    TCustomControl::DoEnter();
    if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing))
        ShowEditor();
}

// Mouse ------------------------------------------------------------------------------------

bool TCustomGrid::SizingHit(int X, int Y, TGridState& State, int& Index, int& Origin) const {
    const Axis H = Horz(), V = Vert();
    auto Edge = [](const Axis& A, int P, int& Found, int& Start) {
        for (int I = A.TrackAt(std::max(0, P - SizingSlack - A.Line)); I >= 0 && I < A.Count(); ++I) {
            const int S = A.Start(I);
            if (S < 0 || S > P + SizingSlack)
                break;
            const int End = S + std::max(0, (*A.Sizes)[static_cast<std::size_t>(I)]);
            if (A.Extent(I) > 0 && P >= End - SizingSlack && P <= End + A.Line + SizingSlack - 1) {
                Found = I;
                Start = S;
                return true;
            }
        }
        return false;
    };
    if (FOptions.Contains(goColSizing) && Y >= 0 && Y < V.FixedExtent() && Edge(H, X, Index, Origin)) {
        State = gsColSizing;
        return true;
    }
    if (FOptions.Contains(goRowSizing) && X >= 0 && X < H.FixedExtent() && Edge(V, Y, Index, Origin)) {
        State = gsRowSizing;
        return true;
    }
    return false;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!Focused() && CanFocus() && !(FInplaceEdit && FInplaceEdit->Focused()))
        SetFocus();
    // The second press of a double click is the grid's DblClick, not another selection.
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        TGridState Sizing = gsNormal;
        if (SizingHit(X, Y, Sizing, FSizingIndex, FSizingOrigin)) {
            FGridState = Sizing;
        } else {
            const TGridCoord Cell = MouseToCell(X, Y);
            const bool DataCell = Cell.X >= FFixedCols && Cell.Y >= FFixedRows;
            if (DataCell) {
                if (FOptions.Contains(goEditing) && Cell == FCurrent && !Shift.Contains(ssShift)) {
                    ShowEditor();
                } else {
                    FocusCell(Cell.X, Cell.Y, !Shift.Contains(ssShift));
                    FGridState = gsSelecting;
                }
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    switch (FGridState) {
    case gsSelecting: {
        const Axis H = Horz(), V = Vert();
        // Past the edges the nearest cell in view counts, so a drag can reach the border.
        const int CX = std::clamp(X, H.FixedExtent(), std::max(H.FixedExtent(), H.Client - 1));
        const int CY = std::clamp(Y, V.FixedExtent(), std::max(V.FixedExtent(), V.Client - 1));
        const TGridCoord Cell = MouseToCell(CX, CY);
        if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && !(Cell == FCurrent))
            FocusCell(Cell.X, Cell.Y, false);
        break;
    }
    case gsColSizing:
        SetColWidths(FSizingIndex, std::max(1, X - FSizingOrigin));
        break;
    case gsRowSizing:
        SetRowHeights(FSizingIndex, std::max(1, Y - FSizingOrigin));
        break;
    default: {
        TGridState Sizing = gsNormal;
        int Index = 0, Origin = 0;
        const bool Hit = SizingHit(X, Y, Sizing, Index, Origin);
        SetCursor(!Hit ? crDefault : Sizing == gsColSizing ? crHSplit : crVSplit);
        break;
    }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FGridState == gsColSizing || FGridState == gsRowSizing)
        SetCursor(crDefault);
    FGridState = gsNormal;
    FSizingIndex = -1;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The wheel moves the current row, one row a notch, as the class library's grid does.
bool TCustomGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    const int Target = std::clamp(FCurrent.Y + (WheelDelta < 0 ? 1 : -1), FFixedRows, FRowCount - 1);
    if (Target != FCurrent.Y)
        FocusCell(FCurrent.X, Target, true);
    return true;
}

void TCustomGrid::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollData(Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ,
                   static_cast<std::uint32_t>(Message.WParam & 0xFFFF),
                   static_cast<int>((Message.WParam >> 16) & 0xFFFF));
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus frame and the focused cell's state follow the focus.
        TCustomControl::WndProc(Message);
        Invalidate();
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        FGridState = gsNormal;
        TCustomControl::WndProc(Message);
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}
