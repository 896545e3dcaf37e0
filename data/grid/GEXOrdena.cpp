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
void TGEX::PermuteRows(int First, const std::vector<int>& Order) {
    const int Cols = ColCount();
    std::vector<AnsiString> Texts(Order.size() * static_cast<std::size_t>(Cols));
    for (std::size_t I = 0; I < Order.size(); ++I)
        for (int C = 0; C < Cols; ++C)
            Texts[I * Cols + C] = Cells(C, Order[I]);
    for (std::size_t I = 0; I < Order.size(); ++I)
        for (int C = 0; C < Cols; ++C)
            SetCells(C, First + static_cast<int>(I), Texts[I * Cols + C]);
}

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
    if (Colunas.empty())
        return;
    // Each key as the sort table held it: cut at 60 characters, then upper-cased and trimmed.
    auto KeyOf = [&](int R) {
        std::vector<AnsiString> Keys;
        Keys.reserve(Colunas.size());
        for (const int C : Colunas)
            Keys.push_back(Trim(AnsiUpperCase(std::string_view(Cells(C, R)).substr(0, KeyLength))));
        return Keys;
    };
    SortRows(FixedRows(), RowCount() - 1, KeyOf, [](const auto& A, const auto& B) {
        for (std::size_t K = 0; K < A.size(); ++K)
            if (const int D = A[K].compare(B[K]); D != 0)
                return D < 0;
        return false;
    });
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
