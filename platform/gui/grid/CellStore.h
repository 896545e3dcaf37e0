// TCellStore: the string grid's texts. Cells near the origin are held row by row, a row's
// texts side by side in one block, so reading a sheet row after row walks memory in order
// and whole rows move without a lookup per cell; a text at a far coordinate (a sheet read
// from a huge offset) takes one entry of a map instead of reserving everything before it.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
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
    // Cells Col, Col + 1, ... of Row take Texts, as Set would one by one, with the row's room
    // made once; calls Changed(Col) for every cell whose text changed.
    template <class F>
    void SetRow(int Col, int Row, std::span<const std::string_view> Texts, F Changed);
    // Cells Col1..Col2 of Row become empty, as Set with empty texts would leave them; calls
    // Changed(Col) for every cell that held a text. It costs what the row holds there, not the
    // width of the range (a sheet line of millions of TABs clears millions of cells).
    template <class F>
    void ClearRow(int Col1, int Col2, int Row, F Changed);
    // Room for Rows rows near the origin, so a sheet read row after row never moves them.
    void ReserveRows(std::size_t Rows) {
        FRows.reserve(std::min<std::size_t>(Rows, NearRows));
    }
    // Rows First, First + 1, ... take the texts of columns 0..Cols-1 of the rows Order names,
    // each named at most once; the other columns stay. False, and nothing moved, when a row
    // or column lies in the far part (the caller moves cell by cell then).
    bool PermuteRows(int First, std::span<const int> Order, int Cols);

    // A row's source: the piece of a text that its owner made the row's cells from (a line of
    // a file read into it), and how many cells from column 0 came from it. The store keeps the
    // text (one at a time) and drops a row's source as soon as any text of the row changes,
    // so a source found says the row holds exactly what it was made from, and nothing past
    // those cells. The owner decides what the piece, the gap after it (a line's end) and its
    // Tag mean; the store only copies them.
    struct TRowSource {
        std::string_view Bytes;
        int Cols;
        int Tag;
    };
    // The text the sources are pieces of; every row's source is dropped.
    void KeepSourceText(std::shared_ptr<const AnsiString> Text);
    // The kept text from its first byte (held as long as a copy of this is), and its bytes.
    const std::shared_ptr<const char>& SourceText() const { return FSourceText; }
    std::string_view SourceBytes() const { return {FSourceText.get(), FSourceSize}; }
    // Row's source is Bytes (a piece of the kept text) for its cells 0..Cols-1, followed in
    // the text by Gap bytes that go with it. False, and no source, when the row holds a text
    // past those cells, Bytes and its gap are not a piece of the kept text, or Tag or Gap do
    // not fit in 16 bits.
    bool SetRowSource(int Row, std::string_view Bytes, int Cols, int Tag = 0, std::size_t Gap = 0);
    // How many rows from Row on, up to Last, have sources of Cols cells and tag Tag that lie
    // one after another in the kept text, each Gap bytes after the one before; Bytes is then
    // the text from the first one's start to the last one's end and the Gap after it (which
    // the caller's tag says is there).
    int SourceRun(int Row, int Last, int Cols, int Tag, std::size_t Gap, std::string_view& Bytes) const;
    // The same for every run from Row on: Put(Bytes) for each run of such rows, as long as the
    // rows have such sources; returns how many rows the runs hold. Rows some way ahead are
    // asked for from memory meanwhile (their pieces, or their texts when they have none).
    template <class F>
    int ForEachSourceRun(int Row, int Last, int Cols, int Tag, std::size_t Gap, F Put) const;
    std::optional<TRowSource> RowSource(int Row) const {
        const auto R = static_cast<std::size_t>(Row);
        if (Row < 0 || R >= FSources.size() || FSources[R].Cols < 0)
            return std::nullopt;
        const TSource& S = FSources[R];
        return TRowSource{std::string_view(FSourceText.get() + S.Offset, S.Length), S.Cols, S.Tag};
    }

private:
    struct TSource {
        std::uint32_t Offset = 0, Length = 0;
        std::int32_t Cols = -1; // -1: none
        std::int16_t Tag = 0;
        std::uint16_t Gap = 0;
    };
    void DropSource(int Row) {
        if (const auto R = static_cast<std::size_t>(Row); Row >= 0 && R < FSources.size())
            FSources[R].Cols = -1;
    }
    bool MoveWholeRows(int First, std::span<const int> Order, std::size_t Width);
    void LaySourcesInRowOrder();
    static const AnsiString& Empty() {
        static const AnsiString None;
        return None;
    }
    // Rows whose pieces follow each other in the text in runs shorter than this on average
    // are laid out again after a move (a sort's).
    static constexpr std::size_t ScatteredRun = 64;
    static constexpr int NearRows = 1 << 22;
    static constexpr int NearCols = 1 << 10;
    // Negative coordinates are near too: they lie past every row and read empty.
    static bool Near(int Col, int Row) { return Col < NearCols && Row < NearRows; }
    static std::uint64_t Key(int Col, int Row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Row)) << 32) | static_cast<std::uint32_t>(Col);
    }
    std::vector<std::vector<AnsiString>> FRows;
    std::unordered_map<std::uint64_t, AnsiString> FFar;
    std::shared_ptr<const char> FSourceText;
    std::size_t FSourceSize = 0;
    std::vector<TSource> FSources; // by row, as far as any row has one
};

