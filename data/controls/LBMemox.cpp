/*
 * Binds a memo to a database field: loading sets its text, saving writes its lines joined by CR
 * LF, and a freed database is forgotten.
 */
#include "data/controls/LBMemox.h"

#include "data/db/Dararix.h"

TLBMemox::TLBMemox(TComponent* AOwner) : TMemo(AOwner) {
    SetBounds(Left(), Top(), 200, 150);
    SetParentFont(true);
}

AnsiString TLBMemox::TextoDoCampo() const {
    AnsiString Texto;
    for (int I = 0; I < Lines().Count(); ++I) {
        // The separator goes only between lines: lines "a" and "b" give "a\r\nb", with nothing
        // after "b".
        if (I > 0)
            Texto += "\r\n";
        Texto += Lines()[I];
    }
    return Texto;
}

void TLBMemox::DoRegistro(TDararix& Banco) { SetText(Banco.lecampo(Variavel)); }

void TLBMemox::ParaRegistro(TDararix& Banco) { Banco.gravacampo(Variavel, TextoDoCampo()); }

void TLBMemox::Notification(TComponent* AComponent, TOperation Operation) {
    TMemo::Notification(AComponent, Operation);
    if (Operation == opRemove)
        Esquece(AComponent);
}
