// The item table of 6,000 items (the most the table holds): the main form's save and load
// beside the grid's plain sheet-file save and load of the same grid, the form's goal being at
// most 1.2 times the sheet file's time.
#include "apps/opcTavrixMODBUS/Main.h"
#include "data/grid/GEX.h"
#include "platform/gui/Application.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/rtl/Folders.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Tabela {
    Tabela() {
        Form = std::make_unique<TF_OPC_Tavrix>(nullptr);
        TGEX& G = *Form->CItem;
        G.SetRowCount(MaxLinhasItens + 1);
        for (int R = 1; R <= MaxLinhasItens; ++R) {
            G.SetCells(colNome, R, "AREA" + std::to_string(R / 100) + ".ITEM" + std::to_string(R));
            G.SetCells(colTipo, R, R % 3 == 0 ? "8 - String" : "4 - Single");
            G.SetCells(colValor, R, std::to_string(R * 7 % 1000) + ",5");
            G.SetCells(colParametro, R, std::to_string(40001 + R % 500));
            G.SetCells(colNo, R, std::to_string(1 + R % 30));
            G.SetCells(colDriver, R, R % 50 == 0 ? "" : "MODBUS");
            G.SetCells(colConfig, R, std::to_string(1 + R % 4) + ":19200,E,8,1");
        }
        Form->CalculaN();
        Arquivo = TempFolder() + "itens-bench-" + std::to_string(getpid()) + ".ols";
        Form->SalvaTabela(Arquivo);
    }
    ~Tabela() { unlink(Arquivo.c_str()); }
    std::unique_ptr<TF_OPC_Tavrix> Form;
    AnsiString Arquivo;
};

// Made on first use, freed before the application object goes.
std::unique_ptr<Tabela> Instancia;

Tabela& Compartilhada() {
    if (!Instancia)
        Instancia = std::make_unique<Tabela>();
    return *Instancia;
}

void BM_ItemTableSave(benchmark::State& State) {
    Tabela& T = Compartilhada();
    for (auto _ : State)
        T.Form->SalvaTabela(T.Arquivo);
}
BENCHMARK(BM_ItemTableSave)->Unit(benchmark::kMillisecond);

void BM_SheetFileSave(benchmark::State& State) {
    Tabela& T = Compartilhada();
    TGEX& G = *T.Form->CItem;
    for (auto _ : State)
        G.GravaArquivo(T.Arquivo, 0, 1, G.ColCount(), G.RowCount() - 1, -1, false);
}
BENCHMARK(BM_SheetFileSave)->Unit(benchmark::kMillisecond);

void BM_ItemTableLoad(benchmark::State& State) {
    Tabela& T = Compartilhada();
    T.Form->SalvaTabela(T.Arquivo);
    for (auto _ : State)
        T.Form->CarregaTabela(T.Arquivo);
}
BENCHMARK(BM_ItemTableLoad)->Unit(benchmark::kMillisecond);

void BM_SheetFileLoad(benchmark::State& State) {
    Tabela& T = Compartilhada();
    T.Form->SalvaTabela(T.Arquivo);
    for (auto _ : State)
        T.Form->CItem->LeArquivoXY(T.Arquivo, 0, 1);
}
BENCHMARK(BM_SheetFileLoad)->Unit(benchmark::kMillisecond);

} // namespace

// The application object lives for the whole run, on the offscreen platform.
int main(int argc, char** argv) {
    GuiTesting::UseOffscreenPlatform();
    TApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Instancia.reset();
    benchmark::Shutdown();
    return 0;
}
