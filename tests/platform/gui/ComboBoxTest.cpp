// The combo box on a real form: its items with and without a window, the events of typing
// and choosing, the drop-down list, and owner-drawn items.
#include "platform/gui/ComboBox.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// Each test gets a fresh 300x200 form and a combo box that the form owns but that has no parent
// until ShowFocused gives it one. Items and selection set before that call are therefore set while
// the box is not yet on a shown form. OnChange and OnClick append to Log, reading Text() or
// ItemIndex() at the moment each event fires, so the tests can check both the order of the events
// and the state each one saw.
class ComboBoxTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 200);
        Combo = new TComboBox(Form.get());
        Combo->SetBounds(10, 10, 145, 24);
        // Text() is read inside the handler, so it gives the text after the change: typing "a"
        // then "b" logs "change a" and then "change ab".
        Combo->OnChange = [this](TObject*) { Log.push_back("change " + Combo->Text()); };
        // When an item is chosen by key, this handler runs before OnChange, so the log shows
        // "click 0" ahead of "change Azul".
        Combo->OnClick = [this](TObject*) { Log.push_back("click " + std::to_string(Combo->ItemIndex())); };
    }
    // The box must be parented before ShowAndActivate so that it is shown with the form. SetFocus
    // only asks for the focus, so PumpUntil processes events until Focused() is true. An ASSERT in
    // this helper ends only the helper; the calling test goes on, marked as failed.
    void ShowFocused() {
        Combo->SetParent(Form.get());
        ASSERT_TRUE(ShowAndActivate(*Form));
        Combo->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Combo->Focused(); }));
    }

    std::unique_ptr<TForm> Form;
    TComboBox* Combo = nullptr;
    std::vector<std::string> Log;
};

TEST_F(ComboBoxTest, ItemsAndSelectionOutliveTheWindowsAbsence) {
    for (const char* Item : {"um", "dois", "três"})
        Combo->Items().Add(Item);
    // The selection is taken while the box has no parent and already sets Text to the item at
    // index 1.
    Combo->SetItemIndex(1);
    EXPECT_EQ(Combo->Text(), "dois");
    ShowFocused();
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Combo->Text(), "dois");
    // Inserting at 0 moves "dois" from index 1 to 2, and the selection moves with it.
    Combo->Items().Insert(0, "zero");
    EXPECT_EQ(Combo->ItemIndex(), 2) << "the selection follows its item";
    // Delete(0) restores the three original items with "dois" back at 1, so Put(1, ...) replaces
    // that same item and Count stays 3.
    Combo->Items().Delete(0);
    Combo->Items().Put(1, "DOIS");
    EXPECT_EQ(Combo->Items().Count(), 3);
    EXPECT_EQ(Combo->Items()[1], "DOIS");
    // "livre" matches no item, so setting it as text leaves no selection.
    Combo->SetText("livre");
    EXPECT_EQ(Combo->ItemIndex(), -1) << "text set from code selects nothing";
    Combo->Items().Clear();
    EXPECT_EQ(Combo->Text(), "livre") << "emptying the list leaves the edit's text";
    // None of the changes above went through OnChange or OnClick, so Log must still be empty.
    EXPECT_TRUE(Log.empty()) << "changes from code fire no event";
    // The list was just cleared, so index 5 is out of range and Delete must throw.
    EXPECT_THROW(Combo->Items().Delete(5), Exception);
}

// The three items added before SetSorted are re-sorted when sorting is turned on. The two added
// afterwards are placed by the collation, not appended at the end. "Zebra" comes last even though
// an uppercase Z precedes lowercase letters in byte order.
TEST_F(ComboBoxTest, ASortedListPlacesNewItemsByTheCollation) {
    Combo->Items().Add("ébano"_a);
    Combo->Items().Add("Zebra");
    Combo->Items().Add("abacate");
    Combo->SetSorted(true);
    ShowFocused();
    Combo->Items().Add("Ébano"_a);
    Combo->Items().Add("casa");
    std::vector<std::string> Order;
    for (int I = 0; I < Combo->Items().Count(); ++I)
        Order.push_back(Combo->Items()[I]);
    EXPECT_EQ(Order, (std::vector<std::string>{"abacate", "casa", "ébano"_a, "Ébano"_a, "Zebra"}));
}

TEST_F(ComboBoxTest, TypingChangesAndChoosingClicksThenChanges) {
    for (const char* Item : {"Azul", "Verde"})
        Combo->Items().Add(Item);
    ShowFocused();
    // TypeText sends real key presses, and each character fires its own OnChange.
    TypeText("ab");
    EXPECT_EQ(Combo->Text(), "ab");
    EXPECT_EQ(Log, (std::vector<std::string>{"change a", "change ab"}));
    Log.clear();
    // The style changes to a drop-down list after typing; the down arrow then selects the first
    // item, firing OnClick before OnChange.
    Combo->SetStyle(csDropDownList);
    KeyClick(VK_DOWN);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"click 0", "change Azul"}));
    // In this style, setting text that differs from "Verde" only in case still selects that item.
    Combo->SetText("verde");
    EXPECT_EQ(Combo->ItemIndex(), 1) << "a list's text selects the item of that text";
}

