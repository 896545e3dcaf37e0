// TMemo: lines set in code show in the window, typed text comes back as lines; and a main form
// that is not shown at start keeps the message loop running.
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Memo.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;

TEST(Memo, LinesAndTextFollowEachOther) {
    TForm Form(nullptr);
    auto* Memo = new TMemo(&Form);
    Memo->SetParent(&Form);
    int Changes = 0;
    Memo->OnChange = [&](TObject*) { ++Changes; };
    EXPECT_EQ(Memo->Lines().Count(), 0);
    Memo->Lines().Add("*.tvx");
    Memo->Lines().Add("sub\\*.dat");
    EXPECT_EQ(Memo->Text(), "*.tvx\r\nsub\\*.dat\r\n");
    Memo->SetText("a\r\nb\r\n"); // a last line break makes no empty line
    ASSERT_EQ(Memo->Lines().Count(), 2);
    EXPECT_EQ(Memo->Lines()[1], "b");
    Memo->Lines().Delete(0);
    EXPECT_EQ(Memo->Text(), "b\r\n");
    EXPECT_EQ(Changes, 4);
    EXPECT_THROW(Memo->Lines().Delete(5), Exception);
}

TEST(Memo, TypedTextBecomesLines) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    auto* Memo = new TMemo(&Form);
    Memo->SetParent(&Form);
    Memo->Lines().SetText("*.tvx\r\n");
    ASSERT_TRUE(ShowAndActivate(Form));
    Memo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Memo->Focused(); }));
    KeyClick(VK_END, {ssCtrl});
    KeyClick(VK_RETURN);
    TypeText("a\xE7\xE3o.*"); // "ação.*" in Windows-1252
    ASSERT_TRUE(PumpUntil([&] { return Memo->Lines().Count() == 2; }));
    EXPECT_EQ(Memo->Lines()[1], "a\xE7\xE3o.*");
    EXPECT_TRUE(Memo->Modified);
}

TEST(Application, AMainFormNotShownAtStartKeepsTheLoopRunning) {
    auto* Form = new TForm(Application);
    TCustomForm* Saved = Application->MainForm();
    Application->SetMainForm(Form);
    Application->ShowMainForm = false;
    TTimer Timer(nullptr);
    Timer.SetInterval(50);
    bool SeenHidden = false;
    Timer.OnTimer = [&](TObject*) {
        SeenHidden = !Form->Visible();
        Application->Terminate();
    };
    Application->Run();
    EXPECT_TRUE(SeenHidden) << "the loop ran with the main form hidden";
    Application->ShowMainForm = true;
    Application->SetMainForm(Saved);
    Form->Free();
}

} // namespace
