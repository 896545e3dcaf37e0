// TCellStore: rows of texts near the origin, a map for the far cells.
#include "platform/gui/grid/CellStore.h"

#include <algorithm>
#include <cstring>

bool TCellStore::Set(int Col, int Row, const AnsiString& Value) {
    if (!Near(Col, Row)) {
        const auto It = FFar.find(Key(Col, Row));
        if (It == FFar.end() ? Value.empty() : It->second == Value)
            return false;
        if (Value.empty())
            FFar.erase(It);
        else
            FFar[Key(Col, Row)] = Value;
        DropSource(Row);
        return true;
    }
    const auto R = static_cast<std::size_t>(Row), C = static_cast<std::size_t>(Col);
    if (R >= FRows.size() || C >= FRows[R].size()) {
        if (Value.empty())
            return false;
        if (R >= FRows.size())
            FRows.resize(R + 1);
        // A row is mostly filled from its first cell on: room for a few at once spares the
        // growing steps of every row of a sheet being read.
        auto& Line = FRows[R];
        if (Line.capacity() < C + 1)
            Line.reserve(std::max<std::size_t>({C + 1, 2 * Line.capacity(), 8}));
        Line.resize(C + 1);
    }
    AnsiString& Text = FRows[R][C];
    if (Text == Value)
        return false;
    Text = Value;
    DropSource(Row);
    return true;
}

// The usual case, a sort: Order names every row First.. once and no row holds a text past
// the moved columns. Then the rows themselves trade places, without a text moved.
bool TCellStore::MoveWholeRows(int First, std::span<const int> Order, std::size_t Width) {
    const auto Start = static_cast<std::size_t>(First), N = Order.size();
    std::vector<bool> Named(N);
    for (const int Row : Order) {
        const auto R = static_cast<std::size_t>(Row);
        if (R < Start || R - Start >= N || Named[R - Start] || (R < FRows.size() && FRows[R].size() > Width))
            return false;
        Named[R - Start] = true;
    }
    if (FRows.size() < Start + N)
        FRows.resize(Start + N);
    std::vector<std::vector<AnsiString>> Moved(N);
    for (std::size_t I = 0; I < N; ++I)
        Moved[I] = std::move(FRows[static_cast<std::size_t>(Order[I])]);
    std::move(Moved.begin(), Moved.end(), FRows.begin() + static_cast<std::ptrdiff_t>(Start));
    // A row's source goes with the row, which moves whole; the far cells stay where they
    // are, so with any far cell about, a moved row may land beside one: no source then.
    if (FSources.size() > Start) {
        FSources.resize(std::max(FSources.size(), Start + N));
        std::vector<TSource> Sources(N);
        std::size_t Pieces = 0, Breaks = 0;
        std::uint64_t Next = 0;
        for (std::size_t I = 0; I < N; ++I)
            if (const auto R = static_cast<std::size_t>(Order[I]); FFar.empty() && R < FSources.size()) {
                const TSource& S = Sources[I] = FSources[R];
                if (S.Cols >= 0) {
                    ++Pieces;
                    Breaks += S.Offset != Next;
                    Next = std::uint64_t(S.Offset) + S.Length + S.Gap;
                }
            }
        std::copy(Sources.begin(), Sources.end(), FSources.begin() + static_cast<std::ptrdiff_t>(Start));
        // The moved rows' pieces scattered (a sort's): maybe the whole text's are.
        if (Breaks > Pieces / ScatteredRun)
            LaySourcesInRowOrder();
    }
    return true;
}

// After a sort the rows' pieces lie all over the kept text, and a save would gather them
// one by one into its buffer, which costs twice the write itself. Copying them once into a
// new text in row order, each with its gap, costs about one such gather and lets every save
// of the sorted rows write the text straight as it does for a sheet just read. Rows shifted
// by an insertion or a deletion keep their long runs (few breaks) and are left as they are.
void TCellStore::LaySourcesInRowOrder() {
    std::size_t Pieces = 0, Breaks = 0, Size = 0;
    std::uint64_t Next = 0;
    for (const TSource& S : FSources)
        if (S.Cols >= 0) {
            ++Pieces;
            Breaks += S.Offset != Next;
            Next = std::uint64_t(S.Offset) + S.Length + S.Gap;
            Size += S.Length + S.Gap;
        }
    // Pieces that overlap (the owner's choice) could add up past what an offset holds.
    if (Breaks <= Pieces / ScatteredRun || Size > UINT32_MAX)
        return;
    // Not zeroed: every byte is copied over.
    std::shared_ptr<char[]> Text = std::make_shared_for_overwrite<char[]>(Size);
    const char* const From = FSourceText.get();
    char* const To = Text.get();
    constexpr std::size_t Ahead = 16;
    std::size_t At = 0;
    for (std::size_t R = 0, End = FSources.size(); R < End; ++R) {
        if (R + Ahead < End)
            if (const TSource& A = FSources[R + Ahead]; A.Cols >= 0 && A.Length + A.Gap > 0) {
                __builtin_prefetch(From + A.Offset);
                __builtin_prefetch(From + A.Offset + A.Length + A.Gap - 1);
            }
        TSource& S = FSources[R];
        if (S.Cols < 0)
            continue;
        const std::size_t Bytes = std::size_t(S.Length) + S.Gap;
        std::memcpy(To + At, From + S.Offset, Bytes);
        S.Offset = static_cast<std::uint32_t>(At);
        At += Bytes;
    }
    FSourceText = std::shared_ptr<const char>(std::move(Text), To);
    FSourceSize = Size;
}

