// Menus with real key and mouse events: the form's bar and its shortcuts in the class library's
// key order, Alt accelerators and F10, pop-up menus opened by a right click and driven by keys
// while their own loop runs, and the texts of shortcuts.
#include "tests/platform/gui/EventLog.h"

#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace GuiTest;
using namespace ZentTest;

// ---- Shortcut texts ----

TEST(MenusShortCutTextTest, TextsRoundTripAsTheClassLibraryWritesThem) {
    struct Row {
        TShortCut Value;
        const char* Text;
        const char* Why;
    };
    const Row Rows[] = {
        {scCtrl | 'S', "Ctrl+S", "letter with Ctrl"},
        {scCtrl | 'Z', "Ctrl+Z", "the editors' undo"},
        {VK_DELETE, "Del", "Delete is Del"},
        {VK_ESCAPE, "Esc", "Escape is Esc"},
        {VK_F2, "F2", "function key"},
        {VK_F1 + 23, "F24", "last function key"},
        {scShift | scCtrl | scAlt | TShortCut(VK_F12), "Shift+Ctrl+Alt+F12", "modifiers in the fixed order"},
        {scAlt | TShortCut(VK_BACK), "Alt+BkSp", "backspace"},
        {VK_RETURN, "Enter", "return"},
        {VK_SPACE, "Space", "space"},
        {scCtrl | '0', "Ctrl+0", "digit"},
        {VK_INSERT, "Ins", "insert"},
        {VK_PRIOR, "PgUp", "page up"},
        {scShift | TShortCut(VK_NEXT), "Shift+PgDn", "page down"},
        {VK_HOME, "Home", "home"},
        {VK_END, "End", "end"},
        {VK_LEFT, "Left", "arrow"},
        {VK_UP, "Up", "arrow"},
        {VK_RIGHT, "Right", "arrow"},
        {VK_DOWN, "Down", "arrow"},
        {VK_TAB, "Tab", "tab"},
    };
    for (const Row& Each : Rows) {
        SCOPED_TRACE(Each.Why);
        EXPECT_EQ(ShortCutToText(Each.Value), Each.Text);
        EXPECT_EQ(TextToShortCut(Each.Text), Each.Value);
    }
}

TEST(MenusShortCutTextTest, OtherSpellingsAndInvalidTexts) {
    struct Row {
        const char* Text;
        TShortCut Value;
        const char* Why;
    };
    const Row Rows[] = {
        {"ctrl+s", scCtrl | 'S', "case is ignored"},
        {"Alt+Ctrl+Del", scAlt | scCtrl | TShortCut(VK_DELETE), "modifiers in any order"},
        {"CTRL+CTRL+S", scCtrl | 'S', "a repeated modifier counts once"},
        {"esc", VK_ESCAPE, "key name without case"},
        {"S", 'S', "a bare letter"},
        {"", 0, "empty"},
        {"Ctrl+", 0, "modifier without a key"},
        {"Ctrl+Shift", 0, "modifiers only"},
        {"Ctrl+Foo", 0, "unknown key name"},
        {"Ctrl-S", 0, "a dash is no separator"},
        {" Ctrl+S", 0, "leading blank"},
        {"Ctrl+S ", 0, "trailing blank"},
        {"S+Ctrl", 0, "key before the modifier"},
        {"Ctrl+SS", 0, "two letters"},
        {"F0", 0, "no F0"},
        {"F25", 0, "past F24"},
        {"Delete", 0, "the class library's name is Del"},
        {"Ctrl+\xC7", 0, "a letter outside A..Z"},
    };
    for (const Row& Each : Rows) {
        SCOPED_TRACE(Each.Why);
        EXPECT_EQ(TextToShortCut(Each.Text), Each.Value) << Each.Text;
    }
    // Keys without a name give no text at all, modifiers or not.
    EXPECT_EQ(ShortCutToText(0), "");
    EXPECT_EQ(ShortCutToText(scCtrl), "");
    EXPECT_EQ(ShortCutToText(scCtrl | TShortCut(VK_NUMPAD0)), "");
}

// ---- The item tree ----

