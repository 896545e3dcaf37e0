// Appending 100,000 records one at a time (TDararix: five fields set, then Adiciona, each
// record on the disk's page cache and seen by other programs when the call returns) beside
// SQLite 3 inserting the same rows in one transaction with synchronous FULL (its commit waits
// for the disk), in the same folder and the same run. Each iteration starts from a new, empty
// file made outside the timing. Beside them, the least any program pays here to have each
// record in the file when its call returns: one positioned write of the record's bytes per
// record, at an end kept in memory (no turn, no fields, no checks). SQLite's inserts make no
// system call until the commit, so on a machine where a system call costs more than SQLite's
// whole insert, that floor alone is above it. Run with --benchmark_enable_random_interleaving=true
// to alternate the three; the figures are the best of the repetitions (the "_min" rows).
#include "data/db/Dararix.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int Registros = 100000;

struct TPasta {
    fs::path Caminho;
    TPasta() {
        const char* T = std::getenv("TMPDIR");
        Caminho = fs::path(T ? T : "/tmp") / ("dararix-acrescimo-" + std::to_string(::getpid()));
        fs::create_directories(Caminho);
    }
    ~TPasta() { std::error_code E; fs::remove_all(Caminho, E); }
} PastaDoAcrescimo;

fs::path Em(const char* Nome) { return PastaDoAcrescimo.Caminho / Nome; }

void Declara(TDararix& D) {
    D.SetNome(Em("acrescimo.lbx").string());
    TStringList L;
    for (const char* Linha : {"COD:LONGINT;", "NOME:STRING;[20]", "VALOR:DOUBLE;", "QTD:SMALLINT;", "SIGLA:STRIG;[4]"})
        L.Add(Linha);
    D.SetVariaveis(L);
    D.FazLista();
}

std::string Nome(int I) { return "Cliente " + std::to_string(I); }

double Minimo(const std::vector<double>& V) { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }

void BM_DararixAcrescenta(benchmark::State& State) {
    int Contados = 0;
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove(Em("acrescimo.lbx"));
        TDararix D(nullptr);
        Declara(D);
        D.Abre(); // the new file and its header
        State.ResumeTiming();
        for (int I = 0; I < Registros; ++I) {
            D.gravacampointeiro("COD", I);
            D.gravacampo("NOME", Nome(I));
            D.gravacampofloat("VALOR", I * 0.25);
            D.gravacampointeiro("QTD", I % 1000);
            D.gravacampo("SIGLA", "SP");
            D.Adiciona();
        }
        State.PauseTiming();
        Contados = D.Erro() == 0 ? D.Registros : -1;
        D.Fecha();
        State.ResumeTiming();
    }
    if (Contados != Registros)
        State.SkipWithError("the data file does not hold every record");
    State.SetItemsProcessed(State.iterations() * Registros);
}

void BM_SQLiteAcrescenta(benchmark::State& State) {
    int Contados = 0;
    for (auto _ : State) {
        State.PauseTiming();
        for (const char* F : {"acrescimo.sqlite", "acrescimo.sqlite-journal"})
            fs::remove(Em(F));
        sqlite3* Db = nullptr;
        sqlite3_open(Em("acrescimo.sqlite").c_str(), &Db);
        sqlite3_exec(Db, "PRAGMA synchronous=FULL; CREATE TABLE t(cod INTEGER, nome TEXT, valor REAL, qtd INTEGER, sigla TEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &S, nullptr);
        State.ResumeTiming();
        sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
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
        const bool Ok = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        State.PauseTiming();
        sqlite3_finalize(S);
        sqlite3_stmt* C = nullptr;
        sqlite3_prepare_v2(Db, "SELECT count(*) FROM t", -1, &C, nullptr);
        Contados = Ok && sqlite3_step(C) == SQLITE_ROW ? sqlite3_column_int(C, 0) : -1;
        sqlite3_finalize(C);
        sqlite3_close(Db);
        State.ResumeTiming();
    }
    if (Contados != Registros)
        State.SkipWithError("the table does not hold every row");
    State.SetItemsProcessed(State.iterations() * Registros);
}

void BM_PwriteAcrescenta(benchmark::State& State) {
    std::int64_t Escritos = 0;
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove(Em("acrescimo.raw"));
        const int H = ::open(Em("acrescimo.raw").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        State.ResumeTiming();
        // The record as the database lays it out: COD, NOME (length byte and 20), VALOR, QTD, SIGLA.
        unsigned char Registro[4 + 21 + 8 + 2 + 4] = {};
        off_t Fim = 0;
        for (int I = 0; I < Registros; ++I) {
            const std::string N = Nome(I);
            const double Valor = I * 0.25;
            const auto Qtd = static_cast<std::int16_t>(I % 1000);
            std::memcpy(Registro, &I, 4);
            Registro[4] = static_cast<unsigned char>(N.size());
            std::memcpy(Registro + 5, N.data(), N.size());
            std::memcpy(Registro + 25, &Valor, 8);
            std::memcpy(Registro + 33, &Qtd, 2);
            std::memcpy(Registro + 35, "SP  ", 4);
            if (::pwrite(H, Registro, sizeof Registro, Fim) == static_cast<ssize_t>(sizeof Registro))
                Fim += static_cast<off_t>(sizeof Registro);
        }
        State.PauseTiming();
        Escritos = Fim / static_cast<off_t>(sizeof Registro);
        ::close(H);
        State.ResumeTiming();
    }
    if (Escritos != Registros)
        State.SkipWithError("the file does not hold every record");
    State.SetItemsProcessed(State.iterations() * Registros);
}

BENCHMARK(BM_DararixAcrescenta)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Minimo);
BENCHMARK(BM_SQLiteAcrescenta)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Minimo);
BENCHMARK(BM_PwriteAcrescenta)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Minimo);

} // namespace
