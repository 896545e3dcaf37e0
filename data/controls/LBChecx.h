// TLBChecx: a check box that names a field of a record database; the form binding checks it
// from the field and writes Checked back (a grayed box writes false).
#pragma once

#include "data/controls/LBLigacao.h"
#include "platform/gui/CheckBox.h"

class TLBChecx : public TCheckBox, public TLBLigacao {
public:
    explicit TLBChecx(TComponent* AOwner);

    void SetDArarix(TDararix* Value) { LigaBanco(*this, Value); }

    void DoRegistro(TDararix& Banco) override;
    void ParaRegistro(TDararix& Banco) override;
    void Esvazia() override { SetChecked(false); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};
