// TLBCombx: the suite's INI-bound combo box that names a field of a record database. The form
// binding puts the field's text in it (in csDropDownList style it selects the item of that
// text) and writes its text back. With Lista on it fills its items, once, from the records of
// a second database when it drops down, each item keeping the integer of another field.
#pragma once

#include "data/controls/LBLigacao.h"
#include "foundation/controls/stdctrl2.h"

#include <vector>

class TLBCombx : public TAtlCustomComboBox, public TLBLigacao {
public:
    explicit TLBCombx(TComponent* AOwner);

    void SetDArarix(TDararix* Value) { LigaBanco(*this, Value); }

    bool Lista = false;
    TDararix* DArariLista() const { return FDArariLista; }
    void SetDArariLista(TDararix* Value);
    AnsiString VariavelLista; // field whose text becomes each item
    AnsiString VariavelAux;   // field whose integer is kept with each item (Items.Objects)

    // The VariavelAux text of the record the selected item came from; empty without one.
    AnsiString AuxEscolhido();

    void DoRegistro(TDararix& Banco) override;
    void ParaRegistro(TDararix& Banco) override;
    void Esvazia() override;

protected:
    void DropDown() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void PreencheItens();
    int RegistroDoItem(int Item) const;

    TDararix* FDArariLista = nullptr;
    // The items' records, in the order the fill added them (the items may be sorted since).
    struct TOrigem {
        AnsiString Texto;
        std::intptr_t Aux = 0;
        int Registro = 0;
    };
    std::vector<TOrigem> FOrigens;
    // A drop-down list loaded with a value none of its items holds: written back unchanged
    // while no item is chosen, so a load and a save never blank the field.
    bool FTemAusente = false;
    AnsiString FAusente;
};
