// The message box hook: requests reach the installed handler; without one, the default
// button answers.
#include "platform/rtl/DialogHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DialogHookTest, HandsRequestsToTheInstalledHandler) {
    TMessageBoxRequest Seen;
    auto Previous = SetMessageBoxHandler([&](const TMessageBoxRequest& R) {
        Seen = R;
        return IDNO;
    });
    EXPECT_EQ(ShowMessageBox("Apagar?", "CONFIRMAÇÃO"_a, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(Seen.Text, "Apagar?");
    EXPECT_EQ(Seen.Caption, "CONFIRMAÇÃO"_a);
    EXPECT_EQ(Seen.Flags, MB_YESNO | MB_ICONQUESTION);
    ShowMessage("pronto");
    EXPECT_TRUE(Seen.Plain);
    SetMessageBoxHandler(std::move(Previous));
}

TEST(DialogHookTest, WithoutAHandlerTheDefaultButtonAnswers) {
    auto Previous = SetMessageBoxHandler({});
    EXPECT_EQ(ShowMessageBox("x", "AVISO", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_EQ(ShowMessageBox("x", "y", MB_YESNO), IDYES);
    EXPECT_EQ(ShowMessageBox("x", "y", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessageBox("x", "y", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(DefaultAnswer(MB_OKCANCEL | MB_DEFBUTTON3), IDOK) << "no third button: the first";
    SetMessageBoxHandler(std::move(Previous));
}

} // namespace

namespace {

// The one table of buttons, in Win32's order, that boxes of both layers are made from.
TEST(DialogHookTest, EachBoxTypeHasItsButtonsInOrder) {
    const struct {
        std::uint32_t Flags;
        std::vector<int> Buttons;
    } Cases[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
        {0x7, {IDOK}}, // a type Win32 has and this suite does not show
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Flags);
        EXPECT_EQ(MessageBoxButtons(Case.Flags), Case.Buttons);
    }
}

} // namespace
