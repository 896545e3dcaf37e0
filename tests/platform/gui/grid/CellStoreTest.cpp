// The string grid's cell store: texts near the origin and far from it read back alike, and
// moving rows takes the named columns only, leaving the rest of each row where it was.
#include "platform/gui/grid/CellStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>
#include <vector>

namespace {

TEST(CellStoreTest, TextsNearAndFarReadBackAndEmptyOnesTakeNoEntry) {
    TCellStore Store;
    const std::pair<int, int> Places[] = {{0, 0}, {7, 3}, {1023, 5}, {1024, 5}, {3, (1 << 22) - 1},
                                          {3, 1 << 22}, {INT_MAX, INT_MAX}, {0, INT_MAX}};
    for (const auto& [C, R] : Places)
        EXPECT_TRUE(Store.Set(C, R, "t" + std::to_string(C) + "," + std::to_string(R)));
    for (const auto& [C, R] : Places)
        EXPECT_EQ(Store.Get(C, R), "t" + std::to_string(C) + "," + std::to_string(R));
    EXPECT_EQ(Store.Get(8, 3), "");
    EXPECT_EQ(Store.Get(-1, 0), "");
    EXPECT_EQ(Store.Get(0, -1), "");
    EXPECT_FALSE(Store.Set(7, 3, "t7,3")) << "the same text is no change";
    EXPECT_TRUE(Store.Set(7, 3, ""));
    EXPECT_EQ(Store.Get(7, 3), "");
    EXPECT_FALSE(Store.Set(9, 900, "")) << "an empty text where there was none";
    EXPECT_TRUE(Store.Set(INT_MAX, INT_MAX, ""));
    EXPECT_EQ(Store.Get(INT_MAX, INT_MAX), "");
}

TEST(CellStoreTest, MovingRowsTakesTheNamedColumnsOnly) {
    TCellStore Store;
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 3; ++C)
            Store.Set(C, R, std::to_string(C) + "/" + std::to_string(R));
    Store.Set(5, 1, "beyond"); // past the columns that move
    Store.Set(1, 2, "");       // an empty cell moves as empty
    const std::vector<int> Order{3, 2, 1};
    ASSERT_TRUE(Store.PermuteRows(1, Order, 3));
    EXPECT_EQ(Store.Get(0, 0), "0/0");
    EXPECT_EQ(Store.Get(0, 1), "0/3");
    EXPECT_EQ(Store.Get(2, 1), "2/3");
    EXPECT_EQ(Store.Get(1, 2), "");
    EXPECT_EQ(Store.Get(2, 2), "2/2");
    EXPECT_EQ(Store.Get(0, 3), "0/1");
    EXPECT_EQ(Store.Get(5, 1), "beyond");
    EXPECT_EQ(Store.Get(5, 3), "");
    // Rows that did not exist come in empty and go out empty.
    ASSERT_TRUE(Store.PermuteRows(0, std::vector<int>{10, 0}, 3));
    EXPECT_EQ(Store.Get(0, 0), "");
    EXPECT_EQ(Store.Get(0, 1), "0/0");
    EXPECT_EQ(Store.Get(0, 10), "");
    EXPECT_FALSE(Store.PermuteRows(0, std::vector<int>{1 << 22}, 3)) << "a far row moves cell by cell";
    EXPECT_FALSE(Store.PermuteRows(0, std::vector<int>{0}, 2000)) << "so do far columns";
}

// A sort names every row of the range once: the rows trade places whole, rows that did not
// exist and short rows included, and the rows around the range stay.
TEST(CellStoreTest, ASortsPermutationMovesEveryTextOfTheRange) {
    TCellStore Store;
    for (int R = 0; R < 6; ++R)
        for (int C = 0; C < (R == 3 ? 1 : 3); ++C)
            Store.Set(C, R, std::to_string(C) + "/" + std::to_string(R));
    ASSERT_TRUE(Store.PermuteRows(2, std::vector<int>{5, 3, 7, 2, 6, 4}, 3));
    const char* Expected[][3] = {{"0/0", "1/0", "2/0"}, {"0/1", "1/1", "2/1"}, {"0/5", "1/5", "2/5"},
                                 {"0/3", "", ""},        {"", "", ""},           {"0/2", "1/2", "2/2"},
                                 {"", "", ""},           {"0/4", "1/4", "2/4"},  {"", "", ""}};
    for (int R = 0; R < 9; ++R)
        for (int C = 0; C < 3; ++C)
            EXPECT_EQ(Store.Get(C, R), Expected[R][C]) << "row " << R << " col " << C;
}

// A row stored at once ends as the same cells, row lengths and reported changes as the same
// texts stored one by one, wherever it lies and whatever the row held before.
TEST(CellStoreTest, ARowStoredAtOnceMatchesCellByCell) {
    struct Case {
        int Col, Row;
        std::vector<std::string_view> Before, Texts;
    };
    const Case Cases[] = {
        {0, 0, {}, {"a", "b", "c"}},
        {2, 1, {}, {"x", "", ""}},               // empties past the end leave the row short
        {0, 2, {"a", "b", "c", "d"}, {"a", "", "c"}}, // the same text is no change
        {0, 3, {"a", "b"}, {"", "", "", ""}},
        {1020, 4, {}, {"n", "m", "far", "far2", ""}}, // runs into the far columns
        {0, (1 << 22) - 1, {}, {"last near", "x"}},
        {0, 1 << 22, {"old"}, {"far row", "", "z"}},
        {3, 5, {}, {}},
    };
    for (const Case& C : Cases) {
        TCellStore One, All;
        for (std::size_t I = 0; I < C.Before.size(); ++I) {
            One.Set(static_cast<int>(I), C.Row, AnsiString(C.Before[I]));
            All.Set(static_cast<int>(I), C.Row, AnsiString(C.Before[I]));
        }
        std::vector<int> ChangedOne, ChangedAll;
        for (std::size_t I = 0; I < C.Texts.size(); ++I)
            if (One.Set(C.Col + static_cast<int>(I), C.Row, AnsiString(C.Texts[I])))
                ChangedOne.push_back(C.Col + static_cast<int>(I));
        All.SetRow(C.Col, C.Row, C.Texts, [&](int Col) { ChangedAll.push_back(Col); });
        EXPECT_EQ(ChangedAll, ChangedOne) << "row " << C.Row;
        EXPECT_EQ(All.Row(C.Row).size(), One.Row(C.Row).size()) << "row " << C.Row;
        for (int Col = 0; Col < C.Col + static_cast<int>(C.Texts.size()) + 2; ++Col)
            EXPECT_EQ(All.Get(Col, C.Row), One.Get(Col, C.Row)) << "row " << C.Row << " col " << Col;
    }
}

} // namespace
