// Message boxes through the dialog service: installed as the run-time layer's hook, scripted
// by tests, showing the suite's titles; unhandled exceptions end up in one.
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/DialogService.h"
#include "platform/gui/Form.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;

// The scripted service records each request and answers from its queue. The one queued IDNO is
// used by the first box.
TEST(DialogTest, AScriptedMessageBoxIsRecordedAndAnswered) {
    ScriptedDialogs Script;
    Script.Answer(IDNO);
    const int Answer = ShowMessageBox("Deseja mesmo eliminar espaço?"_a, "CONFIRMAÇÃO"_a, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(Answer, IDNO);
    ASSERT_EQ(Script.Requests().size(), 1u);
    const auto& Seen = Script.Requests()[0];
    EXPECT_EQ(Seen.Request.Text, "Deseja mesmo eliminar espaço?"_a);
    EXPECT_EQ(Seen.Caption, "CONFIRMAÇÃO"_a);
    EXPECT_EQ(Seen.Request.Flags, MB_YESNO | MB_ICONQUESTION);
    // With nothing queued, the default button answers, as Enter would.
    EXPECT_EQ(ShowMessageBox("x", "AVISO", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

// The title is restored before any assertion, so a failing ASSERT cannot leave the changed title
// for later tests.
TEST(DialogTest, ShowMessageCarriesTheApplicationsTitle) {
    ScriptedDialogs Script;
    const AnsiString Saved = Application->Title();
    Application->SetTitle("Panorel");
    ShowMessage("Pronto");
    Application->SetTitle(Saved);
    ASSERT_EQ(Script.Requests().size(), 1u);
    EXPECT_EQ(Script.Requests()[0].Caption, "Panorel");
    EXPECT_TRUE(Script.Requests()[0].Request.Plain);
}

// An exception escaping OnClick is caught by the application and shown as a stop box with the
// title. The loop goes on, so the second click is still handled.
TEST(DialogTest, AnExceptionInAnEventHandlerIsShownAndTheLoopGoesOn) {
    ScriptedDialogs Script;
    TForm Form(nullptr);
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Button->OnClick = [](TObject*) { throw EConvertError("'abc' não é um número válido"_a); };
    ASSERT_TRUE(ShowAndActivate(Form));
    MouseClick(*Button, 5, 5);
    ASSERT_EQ(Script.Requests().size(), 1u);
    EXPECT_EQ(Script.Requests()[0].Request.Text, "'abc' não é um número válido."_a) << "the class library adds the full stop";
    EXPECT_EQ(Script.Requests()[0].Request.Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(Script.Requests()[0].Caption, Application->Title());
    // EAbort is the silent exception.
    Button->OnClick = [](TObject*) { throw EAbort("cancelado"); };
    MouseClick(*Button, 5, 5);
    // EAbort adds no request, so the count stays at the single box from the first click.
    EXPECT_EQ(Script.Requests().size(), 1u);
}

TEST(DialogTest, OnExceptionReplacesTheDefaultBox) {
    ScriptedDialogs Script;
    std::string Seen;
    // With OnException set, HandleException calls it instead of showing a box, so no request is
    // recorded. The handler is cleared afterwards so later tests get the default box again.
    Application->OnException = [&](TObject*, const Exception& E) { Seen = E.Message(); };
    Application->HandleException(std::make_exception_ptr(EInOutError("Disco cheio", 101)));
    Application->OnException = nullptr;
    EXPECT_EQ(Seen, "Disco cheio");
    EXPECT_TRUE(Script.Requests().empty());
}

TEST(DialogTest, ButtonsAreNamedInPortuguese) {
    struct Case { int Id; const char* Text; };
    // Each button id is checked against its caption through MessageBoxButtonText.
    const Case Cases[] = {{IDOK, "OK"}, {IDCANCEL, "Cancelar"}, {IDYES, "Sim"}, {IDNO, "N\xE3o"},
                          {IDABORT, "Anular"}, {IDRETRY, "Repetir"}, {IDIGNORE, "Ignorar"}};
    for (const auto& C : Cases)
        EXPECT_EQ(MessageBoxButtonText(C.Id), C.Text);
}

} // namespace
