#include "apps/opcTavrixMODBUS/ServidorOPC.h"

#include "apps/opcTavrixMODBUS/Main.h"
#include "data/grid/GEX.h"
#include "foundation/aleph.h"
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/server/DA2.h"
#include "opcserver/server/RegistroOPC.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/TextCompare.h"

#include <cmath>
#include <memory>
#include <stdexcept>

int TTabelaDoForm::N() const { return FForm.N(); }

AnsiString TTabelaDoForm::Nome(int Linha) const { return FForm.CItem->Cells(colNome, Linha); }

AnsiString TTabelaDoForm::Tipo(int Linha) const { return FForm.CItem->Cells(colTipo, Linha); }

TOleVariant TTabelaDoForm::ValorDoItem(int Indice) {
    try {
        const int Linha = Indice + 1;
        if (Linha < 1 || Linha >= FForm.CItem->RowCount())
            return std::int32_t(0);
        const AnsiString T = Tipo(Linha);
        if (T.empty())
            return std::int32_t(0);
        const bool Erro = FForm.ErroLeitura && FForm.CErroLogo1->Checked();
        const bool Lida = Linha <= MaxLinhasItens;
        const double V = Lida ? FForm.ValoresLidos[static_cast<std::size_t>(Linha)] : 0.0;
        if (T[0] == '2' || T[0] == '3') {
            if (Erro)
                return std::int32_t(T[0] == '2' ? -32768 : -2147483647);
            if (!std::isfinite(V) || std::fabs(V) > 2147483647.0)
                return std::int32_t(0);
            return static_cast<std::int32_t>(Round(V));
        }
        if (T[0] == '4' || T[0] == '5') {
            const double R = Erro ? MarcadorSemValor : V;
            if (FForm.CSeletivo->Checked())
                FForm.CItem->SetCells(colSeletivo, Linha, "X");
            return R;
        }
        return TOleVariant(FForm.CItem->Cells(colValor, Linha));
    } catch (...) {
        return std::int32_t(0);
    }
}

bool TTabelaDoForm::EscreveItem(int Indice, const TOleVariant& Valor) {
    return Escreve && Escreve(Indice + 1, Valor.AsString());
}

TOleVariant TTabelaDoForm::LeituraSincrona(int Indice) {
    if (!Le)
        throw std::runtime_error("no device read");
    return Le(Indice + 1);
}

bool TTabelaDoForm::Assincrono() const { return FForm.Opcoes().Assincrono; }

bool TTabelaDoForm::TempoUpdate() const { return FForm.Opcoes().TempoUpdate; }

bool TTabelaDoForm::PropriedadesDesligadas() const { return FForm.Opcoes().Propriedades; }

void TTabelaDoForm::AtualizaContadores(int Clientes, int Grupos) { FForm.AtualizaContadores(Clientes, Grupos); }

namespace {

// Registry failures are reported as the class library reports them: a message box.
bool Tenta(const std::function<void()>& Faz) {
    try {
        Faz();
        return true;
    } catch (const Exception& E) {
        Aviso(E.Message());
    } catch (const std::exception& E) {
        Aviso(E.what());
    }
    return false;
}

bool Registra(TF_OPC_Tavrix& Form) {
    return Tenta([&] { RegistraServidorOPC(Form.EServidor->Text(), HostProgramFile()); });
}

bool Desregistra(TF_OPC_Tavrix& Form) {
    return Tenta([&] { DesregistraServidorOPC(Form.EServidor->Text()); });
}

} // namespace

TTabelaDoForm& LigaServidorOPC(TF_OPC_Tavrix& Form) {
    static std::unique_ptr<TTabelaDoForm> Tabela;
    Tabela = std::make_unique<TTabelaDoForm>(Form);
    DefineTabelaOPC(Tabela.get());
    RegistraFabricaDA2();
    Form.TicServidores = [](TDateTime Agora) { ::TicServidores(Agora); };
    Form.Registrar1->OnClick = [&Form](TObject*) { Registra(Form); };
    Form.Registrar1->SetEnabled(true);
    Form.Desregistrar1->OnClick = [&Form](TObject*) { Desregistra(Form); };
    Form.Desregistrar1->SetEnabled(true);
    return *Tabela;
}

TLinhaDeComando LeLinhaDeComando(int Argc, char** Argv) {
    TLinhaDeComando C;
    for (int I = 1; I < Argc; ++I) {
        const AnsiString A = Argv[I];
        if (A.size() < 2 || (A[0] != '/' && A[0] != '-'))
            continue;
        const AnsiString Chave = A.substr(1);
        if (SameText(Chave, "regserver"))
            C.Registra = true;
        else if (SameText(Chave, "unregserver"))
            C.Desregistra = true;
        else if (SameText(Chave, "embedding") || SameText(Chave, "automation"))
            C.Embedding = true;
    }
    return C;
}

bool ExecutaRegistro(TF_OPC_Tavrix& Form, const TLinhaDeComando& C) {
    if (C.Desregistra)
        return Desregistra(Form);
    if (C.Registra)
        return Registra(Form);
    return true;
}
