// TGEX's sheet text files: a range written as TAB-separated lines, each ended by CR LF, and
// a file read back into the cells from a given cell. A file is read whole and checked before
// any cell changes, so a file that cannot be used leaves the grid as it was; writing replaces
// the file through the save helper, so a failed save leaves the old file whole.
#include "data/grid/GEX.h"

#include "data/grid/SheetText.h"
#include "foundation/MensagemDeErro.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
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
            Fail("A planilha "_a + Arquivo + " é grande demais para ser lida ("_a + std::to_string(Size) + " bytes).",
                 ErrorNotEnoughMemory);
        Bytes.resize(static_cast<std::size_t>(Size));
        if (Size > 0)
            File.ReadBuffer(Bytes.data(), static_cast<std::int32_t>(Size));
        // A file that grew while it was read is not the one that was measured.
        char Extra = 0;
        if (File.Read(&Extra, 1) != 0)
            Fail("A planilha "_a + Arquivo + " mudou enquanto era lida.", ErrorInvalidData);
    } catch (const EInOutError&) {
        throw;
    } catch (const Exception& E) {
        const auto* Stream = dynamic_cast<const EStreamError*>(&E);
        const std::uint32_t Code = Stream && Stream->ErrorCode ? Stream->ErrorCode : GetLastError();
        // A read cut short without a cause of its own is the disk's read fault.
        Fail(FalhaNoArquivo("ler a planilha", Arquivo, Code != 0 ? Code : 30), Code != 0 ? static_cast<int>(Code) : 100);
    }
    // Windows-1252 text holds no NUL: a file with one is not a sheet, and its cells would be
    // cut short where the grid's texts are handed on as C strings.
    if (Bytes.find('\0') != AnsiString::npos)
        Fail("A planilha "_a + Arquivo + " está danificada: contém um byte nulo."_a, ErrorInvalidData);
    return Bytes;
}

// A TAB or a line break inside a cell would split it into cells and rows of their own on
// reading; a blank keeps the rows and columns where they are. Every other byte is written as
// it stands (Windows-1252).
constexpr std::array<char, 256> WrittenAs = [] {
    std::array<char, 256> Table{};
    for (std::size_t I = 0; I < Table.size(); ++I)
        Table[I] = static_cast<char>(I);
    Table['\t'] = Table['\r'] = Table['\n'] = ' ';
    return Table;
}();

// True when a byte of Word is below 14 (TAB, LF and CR are; cells seldom hold any): the
// borrow of a byte below 14 sets its top bit where the byte's own top bit was clear.
template <class T>
bool HasLowByte(T Word) {
    constexpr T Ones = ~T(0) / 255;
    return ((Word - Ones * 14) & ~Word & Ones * 128) != 0;
}

// sizeof(T) bytes from In to Out, mapped through WrittenAs only when one of them may need it.
template <class T>
void PutWord(char* Out, const char* In) {
    T Word;
    std::memcpy(&Word, In, sizeof Word);
    std::memcpy(Out, &Word, sizeof Word);
    if (HasLowByte(Word)) [[unlikely]]
        for (std::size_t I = 0; I < sizeof Word; ++I)
            Out[I] = WrittenAs[static_cast<unsigned char>(Out[I])];
}

// Cell's bytes at Out, a word at a time: the last word of a cell overlaps the one before
// it rather than reading or writing past the cell (most cells are shorter than 16 bytes,
// and a byte loop or a memcpy call per cell cost more than the copying itself).
[[gnu::always_inline]] inline char* PutCell(char* Out, std::string_view Cell) {
    const char* In = Cell.data();
    const std::size_t N = Cell.size();
    if (N >= 8) {
        for (std::size_t I = 0; I + 8 < N; I += 8)
            PutWord<std::uint64_t>(Out + I, In + I);
        PutWord<std::uint64_t>(Out + N - 8, In + N - 8);
    } else if (N >= 4) {
        PutWord<std::uint32_t>(Out, In);
        PutWord<std::uint32_t>(Out + N - 4, In + N - 4);
    } else if (N > 0) {
        Out[0] = WrittenAs[static_cast<unsigned char>(In[0])];
        Out[N / 2] = WrittenAs[static_cast<unsigned char>(In[N / 2])];
        Out[N - 1] = WrittenAs[static_cast<unsigned char>(In[N - 1])];
    }
    return Out + N;
}

