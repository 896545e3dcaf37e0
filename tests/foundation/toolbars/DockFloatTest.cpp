// TDockFloat and TToolbarFloat on a real form: the row arrangement, the dock's size, stretching,
// the contents layout, docking and floating, and dragging with real mouse events.
#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarButtonFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "foundation/toolbars/ToolbarFloatWindow.h"
#include "foundation/toolbars/ToolbarSepFloat.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/Exceptions.h"
#include "tests/foundation/toolbars/ToolbarFixture.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// A shown, active 500-by-360 form owns every dock and toolbar the helpers make, so the form frees
// them all.
class DockTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 500, 360);
        ASSERT_TRUE(ShowAndActivate(*Form));
    }

    TDockFloat* Dock(TDockPosition Position = dpTop) {
        // Parented to the form before SetPosition, so the dock aligns inside the form's client
        // area.
        auto* D = new TDockFloat(Form.get());
        D->SetParent(Form.get());
        D->SetPosition(Position);
        return D;
    }
    // A toolbar holding Count buttons Size wide, docked at (Row, Pos).
    TToolbarFloat* Bar(TDockFloat* On, int Row, int Pos, int Count = 2, int Size = 23, int Height = 22) {
        // The buttons start 100 pixels apart, but the toolbar packs them: A below is 11 + 46 + 2
        // wide, not 100 + 23.
        auto* B = new TToolbarFloat(Form.get());
        B->SetDockRow(Row);
        B->SetDockPos(Pos);
        for (int I = 0; I < Count; ++I) {
            auto* Button = new TToolbarButtonFloat(Form.get());
            Button->SetBounds(100 * I, 0, Size, Height);
            Button->SetParent(B);
        }
        // With On null the toolbar is left undocked.
        if (On)
            B->SetDockedTo(On);
        return B;
    }

    std::unique_ptr<TForm> Form;
};

TEST_F(DockTest, AnEmptyDockIsZeroOrOnePixelThick) {
    TDockFloat* D = Dock();
    // An empty dock has no thickness, or 1 pixel with FixAlign, and always spans the form's client
    // width.
    EXPECT_EQ(D->Height(), 0);
    D->SetFixAlign(true);
    EXPECT_EQ(D->Height(), 1);
    EXPECT_EQ(D->Width(), Form->ClientWidth());
}

TEST_F(DockTest, RowsArePackedCompactedAndSized) {
    TDockFloat* D = Dock();
    // Two toolbars in row 0 with overlapping offsets end side by side.
    TToolbarFloat* A = Bar(D, 0, 0);
    // B asks for offset 10, which overlaps A, so it is pushed to A's end.
    TToolbarFloat* B = Bar(D, 0, 10);
    // Rows 3 and 4 leave rows 1 and 2 empty; compacting renumbers them 1 and 2.
    TToolbarFloat* C = Bar(D, 3, 0);
    TToolbarFloat* E = Bar(D, 4, 0);
    // 11 grip + two 23-pixel buttons + 2 trail; 2 + 22 + 2 across.
    EXPECT_EQ(A->Width(), 11 + 46 + 2);
    // 26 = 2 + 22 + 2 across.
    EXPECT_EQ(A->Height(), 26);
    EXPECT_EQ(A->Left(), 0);
    EXPECT_EQ(B->DockPos(), A->Width()) << "the second starts where the first ends";
    EXPECT_EQ(B->Left(), A->Width());
    EXPECT_EQ(C->DockRow(), 1);
    EXPECT_EQ(E->DockRow(), 2);
    // Rows stack 26 pixels apart, so three rows make the dock 78 thick.
    EXPECT_EQ(C->Top(), 26);
    EXPECT_EQ(E->Top(), 52);
    EXPECT_EQ(D->Height(), 3 * 26);
    EXPECT_EQ(D->RowCount(), 3);
}

TEST_F(DockTest, BottomAndRightDocksGrowInwards) {
    TDockFloat* Bottom = Dock(dpBottom);
    TDockFloat* Right = Dock(dpRight);
    Bar(Bottom, 0, 0);
    Bar(Right, 0, 0);
    // Bottom and right docks stay flush with the client area's bottom and right edges as they
    // grow.
    EXPECT_EQ(Bottom->Top() + Bottom->Height(), Form->ClientHeight());
    EXPECT_EQ(Bottom->Height(), 26);
    EXPECT_EQ(Right->Left() + Right->Width(), Form->ClientWidth());
    EXPECT_EQ(Right->Width(), 27) << "a vertical row is the widest control + 4";
}

