/*
 * Binds a check box to a boolean field. DoRegistro sets Checked from the field named by Variavel,
 * and ParaRegistro writes Checked back. Any component being removed is passed to Esquece.
 */
#include "data/controls/LBChecx.h"

#include "data/db/Dararix.h"

TLBChecx::TLBChecx(TComponent* AOwner) : TCheckBox(AOwner) {
    SetBounds(Left(), Top(), 200, 150);
    SetParentFont(true);
}

void TLBChecx::DoRegistro(TDararix& Banco) { SetChecked(Banco.lecampobool(Variavel)); }

void TLBChecx::ParaRegistro(TDararix& Banco) { Banco.gravacampobool(Variavel, Checked()); }

void TLBChecx::Notification(TComponent* AComponent, TOperation Operation) {
    TCheckBox::Notification(AComponent, Operation);
    if (Operation == opRemove)
        Esquece(AComponent);
}
