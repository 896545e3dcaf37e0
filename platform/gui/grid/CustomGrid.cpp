// TCustomGrid: counts, track sizes, the current cell and selection, scrolling and the editor.
#include "platform/gui/grid/CustomGrid.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/grid/CustomGrid_p.h"
#include "platform/gui/grid/InplaceEdit.h"

#include <algorithm>

TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TCustomControl(AOwner), FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                       goRangeSelect},
      FBorderStyle(bsSingle), FFixedColor(clBtnFace) {
    ControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    // The width and height lists start with one entry per track of the initial counts, so
    // ColWidths and RowHeights can index them from the first paint on; each count setter resizes
    // them to keep exactly one entry per track.
    FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

// An axis bundles the track sizes, the fixed count, the first scrollable track shown, the client
// extent and the grid line width; the line width counts only when fixed or scrollable lines along
// that axis are drawn, so turning both off packs the tracks edge to edge. Vert does the same for
// rows.
TCustomGrid::Axis TCustomGrid::Horz() const {
    const bool Lines = FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine);
    return Axis{&FColWidths, FFixedCols, FTopLeft.X, ClientWidth(), Lines ? FGridLineWidth : 0};
}

TCustomGrid::Axis TCustomGrid::Vert() const {
    const bool Lines = FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine);
    return Axis{&FRowHeights, FFixedRows, FTopLeft.Y, ClientHeight(), Lines ? FGridLineWidth : 0};
}

// Counts -----------------------------------------------------------------------------------

void TCustomGrid::SetColCount(int Value) {
    // Counts below 1 become 1, so the grid always holds at least one track and FColCount - 1 is a
    // valid clamp bound everywhere.
    Value = std::max(Value, 1);
    if (Value == FColCount)
        return;
    // The old count goes to SizeChanged only after widths, positions and scroll range are settled,
    // so a descendant reading the grid there sees the new layout.
    const int Old = FColCount;
    // Fewer columns than fixed ones leaves one scrollable column, as the class library does.
    if (Value <= FFixedCols)
        FFixedCols = Value - 1;
    FColCount = Value;
    // Existing widths stay; only columns added past the old count take the default width.
    FColWidths.resize(static_cast<std::size_t>(Value), FDefaultColWidth);
    ResizeTracks();
    SizeChanged(Old, FRowCount);
}

void TCustomGrid::SetRowCount(int Value) {
    Value = std::max(Value, 1);
    if (Value == FRowCount)
        return;
    const int Old = FRowCount;
    // Same rule as for columns: with 3 fixed rows and a new count of 2, one fixed row remains.
    if (Value <= FFixedRows)
        FFixedRows = Value - 1;
    FRowCount = Value;
    FRowHeights.resize(static_cast<std::size_t>(Value), FDefaultRowHeight);
    ResizeTracks();
    SizeChanged(FColCount, Old);
}

void TCustomGrid::SetFixedCols(int Value) {
    // The clamp keeps at least one scrollable column: with 5 columns, SetFixedCols(9) gives 4.
    Value = std::clamp(Value, 0, FColCount - 1);
    if (Value == FFixedCols)
        return;
    FFixedCols = Value;
    ResizeTracks();
}

void TCustomGrid::SetFixedRows(int Value) {
    Value = std::clamp(Value, 0, FRowCount - 1);
    if (Value == FFixedRows)
        return;
    FFixedRows = Value;
    ResizeTracks();
}

// After a change of counts: the current cell, the anchor and the top-left cell are kept inside
// the scrollable part.
void TCustomGrid::ResizeTracks() {
    // Each coordinate is pulled into fixed..count-1, e.g. (7, 0) with 1 fixed column, 1 fixed row
    // and 5 columns becomes (4, 1).
    auto Inside = [this](TGridCoord C) {
        return TGridCoord{std::clamp(C.X, FFixedCols, FColCount - 1), std::clamp(C.Y, FFixedRows, FRowCount - 1)};
    };
    const TGridCoord Current = Inside(FCurrent);
    // The editor closes before FCurrent changes, so its text is stored through UpdateText to the
    // cell it was opened on.
    if (!(Current == FCurrent) && FEditorMode)
        HideEditor();
    FCurrent = Current;
    FAnchor = Inside(FAnchor);
    FTopLeft = Inside(FTopLeft);
    // The scroll range must follow the new counts before ClampInView, because MoveTopLeft clamps
    // the top-left cell against MaxLeftCol and MaxTopRow.
    UpdateScrollRange();
    ClampInView();
    Invalidate();
}

