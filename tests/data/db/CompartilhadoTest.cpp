// One data file written by several programs at once (forked processes, each with its own
// database object): appends, inserts, deletes and compactions take turns, so no record is lost
// or written over; and what a program killed in the middle of a shift leaves.
#include "tests/data/db/DbFixture.h"

#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "tests/support/Forks.h"
#include "tests/support/Wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Records of 32 bytes in a file without a header: no record crosses a page of the file.
void Declara32(TDararix& D, const std::string& Nome) {
    D.SetNome(Nome);
    TStringList L;
    L.Add("COD:LONGINT;");
    L.Add("NOME:STRING;[27]");
    D.SetVariaveis(L);
    D.FazLista();
}

// The code index of COD kept in its file beside the data file.
void ComIndice(TDararix& D) {
    TStringList C;
    C.Add("COD");
    D.Setcampocodigos(C);
    D.manterindiceporcodigo = true;
}

std::string NomeDe(std::int32_t Cod) { return "registro " + std::to_string(Cod); }

// The machine's clock that every process shares (CLOCK_MONOTONIC), in nanoseconds: what one
// process did before or after another's step.
std::int64_t Agora() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Memory every process forked afterwards shares: Count objects of T, each made with T{}.
template <typename T>
T* Compartilhada(std::size_t Count) {
    void* M = ::mmap(nullptr, sizeof(T) * Count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (M == MAP_FAILED)
        return nullptr;
    for (std::size_t I = 0; I < Count; ++I)
        new (static_cast<T*>(M) + I) T{};
    return static_cast<T*>(M);
}

// An append of the runs below: when it began and ended, and whether it returned success.
struct TAnexo {
    std::atomic<std::int64_t> Inicio{0}, Fim{0};
    std::atomic<bool> Feito{false};
};

// The codes of a data file as a database of its own reads them; each record must be whole.
std::vector<std::int32_t> CodigosDoArquivo(const std::string& Nome) {
    TDararix D(nullptr);
    D.SetNome(Nome);
    TStringList L;
    L.Add("COD:LONGINT;");
    L.Add("NOME:STRING;[27]");
    D.SetVariaveis(L);
    D.FazLista();
    D.Abre();
    std::vector<std::int32_t> V;
    if (D.Registros > 0)
        EXPECT_EQ(D.AbreBloco(0, D.Registros - 1), D.Registros);
    for (int R = 0; R < D.Registros; ++R) {
        D.LeBloco(R);
        const std::int32_t Cod = D.lecampointeiro("COD");
        EXPECT_EQ(D.lecampo("NOME"), NomeDe(Cod)) << "record " << R << " is not whole";
        V.push_back(Cod);
    }
    return V;
}

void PoeRegistro(TDararix& D, std::int32_t Cod) {
    D.gravacampointeiro("COD", Cod);
    D.gravacampo("NOME", NomeDe(Cod));
}

class CompartilhadoTest : public DbTest {
protected:
    std::string Dados() const { return Path("comum.dat"); }

    void CriaComCodigos(int N, const std::function<std::int32_t(int)>& Codigo) {
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        for (int R = 0; R < N; ++R) {
            D.Posicao = R;
            PoeRegistro(D, Codigo(R));
            D.Grava();
        }
        D.Fecha();
    }

    // The file's records as codes, read back by a database of its own; each record's name
    // must be its code's (a record made of two others' bytes has another).
    std::vector<std::int32_t> Codigos() {
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        std::vector<std::int32_t> V;
        EXPECT_EQ(D.AbreBloco(0, D.Registros - 1), D.Registros);
        for (int R = 0; R < D.Registros; ++R) {
            D.LeBloco(R);
            const std::int32_t Cod = D.lecampointeiro("COD");
            EXPECT_EQ(D.lecampo("NOME"), NomeDe(Cod)) << "record " << R << " is not whole";
            V.push_back(Cod);
        }
        EXPECT_EQ(fs::file_size(Dados()), static_cast<std::uintmax_t>(D.Registros) * 32u) << "a piece of a record at the end";
        return V;
    }

    // Runs Corpo in Processos children at once; each gives back what it did as codes (one
    // per line of its log). A child that hangs dies by its alarm and fails the test.
    std::vector<std::vector<std::int32_t>> EmProcessos(int Processos, const std::function<std::vector<std::int32_t>(int)>& Corpo) {
        std::vector<pid_t> Filhos;
        for (int K = 0; K < Processos; ++K) {
            const pid_t Filho = ::fork();
            if (Filho == 0) {
                ::alarm(100);
                const std::vector<std::int32_t> Feito = Corpo(K);
                std::ofstream(Path("log" + std::to_string(K)), std::ios::binary)
                    .write(reinterpret_cast<const char*>(Feito.data()), static_cast<std::streamsize>(Feito.size() * 4));
                ::_exit(0);
            }
            Filhos.push_back(Filho);
        }
        std::vector<std::vector<std::int32_t>> Logs;
        for (int K = 0; K < Processos; ++K) {
            int Status = 0;
            EXPECT_EQ(::waitpid(Filhos[static_cast<std::size_t>(K)], &Status, 0), Filhos[static_cast<std::size_t>(K)]);
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "child " << K << " status " << Status;
            const std::string B = Bytes(Path("log" + std::to_string(K)));
            std::vector<std::int32_t> L(B.size() / 4);
            if (!L.empty())
                std::memcpy(L.data(), B.data(), L.size() * 4);
            Logs.push_back(L);
        }
        return Logs;
    }

    // Another program opens the file and appends one record of code C; a failed append fails
    // the test.
    void AcrescentaNoutroPrograma(std::int32_t C) {
        EmProcessos(1, [&](int) {
            TDararix Outro(nullptr);
            Declara32(Outro, Dados());
            Outro.Abre();
            PoeRegistro(Outro, C);
            Outro.Adiciona();
            if (Outro.Erro() != 0)
                ::_exit(2);
            return std::vector<std::int32_t>{};
        });
    }
};

// The original loss: programs appending at once each read the file's size and wrote at it,
// and records written at the same place were lost (500 + 500 gave 587 to 810).
TEST_F(CompartilhadoTest, AppendsOfSeveralProgramsAreAllKept) {
    constexpr int Processos = 4, Cada = 300;
    CriaComCodigos(0, {});
    EmProcessos(Processos, [&](int K) {
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        for (int I = 0; I < Cada; ++I) {
            PoeRegistro(D, K * 100000 + I);
            D.Adiciona();
            if (D.Erro() != 0)
                ::_exit(2);
        }
        return std::vector<std::int32_t>{};
    });
    std::vector<std::int32_t> Todos = Codigos();
    ASSERT_EQ(Todos.size(), static_cast<std::size_t>(Processos * Cada));
    // Each program's records in the order it appended them.
    for (int K = 0; K < Processos; ++K) {
        std::vector<std::int32_t> Seus;
        std::copy_if(Todos.begin(), Todos.end(), std::back_inserter(Seus), [&](std::int32_t C) { return C / 100000 == K; });
        ASSERT_EQ(Seus.size(), static_cast<std::size_t>(Cada)) << "program " << K;
        for (int I = 0; I < Cada; ++I)
            EXPECT_EQ(Seus[static_cast<std::size_t>(I)], K * 100000 + I);
    }
}

// A program appending without a pause keeps the turn between its appends; another program
// that wants it meanwhile gets it while the run goes on, not only at its end, and its record
// lands between the runner's.
TEST_F(CompartilhadoTest, AProgramWaitingForTheTurnGetsItDuringAnotherOnesRunOfAppends) {
    constexpr int Antes = 500, Depois = 200, Limite = 3'000'000;
    CriaComCodigos(0, {});
    int Canal[2], Partida[2];
    ASSERT_EQ(::pipe(Canal), 0);
    ASSERT_EQ(::pipe(Partida), 0);
    const pid_t Filho = ::fork();
    ASSERT_GE(Filho, 0);
    if (Filho == 0) {
        ::alarm(100);
        ::close(Canal[0]);
        ::close(Partida[1]);
        // Once the run is under way: the runner says so after its first records.
        char Vai = 0;
        if (::read(Partida[0], &Vai, 1) != 1)
            ::_exit(3);
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        PoeRegistro(D, -1);
        D.Adiciona();
        const char Feito = D.Erro() == 0 ? 'x' : 'e';
        [[maybe_unused]] const auto Escrito = ::write(Canal[1], &Feito, 1);
        ::_exit(0);
    }
    ::close(Canal[1]);
    ::close(Partida[0]);
    ::fcntl(Canal[0], F_SETFL, O_NONBLOCK);
    TDararix D(nullptr);
    Declara32(D, Dados());
    D.Abre();
    int Feitos = 0, DepoisDoOutro = -1;
    char Resposta = 0;
    while (Feitos < Limite && (DepoisDoOutro < 0 || Feitos < DepoisDoOutro + Depois)) {
        PoeRegistro(D, Feitos++);
        D.Adiciona();
        ASSERT_EQ(D.Erro(), 0);
        if (Feitos == Antes) {
            ASSERT_EQ(::write(Partida[1], "x", 1), 1);
        }
        if (DepoisDoOutro < 0 && ::read(Canal[0], &Resposta, 1) == 1)
            DepoisDoOutro = Feitos;
    }
    D.Fecha();
    ::close(Partida[1]);
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    ::close(Canal[0]);
    ASSERT_EQ(Resposta, 'x') << "the other program's append did not finish";
    ASSERT_GE(DepoisDoOutro, 0);
    const std::vector<std::int32_t> Todos = Codigos();
    ASSERT_EQ(Todos.size(), static_cast<std::size_t>(Feitos) + 1);
    const auto Onde = std::find(Todos.begin(), Todos.end(), -1) - Todos.begin();
    EXPECT_GE(Onde, Antes);
    EXPECT_LT(Onde, Feitos - Depois + 1) << "the other program waited for the whole run";
    std::vector<std::int32_t> Seus(Todos);
    Seus.erase(Seus.begin() + Onde);
    for (int I = 0; I < Feitos; ++I)
        ASSERT_EQ(Seus[static_cast<std::size_t>(I)], I);
}

// A program that appended and then does nothing, its database still open, holds no turn:
// another program appends meanwhile, and the first one's next append comes after it.
TEST_F(CompartilhadoTest, AProgramAtRestHoldsNoTurn) {
    CriaComCodigos(0, {});
    TDararix D(nullptr);
    Declara32(D, Dados());
    D.Abre();
    PoeRegistro(D, 1);
    D.Adiciona();
    AcrescentaNoutroPrograma(2);
    PoeRegistro(D, 3);
    D.Adiciona();
    EXPECT_EQ(D.Registros, 3);
    D.Fecha();
    EXPECT_EQ(Codigos(), (std::vector<std::int32_t>{1, 2, 3}));
}

// Two databases of one program on one file, appending and deleting in turn: each finds the
// file as the other left it.
TEST_F(CompartilhadoTest, TwoDatabasesOfOneProgramTakeTurnsOnOneFile) {
    CriaComCodigos(0, {});
    TDararix A(nullptr), B(nullptr);
    Declara32(A, Dados());
    Declara32(B, Dados());
    A.Abre();
    B.Abre();
    std::vector<std::int32_t> Esperados;
    for (int I = 0; I < 300; ++I) {
        PoeRegistro(A, 2 * I);
        A.Adiciona();
        PoeRegistro(B, 2 * I + 1);
        B.Adiciona();
        Esperados.insert(Esperados.end(), {2 * I, 2 * I + 1});
        if (I % 50 == 49) { // the first record goes, through the other database
            TDararix& Quem = I % 100 == 49 ? A : B;
            const TVezDeEscrever Vez(Quem);
            Quem.Reconta();
            Quem.Posicao = 0;
            Quem.Apaga();
            Esperados.erase(Esperados.begin());
        }
        ASSERT_EQ(A.Erro(), 0);
        ASSERT_EQ(B.Erro(), 0);
    }
    A.Fecha();
    B.Fecha();
    EXPECT_EQ(Codigos(), Esperados);
}

// Random appends, inserts and deletes of several programs. An insert or a delete picks its
// place and does its work in one turn (TVezDeEscrever around the look and the change), so each
// program knows which record it added or removed; the file must then hold exactly the records
// made and not deleted, each once and whole.
TEST_F(CompartilhadoTest, RandomAppendsInsertsAndDeletesOfSeveralPrograms) {
    constexpr int Processos = 4, Passos = 150, Iniciais = 40;
    CriaComCodigos(Iniciais, [](int R) { return R; });
    const auto Logs = EmProcessos(Processos, [&](int K) {
        std::mt19937 G(1234 + static_cast<unsigned>(K));
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        std::vector<std::int32_t> Feito; // +code made, -(code + 1) deleted
        for (int I = 0; I < Passos; ++I) {
            const std::int32_t Novo = (K + 1) * 100000 + I;
            const unsigned Sorte = G() % 3;
            if (Sorte == 0) {
                PoeRegistro(D, Novo);
                D.Adiciona();
                if (D.Erro() != 0)
                    ::_exit(2);
                Feito.push_back(Novo);
                continue;
            }
            const TVezDeEscrever Vez(D);
            if (!Vez)
                ::_exit(3);
            D.Reconta();
            if (Sorte == 1) {
                D.Posicao = static_cast<int>(G() % static_cast<unsigned>(D.Registros + 1));
                D.Insere();
                PoeRegistro(D, Novo);
                D.Grava();
                if (D.Erro() != 0)
                    ::_exit(4);
                Feito.push_back(Novo);
            } else if (D.Registros > 0) {
                D.Posicao = static_cast<int>(G() % static_cast<unsigned>(D.Registros));
                D.Le();
                const std::int32_t Cod = D.lecampointeiro("COD");
                D.Apaga();
                if (D.Erro() != 0)
                    ::_exit(5);
                Feito.push_back(-(Cod + 1));
            }
        }
        return Feito;
    });
    std::map<std::int32_t, int> Esperado;
    for (int R = 0; R < Iniciais; ++R)
        Esperado[R] = 1;
    for (const auto& L : Logs)
        for (const std::int32_t E : L)
            Esperado[E >= 0 ? E : -E - 1] += E >= 0 ? 1 : -1;
    std::erase_if(Esperado, [](const auto& P) { return P.second == 0; });
    std::map<std::int32_t, int> Achado;
    for (const std::int32_t C : Codigos())
        ++Achado[C];
    EXPECT_EQ(Achado, Esperado);
    for (const auto& [Cod, Vezes] : Esperado)
        EXPECT_EQ(Vezes, 1) << "code " << Cod << " made or deleted twice";
}

// Each operation on its own: an insert opens its gap with a copy of the record it found there
// (the buffer tells which), a delete removes whatever record is at the place it was given. The
// count is exact, and every record is one that was made, as often as it was made and copied.
TEST_F(CompartilhadoTest, OperationsOfSeveralProgramsEachTakeTheirTurn) {
    constexpr int Processos = 4, Passos = 150, Iniciais = 40;
    CriaComCodigos(Iniciais, [](int R) { return R; });
    const auto Logs = EmProcessos(Processos, [&](int K) {
        std::mt19937 G(99 + static_cast<unsigned>(K));
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        std::vector<std::int32_t> Feito; // 0 code: appended, 1 code: copied by an insert, 2 0: a delete
        for (int I = 0; I < Passos; ++I) {
            const unsigned Sorte = G() % 3;
            if (Sorte == 0) {
                const std::int32_t Novo = (K + 1) * 100000 + I;
                D.SetErro(0); // a delete that found its record gone left its error
                PoeRegistro(D, Novo);
                D.Adiciona();
                if (D.Erro() != 0)
                    ::_exit(2);
                Feito.insert(Feito.end(), {0, Novo});
                continue;
            }
            D.Reconta(); // a count another program may change before the operation
            if (D.Registros == 0)
                continue;
            D.Posicao = static_cast<int>(G() % static_cast<unsigned>(D.Registros));
            if (Sorte == 1) {
                D.Insere();
                // At the file's end (another program deleted meanwhile) an insert moves nothing.
                if (D.Erro() == 0 && D.Posicao < D.Registros)
                    Feito.insert(Feito.end(), {1, D.lecampointeiro("COD")});
            } else {
                D.Apaga();
                if (D.Erro() == 0)
                    Feito.insert(Feito.end(), {2, 0});
            }
        }
        return Feito;
    });
    std::map<std::int32_t, int> Feitos;
    int Contagem = Iniciais;
    for (int R = 0; R < Iniciais; ++R)
        Feitos[R] = 1;
    for (const auto& L : Logs)
        for (std::size_t I = 0; I + 1 < L.size(); I += 2) {
            Contagem += L[I] == 2 ? -1 : 1;
            if (L[I] != 2)
                ++Feitos[L[I + 1]];
        }
    const std::vector<std::int32_t> Todos = Codigos();
    EXPECT_EQ(static_cast<int>(Todos.size()), Contagem);
    std::map<std::int32_t, int> Achado;
    for (const std::int32_t C : Todos)
        ++Achado[C];
    for (const auto& [Cod, Vezes] : Achado)
        EXPECT_LE(Vezes, Feitos[Cod]) << "code " << Cod << " was never made (or not so often)";
}

// Compactions put a new file in the data file's place while other programs append: the
// appends wait for the new file and go into it, none into the old one nobody reads any more.
TEST_F(CompartilhadoTest, AppendsDuringCompactionsGoToTheNewFile) {
    constexpr int Anexadores = 3, Cada = 200, Iniciais = 3000;
    CriaComCodigos(Iniciais, [](int R) { return R % 3 == 0 ? -100 : R; });
    EmProcessos(Anexadores + 1, [&](int K) {
        TDararix D(nullptr);
        Declara32(D, Dados());
        TStringList C;
        C.Add("COD");
        D.Setcampocodigos(C);
        D.Abre();
        if (K == Anexadores) {
            for (int Vez = 0; Vez < 6; ++Vez) {
                D.m100_compacta(0);
                if (D.Erro() != 0)
                    ::_exit(6);
            }
        } else {
            for (int I = 0; I < Cada; ++I) {
                PoeRegistro(D, (K + 1) * 100000 + I);
                D.Adiciona();
                if (D.Erro() != 0)
                    ::_exit(2);
            }
        }
        return std::vector<std::int32_t>{};
    });
    std::vector<std::int32_t> Esperado;
    for (int R = 0; R < Iniciais; ++R)
        if (R % 3 != 0)
            Esperado.push_back(R);
    for (int K = 0; K < Anexadores; ++K)
        for (int I = 0; I < Cada; ++I)
            Esperado.push_back((K + 1) * 100000 + I);
    std::vector<std::int32_t> Todos = Codigos();
    std::sort(Todos.begin(), Todos.end());
    std::sort(Esperado.begin(), Esperado.end());
    EXPECT_EQ(Todos, Esperado);
}

// A rebuild whose new file fails before its rename keeps the old file and its handle; one
// that fails after it (the folder's flush) goes on with the new file. Either way the turn is
// given back: this program and another one append afterwards, into the data file as it is.
TEST_F(CompartilhadoTest, AFailedRebuildGivesTheTurnBack) {
    const struct {
        const char* Caso;
        std::function<void(TDararix&)> Faz;
    } Reconstrucoes[] = {
        {"emptying", [](TDararix& D) { D.ApagaArquivo(); }},
        {"compaction", [](TDararix& D) { D.m100_compacta(0); }},
        {"run deletion", [](TDararix& D) { D.Posicao = 1; D.ApagaMonte2Novo(2, false); }},
    };
    for (const auto& R : Reconstrucoes)
        for (const TSafeSaveStep Passo : {TSafeSaveStep::Sync, TSafeSaveStep::SyncFolder}) {
            const bool Trocado = Passo == TSafeSaveStep::SyncFolder;
            SCOPED_TRACE(std::string(R.Caso) + (Trocado ? ", failing after the rename" : ", failing before it"));
            fs::remove_all(Dir);
            fs::create_directories(Dir);
            CriaComCodigos(6, [](int C) { return C == 2 ? -100 : C; });
            const std::string Antes = Bytes(Dados());
            TDararix D(nullptr);
            Declara32(D, Dados());
            ComIndice(D);
            D.Abre();
            const auto Velho = SetSafeSaveFault([&](TSafeSaveStep S) { return S == Passo ? 28 : 0; });
            R.Faz(D);
            SetSafeSaveFault(Velho);
            EXPECT_EQ(D.Erro(), ErroInserirApagar);
            if (!Trocado) {
                EXPECT_EQ(Bytes(Dados()), Antes) << "the old file stays";
            }
            const std::vector<std::int32_t> Depois = Codigos();
            D.SetErro(0);
            PoeRegistro(D, 900);
            D.Adiciona();
            EXPECT_EQ(D.Erro(), 0);
            AcrescentaNoutroPrograma(901);
            std::vector<std::int32_t> Esperado = Depois;
            Esperado.insert(Esperado.end(), {900, 901});
            EXPECT_EQ(Codigos(), Esperado);
        }
}

// Another program that keeps no index (or a copy of the file put back) writes the data file
// right after an index was saved, most often within the same tick of the file system's clock:
// the next open must not believe the index, which holds the codes of the records before.
TEST_F(CompartilhadoTest, ADataFileWrittenRightAfterTheIndexsSaveIsSeen) {
    constexpr int N = 50;
    CriaComCodigos(N, [](int R) { return R + 1000; });
    const std::string Mil = Bytes(Dados());
    CriaComCodigos(N, [](int R) { return R + 2000; });
    const std::string DoisMil = Bytes(Dados());
    ASSERT_EQ(Mil.size(), DoisMil.size());
    for (int Vez = 0; Vez < 200; ++Vez) {
        const bool Primeira = Vez % 2 == 0;
        Write(Dados(), Primeira ? Mil : DoisMil);
        TDararix D(nullptr);
        Declara32(D, Dados());
        ComIndice(D);
        D.Abre();
        ASSERT_TRUE(D.Codigos[0]);
        ASSERT_EQ(D.Codigos[0]->Total, N);
        std::vector<std::int32_t> Esperado(N);
        for (int R = 0; R < N; ++R)
            Esperado[static_cast<std::size_t>(R)] = R + (Primeira ? 1000 : 2000);
        ASSERT_EQ(std::memcmp(D.Codigos[0]->Memoria(), Esperado.data(), N * 4), 0) << "open " << Vez;
        D.Fecha();
    }
}

// A program killed (SIGKILL) at a random moment of an insert or a delete, which shift the
// records in place: the file holds its records as before, as after, or as in the middle of the
// shift, where one record stands twice, side by side. Nothing else: no record but the deleted
// one lost, none made of two others' bytes, no piece of a record at the end.
TEST_F(CompartilhadoTest, AShiftKilledAtAnyMomentLeavesAtMostOneRecordTwice) {
    constexpr int N = 12000, P = 3000;
    for (const bool Apagando : {false, true}) {
        SCOPED_TRACE(Apagando ? "delete" : "insert");
        const auto Roda = [&](std::chrono::microseconds Espera, bool Mata) {
            int Canal[2];
            EXPECT_EQ(::pipe(Canal), 0);
            const pid_t Filho = ::fork();
            if (Filho == 0) {
                ::close(Canal[0]);
                TDararix D(nullptr);
                Declara32(D, Dados());
                ComIndice(D);
                D.Abre();
                [[maybe_unused]] const auto Escrito = ::write(Canal[1], "x", 1);
                D.Posicao = P;
                if (Apagando)
                    D.Apaga();
                else
                    D.Insere();
                ::_exit(D.Erro() == 0 ? 0 : 1);
            }
            ::close(Canal[1]);
            char C;
            EXPECT_EQ(::read(Canal[0], &C, 1), 1);
            const auto Inicio = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(Espera); // the random moment of the kill
            if (Mata)
                ::kill(Filho, SIGKILL);
            int Status = 0;
            EXPECT_EQ(::waitpid(Filho, &Status, 0), Filho);
            ::close(Canal[0]);
            if (!Mata) {
                EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
            }
            return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Inicio);
        };
        // The records as the shift leaves them once record Dobrado stands twice; -1: before.
        const auto Estado = [&](int Dobrado) {
            std::vector<std::int32_t> V;
            for (int R = 0; R < N; ++R) {
                if (Dobrado >= 0 && Apagando && R == P)
                    continue;
                V.push_back(R);
                if (R == Dobrado)
                    V.push_back(R);
            }
            return V;
        };
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        CriaComCodigos(N, [](int R) { return R; });
        const std::string Original = Bytes(Dados());
        const auto Duracao = Roda(std::chrono::microseconds(0), false);
        std::vector<std::int32_t> Depois = Estado(Apagando ? -1 : P);
        if (Apagando)
            Depois.erase(Depois.begin() + P);
        ASSERT_EQ(Codigos(), Depois);
        std::mt19937 G(7);
        int Antes = 0, Meio = 0, Fim = 0;
        for (int Rodada = 0; Rodada < 16; ++Rodada) {
            Write(Dados(), Original);
            // Up to half as long again as a whole run: some kills come after the end.
            const auto Espera = std::chrono::microseconds(G() % static_cast<unsigned>(Duracao.count() * 3 / 2 + 1));
            Roda(Espera, true);
            const std::vector<std::int32_t> V = Codigos();
            const auto Par = std::adjacent_find(V.begin(), V.end());
            const int Dobrado = Par == V.end() ? -1 : *Par;
            const bool Valido = V == Estado(-1) || V == Depois ||
                                (Dobrado >= P + (Apagando ? 1 : 0) && V == Estado(Dobrado));
            ASSERT_TRUE(Valido) << "round " << Rodada << ", killed after " << Espera.count() << " us: " << V.size()
                                << " records, record " << Dobrado << " twice";
            // The index the killed program kept is not believed: it is built from these records.
            TDararix Outro(nullptr);
            Declara32(Outro, Dados());
            ComIndice(Outro);
            Outro.Abre();
            ASSERT_TRUE(Outro.Codigos[0]);
            ASSERT_EQ(Outro.Codigos[0]->Total, static_cast<int>(V.size()));
            EXPECT_EQ(std::memcmp(Outro.Codigos[0]->Memoria(), V.data(), V.size() * 4), 0) << "round " << Rodada;
            (V == Estado(-1) ? Antes : V == Depois ? Fim : Meio)++;
        }
        // Said, not asserted: where the kills landed depends on the machine's load.
        std::cout << (Apagando ? "delete" : "insert") << " of " << Duracao.count() << " us killed: " << Antes << " before, " << Meio << " midway, " << Fim
                  << " after\n";
    }
}

