// TCellStore: rows of texts near the origin, a map for the far cells.
#include "platform/gui/grid/CellStore.h"

#include <algorithm>

bool TCellStore::Set(int Col, int Row, const AnsiString& Value) {
    if (!Near(Col, Row)) {
        const auto It = FFar.find(Key(Col, Row));
        if (It == FFar.end() ? Value.empty() : It->second == Value)
            return false;
        if (Value.empty())
            FFar.erase(It);
        else
            FFar[Key(Col, Row)] = Value;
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
    return true;
}

bool TCellStore::PermuteRows(int First, std::span<const int> Order, int Cols) {
    if (Cols > NearCols || First < 0 || First + static_cast<long long>(Order.size()) > NearRows)
        return false;
    if (std::any_of(Order.begin(), Order.end(), [](int R) { return R < 0 || R >= NearRows; }))
        return false;
    const auto Width = static_cast<std::size_t>(Cols);
    if (MoveWholeRows(First, Order, Width))
        return true;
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
