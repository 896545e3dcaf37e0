// The OPC server of the cross-process scenarios: the server objects over the scenarios'
// item table, served on the server class's endpoint as the program serves them, with the
// test's control object beside them. It ends when its last client goes (or after a minute).
#include "opcserver/remote/ProxiesOPC.h"
#include "opcserver/server/DA2.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Thread.h"
#include "tests/opcserver/server/TabelaTeste.h"
#include "tests/opcserver/remote/ajudante/ControleTeste.h"

#include <chrono>

namespace {

// The item table for the scenarios, shared by the control object and by the server objects after
// main registers it with DefineTabelaOPC.
TTabelaTeste Tabela;

class TControle : public TComClass<IControleTeste> {
public:
    HRESULT Tic(double Agora) override {
        TicServidores(Agora);
        return S_OK;
    }
    HRESULT Opcao(DWORD Qual, BOOL V) override {
        // Qual indexes this array, so options are positions: 0 FAssincrono, 1 FTempoUpdate, 2
        // FPropriedades, 3 FFalha. Values from 4 up are refused before the array is indexed, and
        // any nonzero BOOL sets the flag.
        bool* Alvo[] = {&Tabela.FAssincrono, &Tabela.FTempoUpdate, &Tabela.FPropriedades, &Tabela.FFalha};
        if (Qual >= 4)
            return E_INVALIDARG;
        *Alvo[Qual] = V != FALSE;
        return S_OK;
    }
    HRESULT DefineValor(std::int32_t Linha, const VARIANT* V, BOOL Leitura) override {
        (Leitura ? Tabela.FLeituras : Tabela.FValores)[Linha] = TOleVariant(*V);
        return S_OK;
    }
    HRESULT Escrita(DWORD I, std::int32_t* Linha, LPWSTR* Texto) override {
        if (I >= Tabela.FEscritas.size())
            return S_FALSE;
        *Linha = Tabela.FEscritas[I].first;
        *Texto = TaskMemWide(Tabela.FEscritas[I].second);
        return S_OK;
    }
    HRESULT Estado(std::int32_t* M, std::int32_t* S, std::int32_t* C, std::int32_t* G) override {
        long Proprios = 0;
        // Each BSTR held in the two maps counts as one allocation owned by the table. These are
        // subtracted so the reported memory moves only with what the servers and objects hold.
        for (auto* Mapa : {&Tabela.FValores, &Tabela.FLeituras})
            for (auto& [Linha, V] : *Mapa)
                Proprios += V.Type() == VT_BSTR;
        *M = static_cast<std::int32_t>(TaskMemEmUso() - Proprios + TComObject::ObjetosVivos());
        *S = 0;
        // Only non-null slots of the server table count as live servers.
        for (TDA2* D : TabelaServidores())
            *S += D != nullptr;
        *C = Tabela.Clientes;
        *G = Tabela.Grupos;
        return S_OK;
    }
    HRESULT Tique(BOOL Fixa, DWORD Inicio, DWORD Passo) override {
        if (Fixa)
            FixaTiqueDoProcesso(Inicio, Passo);
        else
            SetTickCountSource({});
        return S_OK;
    }
};

} // namespace

int main() {
    RegistraInterfacesOPC();
    RegistraControleTeste();
    RegistraFabricaDA2();
    DefineTabelaOPC(&Tabela);
    // The control object gets its own class factory under CLSID_ControleTeste, so a test creates
    // it through the same endpoint as the server objects.
    auto Fabrica = TComPtr<IClassFactory>(new TComObjectFactory(CLSID_ControleTeste, "Controle", [](TComPtr<IUnknown>& O) {
        O = TComPtr<IUnknown>(MakeCom<TControle>()->Unknown());
        return S_OK;
    }));
    CoRegisterClassObject(CLSID_ControleTeste, Fabrica.Get());
    {
        TIpcServer S(Ipc::EndpointOf(CLSID_DA2));
        // Exit code 2 lets the test that started this program tell a failed listen from a normal
        // end.
        if (!S.Listening())
            return 2;
        bool Teve = false;
        S.OnConnections = [&] { Teve = true; };
        S.Start();
        const auto Fim = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // Without Teve the loop would stop at once, because the connection list is empty before
        // any client arrives; the one-minute deadline ends the program if no client ever comes or
        // one never leaves.
        while (std::chrono::steady_clock::now() < Fim && !(Teve && S.Connections().empty()))
            CheckSynchronize(20);
        S.Stop();
    }
    // The table is unregistered only after the IPC server has stopped, so no call can reach a
    // server object without it.
    DefineTabelaOPC(nullptr);
    return 0;
}