// Another program rebuilds the file many times in a row (every kind of rebuild puts a new file
// in the data file's place) while this one appends: each append must reach the file that has
// the data file's name, however many files were put there one after another while it waited,
// and none may go into a file nobody reads any more. A third program reading the file meanwhile
// changes nothing. The rebuilder drops the first record each time (the first records are its
// own), and in the rebuilds made inside a turn it appends one record of its own in that turn.
TEST_F(CompartilhadoTest, AppendsWhileAnotherProgramRebuildsTheFileManyTimesInARow) {
    constexpr int Anexos = 3000;
    constexpr std::int32_t DoRebuilder = 500000;
    struct TCaso {
        const char* Nome;
        int Vezes;
        bool AcrescentaNaVez; // the rebuild runs inside a turn that appends afterwards
        std::function<void(TDararix&)> Reconstroi;
    };
    const auto NaVez = [](TDararix& D, const std::function<void()>& Faz) {
        const TVezDeEscrever Vez(D);
        D.Reconta();
        Faz();
    };
    const TCaso Casos[] = {
        {"run deletion", 100, false, [](TDararix& D) { D.Posicao = 0; D.ApagaMonte2Novo(1, false); }},
        {"run deletion keeping the old file", 30, false, [](TDararix& D) { D.Posicao = 0; D.ApagaMonte2Novo(1, true); }},
        {"run deletion inside a turn", 30, true,
         [&](TDararix& D) { NaVez(D, [&] { D.Posicao = 0; D.ApagaMonte2Novo(1, false); }); }},
        {"compaction", 100, false, [](TDararix& D) { D.Posicao = 0; D.m100_apaga(0); D.m100_compacta(0); }},
        {"compaction of text codes", 100, false,
         [](TDararix& D) { D.Posicao = 0; D.m100_apaga(1); D.m100_compactastring(1); }},
        {"emptying", 100, false, [](TDararix& D) { D.ApagaArquivo(); }},
        {"compaction inside a turn", 30, true,
         [&](TDararix& D) { NaVez(D, [&] { D.Posicao = 0; D.m100_apaga(0); D.m100_compacta(0); }); }},
        {"query file over the data file inside a turn", 30, true,
         [&](TDararix& D) {
             NaVez(D, [&] {
                 std::vector<int> Resto;
                 for (int R = 1; R < D.Registros; ++R)
                     Resto.push_back(R);
                 PoeHits(D, Resto);
                 if (!D.GeraArquivodoQuery(""))
                     D.SetErro(ErroInserirApagar);
             });
         }},
    };
    for (const TCaso& Caso : Casos)
        for (const bool ComLeitor : {false, true}) {
            SCOPED_TRACE(std::string(Caso.Nome) + (ComLeitor ? ", a third program reading" : ""));
            fs::remove_all(Dir);
            fs::create_directories(Dir);
            CriaComCodigos(Caso.Vezes, [](int R) { return -1000 - R; }); // never -100, a free record
            // The rebuilder's progress, shared: the appender paces its run by it, so that the
            // rebuilds fall all along the run and appends wait behind several in a row.
            auto* Feitas = static_cast<std::atomic<int>*>(
                ::mmap(nullptr, sizeof(std::atomic<int>) * 2, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
            ASSERT_NE(Feitas, MAP_FAILED);
            new (Feitas) std::atomic<int>(0);
            new (Feitas + 1) std::atomic<int>(0); // the appender and the rebuilder are done
            const auto Logs = EmProcessos(ComLeitor ? 3 : 2, [&](int K) {
                TDararix D(nullptr);
                Declara32(D, Dados());
                TStringList C;
                C.Add("COD");
                C.Add("NOME");
                D.Setcampocodigos(C);
                D.Abre();
                std::vector<std::int32_t> Feito;
                if (K == 0) {
                    for (int I = 0; I < Anexos; ++I) {
                        while (Feitas[0].load() < I * Caso.Vezes / Anexos)
                            std::this_thread::yield();
                        PoeRegistro(D, I);
                        D.Adiciona();
                        if (D.Erro() != 0)
                            ::_exit(2);
                    }
                    Feitas[1].fetch_add(1);
                } else if (K == 1) {
                    for (int Vez = 0; Vez < Caso.Vezes; ++Vez) {
                        Feitas[0].store(Vez + 1);
                        Caso.Reconstroi(D);
                        if (D.Erro() != 0)
                            ::_exit(6);
                        if (Caso.AcrescentaNaVez) {
                            PoeRegistro(D, DoRebuilder + Vez);
                            D.Adiciona();
                            if (D.Erro() != 0)
                                ::_exit(7);
                        }
                    }
                    Feitas[1].fetch_add(1);
                } else {
                    // Reads the last record until both are done: each one it finds is whole.
                    while (Feitas[1].load() < 2) {
                        D.Reconta();
                        if (D.Registros == 0)
                            continue;
                        D.Posicao = D.Registros - 1;
                        D.Le();
                        const std::int32_t Cod = D.lecampointeiro("COD");
                        if (D.Erro() == 0 && D.lecampo("NOME") != NomeDe(Cod))
                            ::_exit(8);
                        Feito.push_back(Cod);
                    }
                }
                D.Fecha();
                return Feito;
            });
            ::munmap(Feitas, sizeof(std::atomic<int>) * 2);
            std::vector<std::int32_t> Esperado;
            for (int I = 0; I < Anexos; ++I)
                Esperado.push_back(I);
            std::vector<std::int32_t> DoOutro;
            if (Caso.AcrescentaNaVez)
                for (int Vez = 0; Vez < Caso.Vezes; ++Vez)
                    DoOutro.push_back(DoRebuilder + Vez);
            const std::vector<std::int32_t> Todos = Codigos();
            std::vector<std::int32_t> Anexados, DoRebuild, Iniciais;
            for (const std::int32_t C : Todos)
                (C < 0 ? Iniciais : C >= DoRebuilder ? DoRebuild : Anexados).push_back(C);
            EXPECT_TRUE(Iniciais.empty()) << Iniciais.size() << " of the first records are still there";
            if (Caso.Nome == std::string("emptying")) // the appends after the last emptying
                Esperado.erase(Esperado.begin(), Esperado.end() - static_cast<std::ptrdiff_t>(std::min(Anexados.size(), Esperado.size())));
            else
                EXPECT_EQ(Anexados.size(), Esperado.size()) << "appends lost";
            EXPECT_EQ(Anexados, Esperado);
            EXPECT_EQ(DoRebuild, DoOutro);
            if (ComLeitor) {
                EXPECT_FALSE(Logs[2].empty());
            }
        }
}

// The data file's name gone (a program that takes no turn deleted it) while this one keeps
// appending: the appends stop at the holder's next look at the name (once a beat) with the
// write's error, and no later one reaches the deleted file.
TEST_F(CompartilhadoTest, AnAppendThatCannotReachTheNamedFileFails) {
    CriaComCodigos(2, [](int R) { return R; });
    TDararix D(nullptr);
    Declara32(D, Dados());
    D.Abre();
    PoeRegistro(D, 5);
    D.Adiciona(); // the turn kept, then the name gone
    ASSERT_EQ(D.Erro(), 0);
    fs::remove(Dados());
    int Feitos = 0;
    for (; Feitos < 1'000'000 && D.Erro() == 0; ++Feitos) {
        PoeRegistro(D, 6);
        D.Adiciona();
    }
    EXPECT_EQ(D.Erro(), ErroGravar) << "after " << Feitos << " appends";
    EXPECT_FALSE(fs::exists(Dados()));
    EXPECT_FALSE(D.Aberto());
}

// A program outside the suite (it takes no turn) deletes the data file while two programs of
// the suite append to it. Each of them finds the name gone, and the next append makes the file
// again: only where none is, so the one that comes second opens the file the first made
// instead of putting its own over it (or emptying it), and neither goes on writing a file that
// has no name. Every append that returned success and began after the deletion had finished is
// in the file that has the name at the end. For plain and "LB7" files.
TEST_F(CompartilhadoTest, TwoAppendersBesideAnOutsideDeletionLoseNoAppendThatSucceeded) {
    constexpr int Provas = 20, Antes = 200, Depois = 400, Maximo = 20000;
    for (const char* Arquivo : {"comum.dat", "comum.LBX"})
        for (int Prova = 0; Prova < Provas; ++Prova) {
            SCOPED_TRACE(std::string(Arquivo) + ", trial " + std::to_string(Prova));
            fs::remove_all(Dir);
            fs::create_directories(Dir);
            const std::string Nome = Path(Arquivo);
            {
                TDararix D(nullptr);
                Declara32(D, Nome);
                D.Abre();
                D.Fecha();
            }
            TAnexo* Anexos = Compartilhada<TAnexo>(2 * Maximo);
            auto* Apagado = Compartilhada<std::atomic<std::int64_t>>(1); // when the name went
            auto* Feitos = Compartilhada<std::atomic<int>>(2);
            ASSERT_TRUE(Anexos && Apagado && Feitos);
            EmProcessos(3, [&](int K) {
                if (K == 2) { // the program outside the suite
                    while (Feitos[0].load() < Antes || Feitos[1].load() < Antes)
                        std::this_thread::yield();
                    if (::unlink(Nome.c_str()) != 0)
                        ::_exit(3);
                    Apagado->store(Agora());
                    return std::vector<std::int32_t>{};
                }
                TDararix D(nullptr);
                Declara32(D, Nome);
                D.Abre();
                int Ultimo = Maximo;
                for (int I = 0; I < Maximo && I < Ultimo; ++I) {
                    TAnexo& A = Anexos[K * Maximo + I];
                    // The last appends wait for the deletion to be told, however late the
                    // deleting program runs again after its unlink: some of them must begin
                    // after it.
                    if (Ultimo == Maximo && I == Maximo - Depois &&
                        !ZentTest::WaitUntil([&] { return Apagado->load() != 0; }, std::chrono::seconds(60)))
                        ::_exit(4);
                    if (Ultimo == Maximo && Apagado->load() != 0)
                        Ultimo = I + Depois;
                    A.Inicio.store(Agora());
                    PoeRegistro(D, K * 100000 + I);
                    D.Adiciona();
                    A.Fim.store(Agora());
                    A.Feito.store(D.Erro() == 0);
                    D.SetErro(0);
                    Feitos[K].fetch_add(1);
                }
                D.Fecha();
                return std::vector<std::int32_t>{};
            });
            ASSERT_NE(Apagado->load(), 0);
            const std::vector<std::int32_t> Todos = CodigosDoArquivo(Nome);
            const std::set<std::int32_t> Presentes(Todos.begin(), Todos.end());
            EXPECT_EQ(Presentes.size(), Todos.size()) << "a record written twice";
            int Seguintes = 0, Perdidos = 0;
            for (int K = 0; K < 2; ++K)
                for (int I = 0; I < Maximo; ++I) {
                    const TAnexo& A = Anexos[K * Maximo + I];
                    if (!A.Feito.load() || A.Inicio.load() <= Apagado->load())
                        continue;
                    ++Seguintes;
                    Perdidos += !Presentes.count(K * 100000 + I);
                }
            EXPECT_GT(Seguintes, 0) << "no append succeeded after the deletion";
            EXPECT_EQ(Perdidos, 0) << "of " << Seguintes << " appends that succeeded after the deletion";
            ::munmap(Anexos, sizeof(TAnexo) * 2 * Maximo);
            ::munmap(Apagado, sizeof(std::atomic<std::int64_t>));
            ::munmap(Feitos, sizeof(std::atomic<int>) * 2);
        }
}

// An append of a program whose file was closed meanwhile (the program closed it, or the name
// was gone when it looked) while other programs appended to the file the name has now: it
// opens that file and goes at its end, not at the place its own count of records ended, which
// is another program's record now.
TEST_F(CompartilhadoTest, AnAppendAfterTheFileWasClosedGoesAtTheEndOthersLeft) {
    struct TCaso {
        const char* Nome;
        bool Apagado; // an outside program deleted the file (else this program closed it)
    };
    for (const TCaso& Caso : {TCaso{"closed", false}, TCaso{"deleted and made again", true}}) {
        SCOPED_TRACE(Caso.Nome);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        CriaComCodigos(3, [](int R) { return R; });
        TDararix D(nullptr);
        Declara32(D, Dados());
        D.Abre();
        PoeRegistro(D, 3);
        D.Adiciona(); // 4 records as this program counts them
        ASSERT_EQ(D.Erro(), 0);
        if (Caso.Apagado) {
            ASSERT_TRUE(fs::remove(Dados()));
            PoeRegistro(D, 99);
            D.Adiciona(); // finds the name gone: fails, and the file is closed
            EXPECT_NE(D.Erro(), 0);
            D.SetErro(0);
        } else {
            D.Fecha();
        }
        EXPECT_FALSE(D.Aberto());
        for (std::int32_t C = 10; C < 16; ++C)
            AcrescentaNoutroPrograma(C);
        PoeRegistro(D, 4);
        D.Adiciona();
        EXPECT_EQ(D.Erro(), 0);
        D.Fecha();
        const std::vector<std::int32_t> Esperado = Caso.Apagado ? std::vector<std::int32_t>{10, 11, 12, 13, 14, 15, 4}
                                                                : std::vector<std::int32_t>{0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 4};
        EXPECT_EQ(Codigos(), Esperado);
    }
}

// A program outside the suite replaces the data file 40 times while one of the suite appends
// 6,000 records: a copy of it renamed over it, or the file deleted and written again. Every
// append that returned success outside a replacement's time (from the replacer's read of the
// file to its file being in place) is in the file that has the name at the end: the appends
// after a replacement go to the new file, not to the one that lost its name.
TEST_F(CompartilhadoTest, AnAppenderBesideOutsideReplacementsLosesNoAppendThatSucceeded) {
    constexpr int Total = 6000, Trocas = 40;
    CriaComCodigos(0, {});
    const std::string Nome = Dados();
    TAnexo* Anexos = Compartilhada<TAnexo>(Total);
    auto* Trocado = Compartilhada<std::atomic<std::int64_t>>(2 * Trocas); // each one's start and end
    auto* Feitos = Compartilhada<std::atomic<int>>(1);
    ASSERT_TRUE(Anexos && Trocado && Feitos);
    EmProcessos(2, [&](int K) {
        if (K == 1) { // the program outside the suite, with plain system calls
            for (int T = 0; T < Trocas; ++T) {
                // Some appends begin after the last replacement's end, however late a loaded
                // machine ran this program: at least 10 more must end before the next one.
                const int Depois = Feitos->load() + 10;
                while (Feitos->load() < std::max((T + 1) * Total / (Trocas + 1), Depois))
                    if (Feitos->load() >= Total)
                        return std::vector<std::int32_t>{};
                    else
                        std::this_thread::yield();
                Trocado[2 * T].store(Agora());
                std::string Conteudo;
                {
                    const int In = ::open(Nome.c_str(), O_RDONLY | O_CLOEXEC);
                    char B[65536];
                    for (ssize_t N; In >= 0 && (N = ::read(In, B, sizeof B)) > 0;)
                        Conteudo.append(B, static_cast<std::size_t>(N));
                    if (In >= 0)
                        ::close(In);
                }
                // A copy renamed over the file, or the file deleted and its copy put back under
                // the name (linked in whole: a program writing in place into a file that the
                // suite writes at the same moment overwrites records whatever the suite does).
                // When the appender made the file again first, the copy is renamed over it.
                const bool Copia = T % 2 == 0;
                if (!Copia && ::unlink(Nome.c_str()) != 0)
                    ::_exit(3);
                const std::string Alvo = Nome + ".copia";
                const int Out = ::open(Alvo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (Out < 0 || ::write(Out, Conteudo.data(), Conteudo.size()) != static_cast<ssize_t>(Conteudo.size()))
                    ::_exit(4);
                ::close(Out);
                if (!Copia && ::link(Alvo.c_str(), Nome.c_str()) == 0)
                    ::unlink(Alvo.c_str());
                else if (::rename(Alvo.c_str(), Nome.c_str()) != 0)
                    ::_exit(5);
                Trocado[2 * T + 1].store(Agora());
            }
            return std::vector<std::int32_t>{};
        }
        TDararix D(nullptr);
        Declara32(D, Nome);
        D.Abre();
        for (int I = 0; I < Total; ++I) {
            TAnexo& A = Anexos[I];
            A.Inicio.store(Agora());
            PoeRegistro(D, I);
            D.Adiciona();
            A.Fim.store(Agora());
            A.Feito.store(D.Erro() == 0);
            D.SetErro(0);
            Feitos->fetch_add(1);
        }
        D.Fecha();
        return std::vector<std::int32_t>{};
    });
    const std::vector<std::int32_t> Todos = CodigosDoArquivo(Nome);
    const std::set<std::int32_t> Presentes(Todos.begin(), Todos.end());
    EXPECT_EQ(Presentes.size(), Todos.size()) << "a record written twice";
    int Fora = 0, Feitos_ = 0;
    std::vector<int> Perdidos;
    for (int I = 0; I < Total; ++I) {
        const TAnexo& A = Anexos[I];
        if (!A.Feito.load())
            continue;
        ++Feitos_;
        bool Durante = false;
        for (int T = 0; T < Trocas; ++T)
            Durante = Durante || (A.Fim.load() >= Trocado[2 * T].load() && A.Inicio.load() <= Trocado[2 * T + 1].load());
        if (Durante)
            continue;
        ++Fora;
        if (!Presentes.count(I))
            Perdidos.push_back(I);
    }
    int Feitas = 0; // the replacements made (the appender may have ended before the last ones)
    for (int T = 0; T < Trocas; ++T)
        Feitas += Trocado[2 * T + 1].load() != 0;
    EXPECT_GT(Feitas, 0);
    // Of the 10 appends each replacement waited for after the one before it, at most the one
    // under way at that replacement's end began inside it.
    EXPECT_GE(Fora, 9 * (Feitas - 1)) << Feitos_ << " appends succeeded";
    EXPECT_TRUE(Perdidos.empty()) << Perdidos.size() << " of " << Fora << " appends that succeeded outside the replacements are missing, the first "
                                  << Perdidos.front();
    ::munmap(Anexos, sizeof(TAnexo) * Total);
    ::munmap(Trocado, sizeof(std::atomic<std::int64_t>) * 2 * Trocas);
    ::munmap(Feitos, sizeof(std::atomic<int>));
}

// A program that forks while two other threads of it append (each opening and closing its
// file every time): every child opens a database of its own and writes to it. No child may
// find a lock of the library held by a thread the fork left behind: each one ends by itself (a
// child that hangs dies by its alarm and fails the test). 5 runs of 100 forks.
TEST_F(CompartilhadoTest, ChildrenForkedWhileAThreadAppendsOpenTheirDatabases) {
    constexpr int Corridas = 5, Forks = 100;
    for (int Corrida = 0; Corrida < Corridas; ++Corrida) {
        SCOPED_TRACE("run " + std::to_string(Corrida));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        CriaComCodigos(0, {});
        std::atomic<bool> Para{false};
        std::atomic<int> Anexados{0};
        const auto Anexa = [&](const std::string& Nome) {
            TDararix D(nullptr);
            Declara32(D, Nome);
            while (!Para.load()) {
                D.Abre();
                PoeRegistro(D, Anexados.load());
                D.Adiciona();
                D.Fecha();
                Anexados.fetch_add(D.Erro() == 0);
            }
        };
        std::thread Escritores[] = {std::thread(Anexa, Dados()), std::thread(Anexa, Path("outro.dat"))};
        int Presos = 0, Falhos = 0;
        for (int F = 0; F < Forks; ++F) {
            const pid_t Filho = ZentTest::ForkWithHangAlarm(20);
            ASSERT_GE(Filho, 0);
            if (Filho == 0) {
                TDararix C(nullptr);
                Declara32(C, Path("filho" + std::to_string(F) + ".dat"));
                C.Abre();
                PoeRegistro(C, F);
                C.Adiciona();
                const bool Ok = C.Erro() == 0 && C.Registros == 1;
                C.Fecha();
                ::_exit(Ok ? 0 : 2);
            }
            int Status = 0;
            ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
            if (ZentTest::HungInSanitizerRuntime(Status)) {
                std::cerr << "fork " << F << ": the child hung in the sanitizer's runtime (its allocator's lock)\n";
                continue;
            }
            Presos += WIFSIGNALED(Status) && WTERMSIG(Status) == SIGALRM;
            Falhos += !WIFEXITED(Status) || WEXITSTATUS(Status) != 0;
        }
        Para.store(true);
        for (std::thread& E : Escritores)
            E.join();
        EXPECT_EQ(Presos, 0) << "children that hung";
        EXPECT_EQ(Falhos, 0) << "children that failed";
        EXPECT_GT(Anexados.load(), 0);
    }
}

// A program that forks (without exec) goes on writing through the database it had in both
// processes: the child's appends take a turn of the child's own, so parent and child never
// write at the same place, and every record of each is kept, in its order.
TEST_F(CompartilhadoTest, AForkedChildWritingThroughTheInheritedDatabaseTakesATurnOfItsOwn) {
    constexpr int Cada = 3000;
    CriaComCodigos(0, {});
    TDararix D(nullptr);
    Declara32(D, Dados());
    D.Abre();
    PoeRegistro(D, 0);
    D.Adiciona(); // the turn is kept when the fork comes
    ASSERT_EQ(D.Erro(), 0);
    const pid_t Filho = ::fork();
    ASSERT_GE(Filho, 0);
    const std::int32_t Base = Filho == 0 ? 200000 : 100000;
    for (int I = 0; I < Cada; ++I) {
        PoeRegistro(D, Base + I);
        D.Adiciona();
        if (D.Erro() != 0) {
            if (Filho == 0)
                ::_exit(2);
            FAIL() << "append " << I << ": error " << D.Erro();
        }
    }
    if (Filho == 0)
        ::_exit(0);
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "child status " << Status;
    D.Fecha();
    const std::vector<std::int32_t> Todos = Codigos();
    ASSERT_EQ(Todos.size(), static_cast<std::size_t>(2 * Cada + 1));
    for (const std::int32_t B : {100000, 200000}) {
        std::vector<std::int32_t> Seus;
        std::copy_if(Todos.begin(), Todos.end(), std::back_inserter(Seus), [&](std::int32_t C) { return C / 100000 == B / 100000; });
        ASSERT_EQ(Seus.size(), static_cast<std::size_t>(Cada)) << "the records of " << B;
        for (int I = 0; I < Cada; ++I)
            ASSERT_EQ(Seus[static_cast<std::size_t>(I)], B + I);
    }
}

// A fork in the middle of a turn: the turn is the parent's, and the child's writes in it are
// refused with the write's error; once the child gives it back, its next append takes a turn
// of its own and is kept.
TEST_F(CompartilhadoTest, AForkedChildCannotWriteInItsParentsTurn) {
    CriaComCodigos(2, [](int R) { return R; });
    TDararix D(nullptr);
    Declara32(D, Dados());
    D.Abre();
    int Canal[2];
    ASSERT_EQ(::pipe(Canal), 0);
    pid_t Filho = -1;
    {
        const TVezDeEscrever Vez(D);
        ASSERT_TRUE(Vez);
        Filho = ::fork();
        ASSERT_GE(Filho, 0);
        if (Filho == 0) {
            ::alarm(100);
            PoeRegistro(D, 7);
            D.Adiciona();
            char R = D.Erro() == ErroGravar ? 'r' : 'w';
            D.SetErro(0);
            D.Posicao = 0;
            D.Le();
            PoeRegistro(D, 70);
            D.Grava(); // in place, in the parent's turn
            R = R == 'r' && D.Erro() == ErroGravar ? 'r' : 'w';
            [[maybe_unused]] const auto W = ::write(Canal[1], &R, 1);
        }
        if (Filho != 0) {
            char R = 0;
            ASSERT_EQ(::read(Canal[0], &R, 1), 1);
            EXPECT_EQ(R, 'r') << "the child wrote in its parent's turn";
            PoeRegistro(D, 8);
            D.Adiciona();
            EXPECT_EQ(D.Erro(), 0);
        }
    }
    if (Filho == 0) {
        D.SetErro(0);
        PoeRegistro(D, 9);
        D.Adiciona();
        ::_exit(D.Erro() == 0 ? 0 : 2);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "child status " << Status;
    ::close(Canal[0]);
    ::close(Canal[1]);
    D.Fecha();
    EXPECT_EQ(Codigos(), (std::vector<std::int32_t>{0, 1, 8, 9}));
}

// A program killed while its forked child still lives (and never uses the file): the turn is
// free at once for every other program, not only when the child ends, whatever the turn's
// state at the fork: held, kept, given back before it, or never taken before it (the parent's
// takes after the fork must not lock a description the child shares).
TEST_F(CompartilhadoTest, AWriterKilledWhileItsForkedChildLivesHoldsNoTurn) {
    enum class TAntes { Usada, Guardada, Devolvida, NuncaTomada };
    const struct {
        const char* Caso;
        TAntes Antes;
    } Casos[] = {
        {"a turn in use", TAntes::Usada},
        {"a kept turn", TAntes::Guardada},
        {"a turn given back before the fork, kept again after it", TAntes::Devolvida},
        {"a file never written before the fork, written after it", TAntes::NuncaTomada},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Caso);
        CriaComCodigos(1, [](int R) { return R; });
        int Pronto[2], Fim[2], Vivo[2];
        ASSERT_EQ(::pipe(Pronto), 0);
        ASSERT_EQ(::pipe(Fim), 0);
        ASSERT_EQ(::pipe(Vivo), 0);
        const pid_t Escritor = ::fork();
        ASSERT_GE(Escritor, 0);
        if (Escritor == 0) {
            ::alarm(100);
            ::close(Pronto[0]);
            ::close(Fim[1]);
            TDararix D(nullptr);
            Declara32(D, Dados());
            D.Abre();
            std::optional<TVezDeEscrever> Vez;
            if (Caso.Antes != TAntes::NuncaTomada) {
                PoeRegistro(D, 1);
                D.Adiciona(); // the kept turn
            }
            if (Caso.Antes == TAntes::Usada)
                Vez.emplace(D);
            if (Caso.Antes == TAntes::Devolvida) {
                // The worker gives the kept turn back a beat after its last use.
                const int H = FileOpen(Dados(), fmOpenReadWrite | fmShareDenyNone);
                const bool Livre = ZentTest::WaitUntil([&] {
                    if (FileTryLockWriters(H) != TWritersTry::Taken)
                        return false;
                    FileUnlockWriters(H);
                    return true;
                }, std::chrono::seconds(30));
                FileClose(H);
                if (!Livre)
                    ::_exit(3);
            }
            const pid_t Neto = ::fork();
            if (Neto == 0) { // lives until the test is done, the file untouched
                ::close(Pronto[1]);
                // Running here, the child has made its own descriptions of the turns.
                [[maybe_unused]] const auto V = ::write(Vivo[1], "v", 1);
                char C = 0;
                [[maybe_unused]] const auto R = ::read(Fim[0], &C, 1);
                ::_exit(0);
            }
            // Its pid goes out once the child runs: the parent is killed after the fork
            // handlers of both sides have run, as a program killed later than at once is.
            char C = 0;
            [[maybe_unused]] const auto V = ::read(Vivo[0], &C, 1);
            if (Caso.Antes == TAntes::Devolvida || Caso.Antes == TAntes::NuncaTomada) {
                PoeRegistro(D, 2);
                D.Adiciona(); // a turn taken after the fork, kept when the kill comes
                if (D.Erro() != 0)
                    ::_exit(4);
            }
            [[maybe_unused]] const auto W = ::write(Pronto[1], &Neto, sizeof Neto);
            for (;;)
                ::pause(); // killed here, the turn held or kept
        }
        ::close(Pronto[1]);
        ::close(Fim[0]);
        ::close(Vivo[0]);
        ::close(Vivo[1]);
        pid_t Neto = -1;
        ASSERT_EQ(::read(Pronto[0], &Neto, sizeof Neto), static_cast<ssize_t>(sizeof Neto));
        ::close(Pronto[0]);
        ASSERT_EQ(::kill(Escritor, SIGKILL), 0);
        int Status = 0;
        ASSERT_EQ(::waitpid(Escritor, &Status, 0), Escritor);
        ASSERT_EQ(::kill(Neto, 0), 0) << "the child lives on";
        // Asked once, without waiting: the turn is free now.
        const int H = FileOpen(Dados(), fmOpenReadWrite | fmShareDenyNone);
        ASSERT_GE(H, 0);
        EXPECT_EQ(FileTryLockWriters(H), TWritersTry::Taken) << "the turn stayed with the child";
        FileClose(H);
        ::close(Fim[1]); // the grandchild ends; it is the killed writer's, reaped by init
    }
}

} // namespace
