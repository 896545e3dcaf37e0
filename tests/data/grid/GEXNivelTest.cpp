// TGEX's row outline: the level table made by the first call, parents found across shallower
// rows, folders collapsed and expanded with their sub-folders' state kept, row heights and
// positions among the visible rows.
#include "data/grid/GEX.h"

#include "foundation/IMem32.h"
#include "platform/gui/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class GEXNivelTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Grid = new TGEX(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetColCount(3);
        Grid->SetRowCount(12);
        Grid->poenivellinha(0, 0); // makes the table
    }
    // Levels of rows 1, 2, ... in order.
    void Levels(const std::vector<int>& L) {
        for (std::size_t I = 0; I < L.size(); ++I)
            Grid->poenivellinha(static_cast<int>(I) + 1, L[I]);
    }
    std::vector<bool> Hidden() const {
        std::vector<bool> H;
        for (int R = 1; R < Grid->RowCount(); ++R)
            H.push_back(Grid->RowHidden(R));
        return H;
    }
    void Toggle(int Row) {
        Grid->expande(Row, !Grid->expandida(Row));
        Grid->aplicaalturas();
    }

    std::unique_ptr<TForm> Form;
    TGEX* Grid = nullptr;
};

TEST_F(GEXNivelTest, TheFirstCallMakesAZeroedTableAndSetsNothing) {
    TForm Other(nullptr);
    auto* G = new TGEX(&Other);
    G->SetRowCount(5001);
    EXPECT_EQ(G->RowLevels, nullptr);
    G->poenivellinha(3, 2);
    ASSERT_NE(G->RowLevels, nullptr);
    EXPECT_EQ(G->RowLevels->Total, 5001);
    EXPECT_EQ(G->RowLevels->TamElemento, 2);
    EXPECT_EQ(G->nivellinha(3), 0) << "the creating call only creates";
    G->poenivellinha(3, 2);
    EXPECT_EQ(G->nivellinha(3), 2);
    // A row appended later has no entry: level 0, and it cannot be given one.
    G->SetRowCount(5002);
    G->poenivellinha(5001, 1);
    G->poemarcalinha(5001, 1);
    EXPECT_EQ(G->nivellinha(5001), 0);
    EXPECT_EQ(G->marcalinha(5001), 0);
    EXPECT_EQ(G->marcalinha(-1), 0);
}

TEST_F(GEXNivelTest, ChildrenAndParents) {
    // Rows 1..8: a folder (1) with a sub-folder (2) holding 3, a level-0 row (5), then a
    // level-2 row (6) whose nearest level-1 row lies above the level-0 row.
    Levels({0, 1, 2, 1, 0, 2, 0, 0});
    struct Case {
        int Row;
        bool Children;
        int Parent;
    };
    const Case Cases[] = {
        {0, false, -1}, {1, true, -1}, {2, true, 1}, {3, false, 2}, {4, false, 1},
        {5, true, -1}, {6, false, 4}, {7, false, -1}, {11, false, -1},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Grid->temfilhos(C.Row), C.Children) << "row " << C.Row;
        EXPECT_EQ(Grid->linhapai(C.Row), C.Parent) << "row " << C.Row;
    }
    // The last row of the grid never has children, whatever follows in the table.
    Grid->poenivellinha(11, 0);
    Grid->SetRowCount(11);
    Grid->poenivellinha(10, 0);
    EXPECT_FALSE(Grid->temfilhos(10));
}

TEST_F(GEXNivelTest, CollapsingKeepsACollapsedSubFolderCollapsed) {
    Levels({0, 1, 2, 2, 1, 0});
    // Rows: 1 folder, 2 sub-folder, 3 and 4 its children, 5 a child of 1, 6 top level.
    Toggle(2); // the sub-folder collapses
    EXPECT_FALSE(Grid->expandida(2));
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, true, true, false, false, false, false, false, false, false}));
    Toggle(1); // the folder collapses
    EXPECT_FALSE(Grid->expandida(1));
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true, true, true, false, false, false, false, false, false}));
    Toggle(1); // and opens again: its rows show, the sub-folder's children do not
    EXPECT_TRUE(Grid->expandida(1));
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, true, true, false, false, false, false, false, false, false}));
    EXPECT_FALSE(Grid->expandida(2));
    Toggle(2);
    EXPECT_EQ(Hidden(), std::vector<bool>(11, false));
    EXPECT_TRUE(Grid->expandida(6)) << "a row without children counts as expanded";
}

TEST_F(GEXNivelTest, HeightsAndVisiblePositions) {
    Levels({0, 1, 1, 0});
    Toggle(1);
    EXPECT_EQ(Grid->RowHeights(2), 0);
    EXPECT_EQ(Grid->RowHeights(4), Grid->DefaultRowHeight());
    EXPECT_EQ(Grid->RowHeights(0), Grid->DefaultRowHeight()) << "the title row is never hidden";
    EXPECT_EQ(Grid->indicevisivel(0), 0);
    EXPECT_EQ(Grid->indicevisivel(1), 1) << "the first data row below a visible title";
    EXPECT_EQ(Grid->indicevisivel(2), -1) << "hidden";
    EXPECT_EQ(Grid->indicevisivel(4), 2);
    EXPECT_EQ(Grid->indicevisivel(12), -1) << "not a row of the grid";
    EXPECT_EQ(Grid->indicevisivel(-1), -1);
}

} // namespace
