// The application's activation notice: the desktop's change of focus to another program and
// back (Qt's application state signal, as the desktop's platform raises it) reaches every
// listener before the program's own OnActivate and OnDeactivate.
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;
using TLog = std::vector<std::string>;

struct TOuvinte : IActivationListener {
    TOuvinte(std::string N, TLog& L) : Nome(std::move(N)), Log(L) {}
    void ApplicationActivated(bool Active) override {
        Log.push_back(Nome + (Active ? "+" : "-"));
        if (Depois)
            Depois();
    }
    std::string Nome;
    TLog& Log;
    std::function<void()> Depois;
};

class ActivationTest : public testing::Test {
protected:
    void SetUp() override {
        SetApplicationActive(true);
        Form = std::make_unique<TForm>(nullptr);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Application->OnActivate = [this](TObject*) { Log.push_back("OnActivate"); };
        Application->OnDeactivate = [this](TObject*) { Log.push_back("OnDeactivate"); };
    }
    void TearDown() override {
        for (TOuvinte* O : {&A, &B, &C})
            Application->RemoveActivationListener(O);
        SetApplicationActive(true);
        Application->OnActivate = nullptr;
        Application->OnDeactivate = nullptr;
    }

    TLog Log;
    std::unique_ptr<TForm> Form;
    TOuvinte A{"A", Log}, B{"B", Log}, C{"C", Log};
};

TEST_F(ActivationTest, EveryListenerHearsBeforeTheProgramsEventsAndOnlyOnAChange) {
    Application->AddActivationListener(&A);
    Application->AddActivationListener(&B);
    Application->AddActivationListener(&A); // once is enough
    SetApplicationActive(false);
    EXPECT_FALSE(Application->Active());
    SetApplicationActive(false); // no change, no notice
    SetApplicationActive(true);
    EXPECT_TRUE(Application->Active());
    EXPECT_EQ(Log, (TLog{"A-", "B-", "OnDeactivate", "A+", "B+", "OnActivate"}));
    // A form activated within the program is no activation of the application.
    Log.clear();
    TForm Outra(nullptr);
    ASSERT_TRUE(ShowAndActivate(Outra));
    ASSERT_TRUE(ShowAndActivate(*Form));
    EXPECT_EQ(Log, TLog{});
}

TEST_F(ActivationTest, AListenerRemovedOrAddedDuringTheNoticeIsToldOnlyWhenItWasThereAndStillIs) {
    Application->AddActivationListener(&A);
    Application->AddActivationListener(&B);
    // A takes B away and adds C: B is not told, C only from the next notice on.
    A.Depois = [this] {
        Application->RemoveActivationListener(&B);
        Application->AddActivationListener(&C);
    };
    SetApplicationActive(false);
    A.Depois = nullptr;
    SetApplicationActive(true);
    EXPECT_EQ(Log, (TLog{"A-", "OnDeactivate", "A+", "C+", "OnActivate"}));
    // A listener that removes itself is told that once.
    Log.clear();
    C.Depois = [this] { Application->RemoveActivationListener(&C); };
    SetApplicationActive(false);
    SetApplicationActive(true);
    EXPECT_EQ(Log, (TLog{"A-", "C-", "OnDeactivate", "A+", "OnActivate"}));
}

} // namespace
