// The text editor on a real form with real keys and mouse: typing, the keys' edits, the
// selection by Shift and by the mouse, the real clipboard, the one-step undo, scrolling, the
// drawing events and the colours on the screen, and texts no user types (long lines, NUL,
// lone CR).
#include "foundation/controls/LREdit.h"

#include "foundation/drawing/AMGB.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Caret.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Form.h"
#include "tests/foundation/controls/LREditFixture.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// Copies each line of a TStrings into a vector, so that whole texts can be compared with EXPECT_EQ
// and printed in full when a check fails.
std::vector<std::string> Texto(const TStrings& L) {
    std::vector<std::string> R;
    for (int I = 0; I < L.Count(); ++I)
        R.push_back(L[I]);
    return R;
}

// Records every character OnKeyPress receives and every key code OnKeyDown receives. Tests clear
// these records right before the key they check, so earlier keys do not count.
class LREditTest : public LREditFixture {
protected:
    // The fixture calls this before Ed->Loaded(), so both handlers are in place from the editor's
    // start. They only record Key and leave it unchanged.
    void BeforeLoaded() override {
        Ed->OnKeyPress = [this](TObject*, char& Key) { Pressed.push_back(Key); };
        // Downs holds the code as the handler sees it. Later tests rely on two rules: a key the
        // editor consumed arrives as 0, and a move that did move the cursor never arrives at all.
        Ed->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) { Downs.push_back(Key); };
    }

    // The pixel corner of cell P (1-based) on visible row R without card style.
    int CellX(int P) const { return 10 + (P - 1) * Ed->LarguraChar(); }
    // R counts visible rows from 0 at the top, with the same 10-pixel offset as CellX. For
    // example, with AlturaLinha 16, row 2 starts at 10 + 32 = 42.
    int RowY(int R) const { return 10 + R * Ed->AlturaLinha(); }
    // A click in the middle of the cell's right half: the column after it.
    void ClickAfter(int P, int R) {
        // X lies three quarters into cell P, inside its right half, so the click rounds to the
        // column after P. With LarguraChar 8 and P = 3: CellX(3) = 26, and 26 + 6 = 32 gives
        // 0-based column 3.
        MouseClick(*Ed, CellX(P) + Ed->LarguraChar() * 3 / 4, RowY(R) + Ed->AlturaLinha() / 2);
    }

    std::vector<char> Pressed;
    std::vector<std::uint16_t> Downs;
};

// Fresh has no parent and is never loaded, so it shows the constructor's defaults. Only the last
// check uses the fixture's loaded editor, which answers WM_GETDLGCODE with DLGC_WANTARROWS alone.
TEST_F(LREditTest, StartsAsDesigned) {
    TLREdit Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 200);
    EXPECT_EQ(Fresh.Height(), 150);
    EXPECT_TRUE(Fresh.Grande());
    EXPECT_TRUE(Fresh.ParentFont());
    EXPECT_EQ(Fresh.Lines().Count(), 0);
    EXPECT_EQ(Fresh.PrimeiraLinha(), 1);
    EXPECT_EQ(Fresh.PrimeiraColuna(), 1);
    EXPECT_EQ(Ed->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

// Cursors are {column, line}, both 0-based. After "abcd", two Lefts leave column 2, so Enter
// splits the line into "ab" and "cd" at {0,2}. Backspace there joins them back with the cursor at
// {2,1}, the join point.
TEST_F(LREditTest, TypingEnterAndBackspaceEditTheLines) {
    KeyClick(VK_RETURN);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"", ""})) << "Enter with no lines makes two";
    EXPECT_EQ(Cursor(), (TLRPos{0, 1}));
    TypeText("abcd");
    KeyClick(VK_LEFT);
    KeyClick(VK_LEFT);
    KeyClick(VK_RETURN);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"", "ab", "cd"}));
    EXPECT_EQ(Cursor(), (TLRPos{0, 2}));
    KeyClick(VK_BACK);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"", "abcd"})) << "Backspace at column 0 joins";
    EXPECT_EQ(Cursor(), (TLRPos{2, 1}));
    KeyClick(VK_BACK);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"", "acd"}));
    KeyClick(VK_HOME);
    KeyClick(VK_RETURN);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"", "", "acd"})) << "at column 0 the line moves down";
}

// Backspace inside a line paints that line alone: what the control holds afterwards must be
// what a whole repaint gives, for a Backspace in a line, over a selection and at a line start.
TEST_F(LREditTest, BackspaceLeavesTheControlAsAWholeRepaint) {
    SetText({"first line", "second line", "third line", "fourth"});
    // Grabs the control as the keys left it, then forces a full repaint and grabs again. Any pixel
    // that differs was drawn wrong by the partial paint. ASSERT_EQ inside the lambda returns only
    // from the lambda.
    auto Check = [this](const char* What) {
        const TPicture AfterKey = Grab(*Ed); // nothing invalid: the control's pixels as they are
        Ed->Invalidate();
        const TPicture Whole = Grab(*Ed);
        ASSERT_EQ(AfterKey.Width, Whole.Width);
        EXPECT_EQ(AfterKey.Pixels, Whole.Pixels) << What;
    };
    // Down and End put the cursor after "second line" (column 11). One Backspace here and three
    // more below remove "line", leaving "second " as the later check expects.
    KeyClick(VK_DOWN);
    KeyClick(VK_END);
    KeyClick(VK_BACK);
    Check("one character");
    for (int I = 0; I < 3; ++I)
        KeyClick(VK_BACK);
    Check("three characters");
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"first line", "second ", "third line", "fourth"}));
    KeyClick(VK_HOME);
    KeyClick(VK_DOWN, {ssShift});
    KeyClick(VK_BACK);
    Check("a selection");
    // The count is taken after the selection delete, so the join that follows is checked on its
    // own as exactly one line fewer.
    const int Lines = Ed->Lines().Count();
    KeyClick(VK_HOME);
    KeyClick(VK_BACK);
    EXPECT_EQ(Ed->Lines().Count(), Lines - 1);
    Check("a join");
}