TEST_F(ComboBoxTest, TheListDropsDownAfterOnDropDownAndEscapeClosesIt) {
    for (const char* Item : {"a", "b", "c"})
        Combo->Items().Add(Item);
    // OnDropDown runs before the list opens, so the item it adds is already in the list when it is
    // shown; Count is 4.
    Combo->OnDropDown = [this](TObject*) {
        Log.push_back("dropdown");
        Combo->Items().Add("nova"); // the handler may still fill the list
    };
    ShowFocused();
    // SetDroppedDown only starts the opening, so the test pumps events until DroppedDown() reports
    // the list as open.
    Combo->SetDroppedDown(true);
    ASSERT_TRUE(PumpUntil([&] { return Combo->DroppedDown(); }));
    EXPECT_EQ(Log, std::vector<std::string>{"dropdown"});
    EXPECT_EQ(Combo->Items().Count(), 4);
    // Escape closes the list; the close is checked with EXPECT, so a failure here does not stop
    // the test early.
    KeyClick(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !Combo->DroppedDown(); }));
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAreDrawnByTheControl) {
    for (const char* Item : {"0", "1", "2"})
        Combo->Items().Add(Item);
    Combo->SetStyle(csOwnerDrawFixed);
    std::vector<std::string> Drawn;
    // The handler records each index with "face" when State holds odComboBoxEdit and "list"
    // otherwise. It fills the item's Rect with red so that the grabbed picture shows whether the
    // handler's drawing reached the screen.
    Combo->OnDrawItem = [&](TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State) {
        EXPECT_EQ(Control, Combo);
        Drawn.push_back(std::to_string(Index) + (State.Contains(odComboBoxEdit) ? " face" : " list"));
        Combo->Canvas().Brush().SetColor(clRed);
        Combo->Canvas().FillRect(Rect);
    };
    Combo->SetItemIndex(2);
    ShowFocused();
    const TPicture Face = Grab(*Combo);
    // Point (10, 12) lies inside the 145x24 face, where the selected item 2 is drawn by the
    // handler.
    EXPECT_EQ(Face.Pixel(10, 12), clRed) << "the face shows the selected item as the handler drew it";
    EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), "2 face"), Drawn.end());
    Drawn.clear();
    Combo->SetDroppedDown(true);
    // Once the list is open, the test waits until item 1 has been drawn as a list entry; Escape
    // then closes the list.
    ASSERT_TRUE(PumpUntil([&] { return std::count(Drawn.begin(), Drawn.end(), "1 list") > 0; }));
    KeyClick(VK_ESCAPE);
}

// Owner-drawn with no OnDrawItem: the control's own drawing must still put the item's text on the
// face.
TEST_F(ComboBoxTest, WithoutAHandlerTheTextStandsTwoPixelsFromTheLeft) {
    Combo->Items().Add("W");
    Combo->SetStyle(csOwnerDrawFixed);
    Combo->SetItemIndex(0);
    Combo->SetParent(Form.get());
    ASSERT_TRUE(ShowAndActivate(*Form));
    const TPicture Face = Grab(*Combo);
    // The picture is saved as an artifact so that the face can be inspected when the checks below
    // fail.
    Face.SavePng(ArtifactPath("combo-owner-draw-default.png").string());
    // The first column of the text in the face (drawn selected while the box has the focus).
    int First = -1;
    // The scan covers the left half, column by column, and skips 4 rows at the top and bottom. The
    // break leaves only the inner loop; the outer loop stops because First is no longer negative.
    // The colour looked for depends on focus, since a focused box draws its item as selected. A
    // glyph starting at column 3 gives First = 3, which passes both bounds.
    for (int X = 0; X < Face.Width / 2 && First < 0; ++X)
        for (int Y = 4; Y < Face.Height - 4; ++Y)
            if (Face.Pixel(X, Y) == ColorToRGB(Combo->Focused() ? clHighlightText : clWindowText)) {
                First = X;
                break;
            }
    ASSERT_GE(First, 2) << "the item's text is drawn, off the left edge";
    EXPECT_LT(First, 12);
}

// With variable-height items, OnMeasureItem receives Height already set to ItemHeight (25) and may
// change it. The test waits until both items have been measured after the list drops down.
TEST_F(ComboBoxTest, VariableItemsAreMeasuredByTheControl) {
    for (const char* Item : {"a", "b"})
        Combo->Items().Add(Item);
    Combo->SetStyle(csOwnerDrawVariable);
    Combo->SetItemHeight(25);
    std::vector<int> Asked;
    Combo->OnMeasureItem = [&](TWinControl*, int Index, int& Height) {
        EXPECT_EQ(Height, 25) << "the handler starts from ItemHeight";
        Asked.push_back(Index);
        Height = 30;
    };
    ShowFocused();
    Combo->SetDroppedDown(true);
    ASSERT_TRUE(PumpUntil([&] { return Asked.size() >= 2; }));
    KeyClick(VK_ESCAPE);
}

} // namespace
