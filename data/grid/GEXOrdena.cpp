// TGEX's sorting: whole rows reordered by the texts of one or several columns, by date or by
// number; the title rows stay in place. Every sort is stable: rows of equal keys keep their
// order, which is the order the multi-column insertion sort always gave.
#include "data/grid/GEX.h"

#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t KeyLength = 60; // the sort tables hold keys of 60 characters

// The value of a cell for the numeric sorts: no blanks, no first "%", no first "R$".
double NumberOf(const AnsiString& Cell) {
    AnsiString Text = Trim(Cell);
    std::erase(Text, ' ');
    if (const std::size_t At = Text.find('%'); At != AnsiString::npos)
        Text.erase(At, 1);
    if (const std::size_t At = Text.find("R$"); At != AnsiString::npos)
        Text.erase(At, 2);
    return TextoParaNumero(Text);
}

double DateOf(const AnsiString& Cell) { return TextoParaDataHora(Trim(Cell)); }

} // namespace

// Rows First.. take the texts of the rows Order names (absolute row numbers), every column.
void TGEX::PermuteRows(int First, const std::vector<int>& Order) { MoveRowTexts(First, Order, ColCount()); }

template <class TKeyOf, class TLess>
void TGEX::SortRows(int First, int Last, TKeyOf KeyOf, TLess Before) {
    if (Last - First < 1)
        return;
    using TValue = decltype(KeyOf(First));
    std::vector<std::pair<TValue, int>> Keys;
    Keys.reserve(static_cast<std::size_t>(Last - First + 1));
    for (int R = First; R <= Last; ++R)
        Keys.emplace_back(KeyOf(R), R);
    std::stable_sort(Keys.begin(), Keys.end(), [&](const auto& A, const auto& B) { return Before(A.first, B.first); });
    std::vector<int> Order;
    Order.reserve(Keys.size());
    for (const auto& K : Keys)
        Order.push_back(K.second);
    PermuteRows(First, Order);
}

void TGEX::ordena(int Col) {
    SortRows(FixedRows(), RowCount() - 1, [&](int R) { return Cells(Col, R); },
             [](const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B) < 0; });
}

namespace {

// Each key as the sort table held it: cut at 60 characters first, then trimmed and
// upper-cased, in Out (room for KeyLength bytes).
std::string_view SortKey(std::string_view Cell, char* Out) {
    Cell = Cell.substr(0, KeyLength);
    while (!Cell.empty() && static_cast<unsigned char>(Cell.front()) <= ' ')
        Cell.remove_prefix(1);
    while (!Cell.empty() && static_cast<unsigned char>(Cell.back()) <= ' ')
        Cell.remove_suffix(1);
    for (std::size_t I = 0; I < Cell.size(); ++I)
        Out[I] = AnsiUpperChar(Cell[I]);
    return {Out, Cell.size()};
}

struct TKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
};

// The rank of every row's key in one column among the column's distinct keys (equal keys,
// equal ranks; a key before another in byte order, a smaller rank). A sheet's sort columns
// hold few distinct texts, so each key is made and looked up once and the sort itself
// compares integers.
std::vector<std::uint32_t> KeyRanks(const TGEX& Grid, int Col, int First, std::size_t Count) {
    std::unordered_map<std::string, std::uint32_t, TKeyHash, std::equal_to<>> Ids;
    std::vector<std::uint32_t> Id(Count);
    char Buffer[KeyLength];
    for (std::size_t I = 0; I < Count; ++I) {
        const std::string_view Key = SortKey(Grid.CellString(Col, First + static_cast<int>(I)), Buffer);
        auto Found = Ids.find(Key);
        if (Found == Ids.end())
            Found = Ids.emplace(std::string(Key), static_cast<std::uint32_t>(Ids.size())).first;
        Id[I] = Found->second;
    }
    std::vector<const std::pair<const std::string, std::uint32_t>*> Distinct;
    Distinct.reserve(Ids.size());
    for (const auto& Entry : Ids)
        Distinct.push_back(&Entry);
    std::sort(Distinct.begin(), Distinct.end(), [](auto* A, auto* B) { return A->first < B->first; });
    std::vector<std::uint32_t> RankOf(Distinct.size());
    for (std::size_t R = 0; R < Distinct.size(); ++R)
        RankOf[Distinct[R]->second] = static_cast<std::uint32_t>(R);
    for (std::uint32_t& V : Id)
        V = RankOf[V];
    return Id;
}

