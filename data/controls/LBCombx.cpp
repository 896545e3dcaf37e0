#include "data/controls/LBCombx.h"

#include "data/controls/GuardaRegistro.h"
#include "data/db/Dararix.h"
#include "platform/rtl/StringList.h"

TLBCombx::TLBCombx(TComponent* AOwner) : TAtlCustomComboBox(AOwner) {
    SetBounds(Left(), Top(), 200, 150);
    SetParentFont(true);
}

void TLBCombx::SetDArariLista(TDararix* Value) { LigaReferencia(*this, FDArariLista, Value); }

void TLBCombx::DoRegistro(TDararix& Banco) {
    const AnsiString Texto = Banco.lecampo(Variavel);
    FTemAusente = false;
    if (Style() != csDropDownList) {
        SetText(Texto);
        return;
    }
    const int Item = Items().IndexOf(Texto); // exact, without regard to case
    SetItemIndex(Item);
    if (Item < 0) {
        FTemAusente = true;
        FAusente = Texto;
    }
}

void TLBCombx::ParaRegistro(TDararix& Banco) {
    const bool Ausente = Style() == csDropDownList && ItemIndex() < 0 && FTemAusente;
    Banco.gravacampo(Variavel, Ausente ? FAusente : Text());
}

void TLBCombx::Esvazia() {
    FTemAusente = false;
    if (Style() == csDropDownList)
        SetItemIndex(-1);
    else
        SetText(AnsiString());
}

// The items are filled once: emptying them makes the next drop-down fill them again. The
// list database keeps its record, position and open state.
void TLBCombx::PreencheItens() {
    TDararix& Banco = *FDArariLista;
    FOrigens.clear();
    TGuardaRegistro Guarda(Banco);
    TStrings& L = Items();
    TUpdateScope Scope(L);
    for (int R = 0; R < Banco.Registros; ++R) {
        if (!Guarda.Le(R))
            continue;
        const AnsiString Texto = Banco.lecampo(VariavelLista);
        const std::intptr_t Aux = Banco.lecampointeiro(VariavelAux);
        L.AddObject(Texto, reinterpret_cast<TObject*>(Aux));
        FOrigens.push_back({Texto, Aux, R});
    }
}

void TLBCombx::DropDown() {
    if (FDArariLista != nullptr && Lista && Items().Count() == 0)
        PreencheItens();
    TAtlCustomComboBox::DropDown();
}

// The record the item came from: found by its text and kept integer among the fill's items,
// so a sorted list still names the right record; an item the fill did not add is taken, as
// always, for the record of its own number.
int TLBCombx::RegistroDoItem(int Item) const {
    if (FOrigens.empty())
        return Item;
    const AnsiString Texto = Items()[Item];
    const auto Aux = reinterpret_cast<std::intptr_t>(Items().Objects(Item));
    for (const TOrigem& O : FOrigens)
        if (O.Texto == Texto && O.Aux == Aux)
            return O.Registro;
    return -1;
}

AnsiString TLBCombx::AuxEscolhido() {
    const int Item = ItemIndex();
    if (Item < 0 || FDArariLista == nullptr)
        return {};
    const int R = RegistroDoItem(Item);
    TGuardaRegistro Guarda(*FDArariLista);
    return Guarda.Le(R) ? FDArariLista->lecampo(VariavelAux) : AnsiString();
}

void TLBCombx::Notification(TComponent* AComponent, TOperation Operation) {
    TAtlCustomComboBox::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    Esquece(AComponent);
    if (AComponent != nullptr && AComponent == static_cast<TComponent*>(FDArariLista))
        FDArariLista = nullptr;
}