// Nearly every cell is short: a text of at most 15 bytes, whose buffer holds 16 (a string's
// buffer has room for its capacity and the terminating zero, and the capacity is never below
// 15). Such a cell goes out as two machine words, without a branch on its length: the bytes
// of the words past the cell land where the next cell or the row's end is written over them.
constexpr std::size_t ShortCell = 15;
constexpr std::size_t CellWords = 16; // bytes a short cell may write

constexpr std::array<std::uint64_t, ShortCell + 1> KeptBytes(int Word) {
    std::array<std::uint64_t, ShortCell + 1> Masks{};
    for (std::size_t N = 0; N <= ShortCell; ++N) {
        const std::size_t Bytes = N <= 8U * Word ? 0 : std::min<std::size_t>(N - 8U * Word, 8);
        Masks[N] = Bytes == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * Bytes)) - 1;
    }
    return Masks;
}
constexpr auto FirstWordKept = KeptBytes(0);
constexpr auto SecondWordKept = KeptBytes(1);

// Whether every string's buffer holds 16 bytes: the capacity of any string is at least
// that of an empty one.
const bool ShortCellsFit = AnsiString().capacity() >= ShortCell;

// The cells from Cell[0] on, each followed by a TAB, as long as they are short; Out has room
// for Count * (CellWords + 1) bytes and is moved past them. Returns how many were written.
[[gnu::always_inline]] inline std::size_t PutShortCells(char*& Out, const AnsiString* Cell, std::size_t Count) {
    constexpr std::uint64_t Ones = ~std::uint64_t(0) / 255, Tops = Ones * 128;
    char* Put = Out;
    std::size_t I = 0;
    for (; I < Count; ++I) {
        const std::size_t N = Cell[I].size();
        if (N > ShortCell || !ShortCellsFit) [[unlikely]]
            break;
        std::uint64_t Words[2];
        std::memcpy(Words, Cell[I].data(), sizeof Words);
        // The bytes past the cell are taken as 0xFF, which is written as it stands; a byte
        // below 14 (TAB, CR, LF among them) in either word sends the cell through the table.
        const std::uint64_t A = Words[0] | ~FirstWordKept[N], B = Words[1] | ~SecondWordKept[N];
        if ((((A - Ones * 14) & ~A) | ((B - Ones * 14) & ~B)) & Tops) [[unlikely]] {
            auto* Bytes = reinterpret_cast<unsigned char*>(Words);
            for (std::size_t J = 0; J < sizeof Words; ++J)
                Bytes[J] = static_cast<unsigned char>(WrittenAs[Bytes[J]]);
        }
        std::memcpy(Put, Words, sizeof Words);
        Put[N] = '\t';
        Put += N + 1;
    }
    Out = Put;
    return I;
}

// The cells' memory is read faster than it comes: a row some way ahead is asked for.
constexpr int RowsAhead = 12;
void Prefetch(std::span<const AnsiString> Row) {
    const char* const Bytes = reinterpret_cast<const char*>(Row.data());
    for (std::size_t At = 0; At < Row.size_bytes(); At += 64)
        __builtin_prefetch(Bytes + At);
}

// A row source's tag: its line is followed by CR LF in the file's text, as a save writes it
// (those two bytes are the source's gap, which go with the line wherever the grid moves it).
constexpr int LineEndedByCrLf = 1;

bool Blank(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

} // namespace