template <class F>
int TCellStore::ForEachSourceRun(int Row, int Last, int Cols, int Tag, std::size_t Gap, F Put) const {
    if (Row < 0 || Last < Row || !FSourceText)
        return 0;
    constexpr std::size_t Ahead = 12;
    const char* const Text = FSourceText.get();
    const std::uint64_t Size = FSourceSize;
    const std::size_t First = static_cast<std::size_t>(Row);
    const std::size_t End = std::min(static_cast<std::size_t>(Last) + 1, FSources.size());
    std::uint64_t Start = 0, Next = 0; // the open run's bytes; none while Next is 0
    std::size_t R = First;
    for (; R < End; ++R) {
        const TSource& S = FSources[R];
        const std::uint64_t Ends = std::uint64_t(S.Offset) + S.Length + Gap;
        if (S.Cols != Cols || S.Tag != Tag || Ends > Size)
            break;
        if (R + Ahead < End) {
            // A row ahead without a source (an edited one) is written from its texts.
            if (const TSource& A = FSources[R + Ahead]; A.Cols >= 0) {
                __builtin_prefetch(Text + A.Offset);
                __builtin_prefetch(Text + A.Offset + A.Length);
            } else if (R + Ahead < FRows.size()) {
                const auto* Texts = reinterpret_cast<const char*>(FRows[R + Ahead].data());
                for (std::size_t At = 0; At < FRows[R + Ahead].size() * sizeof(AnsiString); At += 64)
                    __builtin_prefetch(Texts + At);
            }
        }
        if (Next != 0 && S.Offset != Next) {
            Put(std::string_view(Text + Start, Next - Start));
            Next = 0;
        }
        if (Next == 0)
            Start = S.Offset;
        Next = Ends;
    }
    if (Next != 0)
        Put(std::string_view(Text + Start, Next - Start));
    return static_cast<int>(R - First);
}

template <class F>
void TCellStore::SetRow(int Col, int Row, std::span<const std::string_view> Texts, F Changed) {
    const auto N = static_cast<int>(Texts.size());
    if (Col < 0 || Row < 0 || !Near(Col + N - 1, Row)) {
        for (int I = 0; I < N; ++I)
            if (Set(Col + I, Row, AnsiString(Texts[static_cast<std::size_t>(I)])))
                Changed(Col + I);
        return;
    }
    // The row grows to its last text that is not empty: an empty text past its end leaves
    // it as it is, as Set does.
    int Last = N - 1;
    while (Last >= 0 && Texts[static_cast<std::size_t>(Last)].empty())
        --Last;
    const auto R = static_cast<std::size_t>(Row);
    if (Last >= 0) {
        if (R >= FRows.size())
            FRows.resize(R + 1);
        auto& Line = FRows[R];
        const auto Need = static_cast<std::size_t>(Col + Last + 1);
        if (Line.size() < Need)
            Line.resize(Need);
    }
    if (R >= FRows.size())
        return;
    auto& Line = FRows[R];
    for (int I = 0; I < N; ++I) {
        const auto C = static_cast<std::size_t>(Col + I);
        if (C >= Line.size())
            break;
        AnsiString& Text = Line[C];
        const std::string_view Value = Texts[static_cast<std::size_t>(I)];
        if (Text == Value)
            continue;
        Text.assign(Value);
        DropSource(Row);
        Changed(Col + I);
    }
}

template <class F>
void TCellStore::ClearRow(int Col1, int Col2, int Row, F Changed) {
    Col1 = std::max(Col1, 0);
    if (Row < 0 || Col2 < Col1)
        return;
    const auto R = static_cast<std::size_t>(Row);
    if (Row < NearRows && R < FRows.size()) {
        auto& Line = FRows[R];
        const auto Last = std::min<long long>(Col2, static_cast<long long>(Line.size()) - 1);
        for (long long C = Col1; C <= Last; ++C)
            if (AnsiString& Text = Line[static_cast<std::size_t>(C)]; !Text.empty()) {
                Text.clear();
                DropSource(Row);
                Changed(static_cast<int>(C));
            }
    }
    // The far part: whichever is fewer, the far cells held or the columns of the range.
    const int FarFirst = Row < NearRows ? std::max(Col1, NearCols) : Col1;
    if (FFar.empty() || FarFirst > Col2)
        return;
    if (static_cast<long long>(FFar.size()) < static_cast<long long>(Col2) - FarFirst + 1) {
        for (auto It = FFar.begin(); It != FFar.end();) {
            const auto C = static_cast<int>(static_cast<std::uint32_t>(It->first));
            if (static_cast<int>(It->first >> 32) == Row && C >= FarFirst && C <= Col2) {
                It = FFar.erase(It);
                DropSource(Row);
                Changed(C);
            } else {
                ++It;
            }
        }
        return;
    }
    for (long long C = FarFirst; C <= Col2; ++C)
        if (FFar.erase(Key(static_cast<int>(C), Row)) != 0) {
            DropSource(Row);
            Changed(static_cast<int>(C));
        }
}
