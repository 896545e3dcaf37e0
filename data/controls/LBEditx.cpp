/*
 * Moves the named field of a record database into and out of the edit, as its text or, with
 * ValorEmIniDefault, as IniDefault; a freed database is forgotten.
 */
#include "data/controls/LBEditx.h"

#include "data/db/Dararix.h"

TLBEditx::TLBEditx(TComponent* AOwner) : TAtlCustomEdit(AOwner) {
    SetBounds(Left(), Top(), 200, 150);
    SetParentFont(true);
}

void TLBEditx::DoRegistro(TDararix& Banco) {
    const AnsiString Texto = Banco.lecampo(Variavel);
    SetText(Texto);
    if (ValorEmIniDefault)
        IniDefault = Texto;
}

void TLBEditx::ParaRegistro(TDararix& Banco) { Banco.gravacampo(Variavel, ValorEmIniDefault ? IniDefault : Text()); }

void TLBEditx::Esvazia() {
    SetText(AnsiString());
    if (ValorEmIniDefault)
        IniDefault.clear();
}

bool TLBEditx::AceitaBanco(TDararix& Banco) {
    // An edit already bound keeps its database; only an unbound one takes the offer.
    if (DArarix() != nullptr)
        return false;
    SetDArarix(&Banco);
    return true;
}

void TLBEditx::Notification(TComponent* AComponent, TOperation Operation) {
    TAtlCustomEdit::Notification(AComponent, Operation);
    if (Operation == opRemove)
        Esquece(AComponent);
}