// The sheet text on its way to the file: rows gather in a buffer that goes to the save
// stream whenever it holds a large piece, so the text is never held whole (a sheet of
// 100,000 rows would take megabytes made, zeroed and faulted in for one save) and each
// write is large. A row is never split between two writes, so the row being built can
// still be taken back.
class TGEX::TSheetOut {
public:
    explicit TSheetOut(TSafeSaveStream& File) : FFile(File), FBuffer(TakeSpare()), FCapacity(Piece) {}
    ~TSheetOut() {
        if (FCapacity == Piece)
            Spare() = std::move(FBuffer);
    }
    TSheetOut(const TSheetOut&) = delete;
    TSheetOut& operator=(const TSheetOut&) = delete;

    // Room for Count more bytes at the end; Advance(Count) keeps what was put there.
    char* Room(std::size_t Count) {
        if (FUsed + Count > FCapacity)
            Grow(FUsed + Count);
        return FBuffer.get() + FUsed;
    }
    void Advance(std::size_t Count) { FUsed += Count; }
    void Put(char C) {
        *Room(1) = C;
        ++FUsed;
    }
    void PutCell(std::string_view Cell) {
        ::PutCell(Room(Cell.size()), Cell);
        FUsed += Cell.size();
    }
    std::size_t Mark() const { return FUsed; }
    std::string_view Since(std::size_t Mark) const { return {FBuffer.get() + Mark, FUsed - Mark}; }
    void TakeBack(std::size_t Mark) { FUsed = Mark; }
    // A row ends here: a full piece goes to the file.
    void RowEnded() {
        if (FUsed >= Piece)
            Flush();
    }
    // Bytes that are whole already (the old lines of an appended file, lines kept from the
    // file read) join the buffer; a piece too large for it goes to the file as it is. A
    // sorted sheet's lines come one by one, and a write for each would cost far more than
    // the copying.
    void PutWhole(std::string_view Bytes) {
        if (FUsed + Bytes.size() > FCapacity)
            Flush();
        if (Bytes.size() >= FCapacity) {
            Write(Bytes);
            return;
        }
        std::memcpy(FBuffer.get() + FUsed, Bytes.data(), Bytes.size());
        FUsed += Bytes.size();
        RowEnded();
    }
    void Flush() {
        Write({FBuffer.get(), FUsed});
        FUsed = 0;
    }

private:
    // Large enough that the writes are few, small enough to stay in the processor's cache.
    static constexpr std::size_t Piece = 1 << 20;

    // The thread's buffer of the last save, kept: a fresh megabyte is mapped anew and its
    // pages faulted in one by one, which cost more than making the text of a large sheet.
    static std::unique_ptr<char[]>& Spare() {
        thread_local std::unique_ptr<char[]> Buffer;
        return Buffer;
    }
    static std::unique_ptr<char[]> TakeSpare() {
        std::unique_ptr<char[]> Buffer = std::move(Spare());
        return Buffer ? std::move(Buffer) : std::unique_ptr<char[]>(new char[Piece]);
    }

    void Grow(std::size_t Need) {
        const std::size_t Capacity = std::max(Need, 2 * FCapacity);
        std::unique_ptr<char[]> Larger(new char[Capacity]);
        std::memcpy(Larger.get(), FBuffer.get(), FUsed);
        FBuffer = std::move(Larger);
        FCapacity = Capacity;
    }
    // The stream keeps the first failure and Commit raises it with its cause, so a failed
    // write only ends the writing here.
    void Write(std::string_view Bytes) {
        while (!FFailed && !Bytes.empty()) {
            const auto Chunk = static_cast<std::int32_t>(std::min<std::size_t>(Bytes.size(), 1 << 30));
            FFailed = FFile.Write(Bytes.data(), Chunk) != Chunk;
            Bytes.remove_prefix(static_cast<std::size_t>(Chunk));
        }
    }

    TSafeSaveStream& FFile;
    std::unique_ptr<char[]> FBuffer; // not zeroed: every byte kept is written first
    std::size_t FCapacity;
    std::size_t FUsed = 0;
    bool FFailed = false;
};

