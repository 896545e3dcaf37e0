// TListBox on a real form with real mouse and key events: the class library's event order,
// single and multiple selection, owner drawing of fixed and variable lines, sorting,
// scrolling, and lines that come and go under the selection.
#include "tests/platform/gui/EventLog.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GuiTest;
using namespace ZentTest;

// Fixture: a 400x300 form at 100,100 holding a 200x150 list box at 10,10 with five lines, shown
// and activated before each test; the list has the form as owner and parent and is kept here only
// as a raw pointer.
class ListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // A null owner leaves the form to the unique_ptr alone.
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        List = new TListBox(Form.get());
        List->SetBounds(10, 10, 200, 150);
        List->SetParent(Form.get());
        // The fifth line carries an accented letter through the _a literal; the sorting test needs
        // it to sort as its base letter, between delta and gama.
        for (const AnsiString& Each : {"alfa"_a, "beta"_a, "gama"_a, "delta"_a, "épsilon"_a})
            List->Items().Add(Each);
        // An ASSERT in SetUp ends the test at once if the form never becomes active, since the
        // real mouse and key events below need a shown window.
        ASSERT_TRUE(ShowAndActivate(*Form));
    }
    // A point in the middle of line Index.
    TPoint On(int Index) const {
        // For a line spanning 2..198 across and 18..34 down the point is 100,26.
        const TRect R = List->ItemRect(Index);
        return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    // Shift carries the modifiers for the multiple selection steps; On is called once per
    // coordinate and sees the same layout both times.
    void Click(int Index, TShiftState Shift = {}) { MouseClick(*List, On(Index).X, On(Index).Y, mbLeft, Shift); }

    // Filled by LogEvents with entries that begin with the given prefix and the event's name, such
    // as "L Click".
    TLog Log;
    std::unique_ptr<TForm> Form;
    TListBox* List = nullptr;
};

TEST_F(ListBoxTest, TheUsersChoiceClicksBeforeTheMouseEvents) {
    LogEvents(*List, Log, "L");
    Log.clear();
    Click(1);
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_TRUE(List->Focused());
    ASSERT_EQ(Log.size(), 3u);
    // OnClick is logged before the mouse down and up that caused it.
    EXPECT_EQ(Log[0], "L Click") << "the selection's notice comes first";
    EXPECT_EQ(Log[1].substr(0, 6), "L Down");
    EXPECT_EQ(Log[2].substr(0, 4), "L Up");

    Log.clear();
    MouseDoubleClick(*List, On(2).X, On(2).Y);
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(Log[0], "L Click");
    EXPECT_NE(std::find(Log.begin(), Log.end(), "L DblClick"), Log.end());
    // The second press of the double click gives DblClick and no second Click.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "L Click"), 1) << "the second press is the double click";

    Log.clear();
    // The point lies under the five lines, so the selection stays at 2 and OnClick does not fire.
    MouseClick(*List, 50, 140);
    EXPECT_EQ(List->ItemIndex(), 2) << "below the last line nothing is chosen";
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "L Click"), 0);
}

// Selection set from code fires no OnClick; an out-of-range ItemIndex clears to -1, while an
// out-of-range SetSelected raises EStringListError.
TEST_F(ListBoxTest, CodeSelectsWithoutEvents) {
    LogEvents(*List, Log, "L");
    List->SetItemIndex(3);
    EXPECT_TRUE(List->Selected(3));
    List->SetSelected(1, true);
    EXPECT_EQ(List->ItemIndex(), 1) << "a single-selection list has one line";
    EXPECT_FALSE(List->Selected(3));
    List->SetItemIndex(99);
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_FALSE(List->Selected(-1));
    EXPECT_FALSE(List->Selected(5));
    EXPECT_THROW(List->SetSelected(5, true), EStringListError);
    EXPECT_TRUE(Log.empty());
}

