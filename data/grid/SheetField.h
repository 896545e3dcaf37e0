// The sheet field of a record: one large field that holds up to 800 cells of a grid as
// numbers, yes/no values, angles or short texts, with the grid's size. Little-endian:
//   0     int32  columns stored (c)
//   4     int32  rows stored (r)
//   8k    double value of cell k, k = 1..800, cells numbered row by row from 1
//   6407+k byte  flags of cell k
// Every access is checked against the block's size: a stored size or a cell number cannot
// reach outside it.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace SheetField {

constexpr int Bytes = 7208;
constexpr int Cells = 800;

// Flags of a cell.
enum : std::uint8_t {
    HasValue = 1,   // not empty
    Protected = 2,  // the text began with "_"
    Angle = 4,      // degrees, minutes and seconds
    YesNo = 8,      // "Þ" cells: value 1 yes, 0 no, 2 no value
    ShortText = 16, // up to 8 characters, blank-padded, in place of the value
};

struct TCell {
    std::uint8_t Value[8] = {};
    std::uint8_t Flags = 0;
};

// A grid cell's text as stored.
TCell Encode(std::string_view Text);

// What reading a stored cell does to the grid cell.
enum class TDecoded : std::uint8_t { Empty, Text, Keep };

struct TNumberStyle {
    bool Fixed = false;          // FormatarFixo
    std::string_view Mask;       // FormatoFixo, used for values below 0.0001
};

// The text of a stored cell, by the first rule that fits its flags; Keep for protected
// numbers and angles (their text cannot be rebuilt), Empty when a conversion fails.
TDecoded Decode(const TCell& Cell, const TNumberStyle& Style, AnsiString& Text);

// Reading and writing inside a block of at least Bytes bytes.
std::int32_t StoredCols(std::span<const std::uint8_t> Block);
std::int32_t StoredRows(std::span<const std::uint8_t> Block);
void SetSize(std::span<std::uint8_t> Block, std::int32_t Cols, std::int32_t Rows);
// Cell K (1..Cells) of the block; false outside.
bool ReadCell(std::span<const std::uint8_t> Block, int K, TCell& Cell);
bool WriteCell(std::span<std::uint8_t> Block, int K, const TCell& Cell);

// The cell number of (Col, Lin) counted from 0 in a sheet of Cols columns, 0 when it lies
// outside the stored size or past the last cell.
int CellNumber(std::int32_t Cols, std::int32_t Rows, int Col, int Lin);

} // namespace SheetField