void TGEX::PutSheetRows(TSheetOut& Out, int Col1, int Lin1, int Col2, int Lin2, int ColChave, bool Exibido) {
    // A row of held cells no key column can stop: the short cells copied in place; before a
    // long one, the row so far is kept and room made for that cell and the rest.
    const auto PutHeldRow = [&Out, Col1, Col2](std::span<const AnsiString> Row) {
        const auto Cells = static_cast<std::size_t>(Col2 - Col1 + 1);
        const AnsiString* Cell = Row.data() + Col1;
        // Room for the cells I.. were they all short, each with a TAB, and the row's end.
        const auto Rest = [Cells](std::size_t I) { return (Cells - I) * (CellWords + 1) + 1; };
        char* Start = Out.Room(Rest(0));
        char* Put = Start;
        for (std::size_t I = PutShortCells(Put, Cell, Cells); I < Cells; I += 1 + PutShortCells(Put, Cell + I + 1, Cells - I - 1)) {
            Out.Advance(static_cast<std::size_t>(Put - Start));
            Start = Put = Out.Room(Cell[I].size() + Rest(I));
            Put = ::PutCell(Put, Cell[I]);
            *Put++ = '\t';
        }
        // The last TAB is the row's end.
        Put[-1] = '\r';
        *Put++ = '\n';
        Out.Advance(static_cast<std::size_t>(Put - Start));
        Out.RowEnded();
    };
    // A row no key column can stop (Text(Col) gives a cell's text): measured, then copied in
    // place.
    const auto PutRow = [&Out, Col1, Col2](auto Text) {
        std::size_t Length = static_cast<std::size_t>(Col2 - Col1) + 2;
        for (int Col = Col1; Col <= Col2; ++Col)
            Length += Text(Col).size();
        char* Put = ::PutCell(Out.Room(Length), Text(Col1));
        for (int Col = Col1 + 1; Col <= Col2; ++Col) {
            *Put++ = '\t';
            Put = ::PutCell(Put, Text(Col));
        }
        *Put++ = '\r';
        *Put = '\n';
        Out.Advance(Length);
        Out.RowEnded();
    };
    // A row that still holds what its line of the last sheet read held (its row source) goes
    // out as that line. A run of such lines that lay one after the other in the file, each
    // ended there by CR LF, is written in one piece straight from the file's text, which the
    // grid keeps (and this save holds on to while it writes).
    const std::shared_ptr<const char> Source = Col1 == 0 ? RowSourceText() : nullptr;
    const auto PutSourceLine = [&](const TRowSource& Line) {
        // The empty cells after the line's are written as their TABs.
        const auto Tabs = static_cast<std::size_t>(Col2 + 1 - Line.Cols);
        char* Put = Out.Room(Line.Bytes.size() + Tabs + 2);
        std::memcpy(Put, Line.Bytes.data(), Line.Bytes.size());
        std::memset(Put + Line.Bytes.size(), '\t', Tabs);
        std::memcpy(Put + Line.Bytes.size() + Tabs, "\r\n", 2);
        Out.Advance(Line.Bytes.size() + Tabs + 2);
        Out.RowEnded();
    };
    AnsiString Shown;
    for (int Lin = Lin1; Lin <= Lin2; ++Lin) {
        const bool RowInside = Lin >= 0 && Lin < RowCount();
        const bool Plain = RowInside && !Exibido && (ColChave < Col1 || ColChave > Col2) && Col1 >= 0 &&
                           Col2 < ColCount() && Col1 <= Col2;
        if (Plain && Source) {
            // The rows from here on whose lines went on one after another in the file.
            const auto PutLines = [&Out](std::string_view Lines) { Out.PutWhole(Lines); };
            if (const int N = ForEachRowSourceRun(Lin, std::min(Lin2, RowCount() - 1), Col2 + 1, LineEndedByCrLf, 2, PutLines);
                N > 0) {
                Lin += N - 1;
                continue;
            }
            if (const auto Line = RowSource(Lin); Line && Col2 + 1 >= Line->Cols) {
                PutSourceLine(*Line);
                continue;
            }
        }
        // Display texts raise OnTexto, which may write cells: then every text is read afresh.
        const std::span<const AnsiString> Near =
            RowInside && !Exibido ? RowStrings(Lin) : std::span<const AnsiString>();
        const auto Held = [&](int Col) {
            return static_cast<std::size_t>(Col) < Near.size() ? std::string_view(Near[static_cast<std::size_t>(Col)])
                                                                : std::string_view(CellString(Col, Lin));
        };
        if (Plain) {
            if (Near.size() > static_cast<std::size_t>(Col2)) {
                if (Lin + RowsAhead <= Lin2 && Lin + RowsAhead < RowCount())
                    Prefetch(RowStrings(Lin + RowsAhead));
                PutHeldRow(Near);
            } else
                PutRow(Held);
            continue;
        }
        const std::size_t RowStart = Out.Mark();
        bool Stop = false;
        for (int Col = Col1; Col <= Col2; ++Col) {
            std::string_view Cell;
            if (RowInside && Col >= 0 && Col < ColCount())
                Cell = Held(Col);
            if (Exibido) {
                Shown = DisplayText(Col, Lin, AnsiString(Cell));
                Cell = Shown;
            }
            if (Col == ColChave && Blank(Cell)) {
                Stop = true;
                break;
            }
            if (Col != Col1)
                Out.Put('\t');
            Out.PutCell(Cell);
        }
        // At a stop row the cells before the key are written only when they are not blank.
        if (Stop && Blank(Out.Since(RowStart))) {
            Out.TakeBack(RowStart);
            break;
        }
        Out.Put('\r');
        Out.Put('\n');
        if (Stop)
            break;
        Out.RowEnded();
    }
}

