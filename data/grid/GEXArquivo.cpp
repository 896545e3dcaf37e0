// TGEX's sheet text files: a range written as TAB-separated lines, each ended by CR LF, and
// a file read back into the cells from a given cell. A file is read whole and checked before
// any cell changes, so a file that cannot be used leaves the grid as it was; writing replaces
// the file through the save helper, so a failed save leaves the old file whole.
#include "data/grid/GEX.h"

#include "data/grid/SheetText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>
#include <vector>

namespace {

// No sheet of the suite comes near this (the item table holds thousands of rows); a bigger
// file is not a sheet the grid could show.
constexpr std::int64_t MaxSheetFile = 256LL << 20;

// Windows' error numbers for the failures that have no errno of their own.
constexpr int ErrorNotEnoughMemory = 8;
constexpr int ErrorInvalidData = 13;

[[noreturn]] void Fail(const AnsiString& Message, int Code) { throw EInOutError(Message, Code); }

AnsiString ReadSheetFile(const AnsiString& Arquivo) {
    AnsiString Bytes;
    try {
        TFileStream File(Arquivo, fmOpenRead | fmShareDenyWrite);
        const std::int64_t Size = File.Size();
        if (Size > MaxSheetFile)
            Fail("Sheet file \"" + Arquivo + "\" is too large (" + std::to_string(Size) + " bytes)",
                 ErrorNotEnoughMemory);
        Bytes.resize(static_cast<std::size_t>(Size));
        if (Size > 0)
            File.ReadBuffer(Bytes.data(), static_cast<std::int32_t>(Size));
        // A file that grew while it was read is not the one that was measured.
        char Extra = 0;
        if (File.Read(&Extra, 1) != 0)
            Fail("Sheet file \"" + Arquivo + "\" changed while it was read", ErrorInvalidData);
    } catch (const EInOutError&) {
        throw;
    } catch (const Exception& E) {
        const int Code = static_cast<int>(GetLastError());
        Fail(E.Message(), Code != 0 ? Code : 100);
    }
    // Windows-1252 text holds no NUL: a file with one is not a sheet, and its cells would be
    // cut short where the grid's texts are handed on as C strings.
    if (Bytes.find('\0') != AnsiString::npos)
        Fail("Sheet file \"" + Arquivo + "\" is damaged: it holds a NUL byte", ErrorInvalidData);
    return Bytes;
}

// A TAB or a line break inside a cell would split it into cells and rows of their own on
// reading; a blank keeps the rows and columns where they are.
void AppendCell(AnsiString& Text, std::string_view Cell) {
    // TAB, LF and CR are the only bytes below 14 that matter; most cells hold none below 14,
    // and this test runs without a branch per byte.
    unsigned Low = 0;
    for (const char C : Cell)
        Low |= static_cast<unsigned char>(C) < 14;
    const std::size_t From = Text.size();
    Text += Cell;
    if (Low)
        for (std::size_t I = From; I < Text.size(); ++I)
            if (Text[I] == '\t' || Text[I] == '\r' || Text[I] == '\n')
                Text[I] = ' ';
}

// Cells Col1..Col2 of a row (Held(Col) gives a cell's text), TAB-separated and ended by CR LF:
// the row is measured first and written in place.
template <class F>
void AppendRow(AnsiString& Text, F Held, int Col1, int Col2) {
    std::size_t Length = static_cast<std::size_t>(Col2 - Col1) + 2;
    for (int Col = Col1; Col <= Col2; ++Col)
        Length += Held(Col).size();
    const std::size_t From = Text.size();
    if (Text.capacity() < From + Length)
        Text.reserve(std::max(From + Length, 2 * Text.capacity()));
    Text.resize(From + Length);
    char* Out = Text.data() + From;
    for (int Col = Col1; Col <= Col2; ++Col) {
        if (Col != Col1)
            *Out++ = '\t';
        for (const char C : Held(Col))
            *Out++ = C == '\t' || C == '\r' || C == '\n' ? ' ' : C;
    }
    *Out++ = '\r';
    *Out = '\n';
}

bool Blank(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

} // namespace

AnsiString TGEX::SheetFileText(int Col1, int Lin1, int Col2, int Lin2, int ColChave, bool Exibido) {
    AnsiString Text, Shown;
    // Room for the whole text once a few rows show how long a row is.
    constexpr int SampleRows = 64;
    for (int Lin = Lin1; Lin <= Lin2; ++Lin) {
        if (Lin == Lin1 + SampleRows)
            Text.reserve(std::min<std::size_t>(MaxSheetFile, Text.size() + Text.size() / SampleRows * 5 / 4 *
                                                                   static_cast<std::size_t>(Lin2 - Lin + 1)));
        const std::size_t RowStart = Text.size();
        bool Stop = false;
        const bool RowInside = Lin >= 0 && Lin < RowCount();
        // Display texts raise OnTexto, which may write cells: then every text is read afresh.
        const std::span<const AnsiString> Near =
            RowInside && !Exibido ? RowStrings(Lin) : std::span<const AnsiString>();
        if (RowInside && !Exibido && (ColChave < Col1 || ColChave > Col2) && Col1 >= 0 && Col2 < ColCount() &&
            Col1 <= Col2) {
            AppendRow(
                Text,
                [&](int Col) {
                    return static_cast<std::size_t>(Col) < Near.size()
                               ? std::string_view(Near[static_cast<std::size_t>(Col)])
                               : std::string_view(CellString(Col, Lin));
                },
                Col1, Col2);
            continue;
        }
        for (int Col = Col1; Col <= Col2; ++Col) {
            std::string_view Cell;
            if (RowInside && Col >= 0 && Col < ColCount())
                Cell = static_cast<std::size_t>(Col) < Near.size() ? std::string_view(Near[static_cast<std::size_t>(Col)])
                                                                   : std::string_view(CellString(Col, Lin));
            if (Exibido) {
                Shown = DisplayText(Col, Lin, AnsiString(Cell));
                Cell = Shown;
            }
            if (Col == ColChave && Blank(Cell)) {
                Stop = true;
                break;
            }
            if (Col != Col1)
                Text += '\t';
            AppendCell(Text, Cell);
        }
        // At a stop row the cells before the key are written only when they are not blank.
        if (Stop && Blank(std::string_view(Text).substr(RowStart))) {
            Text.resize(RowStart);
            break;
        }
        Text += "\r\n";
        if (Stop)
            break;
    }
    return Text;
}

void TGEX::WriteSheetFile(const AnsiString& Arquivo, AnsiString Text, bool Acrescenta) {
    AnsiString Bytes;
    if (Acrescenta && FileExists(Arquivo)) {
        Bytes = ReadSheetFile(Arquivo);
        // The new lines start on a line of their own even after a last line left unended.
        if (!Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r')
            Bytes += "\r\n";
    }
    if (Bytes.empty())
        Bytes = std::move(Text);
    else
        Bytes += Text;
    try {
        SaveFileSafely(Arquivo, Bytes);
    } catch (const Exception& E) {
        const int Code = static_cast<int>(GetLastError());
        Fail(E.Message(), Code != 0 ? Code : 101);
    }
}

void TGEX::GravaArquivo(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                        bool Acrescenta) {
    WriteSheetFile(Arquivo, SheetFileText(Col1, Lin1, Col2, Lin2, ColChave, false), Acrescenta);
}

void TGEX::GravaArquivo2(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                         bool Acrescenta) {
    WriteSheetFile(Arquivo, SheetFileText(Col1, Lin1, Col2, Lin2, ColChave, true), Acrescenta);
}

void TGEX::LeArquivo(const AnsiString& Arquivo) { LeArquivoXY(Arquivo, 0, 0); }

void TGEX::LeArquivoXY(const AnsiString& Arquivo, int X, int Y) {
    if (!FileExists(Arquivo))
        return;
    const AnsiString Bytes = ReadSheetFile(Arquivo);
    // Checked before the first cell is stored: every row and column must have a number.
    const long long Lines = SheetText::LineEnds(Bytes) + 1;
    if (X < 0 || Y < 0 || Y + Lines > INT_MAX || X + static_cast<long long>(Bytes.size()) > INT_MAX)
        Fail("Sheet file \"" + Arquivo + "\" does not fit the grid from cell " + std::to_string(X) + ", " +
                 std::to_string(Y),
             ErrorNotEnoughMemory);
    ReserveCellRows(static_cast<int>(Y + Lines));
    int Lin = Y;
    std::vector<std::string_view> Pieces;
    SheetText::ForEachLine(Bytes, [&](std::string_view Line) {
        Pieces.clear();
        SheetText::ForEachPiece(Line, [&](int, std::string_view Piece) { Pieces.push_back(Piece); });
        SetRowCells(X, Lin, Pieces);
        ++Lin;
        return true;
    });
}
