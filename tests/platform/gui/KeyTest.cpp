// Keys in the class library's order, from real Qt key events: shortcuts, then dialog keys
// (Tab, Enter, Escape), then KeyPreview, then the focused control; Windows-1252 characters.
#include "tests/platform/gui/EventLog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GuiTest;
using namespace ZentTest;

class KeyTest : public testing::Test {
protected:
    // Two edits and a tab-stop log control sit on the form. The OnKeyDown handlers of Form, First
    // and Box log "Who KeyDown code[modifiers]", and First's OnKeyPress logs each character code.
    // Setup ends with First focused.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(50, 50, 300, 200);
        First = new TEdit(Form.get());
        First->SetBounds(10, 10, 100, 21);
        First->SetParent(Form.get());
        Second = new TEdit(Form.get());
        Second->SetBounds(10, 40, 100, 21);
        Second->SetParent(Form.get());
        Box = new TLogControl(Form.get(), Log);
        Box->SetBounds(150, 10, 100, 100);
        Box->SetTabStop(true);
        Box->SetParent(Form.get());
        // Track makes one handler per name; F3, for example, logs as "First KeyDown 114[]".
        auto Track = [this](const std::string& Who) {
            return [this, Who](TObject*, std::uint16_t& Key, TShiftState S) {
                Log.push_back(Who + " KeyDown " + std::to_string(Key) + ShiftText(S));
            };
        };
        Form->OnKeyDown = Track("Form");
        First->OnKeyDown = Track("First");
        Box->OnKeyDown = Track("Box");
        First->OnKeyPress = [this](TObject*, char& Key) {
            // The cast to unsigned char makes characters above 127 log as 128 to 255 rather than
            // as negative numbers where char is signed.
            Log.push_back(std::string("First KeyPress ") + std::to_string(static_cast<unsigned char>(Key)));
        };
        ASSERT_TRUE(ShowAndActivate(*Form));
        First->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return First->Focused(); }));
    }

    TLog Log;
    std::unique_ptr<TForm> Form;
    TEdit* First = nullptr;
    TEdit* Second = nullptr;
    TLogControl* Box = nullptr;
};

TEST_F(KeyTest, AShortcutIsTakenBeforeTheFocusedControl) {
    Form->KeyPreview = true;
    int Saved = 0;
    Form->OnShortCut = [&](std::uint16_t& Key, TShiftState Shift, bool& Handled) {
        // 'S' is key 83, which the loop below searches the log for.
        if (ShortCut(Key, Shift) == (scCtrl | 'S')) {
            ++Saved;
            Handled = true;
        }
    };
    KeyClick('S', {ssCtrl});
    EXPECT_EQ(Saved, 1);
    // Neither KeyPreview nor the edit saw the key, nor its Ctrl+S character.
    for (const auto& Line : Log)
        EXPECT_EQ(Line.find("83"), std::string::npos) << Line;
    // The character Ctrl+S would make did not reach the edit either.
    EXPECT_EQ(First->Text(), "");
}

TEST_F(KeyTest, KeyPreviewSeesTheKeyBeforeTheControlAndCanTakeIt) {
    Form->KeyPreview = true;
    Form->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) {
        Log.push_back("Form KeyDown " + std::to_string(Key));
        if (Key == VK_F2)
            Key = 0;
    };
    KeyClick(VK_F3);
    KeyClick(VK_F2);
    // The form's handler here logs no modifiers. F3 (114) is seen by the form and then by First;
    // the form zeroes F2 (113), so First never sees it.
    EXPECT_EQ(Log, (TLog{"Form KeyDown 114", "First KeyDown 114[]", "Form KeyDown 113"}));
}

TEST_F(KeyTest, KeyPressGivesWindows1252Characters) {
    TypeText("açã€"_a);
    // The euro sign arrives as 128, its Windows-1252 code, not its Unicode value.
    EXPECT_EQ(Log, (TLog{"First KeyPress 97", "First KeyPress 231", "First KeyPress 227", "First KeyPress 128"}));
    EXPECT_EQ(First->Text(), "açã€"_a);
}

