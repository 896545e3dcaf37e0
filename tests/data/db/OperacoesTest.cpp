// Inserting, deleting, copying and compacting records: random sequences of operations checked
// against a plain list of the same records after every step, cancels and failures that must
// leave the file whole, and a compaction killed at random moments.
#include "tests/data/db/DbFixture.h"

#include "data/db/DararixNomes.h"
#include "data/db/LServidorGeral.h"
#include "tests/data/db/FakeServer.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One model record: the code and name a row should hold, compared field by field through the
// defaulted operator so a mismatch in either field fails the equality checks.
struct TLinha {
    std::int32_t Cod;
    std::string Nome;
    bool operator==(const TLinha&) const = default;
};

// Every test here works on files under Dir; the helpers assume the data file is ops.lbx, because
// Confere reads ops.lbx and ops.I0 by those names.
class OperacoesTest : public DbTest {
protected:
    // Declares a 4-byte integer code and an 8-character name, makes COD the code field with its
    // index kept by code, then opens; the index is what Confere later compares against the model.
    void Abre(TDararix& D, const std::string& Nome = "ops.lbx") {
        Declara(D, Path(Nome), {"COD:LONGINT;", "NOME:STRING;[8]"});
        TStringList L;
        L.Add("COD");
        D.Setcampocodigos(L);
        D.manterindiceporcodigo = true;
        D.Abre();
        ASSERT_EQ(D.Erro(), 0);
    }
    // An ASSERT inside this void helper only returns from the helper, so callers that must stop on
    // a failed write check HasFatalFailure themselves.
    static void Poe(TDararix& D, int R, const TLinha& L) {
        D.Posicao = R;
        D.gravacampointeiro("COD", L.Cod);
        D.gravacampo("NOME", L.Nome);
        D.Grava();
        ASSERT_EQ(D.Erro(), 0);
    }
    // The file read back by another component, its index file and the open one's array all
    // hold the model's records, in order.
    void Confere(TDararix& D, const std::vector<TLinha>& Modelo, const std::string& Onde) {
        SCOPED_TRACE(Onde);
        ASSERT_EQ(D.Registros, static_cast<int>(Modelo.size()));
        // The file holds nothing but the header and whole records: with 3 records it must be
        // exactly HeaderSize + 3 * TamReg bytes, so a shift that leaves a stray tail fails here.
        EXPECT_EQ(fs::file_size(Path("ops.lbx")), static_cast<std::uintmax_t>(D.HeaderSize + D.Registros * D.TamReg));
        // A second, freshly opened component, so the check sees what is on disk rather than the
        // open one's buffers.
        TDararix Outro(nullptr);
        Declara(Outro, Path("ops.lbx"), {});
        Outro.Abre();
        ASSERT_EQ(Outro.Registros, static_cast<int>(Modelo.size()));
        std::string Codigos;
        for (int R = 0; R < Outro.Registros; ++R) {
            Outro.Posicao = R;
            Outro.Le();
            EXPECT_EQ((TLinha{Outro.lecampointeiro("COD"), Outro.lecampo("NOME")}), Modelo[static_cast<std::size_t>(R)]) << "record " << R;
            // Expected index bytes are the model's codes in native byte order, 4 bytes each, in
            // record order.
            Codigos.append(reinterpret_cast<const char*>(&Modelo[static_cast<std::size_t>(R)].Cod), 4);
        }
        // The in-memory index is compared only when the code index exists and holds entries.
        if (D.Codigos[0] && D.Codigos[0]->Total > 0) {
            ASSERT_EQ(D.Codigos[0]->Total, D.Registros);
            EXPECT_EQ(std::string(static_cast<const char*>(D.Codigos[0]->Memoria()), Codigos.size()), Codigos);
        }
        // ops.I0 is compared only when it is present and the model is non-empty, since an empty
        // model gives no bytes to compare.
        if (fs::exists(Path("ops.I0")) && !Modelo.empty())
            EXPECT_EQ(Bytes(Path("ops.I0")), Codigos);
    }
};

