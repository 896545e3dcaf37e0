// TStringGrid: the sparse cell store, its column and row lists, and the default cell text.
#include "platform/gui/grid/StringGrid.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/grid/InplaceEdit.h"
#include "platform/rtl/Exceptions.h"

// A view onto one column or row of Grid that keeps a reference to it. The grid owns these through
// FLists.
TStringGridStrings::TStringGridStrings(TStringGrid& Grid, bool IsColumn, int Index)
    : FGrid(Grid), FIsColumn(IsColumn), FIndex(Index) {}

TGridCoord TStringGridStrings::At(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EStringListError(AnsiString("List index out of bounds (") + std::to_string(Index) + ")");
    return FIsColumn ? TGridCoord{FIndex, Index} : TGridCoord{Index, FIndex};
}

int TStringGridStrings::Count() const { return FIsColumn ? FGrid.RowCount() : FGrid.ColCount(); }

AnsiString TStringGridStrings::Get(int Index) const {
    const TGridCoord C = At(Index);
    return FGrid.Cells(C.X, C.Y);
}

void TStringGridStrings::Put(int Index, std::string_view S) {
    const TGridCoord C = At(Index);
    FGrid.SetCells(C.X, C.Y, AnsiString(S));
}

TObject* TStringGridStrings::GetObject(int Index) const {
    const TGridCoord C = At(Index);
    return FGrid.Objects(C.X, C.Y);
}

void TStringGridStrings::PutObject(int Index, TObject* AObject) {
    const TGridCoord C = At(Index);
    FGrid.SetObjects(C.X, C.Y, AObject);
}

int TStringGridStrings::Add(std::string_view S) {
    // Fills the first empty line and returns -1 when every line has text, since the list cannot
    // grow.
    for (int I = 0; I < Count(); ++I)
        if (Get(I).empty()) {
            Put(I, S);
            return I;
        }
    return -1;
}

void TStringGridStrings::Assign(const TStrings& Source) {
    // Assigning a list to itself does nothing. Lines past Source's count become empty with no
    // object, and Source lines past this list's count are dropped.
    if (&Source == this)
        return;
    for (int I = 0; I < Count(); ++I) {
        const bool Has = I < Source.Count();
        Put(I, Has ? std::string_view(Source.Get(I)) : std::string_view());
        PutObject(I, Has ? Source.GetObject(I) : nullptr);
    }
}

// Overwrites line Index; nothing shifts.
void TStringGridStrings::Insert(int Index, std::string_view S) { Put(Index, S); }

void TStringGridStrings::Delete(int Index) {
    Put(Index, {});
    PutObject(Index, nullptr);
}

void TStringGridStrings::Clear() {
    for (int I = 0; I < Count(); ++I)
        Delete(I);
}

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

TStringGrid::~TStringGrid() = default;

// A write repaints its cell whatever the text: the cell's look may hang on more than its
// text (an owner's colours for a row that just became an item). Only a write from DrawCell
// repaints a changed text alone, or an owner that writes while it draws would paint forever.
void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& Value) {
    // Negative coordinates hold nothing, so writes to them are dropped.
    if (ACol < 0 || ARow < 0)
        return;
    const bool Changed = FCells.Set(ACol, ARow, Value);
    if (Changed || !Drawing())
        InvalidateCell(ACol, ARow);
    // Set reports whether the text differed; only a real change refreshes the editor over that
    // cell.
    if (Changed)
        InvalidateEditor(ACol, ARow);
}

void TStringGrid::SetRowCells(int ACol, int ARow, std::span<const std::string_view> Texts) {
    // Returns on a negative row, or when ACol lies so far left that every text falls before column
    // 0. For example, ACol -2 with 3 texts writes the last one to column 0; with 2 texts it writes
    // nothing.
    if (ARow < 0 || static_cast<std::size_t>(std::max(0, -ACol)) >= Texts.size())
        return;
    if (ACol < 0) { // negative columns hold nothing
        Texts = Texts.subspan(static_cast<std::size_t>(-ACol));
        ACol = 0;
    }
    const bool OnScreen = RowOnScreen(ARow);
    // When Whole, the callback repaints nothing and every written cell is repainted after the row
    // is set. While drawing, only changed cells that are on screen repaint.
    const bool Whole = OnScreen && !Drawing(); // as SetCells: every cell written, changed or not
    FCells.SetRow(ACol, ARow, Texts, [&](int C) {
        if (OnScreen && !Whole)
            InvalidateCell(C, ARow);
        InvalidateEditor(C, ARow);
    });
    if (Whole)
        for (int C = ACol; C < ACol + static_cast<int>(Texts.size()); ++C)
            InvalidateCell(C, ARow);
}