// Each step clicks Line with Shift and lists the expected state of all five lines; the Ctrl click
// on 3 sets the anchor, so Shift on 4 selects 3..4 and drops 1.
TEST_F(ListBoxTest, MultipleSelection) {
    List->SetMultiSelect(true);
    struct Step {
        const char* Why;
        int Line;
        TShiftState Shift;
        std::vector<bool> Selected;
    };
    const Step Steps[] = {
        {"a plain click selects one line", 1, {}, {false, true, false, false, false}},
        {"Ctrl adds a line", 3, {ssCtrl}, {false, true, false, true, false}},
        {"Shift extends from the anchor", 4, {ssShift}, {false, false, false, true, true}},
        {"Ctrl takes a line away", 4, {ssCtrl}, {false, false, false, true, false}},
        {"a plain click starts again", 0, {}, {true, false, false, false, false}},
    };
    int Clicks = 0;
    List->OnClick = [&](TObject*) { ++Clicks; };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Why);
        Click(S.Line, S.Shift);
        for (int I = 0; I < 5; ++I)
            EXPECT_EQ(List->Selected(I), S.Selected[static_cast<std::size_t>(I)]) << I;
        EXPECT_EQ(List->ItemIndex(), S.Line) << "the current line";
    }
    EXPECT_EQ(Clicks, 5);
    EXPECT_EQ(List->SelCount(), 1);
    List->SetSelected(2, true);
    List->SetItemIndex(4);
    EXPECT_EQ(List->SelCount(), 2) << "ItemIndex moves only the current line";
    EXPECT_FALSE(List->Selected(4));
}

TEST_F(ListBoxTest, OwnerDrawnFixedLinesAreDrawnByTheHandler) {
    List->SetStyle(lbOwnerDrawFixed);
    List->SetItemHeight(24);
    std::vector<std::pair<int, TRect>> Drawn;
    List->OnDrawItem = [&](TWinControl* Control, int Index, TRect R, TOwnerDrawState State) {
        Drawn.emplace_back(Index, R);
        TCanvas& C = static_cast<TListBox*>(Control)->Canvas();
        C.Brush().SetColor(State.Contains(odSelected) ? clRed : clYellow);
        C.FillRect(R);
    };
    List->SetItemIndex(1);
    const TPicture Shot = Grab(*List);
    // At least five calls are expected; only the first five are checked, in line order.
    ASSERT_GE(Drawn.size(), 5u);
    for (int I = 0; I < 5; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].first, I);
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].second.Top, 2 + 24 * I) << "inside the 2-pixel edge";
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].second.Height(), 24);
    }
    EXPECT_EQ(Shot.Pixel(100, 2 + 10), clYellow);
    EXPECT_EQ(Shot.Pixel(100, 2 + 24 + 10), clRed) << "the selected line";
    // y 127 lies below the last line's bottom at 2+5*24 = 122, where the handler drew nothing.
    EXPECT_EQ(Shot.Pixel(100, 2 + 5 * 24 + 5), ColorToRGB(clWindow)) << "below the lines";
    EXPECT_EQ(List->ItemAtPos(Point(50, 2 + 24 * 3 + 1), true), 3);
    Shot.SavePng(ArtifactPath("ListBoxTest-owner-draw.png").string());
}

// Each Grab repaints, so States holds the latest state per line; the edit exists only to take the
// focus away from the list.
TEST_F(ListBoxTest, TheDrawStateTellsSelectionAndFocus) {
    List->SetStyle(lbOwnerDrawFixed);
    std::vector<TOwnerDrawState> States(5);
    List->OnDrawItem = [&](TWinControl*, int Index, TRect, TOwnerDrawState State) {
        States[static_cast<std::size_t>(Index)] = State;
    };
    auto* Edit = new TEdit(Form.get());
    Edit->SetBounds(220, 10, 100, 21);
    Edit->SetParent(Form.get());
    List->SetItemIndex(2);
    List->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return List->Focused(); }));
    Grab(*List);
    EXPECT_TRUE(States[2].Contains(odSelected));
    EXPECT_FALSE(States[1].Contains(odSelected));
    EXPECT_TRUE(States[2].Contains(odFocused));
    EXPECT_FALSE(States[3].Contains(odFocused));
    Edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    Grab(*List);
    EXPECT_FALSE(States[2].Contains(odFocused)) << "the focus went elsewhere";
    EXPECT_TRUE(States[2].Contains(odSelected));
    List->SetEnabled(false);
    Grab(*List);
    EXPECT_TRUE(States[0].Contains(odDisabled));
}

// Without OnDrawItem the list draws each line's text itself; the leftmost blue pixel of the first
// line must lie between x 4 (2 of edge plus 2 of indent) and x 6.
TEST_F(ListBoxTest, WithoutAHandlerALineIsItsTextTwoPixelsIn) {
    List->SetStyle(lbOwnerDrawFixed);
    List->SetItemHeight(20);
    List->Font().SetColor(clBlue);
    const TPicture Shot = Grab(*List);
    int Leftmost = 1000;
    for (int Y = 2; Y < 22; ++Y)
        for (int X = 0; X < 100; ++X)
            if (Shot.Pixel(X, Y) == clBlue)
                Leftmost = std::min(Leftmost, X);
    EXPECT_GE(Leftmost, 2 + 2);
    EXPECT_LE(Leftmost, 2 + 2 + 2);
}