TEST_F(OperacoesTest, RandomSequencesAgainstAPlainList) {
    // Three fixed seeds make each failing sequence reproducible; the directory is rebuilt per seed
    // so runs share no files.
    for (const unsigned Semente : {1u, 7u, 2024u}) {
        SCOPED_TRACE(Semente);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        std::mt19937 G(Semente);
        // Ate(N) gives a value in [0, N); N must be positive or the modulo divides by zero.
        const auto Ate = [&](int N) { return static_cast<int>(G() % static_cast<unsigned>(N)); };
        TDararix D(nullptr);
        Abre(D);
        std::vector<TLinha> Modelo;
        int Proximo = 1;
        // Codes start at 1 and only grow, so a real record never carries the -100 free marker used
        // by operation 6.
        const auto Nova = [&] { const int C = Proximo++; return TLinha{C, "N" + std::to_string(C)}; };
        for (int Passo = 0; Passo < 120; ++Passo) {
            const int N = static_cast<int>(Modelo.size());
            // An empty model forces an append, since every other operation picks an existing
            // record. Ops 2 and 3 both delete, so deletion is twice as likely as the others.
            const int Op = N == 0 ? 0 : Ate(7);
            std::string Nome = "step " + std::to_string(Passo) + " op " + std::to_string(Op);
            if (Op == 0) { // append
                const TLinha L = Nova();
                // Position at the record count means Adiciona writes past the last record.
                D.Posicao = D.Registros;
                D.gravacampointeiro("COD", L.Cod);
                D.gravacampo("NOME", L.Nome);
                D.Adiciona();
                ASSERT_EQ(D.Erro(), 0);
                Modelo.push_back(L);
            } else if (Op == 1) { // a gap, then the new record written into it
                // P ranges over [0, N]; P == N inserts at the end, where nothing shifts.
                const int P = Ate(N + 1);
                D.Posicao = P;
                D.Insere();
                ASSERT_EQ(D.Erro(), 0);
                EXPECT_EQ(D.Posicao, P);
                // Insere shifts records up and leaves the gap holding a copy of the former record
                // P, so the model duplicates that entry and the file is checked before the copy is
                // overwritten.
                if (P < N) {
                    EXPECT_EQ(D.lecampointeiro("COD"), Modelo[static_cast<std::size_t>(P)].Cod) << "the buffer holds the former record";
                    Modelo.insert(Modelo.begin() + P, Modelo[static_cast<std::size_t>(P)]);
                    Confere(D, Modelo, Nome + " gap");
                }
                const TLinha L = Nova();
                Poe(D, P, L);
                if (P < N)
                    Modelo[static_cast<std::size_t>(P)] = L;
                else
                    Modelo.push_back(L);
            } else if (Op == 2 || Op == 3) { // one record deleted
                const int P = Ate(N);
                D.Posicao = P;
                D.Apaga();
                ASSERT_EQ(D.Erro(), 0);
                EXPECT_EQ(D.Posicao, P);
                Modelo.erase(Modelo.begin() + P);
            } else if (Op == 4) { // a delete cancelled half-way
                const int P = Ate(N);
                // Para lies in [P, N-1]. Example: N = 5, P = 1 gives Para in 1..4; at 4 the
                // callback never cancels (Ps < N-1 fails) and the delete completes.
                const int Para = P + Ate(std::max(1, N - P));
                // The callback captures Para and N by reference, so it is cleared right after
                // Apaga while both are still alive.
                D.OnProcesso = [&](TObject*, int, int Ps, int, bool& Cancela) { Cancela = Ps == Para && Ps < N - 1; };
                D.Posicao = P;
                D.Apaga();
                D.OnProcesso = nullptr;
                // A cancelled delete must leave the count unchanged, and Confere then checks that
                // no record was half-shifted.
                if (Para < N - 1) {
                    EXPECT_EQ(D.Registros, N);
                } else {
                    Modelo.erase(Modelo.begin() + P);
                }
            } else if (Op == 5) { // a run deleted by rebuilding the file, sometimes more than there is
                const int P = Ate(N);
                // K may run past the end; the model only erases what exists.
                const int K = 1 + Ate(4);
                const bool Mantem = Ate(2) == 0;
                const std::string Antes = Bytes(Path("ops.lbx"));
                D.Posicao = P;
                D.ApagaMonte2Novo(K, Mantem);
                ASSERT_EQ(D.Erro(), 0);
                Modelo.erase(Modelo.begin() + P, Modelo.begin() + std::min(N, P + K));
                // The position is clamped to the last record, or 0 when none remain. Example: N =
                // 3, P = 2, K = 4 leaves 2 records and position min(2, 1) = 1.
                EXPECT_EQ(D.Posicao, std::min(P, std::max(0, static_cast<int>(Modelo.size()) - 1)));
                // With Mantem the previous file survives byte for byte as ops.$$u.
                if (Mantem)
                    EXPECT_EQ(Bytes(Path("ops.$$u")), Antes);
            } else { // records marked free, then compacted
                for (int I = 0; I < 1 + Ate(3); ++I) {
                    const int P = Ate(N);
                    D.Posicao = P;
                    // Marking the same record twice is harmless; the model just sets -100 again.
                    D.m100_apaga(0);
                    ASSERT_EQ(D.Erro(), 0);
                    Modelo[static_cast<std::size_t>(P)].Cod = -100;
                }
                const int Primeiro = static_cast<int>(
                    std::find_if(Modelo.begin(), Modelo.end(), [](const TLinha& L) { return L.Cod == -100; }) - Modelo.begin());
                // m100_posicao(0) finds the first record marked free in code field 0, matching the
                // model's first -100.
                EXPECT_EQ(D.m100_posicao(0), Primeiro);
                D.m100_compacta(0);
                ASSERT_EQ(D.Erro(), 0);
                std::erase_if(Modelo, [](const TLinha& L) { return L.Cod == -100; });
                // After compaction the search reports the record count, meaning nothing was found.
                EXPECT_EQ(D.m100_posicao(0), static_cast<int>(Modelo.size())) << "no free record left";
            }
            Confere(D, Modelo, Nome);
            // Confere's ASSERTs only leave Confere, so the fatal failure is checked here to stop
            // the sequence.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(OperacoesTest, EdgeCasesOfShifting) {
    TDararix D(nullptr);
    Abre(D);
    for (int R = 0; R < 3; ++R)
        Poe(D, R, {R + 1, "R" + std::to_string(R)});
    const std::string Tres = Bytes(Path("ops.lbx"));
    // Inserting at the record count moves nothing, so the file bytes stay identical.
    D.Posicao = 3; // at the end nothing moves
    D.Insere();
    EXPECT_EQ(Bytes(Path("ops.lbx")), Tres);
    D.Posicao = 0;
    // Inserting at 0 shifts every record up and leaves records 0 and 1 as copies of the old first
    // record.
    D.Insere();
    ASSERT_EQ(D.Registros, 4);
    const std::string Q = Bytes(Path("ops.lbx"));
    EXPECT_EQ(Q.substr(D.HeaderSize, D.TamReg), Q.substr(D.HeaderSize + D.TamReg, D.TamReg)) << "records 0 and 1 equal";
    // Deleting the last record shortens the file by exactly one record and keeps the rest
    // unchanged.
    D.Posicao = 3; // the last one only cuts
    D.Apaga();
    EXPECT_EQ(Bytes(Path("ops.lbx")), Q.substr(0, D.HeaderSize + 3 * D.TamReg));
    for (int I = 0; I < 3; ++I) {
        D.Posicao = 0;
        D.Apaga();
    }
    EXPECT_EQ(D.Registros, 0);
    EXPECT_EQ(static_cast<int>(fs::file_size(Path("ops.lbx"))), D.HeaderSize) << "the header stays";
    D.Posicao = 0;
    // On an empty file, deletion reports ErroInserirApagar and leaves the header untouched.
    D.Apaga(); // nothing to delete: an error, nothing changed
    EXPECT_EQ(D.Erro(), ErroInserirApagar);
    EXPECT_EQ(static_cast<int>(fs::file_size(Path("ops.lbx"))), D.HeaderSize);
}

TEST_F(OperacoesTest, RunDeletionsKeepTheOldFileAndStayInRange) {
    TDararix D(nullptr);
    Abre(D);
    for (int R = 0; R < 10; ++R)
        Poe(D, R, {R, "x"});
    const std::string Antes = Bytes(Path("ops.lbx"));
    D.Posicao = 3;
    // Records 3 and 4 of 10 go; the position stays at 3 and the old file is kept.
    D.ApagaMonte2Novo(2, true);
    EXPECT_EQ(D.Registros, 8);
    EXPECT_EQ(D.Posicao, 3);
    EXPECT_EQ(Bytes(Path("ops.$$u")), Antes);
    D.Posicao = 6;
    // Records 6 and 7 of 8 go; position 6 no longer exists, so it falls back to the last index, 5.
    D.ApagaMonte2Novo(2, false);
    EXPECT_EQ(D.Registros, 6);
    EXPECT_EQ(D.Posicao, 5);
    D.Posicao = 4;
    // Records 4 and 5 are all that remain from position 4, so 4 are left.
    D.ApagaMonte2Novo(50, false); // more than there are: the rest goes, the count never below
    EXPECT_EQ(D.Registros, 4);
    // Position 9 is beyond the 4 records, so nothing is deleted and an error is set.
    D.Posicao = 9;
    D.ApagaMonte2Novo(1, false);
    EXPECT_EQ(D.Erro(), ErroInserirApagar);
    EXPECT_EQ(D.Registros, 4);
}

TEST_F(OperacoesTest, CopiesAreExactAndEmptyingKeepsTheHeader) {
    TDararix D(nullptr);
    Abre(D);
    for (int R = 0; R < 5; ++R)
        Poe(D, R, {R, "abc"});
    const std::string Antes = Bytes(Path("ops.lbx"));
    // The file, a header plus five records, is not a multiple of the record size, so the copy is
    // checked across a final piece shorter than one record.
    ASSERT_NE(Antes.size() % static_cast<std::size_t>(D.TamReg), 0u) << "a header that ends in a short piece";
    D.Copia(Path("copia.lbx"));
    EXPECT_EQ(D.Erro(), 0);
    EXPECT_EQ(Bytes(Path("copia.lbx")), Antes);
    // Copies 2 * TamReg bytes starting at record 1 into a new file; the later call with true
    // appends the file's first 10 bytes after them.
    D.CopiaNREG(Path("parte.bin"), D.HeaderSize + D.TamReg, false, 7, 2 * D.TamReg);
    EXPECT_EQ(Bytes(Path("parte.bin")), Antes.substr(D.HeaderSize + D.TamReg, 2 * D.TamReg));
    D.CopiaNREG(Path("parte.bin"), 0, true, 1000, 10);
    EXPECT_EQ(Bytes(Path("parte.bin")), Antes.substr(D.HeaderSize + D.TamReg, 2 * D.TamReg) + Antes.substr(0, 10));
    // A destination in a directory that does not exist gives ErroCopiar.
    D.Copia(Path("nao/existe/copia.lbx"));
    EXPECT_EQ(D.Erro(), ErroCopiar);

    // Emptying truncates to the header, so the field declarations survive and writing can go on.
    D.ApagaArquivo();
    EXPECT_EQ(D.Registros, 0);
    EXPECT_EQ(Bytes(Path("ops.lbx")), Antes.substr(0, D.HeaderSize));
    Poe(D, 0, {42, "z"});
    TDararix Outro(nullptr);
    Declara(Outro, Path("ops.lbx"), {}); // the declarations still come from the header
    Outro.Abre();
    Outro.Posicao = 0;
    Outro.Le();
    EXPECT_EQ(Outro.lecampointeiro("COD"), 42);
    EXPECT_EQ(Outro.Registros, 1);
}

TEST_F(OperacoesTest, HitsIntoANewFileOrOverTheDataFile) {
    TDararix D(nullptr);
    Abre(D);
    for (int R = 0; R < 6; ++R)
        Poe(D, R, {R * 10, "h"});
    const std::string Antes = Bytes(Path("ops.lbx"));
    // With no query started there are no hits, so false is returned and no file is created.
    EXPECT_FALSE(D.GeraArquivodoQuery(Path("vazio.lbx"))) << "no hits";
    EXPECT_FALSE(fs::exists(Path("vazio.lbx")));
    D.query_inicia(3);
    D.query_poe(0, 4);
    D.query_poe(1, 1);
    // Record 99 does not exist among 6, so the whole generation fails rather than writing a
    // partial file.
    D.query_poe(2, 99); // names no record: nothing is written
    D.query_fim(3);
    EXPECT_FALSE(D.GeraArquivodoQuery(Path("q.lbx")));
    EXPECT_FALSE(fs::exists(Path("q.lbx")));
    D.query_poe(2, 5);
    const auto Registro = [&](int R) { return Antes.substr(static_cast<std::size_t>(D.HeaderSize + R * D.TamReg), static_cast<std::size_t>(D.TamReg)); };
    // Hits are written in query order (4, 1, 5), not file order, after the unchanged header.
    const std::string Esperado = Antes.substr(0, static_cast<std::size_t>(D.HeaderSize)) + Registro(4) + Registro(1) + Registro(5);
    EXPECT_TRUE(D.GeraArquivodoQuery(Path("q.lbx")));
    EXPECT_EQ(Bytes(Path("q.lbx")), Esperado);
    D.OnProcesso = [](TObject*, int, int Ps, int, bool& Cancela) { Cancela = Ps == 1; };
    // An empty path rewrites the data file itself; cancelling at progress 1 must leave it
    // untouched.
    EXPECT_FALSE(D.GeraArquivodoQuery({})) << "cancelled";
    EXPECT_EQ(Bytes(Path("ops.lbx")), Antes);
    D.OnProcesso = nullptr;
    // The code index file exists before the in-place rewrite, which then replaces the data with
    // the 3 hits.
    ASSERT_TRUE(fs::exists(Path("ops.I0")));
    EXPECT_TRUE(D.GeraArquivodoQuery({}));
    EXPECT_EQ(Bytes(Path("ops.lbx")), Esperado);
    EXPECT_EQ(D.Registros, 3);
}

TEST_F(OperacoesTest, BlocksAndFreeRecordSearches) {
    TDararix D(nullptr);
    Abre(D);
    // Record 120 carries the free marker, the only one among 250.
    for (int R = 0; R < 250; ++R)
        Poe(D, R, {R == 120 ? -100 : R, std::to_string(R)});
    // 250 records in blocks of 100 make 3 blocks, the last holding 50.
    EXPECT_EQ(D.Blocos(100), 3);
    EXPECT_EQ(D.Blocos(0), 0);
    EXPECT_EQ(D.m100_posicao(0), 120);
    EXPECT_EQ(D.m100_posicaostring(0), 250) << "a LONGINT entry is no text";
    EXPECT_EQ(D.m100_posicao(5), 250) << "not a code field";
    // A block from 240 to 300 is clamped to the 10 records that exist.
    EXPECT_EQ(D.AbreBloco(240, 300), 10);
    D.LeBloco(3);
    EXPECT_EQ(D.lecampointeiro("COD"), 243);
    // Index 10 is past the 10-record block, so ErroLer is set and the buffer still holds record
    // 243.
    D.LeBloco(10); // outside the block: the buffer stays
    EXPECT_EQ(D.Erro(), ErroLer);
    EXPECT_EQ(D.lecampointeiro("COD"), 243);
    // Successive calls load consecutive blocks: 0-99, 100-199, then 200-249 (50), then 0 when none
    // remain; reading index 0 after the second call gives record 100.
    EXPECT_EQ(D.AbreBlocoDX(100), 100);
    EXPECT_EQ(D.AbreBlocoDX(100), 100);
    D.LeBloco(0);
    EXPECT_EQ(D.lecampointeiro("COD"), 100);
    EXPECT_EQ(D.AbreBlocoDX(100), 50);
    EXPECT_EQ(D.AbreBlocoDX(100), 0);
    // After closing the block, reading from it fails with ErroLer.
    D.FechaBloco();
    D.LeBloco(0);
    EXPECT_EQ(D.Erro(), ErroLer);
}

// In column mode every variable's file shifts with the others.
TEST_F(OperacoesTest, ColumnFilesShiftTogether) {
    TDararix D(nullptr);
    // In column mode each field lives in its own file named col.I_<field>.
    D.ModoINM = true;
    Declara(D, Path("col.dat"), {"COD:LONGINT;", "NOME:STRING;[3]"});
    D.Abre();
    for (int R = 0; R < 4; ++R) {
        D.Posicao = R;
        D.gravacampointeiro("COD", R + 1);
        D.gravacampo("NOME", std::string(1, static_cast<char>('a' + R)));
        D.Grava();
        ASSERT_EQ(D.Erro(), 0);
    }
    const auto Cods = [&](std::initializer_list<std::int32_t> V) {
        std::string S;
        for (std::int32_t X : V)
            S.append(reinterpret_cast<const char*>(&X), 4);
        return S;
    };
    // Each 3-character name entry is expected as a length byte of 1, the letter and two zero
    // bytes, 4 bytes per record.
    const auto Nomes = [](const std::string& Letras) {
        std::string S;
        for (char C : Letras)
            S += std::string("\x01", 1) + C + std::string(2, '\0');
        return S;
    };
    D.Posicao = 1;
    // Deleting record 1 removes entry 1 from both column files together.
    D.Apaga();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Registros, 3);
    EXPECT_EQ(Bytes(Path("col.I_COD")), Cods({1, 3, 4}));
    EXPECT_EQ(Bytes(Path("col.I_NOME")), Nomes("acd"));
    D.Posicao = 0;
    // Inserting at 0 duplicates the first entry in both column files.
    D.Insere();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Registros, 4);
    EXPECT_EQ(Bytes(Path("col.I_COD")), Cods({1, 1, 3, 4}));
    EXPECT_EQ(Bytes(Path("col.I_NOME")), Nomes("aacd"));
    D.Posicao = 0;
    // The call fails with ErroInserirApagar and the column files keep their bytes.
    D.ApagaMonte2Novo(1, false); // a rebuild of one file cannot hold a column set
    EXPECT_EQ(D.Erro(), ErroInserirApagar);
    EXPECT_EQ(Bytes(Path("col.I_COD")), Cods({1, 1, 3, 4}));
}