void TStringGrid::ClearRowCells(int ACol1, int ACol2, int ARow) {
    const bool OnScreen = RowOnScreen(ARow);
    FCells.ClearRow(ACol1, ACol2, ARow, [&](int C) {
        if (OnScreen)
            InvalidateCell(C, ARow);
        InvalidateEditor(C, ARow);
    });
}

void TStringGrid::MoveRowTexts(int First, std::span<const int> Order, int Cols) {
    // The store's permutation is tried first, with one repaint of the whole grid. The editor is
    // refreshed only when it is visible.
    if (First >= 0 && FCells.PermuteRows(First, Order, Cols)) {
        Invalidate();
        if (const TInplaceEdit* Edit = InplaceEditor(); Edit && Edit->Visible())
            for (int C = 0; C < Cols; ++C)
                for (std::size_t I = 0; I < Order.size(); ++I)
                    InvalidateEditor(C, First + static_cast<int>(I));
        return;
    }
    // All moved texts are copied out before any is written, since a row may be overwritten before
    // it is read. For example, with First 0 and Order {2, 0}, row 1 must take row 0's old text,
    // not the text just copied into it.
    std::vector<AnsiString> Texts(Order.size() * static_cast<std::size_t>(Cols));
    for (std::size_t I = 0; I < Order.size(); ++I)
        for (int C = 0; C < Cols; ++C)
            Texts[I * Cols + C] = Cells(C, Order[I]);
    for (std::size_t I = 0; I < Order.size(); ++I)
        for (int C = 0; C < Cols; ++C)
            SetCells(C, First + static_cast<int>(I), Texts[I * Cols + C]);
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0)
        return nullptr;
    // Key packs the row into the high 32 bits and the column into the low 32, so each cell has one
    // key.
    const auto It = FObjects.find(Key(ACol, ARow));
    return It == FObjects.end() ? nullptr : It->second;
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
    if (ACol < 0 || ARow < 0)
        return;
    // A null pointer erases the entry, so the map holds only cells that have objects.
    if (Value)
        FObjects[Key(ACol, ARow)] = Value;
    else
        FObjects.erase(Key(ACol, ARow));
}

TStrings& TStringGrid::Cols(int Index) {
    // The top bit keeps column keys apart from row keys, which use the index alone. Each list is
    // made once and cached, so repeated calls return the same object.
    auto& Slot = FLists[(std::uint64_t{1} << 63) | static_cast<std::uint32_t>(Index)];
    if (!Slot)
        Slot = std::make_unique<TStringGridStrings>(*this, true, Index);
    return *Slot;
}

TStrings& TStringGrid::Rows(int Index) {
    auto& Slot = FLists[static_cast<std::uint32_t>(Index)];
    if (!Slot)
        Slot = std::make_unique<TStringGridStrings>(*this, false, Index);
    return *Slot;
}

void TStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
    // With DefaultDrawing, the text is drawn 2 pixels in from the cell's corner, clipped to the
    // cell. The draw grid's own DrawCell runs after it either way.
    if (DefaultDrawing()) {
        TCanvas& C = Canvas();
        C.SetBkMode(TRANSPARENT);
        C.TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    }
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

AnsiString TStringGrid::GetEditText(int ACol, int ARow) {
    AnsiString Value = Cells(ACol, ARow);
    // OnGetEditText may give the editor a different text than the cell holds, without changing the
    // cell.
    if (OnGetEditText && CanFire())
        OnGetEditText(this, ACol, ARow, Value);
    return Value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    // The cell is stored before the draw grid's handling runs, so that handling sees the new text.
    SetCells(ACol, ARow, Value);
    TDrawGrid::SetEditText(ACol, ARow, Value);
}
