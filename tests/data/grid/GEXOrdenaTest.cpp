// TGEX's sorts: tables of cell texts and the order each sort gives, whole rows moving and the
// title rows staying where they are.
#include "data/grid/GEX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A grid of one fixed row ("t0", "t1", "t2") and the given data rows of three cells.
struct Sheet {
    // Each fixed row R gets titles "t" + R + column, so row 0 column 1 holds "t01" and a test can
    // tell that titles did not move; data rows start at row Fixed, and cells a row's vector lacks
    // are never set.
    explicit Sheet(const std::vector<std::vector<std::string>>& Rows, int Fixed = 1) {
        G.SetColCount(3);
        G.SetRowCount(static_cast<int>(Rows.size()) + Fixed);
        G.SetFixedRows(Fixed);
        for (int R = 0; R < Fixed; ++R)
            for (int C = 0; C < 3; ++C)
                G.SetCells(C, R, "t" + std::to_string(R) + std::to_string(C));
        for (std::size_t R = 0; R < Rows.size(); ++R)
            for (std::size_t C = 0; C < Rows[R].size(); ++C)
                G.SetCells(static_cast<int>(C), static_cast<int>(R) + Fixed, Rows[R][C]);
    }
    // Column Col of the data rows joined by "|".
    std::string Column(int Col) const {
        std::string S;
        // Runs over the data rows only; a "|" goes before every cell but the first, so an empty
        // cell shows as nothing between bars, as in "3|1| |".
        for (int R = G.FixedRows(); R < G.RowCount(); ++R)
            S += (R > G.FixedRows() ? "|" : "") + G.Cells(Col, R);
        return S;
    }
    TGEX G{nullptr};
};

TEST(GEXOrdenaTest, ByNumberDescending) {
    struct Case {
        const char* Why;
        std::vector<std::vector<std::string>> Rows;
        const char* Order;
    };
    const Case Cases[] = {
        {"ten, two and thirty-three", {{"10"}, {"2"}, {"33"}}, "33|10|2"},
        {"currency, blanks and percent read as the number", {{"5 %"}, {"R$ 12,5"}, {"1 000"}, {"7"}},
         "1 000|R$ 12,5|7|5 %"},
        {"equal numbers keep their order", {{"1", "a"}, {"2", "b"}, {"1", "c"}, {"2", "d"}}, "2|2|1|1"},
        {"trailing blank rows stay below", {{"1"}, {"3"}, {" "}, {""}}, "3|1| |"},
        {"a blank row above the last number is sorted as 0", {{"1"}, {""}, {"3"}}, "3|1|"},
    };
    // A fresh sheet for each case, since a sort changes the grid it runs on.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        Sheet S(C.Rows);
        S.G.ordenafloat(0);
        EXPECT_EQ(S.Column(0), C.Order);
    }
    // Column 1 tells the rows apart: keys 2, 2 keep b before d and keys 1, 1 keep a before c.
    Sheet Stable({{"1", "a"}, {"2", "b"}, {"1", "c"}, {"2", "d"}});
    Stable.G.ordenafloat(0);
    EXPECT_EQ(Stable.Column(1), "b|d|a|c") << "whole rows move, equal ones in their order";
    EXPECT_EQ(Stable.G.Cells(1, 0), "t01");
}

TEST(GEXOrdenaTest, ByNumberWithADefaultForBlankCells) {
    Sheet S({{"1"}, {""}, {"30"}, {" "}});
    // Blank cells sort as 5, between 30 and 1; the two blanks keep their order.
    S.G.ordenafloatX(0, 5);
    EXPECT_EQ(S.Column(0), "30|| |1");
}

TEST(GEXOrdenaTest, ByDateDescendingNonDatesLast) {
    Sheet S({{"01/02/2020", "a"}, {"xyz", "b"}, {"15/03/2021 10:30", "c"}, {"31/12/2019", "d"}, {"", "e"}});
    // 2021 before 2020 before 2019; "xyz" and "" then follow in their order.
    S.G.ordenadata(0);
    EXPECT_EQ(S.Column(1), "c|a|d|b|e");
}

TEST(GEXOrdenaTest, ByTextAscendingWithoutCaseAndTitlesInPlace) {
    // Two fixed rows, so the data rows start at row 2.
    Sheet S({{"banana", "1"}, {"\xC1gua", "2"}, {"abacaxi", "3"}, {"Banana", "4"}, {"caju", "5"}}, 2);
    S.G.ordena(0);
    EXPECT_EQ(S.Column(0), "abacaxi|\xC1gua|banana|Banana|caju") << "accents beside their letters, case ignored";
    EXPECT_EQ(S.Column(1), "3|2|1|4|5");
    EXPECT_EQ(S.G.Cells(0, 0) + S.G.Cells(0, 1), "t00t10") << "both title rows stay";
}

