// A form being destroyed: none of its components' events, nor its own, reaches a handler once
// the destruction began, however the form goes (deleted, freed, by its owner, from the stack),
// with nothing cleared by hand first. The form's OnDestroy is still told.
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TLate = std::vector<std::string>;

// A form with a menu bar (its window frame goes first), two aligned panels (the one left is
// laid out again as the other goes) and a focused edit; every handler notes a call made once
// Ending is true. The handlers are plain captures: the form clears none of them.
class TWatchedForm : public TForm {
public:
    TWatchedForm(TComponent* AOwner, const bool& Ending, TLate& Late) : TForm(AOwner), FEnding(Ending), FLate(Late) {
        SetBounds(40, 40, 320, 240);
        auto* Menu = new TMainMenu(this);
        auto* File = new TMenuItem(this);
        File->SetCaption("&Arquivo");
        Menu->Items()->Add(File);
        SetMenu(Menu);
        auto* Body = new TPanel(this);
        Body->SetAlign(alClient);
        Body->SetParent(this);
        auto* Top = new TPanel(this);
        Top->SetAlign(alTop);
        Top->SetHeight(40);
        Top->SetParent(this);
        Field = new TEdit(this);
        Field->SetBounds(8, 8, 120, 22);
        Field->SetParent(Body);

        Watch(Body->OnResize, "Body OnResize");
        Watch(Top->OnResize, "Top OnResize");
        Watch(Field->OnExit, "Field OnExit");
        Watch(Field->OnEnter, "Field OnEnter");
        Watch(Field->OnChange, "Field OnChange");
        Watch(OnResize, "Form OnResize");
        Watch(OnHide, "Form OnHide");
        Watch(OnDeactivate, "Form OnDeactivate");
        Watch(OnActivate, "Form OnActivate");
        Watch(OnPaint, "Form OnPaint");
        OnCloseQuery = [this](TObject*, bool&) { Note("Form OnCloseQuery"); };
        OnClose = [this](TObject*, TCloseAction&) { Note("Form OnClose"); };
    }

    TEdit* Field = nullptr;

private:
    void Watch(TNotifyEvent& Event, std::string What) {
        Event = [this, What = std::move(What)](TObject*) { Note(What); };
    }
    void Note(const std::string& What) {
        if (FEnding)
            FLate.push_back(What);
    }

    const bool& FEnding;
    TLate& FLate;
};

// A form on the stack: what runs after its own destructor's body, the library's part, must
// not call back into it.
class TStackForm : public TWatchedForm {
public:
    TStackForm(bool& Ending, TLate& Late) : TWatchedForm(nullptr, Ending, Late), FOwnPartGone(Ending) {}
    ~TStackForm() override { FOwnPartGone = true; }

private:
    bool& FOwnPartGone;
};

struct TEnding {
    const char* Name;
    std::function<void(bool& Ending, TLate& Late)> Run;
};

// Shows the form, active, with the focus in its edit.
void ShowAndFocus(TWatchedForm& Form) {
    ASSERT_TRUE(ZentTest::ShowAndActivate(Form));
    Form.Field->SetFocus();
    ASSERT_TRUE(ZentTest::PumpUntil([&] { return Form.Field->Focused(); }));
}

const TEnding Endings[] = {
    {"Deleted",
     [](bool& Ending, TLate& Late) {
         auto* Form = new TWatchedForm(nullptr, Ending, Late);
         ShowAndFocus(*Form);
         Ending = true;
         delete Form;
     }},
    {"Freed",
     [](bool& Ending, TLate& Late) {
         auto* Form = new TWatchedForm(nullptr, Ending, Late);
         ShowAndFocus(*Form);
         Ending = true;
         Form->Free();
     }},
    {"HeldByUniquePtr",
     [](bool& Ending, TLate& Late) {
         auto Form = std::make_unique<TWatchedForm>(nullptr, Ending, Late);
         ShowAndFocus(*Form);
         Ending = true;
         Form.reset();
     }},
    {"FreedByItsOwner",
     [](bool& Ending, TLate& Late) {
         auto Owner = std::make_unique<TComponent>(nullptr);
         auto* Form = new TWatchedForm(Owner.get(), Ending, Late);
         ShowAndFocus(*Form);
         Ending = true;
         Owner.reset();
     }},
    {"Released",
     [](bool& Ending, TLate& Late) {
         auto* Form = new TWatchedForm(nullptr, Ending, Late);
         ShowAndFocus(*Form);
         bool Destroyed = false;
         Form->OnDestroy = [&](TObject*) { Destroyed = true; };
         Form->Release();
         // The form goes once the running message is done: from here on nobody is called.
         Ending = true;
         ASSERT_TRUE(ZentTest::PumpUntil([&] { return Destroyed; }));
     }},
    {"OnTheStack",
     [](bool& Ending, TLate& Late) {
         TStackForm Form(Ending, Late);
         ShowAndFocus(Form);
     }},
};

class DestroyingTest : public ::testing::TestWithParam<TEnding> {};

TEST_P(DestroyingTest, NoHandlerIsCalledOnceTheFormGoes) {
    bool Ending = false;
    TLate Late;
    GetParam().Run(Ending, Late);
    ASSERT_TRUE(Ending);
    ZentTest::PumpEvents();
    EXPECT_EQ(Late, TLate{});
}

INSTANTIATE_TEST_SUITE_P(Endings, DestroyingTest, ::testing::ValuesIn(Endings),
                         [](const ::testing::TestParamInfo<TEnding>& Info) { return std::string(Info.param.Name); });

TEST(DestroyingTest, OnDestroyIsStillToldAndTheComponentsAreMarkedFromTheStart) {
    // What a component sees of itself as its own destructor starts.
    struct TProbe : TComponent {
        TProbe(TComponent* AOwner, bool& Marked) : TComponent(AOwner), FMarked(Marked) {}
        ~TProbe() override { FMarked = ComponentState().Contains(csDestroying); }
        bool& FMarked;
    };
    bool FormMarked = false, ProbeMarked = false, Told = false;
    auto* Form = new TForm(nullptr);
    new TProbe(Form, ProbeMarked);
    Form->OnDestroy = [&](TObject* Sender) {
        Told = Sender == Form;
        FormMarked = Form->ComponentState().Contains(csDestroying);
    };
    delete Form;
    EXPECT_TRUE(Told);
    EXPECT_TRUE(FormMarked);
    EXPECT_TRUE(ProbeMarked);

    // The same when the most derived destructor is a form's own.
    bool OwnMarked = false;
    struct TOwnForm : TForm {
        explicit TOwnForm(bool& Marked) : TForm(nullptr), FMarked(Marked) {}
        ~TOwnForm() override { FMarked = ComponentState().Contains(csDestroying); }
        bool& FMarked;
    };
    TComponent* Own = new TOwnForm(OwnMarked);
    delete Own;
    EXPECT_TRUE(OwnMarked);
}

} // namespace
