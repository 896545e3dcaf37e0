// Compacting a 1,000,000-record data file of which every tenth record is free (code -100):
// TDararix's m100_compacta against SQLite 3's VACUUM of the same rows after the same tenth was
// deleted, in the same folder and the same run. Each iteration starts from a fresh copy of the
// uncompacted file (made outside the timing); both write their new file to the disk safely.
#include "data/db/Dararix.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Livres comes to 100,000 because Livre marks exactly one index in ten, so every check below
// expects 900,000 records left.
constexpr int Registros = 1000000;
constexpr int Livres = Registros / 10;

// Each process gets its own folder under TMPDIR (or /tmp), named by its pid. The destructor
// removes the folder and ignores any error.
struct TPasta {
    fs::path Caminho;
    TPasta() {
        const char* T = std::getenv("TMPDIR");
        Caminho = fs::path(T ? T : "/tmp") / ("dararix-compacta-" + std::to_string(::getpid()));
        fs::create_directories(Caminho);
    }
    ~TPasta() { std::error_code E; fs::remove_all(Caminho, E); }
} PastaDaCompactacao;

fs::path Em(const char* Nome) { return PastaDaCompactacao.Caminho / Nome; }

// Both the originals and each compaction use this one declaration. The record layout and the COD
// code field therefore match the bytes that FazOriginais wrote.
void Declara(TDararix& D, const fs::path& Nome) {
    D.SetNome(Nome.string());
    TStringList L;
    for (const char* Linha : {"COD:LONGINT;", "NOME:STRING;[20]", "VALOR:DOUBLE;", "QTD:SMALLINT;", "SIGLA:STRIG;[4]"})
        L.Add(Linha);
    D.SetVariaveis(L);
    TStringList C;
    C.Add("COD");
    D.Setcampocodigos(C);
    D.FazLista();
}

// This marks I = 3, 13, 23, and so on, which is 100,000 of the 1,000,000 indices.
bool Livre(int I) { return I % 10 == 3; }

// The static flag makes both benchmarks share one pair of original files per run, whichever of
// them runs first.
void FazOriginais() {
    static bool Feito = false;
    if (Feito)
        return;
    Feito = true;
    {
        TDararix D(nullptr);
        Declara(D, Em("original.lbx"));
        D.Abre(); // the header
        std::string Bytes;
        // The buffer is reserved once at Registros × TamReg bytes, so the append below never
        // reallocates.
        Bytes.reserve(static_cast<std::size_t>(Registros) * static_cast<std::size_t>(D.TamReg));
        for (int I = 0; I < Registros; ++I) {
            // The fields are set and the record's bytes are copied straight from RegPonteiro;
            // Grava is never called. Free records keep code -100 but get all their other fields
            // too.
            D.gravacampointeiro("COD", Livre(I) ? -100 : I);
            D.gravacampo("NOME", "Cliente " + std::to_string(I));
            D.gravacampofloat("VALOR", I * 0.25);
            D.gravacampointeiro("QTD", I % 1000);
            D.gravacampo("SIGLA", "SP");
            Bytes.append(reinterpret_cast<const char*>(D.RegPonteiro()), static_cast<std::size_t>(D.TamReg));
        }
        D.Fecha();
        // The stream opens only after Fecha, so all the records land in a single append after
        // whatever Abre and Fecha left in the file.
        std::ofstream(Em("original.lbx"), std::ios::binary | std::ios::app) << Bytes;
    }
    sqlite3* Db = nullptr;
    sqlite3_open(Em("original.sqlite").c_str(), &Db);
    sqlite3_exec(Db, "CREATE TABLE t(cod INTEGER, nome TEXT, valor REAL, qtd INTEGER, sigla TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &S, nullptr);
    for (int I = 0; I < Registros; ++I) {
        const std::string N = "Cliente " + std::to_string(I);
        sqlite3_bind_int(S, 1, Livre(I) ? -100 : I);
        sqlite3_bind_text(S, 2, N.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(S, 3, I * 0.25);
        sqlite3_bind_int(S, 4, I % 1000);
        sqlite3_bind_text(S, 5, "SP", -1, SQLITE_STATIC);
        sqlite3_step(S);
        sqlite3_reset(S);
    }
    sqlite3_finalize(S);
    // Deleting the 100,000 rows with code -100 leaves free space behind in the file, which VACUUM
    // then has to rewrite away.
    sqlite3_exec(Db, "COMMIT; DELETE FROM t WHERE cod = -100", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
}

void Renova(const char* Original, const char* Copia) {
    // Overwriting the copy makes every iteration start from the uncompacted file, not from the
    // last one's result.
    fs::copy_file(Em(Original), Em(Copia), fs::copy_options::overwrite_existing);
}

void BM_DararixCompacta(benchmark::State& State) {
    FazOriginais();
    int Ficaram = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Renova("original.lbx", "compacta.lbx");
        State.ResumeTiming();
        TDararix D(nullptr);
        Declara(D, Em("compacta.lbx"));
        D.m100_compacta(0);
        // Only the last iteration's count is kept. An error turns it into -1, so the check below
        // fails.
        Ficaram = D.Erro() == 0 ? D.Registros : -1;
    }
    if (Ficaram != Registros - Livres)
        State.SkipWithError("the compaction did not keep the records in use");
    // The rate counts all 1,000,000 records per iteration, the free ones included.
    State.SetItemsProcessed(State.iterations() * Registros);
}

void BM_SQLiteVacuum(benchmark::State& State) {
    FazOriginais();
    int Ficaram = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Renova("original.sqlite", "vacuum.sqlite");
        State.ResumeTiming();
        sqlite3* Db = nullptr;
        sqlite3_open(Em("vacuum.sqlite").c_str(), &Db);
        const int Rc = sqlite3_exec(Db, "VACUUM", nullptr, nullptr, nullptr);
        // Counting the rows and closing the database stay outside the timing. Only the open and
        // the VACUUM are measured.
        State.PauseTiming();
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db, "SELECT count(*) FROM t", -1, &S, nullptr);
        Ficaram = Rc == SQLITE_OK && sqlite3_step(S) == SQLITE_ROW ? sqlite3_column_int(S, 0) : -1;
        sqlite3_finalize(S);
        sqlite3_close(Db);
        State.ResumeTiming();
    }
    if (Ficaram != Registros - Livres)
        State.SkipWithError("VACUUM did not keep the rows");
    State.SetItemsProcessed(State.iterations() * Registros);
}

// Each side runs three iterations, so the file is copied and compacted three times.
BENCHMARK(BM_DararixCompacta)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLiteVacuum)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