TEST(MenusItemTest, AddInsertDeleteFindAndClear) {
    TMenu Menu(nullptr);
    TMenuItem* Root = Menu.Items();
    auto Make = [&](const AnsiString& Caption) {
        auto* Item = new TMenuItem(&Menu);
        Item->SetCaption(Caption);
        return Item;
    };
    TMenuItem* Novo = Make("&Novo");
    TMenuItem* Sair = Make("Sai&r");
    TMenuItem* Abrir = Make("&Abrir...");
    Root->Add(Novo);
    Root->Add(Sair);
    Root->Insert(1, Abrir);
    ASSERT_EQ(Root->Count(), 3);
    EXPECT_EQ(Root->Items(1), Abrir);
    EXPECT_EQ(Sair->MenuIndex(), 2);
    EXPECT_EQ(Sair->Parent(), Root);
    EXPECT_EQ(Sair->GetParentMenu(), &Menu);
    // Find ignores the accelerator and case.
    EXPECT_EQ(Root->Find("sair"), Sair);
    EXPECT_EQ(Root->Find("&ABRIR..."), Abrir);
    EXPECT_EQ(Root->Find("Fechar"), nullptr);

    Root->Delete(0);
    EXPECT_EQ(Root->Count(), 2);
    EXPECT_EQ(Novo->Parent(), nullptr);
    EXPECT_EQ(Novo->GetParentMenu(), nullptr);
    Root->Add(Novo);

    // Freeing an item takes it out of its menu; freeing a menu item frees what it holds.
    TMenuItem* Sub = Make("Sub");
    Abrir->Add(Sub);
    Abrir->Free();
    EXPECT_EQ(Root->Count(), 2);
    EXPECT_EQ(Menu.ComponentCount(), 3); // root, Novo, Sair
    Root->Clear();
    EXPECT_EQ(Root->Count(), 0);
    EXPECT_EQ(Menu.ComponentCount(), 1);
}

TEST(MenusItemTest, MisuseRaisesAndLeavesTheTreeAsItWas) {
    TMenu Menu(nullptr);
    auto* Top = new TMenuItem(&Menu);
    auto* Child = new TMenuItem(&Menu);
    Menu.Items()->Add(Top);
    Top->Add(Child);
    EXPECT_THROW(Menu.Items()->Add(Child), EMenuError);
    Menu.Items()->Remove(Top);
    EXPECT_THROW(Child->Add(Top), EMenuError);
    Menu.Items()->Add(Top);
    EXPECT_THROW(Child->Add(Child), EMenuError);
    EXPECT_THROW(Menu.Items()->Items(5), EMenuError);
    EXPECT_THROW(Menu.Items()->Items(-1), EMenuError);
    EXPECT_THROW(Menu.Items()->Delete(3), EMenuError);
    auto* Loose = new TMenuItem(&Menu);
    EXPECT_THROW(Menu.Items()->Insert(4, Loose), EMenuError);
    EXPECT_THROW(Top->Remove(Loose), EMenuError);
    EXPECT_EQ(Menu.Items()->Count(), 1);
    EXPECT_EQ(Top->Count(), 1);
    EXPECT_EQ(Child->Count(), 0);
    EXPECT_EQ(Loose->Parent(), nullptr);
}

// ---- The form's menu bar ----

class MenusTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 400, 300);
        Menu = new TMainMenu(Form.get());
        Arquivo = AddItem(Menu->Items(), "&Arquivo");
        Novo = AddItem(Arquivo, "&Novo");
        Salvar = AddItem(Arquivo, "Salvar", scCtrl | 'S');
        AddItem(Arquivo, "-");
        Sair = AddItem(Arquivo, "Sai&r");
        Editar = AddItem(Menu->Items(), "&Editar");
        Desfazer = AddItem(Editar, "Desfazer", scCtrl | 'Z');
        Desfazer->SetEnabled(false);
        Apagar = AddItem(Editar, "Apagar", VK_DELETE);
        Luz = AddItem(Editar, "Luz esquerda", scCtrl | 'L');
        Luz->SetChecked(true);
        Luz->SetVisible(false);
        Grade = AddItem(Editar, "Grade...");
        Normal = AddItem(Editar, "Edição normal"_a, VK_ESCAPE);
        Form->SetMenu(Menu);
        Edit = new TEdit(Form.get());
        Edit->SetBounds(10, 10, 120, 21);
        Edit->SetParent(Form.get());
        Edit->SetText("abc");
        Edit->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState S) {
            if (!IsModifier(Key))
                Log.push_back("Edit KeyDown " + std::to_string(Key) + ShiftText(S));
        };
        ASSERT_TRUE(ShowAndActivate(*Form));
        Edit->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    }

    void TearDown() override {
        for (int I = 0; I < 3 && IsMenuOpen(); ++I) {
            KeyClick(VK_ESCAPE);
            PumpEvents();
        }
    }

    TMenuItem* AddItem(TMenuItem* Parent, const AnsiString& Caption, TShortCut Key = 0) {
        auto* Item = new TMenuItem(Form.get());
        Item->SetCaption(Caption);
        Item->SetShortCut(Key);
        Item->OnClick = [this, Item](TObject*) { Log.push_back(Item->Caption() + " Click"); };
        Parent->Add(Item);
        return Item;
    }

    static bool IsModifier(std::uint16_t Key) { return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU; }

    int Count(const std::string& Line) const { return static_cast<int>(std::count(Log.begin(), Log.end(), Line)); }

    TLog Log;
    std::unique_ptr<TForm> Form;
    TMainMenu* Menu = nullptr;
    TMenuItem *Arquivo = nullptr, *Novo = nullptr, *Salvar = nullptr, *Sair = nullptr;
    TMenuItem *Editar = nullptr, *Desfazer = nullptr, *Apagar = nullptr, *Luz = nullptr, *Grade = nullptr;
    TMenuItem* Normal = nullptr;
    TEdit* Edit = nullptr;
};

TEST_F(MenusTest, TheBarTakesTwentyPixelsOffTheClientArea) {
    // Sizeable frame 4, caption 19, bar 20.
    EXPECT_EQ(Form->ClientHeight(), 300 - 2 * 4 - 19 - TMainMenu::BarHeight);
    EXPECT_EQ(Form->ClientWidth(), 400 - 2 * 4);
    EXPECT_EQ(Form->ClientOrigin().Y, 40 + 4 + 19 + 20);
    auto* Fill = new TPanel(Form.get());
    Fill->SetParent(Form.get());
    Fill->SetAlign(alClient);
    EXPECT_EQ(Fill->Height(), Form->ClientHeight());
    // A control at the client's top is below the bar, and clicks there reach it.
    TLog Clicks;
    Fill->OnClick = [&](TObject*) { Clicks.push_back("Fill Click"); };
    MouseClick(*Fill, 150, 2);
    EXPECT_EQ(Clicks, TLog{"Fill Click"});
    EXPECT_EQ(Fill->ClientToScreen(Point(0, 0)).Y, 40 + 4 + 19 + 20);

    // Without the menu the client area grows back, and the aligned panel with it.
    Form->SetMenu(nullptr);
    EXPECT_EQ(Form->ClientHeight(), 300 - 2 * 4 - 19);
    EXPECT_EQ(Fill->Height(), Form->ClientHeight());
    EXPECT_TRUE(PumpUntil([&] { return Form->Showing(); }));
    Form->SetMenu(Menu);
    EXPECT_EQ(Fill->Height(), 300 - 2 * 4 - 19 - 20);
    // A freed menu leaves the form without one.
    Menu->Free();
    EXPECT_EQ(Form->Menu(), nullptr);
    EXPECT_EQ(Fill->Height(), 300 - 2 * 4 - 19);
    Menu = nullptr;
}

TEST_F(MenusTest, AShortcutFiresItsItemOnceBeforeKeyPreviewAndTheControl) {
    Form->KeyPreview = true;
    Form->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) {
        if (!IsModifier(Key))
            Log.push_back("Form KeyDown " + std::to_string(Key));
    };
    // The menu above the item opens on the way (its OnClick), then the item fires; neither
    // KeyPreview nor the edit sees the key.
    KeyClick('S', {ssCtrl});
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"&Arquivo Click", "Salvar Click"}));
    // Del is the menu's too: the edit keeps its text.
    Log.clear();
    KeyClick(VK_DELETE);
    EXPECT_EQ(Log, (TLog{"&Editar Click", "Apagar Click"}));
    EXPECT_EQ(Edit->Text(), "abc");
}

