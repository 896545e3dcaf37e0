// TGEX's drop-down lists with real events on a shown form: opening by mouse and by Enter,
// the list's place and height, choosing by mouse and by keys, closing on Escape and on a
// focus loss, and the button mode that opens only on the cell's button.
#include "tests/data/grid/GEXFixture.h"

#include "foundation/controls/Janif.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Screen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace GEXTesting;
using namespace ZentTest;

class GEXComboTest : public GEXFixture {
protected:
    void SetUp() override {
        GEXFixture::SetUp();
        // Logs each question with the preset the grid passed in Linhas. It answers yes only for
        // column 2 from row 1 down, so row 0 and every other column have no list.
        Grid->OnTCombo = [this](TObject*, bool& Tem, int& Linhas) {
            Asked.push_back({Grid->ComboCol, Grid->ComboLin, Linhas});
            if (Grid->ComboCol == 2 && Grid->ComboLin >= 1) {
                Tem = true;
                Linhas = Lines;
            }
        };
        Grid->OnCDesenha = [](TObject*, int Linha, AnsiString& Text) { Text = "item " + std::to_string(Linha); };
        // Chosen lines are named like drawn ones. OnCClica and OnSaidoTexto also log to Events, so
        // tests can check the order of the two.
        Grid->OnCClica = [this](TObject*, int Linha, AnsiString& Text) {
            Events.push_back("clica " + std::to_string(Linha));
            Text = "item " + std::to_string(Linha);
        };
        Grid->OnSaidoTexto = [this](TObject*) { Events.push_back("saido"); };
    }
    TJanif& List() { return *Grid->Janif(); }
    int TextLine() {
        TCanvas& C = List().Canvas();
        // The list's font is copied onto its canvas first, so TextHeight measures in the font the
        // lines are drawn with.
        C.Font().Assign(List().Font());
        return C.TextHeight("jHi");
    }
    // Shown means visible and focused; closed means hidden with the focus back on the grid. Both
    // pump events until true or until PumpUntil gives up.
    bool ListShown() { return PumpUntil([&] { return List().Visible() && List().Focused(); }); }
    bool ListClosed() { return PumpUntil([&] { return !List().Visible() && Grid->Focused(); }); }

    struct Ask {
        int Col, Lin, Preset;
    };
    int Lines = 5;
    std::vector<Ask> Asked;
    std::vector<std::string> Events;
};

TEST_F(GEXComboTest, ACellWithoutAListOpensNothing) {
    Click(1, 3);
    EXPECT_FALSE(List().Visible());
    EXPECT_FALSE(Grid->ApareceCombo(3, 3));
    EXPECT_FALSE(Grid->ListaAberta());
    EXPECT_EQ(Grid->ComboCol, 3) << "the cell in question is recorded";
    Grid->OnTCombo = nullptr;
    EXPECT_FALSE(Grid->ApareceCombo(2, 3));
}

TEST_F(GEXComboTest, AClickOpensTheListUnderTheCellAsWideAsIt) {
    struct Case {
        int Lines, Shown;
    };
    // Shown lines are |Lines| + 1, capped at 20: 5 gives 6, -4 gives 5 and 30 gives 20, while
    // Linhas keeps |Lines|.
    for (const Case C : {Case{5, 6}, Case{30, 20}, Case{-4, 5}}) {
        SCOPED_TRACE(C.Lines);
        Lines = C.Lines;
        Click(2, 2);
        ASSERT_TRUE(ListShown());
        EXPECT_TRUE(Grid->ListaAberta());
        EXPECT_EQ(List().Linhas(), std::abs(C.Lines));
        EXPECT_EQ(List().Valor(), 0);
        const TRect Cell = Grid->CellRect(2, 2);
        // The list's top-left sits on the cell's bottom-left corner, in screen coordinates.
        const TPoint At = Grid->ClientToScreen(TPoint{Cell.Left, Cell.Bottom});
        EXPECT_EQ(List().Left(), At.X);
        EXPECT_EQ(List().Top(), At.Y);
        EXPECT_EQ(List().Width(), Cell.Right - Cell.Left);
        EXPECT_EQ(List().Height(), C.Shown * TextLine());
        // Each case closes the list, so the next click opens it afresh.
        Key(VK_ESCAPE);
        ASSERT_TRUE(ListClosed());
    }
}

