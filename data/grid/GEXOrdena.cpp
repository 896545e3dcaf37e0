// TGEX's sorting: whole rows reordered by the texts of one or several columns, by date or by
// number; the title rows stay in place. Every sort is stable: rows of equal keys keep their
// order, which is the order the multi-column insertion sort always gave.
#include "data/grid/GEX.h"

#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <numeric>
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

void TGEX::multiordena(const std::vector<int>& Colunas) {
    const int First = FixedRows(), Last = RowCount() - 1;
    if (Colunas.empty() || Last - First < 1)
        return;
    // Each key as the sort table held it: cut at 60 characters, trimmed and upper-cased. The
    // keys of all rows lie in one block, so sorting moves row numbers only.
    const std::size_t Count = static_cast<std::size_t>(Last - First + 1), Width = Colunas.size();
    std::string Arena;
    std::vector<std::pair<std::size_t, std::size_t>> Spans(Count * Width);
    for (std::size_t I = 0; I < Count; ++I)
        for (std::size_t K = 0; K < Width; ++K) {
            std::string_view Key = std::string_view(CellString(Colunas[K], First + static_cast<int>(I))).substr(0, KeyLength);
            while (!Key.empty() && static_cast<unsigned char>(Key.front()) <= ' ')
                Key.remove_prefix(1);
            while (!Key.empty() && static_cast<unsigned char>(Key.back()) <= ' ')
                Key.remove_suffix(1);
            Spans[I * Width + K] = {Arena.size(), Key.size()};
            for (const char C : Key)
                Arena.push_back(AnsiUpperChar(C));
        }
    auto KeyAt = [&](std::size_t Row, std::size_t K) {
        const auto [At, Size] = Spans[Row * Width + K];
        return std::string_view(Arena).substr(At, Size);
    };
    std::vector<int> Rows(Count);
    std::iota(Rows.begin(), Rows.end(), 0);
    std::stable_sort(Rows.begin(), Rows.end(), [&](int A, int B) {
        for (std::size_t K = 0; K < Width; ++K)
            if (const int D = KeyAt(static_cast<std::size_t>(A), K).compare(KeyAt(static_cast<std::size_t>(B), K)); D != 0)
                return D < 0;
        return false;
    });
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
