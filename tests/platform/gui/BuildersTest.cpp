// The forms' builders against the same parts made by hand: the same owner, parent, bounds and
// name, the same label size in its parent's font, menu items that a real key fires once, and
// a form made of them that paints as the hand-made one does.
#include "platform/gui/Builders.h"

#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

TEST(BuildersTest, AControlIsOwnedNamedPlacedAndParented) {
    TForm Form(nullptr);
    auto* Panel = NewControl<TPanel>(&Form, &Form, Bounds(4, 6, 200, 100), "Painel");
    auto* Box = NewControl<TCheckBox>(&Form, Panel, Bounds(10, 12, 90, 20));
    EXPECT_EQ(Panel->Owner(), &Form);
    EXPECT_EQ(Panel->Parent(), &Form);
    EXPECT_EQ(Panel->Name(), "Painel");
    EXPECT_EQ(Form.FindComponent("painel"), Panel);
    EXPECT_EQ(Panel->BoundsRect(), Bounds(4, 6, 200, 100));
    EXPECT_EQ(Box->Parent(), Panel);
    EXPECT_EQ(Box->Name(), "");
    EXPECT_EQ(Box->BoundsRect(), Bounds(10, 12, 90, 20));
    EXPECT_EQ(Form.ComponentCount(), 2);
    // A name a sibling holds is refused as SetName refuses it.
    EXPECT_THROW(NewControl<TButton>(&Form, &Form, Bounds(0, 0, 75, 25), "Painel"), EComponentError);
}

TEST(BuildersTest, ALabelSizesToItsCaptionInItsParentsFont) {
    TForm Form(nullptr);
    auto* Big = new TPanel(&Form);
    Big->SetParent(&Form);
    Big->Font().SetSize(16);
    Big->Font().SetStyle({fsBold});
    struct Row {
        const char* Caption;
        TWinControl* Parent;
    };
    const Row Rows[] = {{"Intervalo: ", &Form}, {"Clientes:", Big}, {"", &Form}, {"Eixo: ", Big}};
    for (const Row& Each : Rows) {
        SCOPED_TRACE(Each.Caption);
        // The peer: set by hand as the forms did, caption first and bounds after.
        auto* Hand = new TLabel(&Form);
        Hand->SetCaption(Each.Caption);
        Hand->SetBounds(30, 40, 0, 0);
        Hand->SetParent(Each.Parent);
        auto* Built = NewLabel(&Form, Each.Parent, Each.Caption, 30, 40);
        EXPECT_EQ(Built->Parent(), Each.Parent);
        EXPECT_EQ(Built->Caption(), Each.Caption);
        EXPECT_EQ(Built->BoundsRect(), Hand->BoundsRect());
        EXPECT_GT(Built->Width(), 0);
    }
    EXPECT_EQ(NewLabel(&Form, &Form, "Hora:", 1, 2, "Label4")->Name(), "Label4");
}

class BuildersMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 200);
        Menu = new TMainMenu(Form.get());
        Arquivo = NewMenuItem(Form.get(), Menu->Items(), "&Arquivo");
        Salvar = NewMenuItem(Form.get(), Arquivo, "Salvar", ShortCut('S', {ssCtrl}),
                             [this](TObject* Sender) { Log.push_back(Sender == Salvar ? "Salvar" : "?"); });
        Linha = NewMenuItem(Form.get(), Arquivo, "-");
        Sair = NewMenuItem(Form.get(), Arquivo, "&Sair", ShortCut('Q', {ssCtrl}), [this] { Log.push_back("Sair"); });
        Form->SetMenu(Menu);
        ASSERT_TRUE(ShowAndActivate(*Form));
    }

    std::vector<std::string> Log;
    std::unique_ptr<TForm> Form;
    TMainMenu* Menu = nullptr;
    TMenuItem *Arquivo = nullptr, *Salvar = nullptr, *Linha = nullptr, *Sair = nullptr;
};

TEST_F(BuildersMenuTest, ItemsAreAddedInOrderWithTheirCaptionsAndShortcuts) {
    ASSERT_EQ(Menu->Items()->Count(), 1);
    EXPECT_EQ(Menu->Items()->Items(0), Arquivo);
    ASSERT_EQ(Arquivo->Count(), 3);
    EXPECT_EQ(Arquivo->Items(0), Salvar);
    EXPECT_EQ(Arquivo->Items(1), Linha);
    EXPECT_EQ(Arquivo->Items(2), Sair);
    EXPECT_TRUE(Linha->IsLine());
    EXPECT_EQ(ShortCutToText(Salvar->ShortCut()), "Ctrl+S");
    EXPECT_EQ(Arquivo->ShortCut(), 0);
    for (TMenuItem* Each : {Arquivo, Salvar, Linha, Sair})
        EXPECT_EQ(Each->Owner(), Form.get());
    // Without a handler an item does nothing when chosen.
    Linha->Click();
    Arquivo->Click();
    EXPECT_TRUE(Log.empty());
}

TEST_F(BuildersMenuTest, EachKindOfHandlerRunsOnceForItsShortcut) {
    KeyClick('S', {ssCtrl});
    PumpEvents();
    EXPECT_EQ(Log, std::vector<std::string>{"Salvar"});
    KeyClick('Q', {ssCtrl});
    PumpEvents();
    EXPECT_EQ(Log, (std::vector<std::string>{"Salvar", "Sair"}));
}

// The same little form, made by hand and by the builders; the check box comes first in the tab
// order, so the focus it takes draws no blinking caret.
void ByHand(TForm& Form) {
    auto* Topo = new TPanel(&Form);
    Topo->SetName("Topo");
    Topo->SetBounds(0, 0, 320, 60);
    Topo->SetParent(&Form);
    auto* L = new TLabel(&Form);
    L->SetCaption("Intervalo: ");
    L->SetBounds(8, 7, 0, 0);
    L->SetParent(Topo);
    auto* C = new TCheckBox(&Form);
    C->SetName("Lendo");
    C->SetCaption("Leitura");
    C->SetBounds(8, 30, 70, 20);
    C->SetParent(Topo);
    auto* E = new TEdit(&Form);
    E->SetName("EIntervalo");
    E->SetText("5");
    E->SetBounds(70, 4, 40, 21);
    E->SetParent(Topo);
}

void ByBuilders(TForm& Form) {
    auto* Topo = NewControl<TPanel>(&Form, &Form, Bounds(0, 0, 320, 60), "Topo");
    NewLabel(&Form, Topo, "Intervalo: ", 8, 7);
    NewControl<TCheckBox>(&Form, Topo, Bounds(8, 30, 70, 20), "Lendo")->SetCaption("Leitura");
    NewControl<TEdit>(&Form, Topo, Bounds(70, 4, 40, 21), "EIntervalo")->SetText("5");
}

TEST(BuildersTest, AFormOfBuildersPaintsAsTheHandMadeOne) {
    TPicture Pictures[2];
    void (*Makers[2])(TForm&) = {ByHand, ByBuilders};
    for (int I = 0; I < 2; ++I) {
        TForm Form(nullptr);
        Form.SetBounds(40, 40, 340, 120);
        Makers[I](Form);
        ASSERT_TRUE(ShowAndActivate(Form));
        Pictures[I] = Grab(Form);
    }
    ASSERT_GT(Pictures[0].Width, 0);
    EXPECT_EQ(Pictures[0].Width, Pictures[1].Width);
    EXPECT_EQ(Pictures[0].Height, Pictures[1].Height);
    EXPECT_TRUE(Pictures[0].Pixels == Pictures[1].Pixels);
}

} // namespace
