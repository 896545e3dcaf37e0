// TInplaceEdit: the grid's in-place editor, a single-line edit painted through the canvas and
// owned by its grid. It hands the grid the keys the class library's editor hands it, and
// reports every change of its text to the grid (SetEditText runs at each keystroke).
#pragma once

#include "platform/gui/CustomControl.h"

class TCustomGrid;
class TTimer;

// WM_ACTIVATE's states (Win32 values). The grid activates its editor when it hands it the
// focus; an activation passed on as inactive leaves the focus with the grid.
enum : std::uintptr_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum TFormBorderStyle : std::uint8_t; // platform/gui/Form.h

class TInplaceEdit : public TCustomControl {
public:
    explicit TInplaceEdit(TCustomGrid* AOwner);
    ~TInplaceEdit() override;

    TCustomGrid* Grid() const { return FGrid; }

    void SetText(const AnsiString& Value) override;
    int SelStart() const { return FSelStart; }
    void SetSelStart(int Value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int Value);
    void SelectAll();
    void Deselect() { SetSelLength(0); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    bool Ctl3D = false;

    // Places the editor over a cell rectangle of the grid and shows it.
    void Move(const TRect& Loc);
    // Takes the grid's text of the current cell again (the class library's UpdateContents).
    void UpdateContents();
    // Where character Index is drawn (its left edge and the text's top), in client
    // coordinates, the text's scroll included; Index = the text's length gives its end, where
    // the caret stands after the last character.
    TPoint PosFromChar(int Index);

protected:
    friend class TCustomGrid;

// WM_ACTIVATE's states (Win32 values). The grid activates its editor when it hands it the
// focus; an activation passed on as inactive leaves the focus with the grid.
enum : std::uintptr_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

    // Runs whenever the editor is placed, so a descendant may narrow it.
    virtual void BoundsChanged() {}
    void Paint() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    // The class library's KeyPress of the editor: what runs before a typed character goes into
    // the text (the grid's key press first); a Key set to 0 inserts nothing. Descendants
    // override this one.
    virtual void EditKeyPress(char& Key);
    // A double click on the editor is the grid's, as the class library's editor hands it on:
    // the first click of it opened the editor over the cell.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    std::uint32_t DialogCode() const override;
    void WndProc(TMessage& Message) override;

private:
    // EditKeyPress, then the edit's own handling of what is left of the key.
    void KeyPress(char& Key) final;
    void Change();
    void ReplaceSelection(const AnsiString& With);
    void MoveCaret(int To, bool Extend);
    int CaretFromX(int X);
    int TextLeft() const;
    int TextTop() const;
    // Pixels the text shows in: the client width less a margin on each side.
    int TextRoom() const;
    // The width of the text's first Count characters in the editor's font.
    int PrefixWidth(int Count);
    // The caret's place: the moving end of the selection.
    int CaretIndex() const;
    // Scrolls the text the least that brings the caret into view, and no further left than
    // the text needs to fill the room (so a shortened text or a wider cell scrolls back).
    void ScrollCaretIntoView();
    // While a selecting drag holds the mouse past an edge, the selection grows a character
    // a tick that way, as the class library's edit scrolls with the mouse held still.
    void AutoScroll();
    void StopSelecting();

    TCustomGrid* FGrid;
    AnsiString FOriginal; // the text when editing began, for Escape
    int FSelStart = 0;
    int FSelLength = 0;
    int FAnchor = 0;
    int FTextOffset = 0; // pixels of the text scrolled out at the left
    bool FSelecting = false; // a left press in the editor selects as the mouse moves
    int FMouseX = 0;         // where the selecting drag's mouse was last, client pixels
    TTimer* FScrollTimer = nullptr;
    bool FReadOnly = false;
    int FMaxLength = 0;
    TFormBorderStyle FBorderStyle;
};