// At {0,0} Delete removes 'a'. End then Delete at the end of "b" joins "cd" onto it.
TEST_F(LREditTest, DeleteRemovesCharactersJoinsAndDropsEmptyLines) {
    SetText({"ab", "cd"});
    KeyClick(VK_DELETE);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"b", "cd"}));
    KeyClick(VK_END);
    KeyClick(VK_DELETE);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"bcd"})) << "at the end of a line it joins the next";

    SetText({""});
    KeyClick(VK_DELETE);
    EXPECT_EQ(Ed->Lines().Count(), 0) << "the only line, empty, goes";
    TypeText("x");
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"x"})) << "the next character makes a first line";
    EXPECT_EQ(Cursor(), (TLRPos{1, 0}));
}

TEST_F(LREditTest, ControlCharactersTypeNothingButReachOnKeyPress) {
    SetText({"ab"});
    // Ctrl with a letter types its control character: A (1), G (7), I (Tab), L (12), S (19).
    const struct {
        std::uint16_t Key;
        char Char;
    } Cases[] = {{'A', 1}, {'G', 7}, {'I', 9}, {'L', 12}, {'S', 19}};
    // For each case the text must stay "ab", and OnKeyPress must get exactly that one control
    // character. SCOPED_TRACE prints the key code when a case fails.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        Pressed.clear();
        KeyClick(C.Key, TShiftState{ssCtrl});
        EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"ab"}));
        EXPECT_EQ(Pressed, std::vector<char>{C.Char});
    }
    Pressed.clear();
    // Escape behaves the same way: it types nothing, and OnKeyPress gets 27.
    KeyClick(VK_ESCAPE);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(Pressed, std::vector<char>{27});
}

TEST_F(LREditTest, ShiftSelectsAndCopyGivesTheTailWithItsLineBreak) {
    // Right, then Shift+End, Shift+Down and Shift+Home. The selection runs from {1,0} to {0,1}, so
    // it holds "bc" and the line break, but nothing of "def".
    SetText({"abc", "def"});
    KeyClick(VK_RIGHT);
    KeyClick(VK_END, TShiftState{ssShift});
    KeyClick(VK_DOWN, TShiftState{ssShift});
    KeyClick(VK_HOME, TShiftState{ssShift});
    ASSERT_TRUE(Ed->SelecaoAtiva());
    EXPECT_EQ(Ed->InicioSelecao(), (TLRPos{1, 0}));
    EXPECT_EQ(Ed->FimSelecao(), (TLRPos{0, 1}));
    // The clipboard is filled with other text first, so the check proves that Ctrl+C replaced it.
    Clipboard()->SetAsText("before");
    // Cleared so that Downs.back() is the last OnKeyDown of the Ctrl+C click.
    Downs.clear();
    KeyClick('C', TShiftState{ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), "bc\r\n");
    ASSERT_FALSE(Downs.empty());
    EXPECT_EQ(Downs.back(), 0) << "a consumed key reaches OnKeyDown as 0";
    KeyClick(VK_RIGHT);
    EXPECT_FALSE(Ed->SelecaoAtiva()) << "a move without Shift clears the selection";
}

TEST_F(LREditTest, CutAndPasteRoundTripThroughTheRealClipboard) {
    SetText({"one", "two", "three"});
    // The selection runs from {1,0} to {1,2}, so the cut leaves "o" + "hree" with the cursor at
    // the cut point.
    KeyClick(VK_RIGHT);
    KeyClick(VK_DOWN, TShiftState{ssShift});
    KeyClick(VK_DOWN, TShiftState{ssShift});
    KeyClick('X', TShiftState{ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), "ne\r\ntwo\r\nt");
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"ohree"}));
    EXPECT_EQ(Cursor(), (TLRPos{1, 0}));
    // Pasting at {1,0} puts the three lines back, and the cursor lands after the text of the last
    // pasted line. A second paste at {1,2} inserts the same text inside "three".
    KeyClick('V', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(Cursor(), (TLRPos{1, 2})) << "after the last pasted line";
    KeyClick('V', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"one", "two", "tne", "two", "three"}));
}