// In remote mode the server deletes: one request with the position, the shared file is not
// shifted here, and a refusal is shown.
TEST_F(OperacoesTest, RemoteDeleteIsOneRequest) {
    TDararix D(nullptr);
    Declara(D, Path("ops.lbx"), {"COD:LONGINT;", "NOME:STRING;[8]"});
    for (int R = 0; R < 3; ++R)
        Poe(D, R, {R, "r"});
    const std::string Antes = Bytes(Path("ops.lbx"));
    // The fake server answers every request with the reply set here, so the first delete is
    // acknowledged.
    FakeServer S(FakeServer::Mode::Answer, "!DARARI.APAGA(x)=OK");
    D.Remoto = true;
    D.TempoLimiteServidor = 1;
    D.PortaServidor = std::to_string(S.Port());
    D.Posicao = 1;
    // An acknowledged delete shows no message box.
    D.Apaga();
    EXPECT_TRUE(Boxes.empty());
    S.SetReply("!DARARI.APAGA(x)=NAO");
    D.Apaga();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "SERVIDOR: Não foi possível apagar!"_a);
    const auto R = S.Requests();
    ASSERT_EQ(R.size(), 2u);
    // The request carries the data file path and then the position 1, each field followed by the
    // byte 0xA7.
    EXPECT_TRUE(R[0].starts_with("?DARARI.APAGA(" + Path("ops.lbx") + "\xA7"));
    EXPECT_TRUE(R[0].ends_with("\xA7" "1)")) << R[0];
    // The local file is never shifted; deletion is left to the server.
    EXPECT_EQ(Bytes(Path("ops.lbx")), Antes);
    EncerraServidorGeral();
}