TEST_F(KeyTest, KeyPressCanChangeOrSwallowTheCharacter) {
    // A zero swallows the character, and subtracting 32 turns a lowercase ASCII letter into
    // uppercase, so typing "axb" leaves "AB".
    First->OnKeyPress = [](TObject*, char& Key) {
        if (Key == 'x')
            Key = 0;
        else if (Key >= 'a' && Key <= 'z')
            Key = static_cast<char>(Key - 32);
    };
    TypeText("axb");
    EXPECT_EQ(First->Text(), "AB");
}

TEST_F(KeyTest, KeyDownSetToZeroStopsTheEditsOwnHandling) {
    First->SetText("abc");
    First->SetSelStart(3);
    // Both the key and the backspace character it makes are cleared, so neither can delete the "c"
    // before the caret.
    First->OnKeyDown = [](TObject*, std::uint16_t& Key, TShiftState) {
        if (Key == VK_BACK)
            Key = 0;
    };
    First->OnKeyPress = [](TObject*, char& Key) {
        if (Key == '\b')
            Key = 0;
    };
    KeyClick(VK_BACK);
    EXPECT_EQ(First->Text(), "abc");
}

TEST_F(KeyTest, TabMovesTheFocusInTabOrder) {
    KeyClick(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return Second->Focused(); }));
    KeyClick(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return Box->Focused(); }));
    EXPECT_EQ(Form->ActiveControl(), Box);
    // Shift+Tab moves back one step in tab order.
    KeyClick(VK_TAB, {ssShift});
    ASSERT_TRUE(PumpUntil([&] { return Second->Focused(); }));
    // The Shift key itself is a key like any other (VK_SHIFT); Tab reached no OnKeyDown.
    for (const auto& Line : Log)
        EXPECT_NE(Line.find("KeyDown 16"), std::string::npos) << Line;
}

TEST_F(KeyTest, ArrowsReachAControlThatWantsThem) {
    class TArrowControl : public TLogControl {
    public:
        using TLogControl::TLogControl;

    protected:
        // Asking for arrows makes the form hand the arrow keys to this control instead of moving
        // the focus with them.
        std::uint32_t DialogCode() const override { return DLGC_WANTARROWS; }
    };
    auto* Wants = new TArrowControl(Form.get(), Log);
    Wants->SetBounds(150, 120, 50, 50);
    Wants->SetTabStop(true);
    Wants->SetParent(Form.get());
    Wants->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) {
        Log.push_back("Wants KeyDown " + std::to_string(Key));
    };
    Wants->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Wants->Focused(); }));
    KeyClick(VK_LEFT);
    Box->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Box->Focused(); }));
    KeyClick(VK_LEFT);
    // The box does not ask for arrows: the left arrow moves the focus among its siblings.
    EXPECT_EQ(Log, TLog{"Wants KeyDown 37"});
    EXPECT_FALSE(Box->Focused());
}

TEST_F(KeyTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    auto* Ok = new TButton(Form.get());
    Ok->SetParent(Form.get());
    Ok->SetDefault(true);
    auto* Quit = new TButton(Form.get());
    Quit->SetParent(Form.get());
    Quit->Cancel = true;
    Ok->OnClick = [this](TObject*) { Log.push_back("Ok"); };
    Quit->OnClick = [this](TObject*) { Log.push_back("Quit"); };
    // With the edit focused, Enter presses the default button and Escape the cancel button.
    KeyClick(VK_RETURN);
    KeyClick(VK_ESCAPE);
    EXPECT_EQ(Log, (TLog{"Ok", "Quit"}));
    // With the focus on another button, Enter presses that one.
    Log.clear();
    Quit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Quit->Focused(); }));
    // With the focus on Quit, Enter clicks Quit, not the default Ok.
    KeyClick(VK_RETURN);
    EXPECT_EQ(Log, TLog{"Quit"});
}

TEST_F(KeyTest, AltAndAnAcceleratorPressTheButton) {
    auto* Save = new TButton(Form.get());
    Save->SetParent(Form.get());
    // The ampersand makes G the accelerator, so Alt+G clicks the button.
    Save->SetCaption("&Gravar");
    int Clicks = 0;
    Save->OnClick = [&](TObject*) { ++Clicks; };
    KeyClick('G', {ssAlt});
    EXPECT_EQ(Clicks, 1);
}

} // namespace
