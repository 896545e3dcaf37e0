// TCustomGrid: the class library's grid base. Tracks of columns and rows with fixed leading
// ones, the current cell and the selection, scrolling by TopRow/LeftCol, painting cell by
// cell through DrawCell, the keyboard and mouse rules, column and row sizing, and the in-place
// editor's life cycle. Descendants take part through the virtual hooks, as they do in the
// class library.
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/grid/GridTypes.h"

#include <vector>

class TCanvas;
class TInplaceEdit;
enum TFormBorderStyle : std::uint8_t; // platform/gui/Form.h: bsNone, bsSingle

class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    int ColCount() const { return FColCount; }
    void SetColCount(int Value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);

    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    // A column of width -1 and a row of height 0 or less are hidden: no pixels, no line.
    int ColWidths(int Index) const;
    void SetColWidths(int Index, int Value);
    int RowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    bool Ctl3D = true;
    bool ParentCtl3D = true;

    // The current cell; assigning asks SelectCell first and is dropped silently when refused.
    int Col() const { return FCurrent.X; }
    void SetCol(int Value) { FocusCell(Value, FCurrent.Y, true); }
    int Row() const { return FCurrent.Y; }
    void SetRow(int Value) { FocusCell(FCurrent.X, Value, true); }
    TGridRect Selection() const;
    void SetSelection(const TGridRect& Value);

    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int Value) { MoveTopLeft(FTopLeft.X, Value); }
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int Value) { MoveTopLeft(Value, FTopLeft.Y); }
    // Scrollable tracks wholly inside the client area from TopRow / LeftCol on.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The cell's rectangle in client coordinates; empty when it is not in view.
    TRect CellRect(int ACol, int ARow) const;
    // The cell under a client point; -1, -1 outside every cell.
    TGridCoord MouseToCell(int X, int Y) const;
    void InvalidateCell(int ACol, int ARow);

    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    void ShowEditor();
    void HideEditor();
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
    TGridState GridState() const { return FGridState; }

    // Paints the grid on another canvas (printing, tests), as Paint does on the control's.
    void PaintTo(TCanvas& Target);
    // The canvas the hooks draw on: the control's, or PaintTo's target while it runs.
    TCanvas& Canvas();

    void WndProc(TMessage& Message) override;

protected:
    friend class TInplaceEdit;

    virtual void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState);
    virtual bool SelectCell(int ACol, int ARow);
    virtual bool CanEditShow() const;
    virtual AnsiString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const AnsiString& Value);
    virtual TInplaceEdit* CreateEditor();
    // After ColCount or RowCount changed (the old counts given).
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();

    void Paint() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoEnter() override;
    std::uint32_t DialogCode() const override;
    void BoundsChanged(bool Resized) override;

    // Makes (ACol, ARow) current through SelectCell; MoveAnchor false keeps the range's other
    // corner (Shift+arrows, a drag). False when the cell was refused or out of range.
    bool FocusCell(int ACol, int ARow, bool MoveAnchor);
    void MoveTopLeft(int ALeft, int ATop);
    void ScrollData(std::uint32_t Bar, std::uint32_t Code, int Pos);
    void UpdateScrollRange();
    void InvalidateGrid() { Invalidate(); }
    // A cell's text changed in code: an editor open on it takes the text again, unless the
    // change is the editor's own text being stored.
    void InvalidateEditor(int ACol, int ARow);
    // False when no cell of the row lies on the screen (scrolled away, hidden, past the edge).
    bool RowOnScreen(int ARow) const;
    // True while DrawCell runs: what an owner writes then is already being drawn.
    bool Drawing() const { return FDrawing > 0; }

private:
    struct Axis; // where tracks lie along one direction
    Axis Horz() const;
    Axis Vert() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ClampInView();
    void MoveCurrent(TGridCoord NewCurrent, bool MoveAnchor);
    void PaintOn(TCanvas& Target);
    void PaintCell(TCanvas& Target, int ACol, int ARow, const TRect& R);
    void UpdateEdit();
    void HideEdit();
    void UpdateText();
    bool SizingHit(int X, int Y, TGridState& State, int& Index, int& Origin) const;
    TGridCoord KeyTarget(std::uint16_t Key, TShiftState Shift) const;
    void ResizeTracks();

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    TGridOptions FOptions;
    TScrollStyle FScrollBars = ssBoth;
    TFormBorderStyle FBorderStyle;
    bool FDefaultDrawing = true;
    TColor FFixedColor;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    TGridCoord FEditCell{-1, -1}; // the cell the editor was opened on
    TGridState FGridState = gsNormal;
    int FSizingIndex = -1;
    int FSizingOrigin = 0; // the sized track's start, client coordinates
    TCanvas* FPaintTarget = nullptr;
    bool FUpdatingScroll = false;
    bool FStoringEditText = false;
    int FDrawing = 0; // DrawCell calls under way (an owner may paint another grid from one)
};