TEST_F(DockTest, ALongRowShiftsTowardsTheStartButNeverBeforeZero) {
    TDockFloat* D = Dock();
    // Three buttons each, 11 + 69 + 2 = 82 wide; B at 420 would end past the dock, so the whole
    // row moves left by that overflow.
    TToolbarFloat* A = Bar(D, 0, 300, 3);
    TToolbarFloat* B = Bar(D, 0, 420, 3);
    const int Along = D->ClientWidth();
    EXPECT_EQ(B->Left() + B->Width(), Along) << "the row's end is pulled back to the dock's end";
    EXPECT_EQ(A->Left(), 300 - (420 + B->Width() - Along)) << "the whole row shifts by that overflow";
    // Twenty-five buttons are wider than the dock: shifting back stops at 0 and the toolbar
    // overhangs the end.
    TToolbarFloat* Huge = Bar(D, 1, 0, 25);
    EXPECT_EQ(Huge->Left(), 0);
    EXPECT_GT(Huge->Width(), Along);
}

TEST_F(DockTest, DropOffsetsFindRowsAndOpenNewOnes) {
    // Two 26-pixel rows: row 0 covers offsets 0 to 25, row 1 26 to 51.
    TDockFloat* D = Dock();
    Bar(D, 0, 0);
    Bar(D, 1, 0);
    struct Row {
        int Offset, WantRow;
        bool WantNew;
    };
    // Offsets near a row's edge (0, 5, 29, 56) ask for a new row at that index, while offsets well
    // inside a row (13, 40) hit the row itself.
    const Row Rows[] = {
        {0, 0, true},   // before the first row
        {5, 0, true},
        {13, 0, false}, // middle of row 0
        {26 + 3, 1, true}, // 3 below the boundary: a new row 1
        {40, 1, false},
        {52 + 4, 2, true},
        {52 + 20, 2, false}, // beyond the last row by more than 5
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Offset);
        // RowAtOffset answers the row index and whether a drop there would open a new row.
        const auto Hit = D->RowAtOffset(R.Offset);
        EXPECT_EQ(Hit.Row, R.WantRow);
        EXPECT_EQ(Hit.NewRow, R.WantNew);
    }
}

TEST_F(DockTest, ATaggedToolbarStretchesAcrossTheDock) {
    TDockFloat* D = Dock();
    // A bound line on each side takes 1 pixel, which is why the client width is the form's less 2
    // and the height gains 2.
    D->SetBoundLines({blTop, blBottom, blLeft, blRight});
    auto* B = new TToolbarFloat(Form.get());
    // Tag 777 with a child control makes the toolbar stretch: its panel gets the dock's client
    // width less 14.
    B->Tag = 777;
    B->SetCloseButton(false);
    auto* Tools = new TPanel(Form.get());
    Tools->SetBounds(0, 0, 200, 30);
    Tools->SetParent(B);
    B->SetDockedTo(D);
    EXPECT_EQ(B->DockPos(), 0);
    EXPECT_EQ(Tools->Width(), D->ClientWidth() - 14);
    EXPECT_EQ(D->ClientWidth(), Form->ClientWidth() - 2);
    // Arranging again gives the same, and a wider form stretches it again.
    D->PlaceDockedBars();
    EXPECT_EQ(Tools->Width(), D->ClientWidth() - 14);
    // Widening the form re-stretches the panel.
    Form->SetBounds(Form->Left(), Form->Top(), 600, 360);
    EXPECT_EQ(Tools->Width(), D->ClientWidth() - 14);
    // 34 = 2 + 30 + 2 around the 30-pixel panel; the dock adds its 2 bound lines.
    EXPECT_EQ(B->Height(), 34);
    EXPECT_EQ(D->Height(), 34 + 2);
}

TEST_F(DockTest, ATaggedToolbarWithoutChildrenIsLeftAlone) {
    TDockFloat* D = Dock();
    auto* B = new TToolbarFloat(Form.get());
    B->Tag = 777;
    B->SetDockedTo(D);
    // Without children the tag changes nothing: the usual grip, an 8-pixel empty content and the
    // trail.
    EXPECT_EQ(B->Width(), 11 + 8 + 2);
}

TEST_F(DockTest, RowsRearrangeWhenAToolbarGrows) {
    TDockFloat* D = Dock();
    TToolbarFloat* A = Bar(D, 0, 0);
    TToolbarFloat* B = Bar(D, 0, 0);
    const int Before = B->Left();
    // A 40-by-30 button added to A re-lays A and then the whole row.
    auto* More = new TToolbarButtonFloat(Form.get());
    More->SetBounds(500, 0, 40, 30);
    More->SetParent(A);
    EXPECT_EQ(A->Width(), 11 + 46 + 40 + 2);
    EXPECT_EQ(B->Left(), Before + 40) << "the next toolbar of the row moves on";
    EXPECT_EQ(A->Height(), 34);
    EXPECT_EQ(B->Height(), 34) << "the whole row takes the tallest control";
    EXPECT_EQ(D->Height(), 34);
    // Controls of different heights centre on the row's tallest, across toolbars too.
    EXPECT_EQ(B->Controls(0)->Top(), 2 + (30 - 22) / 2);
}

