// TLBLigacao: what the four data-bound controls have in common: the database they belong to
// (a plain reference, let go when that database is freed), the name of their field and the
// flag that tells their change handlers the database is writing into them.
#pragma once

#include "data/db/CampoLigado.h"
#include "platform/gui/Component.h"

class TLBLigacao : public TCampoLigado {
public:
    TDararix* DArarix() const { return FDArarix; }
    AnsiString Variavel;
    // True only while the database moves the field's value into the control.
    bool Modificando = false;

    TDararix* BancoLigado() const override { return FDArarix; }
    AnsiString CampoLigado() const override { return Variavel; }
    void PoeModificando(bool Value) override { Modificando = Value; }

protected:
    // Stores the database; Dono (the control) hears of its free.
    void LigaBanco(TComponent& Dono, TDararix* Value);
    // From the control's Notification: a freed database is no longer referred to.
    void Esquece(TComponent* AComponent);

private:
    TDararix* FDArarix = nullptr;
};

// Keeps Referencia on Value and has Dono hear of its free (shared by the controls' other
// database references).
void LigaReferencia(TComponent& Dono, TDararix*& Referencia, TDararix* Value);
