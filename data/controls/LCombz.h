// TLCombz: the list-combo whose list shows one field of the records of a record database (or
// of its last query's hits). Choosing a line puts that field's text into the edit and keeps
// another field of the record as the chosen code, which the form binding of the main
// database (DArari) writes into the field the control names.
#pragma once

#include "data/controls/Combarq.h"
#include "data/db/CampoLigado.h"

class TLCombz : public TCombarq, public TCampoLigado {
public:
    explicit TLCombz(TComponent* AOwner);

    TDararix* DArariLista() const { return FDArariLista; }
    void SetDArariLista(TDararix* Value);
    AnsiString CampoLista;  // shown in the list, copied into the edit
    AnsiString CampoCodigo; // its value becomes the chosen code
    bool Query = false;     // the list shows the last query's hits
    bool AchaDireto = false; // drop down on the line that begins with the edit's text
    TDararix* DArari() const { return FDArari; }
    void SetDArari(TDararix* Value);
    TNotifyEvent OnClica;

    const AnsiString& Codigo() const { return FCodigo; }
    void SetCodigo(const AnsiString& Value) { FCodigo = Value; }

    TDararix* BancoLigado() const override { return FDArari; }
    AnsiString CampoLigado() const override { return Variavel(); }
    void DoRegistro(TDararix& Banco) override;
    void ParaRegistro(TDararix& Banco) override;
    void Esvazia() override { FCodigo.clear(); }

protected:
    void DesenhaLinha(std::int32_t Linha, const TRect& R, bool Selecionado) override;
    void Escolhe() override;
    void DropDown() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The record a line of the list shows: a hit's record with Query, else the line itself.
    int RegistroDaLinha(std::int32_t Linha) const;
    int LinhaDoTexto();

    TDararix* FDArariLista = nullptr;
    TDararix* FDArari = nullptr;
    AnsiString FCodigo;
};
