// The component model: the owner frees what it owns (last first), names are checked and
// found without case, free notifications reach whoever asked.
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes its name into a shared log when it is freed.
class TTracked : public TComponent {
public:
    TTracked(TComponent* AOwner, std::vector<std::string>& Log, std::string Id)
        : TComponent(AOwner), FLog(Log), FId(std::move(Id)) {}
    ~TTracked() override { FLog.push_back(FId); }

    std::vector<TComponent*> Removed;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            Removed.push_back(AComponent);
    }

private:
    std::vector<std::string>& FLog;
    std::string FId;
};

class TTrackedButton : public TButton {
public:
    TTrackedButton(TComponent* AOwner, int& Alive) : TButton(AOwner), FAlive(Alive) { ++FAlive; }
    ~TTrackedButton() override { --FAlive; }

private:
    int& FAlive;
};

TEST(ComponentTest, TheOwnerFreesWhatItOwnsLastFirst) {
    std::vector<std::string> Log;
    {
        TComponent Owner(nullptr);
        new TTracked(&Owner, Log, "a");
        auto* B = new TTracked(&Owner, Log, "b");
        new TTracked(B, Log, "b1");
        new TTracked(&Owner, Log, "c");
        EXPECT_EQ(Owner.ComponentCount(), 3);
        EXPECT_EQ(B->ComponentIndex(), 1);
    }
    // Each logs as its destructor starts, before its own components go.
    EXPECT_EQ(Log, (std::vector<std::string>{"c", "b", "b1", "a"}));
}

TEST(ComponentTest, FreeTakesAComponentOffItsOwner) {
    std::vector<std::string> Log;
    TComponent Owner(nullptr);
    auto* A = new TTracked(&Owner, Log, "a");
    auto* B = new TTracked(&Owner, Log, "b");
    TComponent* Doomed = A;
    FreeAndNil(Doomed);
    EXPECT_EQ(Doomed, nullptr);
    EXPECT_EQ(Log, std::vector<std::string>{"a"});
    ASSERT_EQ(Owner.ComponentCount(), 1);
    EXPECT_EQ(Owner.Components(0), B);
    // Its sibling heard of it through the owner, as the class library tells every component.
    EXPECT_EQ(B->Removed, std::vector<TComponent*>{A});
}

TEST(ComponentTest, FreeNotificationReachesAnUnrelatedComponent) {
    std::vector<std::string> Log;
    TComponent OwnerA(nullptr), OwnerB(nullptr);
    auto* Watcher = new TTracked(&OwnerA, Log, "watcher");
    auto* Watched = new TTracked(&OwnerB, Log, "watched");
    Watched->FreeNotification(Watcher);
    Watched->Free();
    EXPECT_EQ(Watcher->Removed, std::vector<TComponent*>{Watched});
    // And the link is gone: freeing the watcher later tells nobody that is gone.
    Watcher->Free();
    EXPECT_EQ(Log, (std::vector<std::string>{"watched", "watcher"}));
}

struct NameCase {
    const char* Name;
    bool Valid;
    const char* Why;
};

constexpr NameCase NameCases[] = {
    {"Button1", true, "letters and digits"},
    {"_x", true, "an underscore may start a name"},
    {"", true, "a component may be nameless"},
    {"1Button", false, "a digit cannot start an identifier"},
    {"Bot\xE3o", false, "Windows-1252 letters are not identifier letters"},
    {"a b", false, "no blanks"},
    {"a.b", false, "no punctuation"},
};

TEST(ComponentTest, NamesMustBeIdentifiers) {
    TComponent Owner(nullptr);
    for (const auto& Case : NameCases) {
        SCOPED_TRACE(Case.Why);
        auto* C = new TComponent(&Owner);
        if (Case.Valid) {
            EXPECT_NO_THROW(C->SetName(Case.Name));
        } else {
            EXPECT_THROW(C->SetName(Case.Name), EComponentError);
            EXPECT_EQ(C->Name(), "") << "a refused name leaves the old one";
        }
        C->Free();
    }
}

TEST(ComponentTest, NamesAreUniqueAndFoundWithoutCase) {
    TComponent Owner(nullptr);
    auto* A = new TComponent(&Owner);
    A->SetName("Gravar");
    auto* B = new TComponent(&Owner);
    EXPECT_THROW(B->SetName("GRAVAR"), EComponentError) << "names compare without case";
    B->SetName("Sair");
    EXPECT_EQ(Owner.FindComponent("gravar"), A);
    EXPECT_EQ(Owner.FindComponent("SAIR"), B);
    EXPECT_EQ(Owner.FindComponent("Outro"), nullptr);
    EXPECT_EQ(Owner.FindComponent(""), nullptr);
    A->SetName("Gravar"); // the same name again is no clash with itself
}

TEST(ComponentTest, AFormsComponentsAreFreedByTheirOwner) {
    int Alive = 0;
    TLabel* Label = nullptr;
    {
        TForm Form(nullptr);
        auto* Panel = new TButton(&Form);
        Panel->SetParent(&Form);
        for (int I = 0; I < 3; ++I) {
            auto* B = new TTrackedButton(&Form, Alive);
            B->SetParent(&Form);
        }
        Label = new TLabel(&Form);
        Label->SetParent(&Form);
        Label->SetName("Titulo");
        ASSERT_TRUE(ZentTest::ShowAndActivate(Form));
        EXPECT_EQ(Alive, 3);
        EXPECT_EQ(Form.ControlCount(), 5);
        EXPECT_EQ(Form.FindComponent("titulo"), Label);
    }
    EXPECT_EQ(Alive, 0);
}

TEST(ComponentTest, AControlOwnedElsewhereOutlivesItsParent) {
    TComponent Keeper(nullptr);
    auto* Button = new TButton(&Keeper);
    {
        TForm Form(nullptr);
        Button->SetParent(&Form);
        ASSERT_TRUE(ZentTest::ShowAndActivate(Form));
    }
    // The parent went; the button is left without one, and its owner still frees it.
    EXPECT_EQ(Button->Parent(), nullptr);
    EXPECT_EQ(Keeper.ComponentCount(), 1);
}

} // namespace
