// TLBMemox: a memo that names a field of a record database; the form binding shows the
// field's text in it and writes its text back.
#pragma once

#include "data/controls/LBLigacao.h"
#include "platform/gui/Memo.h"

class TLBMemox : public TMemo, public TLBLigacao {
public:
    explicit TLBMemox(TComponent* AOwner);

    void SetDArarix(TDararix* Value) { LigaBanco(*this, Value); }

    // The text as the user sees it: the lines joined by CR LF, with no line break after the
    // last one (the layer's Text ends every line with one, which the field never held).
    AnsiString TextoDoCampo() const;

    void DoRegistro(TDararix& Banco) override;
    void ParaRegistro(TDararix& Banco) override;
    void Esvazia() override { SetText(AnsiString()); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};