TEST_F(MenusTest, AHiddenItemsShortcutWorksButADisabledOneGoesOnToTheControl) {
    KeyClick('L', {ssCtrl});
    EXPECT_EQ(Count("Luz esquerda Click"), 1);
    Log.clear();
    KeyClick('Z', {ssCtrl});
    // "&Editar" opens on the way (its OnClick), "Desfazer" stays disabled: the edit gets the key.
    EXPECT_EQ(Log, (TLog{"&Editar Click", "Edit KeyDown 90[Ctrl]"}));
}

TEST_F(MenusTest, TheMenuAboveAShortcutIsClickedFirstAndMayEnableIt) {
    // As the 3D editor does: opening "&Editar" enables "Desfazer" when there is something to
    // undo; the shortcut sees what that left.
    Editar->OnClick = [this](TObject*) {
        Log.push_back("&Editar Click");
        Desfazer->SetEnabled(true);
    };
    KeyClick('Z', {ssCtrl});
    EXPECT_EQ(Log, (TLog{"&Editar Click", "Desfazer Click"}));
}

TEST_F(MenusTest, EscapeAsAShortcutComesBeforeTheDialogKeys) {
    KeyClick(VK_ESCAPE);
    EXPECT_EQ(Log, (TLog{"&Editar Click", "Edição normal Click"_a}));
}

TEST_F(MenusTest, AltAndTheAcceleratorOpenTheMenuAndALetterChooses) {
    KeyClick('A', {ssAlt});
    ASSERT_TRUE(PumpUntil([] { return IsMenuOpen(); }));
    // The control saw the key down first, as Windows gives WM_SYSKEYDOWN to the focused window.
    EXPECT_EQ(Log, (TLog{"Edit KeyDown 65[Alt]", "&Arquivo Click"}));
    const auto Lines = ShownMenu();
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_EQ(Lines[0].Caption, "&Novo");
    EXPECT_EQ(Lines[1].Caption, "Salvar");
    EXPECT_EQ(Lines[1].ShortCutText, "Ctrl+S");
    EXPECT_EQ(Lines[2].Caption, "-");
    EXPECT_EQ(Lines[3].Caption, "Sai&r");
    KeyClick('N');
    ASSERT_TRUE(PumpUntil([&] { return Count("&Novo Click") == 1; }));
    EXPECT_FALSE(IsMenuOpen());
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"Edit KeyDown 65[Alt]", "&Arquivo Click", "&Novo Click"}));
}

TEST_F(MenusTest, TheDropDownShowsChecksShortcutsAndOnlyVisibleItems) {
    Grade->SetChecked(true);
    KeyClick('E', {ssAlt});
    ASSERT_TRUE(PumpUntil([] { return IsMenuOpen(); }));
    const auto Lines = ShownMenu();
    ASSERT_EQ(Lines.size(), 4u) << "the hidden \"Luz esquerda\" is not shown";
    EXPECT_EQ(Lines[0].Caption, "Desfazer");
    EXPECT_FALSE(Lines[0].Enabled);
    EXPECT_EQ(Lines[0].ShortCutText, "Ctrl+Z");
    EXPECT_EQ(Lines[1].ShortCutText, "Del");
    EXPECT_FALSE(Lines[1].Checked);
    EXPECT_EQ(Lines[2].Caption, "Grade...");
    EXPECT_TRUE(Lines[2].Checked);
    EXPECT_EQ(Lines[3].Caption, "Edição normal"_a);
    EXPECT_EQ(Lines[3].ShortCutText, "Esc");
    // A disabled line is not chosen by the keys; Up from the top wraps to the last line.
    KeyClick(VK_UP);
    KeyClick(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Count("Edição normal Click"_a) == 1; }));
    EXPECT_EQ(Count("Desfazer Click"), 0);
}

TEST_F(MenusTest, EscapeClosesTheMenuWithoutFiringTheEscapeShortcut) {
    KeyClick('A', {ssAlt});
    ASSERT_TRUE(PumpUntil([] { return IsMenuOpen(); }));
    KeyClick(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !IsMenuOpen(); }));
    // The bar stays in menu mode, as Windows leaves the title lit; a second Escape leaves it
    // and the edit has the keyboard again.
    KeyClick(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    PumpEvents();
    EXPECT_EQ(Count("Edição normal Click"_a), 0);
    KeyClick('S', {ssCtrl});
    EXPECT_EQ(Count("Salvar Click"), 1);
}

