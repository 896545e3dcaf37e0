// Reading all records of a 1,000,000-record data file field by field (TDararix: Le, then
// every field as text; one record per read, and with the read cache), a filtered scan of them
// and a lookup of one code, beside SQLite 3 stepping the same rows of a table in a database file
// in the same folder, each column taken as text. Both files are made once per run.
#include "data/db/Dararix.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Registros = 1000000;

// Made before main and removed after it, so that nothing outlives the folder's name.
struct TPasta {
    std::filesystem::path Caminho;
    TPasta() {
        const char* T = std::getenv("TMPDIR");
        Caminho = std::filesystem::path(T ? T : "/tmp") / ("dararix-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Caminho);
    }
    ~TPasta() { std::error_code E; std::filesystem::remove_all(Caminho, E); }
} PastaDoBench;

const std::filesystem::path& Pasta() { return PastaDoBench.Caminho; }

void Declara(TDararix& D) {
    D.SetNome((Pasta() / "bench.lbx").string());
    TStringList L;
    for (const char* Linha : {"COD:LONGINT;", "NOME:STRING;[20]", "VALOR:DOUBLE;", "QTD:SMALLINT;", "SIGLA:STRIG;[4]"})
        L.Add(Linha);
    D.SetVariaveis(L);
    D.FazLista();
}

std::string Nome(int I) { return "Cliente " + std::to_string(I); }

void FazArquivos() {
    static bool Feito = false;
    if (Feito)
        return;
    Feito = true;
    TDararix D(nullptr);
    Declara(D);
    D.Abre();
    for (int I = 0; I < Registros; ++I) {
        D.Posicao = I;
        D.gravacampointeiro("COD", I);
        D.gravacampo("NOME", Nome(I));
        D.gravacampofloat("VALOR", I * 0.25);
        D.gravacampointeiro("QTD", I % 1000);
        D.gravacampo("SIGLA", "SP");
        D.Grava();
    }
    D.Fecha();
    sqlite3* Db = nullptr;
    sqlite3_open((Pasta() / "bench.sqlite").c_str(), &Db);
    sqlite3_exec(Db, "CREATE TABLE t(cod INTEGER, nome TEXT, valor REAL, qtd INTEGER, sigla TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &S, nullptr);
    for (int I = 0; I < Registros; ++I) {
        const std::string N = Nome(I);
        sqlite3_bind_int(S, 1, I);
        sqlite3_bind_text(S, 2, N.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(S, 3, I * 0.25);
        sqlite3_bind_int(S, 4, I % 1000);
        sqlite3_bind_text(S, 5, "SP", -1, SQLITE_STATIC);
        sqlite3_step(S);
        sqlite3_reset(S);
    }
    sqlite3_finalize(S);
    sqlite3_exec(Db, "COMMIT; CREATE INDEX t_cod ON t(cod)", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
}

// Argument 1: with the read cache, whose misses read a block of records at a time.
void BM_DararixLeTodosCampos(benchmark::State& State) {
    FazArquivos();
    TDararix D(nullptr);
    Declara(D);
    D.CacheDeLeitura = State.range(0) != 0;
    D.Abre();
    std::size_t Bytes = 0;
    for (auto _ : State) {
        Bytes = 0;
        for (int I = 0; I < D.Registros; ++I) {
            D.Posicao = I;
            D.Le();
            for (int C = 1; C <= D.NumeroDeCampos(); ++C)
                Bytes += D.lecampon(C).size();
        }
        benchmark::DoNotOptimize(Bytes);
    }
    if (D.Registros != Registros)
        State.SkipWithError("the data file does not hold every record");
    State.SetItemsProcessed(State.iterations() * D.Registros);
    D.Fecha();
}

void BM_SQLiteLeTodasColunas(benchmark::State& State) {
    FazArquivos();
    sqlite3* Db = nullptr;
    sqlite3_open_v2((Pasta() / "bench.sqlite").c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "SELECT cod, nome, valor, qtd, sigla FROM t", -1, &S, nullptr);
    std::size_t Linhas = 0;
    for (auto _ : State) {
        std::size_t Bytes = 0;
        Linhas = 0;
        while (sqlite3_step(S) == SQLITE_ROW) {
            for (int C = 0; C < 5; ++C) {
                sqlite3_column_text(S, C);
                Bytes += static_cast<std::size_t>(sqlite3_column_bytes(S, C));
            }
            ++Linhas;
        }
        sqlite3_reset(S);
        benchmark::DoNotOptimize(Bytes);
    }
    if (Linhas != Registros)
        State.SkipWithError("the table does not hold every row");
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Linhas));
    sqlite3_finalize(S);
    sqlite3_close(Db);
}

// The records of the filter VALOR > 200000 AND QTD = 7 (VALOR is r / 4, QTD r mod 1000), in
// record order: 800007, 801007, ... 999007.
const std::vector<int>& AchadosEsperados() {
    static const std::vector<int> V = [] {
        std::vector<int> R;
        for (int I = 0; I < Registros; ++I)
            if (I * 0.25 > 200000 && I % 1000 == 7)
                R.push_back(I);
        return R;
    }();
    return V;
}

bool AchouOsEsperados(TDararix& D) {
    std::vector<int> V;
    for (int I = 0; I < D.Achados; ++I)
        V.push_back(D.query_le(I));
    return V == AchadosEsperados();
}

// The filtered full scan: the records whose VALOR is above 200000 and whose QTD is 7, by the
// fast query form. Argument 0 reads every record (a query reads them in blocks), 1 with the
// read cache, 2 over the code index kept in memory (no record read).
void BM_DararixFiltro(benchmark::State& State) {
    FazArquivos();
    TDararix D(nullptr);
    Declara(D);
    D.CacheDeLeitura = State.range(0) == 1;
    if (State.range(0) == 2) {
        TStringList C;
        C.Add("VALOR");
        C.Add("QTD");
        D.Setcampocodigos(C);
        D.manterindiceporcodigo = true;
        D.CodigosEmMemoria = true;
    }
    D.Abre();
    TStringList Q;
    Q.Add("VALOR > 200000");
    Q.Add("QTD = 7");
    D.SetSQL(Q);
    for (auto _ : State) {
        D.fazquery2();
        benchmark::DoNotOptimize(D.Achados);
    }
    if (!AchouOsEsperados(D))
        State.SkipWithError("the filter found other records");
    State.SetItemsProcessed(State.iterations() * D.Registros);
    D.Fecha();
}

// The same filter through the general query engine (fazquery: the memory scan and the record
// test of each record): argument 0 reads every record (in blocks), 1 with the read cache, 2
// over the code index kept in memory.
void BM_DararixConsultaGeral(benchmark::State& State) {
    FazArquivos();
    TDararix D(nullptr);
    Declara(D);
    D.CacheDeLeitura = State.range(0) == 1;
    if (State.range(0) == 2) {
        TStringList C;
        C.Add("VALOR");
        C.Add("QTD");
        D.Setcampocodigos(C);
        D.manterindiceporcodigo = true;
        D.CodigosEmMemoria = true;
    }
    D.Abre();
    TStringList Q;
    Q.Add("VALOR > 200000");
    Q.Add("QTD = 7");
    D.SetSQL(Q);
    D.fazquery(); // the first one builds the code arrays in memory (argument 2)
    for (auto _ : State) {
        D.fazquery();
        benchmark::DoNotOptimize(D.Achados);
    }
    if (!AchouOsEsperados(D))
        State.SkipWithError("the query found other records");
    State.SetItemsProcessed(State.iterations() * D.Registros);
    D.Fecha();
}

void BM_SQLiteFiltro(benchmark::State& State) {
    FazArquivos();
    sqlite3* Db = nullptr;
    sqlite3_open_v2((Pasta() / "bench.sqlite").c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "SELECT rowid FROM t WHERE valor > 200000 AND qtd = 7", -1, &S, nullptr);
    std::vector<int> Linhas;
    for (auto _ : State) {
        Linhas.clear();
        while (sqlite3_step(S) == SQLITE_ROW)
            Linhas.push_back(sqlite3_column_int(S, 0) - 1); // rowid 1 is record 0
        sqlite3_reset(S);
    }
    if (Linhas != AchadosEsperados())
        State.SkipWithError("the query found other rows");
    State.SetItemsProcessed(State.iterations() * Registros);
    sqlite3_finalize(S);
    sqlite3_close(Db);
}

// One code looked up: the code index's array of COD against SQLite's index on cod. Argument 0
// keeps the array in its index file beside the data file, 1 in memory only (built from the
// records). Either way each lookup first asks whether the array's file changed (one status
// call) and then searches the array's sorted copy, which the first lookup makes (before the
// timing, as SQLite's index is made with its file). Codes are taken across the file, one per
// iteration.
void BM_DararixBuscaCodigo(benchmark::State& State) {
    FazArquivos();
    TDararix D(nullptr);
    Declara(D);
    TStringList C;
    C.Add("COD");
    D.Setcampocodigos(C);
    D.manterindiceporcodigo = true;
    D.CodigosEmMemoria = State.range(0) != 0;
    D.Abre();
    std::int32_t Codigo = 0;
    bool Certo = D.achacampogenerico(0, "COD", 0, &Codigo) == 0;
    for (auto _ : State) {
        Codigo = (Codigo + 999983) % Registros;
        Certo = Certo && D.achacampogenerico(0, "COD", 0, &Codigo) == Codigo;
    }
    if (!Certo)
        State.SkipWithError("a code was not found where it is");
    D.Fecha();
}

void BM_SQLiteBuscaCodigo(benchmark::State& State) {
    FazArquivos();
    sqlite3* Db = nullptr;
    sqlite3_open_v2((Pasta() / "bench.sqlite").c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "SELECT rowid FROM t WHERE cod = ?", -1, &S, nullptr);
    int Codigo = 0;
    bool Certo = true;
    for (auto _ : State) {
        Codigo = (Codigo + 999983) % Registros;
        sqlite3_bind_int(S, 1, Codigo);
        Certo = Certo && sqlite3_step(S) == SQLITE_ROW && sqlite3_column_int(S, 0) == Codigo + 1;
        sqlite3_reset(S);
    }
    if (!Certo)
        State.SkipWithError("a code was not found where it is");
    sqlite3_finalize(S);
    sqlite3_close(Db);
}

BENCHMARK(BM_DararixLeTodosCampos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLiteLeTodasColunas)->Unit(benchmark::kMillisecond)->Iterations(3);
double Minimo(const std::vector<double>& V) { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }

// The queries: best of 3 each; run with --benchmark_enable_random_interleaving=true to take
// the repetitions of the three in alternation (the machine's load then weighs on all alike).
BENCHMARK(BM_DararixFiltro)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", Minimo);
BENCHMARK(BM_DararixConsultaGeral)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", Minimo);
BENCHMARK(BM_SQLiteFiltro)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", Minimo);

BENCHMARK(BM_DararixBuscaCodigo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", Minimo);
BENCHMARK(BM_SQLiteBuscaCodigo)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", Minimo);

} // namespace