// Track sizes ------------------------------------------------------------------------------

void TCustomGrid::SetDefaultColWidth(int Value) {
    // Every existing column takes the new width, including ones sized one by one, not just columns
    // added later.
    if (Value == FDefaultColWidth)
        return;
    FDefaultColWidth = Value;
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
    if (Value == FDefaultRowHeight)
        return;
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    RowHeightsChanged();
}

// An index outside the columns reads as the default width rather than failing.
int TCustomGrid::ColWidths(int Index) const {
    return Index >= 0 && Index < FColCount ? FColWidths[static_cast<std::size_t>(Index)] : FDefaultColWidth;
}

// An index out of range or an unchanged width does nothing, so no redraw or editor move happens.
void TCustomGrid::SetColWidths(int Index, int Value) {
    if (Index < 0 || Index >= FColCount || FColWidths[static_cast<std::size_t>(Index)] == Value)
        return;
    FColWidths[static_cast<std::size_t>(Index)] = Value;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int Index) const {
    return Index >= 0 && Index < FRowCount ? FRowHeights[static_cast<std::size_t>(Index)] : FDefaultRowHeight;
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
    if (Index < 0 || Index >= FRowCount || FRowHeights[static_cast<std::size_t>(Index)] == Value)
        return;
    FRowHeights[static_cast<std::size_t>(Index)] = Value;
    RowHeightsChanged();
}

// The line width shifts tracks on both axes, and since RowHeightsChanged does the same work, one
// call covers both.
void TCustomGrid::SetGridLineWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value == FGridLineWidth)
        return;
    FGridLineWidth = Value;
    ColWidthsChanged();
}

// After any size change the scroll range is recomputed and a showing editor is moved onto the
// current cell's new rectangle.
void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->Move(CellRect(Col(), Row()));
    Invalidate();
}

void TCustomGrid::RowHeightsChanged() { ColWidthsChanged(); }

// Options and looks ------------------------------------------------------------------------

void TCustomGrid::SetOptions(TGridOptions Value) {
    // Turning editing off, or row select on, closes the editor; with goAlwaysShowEditor and the
    // focus it opens at once.
    if (Value == FOptions)
        return;
    FOptions = Value;
    if (!FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect))
        HideEditor();
    else if (FOptions.Contains(goAlwaysShowEditor) && Focused())
        ShowEditor();
    // Under row select the anchor collapses onto the current cell, so Selection covers just the
    // current row across all scrollable columns.
    if (FOptions.Contains(goRowSelect))
        FAnchor = FCurrent;
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars)
        return;
    FScrollBars = Value;
    UpdateScrollRange();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
    if (Value == FDefaultDrawing)
        return;
    FDefaultDrawing = Value;
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
    if (Value == FFixedColor)
        return;
    FFixedColor = Value;
    Invalidate();
}

// Geometry ---------------------------------------------------------------------------------

int TCustomGrid::VisibleRowCount() const { return Vert().WhollyVisible(); }
int TCustomGrid::VisibleColCount() const { return Horz().WhollyVisible(); }
// The axis's answer is capped at the last row, so the top row never points past the grid.
int TCustomGrid::MaxTopRow() const { return std::min(Vert().MaxFirst(), FRowCount - 1); }
int TCustomGrid::MaxLeftCol() const { return std::min(Horz().MaxFirst(), FColCount - 1); }

// A negative start or zero extent from the axis means the cell is not shown and gives an empty
// rectangle; otherwise the rectangle takes the track's full width and height, even if the cell
// runs past the client edge.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
    const Axis H = Horz(), V = Vert();
    const int X = H.Start(ACol), Y = V.Start(ARow);
    if (X < 0 || Y < 0 || H.Extent(ACol) == 0 || V.Extent(ARow) == 0)
        return TRect{};
    return Rect(X, Y, X + ColWidths(ACol), Y + RowHeights(ARow));
}

TGridCoord TCustomGrid::MouseToCell(int X, int Y) const {
    // A point outside the tracks on either axis gives (-1, -1) for both coordinates.
    const int C = Horz().TrackAt(X), R = Vert().TrackAt(Y);
    if (C < 0 || R < 0)
        return TGridCoord{-1, -1};
    return TGridCoord{C, R};
}