TEST_F(MenusTest, FTenOpensTheFirstMenuAndAnAcceleratorOfNoTitleOpensNothing) {
    KeyClick('Q', {ssAlt});
    PumpEvents();
    EXPECT_FALSE(IsMenuOpen());
    Log.clear();
    KeyClick(VK_F10);
    ASSERT_TRUE(PumpUntil([] { return IsMenuOpen(); }));
    EXPECT_EQ(Log, TLog{"&Arquivo Click"});
    KeyClick('R');
    ASSERT_TRUE(PumpUntil([&] { return Count("Sai&r Click") == 1; }));
}

TEST_F(MenusTest, ChangedTitlesReachTheBar) {
    Editar->SetCaption("E&xibir");
    Arquivo->SetEnabled(false);
    PumpEvents();
    KeyClick('A', {ssAlt});
    PumpEvents();
    EXPECT_FALSE(IsMenuOpen()) << "a disabled title does not open";
    KeyClick('X', {ssAlt});
    ASSERT_TRUE(PumpUntil([] { return IsMenuOpen(); }));
    EXPECT_EQ(Log.back(), "E&xibir Click");
    EXPECT_EQ(Count("&Arquivo Click"), 0);
}

// ---- Pop-up menus ----

class MenusPopupTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(60, 60, 300, 200);
        Box = new TLogControl(Form.get(), Log);
        Box->SetName("Box");
        Box->SetBounds(10, 10, 120, 100);
        Box->SetParent(Form.get());
        LogEvents(*Box, Log, "Box");
        Popup = new TPopupMenu(Form.get());
        Popup->OnPopup = [this](TObject*) { Log.push_back("OnPopup"); };
        for (const char* Caption : {"Editar...", "Exportar...", "&Sair..."}) {
            auto* Item = new TMenuItem(Form.get());
            Item->SetCaption(Caption);
            Item->OnClick = [this, Caption](TObject*) {
                Log.push_back(std::string(Caption) + " Click" + (IsMenuOpen() ? " (menu open)" : ""));
            };
            Popup->Items()->Add(Item);
        }
        // Keys for the menu once its loop runs: the timer fires inside that loop.
        Driver = new TTimer(Form.get());
        Driver->SetInterval(1);
        Driver->SetEnabled(false);
        Driver->OnTimer = [this](TObject*) {
            if (!IsMenuOpen())
                return;
            Driver->SetEnabled(false);
            Log.push_back("Shown " + std::to_string(ShownMenu().size()));
            Origin = ShownMenuOrigin(*Box);
            for (const std::uint16_t Key : Keys)
                KeyClick(Key);
        };
        ASSERT_TRUE(ShowAndActivate(*Form));
    }

    void ChooseWith(std::vector<std::uint16_t> Chosen) {
        Keys = std::move(Chosen);
        Driver->SetEnabled(true);
    }

    TLog Log;
    std::unique_ptr<TForm> Form;
    TLogControl* Box = nullptr;
    TPopupMenu* Popup = nullptr;
    TTimer* Driver = nullptr;
    std::vector<std::uint16_t> Keys;
    TPoint Origin{-1, -1};
};

TEST_F(MenusPopupTest, ARightClickOpensTheMenuAfterMouseUpAndAKeyChoosesAfterItCloses) {
    Box->SetPopupMenu(Popup);
    ChooseWith({VK_DOWN, VK_DOWN, VK_RETURN});
    MouseClick(*Box, 30, 40, mbRight);
    ASSERT_TRUE(PumpUntil([&] { return !Log.empty() && Log.back().starts_with("Exportar"); }));
    EXPECT_EQ(Log, (TLog{"Box DownR[Right] 30,40", "Box UpR[] 30,40", "OnPopup", "Shown 3", "Exportar... Click"}));
    EXPECT_EQ(Popup->PopupComponent(), Box);
    EXPECT_EQ(Popup->PopupPoint(), Box->ClientToScreen(Point(30, 40)));
    // On the desktop the menu's corner is where the mouse was.
    EXPECT_EQ(Origin, Point(30, 40));
}

