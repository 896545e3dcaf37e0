// An edit's text is its caption: set before or after its window exists, typed by the user
// or cased by CharCase, Caption and Text answer the same.
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZentTest;

TEST(EditTextTest, CaptionAnswersTheEditsText) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(50, 50, 300, 200);
    auto* Edit = new TEdit(Form.get());
    Edit->SetBounds(10, 10, 100, 21);
    Edit->SetText("antes"_a);
    EXPECT_EQ(Edit->Caption(), "antes"_a) << "set with no window";
    Edit->SetParent(Form.get());
    ASSERT_TRUE(ShowAndActivate(*Form));
    EXPECT_EQ(Edit->Caption(), "antes"_a) << "the window shows what was set";
    Edit->SetText("ação"_a);
    EXPECT_EQ(Edit->Caption(), "ação"_a) << "set with a window";
    Edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    Edit->SelectAll();
    TypeText("digitado"_a);
    EXPECT_EQ(Edit->Text(), "digitado"_a);
    EXPECT_EQ(Edit->Caption(), "digitado"_a) << "typed by the user";
    Edit->SetCharCase(ecUpperCase);
    EXPECT_EQ(Edit->Caption(), "DIGITADO"_a) << "cased";
    Edit->Clear();
    EXPECT_EQ(Edit->Caption(), ""_a);
}

} // namespace