int BitsFor(std::size_t Values) { return static_cast<int>(std::bit_width(Values > 0 ? Values - 1 : 0)); }

// Rows 0..Count-1 in the order of their ranks, column by column, equal rows in their order.
std::vector<int> OrderByRanks(const std::vector<std::vector<std::uint32_t>>& Ranks, std::size_t Count) {
    int Bits = BitsFor(Count);
    std::vector<int> Width;
    for (const auto& Column : Ranks) {
        const std::uint32_t Top = Column.empty() ? 0 : *std::max_element(Column.begin(), Column.end());
        Width.push_back(BitsFor(static_cast<std::size_t>(Top) + 1));
        Bits += Width.back();
    }
    std::vector<int> Rows(Count);
    if (Bits <= 64) {
        // The ranks and then the row number side by side in one word: a plain sort of the
        // words is the stable sort of the rows.
        std::vector<std::uint64_t> Words(Count);
        for (std::size_t I = 0; I < Count; ++I) {
            std::uint64_t W = 0;
            for (std::size_t K = 0; K < Ranks.size(); ++K)
                W = (W << Width[K]) | Ranks[K][I];
            Words[I] = (W << BitsFor(Count)) | I;
        }
        std::sort(Words.begin(), Words.end());
        const std::uint64_t Mask = (std::uint64_t{1} << BitsFor(Count)) - 1;
        for (std::size_t I = 0; I < Count; ++I)
            Rows[I] = static_cast<int>(Words[I] & Mask);
        return Rows;
    }
    std::iota(Rows.begin(), Rows.end(), 0);
    std::stable_sort(Rows.begin(), Rows.end(), [&](int A, int B) {
        for (const auto& Column : Ranks)
            if (Column[static_cast<std::size_t>(A)] != Column[static_cast<std::size_t>(B)])
                return Column[static_cast<std::size_t>(A)] < Column[static_cast<std::size_t>(B)];
        return false;
    });
    return Rows;
}

} // namespace

// Keys are compared as the sort tables held them: cut at 60 characters, trimmed and
// upper-cased, byte by byte.
void TGEX::multiordena(const std::vector<int>& Colunas) {
    const int First = FixedRows(), Last = RowCount() - 1;
    if (Colunas.empty() || Last - First < 1)
        return;
    const auto Count = static_cast<std::size_t>(Last - First + 1);
    std::vector<std::vector<std::uint32_t>> Ranks;
    Ranks.reserve(Colunas.size());
    for (const int Col : Colunas)
        Ranks.push_back(KeyRanks(*this, Col, First, Count));
    std::vector<int> Rows = OrderByRanks(Ranks, Count);
    for (int& R : Rows)
        R += First;
    PermuteRows(First, Rows);
}

// The last row to sort for the descending sorts: trailing rows blank in Col stay below.
int TGEX::LastKeyedRow(int Col) const {
    int Last = RowCount() - 1;
    while (Last >= FixedRows() && Trim(Cells(Col, Last)).empty())
        --Last;
    return Last;
}

void TGEX::ordenadata(int Col) {
    SortRows(FixedRows(), LastKeyedRow(Col), [&](int R) { return DateOf(Cells(Col, R)); },
             [](double A, double B) { return A > B; });
}

void TGEX::ordenafloat(int Col) {
    SortRows(FixedRows(), LastKeyedRow(Col), [&](int R) { return NumberOf(Cells(Col, R)); },
             [](double A, double B) { return A > B; });
}

void TGEX::ordenafloatX(int Col, double Padrao) {
    auto KeyOf = [&](int R) {
        const AnsiString Text = Cells(Col, R);
        return Trim(Text).empty() ? Padrao : NumberOf(Text);
    };
    SortRows(FixedRows(), RowCount() - 1, KeyOf, [](double A, double B) { return A > B; });
}