TEST_F(MenusPopupTest, PopupReturnsOnceClosedAndTheChoiceRunsAtTheNextTurn) {
    ChooseWith({VK_UP, VK_RETURN});
    Popup->Popup(100, 100);
    EXPECT_EQ(Log, (TLog{"OnPopup", "Shown 3"}));
    ASSERT_TRUE(PumpUntil([&] { return Log.size() == 3; }));
    EXPECT_EQ(Log.back(), "&Sair... Click");
    // Escape closes it with no choice.
    Log.clear();
    ChooseWith({VK_ESCAPE});
    Popup->Popup(100, 100);
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"OnPopup", "Shown 3"}));
    EXPECT_FALSE(IsMenuOpen());
}

TEST_F(MenusPopupTest, AControlThatTakesTheCaptureEndsTheMenusLoop) {
    // Inside the loop a control takes the mouse (a drag starting, a tracking session): the
    // menu closes and Popup returns with no choice, as TrackPopupMenu ends.
    auto* Taker = new TTimer(Form.get());
    Taker->SetInterval(1);
    bool Taken = false;
    Taker->OnTimer = [&](TObject*) {
        if (!IsMenuOpen())
            return;
        Taker->SetEnabled(false);
        Taken = true;
        Box->SetMouseCapture(true);
    };
    // Should the menu stay, Esc ends the loop long after, so the test ends either way.
    auto* Guard = new TTimer(Form.get());
    Guard->SetInterval(3000);
    bool Guarded = false;
    Guard->OnTimer = [&](TObject*) {
        Guard->SetEnabled(false);
        if (IsMenuOpen()) {
            Guarded = true;
            KeyClick(VK_ESCAPE);
        }
    };
    Popup->Popup(100, 100);
    Taker->SetEnabled(false);
    Guard->SetEnabled(false);
    EXPECT_TRUE(Taken);
    EXPECT_FALSE(Guarded) << "the menu stayed open after the capture was taken";
    EXPECT_FALSE(IsMenuOpen());
    EXPECT_TRUE(Box->MouseCapture());
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"OnPopup"}));
    Box->SetMouseCapture(false);
    // A later menu runs as before.
    ChooseWith({VK_DOWN, VK_RETURN});
    Popup->Popup(100, 100);
    ASSERT_TRUE(PumpUntil([&] { return Log.size() == 4; }));
    EXPECT_EQ(Log.back(), "Editar... Click");
}

TEST_F(MenusPopupTest, AChoiceWhoseItemIsFreedOrDisabledBeforeItsTurnIsDropped) {
    // The choice is posted: what happens to the item before it runs decides.
    ChooseWith({VK_DOWN, VK_RETURN});
    Popup->Popup(100, 100);
    Popup->Items()->Items(0)->Free();
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"OnPopup", "Shown 3"}));
    Log.clear();
    ChooseWith({VK_DOWN, VK_RETURN});
    Popup->Popup(100, 100);
    Popup->Items()->Items(0)->SetEnabled(false);
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"OnPopup", "Shown 2"}));
}

TEST_F(MenusPopupTest, AControlWithoutAMenuUsesItsParentsAndAutoPopupOffOpensNone) {
    Form->SetPopupMenu(Popup);
    ChooseWith({VK_ESCAPE});
    MouseClick(*Box, 5, 5, mbRight);
    PumpEvents();
    EXPECT_EQ(Popup->PopupComponent(), Form.get());
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "OnPopup"), 1);

    Log.clear();
    Popup->AutoPopup = false;
    MouseClick(*Box, 5, 5, mbRight);
    PumpEvents();
    EXPECT_EQ(Log, (TLog{"Box DownR[Right] 5,5", "Box UpR[] 5,5"}));
    // A freed menu is forgotten by the control that had it.
    Popup->Free();
    Popup = nullptr;
    EXPECT_EQ(Form->PopupMenu(), nullptr);
    MouseClick(*Box, 5, 5, mbRight);
}

TEST_F(MenusPopupTest, TheFocusedControlsPopupShortcutsComeBeforeTheForm) {
    Box->SetTabStop(true);
    Box->SetPopupMenu(Popup);
    Popup->Items()->Items(1)->SetShortCut(scCtrl | 'E');
    int FormSaw = 0;
    Form->OnShortCut = [&](std::uint16_t& Key, TShiftState, bool&) { FormSaw += Key == 'E'; };
    Box->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Box->Focused(); }));
    KeyClick('E', {ssCtrl});
    EXPECT_EQ(Log.back(), "Exportar... Click");
    EXPECT_EQ(FormSaw, 0);
}

} // namespace
