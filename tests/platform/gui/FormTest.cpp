// Forms: a modal loop closed by its default or cancel button, OnCloseQuery and OnClose,
// Release, activation, and the frame outside the client area.
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// A dialog with an edit, an OK button (default, mrOk) and a Cancel button (cancel, mrCancel).
struct TDialog : TForm {
    // The dialog owns its controls and parents them to itself, so they go with it. The edit starts
    // as the active control, which is what WhenActive waits on before acting.
    explicit TDialog(TComponent* AOwner) : TForm(AOwner) {
        SetBorderStyle(bsDialog);
        SetBounds(200, 200, 240, 120);
        Edit = new TEdit(this);
        Edit->SetBounds(8, 8, 150, 21);
        Edit->SetParent(this);
        Ok = new TButton(this);
        Ok->SetCaption("OK");
        Ok->SetBounds(8, 40, 75, 25);
        Ok->SetParent(this);
        Ok->SetDefault(true);
        // Pressing Ok ends the modal loop with mrOk, the result the tests below expect from
        // ShowModal.
        Ok->ModalResult = mrOk;
        Cancel = new TButton(this);
        Cancel->SetCaption("Cancelar");
        Cancel->SetBounds(90, 40, 75, 25);
        Cancel->SetParent(this);
        Cancel->Cancel = true;
        Cancel->ModalResult = mrCancel;
        SetActiveControl(Edit);
    }
    TEdit* Edit;
    TButton* Ok;
    TButton* Cancel;
};

// Runs Action from inside the modal loop, once the dialog is active.
void WhenActive(TDialog& Dialog, std::function<void()> Action) {
    // The timer is owned by the dialog and goes with it. It polls every 5 ms until the dialog is
    // active and its edit has the focus, so keys and clicks reach a form that can take them.
    auto* Tick = new TTimer(&Dialog);
    Tick->SetInterval(5);
    // The handler holds Action by value because the timer fires after WhenActive has returned,
    // from inside ShowModal's loop.
    Tick->OnTimer = [&Dialog, Tick, Action](TObject*) {
        if (!Dialog.Active() || !Dialog.Edit->Focused())
            return;
        // The timer is disabled before Action runs, so Action runs once even if it pumps messages
        // and the timer comes due again.
        Tick->SetEnabled(false);
        Action();
    };
}

TEST(FormTest, AModalFormIsClosedByItsDefaultButton) {
    TDialog Dialog(nullptr);
    int Closes = 0;
    Dialog.OnClose = [&](TObject*, TCloseAction&) { ++Closes; };
    WhenActive(Dialog, [] {
        TypeText("abc");
        KeyClick(VK_RETURN);
    });
    // ShowModal runs the loop that fires the timer: "abc" is typed into the edit, then Enter
    // presses the default Ok button.
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    EXPECT_EQ(Dialog.Edit->Text(), "abc");
    EXPECT_FALSE(Dialog.Visible());
    // Exactly one OnClose call per closing of the modal form.
    EXPECT_EQ(Closes, 1);
    EXPECT_FALSE(Dialog.FormState().Contains(fsModal));
}

TEST(FormTest, AfterAModalFormTheOtherFormsTakeInputAgain) {
    TForm Main(nullptr);
    Main.SetBounds(0, 0, 300, 200);
    int Presses = 0;
    Main.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Presses; };
    ASSERT_TRUE(ShowAndActivate(Main));
    TDialog Dialog(nullptr);
    WhenActive(Dialog, [] { KeyClick(VK_ESCAPE); });
    // This is an ASSERT because, if Escape did not close the dialog, the click below would test
    // nothing.
    ASSERT_EQ(Dialog.ShowModal(), mrCancel);
    MouseClick(Main, 20, 20);
    PumpEvents();
    EXPECT_EQ(Presses, 1) << "the closed modal form no longer blocks the others";
}