TEST_F(LREditTest, PasteOverASelectionAndOfOneLine) {
    SetText({"hello world"});
    Clipboard()->SetAsText("big");
    // End then five Shift+Lefts select "world", columns 6 to 11. The paste replaces it with "big"
    // and leaves the cursor at 6 + 3 = 9.
    KeyClick(VK_END);
    for (int I = 0; I < 5; ++I)
        KeyClick(VK_LEFT, TShiftState{ssShift});
    KeyClick('V', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"hello big"}));
    EXPECT_EQ(Cursor(), (TLRPos{9, 0}));
    EXPECT_FALSE(Ed->SelecaoAtiva());
    // With the clipboard cleared, Ctrl+V must leave the text as it is.
    Clipboard()->Clear();
    KeyClick('V', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"hello big"})) << "an empty clipboard pastes nothing";
}

TEST_F(LREditTest, UndoTogglesWithRedo) {
    // Undo keeps a single step, and a second Ctrl+Z redoes it. The cursor comes back too: {1,0}
    // before the typed 'b', {2,0} after it.
    SetText({"a"});
    KeyClick(VK_END);
    TypeText("b");
    KeyClick('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Cursor(), (TLRPos{1, 0}));
    KeyClick('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"ab"})) << "twice returns to before the first";
    EXPECT_EQ(Cursor(), (TLRPos{2, 0}));
}

// The undo step keeps only the lines an edit can reach: in a text of many lines every kind of
// edit, near the ends too, must come back whole with Ctrl+Z and again with a second Ctrl+Z.
TEST_F(LREditTest, UndoOfEveryEditInALongTextRestoresTheWholeText) {
    std::vector<std::string> Base;
    for (int I = 0; I < 40; ++I)
        Base.push_back(I == 39 ? std::string() : "linha " + std::to_string(I));
    const struct {
        const char* Why;
        int Line, Column;
        std::function<void()> Edit;
    } Cases[] = {
        {"a typed letter", 20, 3, [this] { TypeText("x"); }},
        {"Enter splits a line", 20, 2, [this] { KeyClick(VK_RETURN); }},
        {"Backspace at a line start joins it to the one before", 20, 0, [this] { KeyClick(VK_BACK); }},
        {"Delete at a line end joins the next", 20, 7, [this] { KeyClick(VK_DELETE); }},
        {"Delete of the empty last line", 39, 0, [this] { KeyClick(VK_DELETE); }},
        {"a paste of several lines", 10, 4,
         [this] {
             Clipboard()->SetAsText("um\r\ndois\r\ntres\r\n");
             KeyClick('V', TShiftState{ssCtrl});
         }},
        {"a cut of a selection over many lines", 5, 2,
         [this] {
             // Twelve Shift+Downs from {2,5} select through to {2,17} before the cut.
             for (int I = 0; I < 12; ++I)
                 KeyClick(VK_DOWN, TShiftState{ssShift});
             KeyClick('X', TShiftState{ssCtrl});
         }},
        {"a letter typed over a selection upwards", 30, 1,
         [this] {
             for (int I = 0; I < 7; ++I)
                 KeyClick(VK_UP, TShiftState{ssShift});
             TypeText("y");
         }},
        {"Enter on the last line", 39, 0, [this] { KeyClick(VK_RETURN); }},
        {"Backspace on the first line", 0, 2, [this] { KeyClick(VK_BACK); }},
        {"a cursor left beyond the text", 90, 50, [this] { TypeText("z"); }},
    };
    // SetText restores Base for every case. EXPECT_NE makes sure the edit changed something;
    // otherwise the undo checks would prove nothing. The three Ctrl+Z presses then alternate undo,
    // redo, undo.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        SetText(Base);
        Ed->LinhaCursor = Case.Line;
        Ed->ColunaCursor = Case.Column;
        Case.Edit();
        const std::vector<std::string> After = Texto(Ed->Lines());
        EXPECT_NE(After, Base);
        KeyClick('Z', TShiftState{ssCtrl});
        EXPECT_EQ(Texto(Ed->Lines()), Base);
        KeyClick('Z', TShiftState{ssCtrl});
        EXPECT_EQ(Texto(Ed->Lines()), After) << "redo gives the edit back";
        KeyClick('Z', TShiftState{ssCtrl});
        EXPECT_EQ(Texto(Ed->Lines()), Base) << "and undo again";
    }
}

TEST_F(LREditTest, UndoComesBackExactlyAfterEachEdit) {
    std::vector<std::string> Text;
    for (int I = 0; I < 30; ++I)
        Text.push_back("texto " + std::to_string(I));
    SetText(Text);
    // Each edit against the text just before it, which only the editor's own keys change.
    const auto Check = [&](const std::function<void()>& Edit) {
        const std::vector<std::string> Before = Texto(Ed->Lines());
        const TLRPos At = Cursor();
        Edit();
        const std::vector<std::string> After = Texto(Ed->Lines());
        KeyClick('Z', TShiftState{ssCtrl});
        EXPECT_EQ(Texto(Ed->Lines()), Before);
        EXPECT_EQ(Cursor(), At);
        KeyClick('Z', TShiftState{ssCtrl});
        EXPECT_EQ(Texto(Ed->Lines()), After);
    };
    Ed->LinhaCursor = 12;
    Ed->ColunaCursor = 2;
    Check([this] { TypeText("k"); });
    Check([this] { KeyClick(VK_RETURN); });
    Check([this] { KeyClick(VK_BACK); });
    Check([this] {
        Clipboard()->SetAsText("a\r\nb\r\nc\r\nd");
        KeyClick('V', TShiftState{ssCtrl});
    });
    // The five-line selection is made before Check, so Check's recorded cursor is taken with the
    // selection already in place.
    for (int I = 0; I < 5; ++I)
        KeyClick(VK_UP, TShiftState{ssShift});
    Check([this] { KeyClick(VK_DELETE); }); // the selection of five lines
}

// A change made through Lines() between an edit and Ctrl+Z: the undo still gives the whole
// text as it was before the edit, the change included in nothing.
TEST_F(LREditTest, UndoAfterAChangeFromOutsideGivesTheTextBeforeTheEdit) {
    SetText({"zero", "um", "dois", "tres", "quatro", "cinco"});
    // Typing at {4,2} turns "dois" into "doiss". BeforeEdit is the text as it stood before that
    // key.
    Ed->LinhaCursor = 2;
    Ed->ColunaCursor = 4;
    TypeText("s");
    const std::vector<std::string> BeforeEdit{"zero", "um", "dois", "tres", "quatro", "cinco"};
    // Three changes through Lines() that are not editor keys: one line deleted, one added, one
    // inserted.
    Ed->Lines().Delete(0);
    Ed->Lines().Add("seis");
    Ed->Lines().Insert(0, "menos um");
    const std::vector<std::string> Changed = Texto(Ed->Lines());
    // Undo gives the text from before the edit, not the changed text with the 's' removed. Redo
    // then gives Changed, the text exactly as it stood at the first Ctrl+Z.
    KeyClick('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), BeforeEdit);
    KeyClick('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), Changed);
    // A handler that changes the text as the editor reports each change.
    SetText({"a", "b", "c"});
    // Adds "eco" while the text has fewer than five lines. For this three-line text the expected
    // result has two "eco" lines.
    Ed->OnChangeLines = [this](TObject*) {
        if (Ed->Lines().Count() < 5)
            Ed->Lines().Add("eco");
    };
    Ed->LinhaCursor = 1;
    Ed->ColunaCursor = 1;
    TypeText("!");
    // The handler is removed before Ctrl+Z, so undo and redo are not echoed.
    Ed->OnChangeLines = nullptr;
    const std::vector<std::string> Echoed = Texto(Ed->Lines());
    EXPECT_EQ(Echoed, (std::vector<std::string>{"a", "b!", "c", "eco", "eco"}));
    // Undo returns to the text at the key press, without the echoed lines. Redo returns Echoed,
    // echoes included.
    KeyClick('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"a", "b", "c"}))
        << "the text as it was when the key was pressed";
    KeyClick('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), Echoed);
}

TEST_F(LREditTest, ClicksHitTheCells) {
    SetText({"abcdef", "", "xy"});
    const int W = Ed->LarguraChar();
    const int H = Ed->AlturaLinha();
    // The first two cases split on the middle of a cell. The third click, at x = 4, falls left of
    // the 10-pixel offset and gives column 0. A click past a line's end clamps to the line's
    // length, 6. A click on an empty line gives 0. A click below the last line lands at the end of
    // the last line, {2,2}, whatever its x.
    const struct {
        const char* Why;
        int X, Y;
        TLRPos Expected;
    } Cases[] = {
        {"left half of the third cell", CellX(3) + 1, RowY(0) + H / 2, {2, 0}},
        {"right half of the third cell", CellX(3) + W - 1, RowY(0) + H / 2, {3, 0}},
        {"left of the text", 4, RowY(0) + H / 2, {0, 0}},
        {"past the end of the line", CellX(20), RowY(0) + H / 2, {6, 0}},
        {"an empty line", CellX(4), RowY(1) + H / 2, {0, 1}},
        {"below the last line", CellX(1), RowY(10), {2, 2}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // No case may leave a selection after its click.
        MouseClick(*Ed, C.X, C.Y);
        EXPECT_EQ(Cursor(), C.Expected);
        EXPECT_FALSE(Ed->SelecaoAtiva());
    }
}

TEST_F(LREditTest, DraggingSelectsAndADoubleClickClearsIt) {
    SetText({"abcdef", "ghij"});
    const int Y0 = RowY(0) + Ed->AlturaLinha() / 2;
    // The press lands on the left edge of cell 2 (column 1); the release lands on cell 3 of row 1
    // (column 2). The selection is therefore "bcdef", the line break and "gh", with the cursor at
    // the release.
    MousePress(*Ed, CellX(2), Y0);
    MouseMove(*Ed, CellX(3), RowY(1) + Ed->AlturaLinha() / 2);
    MouseRelease(*Ed, CellX(3), RowY(1) + Ed->AlturaLinha() / 2);
    ASSERT_TRUE(Ed->SelecaoAtiva());
    EXPECT_EQ(Ed->TextoSelecionado(), "bcdef\r\ngh");
    EXPECT_EQ(Cursor(), (TLRPos{2, 1}));
    // After the release, mouse moves must not extend the selection.
    MouseMove(*Ed, CellX(5), Y0);
    EXPECT_EQ(Ed->TextoSelecionado(), "bcdef\r\ngh") << "moves after the release select nothing";
    // A double click clears the selection. The move and pump after it check that the selecting has
    // ended too.
    MouseDoubleClick(*Ed, CellX(4), Y0);
    EXPECT_FALSE(Ed->SelecaoAtiva());
    MouseMove(*Ed, CellX(6), Y0);
    PumpEvents();
    EXPECT_FALSE(Ed->SelecaoAtiva()) << "the posted release ended the selecting";
}

TEST_F(LREditTest, ArrowsPagesAndScrolling) {
    std::vector<std::string> Many;
    for (int I = 0; I < 100; ++I)
        Many.push_back("line " + std::to_string(I));
    SetText(Many);
    const int Visible = Ed->LinhasVisiveis();
    ASSERT_GT(Visible, 3);
    // The vertical maximum is the last first line that still fills the view: 100 - Visible + 1.
    EXPECT_EQ(Ed->ScrollInfo(SB_VERT).Max, 100 - Visible + 1);
    EXPECT_EQ(Ed->ScrollInfo(SB_HORZ).Max, 80);
    // Visible - 1 Downs put the cursor on the last visible row without scrolling. One more Down
    // scrolls the view by one line.
    for (int I = 0; I < Visible - 1; ++I)
        KeyClick(VK_DOWN);
    EXPECT_EQ(Ed->PrimeiraLinha(), 1) << "the cursor on the last visible row, no scroll";
    KeyClick(VK_DOWN);
    EXPECT_EQ(Ed->PrimeiraLinha(), 2);
    Downs.clear();
    // Page Down moves from line Visible to 2 * Visible + 1. Page Up then goes back Visible - 1
    // lines, to Visible + 2.
    KeyClick(VK_NEXT);
    EXPECT_EQ(Ed->LinhaCursor, 2 * Visible + 1) << "Page Down goes visible lines + 1 down";
    EXPECT_TRUE(Downs.empty()) << "a move that moved the cursor does not reach OnKeyDown";
    KeyClick(VK_PRIOR);
    EXPECT_EQ(Ed->LinhaCursor, Visible + 2) << "Page Up visible lines - 1 up";
    for (int I = 0; I < 200; ++I)
        KeyClick(VK_NEXT);
    EXPECT_EQ(Ed->LinhaCursor, 99);
    EXPECT_EQ(Ed->PrimeiraLinha(), 100 - Visible + 1);
    Downs.clear();
    KeyClick(VK_DOWN);
    EXPECT_EQ(Downs, std::vector<std::uint16_t>{VK_DOWN}) << "a move that could not move does";

    const struct {
        int Code;
        int Pos;
        int Expected;
    } Bars[] = {{SB_LINEUP, 0, 100 - Visible}, {SB_PAGEUP, 0, 100 - Visible - 4}, {SB_THUMBTRACK, 7, 7},
                {SB_LINEDOWN, 0, 8}, {SB_PAGEDOWN, 0, 12}, {SB_THUMBPOSITION, 1000, 100 - Visible + 1}};
    // The cases run in order from the maximum set above. SB_LINEUP goes back one line; SB_PAGEUP
    // goes back four more in this view; the thumb codes set the position; SB_THUMBPOSITION 1000
    // clamps to the maximum. The position travels in the high word.
    for (const auto& B : Bars) {
        SCOPED_TRACE(B.Code);
        Ed->Perform(WM_VSCROLL, static_cast<std::uintptr_t>(B.Code | (B.Pos << 16)));
        EXPECT_EQ(Ed->PrimeiraLinha(), B.Expected);
    }
    // A line step right moves the first column from 1 to 2. A page step left clamps at 1 and never
    // goes lower.
    Ed->Perform(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_EQ(Ed->PrimeiraColuna(), 2);
    Ed->Perform(WM_HSCROLL, SB_PAGEUP);
    EXPECT_EQ(Ed->PrimeiraColuna(), 1);
}

TEST_F(LREditTest, TheViewNeverStartsBeforeTheText) {
    SetText({"ab", "cd", "", std::string(300, 'x')});
    // End on the long line scrolls right; End on a short line must not scroll to column 0 or
    // less, and joins at the top must not move the view above line 1.
    KeyClick(VK_NEXT);
    KeyClick(VK_END);
    EXPECT_GT(Ed->PrimeiraColuna(), 1);
    // Two Ups reach "cd". End on that short line must not push the first column below 1, and Home
    // returns it to 1.
    KeyClick(VK_UP);
    KeyClick(VK_UP);
    KeyClick(VK_END);
    EXPECT_GE(Ed->PrimeiraColuna(), 1);
    KeyClick(VK_HOME);
    EXPECT_EQ(Ed->PrimeiraColuna(), 1);
    KeyClick(VK_DOWN);
    KeyClick(VK_BACK);
    KeyClick(VK_DELETE);
    EXPECT_EQ(Ed->PrimeiraLinha(), 1);
    const TPicture Shot = Grab(*Ed);
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"ab", "cd" + std::string(300, 'x')}));
    EXPECT_EQ(Shot.Pixel(CellX(1), RowY(1) - 1), ColorToRGB(Ed->Color()) & 0xFFFFFF);
}

TEST_F(LREditTest, ACursorLeftBeyondAShorterTextIsBroughtBack) {
    SetText({"a long first line", "second", "third"});
    KeyClick(VK_NEXT);
    KeyClick(VK_END);
    SetText({"ab"});
    // The typed character is appended at the end of "ab".
    TypeText("!");
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"ab!"}));
    SetText({"xy"});
    // Backspace, Delete and Enter from the out-of-range cursor must still leave a text of exactly
    // two lines.
    KeyClick(VK_BACK);
    KeyClick(VK_DELETE);
    KeyClick(VK_RETURN);
    EXPECT_EQ(Ed->Lines().Count(), 2);
}

TEST_F(LREditTest, LongLinesNulAndLoneCrSurviveTheClipboard) {
    const std::string Long(100000, 'q');
    SetText({Long + "z"});
    // From column 0, Shift+End selects the whole 100001-character line.
    KeyClick(VK_END, TShiftState{ssShift});
    KeyClick('C', TShiftState{ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), Long + "z") << "no line is cut at 255 characters, no copy at 64000";
    // Pasting into an empty text must create a single line of the full length.
    SetText({});
    KeyClick('V', TShiftState{ssCtrl});
    ASSERT_EQ(Ed->Lines().Count(), 1);
    EXPECT_EQ(Ed->Lines()[0].size(), Long.size() + 1) << "nor a paste at 32000";

    // The line holds a NUL inside it. Typing at the end must keep the NUL and the byte after it,
    // and Grab must paint the line; its picture is not checked.
    SetText({std::string("a\0b", 3)});
    KeyClick(VK_END);
    TypeText("c");
    EXPECT_EQ(Ed->Lines()[0], std::string("a\0bc", 4));
    (void)Grab(*Ed);

    SetText({"[]"});
    // The cursor sits between '[' and ']', so pasting "x\ry" splits the line around the CR.
    KeyClick(VK_HOME);
    KeyClick(VK_RIGHT);
    Clipboard()->SetAsText("x\ry");
    KeyClick('V', TShiftState{ssCtrl});
    EXPECT_EQ(Texto(Ed->Lines()), (std::vector<std::string>{"[x", "y]"})) << "a lone CR ends a line too";
}

TEST_F(LREditTest, TheCaretStandsAtTheCursor) {
    SetText({"abc"});
    // After End the cursor is at column 3, so the caret stands on the left edge of cell 4, two
    // pixels wide and one line high.
    KeyClick(VK_END);
    TCaretState Caret;
    ASSERT_TRUE(GetCaretState(Caret));
    EXPECT_EQ(Caret.Window, Ed->Handle());
    EXPECT_EQ(Caret.X, CellX(4));
    EXPECT_EQ(Caret.Width, 2);
    EXPECT_EQ(Caret.Height, Ed->AlturaLinha());
    EXPECT_TRUE(Caret.Shown);
    KeyClick(VK_HOME);
    ASSERT_TRUE(GetCaretState(Caret));
    EXPECT_EQ(Caret.X, CellX(1));
    // Clearing the active control and focusing the form takes the focus from the editor. After
    // that, GetCaretState must find no caret.
    Main->SetActiveControl(nullptr);
    Main->SetFocus();
    PumpUntil([this] { return !Ed->Focused(); });
    EXPECT_FALSE(GetCaretState(Caret)) << "losing the focus destroys the caret";
}

// The drawing events in their order and the colours they set, on the screen.
class LREditDrawTest : public LREditTest {};

TEST_F(LREditDrawTest, HandlersColourTheTextAndSelectionIsYellowOnNavy) {
    struct Call {
        char C;
        int Line, Char, X;
    };
    std::vector<Call> Calls;
    std::vector<std::string> LinesSeen;
    Ed->OnEscreveLinha = [&](TObject*, const AnsiString& Linha, TCanvas&) { LinesSeen.push_back(Linha); };
    // Each call records the drawing state. The handler requires escreve to arrive false, then
    // paints 'r' on red and every other character on white, in black.
    Ed->OnEscreveChar = [&](TObject*, char C, bool& escreve, TCanvas& cnv) {
        EXPECT_FALSE(escreve);
        Calls.push_back({C, Ed->LinhaDesenho(), Ed->CharDesenho(), Ed->XDesenho()});
        cnv.Brush().SetColor(C == 'r' ? clRed : clWhite);
        cnv.Font().SetColor(clBlack);
    };
    SetText({"rgr", "s"});
    // Cleared after SetText, so only the forced repaint that follows is recorded.
    Calls.clear();
    LinesSeen.clear();
    Ed->Invalidate();
    const TPicture Shot = Grab(*Ed);
    ASSERT_GE(Calls.size(), 5u);
    EXPECT_EQ(Calls[0].C, 'r');
    EXPECT_EQ(Calls[0].Line, -1) << "the reset call comes first";
    EXPECT_EQ(Calls[0].X, -1);
    EXPECT_EQ(Calls[1].Char, 1);
    EXPECT_EQ(Calls[1].X, CellX(1));
    EXPECT_EQ(Calls[3].Char, 3);
    EXPECT_EQ(Calls[4].Line, 1);
    EXPECT_EQ(LinesSeen, (std::vector<std::string>{"rgr", "s"}));
    // The top right corner of a cell: clear of the glyph and of the caret at its left.
    const int Corner = Ed->LarguraChar() - 1;
    EXPECT_EQ(Shot.Pixel(CellX(1) + Corner, RowY(0)), ColorToRGB(clRed));
    EXPECT_EQ(Shot.Pixel(CellX(2) + Corner, RowY(0)), ColorToRGB(clWhite));

    // Right then Shift+Right selects the 'g' in column 1. Its cell turns navy, while cell 3 keeps
    // its red. The caret now stands at the left edge of cell 3, which it shows as inverted red.
    KeyClick(VK_RIGHT);
    KeyClick(VK_RIGHT, TShiftState{ssShift});
    Ed->Invalidate();
    const TPicture Sel = Grab(*Ed);
    EXPECT_EQ(Sel.Pixel(CellX(2) + Corner, RowY(0)), ColorToRGB(clNavy));
    EXPECT_EQ(Sel.Pixel(CellX(3) + Corner, RowY(0)), ColorToRGB(clRed));
    EXPECT_EQ(Sel.Pixel(CellX(3), RowY(0)), ColorToRGB(clRed) ^ 0xFFFFFF) << "the caret, inverted";
    // Searches the selected cell for any yellow pixel, which must come from the glyph.
    bool Yellow = false;
    for (int X = CellX(2); X < CellX(3); ++X)
        for (int Y = RowY(0); Y < RowY(1); ++Y)
            Yellow = Yellow || Sel.Pixel(X, Y) == ColorToRGB(clYellow);
    EXPECT_TRUE(Yellow) << "the selected character's glyph";
    Sel.SavePng(ArtifactPath("LREditSelection.png").string());
}

TEST(LREditCardTest, ButtonFaceBecomesLighterCardsWithLineNumbers) {
    TForm Main(nullptr);
    Main.SetBounds(40, 40, 400, 300);
    auto* Ed = new TLREdit(&Main);
    Ed->SetParent(&Main);
    Ed->SetBounds(10, 10, 300, 200);
    Ed->SetParentColor(false);
    // The form's face colour is replaced at Loaded by SomaCor of it with 21, 21, 21. The line
    // height becomes the larger of the "H" height plus 1 and EscalaTela(21).
    Ed->SetColor(clBtnFace);
    Ed->Loaded();
    EXPECT_EQ(Ed->Color(), SomaCor(clBtnFace, 21, 21, 21));
    EXPECT_EQ(Ed->AlturaLinha(), std::max(Ed->Canvas().TextHeight("H") + 1, EscalaTela(21)));
    TStringList L;
    L.Add("abc");
    Ed->SetLines(L);
    ASSERT_TRUE(ShowAndActivate(Main));
    const TPicture Shot = Grab(*Ed);
    // Counts pixels of grey RGB(128,128,128) in x 4 to 47 over the first row's height, where the
    // line number 1 is drawn.
    int Grey = 0;
    for (int X = 4; X < 48; ++X)
        for (int Y = 10; Y < 10 + Ed->AlturaLinha(); ++Y)
            Grey += Shot.Pixel(X, Y) == RGB(128, 128, 128) ? 1 : 0;
    EXPECT_GT(Grey, 0) << "the line number 1: in grey";
    EXPECT_EQ(Shot.Pixel(2, 12), ColorToRGB(clWindow)) << "the card's left edge";
    Shot.SavePng(ArtifactPath("LREditCard.png").string());
}

// Enter and the Backspace that joins two lines copy the rows that only moved and paint the
// rest: the control must hold what a whole repaint gives, plain, with line numbers and as
// cards, coloured by a handler, in a view scrolled down or sideways, where numbers grow a
// digit, where the text ends inside the view and where the key scrolls the view; and only
// the changed lines are painted again (the handler's count).
TEST(LREditMovedLinesTest, EnterAndJoinLeaveTheControlAsAWholeRepaint) {
    struct Style {
        const char* Name;
        bool Grande, Card, Coloured;
    };
    // The four styles combine line numbers (Grande), cards (the face colour, as in the card test)
    // and a colouring handler.
    const Style Styles[] = {
        {"plain", false, false, false},
        {"numbered", true, false, false},
        {"cards", true, true, false},
        {"numbered and coloured", true, false, true},
    };
    struct Case {
        const char* Why;
        int Lines;      // the text: this many lines
        int First;      // the view's first line (1-based)
        int Column;     // the view's first column (1-based)
        int Line, Col;  // the cursor
        bool Enter;     // Enter, or Backspace at column 0
        // The most OnEscreveLinha calls the key may cause.
        int MostPainted;
    };
    // A Line of -1 means the row computed from the view, as set further down. A Col past a line's
    // end is clamped to its length.
    const Case Cases[] = {
        {"Enter in the middle of a line", 200, 1, 1, 4, 5, true, 2},
        {"Enter at a line's start", 200, 1, 1, 6, 0, true, 2},
        {"Enter at a line's end", 200, 1, 1, 2, 99, true, 2},
        {"Enter in a view scrolled down, numbers growing a digit", 200, 92, 1, 96, 3, true, 2},
        {"Enter in a view scrolled sideways", 200, 1, 4, 3, 6, true, 2},
        {"Enter on the last row: the view scrolls", 200, 1, 1, -1, 2, true, 2},
        {"Enter where the text ends in the view", 6, 1, 1, 3, 2, true, 2},
        {"a join with the first line at the top", 200, 1, 1, 5, 0, false, 2},
        {"a join in a view scrolled down: the rows above move", 200, 95, 1, 99, 0, false, 2},
        {"a join of a line from 100 on", 200, 98, 1, 100, 0, false, 2},
        {"a join where the text ends in the view", 7, 1, 1, 4, 0, false, 2},
        {"a join in a view scrolled sideways", 200, 1, 3, 2, 0, false, 2},
    };
    for (const Style& St : Styles)
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(St.Name) + ": " + C.Why);
            TForm Main(nullptr);
            Main.SetBounds(40, 40, 520, 420);
            auto* Ed = new TLREdit(&Main);
            Ed->SetParent(&Main);
            Ed->SetBounds(10, 10, 460, 330);
            if (St.Card) {
                Ed->SetParentColor(false);
                Ed->SetColor(clBtnFace);
            }
            Ed->Loaded();
            Ed->SetGrande(St.Grande);
            if (St.Coloured)
                Ed->OnEscreveChar = [](TObject*, char c, bool&, TCanvas& cnv) {
                    const bool Letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                    cnv.Font().SetColor(Letter ? clNavy : (c == '(' ? clMaroon : clBlack));
                    cnv.Brush().SetColor(c == 'j' ? clYellow : clWindow);
                };
            // Lines starting with glyphs that reach left of their cell, of every length.
            const char* Starts[] = {"j", "(f", "W", "_", "", "Jj"};
            TStringList L;
            for (int I = 0; I < C.Lines; ++I)
                L.Add(std::string(Starts[I % 6]) + "linha " + std::to_string(I) + std::string(I % 9 * 3, 'm') + " fim");
            Ed->SetLines(L);
            ASSERT_TRUE(ShowAndActivate(Main));
            Ed->SetFocus();
            ASSERT_TRUE(PumpUntil([Ed] { return Ed->Focused(); }));
            // The view as asked, through the scroll bars as a user moves it.
            Ed->Perform(WM_VSCROLL, SB_THUMBPOSITION | (C.First << 16), 0);
            Ed->Perform(WM_HSCROLL, SB_THUMBPOSITION | (C.Column << 16), 0);
            ASSERT_EQ(Ed->PrimeiraLinha(), C.First);
            ASSERT_EQ(Ed->PrimeiraColuna(), C.Column);
            const int Line = C.Line >= 0 ? C.Line : C.First - 1 + Ed->LinhasVisiveis() - 2;
            Ed->LinhaCursor = Line;
            Ed->ColunaCursor = std::min(C.Col, static_cast<int>(Ed->Lines()[Line].size()));
            (void)Grab(*Ed); // everything painted before the key
            int Painted = 0;
            // Set only around the key, so Painted counts the lines drawn by the key alone.
            Ed->OnEscreveLinha = [&](TObject*, const AnsiString&, TCanvas&) { ++Painted; };
            const int Count = Ed->Lines().Count();
            // 13 for Enter, 8 for Backspace, both sent straight to DoKeyPress instead of as window
            // key events.
            char Key = C.Enter ? 13 : 8;
            Ed->DoKeyPress(Key);
            Ed->OnEscreveLinha = nullptr;
            ASSERT_EQ(Ed->Lines().Count(), Count + (C.Enter ? 1 : -1));
            EXPECT_LE(Painted, C.MostPainted) << "the lines that only moved were copied";
            // The view is recorded now, so the full repaint cannot hide a difference in scrolling.
            const int FirstAfter = Ed->PrimeiraLinha();
            const TPicture AfterKey = Grab(*Ed);
            Ed->Invalidate();
            const TPicture Whole = Grab(*Ed);
            EXPECT_EQ(Ed->PrimeiraLinha(), FirstAfter) << "a whole repaint keeps the view";
            ASSERT_EQ(AfterKey.Width, Whole.Width);
            // Differ++ == 0 holds only at the first mismatch, so FirstX and FirstY keep its
            // position while every mismatch is still counted.
            int Differ = 0, FirstX = -1, FirstY = -1;
            for (int Y = 0; Y < Whole.Height; ++Y)
                for (int X = 0; X < Whole.Width; ++X)
                    if (AfterKey.Pixel(X, Y) != Whole.Pixel(X, Y) && Differ++ == 0) {
                        FirstX = X;
                        FirstY = Y;
                    }
            EXPECT_EQ(Differ, 0) << "pixels unlike a whole repaint, the first at " << FirstX << ", " << FirstY;
            // Both pictures are saved as artifacts only when they differ.
            if (Differ != 0) {
                AfterKey.SavePng(ArtifactPath("LREditMovedAfterKey.png").string());
                Whole.SavePng(ArtifactPath("LREditMovedWhole.png").string());
            }
            // The vertical maximum must follow the new line count, never below 1. For example, 7
            // lines in a 20-line view give max(-12, 1) = 1.
            EXPECT_EQ(Ed->ScrollInfo(SB_VERT).Max, std::max(Ed->Lines().Count() - Ed->LinhasVisiveis() + 1, 1));
        }
}

} // namespace