TEST(GEXOrdenaTest, BySeveralColumnsInTurn) {
    const std::string Long(60, 'x');
    Sheet S({{"b", "1", "z"}, {"a", "2", "y"}, {"c", "3", "y"}, {"a", "4", " Z "}, {"d", "5", Long + "2"},
             {"c", "6", Long + "1"}});
    // The column 2 keys are "Z", "Y", "Y", "Z" (from " Z "), and 60 x's for both long texts.
    // Ascending, the x's go first; rows 6 and 5 tie there and column 0 puts "c" before "d". Then
    // come the "Y" rows, a (2) before c (3), and last the "Z" rows, a (4) before b (1).
    S.G.multiordena({2, 0});
    EXPECT_EQ(S.Column(1), "6|5|2|3|4|1")
        << "by column 2 (upper-cased, trimmed, cut at 60: the two long texts tie), then column 0";
    Sheet One({{"b"}, {"a"}});
    One.G.multiordena({});
    EXPECT_EQ(One.Column(0), "b|a") << "no columns, no sort";
}

// Many rows of many distinct keys, several columns and a column named twice: the order is
// std::stable_sort's over the keys as the sort tables held them (cut at 60 characters,
// trimmed, upper-cased, compared byte by byte).
TEST(GEXOrdenaTest, BySeveralColumnsAsAStableSortOfTheTableKeys) {
    // Windows-1252's lower-case letters of the pieces below: a-z and the accented e0-fe.
    const auto Upper = [](unsigned char C) -> char {
        if ((C >= 'a' && C <= 'z') || (C >= 0xE0 && C != 0xF7 && C != 0xFF))
            return static_cast<char>(C - 0x20);
        return static_cast<char>(C);
    };
    // The cut comes before the trim, so leading blanks count toward the 60 characters.
    const auto TableKey = [&](std::string S) {
        S = S.substr(0, 60);
        const auto First = S.find_first_not_of(" \t");
        // A cell of only blanks and tabs gives the empty key.
        S = First == std::string::npos ? std::string() : S.substr(First, S.find_last_not_of(" \t") - First + 1);
        for (char& C : S)
            C = Upper(static_cast<unsigned char>(C));
        return S;
    };
    // The pieces differ only by case, accent or blank, and one is longer than 60, so many cells
    // tie once they are keys.
    const std::string Pieces[] = {"a", "B", " c", "\xE1", "\xC1 ", "z", "Z", "", "9", std::string(61, 'q')};
    unsigned Seed = 12345;
    // A fixed-seed linear congruential generator, so the table is the same on every run; it
    // returns bits 16 to 30 of the seed, 0..32767.
    const auto Next = [&] { return Seed = Seed * 1103515245u + 12345u, (Seed >> 16) & 0x7FFF; };
    std::vector<std::vector<std::string>> Rows;
    for (int R = 0; R < 3000; ++R) {
        std::vector<std::string> Row;
        for (int C = 0; C < 3; ++C) {
            std::string Cell;
            // Column 1 gets at most one piece, the others up to three, so column 1 alone leaves
            // long runs of ties.
            for (int K = 0, N = static_cast<int>(Next() % (C == 1 ? 2 : 4)); K < N; ++K)
                Cell += Pieces[Next() % 10];
            Row.push_back(Cell);
        }
        Rows.push_back(Row);
    }
    const std::vector<std::vector<int>> Selections = {{1}, {2, 0}, {0, 1, 2}, {2, 1, 2, 0, 1, 0, 2}};
    for (const auto& Columns : Selections) {
        SCOPED_TRACE(Columns.size());
        std::vector<int> Order(Rows.size());
        for (std::size_t I = 0; I < Order.size(); ++I)
            Order[I] = static_cast<int>(I);
        // Only the first differing column decides; rows equal in every column return false, and
        // the stable sort keeps their input order.
        std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
            for (const int C : Columns) {
                const std::string KA = TableKey(Rows[static_cast<std::size_t>(A)][static_cast<std::size_t>(C)]);
                const std::string KB = TableKey(Rows[static_cast<std::size_t>(B)][static_cast<std::size_t>(C)]);
                if (KA != KB)
                    return KA < KB;
            }
            return false;
        });
        // Each selection sorts a fresh sheet built from the unsorted rows.
        Sheet S(Rows);
        S.G.multiordena(Columns);
        for (std::size_t I = 0; I < Order.size(); ++I)
            for (int C = 0; C < 3; ++C)
                ASSERT_EQ(S.G.Cells(C, static_cast<int>(I) + 1), Rows[static_cast<std::size_t>(Order[I])][static_cast<std::size_t>(C)])
                    << "row " << I;
    }
}

TEST(GEXOrdenaTest, ShortGridsChangeNothing) {
    // A sheet with no data rows; nothing may be read or moved.
    Sheet None({});
    None.G.ordena(0);
    None.G.ordenafloat(0);
    Sheet One({{"x"}});
    One.G.ordenadata(0);
    One.G.multiordena({0});
    EXPECT_EQ(One.Column(0), "x");
}

} // namespace