TEST_F(DockTest, WrongPlacesRaise) {
    TDockFloat* D = Dock();
    TToolbarFloat* B = Bar(D, 0, 0);
    auto* Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    // Each wrong place throws EInvalidOperation; a toolbar's parent must be a dock.
    EXPECT_THROW(B->SetParent(Panel), EInvalidOperation);
    EXPECT_THROW(D->SetPosition(dpLeft), EInvalidOperation);
    // Hiding the dock throws and the dock stays visible.
    EXPECT_THROW(D->Hide(), EInvalidOperation);
    EXPECT_TRUE(D->Visible());
    auto* Inner = new TDockFloat(Form.get());
    EXPECT_THROW(Inner->SetParent(B), EInvalidOperation);
    auto* Sep = new TToolbarSepFloat(Form.get());
    EXPECT_THROW(Sep->SetParent(Panel), EInvalidOperation);
    // A toolbar whose owner is not a form cannot be built.
    TPanel NotAForm(nullptr);
    EXPECT_THROW(TToolbarFloat{&NotAForm}, EInvalidOperation);
}

TEST_F(DockTest, DockingEventsComeInOrder) {
    TDockFloat* A = Dock();
    TDockFloat* B = Dock(dpBottom);
    std::vector<std::string> Log;
    TToolbarFloat* T = Bar(A, 0, 0);
    T->OnDockChanging = [&](TObject*) { Log.push_back("changing"); };
    T->OnDockChanged = [&](TObject*) { Log.push_back("changed"); };
    T->OnRecreating = [&](TObject*) { Log.push_back("recreating"); };
    T->OnRecreated = [&](TObject*) { Log.push_back("recreated"); };
    A->OnInsertRemoveBar = [&](TObject*, bool In, TToolbarFloat*) { Log.push_back(In ? "A+" : "A-"); };
    B->OnInsertRemoveBar = [&](TObject*, bool In, TToolbarFloat*) { Log.push_back(In ? "B+" : "B-"); };
    // Moving between docks fires, in order: changing, recreating, removal from A, insertion into
    // B, recreated, changed.
    T->SetDockedTo(B);
    EXPECT_EQ(Log, (std::vector<std::string>{"changing", "recreating", "A-", "B+", "recreated", "changed"}))
        << "hidden meanwhile, but counted visible by both docks";
    EXPECT_EQ(T->DockedTo(), B);
    EXPECT_TRUE(T->Visible());
    EXPECT_EQ(B->DockList().size(), 1u);
    EXPECT_TRUE(A->DockList().empty());
    // A is left empty, so its height falls back to 0.
    EXPECT_EQ(A->Height(), 0);
    // The handlers capture Log by reference; the docks outlive this body until TearDown frees the
    // form, so they are cleared here.
    A->OnInsertRemoveBar = nullptr;
    B->OnInsertRemoveBar = nullptr;
}

TEST_F(DockTest, HidingAToolbarTakesItOffItsDock) {
    TDockFloat* D = Dock();
    TToolbarFloat* A = Bar(D, 0, 0);
    Bar(D, 1, 0);
    EXPECT_EQ(D->Height(), 52);
    // Hiding removes A from the dock; the other toolbar moves up into row 0 and the dock shrinks
    // to one row.
    A->Hide();
    EXPECT_EQ(D->Height(), 26);
    // Shown again, A docks beside it in row 0, so the height stays 26.
    A->Show();
    EXPECT_EQ(D->Height(), 26) << "its row was taken by the other meanwhile; it comes back beside it";
    EXPECT_EQ(D->DockList().size(), 2u);
}

TEST_F(DockTest, DoubleClickFloatsAndDocksAgainOnTheDefaultDock) {
    TDockFloat* D = Dock();
    TToolbarFloat* T = Bar(D, 0, 0);
    T->SetCaption("Ferramentas");
    T->SetDefaultDock(D);
    // A double click floats the docked toolbar into its own window, leaving the dock empty.
    MouseDoubleClick(*T, 5, 5);
    ASSERT_EQ(T->DockedTo(), nullptr);
    ASSERT_NE(T->FloatWindow(), nullptr);
    EXPECT_TRUE(T->FloatWindow()->Visible());
    EXPECT_EQ(D->Height(), 0);
    // Floating: 4 + buttons + 4 along, 2 + 22 + 1 across, inside the frame.
    EXPECT_EQ(T->Width(), 4 + 46 + 4);
    EXPECT_EQ(T->Height(), 25);
    // The float window is 8 pixels wider and 24 taller than the toolbar.
    EXPECT_EQ(T->FloatWindow()->Width(), T->Width() + 8);
    EXPECT_EQ(T->FloatWindow()->Height(), T->Height() + 8 + 16);
    // A double click on the floating toolbar docks it back on its default dock at row 0, offset 0.
    MouseDoubleClick(*T, 2, 2);
    EXPECT_EQ(T->DockedTo(), D);
    EXPECT_FALSE(T->FloatWindow()->Visible());
    EXPECT_EQ(T->DockRow(), 0);
    EXPECT_EQ(T->DockPos(), 0);
}

