// One reader pass over a full item table: 6,000 rows of one channel read through the test
// driver and published to the main thread by synchronisation. An iteration is one pass as
// the main thread sees it (publication to publication); sync_share is the part of it the
// main thread spends running the publication while the reader thread waits for it.
#include "opcserver/acquisition/LerSempreTodos.h"
#include "platform/rtl/Thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TRelogio = std::chrono::steady_clock;

// The item table as the form's grid holds it: one text per column and row.
class TTabela : public TItensLeitura {
public:
    TTabela() : Celulas(Config + 1, std::vector<AnsiString>(LinhasLeitura + 1)) {
        for (int R = 1; R <= LinhasLeitura; ++R) {
            Celulas[Tipo][R] = "5 - Double";
            Celulas[Parametro][R] = std::to_string(R);
            Celulas[No][R] = "2";
            Celulas[Driver][R] = "DRV";
            Celulas[Config][R] = "1:19200,E,8,1";
        }
    }
    int N() override { return LinhasLeitura; }
    AnsiString Celula(int C, int R) override { return Celulas.at(C).at(R); }
    void DefineCelula(int C, int R, const AnsiString& T) override { Celulas.at(C).at(R) = T; }
    TOpcoes Opcoes() override {
        InicioPublicacao = TRelogio::now(); // the first call of every publication
        return {};
    }
    std::array<double, LinhasLeitura + 1>& ValoresLidos() override { return Lidos; }
    void MostraValores(bool) override { ++Publicacoes; }
    void Ampulheta(bool) override {}
    void FalhaNaLeitura(const AnsiString&, const AnsiString&) override { Falhou = true; }

    std::vector<std::vector<AnsiString>> Celulas;
    std::array<double, LinhasLeitura + 1> Lidos{};
    int Publicacoes = 0;
    bool Falhou = false;
    TRelogio::time_point InicioPublicacao{};
};

// Serves publications until the next one; adds the time spent running it to Sincronizado.
bool ProximaPublicacao(TTabela& T, TRelogio::duration& Sincronizado) {
    const int Antes = T.Publicacoes;
    const auto Limite = TRelogio::now() + std::chrono::seconds(30);
    while (T.Publicacoes == Antes && TRelogio::now() < Limite) {
        T.InicioPublicacao = {};
        if (CheckSynchronize(100) && T.InicioPublicacao != TRelogio::time_point{})
            Sincronizado += TRelogio::now() - T.InicioPublicacao;
    }
    return T.Publicacoes != Antes;
}

void BM_ReaderPass6000(benchmark::State& State) {
    ::unsetenv("ZENT_TEST_DRIVER_LOG"); // the driver logs and scripts nothing here
    ::unsetenv("ZENT_TEST_DRIVER_SCRIPT");
    TTabela T;
    TLeitura L(T, ZENT_BENCH_DRIVER);
    L.IniciaLeitura();
    TRelogio::duration Sincronizado{};
    // The first publication carries the markers, the second the first full pass.
    bool Certo = L.Threads() == 1 && ProximaPublicacao(T, Sincronizado) && ProximaPublicacao(T, Sincronizado);
    Sincronizado = {};
    const auto T0 = TRelogio::now();
    for (auto _ : State)
        if (!ProximaPublicacao(T, Sincronizado)) {
            Certo = false;
            break;
        }
    const auto Total = TRelogio::now() - T0;
    L.ParaLeitura();
    for (int R = 1; Certo && R <= LinhasLeitura; ++R)
        Certo = T.Lidos[static_cast<std::size_t>(R)] == 2000.0 + R; // the driver's 1000 * node + parameter
    if (!Certo || T.Falhou) {
        State.SkipWithError("the pass did not publish the 6,000 items");
        return;
    }
    State.counters["items"] = LinhasLeitura;
    State.counters["sync_share"] = Total.count() > 0 ? static_cast<double>(Sincronizado.count()) / Total.count() : 0;
}
BENCHMARK(BM_ReaderPass6000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
