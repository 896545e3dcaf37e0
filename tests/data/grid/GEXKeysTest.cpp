// TGEX's keyboard and editor with real keys: the "_" and Backspace protections, yes/no cells,
// Enter that moves the cell, arrows over hidden and protected cells, the clipboard keys, the
// order of its key events, and the editor's events.
#include "tests/data/grid/GEXFixture.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Clipboard.h"

#include <string>
#include <vector>

namespace {

using namespace GEXTesting;
using namespace ZentTest;

using GEXKeysTest = GEXFixture;

// A leading "_" marks a protected text, so the grid refuses it as a first character. Typed with no
// editor open, it opens nothing. Just after F2 the whole text is selected and the caret is at 0,
// so it is refused there too. After "a" has replaced the selection, the "_" is accepted.
TEST_F(GEXKeysTest, UnderscoreIsRefusedAsTheFirstCharacterOnly) {
    Type("_");
    EXPECT_FALSE(Editing()) << "typed on the grid, it opens nothing";
    EXPECT_EQ(Grid->Cells(1, 1), "B1");
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    Type("_");
    EXPECT_EQ(Grid->Cells(1, 1), "B1") << "over the whole selected text the caret is at 0";
    Type("a_b");
    EXPECT_EQ(Grid->Cells(1, 1), "a_b") << "after another character it is accepted";
}

// Backspace at position 1 of "a_b" would leave "_b", a protected text, so it is refused. At the
// end it only removes the b.
TEST_F(GEXKeysTest, BackspaceCannotMakeATextProtected) {
    Grid->SetCells(1, 1, "a_b");
    Key(VK_F2);
    Key(VK_HOME);
    Key(VK_RIGHT);
    ASSERT_EQ(Grid->Editor()->SelStart(), 1);
    Key(VK_BACK);
    EXPECT_EQ(Grid->Cells(1, 1), "a_b");
    Key(VK_END);
    Key(VK_BACK);
    EXPECT_EQ(Grid->Cells(1, 1), "a_");
}

// Assigning OnKeyPress takes the place of the grid's own check, so "_x" is stored as typed.
TEST_F(GEXKeysTest, AFormsOwnOnKeyPressLosesTheProtections) {
    Grid->OnKeyPress = [](TObject*, char&) {};
    Key(VK_F2);
    Type("_x");
    EXPECT_EQ(Grid->Cells(1, 1), "_x");
}

// Yes/no cells begin with a marker byte followed by 1, 0 or nothing. Only the first typed
// character decides the value.
TEST_F(GEXKeysTest, YesNoCellsTakeTheirValueFromTheFirstCharacter) {
    struct Row {
        const char* Typed;
        const char* Stored;
        const char* Why;
    };
    const Row Rows[] = {
        {"sim", "\xDE" "1", "S is yes"},
        {"Yes", "\xDE" "1", "Y is yes too"},
        {"nao", "\xDE" "0", "N is no"},
        {"x", "\xDE", "anything else is no value"},
        {" s", "\xDE", "a blank first is no value"},
        {"", "\xDE" "0", "an emptied editor changes nothing"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        // Each pass resets the cell to "no" first, so the cases do not depend on one another.
        Grid->SetCells(2, 3, "\xDE" "0");
        Grid->SetCol(2);
        Grid->SetRow(3);
        Key(VK_F2);
        ASSERT_TRUE(Editing());
        // The editor opens with its text selected, so one Backspace empties it before the case's
        // text is typed.
        Key(VK_BACK);
        Type(R.Typed);
        Key(VK_RETURN);
        EXPECT_FALSE(Editing());
        EXPECT_EQ(Grid->Cells(2, 3), R.Stored);
    }
}

// With Automatico on, OnCalcula fires while Cells still holds the old text. Typing "2" after "1"
// shows the handler "1", not "12".
TEST_F(GEXKeysTest, AutomaticoRaisesOnCalculaBeforeEachStoredText) {
    std::vector<AnsiString> Seen;
    Grid->OnCalcula = [&](TObject*) { Seen.push_back(Grid->Cells(1, 1)); };
    Key(VK_F2);
    Type("1");
    EXPECT_TRUE(Seen.empty()) << "only with Automatico";
    Grid->Automatico = true;
    Type("2");
    EXPECT_EQ(Seen, (std::vector<AnsiString>{"1"})) << "it sees the text before the change";
}

// Row 1 is hidden and (1, 8) is protected. Enter from row 7 skips to row 9, the last row. From
// there it goes to column 2, to row 2, the first visible data row.
TEST_F(GEXKeysTest, EnterMovesDownThenToTheNextColumnsFirstVisibleDataRow) {
    Grid->ENTERTECLA = true;
    Grid->SetRowHeights(1, 0);
    At(1, 7);
    Grid->SetCells(1, 8, "_fixo");
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Row(), 9) << "a refused row is passed over";
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Col(), 2) << "from the last row: the next column";
    EXPECT_EQ(Grid->Row(), 2) << "its first visible data row (row 1 is hidden)";
    At(4, 9);
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Col(), 4) << "last column and last row: nothing moves";
    EXPECT_EQ(Grid->Row(), 9);
}

