// The string grid's cell store: texts near the origin and far from it read back alike, and
// moving rows takes the named columns only, leaving the rest of each row where it was.
#include "platform/gui/grid/CellStore.h"

#include <gtest/gtest.h>

#include <climits>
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

} // namespace
