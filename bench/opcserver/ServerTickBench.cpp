// One update tick of the OPC server at full load: 11 clients, each with 10 groups of 1,000
// active items and an advised data callback, every value changing between ticks. The goal
// is under 10 ms, a tenth of the default 100 ms timer period.
#include "opcserver/server/DA2.h"
#include "tests/opcserver/server/TabelaTeste.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

// Every group in the run advises this one sink, so Itens counts the items of all 110,000
// subscriptions together, and the check after the timed loop compares it with ticks times 11 times
// 10 times 1,000.
class TSinkContador : public TComClass<IOPCDataCallback> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD N, const OPCHANDLE*, const VARIANT* V,
                         const WORD*, const FILETIME*, const HRESULT*) override {
        Itens += N;
        // Adding the last value of each callback makes the sink read the data it was sent.
        Soma += V[N - 1].dblVal;
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    long long Itens = 0;
    double Soma = 0;
};

constexpr int Clientes = 11, Grupos = 10, ItensPorGrupo = 1000;

void BM_ServerTick(benchmark::State& State) {
    // The table is set as the server's table before any server object is made, and is unset only
    // after every server and group has been released.
    TTabelaTeste Tabela(6000);
    Tabela.FTempoUpdate = false;
    DefineTabelaOPC(&Tabela);
    RegistraFabricaDA2();
    auto Sink = MakeCom<TSinkContador>();
    // Holds a reference to each group and each server, so all of them stay alive through the timed
    // loop; it is cleared before the table is unset.
    std::vector<TComPtr<IUnknown>> Segura;
    for (int C = 0; C < Clientes; ++C) {
        TComPtr<IUnknown> S;
        if (FAILED(CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, S.PutVoid())))
            throw std::runtime_error("server");
        auto Servidor = S.As<IOPCServer>();
        for (int G = 0; G < Grupos; ++G) {
            OPCHANDLE H;
            DWORD R;
            TComPtr<IOPCItemMgt> Grupo;
            const std::u16string Nome = AnsiToWide("g" + std::to_string(G));
            // Active group with client handle G; with 10 groups per server each client holds
            // 10,000 items.
            Servidor->AddGroup(Nome.c_str(), TRUE, 100, G, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                               reinterpret_cast<IUnknown**>(Grupo.Put()));
            std::vector<std::u16string> Nomes;
            std::vector<OPCITEMDEF> Defs;
            for (int I = 0; I < ItensPorGrupo; ++I)
                Nomes.push_back(AnsiToWide("I" + std::to_string(1 + (G * ItensPorGrupo + I) % 6000)));
            for (int I = 0; I < ItensPorGrupo; ++I)
                Defs.push_back(OPCITEMDEF{nullptr, Nomes[I].data(), TRUE, OPCHANDLE(I), 0, nullptr, VT_EMPTY, 0});
            OPCITEMRESULT* Res = nullptr;
            HRESULT* Err = nullptr;
            // Only S_OK is accepted, so a call where some items were refused ends the benchmark
            // too.
            if (Grupo->AddItems(ItensPorGrupo, Defs.data(), &Res, &Err) != S_OK)
                throw std::runtime_error("items");
            // The caller frees the result arrays the call allocated.
            CoTaskMemFree(Res);
            CoTaskMemFree(Err);
            auto Cpc = Grupo.As<IConnectionPointContainer>();
            TComPtr<IConnectionPoint> P;
            std::uint32_t Cookie;
            Cpc->FindConnectionPoint(IOPCDataCallback::IID_, P.Put());
            P->Advise(Sink->Unknown(), &Cookie);
            Segura.push_back(Grupo.As<IUnknown>());
        }
        Segura.push_back(S);
    }
    const TDateTime Agora = Now();
    long long Ticks = 0;
    for (auto _ : State) {
        // Shifting every value makes each tick deliver all items, so the sink count rises by
        // 110,000 per tick.
        Tabela.Deslocamento += 1; // every value changes
        // The same time is passed on every tick.
        TicServidores(Agora);
        ++Ticks;
    }
    if (Sink->Itens != Ticks * Clientes * Grupos * ItensPorGrupo)
        State.SkipWithError("not every item reached its client");
    State.counters["items_per_tick"] = static_cast<double>(Clientes * Grupos * ItensPorGrupo);
    Segura.clear();
    DefineTabelaOPC(nullptr);
}
BENCHMARK(BM_ServerTick)->Unit(benchmark::kMillisecond);

} // namespace