bool TCellStore::PermuteRows(int First, std::span<const int> Order, int Cols) {
    if (Cols > NearCols || First < 0 || First + static_cast<long long>(Order.size()) > NearRows)
        return false;
    if (std::any_of(Order.begin(), Order.end(), [](int R) { return R < 0 || R >= NearRows; }))
        return false;
    const auto Width = static_cast<std::size_t>(Cols);
    if (MoveWholeRows(First, Order, Width))
        return true;
    // Columns moved apart from the rest of their rows: the rows are no longer what they were
    // made from.
    for (std::size_t I = 0; I < Order.size(); ++I) {
        DropSource(Order[I]);
        DropSource(First + static_cast<int>(I));
    }
    auto LineOf = [&](int Row) -> std::vector<AnsiString>& {
        const auto R = static_cast<std::size_t>(Row);
        if (R >= FRows.size())
            FRows.resize(R + 1);
        return FRows[R];
    };
    std::vector<AnsiString> Moved(Order.size() * Width);
    for (std::size_t I = 0; I < Order.size(); ++I) {
        auto& Line = LineOf(Order[I]);
        const std::size_t N = std::min(Width, Line.size());
        for (std::size_t C = 0; C < N; ++C) {
            Moved[I * Width + C] = std::move(Line[C]);
            Line[C].clear();
        }
    }
    for (std::size_t I = 0; I < Order.size(); ++I) {
        auto& Line = LineOf(First + static_cast<int>(I));
        const auto From = Moved.begin() + static_cast<std::ptrdiff_t>(I * Width);
        // Trailing empty texts need no room in the row.
        std::size_t N = Width;
        while (N > 0 && From[static_cast<std::ptrdiff_t>(N - 1)].empty())
            --N;
        if (Line.size() < N)
            Line.resize(N);
        const std::size_t Keep = std::min(Width, Line.size());
        std::move(From, From + static_cast<std::ptrdiff_t>(N), Line.begin());
        for (std::size_t C = N; C < Keep; ++C)
            Line[C].clear();
    }
    return true;
}

void TCellStore::KeepSourceText(std::shared_ptr<const AnsiString> Text) {
    FSourceSize = Text ? Text->size() : 0;
    FSourceText = Text ? std::shared_ptr<const char>(Text, Text->data()) : nullptr;
    FSources.clear();
}

bool TCellStore::SetRowSource(int Row, std::string_view Bytes, int Cols, int Tag, std::size_t Gap) {
    DropSource(Row);
    if (!FSourceText || Row < 0 || Row >= NearRows || Cols < 0 || !FFar.empty() || Tag < INT16_MIN ||
        Tag > INT16_MAX || Gap > UINT16_MAX)
        return false;
    const auto Start = reinterpret_cast<std::uintptr_t>(FSourceText.get());
    const auto At = reinterpret_cast<std::uintptr_t>(Bytes.data());
    if (At < Start || At - Start > FSourceSize || Bytes.size() + Gap > FSourceSize - (At - Start) ||
        FSourceSize > UINT32_MAX)
        return false;
    const auto R = static_cast<std::size_t>(Row);
    if (R < FRows.size() && FRows[R].size() > static_cast<std::size_t>(Cols) &&
        std::any_of(FRows[R].begin() + Cols, FRows[R].end(), [](const AnsiString& T) { return !T.empty(); }))
        return false;
    if (FSources.size() <= R)
        FSources.resize(R + 1);
    FSources[R] = {static_cast<std::uint32_t>(At - Start), static_cast<std::uint32_t>(Bytes.size()), Cols,
                   static_cast<std::int16_t>(Tag), static_cast<std::uint16_t>(Gap)};
    return true;
}

int TCellStore::SourceRun(int Row, int Last, int Cols, int Tag, std::size_t Gap, std::string_view& Bytes) const {
    Bytes = {};
    if (Row < 0 || Last < Row || !FSourceText)
        return 0;
    const auto First = static_cast<std::size_t>(Row);
    const std::size_t End = std::min(static_cast<std::size_t>(Last) + 1, FSources.size());
    std::size_t R = First;
    std::uint64_t Next = 0; // where the next row's source must start
    for (; R < End; ++R) {
        const TSource& S = FSources[R];
        if (S.Cols != Cols || S.Tag != Tag || (R > First && S.Offset != Next))
            break;
        Next = std::uint64_t(S.Offset) + S.Length + Gap;
    }
    if (R == First || Next > FSourceSize)
        return 0;
    Bytes = std::string_view(FSourceText.get() + FSources[First].Offset, Next - FSources[First].Offset);
    return static_cast<int>(R - First);
}