// With ENTERVERT off, Enter moves along the row and skips the protected (2, 4). From column 3, two
// more presses go to column 4 and then wrap to row 5.
TEST_F(GEXKeysTest, EnterAcrossWithoutEnterVert) {
    Grid->ENTERTECLA = true;
    Grid->ENTERVERT = false;
    Grid->SetCells(2, 4, "_fixo");
    At(1, 4);
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Col(), 3) << "the refused column is passed over";
    Key(VK_RETURN);
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Col(), 1) << "past the last column: the next row's first scrollable column";
    EXPECT_EQ(Grid->Row(), 5);
}

// The fixture leaves ENTERTECLA off, so Enter only opens the editor on (1, 1).
TEST_F(GEXKeysTest, WithoutEnterTeclaEnterOnlyOpensTheEditor) {
    Key(VK_RETURN);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_TRUE(Editing());
}

// From column 1, Right passes hidden column 2 and protected column 3. Left from 4 lands on the
// protected 3 because its neighbour is visible. A second Left then skips hidden column 2. The rows
// behave the same way with rows 2 and 3 hidden and (1, 4) protected.
TEST_F(GEXKeysTest, ArrowsJumpOverHiddenTracksAndProtectedCells) {
    Grid->SetColWidths(2, -1);
    Grid->SetCells(3, 1, "_fixo");
    Grid->SoNumeros = false; // so only the jump's own rule keeps off the protected cell
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 4) << "past the hidden column and the protected cell";
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Col(), 3) << "the left neighbour is visible: a normal move";
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->SetRowHeights(2, 0);
    Grid->SetRowHeights(3, 0);
    Grid->SetCells(1, 4, "_fixo");
    Key(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 5);
    Key(VK_UP);
    EXPECT_EQ(Grid->Row(), 4) << "a visible row above: a normal move";
    Key(VK_UP);
    EXPECT_EQ(Grid->Row(), 1);
}

// An arrow leaves the editor only at the caret's end of the text. "C1" needs two Lefts to bring
// the caret to 0, and a third moves the cell. Column 0 is fixed, so Left from column 1 stays
// there.
TEST_F(GEXKeysTest, ArrowsAtTheEditorsEdgesCarryOnToTheNextCell) {
    Key(VK_F2);
    Key(VK_END);
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 2) << "the caret at the text's end";
    EXPECT_FALSE(Editing());
    Key(VK_F2);
    Key(VK_END);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Col(), 2) << "inside the text the caret moves";
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Col(), 1);
    Key(VK_F2);
    Key(VK_HOME);
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Col(), 1) << "the fixed column is not entered";
}