bool TCustomGrid::RowOnScreen(int ARow) const {
    const Axis V = Vert();
    return V.Start(ARow) >= 0 && V.Extent(ARow) != 0;
}

// The area grows by the grid line width to the right and below so the lines after the cell repaint
// too; a cell that is not shown gives an empty rectangle and is skipped.
void TCustomGrid::InvalidateCell(int ACol, int ARow) {
    const TRect R = CellRect(ACol, ARow);
    if (R.Right > R.Left)
        InvalidateRect(Rect(R.Left, R.Top, R.Right + FGridLineWidth, R.Bottom + FGridLineWidth));
}

// While FPaintTarget is set, drawing goes to it instead of the control's own canvas.
TCanvas& TCustomGrid::Canvas() { return FPaintTarget ? *FPaintTarget : TCustomControl::Canvas(); }

// Current cell and selection ---------------------------------------------------------------

TGridRect TCustomGrid::Selection() const {
    // Under row select the rows come from anchor and current cell, while the columns always span
    // every scrollable column.
    TGridRect R = GridRect(FAnchor, FCurrent);
    if (FOptions.Contains(goRowSelect)) {
        R.Left = FFixedCols;
        R.Right = FColCount - 1;
    }
    return R;
}

// Left/Top become the current cell and Right/Bottom the anchor, each clamped into the scrollable
// part: {2, 3, 5, 7} gives current (2, 3) and anchor (5, 7). MoveCurrent may reset the anchor, so
// it is saved and put back.
void TCustomGrid::SetSelection(const TGridRect& Value) {
    const TGridRect Old = Selection();
    FAnchor = TGridCoord{std::clamp(Value.Right, FFixedCols, FColCount - 1), std::clamp(Value.Bottom, FFixedRows, FRowCount - 1)};
    const TGridCoord Current{std::clamp(Value.Left, FFixedCols, FColCount - 1), std::clamp(Value.Top, FFixedRows, FRowCount - 1)};
    if (!(Current == FCurrent)) {
        const TGridCoord Anchor = FAnchor;
        MoveCurrent(Current, false);
        FAnchor = Anchor;
    }
    if (!(Old == Selection()))
        Invalidate();
}

bool TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    // Fixed or outside cells are refused before SelectCell is asked; without goRangeSelect the
    // anchor always follows, so no range can form.
    if (ACol < FFixedCols || ACol >= FColCount || ARow < FFixedRows || ARow >= FRowCount)
        return false;
    if (!SelectCell(ACol, ARow))
        return false;
    MoveCurrent(TGridCoord{ACol, ARow}, MoveAnchor || !FOptions.Contains(goRangeSelect));
    return true;
}

void TCustomGrid::MoveCurrent(TGridCoord NewCurrent, bool MoveAnchor) {
    // The editor's text is stored to its old cell before FCurrent changes; it stays open only
    // under goAlwaysShowEditor, and UpdateEdit then reopens it on the new cell.
    const bool Moved = !(NewCurrent == FCurrent);
    if (Moved && FEditorMode) {
        UpdateText();
        if (!FOptions.Contains(goAlwaysShowEditor))
            HideEditor();
    }
    const TGridRect Old = Selection();
    FCurrent = NewCurrent;
    if (MoveAnchor || FOptions.Contains(goRowSelect))
        FAnchor = NewCurrent;
    ClampInView();
    if (Moved || !(Old == Selection()))
        Invalidate();
    if (Moved) {
        if (FEditorMode)
            UpdateEdit();
        // Click fires only on a real move, not when only the anchor changed.
        Click();
    }
}

// Scrolling --------------------------------------------------------------------------------

