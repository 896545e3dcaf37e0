// TListBox: the class library's list box, drawn by the layer itself so that owner drawing
// runs on the control's own canvas and its events come in the class library's order: a
// selection made by the user fires OnClick before OnMouseDown, a double click OnDblClick.
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/Form.h"
#include "platform/gui/OwnerDraw.h"

#include <memory>
#include <vector>

class TStrings;

enum TListBoxStyle : std::uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TListBox : public TCustomControl {
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    // The lines; every change shows at once.
    TStrings& Items();
    const TStrings& Items() const;
    void SetItems(const TStrings& Value);
    void Clear();

    // The selected line (the current one with MultiSelect); -1 for none. Setting it from
    // code fires no event, as LB_SETCURSEL; with MultiSelect it moves only the current line.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    // With MultiSelect: Shift extends from the anchor and Ctrl toggles one line.
    bool ExtendedSelect = true;
    // Out of range: false, as LB_GETSEL's error is.
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const;

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    // The line height of the owner-drawn styles; the standard style follows the font.
    int ItemHeight() const;
    void SetItemHeight(int Value);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // bsSingle (the default) gives the sunken edge; any other style none.
    TFormBorderStyle BorderStyle() const { return FBorder ? bsSingle : bsNone; }
    void SetBorderStyle(TFormBorderStyle Value);

    // The line under Pos (client coordinates); -1 past the last one when Existing, else the
    // index the point would have.
    int ItemAtPos(TPoint Pos, bool Existing) const;
    // The line's rectangle on the canvas, also when it is scrolled out of view.
    TRect ItemRect(int Index) const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void WndProc(TMessage& Message) override;

    // For the list's lines: they changed at Index (inserted, deleted, everything).
    struct Lines;
    void LinesInserted(int Index);
    void LinesDeleted(int Index);
    void LinesReset();

protected:
    void Paint() override;
    // The class library's default: the colours set, the line's text 2 pixels from the left.
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    std::uint32_t DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void BoundsChanged(bool Resized) override;
    void FontChanged() override;

private:
    int HeightOf(int Index) const;
    int Inset() const { return FBorder ? 2 : 0; }
    int VisibleFrom(int Top) const;
    int LastTop() const;
    void UpdateScrollBar();
    void MakeVisible(int Index);
    // The user chose Index (mouse or key): selection as the style says, then OnClick.
    void UserSelect(int Index, TShiftState Shift);

    std::unique_ptr<Lines> FLines;
    std::vector<bool> FSelected;
    std::vector<int> FHeights; // lbOwnerDrawVariable, measured when a line comes
    int FItemIndex = -1;
    int FAnchor = -1;
    int FTopIndex = 0;
    bool FMultiSelect = false;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 16;
    bool FSorted = false;
    bool FBorder = true;
    mutable int FFontHeight = -1; // the standard style's line height, measured once per font
};
