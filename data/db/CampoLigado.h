// TCampoLigado: what a control bound to a field of a record database offers that database's
// form binding (TDararix::banco2form, form2banco, AssociaForm). The database walks the form's
// components, keeps to the controls that name it, sets their load flag and moves each value
// through these calls; the controls themselves only say how their value is shown and taken.
#pragma once

#include "platform/rtl/AnsiString.h"

class TDararix;

class TCampoLigado {
public:
    virtual ~TCampoLigado() = default;

    // The database the control belongs to (none: it belongs to no database).
    virtual TDararix* BancoLigado() const = 0;
    // The name of its field.
    virtual AnsiString CampoLigado() const = 0;
    // Record to control: the field's value from the record buffer shown by the control. A
    // failure raises; the database goes on with the next control.
    virtual void DoRegistro(TDararix& Banco) = 0;
    // Control to record: the control's value written into the record buffer. A failure
    // raises, or leaves the database's Erro set.
    virtual void ParaRegistro(TDararix& Banco) = 0;
    // Emptied for a field the database does not have: nothing of another record stays shown.
    virtual void Esvazia() = 0;
    // Set while the database writes the field's value into the control.
    virtual void PoeModificando(bool Value) { (void)Value; }
    // AssociaForm: a control that takes a database when it has none says so (only the edit).
    virtual bool AceitaBanco(TDararix& Banco) { (void)Banco; return false; }

    // The missing field already reported for this control: it is reported once.
    AnsiString CampoInexistenteAvisado;
};