void TCustomGrid::ClampInView() {
    // A current cell left of (above) the view becomes the first shown track; one not shown or cut
    // by the client edge scrolls forward to the first track that shows it, never backward.
    // MoveTopLeft then clamps the result.
    const Axis H = Horz(), V = Vert();
    int Left = FTopLeft.X, Top = FTopLeft.Y;
    if (FCurrent.X < Left)
        Left = FCurrent.X;
    else if (H.Start(FCurrent.X) < 0 || H.Start(FCurrent.X) + H.Extent(FCurrent.X) > H.Client)
        Left = std::max(Left, H.FirstShowing(FCurrent.X));
    if (FCurrent.Y < Top)
        Top = FCurrent.Y;
    else if (V.Start(FCurrent.Y) < 0 || V.Start(FCurrent.Y) + V.Extent(FCurrent.Y) > V.Client)
        Top = std::max(Top, V.FirstShowing(FCurrent.Y));
    MoveTopLeft(Left, Top);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
    // The upper bound is at least the fixed count, so a grid whose tracks all fit still has a
    // valid range.
    ALeft = std::clamp(ALeft, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    ATop = std::clamp(ATop, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    FTopLeft = TGridCoord{ALeft, ATop};
    // A scroll position counts scrollable tracks before the view: with 1 fixed row and top row 5
    // it is 4.
    SetScrollPos(SB_HORZ, ALeft - FFixedCols);
    SetScrollPos(SB_VERT, ATop - FFixedRows);
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->Move(CellRect(Col(), Row()));
}

// The scroll bars run from 0 to the last top-left track less the fixed ones, so a position is
// the number of scrollable tracks above (left of) the view.
void TCustomGrid::UpdateScrollRange() {
    // The flag stops a nested call while ranges are being set; BoundsChanged calls back here when
    // a bar changes the client size.
    if (FUpdatingScroll)
        return;
    FUpdatingScroll = true;
    // Showing one bar narrows the client area, which may call for the other: settle twice.
    for (int Pass = 0; Pass < 2; ++Pass) {
        const bool Vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
        const bool Horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
        SetScrollRange(SB_VERT, 0, Vertical ? std::max(0, MaxTopRow() - FFixedRows) : 0);
        SetScrollRange(SB_HORZ, 0, Horizontal ? std::max(0, MaxLeftCol() - FFixedCols) : 0);
    }
    FUpdatingScroll = false;
    // MoveTopLeft pulls the top-left cell into the new range; the positions are set again because
    // MoveTopLeft returns early without touching them when nothing moved.
    MoveTopLeft(FTopLeft.X, FTopLeft.Y);
    SetScrollPos(SB_HORZ, FTopLeft.X - FFixedCols);
    SetScrollPos(SB_VERT, FTopLeft.Y - FFixedRows);
}

// The target is only computed here; MoveTopLeft clamps it, so a line up at the first track leaves
// the view still. Thumb positions exclude the fixed tracks: 2 fixed rows and a thumb at 10 give
// top row 12. Live thumb dragging is ignored without goThumbTracking, as are unknown codes.
void TCustomGrid::ScrollData(std::uint32_t Bar, std::uint32_t Code, int Pos) {
    const bool Vertical = Bar == SB_VERT;
    const int Fixed = Vertical ? FFixedRows : FFixedCols;
    const int First = Vertical ? FTopLeft.Y : FTopLeft.X;
    const int Page = std::max(1, Vertical ? VisibleRowCount() : VisibleColCount());
    const int Last = Vertical ? MaxTopRow() : MaxLeftCol();
    int Target = First;
    switch (Code) {
    case SB_LINEUP: Target = First - 1; break;
    case SB_LINEDOWN: Target = First + 1; break;
    case SB_PAGEUP: Target = First - Page; break;
    case SB_PAGEDOWN: Target = First + Page; break;
    case SB_THUMBTRACK:
        if (!FOptions.Contains(goThumbTracking))
            return;
        Target = Fixed + Pos;
        break;
    case SB_THUMBPOSITION: Target = Fixed + Pos; break;
    case SB_TOP: Target = Fixed; break;
    case SB_BOTTOM: Target = Last; break;
    default: return;
    }
    if (Vertical)
        MoveTopLeft(FTopLeft.X, Target);
    else
        MoveTopLeft(Target, FTopLeft.Y);
}

void TCustomGrid::BoundsChanged(bool Resized) {
    TCustomControl::BoundsChanged(Resized);
    if (Resized)
        UpdateScrollRange();
}

// The in-place editor ----------------------------------------------------------------------

void TCustomGrid::SetEditorMode(bool Value) {
    if (Value)
        ShowEditor();
    else
        HideEditor();
}

// The mode must already be on; under goAlwaysShowEditor the focus does not matter, otherwise the
// grid or its editor must hold the focus or be the form's active control.
bool TCustomGrid::CanEditShow() const {
    if (!FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect) || !FEditorMode)
        return false;
    if (FOptions.Contains(goAlwaysShowEditor))
        return true;
    const TCustomForm* Form = ParentForm();
    const bool Active = Focused() || (FInplaceEdit && FInplaceEdit->Focused()) ||
                        (Form && (Form->ActiveControl() == this ||
                                  (FInplaceEdit && Form->ActiveControl() == FInplaceEdit)));
    return Active;
}

// The mode stays on only while the editor shows: an editor that cannot show now (the grid
// without the focus, editing off) leaves the grid as it was.
void TCustomGrid::ShowEditor() {
    // The mode is set first because CanEditShow, reached through UpdateEdit, refuses while it is
    // off.
    FEditorMode = true;
    UpdateEdit();
    if (!FInplaceEdit || !FInplaceEdit->Visible())
        FEditorMode = false;
}

void TCustomGrid::HideEditor() {
    FEditorMode = false;
    HideEdit();
}

void TCustomGrid::HideEdit() {
    if (!FInplaceEdit || !FInplaceEdit->Visible())
        return;
    // The text is stored before FEditCell is cleared, since UpdateText writes to FEditCell and
    // does nothing once its column is negative.
    UpdateText();
    FEditCell = TGridCoord{-1, -1};
    // The focus comes back to the grid before the editor goes, so the editor's loss of the
    // focus runs while its text and cell are still whole.
    if (FInplaceEdit->Focused() && CanFocus())
        SetFocus();
    if (FInplaceEdit)
        FInplaceEdit->Hide();
}

void TCustomGrid::UpdateEdit() {
    if (!CanEditShow())
        return;
    // The editor is made on first need through CreateEditor; a fresh one has no cell, so the
    // branch below loads the current cell into it.
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        if (!FInplaceEdit)
            return;
        FInplaceEdit->SetParent(this);
        FEditCell = TGridCoord{-1, -1};
    }
    // Moving to another cell first closes the editor on the old cell, storing its text, then loads
    // the new cell's contents.
    if (!(FEditCell == FCurrent)) {
        HideEdit();
        FEditCell = FCurrent;
        FInplaceEdit->UpdateContents();
    }
    // The checks run again because hiding the editor can move the focus back to the grid.
    if (!FInplaceEdit || !CanEditShow())
        return;
    const bool HadFocus = Focused() || FInplaceEdit->Focused();
    FInplaceEdit->Move(CellRect(Col(), Row()));
    // If the grid or editor had the focus before the move, the editor is activated so typing goes
    // on in it.
    if (FInplaceEdit && FInplaceEdit->Visible() && HadFocus && !FInplaceEdit->Focused())
        FInplaceEdit->Perform(WM_ACTIVATE, WA_ACTIVE);
}

