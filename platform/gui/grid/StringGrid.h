// TStringGrid: a draw grid that keeps a text and an object pointer per cell, and shows the
// texts. The store is sparse and holds cells past ColCount and RowCount too (a sheet read
// into a smaller grid keeps them until the grid grows); negative coordinates hold nothing.
#pragma once

#include "platform/gui/grid/CellStore.h"
#include "platform/gui/grid/DrawGrid.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

class TStringGrid;

// One column or row of a string grid seen as a list of lines (Cols[], Rows[]): reading and
// writing go to the cells; the count is the grid's row or column count.
class TStringGridStrings : public TStrings {
public:
    TStringGridStrings(TStringGrid& Grid, bool IsColumn, int Index);
    int Count() const override;
    AnsiString Get(int Index) const override;
    void Put(int Index, std::string_view S) override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    // The list's length is the grid's: Add fills the first empty line (-1 when none is),
    // Insert writes in place, Delete and Clear empty lines, Assign copies line by line and
    // empties the rest.
    int Add(std::string_view S) override;
    void Assign(const TStrings& Source) override;
    void Insert(int Index, std::string_view S) override;
    void Delete(int Index) override;
    void Clear() override;

private:
    TGridCoord At(int Index) const;
    TStringGrid& FGrid;
    bool FIsColumn;
    int FIndex;
};

class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;

    AnsiString Cells(int ACol, int ARow) const { return CellString(ACol, ARow); }
    // The text without a copy, valid until the cell next changes.
    const AnsiString& CellString(int ACol, int ARow) const {
        return FCells.Get(ACol, ARow); // negative coordinates read empty
    }
    // A row's texts from column 0 as the store holds them (shorter than the grid when its
    // last cells are empty; columns past 1,023 read through CellString only).
    std::span<const AnsiString> RowStrings(int ARow) const { return FCells.Row(ARow); }
    void SetCells(int ACol, int ARow, const AnsiString& Value);
    // Cells ACol, ACol + 1, ... of ARow take Texts: SetCells for each, with the row's room
    // made once and its place on the screen found once (a sheet read walks 100,000 rows).
    void SetRowCells(int ACol, int ARow, std::span<const std::string_view> Texts);
    // Cells ACol1..ACol2 of ARow become empty, as SetCells with empty texts would leave them,
    // at the cost of what the row holds there.
    void ClearRowCells(int ACol1, int ACol2, int ARow);
    // Room for Rows rows of texts, for a caller about to fill them in order.
    void ReserveCellRows(int Rows) { FCells.ReserveRows(static_cast<std::size_t>(std::max(0, Rows))); }
    // The rows' sources (TCellStore): a piece of a kept text that a row's cells were made
    // from, dropped by any change of the row's texts.
    using TRowSource = TCellStore::TRowSource;
    void KeepRowSourceText(std::shared_ptr<const AnsiString> Text) { FCells.KeepSourceText(std::move(Text)); }
    const std::shared_ptr<const char>& RowSourceText() const { return FCells.SourceText(); }
    std::string_view RowSourceBytes() const { return FCells.SourceBytes(); }
    bool SetRowSource(int ARow, std::string_view Bytes, int Cols, int Tag = 0, std::size_t Gap = 0) {
        return FCells.SetRowSource(ARow, Bytes, Cols, Tag, Gap);
    }
    std::optional<TRowSource> RowSource(int ARow) const { return FCells.RowSource(ARow); }
    int RowSourceRun(int ARow, int Last, int Cols, int Tag, std::size_t Gap, std::string_view& Bytes) const {
        return FCells.SourceRun(ARow, Last, Cols, Tag, Gap, Bytes);
    }
    template <class F>
    int ForEachRowSourceRun(int ARow, int Last, int Cols, int Tag, std::size_t Gap, F Put) const {
        return FCells.ForEachSourceRun(ARow, Last, Cols, Tag, Gap, Put);
    }
    TObject* Objects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, TObject* Value);
    TStrings& Cols(int Index);
    TStrings& Rows(int Index);
    void SetCols(int Index, const TStrings& Value) { Cols(Index).Assign(Value); }
    void SetRows(int Index, const TStrings& Value) { Rows(Index).Assign(Value); }

protected:
    // Rows First.. take the texts of columns 0..Cols-1 of the rows Order names (each at most
    // once), repainting once instead of cell by cell.
    void MoveRowTexts(int First, std::span<const int> Order, int Cols);
    void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;

private:
    static std::uint64_t Key(int ACol, int ARow) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ARow)) << 32) | static_cast<std::uint32_t>(ACol);
    }
    TCellStore FCells;
    std::unordered_map<std::uint64_t, TObject*> FObjects;
    std::unordered_map<std::uint64_t, std::unique_ptr<TStringGridStrings>> FLists;
};
