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

#include <climits>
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
void AppendCell(AnsiString& Line, std::string_view Text) {
    const std::size_t From = Line.size();
    Line += Text;
    for (std::size_t I = From; I < Line.size(); ++I)
        if (Line[I] == '\t' || Line[I] == '\r' || Line[I] == '\n')
            Line[I] = ' ';
}

} // namespace

AnsiString TGEX::SheetFileText(int Col1, int Lin1, int Col2, int Lin2, int ColChave, bool Exibido) {
    AnsiString Text;
    for (int Lin = Lin1; Lin <= Lin2; ++Lin) {
        AnsiString Line;
        bool Stop = false;
        for (int Col = Col1; Col <= Col2; ++Col) {
            AnsiString Cell = LeCell(Col, Lin);
            if (Exibido)
                Cell = DisplayText(Col, Lin, Cell);
            if (Col == ColChave && Trim(Cell).empty()) {
                Stop = true;
                break;
            }
            if (Col != Col1)
                Line += '\t';
            AppendCell(Line, Cell);
        }
        if (Stop) {
            if (!Trim(Line).empty())
                Text += Line + "\r\n";
            break;
        }
        Text += Line + "\r\n";
    }
    return Text;
}

void TGEX::WriteSheetFile(const AnsiString& Arquivo, const AnsiString& Text, bool Acrescenta) {
    AnsiString Bytes;
    if (Acrescenta && FileExists(Arquivo)) {
        Bytes = ReadSheetFile(Arquivo);
        // The new lines start on a line of their own even after a last line left unended.
        if (!Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r')
            Bytes += "\r\n";
    }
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
    int Lin = Y;
    SheetText::ForEachLine(Bytes, [&](std::string_view Line) {
        SheetText::ForEachPiece(Line, [&](int I, std::string_view Piece) { SetCells(X + I, Lin, AnsiString(Piece)); });
        ++Lin;
        return true;
    });
}
