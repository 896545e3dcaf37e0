/*
 * Holds a control's database by a plain pointer, cleared when that database's removal is notified.
 */
#include "data/controls/LBLigacao.h"

#include "data/db/Dararix.h"

void LigaReferencia(TComponent& Dono, TDararix*& Referencia, TDararix* Value) {
    if (Referencia == Value)
        return;
    Referencia = Value;
    // Clearing to null registers nothing; only a database is asked to tell Dono when it is freed.
    if (Value != nullptr)
        Value->FreeNotification(&Dono);
}

void TLBLigacao::LigaBanco(TComponent& Dono, TDararix* Value) { LigaReferencia(Dono, FDArarix, Value); }

void TLBLigacao::Esquece(TComponent* AComponent) {
    if (AComponent != nullptr && AComponent == static_cast<TComponent*>(FDArarix))
        FDArarix = nullptr;
}
