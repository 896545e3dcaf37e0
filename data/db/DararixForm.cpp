// TDararix's form binding: the controls of a form that name this database (TCampoLigado)
// receive their fields' values from the record buffer, and give them back, in the form's
// component order. Le and Grava do it on their own with FazForm, the owner being the form.
#include "data/db/CampoLigado.h"
#include "data/db/Dararix.h"

#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstdint>

namespace {

// The form's bound controls that name this database, walked by index: a handler that frees a
// component on the way leaves the walk on the components that are still there.
template <class F>
void ParaCadaControle(TComponent* Form, const TDararix* Banco, F&& Faz) {
    if (Form == nullptr)
        return;
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (auto* Controle = dynamic_cast<TCampoLigado*>(Form->Components(I)); Controle && Controle->BancoLigado() == Banco)
            Faz(*Controle);
}

// Sets the load flag for its lifetime, whatever the control raises.
class TCarregando {
public:
    explicit TCarregando(TCampoLigado& Controle) : FControle(Controle) { FControle.PoeModificando(true); }
    ~TCarregando() { FControle.PoeModificando(false); }
    TCarregando(const TCarregando&) = delete;
    TCarregando& operator=(const TCarregando&) = delete;

private:
    TCampoLigado& FControle;
};

} // namespace

bool TDararix::CampoDoControle(TCampoLigado& Controle, bool Leitura) {
    const AnsiString Nome = UpperCase(Trim(Controle.CampoLigado()));
    if (CampoSemErro(Nome) > 0 || campovirtual(Nome) || (Leitura && Nome == "@IND")) {
        Controle.CampoInexistenteAvisado.clear();
        return true;
    }
    // Reported once: the next loads of the same control and field stay quiet. A control
    // that names no field is no mistake to report.
    if (!Nome.empty() && Nome != "@IND" && Controle.CampoInexistenteAvisado != Nome) {
        Controle.CampoInexistenteAvisado = Nome;
        Falha(ErroCampoInexistente);
    }
    return false;
}

void TDararix::AssociaForm(TComponent* Form) {
    if (Form == nullptr)
        return;
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (auto* Controle = dynamic_cast<TCampoLigado*>(Form->Components(I)); Controle && Controle->BancoLigado() == nullptr)
            Controle->AceitaBanco(*this);
}

bool TDararix::FormParaRegistro(TComponent* Form) {
    if (OnForm2Banco)
        OnForm2Banco(this);
    bool Inteiro = true;
    ParaCadaControle(Form, this, [&](TCampoLigado& Controle) {
        const bool Declarado = CampoSemErro(UpperCase(Trim(Controle.CampoLigado()))) > 0;
        if (!CampoDoControle(Controle, false))
            return; // a field the record does not have: nothing of the record is lost
        const int ErroAntes = FErro;
        FErro = 0;
        bool Ok = true;
        try {
            Controle.ParaRegistro(*this);
            Ok = FErro == 0;
        } catch (...) {
            Ok = false;
        }
        // A computed field the application refuses to write holds nothing of the record.
        if (Ok || !Declarado)
            FErro = ErroAntes;
        else
            Inteiro = false;
    });
    return Inteiro;
}

void TDararix::form2banco(TComponent* Form) { FormParaRegistro(Form); }

void TDararix::banco2form(TComponent* Form) {
    FPosicaoNaoLida = -1; // what the form shows now is the buffer
    ParaCadaControle(Form, this, [&](TCampoLigado& Controle) {
        TCarregando Carregando(Controle);
        try {
            if (CampoDoControle(Controle, true))
                Controle.DoRegistro(*this);
            else
                Controle.Esvazia();
        } catch (...) {
            // The rest of this control is skipped; the next one is filled.
        }
    });
    if (OnBanco2Form)
        OnBanco2Form(this);
}

void TDararix::leform(TComponent* Form) {
    if (Posicao < 0)
        return; // no record: the form keeps what it shows
    Le();
    // A record that could not be read leaves the buffer with another record's bytes: the form
    // must not show them as this one's, nor a later gravaform write them here.
    const bool Lido = Erro() != ErroLer && !(emmemoria && FMemoria.Total <= 0);
    FPosicaoNaoLida = Lido ? -1 : Posicao;
    if (Lido)
        banco2form(Form);
}

bool TDararix::RegistroInteiroParaGravar() {
    // A counted record leform could not read: the buffer holds another record's bytes. A new
    // record (at Registros or beyond) is the caller's to make.
    if (Posicao >= 0 && Posicao == FPosicaoNaoLida && Posicao < Registros)
        return false;
    if (Remoto || emmemoria || ModoINM || TamReg <= 0)
        return true;
    if (!Aberto())
        Abre();
    const std::int64_t T = Aberto() ? TamanhoDoArquivo() : -1;
    if (T < 0)
        return true; // Grava reports what it cannot do
    // A record this database counts but the file no longer reaches: written there, it would
    // leave records of zero bytes between the file's end and it.
    const std::int64_t NoArquivo = std::max<std::int64_t>(T - HeaderSize, 0) / TamReg;
    return !(Posicao < Registros && Posicao > NoArquivo);
}

void TDararix::gravaform(TComponent* Form) {
    // A form that is only half in the buffer is not written: the record keeps what the file
    // holds, and the caller hears of it through Erro.
    if (!RegistroInteiroParaGravar() || !FormParaRegistro(Form)) {
        Falha(ErroGravar);
        return;
    }
    Grava();
}