void TGEX::SaveSheetFile(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                         bool Exibido, bool Acrescenta) {
    AnsiString Old;
    if (Acrescenta && FileExists(Arquivo)) {
        Old = ReadSheetFile(Arquivo);
        // The new lines start on a line of their own even after a last line left unended.
        if (!Old.empty() && Old.back() != '\n' && Old.back() != '\r')
            Old += "\r\n";
    }
    // The file's own failures are input/output errors; what the owner's OnTexto raises while
    // the rows are built passes as it is (the unfinished temporary file goes with the stream).
    const auto FileStep = [&Arquivo](auto Step) {
        try {
            Step();
        } catch (const Exception& E) {
            const auto* Stream = dynamic_cast<const EStreamError*>(&E);
            const std::uint32_t Code = Stream && Stream->ErrorCode ? Stream->ErrorCode : GetLastError();
            Fail(FalhaNoArquivo("gravar", Arquivo, Code != 0 ? Code : 29), Code != 0 ? static_cast<int>(Code) : 101);
        }
    };
    std::optional<TSafeSaveStream> File;
    FileStep([&] { File.emplace(Arquivo); });
    TSheetOut Out(*File);
    Out.PutWhole(Old);
    PutSheetRows(Out, Col1, Lin1, Col2, Lin2, ColChave, Exibido);
    Out.Flush();
    FileStep([&] { File->Commit(); });
}

void TGEX::GravaArquivo(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                        bool Acrescenta) {
    SaveSheetFile(Arquivo, Col1, Lin1, Col2, Lin2, ColChave, false, Acrescenta);
}

void TGEX::GravaArquivo2(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                         bool Acrescenta) {
    SaveSheetFile(Arquivo, Col1, Lin1, Col2, Lin2, ColChave, true, Acrescenta);
}

// A sheet line on its way into a row: its pieces go to the row a block at a time, never all
// of them at once, and a run of empty pieces (a line of millions of TABs) clears what the
// row holds there without a piece made for each.
namespace {
class TSheetRowIn {
public:
    explicit TSheetRowIn(TGEX& Grid) : FGrid(Grid) { FPieces.reserve(Block); }

