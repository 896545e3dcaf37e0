// TCellStore: the string grid's texts. Cells near the origin are held row by row, a row's
// texts side by side in one block, so reading a sheet row after row walks memory in order
// and whole rows move without a lookup per cell; a text at a far coordinate (a sheet read
// from a huge offset) takes one entry of a map instead of reserving everything before it.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class TCellStore {
public:
    // The text of a cell; empty for an empty cell and for negative coordinates.
    const AnsiString& Get(int Col, int Row) const {
        if (Near(Col, Row)) {
            const auto R = static_cast<std::size_t>(Row), C = static_cast<std::size_t>(Col);
            return R < FRows.size() && C < FRows[R].size() ? FRows[R][C] : Empty();
        }
        const auto It = FFar.find(Key(Col, Row));
        return It == FFar.end() ? Empty() : It->second;
    }
    // The texts of a row from column 0, as far as the row holds any near the origin (the far
    // columns read through Get); empty for a far or negative row.
    std::span<const AnsiString> Row(int Row) const {
        const auto R = static_cast<std::size_t>(Row);
        if (Row >= NearRows || R >= FRows.size())
            return {};
        return FRows[R];
    }
    // True when the text changed.
    bool Set(int Col, int Row, const AnsiString& Value);
    // Rows First, First + 1, ... take the texts of columns 0..Cols-1 of the rows Order names,
    // each named at most once; the other columns stay. False, and nothing moved, when a row
    // or column lies in the far part (the caller moves cell by cell then).
    bool PermuteRows(int First, std::span<const int> Order, int Cols);

private:
    static const AnsiString& Empty() {
        static const AnsiString None;
        return None;
    }
    static constexpr int NearRows = 1 << 22;
    static constexpr int NearCols = 1 << 10;
    // Negative coordinates are near too: they lie past every row and read empty.
    static bool Near(int Col, int Row) { return Col < NearCols && Row < NearRows; }
    static std::uint64_t Key(int Col, int Row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Row)) << 32) | static_cast<std::uint32_t>(Col);
    }
    std::vector<std::vector<AnsiString>> FRows;
    std::unordered_map<std::uint64_t, AnsiString> FFar;
};