TEST_F(GEXComboTest, ChoosingALineByMouseWritesItsTextIntoTheCell) {
    Click(2, 3);
    ASSERT_TRUE(ListShown());
    // This is the middle of the third line (index 2), which OnCClica reports as 3.
    const int Y = List().LineHeight() * 2 + List().LineHeight() / 2;
    MouseClick(List(), 10, Y);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 3), "item 3");
    // The choice is reported before the text-left event.
    EXPECT_EQ(Events, (std::vector<std::string>{"clica 3", "saido"}));
    EXPECT_FALSE(Grid->ListaAberta());
}

TEST_F(GEXComboTest, ChoosingByKeysAndTheYesNoRuleOfTypedTexts) {
    // The cell holds only the yes/no prefix, so choosing "Sim" stores the prefix followed by 1.
    Grid->SetCells(2, 4, "\xDE");
    Grid->OnCClica = [](TObject*, int Linha, AnsiString& Text) { Text = Linha == 1 ? "Sim" : "N\xE3o"; };
    Click(2, 4);
    ASSERT_TRUE(ListShown());
    Key(VK_DOWN);
    Key(VK_UP);
    Key(VK_RETURN);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 4), "\xDE" "1") << "a yes/no cell takes the choice as a typed text";
    Click(2, 5);
    ASSERT_TRUE(ListShown());
    // Two Downs pick the third line, reported as 3. In this plain cell, the no word is stored as
    // given.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(ListClosed());
    EXPECT_EQ(Grid->Cells(2, 5), "N\xE3o");
}

TEST_F(GEXComboTest, EscapeAndAFocusLossCloseWithoutAChoice) {
    Click(2, 3);
    ASSERT_TRUE(ListShown());
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    ASSERT_TRUE(ListClosed());
    // Still the fixture's own text for column 2, row 3.
    EXPECT_EQ(Grid->Cells(2, 3), "C3");
    EXPECT_FALSE(Grid->ListaAberta());
    EXPECT_EQ(Events, std::vector<std::string>{}) << "Escape";

    Click(2, 4);
    ASSERT_TRUE(ListShown());
    // Activating another form takes the focus away; the list must close with no choice and no
    // events.
    TForm Other(nullptr);
    Other.SetBounds(600, 40, 100, 100);
    ASSERT_TRUE(ShowAndActivate(Other));
    EXPECT_TRUE(PumpUntil([&] { return !List().Visible(); }));
    EXPECT_FALSE(Grid->ListaAberta());
    EXPECT_EQ(Grid->Cells(2, 4), "C4");
    EXPECT_EQ(Events, std::vector<std::string>{}) << "focus loss";
}

TEST_F(GEXComboTest, TheOwnerDrawsTheLinesAndTheButtonShowsPressed) {
    std::vector<int> Drawn;
    Grid->OnCDesenha = [&](TObject*, int Linha, AnsiString& Text) {
        Drawn.push_back(Linha);
        Text = "x";
    };
    Click(2, 3);
    ASSERT_TRUE(ListShown());
    PumpUntil([&] { return Drawn.size() >= 5; });
    ASSERT_GE(Drawn.size(), 5u);
    EXPECT_EQ(std::vector<int>(Drawn.begin(), Drawn.begin() + 5), (std::vector<int>{1, 2, 3, 4, 5}))
        << "the owner hears the 1-based line";
    const TPicture Shot = Grab(List());
    EXPECT_EQ(Shot.Pixel(List().Width() / 2, 1 + List().LineHeight() / 2) & 0xFFFFFF,
              ColorToRGB(clHighlight) & 0xFFFFFF)
        << "line 0 highlighted";
    Key(VK_ESCAPE);
    ASSERT_TRUE(ListClosed());
}