// A list window that a modal form's control drops down is a form of its own, shown after the
// modal form came up: it takes the mouse, while a form showing before stays blocked.
TEST(FormTest, AFormShownWhileAModalOneRunsTakesInput) {
    // Before is shown ahead of the modal dialog, and Popup is shown from inside the dialog's loop.
    // Only Popup should get the mouse.
    TForm Before(nullptr);
    Before.SetBounds(0, 0, 200, 100);
    int PressesBefore = 0;
    Before.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++PressesBefore; };
    ASSERT_TRUE(ShowAndActivate(Before));
    TForm Popup(nullptr);
    Popup.SetBorderStyle(bsNone);
    Popup.SetBounds(300, 300, 100, 100);
    int PressesPopup = 0;
    Popup.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++PressesPopup; };
    TDialog Dialog(nullptr);
    WhenActive(Dialog, [&] {
        Popup.Show();
        PumpEvents();
        MouseClick(Popup, 20, 20);
        MouseClick(Before, 20, 20);
        PumpEvents();
        Popup.Hide();
        // A result other than mrNone ends the loop, so ShowModal returns mrCancel without a button
        // press.
        Dialog.SetModalResult(mrCancel);
    });
    ASSERT_EQ(Dialog.ShowModal(), mrCancel);
    EXPECT_EQ(PressesPopup, 1);
    EXPECT_EQ(PressesBefore, 0) << "the form that was showing stays blocked";
}

TEST(FormTest, EscapePressesTheCancelButton) {
    TDialog Dialog(nullptr);
    WhenActive(Dialog, [] { KeyClick(VK_ESCAPE); });
    EXPECT_EQ(Dialog.ShowModal(), mrCancel);
}

TEST(FormTest, OnCloseQueryKeepsTheModalFormOpen) {
    TDialog Dialog(nullptr);
    int Asked = 0;
    // The first query refuses (1 > 1 is false) and the second allows (2 > 1).
    Dialog.OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Asked;
        CanClose = Asked > 1;
    };
    // One press per tick of the loop: the first is refused, the second closes.
    auto* Tick = new TTimer(&Dialog);
    Tick->SetInterval(5);
    int Presses = 0;
    bool OpenAfterRefusal = false;
    // Trace: on tick one, Presses is 0, so it clicks Ok and the close is refused. On tick two,
    // Presses is 1, so it records that the dialog is still open with ModalResult reset to mrNone,
    // then clicks again and the dialog closes. Later ticks click nothing.
    Tick->OnTimer = [&](TObject*) {
        if (!Dialog.Active())
            return;
        if (Presses == 1)
            OpenAfterRefusal = Dialog.Visible() && Dialog.ModalResult() == mrNone;
        if (Presses < 2) {
            ++Presses;
            MouseClick(*Dialog.Ok, 10, 10);
        }
    };
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    EXPECT_TRUE(OpenAfterRefusal);
    EXPECT_EQ(Asked, 2);
}

TEST(FormTest, ShowModalRefusesAVisibleForm) {
    TForm Form(nullptr);
    ASSERT_TRUE(ShowAndActivate(Form));
    // Only a hidden form may enter the modal loop.
    EXPECT_THROW(Form.ShowModal(), EInvalidOperation);
}

TEST(FormTest, CloseHidesAndCaFreeReleasesTheForm) {
    // The form is made with new and without an owner, because caFree frees it; the test never
    // deletes it.
    auto* Form = new TForm(nullptr);
    ASSERT_TRUE(ShowAndActivate(*Form));
    Form->Close();
    EXPECT_FALSE(Form->Visible()) << "a form that is not the main form hides";
    bool Freed = false;
    Form->OnDestroy = [&](TObject*) { Freed = true; };
    Form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    Form->Show();
    Form->Close();
    // Right after Close the form still exists; it goes only once the loop handles the release,
    // which PumpUntil drives.
    EXPECT_FALSE(Freed) << "Release frees once the running message is done";
    EXPECT_TRUE(PumpUntil([&] { return Freed; }));
}

TEST(FormTest, ClosingTheMainFormEndsRun) {
    // Main is owned by Application. The main form is reset to nullptr at the end so Application
    // does not keep pointing at a form that leaves scope.
    TForm Main(Application);
    Application->SetMainForm(&Main);
    auto* Tick = new TTimer(&Main);
    Tick->SetInterval(5);
    // Closing the main form is what ends Run; the check on Visible waits until Run has shown it.
    Tick->OnTimer = [&](TObject*) {
        if (Main.Visible())
            Main.Close();
    };
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    Application->SetMainForm(nullptr);
}

