// A string grid on a shown, active form with the focus, for the grid base's tests.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/grid/InplaceEdit.h"
#include "platform/gui/grid/StringGrid.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace GridTest {

// 5 x 30 cells (one fixed column and row) of 64 x 24 plus a line, in a 300 x 200 grid: four
// columns and seven rows wholly in view.
class GridFixture : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 420, 320);
        Grid = new TStringGrid(Form.get());
        Grid->SetBounds(0, 0, 300, 200);
        Grid->SetRowCount(30);
        Grid->SetParent(Form.get());
        for (int R = 0; R < Grid->RowCount(); ++R)
            for (int C = 0; C < Grid->ColCount(); ++C)
                Grid->SetCells(C, R, AnsiString(1, static_cast<char>('A' + C)) + std::to_string(R));
        ASSERT_TRUE(ZentTest::ShowAndActivate(*Form));
        Grid->SetFocus();
        ASSERT_TRUE(ZentTest::PumpUntil([&] { return Grid->Focused(); }));
    }

    void Key(std::uint16_t K, TShiftState S = {}) {
        ZentTest::KeyClick(K, S);
        ZentTest::PumpEvents();
    }
    // The centre of a cell in the grid's client coordinates.
    TPoint Centre(int ACol, int ARow) const {
        const TRect R = Grid->CellRect(ACol, ARow);
        return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    void Click(int ACol, int ARow, TShiftState S = {}) {
        const TPoint P = Centre(ACol, ARow);
        ZentTest::MouseClick(*Grid, P.X, P.Y, mbLeft, S);
        ZentTest::PumpEvents();
    }
    bool Editing() const { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }

    std::unique_ptr<TForm> Form;
    TStringGrid* Grid = nullptr;
};

} // namespace GridTest