    void Put(int Col, int Lin, std::string_view Line) {
        FCol = Col;
        FLin = Lin;
        FPieces.clear();
        std::size_t Pos = 0;
        for (;;) {
            if (Pos < Line.size() && Line[Pos] == '\t') {
                // Each TAB of a run ends an empty piece.
                std::size_t End = Line.find_first_not_of('\t', Pos);
                if (End == std::string_view::npos)
                    End = Line.size();
                Empty(static_cast<int>(End - Pos));
                Pos = End;
                continue;
            }
            const std::size_t Tab = Line.find('\t', Pos);
            Piece(Line.substr(Pos, Tab == std::string_view::npos ? std::string_view::npos : Tab - Pos));
            if (Tab == std::string_view::npos)
                break;
            Pos = Tab + 1;
        }
        Flush();
    }

private:
    static constexpr std::size_t Block = 1024;
    static constexpr int LongRun = 64;

    void Piece(std::string_view Text) {
        FPieces.push_back(Text);
        if (FPieces.size() == Block)
            Flush();
    }
    void Empty(int Count) {
        if (Count < LongRun) {
            for (int I = 0; I < Count; ++I)
                Piece({});
            return;
        }
        Flush();
        FGrid.ClearRowCells(FCol, FCol + Count - 1, FLin);
        FCol += Count;
    }
    void Flush() {
        if (FPieces.empty())
            return;
        FGrid.SetRowCells(FCol, FLin, FPieces);
        FCol += static_cast<int>(FPieces.size());
        FPieces.clear();
    }

    TGEX& FGrid;
    std::vector<std::string_view> FPieces;
    int FCol = 0, FLin = 0;
};
} // namespace

void TGEX::LeArquivo(const AnsiString& Arquivo) { LeArquivoXY(Arquivo, 0, 0); }

void TGEX::LeArquivoXY(const AnsiString& Arquivo, int X, int Y) {
    if (!FileExists(Arquivo))
        return;
    const auto Text = std::make_shared<const AnsiString>(ReadSheetFile(Arquivo));
    const AnsiString& Bytes = *Text;
    // Checked before the first cell is stored: every row and column must have a number.
    const long long Lines = SheetText::LineEnds(Bytes) + 1;
    if (X < 0 || Y < 0 || Y + Lines > INT_MAX || X + static_cast<long long>(Bytes.size()) > INT_MAX)
        Fail("A planilha "_a + Arquivo + " não cabe na grade a partir da célula "_a + std::to_string(X) + ", " +
                 std::to_string(Y) + ".",
             ErrorNotEnoughMemory);
    // Room for the rows a sheet of real lines brings; a file of bare line ends gets no more
    // than a byte or two of room per byte of the file (the rows grow as they are filled).
    ReserveCellRows(static_cast<int>(Y + std::min<long long>(Lines, static_cast<long long>(Bytes.size() / 16) + 1)));
    int Lin = Y;
    TSheetRowIn Row(*this);
    // Rows read from column 0 remember their lines (row sources), which a save of the same
    // cells writes again as they are.
    if (X == 0)
        KeepRowSourceText(Text);
    SheetText::ForEachLine(Bytes, [&](std::string_view Line) {
        // An empty line is one empty piece: nothing to store where the grid holds no text.
        if (!Line.empty() || !CellString(X, Lin).empty()) {
            Row.Put(X, Lin, Line);
            if (X == 0) {
                const std::size_t End = static_cast<std::size_t>(Line.data() - Bytes.data()) + Line.size();
                const bool CrLf = Bytes.size() - End >= 2 && Bytes[End] == '\r' && Bytes[End + 1] == '\n';
                SetRowSource(Lin, Line, 1 + static_cast<int>(std::count(Line.begin(), Line.end(), '\t')),
                             CrLf ? LineEndedByCrLf : 0, CrLf ? 2 : 0);
            }
        }
        ++Lin;
        return true;
    });
}