TEST(FormTest, AClosedModalFormGivesTheActivationBackWithTheFocus) {
    TForm Main(nullptr);
    Main.SetBounds(40, 40, 300, 200);
    auto* First = new TEdit(&Main);
    First->SetBounds(8, 8, 100, 21);
    First->SetParent(&Main);
    auto* Second = new TEdit(&Main);
    Second->SetBounds(8, 40, 100, 21);
    Second->SetParent(&Main);
    ASSERT_TRUE(ShowAndActivate(Main));
    // The second edit gets the focus, so the test can tell a restored focus from the form's
    // default first control.
    Second->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Second->Focused(); }));
    std::vector<std::string> Log;
    // These handlers are set only after Main is active, so the log holds just the pair caused by
    // the dialog.
    Main.OnActivate = [&](TObject*) { Log.push_back("Main+"); };
    Main.OnDeactivate = [&](TObject*) { Log.push_back("Main-"); };
    TDialog Dialog(nullptr);
    WhenActive(Dialog, [&] { Dialog.Ok->Click(); });
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    EXPECT_TRUE(PumpUntil([&] { return Main.Active() && Screen->ActiveForm() == &Main && Second->Focused(); }))
        << "the form that was active is again, with its focused control";
    EXPECT_EQ(Main.ActiveControl(), Second);
    EXPECT_EQ(Log, (std::vector<std::string>{"Main-", "Main+"}));
}

// Owned is owned by Owner, which has no owner itself, so hiding Owner leaves activation to the
// main form.
TEST(FormTest, HidingTheActiveFormActivatesItsOwnerOrTheMainForm) {
    TForm Main(nullptr);
    Main.SetBounds(40, 40, 300, 200);
    auto* Edit = new TEdit(&Main);
    Edit->SetBounds(8, 8, 100, 21);
    Edit->SetParent(&Main);
    Application->SetMainForm(&Main);
    TForm Owner(nullptr);
    Owner.SetBounds(360, 40, 200, 150);
    auto* Owned = new TForm(&Owner);
    Owned->SetBounds(380, 80, 150, 100);
    ASSERT_TRUE(ShowAndActivate(Main));
    ASSERT_TRUE(ShowAndActivate(Owner));
    ASSERT_TRUE(ShowAndActivate(*Owned));
    Owned->Hide();
    EXPECT_TRUE(PumpUntil([&] { return Owner.Active() && Screen->ActiveForm() == &Owner; })) << "its owner";
    Owner.Hide();
    EXPECT_TRUE(PumpUntil([&] { return Main.Active() && Edit->Focused(); })) << "owned by none: the main form";
    Application->SetMainForm(nullptr);
}

TEST(FormTest, LoopsRunAgainAfterTheProgramTerminated) {
    {
        TForm Main(Application);
        Application->SetMainForm(&Main);
        // Closing from OnShow makes Run return at once, which leaves the application terminated
        // for the rest of the test.
        Main.OnShow = [&](TObject*) { Main.Close(); };
        Application->Run();
        Application->SetMainForm(nullptr);
    }
    ASSERT_TRUE(Application->Terminated());
    // Later loops of the same process (a test program, a box shown on the way out) wait for
    // their own end again.
    TForm Form(nullptr);
    Form.SetBounds(40, 40, 300, 200);
    ASSERT_TRUE(ShowAndActivate(Form));
    // Drag.Run blocks in its own loop until End is called; the 20 ms timer calls End once and
    // disables itself first.
    TMouseTracking Drag(Form, {});
    auto* Tick = new TTimer(&Form);
    Tick->SetInterval(20);
    Tick->OnTimer = [&](TObject*) {
        Tick->SetEnabled(false);
        Drag.End();
    };
    Drag.Run();
    ASSERT_FALSE(Drag.Active()) << "Run came back only once the session ended";
    TDialog Dialog(nullptr);
    WhenActive(Dialog, [&] { Dialog.Ok->Click(); });
    // After Terminate, the modal loop must still wait for its own result.
    EXPECT_EQ(Dialog.ShowModal(), mrOk) << "a Terminate from before does not cancel a new modal form";
}