// The codes are the Windows virtual keys: 40 is Down, 17 is Ctrl, 67 is C and 116 is F5. Ctrl+C is
// handled after OnKeyDown1GEX, so OnKeyDownGEX is not raised. OnKeyPressGEX still gets character
// 3.
TEST_F(GEXKeysTest, KeyEventsFirstAndLast) {
    std::vector<std::string> Seen;
    Grid->OnKeyDown1GEX = [&](TObject*, std::uint16_t& K, TShiftState) { Seen.push_back("first " + std::to_string(K)); };
    Grid->OnKeyDownGEX = [&](TObject*, std::uint16_t& K, TShiftState) { Seen.push_back("last " + std::to_string(K)); };
    Grid->OnKeyPressGEX = [&](TObject*, char& K) { Seen.push_back(std::string("press ") + K); };
    Key(VK_DOWN);
    Key('C', {ssCtrl});
    Key(VK_F5);
    const std::vector<std::string> Expected = {
        "first 40", "last 40", // a normal move
        "first 17", "last 17", // the Ctrl key itself
        "first 67",            // Ctrl+C is consumed: nothing last
        "press \x03",          // its character still comes, as WM_CHAR does
        "first 116", "last 116",
    };
    EXPECT_EQ(Seen, Expected);
}

TEST_F(GEXKeysTest, CopyPasteAndCutThroughTheClipboard) {
    int Copies = 0, Pastes = 0, Cuts = 0;
    Grid->OnCopiarPlanilha = [&](TObject*) { ++Copies; };
    Grid->OnColarPlanilha = [&](TObject*) { ++Pastes; };
    Grid->OnApagarPlanilha = [&](TObject*) { ++Cuts; };
    // Shift+Down and Shift+Right from (1, 1) select B1..C2. The copy joins cells with TAB and rows
    // with CR LF.
    Key(VK_DOWN, {ssShift});
    Key(VK_RIGHT, {ssShift});
    Key('C', {ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), "B1\tC1\r\nB2\tC2");
    EXPECT_EQ(Copies, 1);

    Grid->SetCells(4, 6, "_fixo");
    At(3, 5);
    Key('V', {ssCtrl});
    EXPECT_EQ(Grid->Cells(3, 5), "B1");
    EXPECT_EQ(Grid->Cells(4, 5), "C1");
    EXPECT_EQ(Grid->Cells(3, 6), "B2");
    EXPECT_EQ(Grid->Cells(4, 6), "_fixo") << "a protected cell keeps its text";
    EXPECT_EQ(Pastes, 1);

    // The & keeps only these three options, which drops goEditing.
    Grid->SetOptions(Grid->Options() & TGridOptions{goFixedVertLine, goFixedHorzLine, goRangeSelect});
    Key('X', {ssCtrl});
    EXPECT_EQ(Grid->Cells(3, 5), "B1") << "without goEditing Ctrl+X changes nothing";
    EXPECT_EQ(Copies, 1) << "and raises nothing";
    EXPECT_EQ(Cuts, 0);
    Grid->SetOptions(Grid->Options() | TGridOptions{goEditing});
    // The selection is now the single cell (3, 5). A cut copies first, so OnCopiarPlanilha fires
    // as well as OnApagarPlanilha.
    Key('X', {ssCtrl});
    EXPECT_EQ(Grid->Cells(3, 5), "");
    EXPECT_EQ(Clipboard()->AsText(), "B1");
    EXPECT_EQ(Copies, 2);
    EXPECT_EQ(Cuts, 1);
}

TEST_F(GEXKeysTest, PastingCorruptClipboardTexts) {
    struct Row {
        const char* Text;
        const char* Row1;
        const char* Row2;
        const char* Why;
    };
    // The paste starts at (2, 1) bounded by the grid: columns 2..4, rows 1..9.
    const Row Rows[] = {
        {"", "C1|D1|E1", "C2|D2|E2", "an empty clipboard"},
        {"x", "x|D1|E1", "C2|D2|E2", "one cell"},
        {"\t\t\t\t\t", "||", "C2|D2|E2", "only TABs, past the last column"},
        {"a\tb\tc\td\te", "a|b|c", "C2|D2|E2", "more cells than columns"},
        {"a\r\nb\r\n", "a|D1|E1", "b|D2|E2", "a trailing line end"},
        {"a\rb", "a|D1|E1", "b|D2|E2", "the clipboard gives a lone CR as CR LF"},
        {"a\nb", "a|D1|E1", "b|D2|E2", "and a lone LF"},
        {"a\t\r\n\tb", "a||E1", "|b|E2", "empty cells at both ends"},
        {"\r\n\r\n", "|D1|E1", "|D2|E2", "empty lines"},
    };
    // Each pass refills columns 2..4 of rows 1..2 with their letter and row, so (2, 1) gets 'A' +
    // 2, making "C1". This way each case starts from the same cells.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        for (int Lin = 1; Lin <= 2; ++Lin)
            for (int Col = 2; Col <= 4; ++Col)
                Grid->SetCells(Col, Lin, AnsiString(1, static_cast<char>('A' + Col)) + std::to_string(Lin));
        Clipboard()->SetAsText(R.Text);
        Grid->colarplanilha(2, 1, 4, 9);
        EXPECT_EQ(Grid->Cells(2, 1) + "|" + Grid->Cells(3, 1) + "|" + Grid->Cells(4, 1), R.Row1);
        EXPECT_EQ(Grid->Cells(2, 2) + "|" + Grid->Cells(3, 2) + "|" + Grid->Cells(4, 2), R.Row2);
    }
}