TEST_F(GEXComboTest, NearTheScreensBottomTheListOpensAboveTheCell) {
    // Placing the form 200 pixels from the screen's bottom leaves no room below row 6 for 11
    // lines.
    Form->SetTop(Screen->Height() - 200);
    PumpEvents();
    Lines = 10;
    const TRect Cell = Grid->CellRect(2, 6);
    ASSERT_TRUE(Grid->ApareceCombo(2, 6));
    ASSERT_TRUE(ListShown());
    const TPoint Top = Grid->ClientToScreen(TPoint{Cell.Left, Cell.Top});
    // The list's bottom edge meets the cell's top edge.
    EXPECT_EQ(List().Top() + List().Height(), Top.Y);
    EXPECT_EQ(List().Height(), 11 * TextLine());
}

TEST_F(GEXComboTest, TheWideListOfTheItemTable) {
    Grid->Tag = 771;
    // With Tag 771 and a negative preset, the list is 1.5 cell widths plus 37 wide, e.g. 64 gives
    // 96 + 37 = 133, and shows |-8| + 1 = 9 lines.
    Lines = -8;
    ASSERT_TRUE(Grid->ApareceCombo(2, 2));
    ASSERT_TRUE(ListShown());
    const TRect Cell = Grid->CellRect(2, 2);
    EXPECT_EQ(List().Width(), (Cell.Right - Cell.Left) * 3 / 2 + 37);
    EXPECT_EQ(List().Height(), 9 * TextLine());
}

TEST_F(GEXComboTest, ButtonModeOpensOnlyOnTheButtonAndByEnter) {
    Grid->ModoCombo = true;
    const TRect Cell = Grid->CellRect(2, 3);
    // Three pixels in from the left is off the button; three in from the right is on it.
    MouseClick(*Grid, Cell.Left + 3, (Cell.Top + Cell.Bottom) / 2);
    PumpEvents();
    EXPECT_FALSE(List().Visible()) << "a press left of the button";
    EXPECT_TRUE(Grid->ModoCombo) << "a press leaves the mode as it is";
    MouseClick(*Grid, Cell.Right - 3, (Cell.Top + Cell.Bottom) / 2);
    ASSERT_TRUE(ListShown());
    Key(VK_ESCAPE);
    ASSERT_TRUE(ListClosed());
    At(2, 4);
    Key(VK_RETURN);
    ASSERT_TRUE(ListShown()) << "Enter opens the list of the current cell";
    Key(VK_ESCAPE);
    ASSERT_TRUE(ListClosed());
    // Enter opens the list instead of moving down a row.
    EXPECT_EQ(Grid->Row(), 4) << "and does nothing more";
}

TEST_F(GEXComboTest, ButtonModeNarrowsTheEditorToLeaveTheButton) {
    Grid->ModoCombo = true;
    At(2, 3);
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    const TRect Cell = Grid->CellRect(2, 3);
    // The editor is narrowed by the default row height, leaving the button uncovered.
    EXPECT_EQ(Grid->Editor()->Width(), Cell.Right - Cell.Left - Grid->DefaultRowHeight());
    EXPECT_TRUE(std::any_of(Asked.begin(), Asked.end(), [](const Ask& A) { return A.Preset == 7; }))
        << "the editor asks with seven lines preset";
    Key(VK_ESCAPE);
    At(1, 3);
    Key(VK_F2);
    ASSERT_TRUE(Editing());
    // Column 1 has no list, so its editor keeps the full cell width.
    EXPECT_EQ(Grid->Editor()->Width(), Grid->CellRect(1, 3).Right - Grid->CellRect(1, 3).Left);
}

} // namespace
