// The sheet field's cells: texts to values and flags and back.
#include "data/grid/SheetField.h"

#include "foundation/beth.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/PascalStrings.h"

#include <bit>
#include <cstring>
#include <exception>

// Cells and sizes are copied byte for byte, so they are stored in the machine's own order; the
// assertion keeps that order little-endian, as the layout requires.
static_assert(std::endian::native == std::endian::little, "the sheet field is stored little-endian");

namespace SheetField {

namespace {

constexpr char YesNoMark = '\xDE'; // "Þ"
constexpr int ValuesAt = 0;         // value k at 8k
// The values of cells 1..800 take bytes 8..6407, so the flags follow at 6408..7207, the last byte
// of Bytes = 7208.
constexpr int FlagsAt = 6407;       // flags k at 6407 + k

double AsDouble(const TCell& Cell) {
    double V = 0;
    std::memcpy(&V, Cell.Value, 8);
    return V;
}

void SetDouble(TCell& Cell, double V) { std::memcpy(Cell.Value, &V, 8); }

// Any of three marks makes a text an angle, wherever it appears: byte 0xB0, a single quote or a
// double quote.
bool AngleText(std::string_view Text) {
    return Text.find('\xB0') != std::string_view::npos || Text.find('\'') != std::string_view::npos ||
           Text.find('"') != std::string_view::npos;
}

AnsiString NumberText(double V, const TNumberStyle& Style) {
    if (!Style.Fixed)
        return FloatToStr(V);
    // The mask is used only in the fixed style, for any value below 0.0001 (zero and negatives
    // included), and only its first 50 characters.
    if (V < 0.0001)
        return FormatFloat(Style.Mask.substr(0, 50), V);
    return FloatToStrF(V, ffGeneral, 8, 2);
}

} // namespace

TCell Encode(std::string_view Text) {
    // The tests see the untrimmed text. Example: "_ab" gets flags 1|2|16 = 19, and its value bytes
    // are "_ab" followed by five blanks.
    TCell Cell;
    if (Trim(Text).empty())
        return Cell;
    Cell.Flags = HasValue;
    if (Text.front() == '_')
        Cell.Flags |= Protected;
    if (AngleText(Text))
        Cell.Flags |= Angle;
    if (Text.front() == YesNoMark) {
        Cell.Flags |= YesNo;
        const std::string_view Rest = Text.substr(1);
        // S, Y or 1 after the mark stores 1; N or 0 stores 0; anything else, nothing included,
        // stores 2.
        SetDouble(Cell, Rest == "S" || Rest == "Y" || Rest == "1" ? 1.0 : Rest == "N" || Rest == "0" ? 0.0 : 2.0);
    } else if (Text.size() <= 8) {
        Cell.Flags |= ShortText;
        std::memset(Cell.Value, ' ', 8);
        std::memcpy(Cell.Value, Text.data(), Text.size());
    } else {
        SetDouble(Cell, TextoParaNumero(Text));
    }
    return Cell;
}

TDecoded Decode(const TCell& Cell, const TNumberStyle& Style, AnsiString& Text) {
    const std::uint8_t F = Cell.Flags;
    if (F == 0) {
        Text.clear();
        return TDecoded::Empty;
    }
    try {
        if (F & YesNo) {
            const double V = AsDouble(Cell);
            Text = V == 0 ? "\xDE" "0" : V == 1 ? "\xDE" "1" : "\xDE";
            return TDecoded::Text;
        }
        if (F & ShortText) {
            Text = Trim(std::string_view(reinterpret_cast<const char*>(Cell.Value), 8));
            // Eight blanks read back as one blank, so a short-text cell never decodes to an empty
            // text.
            if (Text.empty())
                Text = " ";
            return TDecoded::Text;
        }
        if ((F & Angle) && !(F & Protected)) {
            Text = NumeroParaGMS(AsDouble(Cell));
            return TDecoded::Text;
        }
        // This rule takes a plain value only: HasValue with neither Protected nor Angle. Anything
        // left, such as a protected number, keeps the grid's text.
        if ((F & (HasValue | Protected | Angle)) == HasValue) {
            Text = NumberText(AsDouble(Cell), Style);
            return TDecoded::Text;
        }
        return TDecoded::Keep;
    } catch (const std::exception&) {
        Text.clear();
        return TDecoded::Empty;
    }
}

std::int32_t StoredCols(std::span<const std::uint8_t> Block) {
    std::int32_t V = 0;
    if (Block.size() >= static_cast<std::size_t>(Bytes))
        std::memcpy(&V, Block.data(), 4);
    return V;
}

std::int32_t StoredRows(std::span<const std::uint8_t> Block) {
    std::int32_t V = 0;
    if (Block.size() >= static_cast<std::size_t>(Bytes))
        std::memcpy(&V, Block.data() + 4, 4);
    return V;
}

void SetSize(std::span<std::uint8_t> Block, std::int32_t Cols, std::int32_t Rows) {
    if (Block.size() < static_cast<std::size_t>(Bytes))
        return;
    std::memcpy(Block.data(), &Cols, 4);
    std::memcpy(Block.data() + 4, &Rows, 4);
}

bool ReadCell(std::span<const std::uint8_t> Block, int K, TCell& Cell) {
    if (K < 1 || K > Cells || Block.size() < static_cast<std::size_t>(Bytes))
        return false;
    std::memcpy(Cell.Value, Block.data() + ValuesAt + 8 * K, 8);
    Cell.Flags = Block[static_cast<std::size_t>(FlagsAt + K)];
    return true;
}

bool WriteCell(std::span<std::uint8_t> Block, int K, const TCell& Cell) {
    if (K < 1 || K > Cells || Block.size() < static_cast<std::size_t>(Bytes))
        return false;
    std::memcpy(Block.data() + ValuesAt + 8 * K, Cell.Value, 8);
    Block[static_cast<std::size_t>(FlagsAt + K)] = Cell.Flags;
    return true;
}

// Cells are counted row by row from 1: with Cols 10, (3, 2) gives 2·10 + 3 + 1 = 24. The product
// is taken in long long, so it cannot overflow before the check against 800.
int CellNumber(std::int32_t Cols, std::int32_t Rows, int Col, int Lin) {
    if (Col < 0 || Lin < 0 || Col >= Cols || Lin >= Rows)
        return 0;
    const long long K = static_cast<long long>(Lin) * Cols + Col + 1;
    return K <= Cells ? static_cast<int>(K) : 0;
}

} // namespace SheetField