TEST_F(GEXKeysTest, TheEditorReportsItsFocusAndMayBeRefused) {
    int Left = 0;
    TObject* LeftSender = nullptr;
    Grid->OnSaidoTexto = [&](TObject* Sender) {
        ++Left;
        LeftSender = Sender;
    };
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    // Focus changes arrive through the event loop, so the test pumps events until they are seen.
    EXPECT_TRUE(PumpUntil([&] { return Grid->Editor()->Focused(); }));
    Key(VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return Left == 1; }));
    EXPECT_EQ(LeftSender, Grid->Editor()) << "the editor is the Sender";

    // Setting Confirma to false in OnEntranoTexto refuses the editor's activation.
    Grid->OnEntranoTexto = [](TObject*, bool& Confirma) { Confirma = false; };
    Key(VK_DOWN);
    Key(VK_F2);
    PumpEvents();
    EXPECT_TRUE(Grid->Focused()) << "a refused activation leaves the focus with the grid";
    EXPECT_FALSE(Grid->Editor()->Focused());
}

TEST_F(GEXKeysTest, TipoInplaceColoursTheEditor) {
    Grid->TipoInplace = 1;
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    // TipoInplace 1 gives the editor a fixed colour and the window text font colour.
    EXPECT_EQ(Grid->Editor()->Color(), 13158600);
    EXPECT_EQ(Grid->Editor()->Font().Color(), clWindowText);
    Key(VK_RETURN);
    Grid->TipoInplace = 2;
    // With TipoInplace 2, the editor takes its colour and font from OnAtributo, which is called
    // with H1 at 1.0. Row 2 gets yellow.
    Grid->OnAtributo = [](TObject*, TColor& Cor, TRect, TCanvas* Canvas, double& H1, int, int Lin, const AnsiString&) {
        EXPECT_EQ(H1, 1.0);
        Cor = Lin == 2 ? clYellow : Cor;
        Canvas->Font().SetColor(clRed);
        Canvas->Font().SetStyle({fsBold});
    };
    Key(VK_DOWN);
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Grid->Editor()->Color(), clYellow);
    EXPECT_EQ(Grid->Editor()->Font().Color(), clRed);
    EXPECT_TRUE(Grid->Editor()->Font().Style().Contains(fsBold));
}

// With goTabs, Tab moves the column and then the row: (1, 1) goes to (2, 2). At (4, 9) the column
// stays, and the row wraps to data row 1.
TEST_F(GEXKeysTest, TabWithGoTabsAlsoMovesTheRow) {
    Grid->SetOptions(Grid->Options() | TGridOptions{goTabs});
    Key(VK_TAB);
    // The grid's Tab moves a column; the grid's own key press then moves a row.
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    At(4, 9);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 4) << "nothing after the last cell";
    EXPECT_EQ(Grid->Row(), 1) << "from the last row to the first data row";
}

// A click on (3, 4) records ComboCol and ComboLin and also selects that cell.
TEST_F(GEXKeysTest, APressRecordsTheComboCell) {
    Click(3, 4);
    EXPECT_EQ(Grid->ComboCol, 3);
    EXPECT_EQ(Grid->ComboLin, 4);
    EXPECT_EQ(Grid->Col(), 3);
}

} // namespace