// The editor's text goes to the cell it was opened on, whatever cell is current now.
void TCustomGrid::UpdateText() {
    if (!FInplaceEdit || !FInplaceEdit->Visible() || FEditCell.X < 0 || FStoringEditText)
        return;
    // The flag keeps SetEditText from starting a nested store, and makes InvalidateEditor skip
    // reloading the editor meanwhile; the guard object clears it on every exit, an exception
    // included.
    FStoringEditText = true;
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } Reset{FStoringEditText};
    SetEditText(FEditCell.X, FEditCell.Y, FInplaceEdit->Text());
}

void TCustomGrid::InvalidateEditor(int ACol, int ARow) {
    // Only a showing editor on exactly that cell reloads, and not while its own text is being
    // stored, so the store does not feed the text back into the editor.
    if (FStoringEditText || !FInplaceEdit || !FInplaceEdit->Visible() || !(FEditCell == TGridCoord{ACol, ARow}))
        return;
    FInplaceEdit->UpdateContents();
}

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

// Hooks the descendants fill ---------------------------------------------------------------

void TCustomGrid::DrawCell(int, int, TRect, TGridDrawState) {}
// By default every cell may become current; FocusCell consults this before moving.
bool TCustomGrid::SelectCell(int, int) { return true; }
AnsiString TCustomGrid::GetEditText(int, int) { return AnsiString(); }
// The base grid keeps no texts: edits are dropped and GetEditText gives an empty text until a
// descendant stores them.
void TCustomGrid::SetEditText(int, int, const AnsiString&) {}
// Receives the old column and row counts, called after the new counts and track sizes are in
// place.
void TCustomGrid::SizeChanged(int, int) {}
