// TGEX's own key handlers, installed as the grid's OnKeyDown and OnKeyPress: the "_" and
// Backspace protections, Enter that moves the cell, arrows that skip hidden and protected
// cells, and the clipboard keys.
#include "data/grid/GEX.h"

void TGEX::GEXKeyPress(TObject* Sender, char& Key) {
    // Nothing is typed on the section rows of the vertical-fields layout.
    if (CamposVerticais && SectionRow(Row()))
        Key = 0;
    // No text can be made protected by typing: "_" only after the first character.
    if (Key == '_' && !(Editor() && Editor()->SelStart() > 0))
        Key = 0;
    if (Options().Contains(goTabs) && Key == '\t')
        FocusCell(Col(), Row() < RowCount() - 1 ? Row() + 1 : FixedRows(), true);
    // Deleting the first character must not leave a "_" in front either.
    if (Key == '\b' && Editor() && Editor()->SelStart() == 1) {
        const AnsiString Text = Cells(Col(), Row());
        if (Text.size() > 1 && Text[1] == '_')
            Key = 0;
    }
    if (OnKeyPressGEX && CanFire())
        OnKeyPressGEX(Sender, Key);
}

void TGEX::GEXKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift) {
    const HWND Self = Handle();
    if (OnKeyDown1GEX) {
        OnKeyDown1GEX(Sender, Key, Shift);
        if (!IsWindow(Self))
            return;
    }
    if (ModoCombo && Key == VK_RETURN && !EditorShowing() && ApareceCombo(Col(), Row()))
        return;
    const bool CtrlOnly = Shift == TShiftState{ssCtrl};
    bool RaiseLast = true;
    switch (Key) {
    case VK_RETURN:
        if (ENTERTECLA)
            RaiseLast = EnterKey(Shift);
        break;
    case VK_LEFT: RaiseLast = SideKey(Key, true); break;
    case VK_RIGHT: RaiseLast = SideKey(Key, false); break;
    case VK_UP: RaiseLast = VerticalKey(Key, true); break;
    case VK_DOWN: RaiseLast = VerticalKey(Key, false); break;
    case 'C':
        if (CtrlOnly) {
            copia();
            Key = 0;
            RaiseLast = false;
        }
        break;
    case 'V':
        if (CtrlOnly) {
            if (CamposVerticais && TitleIsSlash(Row()))
                RaiseLast = false;
            else
                cola();
        }
        break;
    case 'X':
        if (CtrlOnly) {
            RaiseLast = false;
            if ((CamposVerticais && TitleIsSlash(Row())) || !Options().Contains(goEditing))
                break;
            corta();
            Key = 0;
            if (OnApagarPlanilha)
                OnApagarPlanilha(this);
        }
        break;
    default: break;
    }
    if (RaiseLast && IsWindow(Self) && OnKeyDownGEX)
        OnKeyDownGEX(Sender, Key, Shift);
}

// Enter with ENTERTECLA; false when the handling ends there.
bool TGEX::EnterKey(TShiftState Shift) {
    if (CamposVerticais && TitleIsSlash(Row()))
        return false;
    if (Shift.Contains(ssCtrl)) {
        ShowEditor();
        return true;
    }
    const int Last = ENTERVERT ? RowCount() - 1 : ColCount() - 1;
    if (ENTERVERT) {
        // Down to the first row that takes the cell; past the last, the next column's first
        // visible data row.
        for (int R = Row() + 1; R <= Last; ++R)
            if (FocusCell(Col(), R, true))
                return true;
        const int First = VisibleRow(FixedRows());
        if (Col() < ColCount() - 1 && First >= 0)
            FocusCell(Col() + 1, First, true);
        return true;
    }
    const bool AtLastColumn = Col() == Last;
    for (int C = Col() + 1; C <= Last; ++C)
        if (FocusCell(C, Row(), true))
            return true;
    if (AtLastColumn && Row() < RowCount() - 1)
        FocusCell(FixedCols(), Row() + 1, true);
    return true;
}

// Left and Right; false when the handling ends there.
bool TGEX::SideKey(std::uint16_t& Key, bool ToLeft) {
    if (ToLeft && CamposVerticais)
        return false;
    const int Step = ToLeft ? -1 : 1;
    const int Next = Col() + Step;
    const bool Exists = Next >= 0 && Next < ColCount();
    if (Exists && !ColHidden(Next) && EditorShowing() && !Options().Contains(goAlwaysShowEditor)) {
        // The caret at the text's edge carries the editing on to the next cell.
        const int Caret = Editor()->SelStart();
        if (ToLeft && Caret == 0) {
            if (Next >= FixedCols())
                FocusCell(Next, Row(), true);
            return false;
        }
        if (!ToLeft && Caret == static_cast<int>(Cells(Col(), Row()).size())) {
            FocusCell(Next, Row(), true);
            return false;
        }
    }
    if (Exists && ColHidden(Next)) {
        for (int C = Next; ToLeft ? C >= FixedCols() : C < ColCount(); C += Step)
            if (!ColHidden(C) && !Protected(C, Row())) {
                FocusCell(C, Row(), true);
                Key = 0;
                return false;
            }
    }
    return true;
}

// Up and Down; false when the handling ends there.
bool TGEX::VerticalKey(std::uint16_t& Key, bool Up) {
    const int Step = Up ? -1 : 1;
    const int Next = Row() + Step;
    auto Inside = [&](int R) { return Up ? R >= FixedRows() : R < RowCount(); };
    if (!Inside(Next))
        return true;
    if (RowHidden(Next)) {
        for (int R = Next; Inside(R); R += Step)
            if (!RowHidden(R) && !Protected(Col(), R)) {
                FocusCell(Col(), R, true);
                Key = 0;
                return false;
            }
        return true;
    }
    if (CamposVerticais) {
        for (int R = Next; Inside(R); R += Step)
            if (!SectionRow(R)) {
                FocusCell(Col(), R, true);
                Key = 0;
                return false;
            }
    }
    return true;
}