class LayoutTest : public DockTest {
protected:
    // A floating toolbar: groups of buttons split by separators.
    TToolbarFloat* Floating(const std::vector<int>& Groups) {
        // Groups are button counts, split by separators; SetDockedTo(nullptr) makes the toolbar
        // float.
        auto* B = ToolbarOfGroups(Form.get(), Groups);
        B->SetDockedTo(nullptr);
        return B;
    }
};

TEST_F(LayoutTest, NarrowingWrapsWholeGroupsThenInsideAGroup) {
    TToolbarFloat* B = Floating({2, 2});
    // One line: 4 + 46 + 6 + 46 + 4.
    EXPECT_EQ(B->ComputeLayout(dkFloating, dkFloating, 0).ClientWidth, 106);
    // At 60 only one group fits per line: the break falls between the groups, and the separator
    // ending the first line is hidden and not counted, giving 4 + 46 + 4.
    const TToolbarLayout Two = B->ComputeLayout(dkFloating, dkFloating, 60);
    EXPECT_EQ(Two.ClientWidth, 54) << "the separator at the line end is not counted";
    EXPECT_EQ(Two.ClientHeight, 2 + 22 + 6 + 22 + 1);
    // The break line is recorded 2 + 22 + 6 down, below the first line and the separator.
    ASSERT_EQ(Two.LineBreaks, std::vector<int>{2 + 22 + 6});
    EXPECT_TRUE(Two.Places[2].HiddenSeparator);
    // At 40 only one button fits, so each group breaks inside as well: 4 + 23 + 4 wide and four
    // button lines high.
    const TToolbarLayout Inside = B->ComputeLayout(dkFloating, dkFloating, 40);
    EXPECT_EQ(Inside.ClientWidth, 4 + 23 + 4);
    EXPECT_EQ(Inside.LineBreaks.size(), 1u) << "a wrap inside a group records no break line";
    EXPECT_EQ(Inside.ClientHeight, 2 + 22 + 22 + 6 + 22 + 22 + 1);
    // Docked, the width limit is ignored.
    const TToolbarLayout Docked = B->ComputeLayout(dkFloating, dkHorizontal, 40);
    EXPECT_TRUE(Docked.LineBreaks.empty()) << "a docked toolbar never wraps";
    EXPECT_EQ(Docked.ClientWidth, 11 + 46 + 6 + 46 + 2);
    // Vertically the lengths swap: grip 11, two 22-pixel buttons, a 4-pixel separator, two more
    // buttons and 2 at the end.
    const TToolbarLayout Vertical = B->ComputeLayout(dkFloating, dkVertical, 0);
    EXPECT_EQ(Vertical.ClientHeight, 11 + 44 + 4 + 44 + 2);
    EXPECT_EQ(Vertical.ClientWidth, 2 + 23 + 2);
}

TEST_F(LayoutTest, AnEmptyToolbarIsEightPixelsOfContent) {
    TToolbarFloat* B = Floating({});
    EXPECT_EQ(B->Width(), 4 + 8 + 4);
    // Empty content counts as 8 by 8 inside the floating margins.
    EXPECT_EQ(B->Height(), 2 + 8 + 1);
}

TEST_F(LayoutTest, ResizeCandidatesFollowTheWrapLayouts) {
    TToolbarFloat* B = Floating({2, 2});
    // The float window's candidate sizes follow the wrap layouts, widest first, each with the
    // 8-by-24 frame added: 106 by 25, then 54 by 53, down to the 31-wide single column.
    const std::vector<TSize> Sizes = B->FloatWindow()->ResizeCandidates(false);
    ASSERT_GE(Sizes.size(), 3u);
    EXPECT_EQ(Sizes[0].cx, 106 + 8);
    EXPECT_EQ(Sizes[0].cy, 25 + 24);
    EXPECT_EQ(Sizes[1].cx, 54 + 8);
    EXPECT_EQ(Sizes[1].cy, 53 + 24);
    EXPECT_EQ(Sizes.back().cx, 31 + 8);
}

} // namespace