// A compaction killed (SIGKILL, nothing runs after it) at a random moment: the data file
// opens afterwards as the old database or the new one, whole.
TEST_F(OperacoesTest, CompactionKilledAtRandomMomentsLeavesOneWholeDatabase) {
    // Every record whose index ends in 3 is marked -100, so compaction keeps N - N/10 = 54000 of
    // the 60000.
    constexpr int N = 60000;
    {
        TDararix D(nullptr);
        Declara(D, Path("k.lbx"), {"COD:LONGINT;", "NOME:STRING;[40]"});
        D.Abre();
        // Records are built in memory as a code, a length byte of 5 and the five-character name,
        // then appended raw after the header that Abre and Fecha wrote.
        std::string Bytes(static_cast<std::size_t>(N * D.TamReg), '\0');
        for (int R = 0; R < N; ++R) {
            const std::int32_t C = R % 10 == 3 ? -100 : R;
            std::memcpy(Bytes.data() + static_cast<std::size_t>(R * D.TamReg), &C, 4);
            Bytes[static_cast<std::size_t>(R * D.TamReg + 4)] = 5;
            std::memcpy(Bytes.data() + static_cast<std::size_t>(R * D.TamReg + 5), "nome_", 5);
        }
        D.Fecha();
        std::ofstream(Path("k.lbx"), std::ios::binary | std::ios::app) << Bytes;
    }
    const std::string Velho = Bytes(Path("k.lbx"));
    // Lists every file in Dir except the data file and k.LC, to find what a killed compaction left
    // behind.
    const auto Sobras = [&] {
        std::vector<fs::path> V;
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename() != "k.lbx" && E.path().filename() != "k.LC")
                V.push_back(E.path().filename());
        return V;
    };
    const auto Filho = [&](int Aviso) {
        TDararix D(nullptr);
        Declara(D, Path("k.lbx"), {});
        TStringList L;
        L.Add("COD");
        D.Setcampocodigos(L);
        D.Abre();
        // The byte tells the parent the file is open, so the kill timer starts when compaction
        // starts, not during setup.
        [[maybe_unused]] const auto Escrito = ::write(Aviso, "x", 1);
        D.m100_compacta(0);
        ::_exit(D.Erro() == 0 ? 0 : 1);
    };
    // Returns the time from the child's signal to its exit, used unkilled once to measure a whole
    // compaction.
    const auto Roda = [&](std::chrono::microseconds Espera, bool Mata) {
        int Canal[2];
        EXPECT_EQ(::pipe(Canal), 0);
        const pid_t P = ::fork();
        if (P == 0) {
            ::close(Canal[0]);
            Filho(Canal[1]);
        }
        ::close(Canal[1]);
        char C;
        EXPECT_EQ(::read(Canal[0], &C, 1), 1);
        const auto Inicio = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(Espera);
        if (Mata)
            ::kill(P, SIGKILL);
        int Status = 0;
        EXPECT_EQ(::waitpid(P, &Status, 0), P);
        ::close(Canal[0]);
        if (!Mata)
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Inicio);
    };
    // The unkilled run both sets the time scale and produces the compacted bytes every later round
    // is compared against.
    const auto Duracao = Roda(std::chrono::microseconds(0), false);
    const std::string Novo = Bytes(Path("k.lbx"));
    ASSERT_LT(Novo.size(), Velho.size());
    std::mt19937 G(33);
    int Velhos = 0, Novos = 0;
    for (int Rodada = 0; Rodada < 12; ++Rodada) {
        // Each round starts again from the uncompacted bytes.
        Write(Path("k.lbx"), Velho);
        // Up to half as long again as a whole run: some kills land after the rename.
        const auto Espera = std::chrono::microseconds(G() % static_cast<unsigned>(Duracao.count() * 3 / 2 + 1));
        Roda(Espera, true);
        const std::string Agora = Bytes(Path("k.lbx"));
        // Only the whole old file or the whole new one is accepted, never a mix.
        ASSERT_TRUE(Agora == Velho || Agora == Novo) << "round " << Rodada << " killed after " << Espera.count() << " us";
        (Agora == Velho ? Velhos : Novos)++;
        TDararix D(nullptr);
        Declara(D, Path("k.lbx"), {});
        D.Abre();
        // The count read back must match whichever file survived: 60000 old or 54000 new.
        EXPECT_EQ(D.Registros, Agora == Velho ? N : N - N / 10);
        // Killed between naming its new file and the rename, a writer leaves that temporary
        // file; nothing else may be left.
        for (const fs::path& F : Sobras())
            EXPECT_EQ(F.extension(), ".tmp") << F;
    }
    // The next compaction removes what killed writers left.
    TDararix D(nullptr);
    Declara(D, Path("k.lbx"), {});
    TStringList L;
    L.Add("COD");
    D.Setcampocodigos(L);
    Write(Path("k.lbx"), Velho);
    // Compaction in this process, straight after restoring the old bytes, must give the same
    // result as the unkilled child.
    D.m100_compacta(0);
    EXPECT_EQ(Bytes(Path("k.lbx")), Novo);
    EXPECT_TRUE(Sobras().empty()) << Sobras().front();
    // Records how many rounds saw the old and the new file, and the measured run time.
    RecordProperty("old", Velhos);
    RecordProperty("new", Novos);
    RecordProperty("run_us", static_cast<int>(Duracao.count()));
}

} // namespace