TEST_F(ListBoxTest, VariableLinesTakeTheirMeasuredHeights) {
    List->OnMeasureItem = [](TWinControl*, int Index, int& Height) { Height = 10 + 5 * Index; };
    List->SetStyle(lbOwnerDrawVariable);
    EXPECT_EQ(List->ItemRect(0).Height(), 10);
    EXPECT_EQ(List->ItemRect(3).Top, 2 + 10 + 15 + 20);
    EXPECT_EQ(List->ItemRect(3).Height(), 25);
    EXPECT_EQ(List->ItemAtPos(Point(5, 2 + 10 + 15 + 20 + 24), true), 3);
    // The inserted line takes index 0 and is measured with Index 0, giving 10.
    List->Items().Insert(0, "novo");
    EXPECT_EQ(List->ItemRect(0).Height(), 10) << "a new line is measured when it comes";
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndScroll) {
    for (int I = 0; I < 30; ++I)
        List->Items().Add("linha " + std::to_string(I));
    int Clicks = 0;
    List->OnClick = [&](TObject*) { ++Clicks; };
    List->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return List->Focused(); }));
    List->SetItemIndex(0);
    KeyClick(VK_DOWN);
    EXPECT_EQ(List->ItemIndex(), 1);
    KeyClick(VK_END);
    EXPECT_EQ(List->ItemIndex(), 34);
    EXPECT_GT(List->TopIndex(), 0) << "the chosen line is brought into view";
    const TRect Last = List->ItemRect(34);
    EXPECT_LE(Last.Bottom, List->ClientHeight() - 2);
    KeyClick(VK_HOME);
    EXPECT_EQ(List->ItemIndex(), 0);
    EXPECT_EQ(List->TopIndex(), 0);
    KeyClick(VK_UP);
    EXPECT_EQ(Clicks, 3) << "nothing moves above the first line";
    // A too-large top index is limited so the last page ends with the last line and leaves less
    // than one line's height free below it.
    List->SetTopIndex(1000);
    const TRect End = List->ItemRect(34);
    EXPECT_LE(End.Bottom, List->ClientHeight() - 2) << "the last page ends with the last line";
    EXPECT_GT(End.Bottom + End.Height(), List->ClientHeight() - 2) << "and has no room for another";
    EXPECT_EQ(List->GetScrollPos(SB_VERT), List->TopIndex());
}

// Add on a sorted list returns the sorted position: "Caixa" comes after alfa and beta, so 2, with
// case ignored; Insert ignores the sort.
TEST_F(ListBoxTest, SortedListsPlaceWhatIsAdded) {
    List->SetSorted(true);
    EXPECT_EQ(List->Items().CommaText(), "alfa,beta,delta,épsilon,gama"_a) << "sorted as the accents' base letters";
    EXPECT_EQ(List->Items().Add("Caixa"), 2);
    List->Items().Insert(0, "zeta");
    EXPECT_EQ(List->Items()[0], "zeta") << "Insert puts a line where it is told";
}

// Inserting above the selection moves ItemIndex down by one, deleting above moves it up, and
// deleting the selected line clears it to -1.
TEST_F(ListBoxTest, TheSelectionFollowsItsLine) {
    List->SetItemIndex(2);
    List->Items().Insert(0, "antes");
    EXPECT_EQ(List->ItemIndex(), 3);
    EXPECT_TRUE(List->Selected(3));
    List->Items().Delete(0);
    EXPECT_EQ(List->ItemIndex(), 2);
    List->Items().Delete(2);
    EXPECT_EQ(List->ItemIndex(), -1) << "the selected line went";
    EXPECT_THROW(List->Items().Delete(10), EStringListError);
    List->Clear();
    EXPECT_EQ(List->Items().Count(), 0);
    EXPECT_EQ(List->ItemIndex(), -1);
    // On an empty list ItemAtPos gives -1 when asked for an existing line and 0, the line count,
    // otherwise.
    EXPECT_EQ(List->ItemAtPos(Point(5, 5), true), -1);
    EXPECT_EQ(List->ItemAtPos(Point(5, 5), false), 0);
}

} // namespace
