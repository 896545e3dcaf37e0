// TLBEditx: the suite's INI-bound edit that also names a field of a record database. The
// database's form binding shows the field's text in it and writes its text back (or, with
// ValorEmIniDefault, its IniDefault text).
#pragma once

#include "data/controls/LBLigacao.h"
#include "foundation/controls/stdctrl2.h"

class TLBEditx : public TAtlCustomEdit, public TLBLigacao {
public:
    explicit TLBEditx(TComponent* AOwner);

    void SetDArarix(TDararix* Value) { LigaBanco(*this, Value); }
    // The value moved by the binding is IniDefault instead of Text (off after construction).
    bool ValorEmIniDefault = false;

    void DoRegistro(TDararix& Banco) override;
    void ParaRegistro(TDararix& Banco) override;
    void Esvazia() override;
    bool AceitaBanco(TDararix& Banco) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};