TEST(FormTest, WithoutShowMainFormRunGoesOnWhileTheMainFormIsHidden) {
    // A program of the notification area: hidden at start, shown and hidden again, and only
    // its Close ends the loop.
    TForm Main(Application);
    Application->SetMainForm(&Main);
    // Ticks: 1 checks the form is hidden, 2 shows it, 3 hides it, 4 passes while the form is
    // hidden and the loop goes on, and 5 closes it. Ticks == 5 therefore shows that neither hiding
    // ended the loop nor any tick ran after Close.
    Application->ShowMainForm = false;
    int Ticks = 0;
    auto* Tick = new TTimer(&Main);
    Tick->SetInterval(5);
    Tick->OnTimer = [&](TObject*) {
        ++Ticks;
        if (Ticks == 1)
            EXPECT_FALSE(Main.Visible()) << "Run did not show it";
        if (Ticks == 2)
            Main.Show();
        if (Ticks == 3)
            Main.Hide();
        if (Ticks == 5)
            Main.Close();
    };
    Application->Run();
    // ShowMainForm is restored because Application is shared with the tests that follow.
    Application->ShowMainForm = true;
    EXPECT_EQ(Ticks, 5) << "the hidden form did not end the loop";
    EXPECT_TRUE(Application->Terminated());
    Application->SetMainForm(nullptr);
}

TEST(FormTest, ActivationMovesBetweenForms) {
    TForm A(nullptr), B(nullptr);
    std::vector<std::string> Log;
    A.OnActivate = [&](TObject*) { Log.push_back("A+"); };
    A.OnDeactivate = [&](TObject*) { Log.push_back("A-"); };
    B.OnActivate = [&](TObject*) { Log.push_back("B+"); };
    ASSERT_TRUE(ShowAndActivate(A));
    EXPECT_EQ(Screen->ActiveForm(), &A);
    ASSERT_TRUE(ShowAndActivate(B));
    EXPECT_EQ(Screen->ActiveForm(), &B);
    // B+ follows A-: showing B deactivates A before activating B, and nothing deactivates B.
    EXPECT_EQ(Log, (std::vector<std::string>{"A+", "A-", "B+"}));
}

TEST(FormTest, EnterAndExitFollowTheFocus) {
    TForm Form(nullptr);
    auto* One = new TEdit(&Form);
    One->SetParent(&Form);
    auto* Two = new TEdit(&Form);
    Two->SetTop(30);
    Two->SetParent(&Form);
    std::vector<std::string> Log;
    One->OnEnter = [&](TObject*) { Log.push_back("One enter"); };
    One->OnExit = [&](TObject*) { Log.push_back("One exit"); };
    Two->OnEnter = [&](TObject*) { Log.push_back("Two enter"); };
    ASSERT_TRUE(ShowAndActivate(Form));
    ASSERT_TRUE(PumpUntil([&] { return One->Focused(); })) << "the first control in tab order";
    Two->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Two->Focused(); }));
    EXPECT_EQ(Log, (std::vector<std::string>{"One enter", "One exit", "Two enter"}));
    EXPECT_EQ(Form.ActiveControl(), Two);
    EXPECT_EQ(Screen->ActiveControl(), Two);
    Two->SetVisible(false);
    // A hidden control cannot take the focus.
    EXPECT_THROW(Two->SetFocus(), EInvalidOperation);
}

TEST(FormTest, TheFrameLiesOutsideTheClientArea) {
    struct Case {
        TFormBorderStyle Style;
        int Border, Caption;
        const char* Why;
    };
    // Border is the frame width on each side and Caption is the title bar height. For bsSizeable,
    // ClientWidth is 300 - 8 = 292 and ClientHeight is 200 - 8 - 19 = 173; SetClientWidth(150)
    // gives Width 158, and ClientOrigin.Y is 20 + 4 + 19 = 43.
    const Case Cases[] = {
        {bsSizeable, 4, 19, "sizing frame and caption"},
        {bsDialog, 3, 19, "fixed frame"},
        {bsToolWindow, 3, 16, "small caption"},
        {bsNone, 0, 0, "no frame at all"},
    };
    for (const auto& C : Cases) {
        // SCOPED_TRACE tags any failure in this pass with the row's Why.
        SCOPED_TRACE(C.Why);
        TForm Form(nullptr);
        Form.SetBorderStyle(C.Style);
        Form.SetBounds(10, 20, 300, 200);
        EXPECT_EQ(Form.ClientWidth(), 300 - 2 * C.Border);
        EXPECT_EQ(Form.ClientHeight(), 200 - 2 * C.Border - C.Caption);
        Form.SetClientWidth(150);
        EXPECT_EQ(Form.Width(), 150 + 2 * C.Border);
        EXPECT_EQ(Form.ClientOrigin().Y, 20 + C.Border + C.Caption);
    }
}

} // namespace
