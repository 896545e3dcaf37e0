// The data-bound combo box filling its items from a second database when it drops down (a
// real drop-down on a shown form): once, again after its items are emptied, each item with
// its record's integer, the list database left as it was, and the chosen item's record.
#include "tests/data/controls/BoundFixture.h"

#include "data/controls/LBCombx.h"
#include "data/controls/LBEditx.h"

#include <string>
#include <vector>

namespace {

using namespace BoundTesting;
using namespace ZentTest;

class LBCombxListaTest : public BoundFixture {
protected:
    void SetUp() override {
        BoundFixture::SetUp();
        Combo = new TLBCombx(Form.get());
        Combo->SetParent(Form.get());
        Combo->SetBounds(20, 20, 200, 24);
        Combo->SetStyle(csDropDownList);
        Combo->Lista = true;
        Combo->SetDArariLista(Banco);
        Combo->VariavelLista = "CIDADE";
        Combo->VariavelAux = "COD";
        Combo->OnDropDown = [this](TObject*) { Drops.push_back(Combo->Items().Count()); };
        ASSERT_TRUE(Mostra());
        Combo->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Combo->Focused(); }));
    }
    // Dropped down by the keyboard (F4), as a user does, and closed again with Escape.
    // An empty list drops nothing down, but the drop-down is asked for all the same.
    void DropDown() {
        const std::size_t Antes = Drops.size();
        Key(VK_F4);
        ASSERT_TRUE(PumpUntil([&] { return Drops.size() > Antes; }));
        if (Combo->Items().Count() == 0)
            return;
        ASSERT_TRUE(PumpUntil([&] { return Combo->DroppedDown(); }));
        Key(VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !Combo->DroppedDown(); }));
    }
    std::vector<std::string> Itens() const {
        std::vector<std::string> R;
        for (int I = 0; I < Combo->Items().Count(); ++I)
            R.push_back(Combo->Items()[I] + "=" + std::to_string(reinterpret_cast<std::intptr_t>(Combo->Items().Objects(I))));
        return R;
    }

    TLBCombx* Combo = nullptr;
    std::vector<int> Drops;
};

TEST_F(LBCombxListaTest, TheItemsComeFromTheListDatabaseOnce) {
    Banco->Posicao = 3;
    Banco->Le(); // opens it
    ASSERT_TRUE(Banco->Aberto());
    DropDown();
    EXPECT_EQ(Itens(), (std::vector<std::string>{"Campinas=10", "Niteroi=20", "Uberaba=30", "Londrina=40", "Salvador=50"}));
    EXPECT_EQ(Drops, std::vector<int>{5}) << "filled before OnDropDown";
    EXPECT_TRUE(Banco->Aberto()) << "a database that was open stays open";
    EXPECT_EQ(Banco->Posicao, 3);
    EXPECT_EQ(Banco->lecampo("NOME"), "Davi") << "its record is kept";

    Banco->Fecha();
    Combo->Items().Delete(0);
    DropDown();
    EXPECT_EQ(Combo->Items().Count(), 4) << "items that are there are not filled again";
    EXPECT_FALSE(Banco->Aberto());
    Combo->Items().Clear();
    DropDown();
    EXPECT_EQ(Combo->Items().Count(), 5) << "emptied, they are filled again";
    EXPECT_FALSE(Banco->Aberto()) << "a database that was closed is closed again";
}

TEST_F(LBCombxListaTest, TheFillLeavesTheListDatabasesOwnFormAlone) {
    auto* Nome = new TLBEditx(Form.get());
    Nome->SetDArarix(Banco);
    Nome->Variavel = "NOME";
    Banco->FazForm = true;
    Banco->Posicao = 1;
    Banco->Le();
    ASSERT_EQ(Nome->Text(), "Bruno");
    DropDown();
    EXPECT_EQ(Combo->Items().Count(), 5);
    EXPECT_EQ(Nome->Text(), "Bruno") << "the listed records do not pass through the form";
    EXPECT_TRUE(Banco->FazForm);
    Banco->Grava();
    EXPECT_EQ(Banco->Erro(), 0);
    EXPECT_EQ(Relido(1, "NOME"), "Bruno");
    EXPECT_EQ(Relido(1, "CIDADE"), "Niteroi");
}

TEST_F(LBCombxListaTest, WithoutAListDatabaseOrWithListOffTheItemsStay) {
    Combo->Items().Add("proprio");
    Combo->Items().Clear();
    Combo->Lista = false;
    DropDown();
    EXPECT_EQ(Combo->Items().Count(), 0);
    Combo->Lista = true;
    Combo->SetDArariLista(nullptr);
    Combo->Items().Add("proprio");
    DropDown();
    EXPECT_EQ(Itens(), std::vector<std::string>{"proprio=0"});
}

TEST_F(LBCombxListaTest, TheChosenItemNamesItsOwnRecordAlsoSorted) {
    EXPECT_EQ(Combo->AuxEscolhido(), "") << "no item selected";
    Combo->SetSorted(true);
    DropDown();
    ASSERT_EQ(Combo->Items()[1], "Londrina");
    Key(VK_DOWN);
    Key(VK_DOWN);
    ASSERT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Combo->AuxEscolhido(), "40") << "Londrina's record, not record 1";
    Key(VK_DOWN);
    EXPECT_EQ(Combo->AuxEscolhido(), "20");
    EXPECT_FALSE(Banco->Aberto());
}

} // namespace
