// A spreadsheet grid of 5 x 10 cells ("A1", "B1", ...; one fixed row and column) on a shown,
// active form with the focus.
#pragma once

#include "data/grid/GEX.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GEXTesting {

class GEXFixture : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 520, 360);
        Grid = new TGEX(Form.get());
        Grid->SetBounds(0, 0, 400, 300);
        // Rows are set before the fill so the loop covers all 10; the header's five columns are
        // the grid's own count.
        Grid->SetRowCount(10);
        Grid->SetParent(Form.get());
        for (int R = 0; R < Grid->RowCount(); ++R)
            for (int C = 0; C < Grid->ColCount(); ++C)
                Grid->SetCells(C, R, AnsiString(1, static_cast<char>('A' + C)) + std::to_string(R));
        Grid->Loaded();
        ASSERT_TRUE(ZentTest::ShowAndActivate(*Form));
        Grid->SetFocus();
        // Tests start only once the grid itself holds the focus, since keys go to the focused
        // control.
        ASSERT_TRUE(ZentTest::PumpUntil([&] { return Grid->Focused(); }));
    }

    // Each input helper pumps events after sending, so handlers have run before the test asserts.
    void Key(std::uint16_t K, TShiftState S = {}) {
        ZentTest::KeyClick(K, S);
        ZentTest::PumpEvents();
    }
    void Type(const AnsiString& Text) {
        ZentTest::TypeText(Text);
        ZentTest::PumpEvents();
    }
    void Click(int ACol, int ARow) {
        const TRect R = Grid->CellRect(ACol, ARow);
        // Clicks the cell's centre, in grid client coordinates.
        ZentTest::MouseClick(*Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        ZentTest::PumpEvents();
    }
    bool Editing() const { return Grid->Editor() && Grid->Editor()->Visible(); }
    void At(int ACol, int ARow) {
        Grid->SetCol(ACol);
        Grid->SetRow(ARow);
        // The asserts stop the test if the grid refuses to make the cell current.
        ASSERT_EQ(Grid->Col(), ACol);
        ASSERT_EQ(Grid->Row(), ARow);
    }

    std::unique_ptr<TForm> Form;
    TGEX* Grid = nullptr;
};

} // namespace GEXTesting
