// The form's placement notice: every move, size, show, hide and change of state of the form's
// window reaches its listeners, and WindowState follows a window the desktop (or the
// application) minimises or restores.
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// What the form looked like at each notice.
struct TWatch : IFormPlacementListener {
    void FormPlaced(TCustomForm& F) override {
        ++Count;
        Seen.push_back({F.Left(), F.Top(), F.Width(), F.Visible(), F.WindowState()});
        if (Then)
            Then();
    }
    struct TSeen {
        int Left, Top, Width;
        bool Visible;
        TWindowState State;
    };
    int Count = 0;
    std::vector<TSeen> Seen;
    std::function<void()> Then;
};

class FormPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(50, 60, 300, 200);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Form->AddPlacementListener(&A);
        Form->AddPlacementListener(&A); // once is enough
    }
    void TearDown() override {
        if (Form)
            Form->RemovePlacementListener(&A);
        Form.reset();
    }
    // Runs Step and answers whether a notice came, the last one showing the form as Check
    // wants it.
    bool Told(const std::function<void()>& Step, const std::function<bool(const TWatch::TSeen&)>& Check) {
        const int Before = A.Count;
        Step();
        PumpEvents();
        return A.Count > Before && Check(A.Seen.back());
    }

    std::unique_ptr<TForm> Form;
    TWatch A;
};

TEST_F(FormPlacementTest, MovesSizesAndVisibilityReachTheListener) {
    EXPECT_TRUE(Told([&] { Form->SetBounds(80, 90, 300, 200); },
                     [](const auto& S) { return S.Left == 80 && S.Top == 90; }));
    EXPECT_TRUE(Told([&] { Form->SetBounds(80, 90, 340, 200); }, [](const auto& S) { return S.Width == 340; }));
    EXPECT_TRUE(Told([&] { Form->Hide(); }, [](const auto& S) { return !S.Visible; }));
    EXPECT_TRUE(Told([&] { Form->Show(); }, [](const auto& S) { return S.Visible; }));
    // A form with a menu bar is a window around its client area: the window speaks for it.
    auto* Menu = new TMainMenu(Form.get());
    auto* Item = new TMenuItem(Form.get());
    Item->SetCaption("&Arquivo");
    Menu->Items()->Add(Item);
    Form->SetMenu(Menu);
    PumpEvents();
    EXPECT_TRUE(Told([&] { Form->SetBounds(120, 130, 340, 200); },
                     [](const auto& S) { return S.Left == 120 && S.Top == 130; }));
}

TEST_F(FormPlacementTest, WindowStateFollowsTheWindowWhoeverMinimisesIt) {
    EXPECT_TRUE(Told([&] { Form->SetWindowState(wsMinimized); },
                     [](const auto& S) { return S.State == wsMinimized; }));
    EXPECT_TRUE(Told([&] { Form->SetWindowState(wsNormal); }, [](const auto& S) { return S.State == wsNormal; }));
    // The application minimises every window of its own, the forms' states included.
    EXPECT_TRUE(Told([&] { Application->Minimize(); }, [](const auto& S) { return S.State == wsMinimized; }));
    EXPECT_EQ(Form->WindowState(), wsMinimized);
    EXPECT_TRUE(Told([&] { Application->Restore(); }, [](const auto& S) { return S.State == wsNormal; }));
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_TRUE(Told([&] { Form->SetWindowState(wsMaximized); },
                     [](const auto& S) { return S.State == wsMaximized; }));
    Form->SetWindowState(wsNormal);
    PumpEvents();
    EXPECT_EQ(Form->WindowState(), wsNormal);
}

TEST_F(FormPlacementTest, AListenerRemovedDuringANoticeIsNotToldAndAGoneFormTellsNobody) {
    TWatch B;
    Form->AddPlacementListener(&B);
    // A takes B away: B is not told of the move that made A do it.
    A.Then = [&] { Form->RemovePlacementListener(&B); };
    Form->SetBounds(70, 70, 300, 200);
    PumpEvents();
    A.Then = nullptr;
    EXPECT_GT(A.Count, 0);
    EXPECT_EQ(B.Count, 0);
    // The form's windows going with it tell nobody (the listeners may be gone already).
    Form->AddPlacementListener(&B);
    const int Before = B.Count;
    Form.reset();
    PumpEvents();
    EXPECT_EQ(B.Count, Before);
}

} // namespace
