// Looking a code up by its code array (achacampogenerico, achaultcampogenerico): the sorted
// copy beside the unsorted array must give what a scan of the records gives, from any start,
// both ways, across writes, inserts, deletes and appends of this program and of others.
#include "tests/data/db/DbFixture.h"

#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every database declared by this fixture uses codigos.lbx in the fixture's directory.
class BuscaCodigoTest : public DbTest {
protected:
    // The field table is built by FazLista first, and only then is COD named as the code field.
    // EmMemoria chooses between codes kept in memory and an index file.
    void Declara(TDararix& D, const char* Tipo, bool EmMemoria) {
        D.SetNome(Path("codigos.lbx"));
        TStringList L;
        L.Add(std::string("COD:") + Tipo + ";");
        L.Add("NOME:STRING;[10]");
        D.SetVariaveis(L);
        D.FazLista();
        TStringList C;
        C.Add("COD");
        D.Setcampocodigos(C);
        D.manterindiceporcodigo = true;
        D.CodigosEmMemoria = EmMemoria;
    }
};

// The key in the field's stored form: as many bytes as the field has.
int Acha(TDararix& D, int Inicio, std::int32_t Codigo, int Passo, int Tipo = 0) {
    // A positive Passo searches forward from Inicio with achacampogenerico, and any other value
    // searches backward with achaultcampogenerico. Codigo is passed by address, and Tipo is passed
    // through unchanged.
    return Passo > 0 ? D.achacampogenerico(Inicio, "COD", Tipo, &Codigo) : D.achaultcampogenerico(Inicio, "COD", Tipo, &Codigo);
}

// Gives the reference answer by scanning the model. Forward, a negative start begins at 0 and a
// start past the end finds nothing. Backward, a start below 0 or at or past N begins at the last
// record; for example, N = 5 and Inicio = −3 scans 4, 3, 2, 1, 0.
int Esperado(const std::vector<std::int32_t>& Modelo, int Inicio, std::int32_t Codigo, int Passo) {
    const int N = static_cast<int>(Modelo.size());
    if (Passo > 0) {
        for (int R = std::max(Inicio, 0); R < N; ++R)
            if (Modelo[static_cast<std::size_t>(R)] == Codigo)
                return R;
        return -1;
    }
    for (int R = Inicio < 0 || Inicio >= N ? N - 1 : Inicio; R >= 0; --R)
        if (Modelo[static_cast<std::size_t>(R)] == Codigo)
            return R;
    return -1;
}

TEST_F(BuscaCodigoTest, LookupsAgreeWithAScanAcrossChanges) {
    const struct {
        const char* Tipo;
        int Menor, Maior; // the codes drawn: few, so that most are there many times
    } Tipos[] = {{"LONGINT", -20, 20}, {"INTEGER", -15, 15}, {"WORD", 0, 25}, {"BYTE", 0, 12}, {"SMALLINT", -9, 9}};
    for (const auto& T : Tipos)
        for (const bool EmMemoria : {false, true}) {
            SCOPED_TRACE(std::string(T.Tipo) + (EmMemoria ? ", codes in memory" : ", index file"));
            // Each type and storage combination starts with no data or index file left over from
            // the previous one.
            std::filesystem::remove_all(Dir);
            std::filesystem::create_directories(Dir);
            // The seed differs for each combination and repeats from run to run. For example,
            // LONGINT with codes in memory gives 20 × 7 + 1 = 141.
            std::mt19937 G(static_cast<unsigned>(T.Maior * 7 + EmMemoria));
            // Draws from Menor to Maior inclusive; for BYTE, G() % 13 gives 0..12.
            const auto Sorteia = [&] { return T.Menor + static_cast<int>(G() % static_cast<unsigned>(T.Maior - T.Menor + 1)); };
            TDararix D(nullptr);
            Declara(D, T.Tipo, EmMemoria);
            D.Abre();
            std::vector<std::int32_t> Modelo;
            const auto Poe = [&](int R, std::int32_t C) {
                D.Posicao = R;
                D.gravacampointeiro("COD", C);
                D.gravacampo("NOME", "n" + std::to_string(C));
                D.Grava();
                ASSERT_EQ(D.Erro(), 0);
            };
            for (int R = 0; R < 300; ++R) {
                Modelo.push_back(Sorteia());
                Poe(R, Modelo.back());
            }
            for (int Passo = 0; Passo < 400; ++Passo) {
                const int N = static_cast<int>(Modelo.size());
                // Values 0–5 are lookups, 6 a change in place, 7 an append, 8 an insert and 9 a
                // delete. When there are no records, 6, 8 and 9 do nothing.
                const unsigned Acao = G() % 10;
                if (Acao < 6) {
                    // Starts run from −10 to N + 9, so starts before and past both ends are tried.
                    const int Inicio = static_cast<int>(G() % static_cast<unsigned>(N + 20)) - 10;
                    // Maior + 1 is never drawn, so the expected answer for it is −1.
                    const std::int32_t C = G() % 8 == 0 ? T.Maior + 1 : Sorteia(); // now and then one that is nowhere
                    const int Sentido = Acao % 2 == 0 ? 1 : -1;
                    // Tipo is drawn as 0 or 1, and both values must give the scan's answer.
                    ASSERT_EQ(Acha(D, Inicio, C, Sentido, static_cast<int>(G() % 2)), Esperado(Modelo, Inicio, C, Sentido))
                        << "step " << Passo << ": code " << C << " from " << Inicio << (Sentido > 0 ? " on" : " back");
                } else if (Acao == 6 && N > 0) { // a code changed in place
                    const int R = static_cast<int>(G() % static_cast<unsigned>(N));
                    D.Posicao = R;
                    D.Le();
                    Modelo[static_cast<std::size_t>(R)] = Sorteia();
                    Poe(R, Modelo[static_cast<std::size_t>(R)]);
                } else if (Acao == 7) {
                    Modelo.push_back(Sorteia());
                    Poe(N, Modelo.back());
                } else if (Acao == 8 && N > 0) {
                    const int R = static_cast<int>(G() % static_cast<unsigned>(N));
                    D.Posicao = R;
                    // Insere opens a record at R and moves the later ones up, as the model's
                    // insert does. Poe then fills the new record.
                    D.Insere();
                    ASSERT_EQ(D.Erro(), 0);
                    Modelo.insert(Modelo.begin() + R, Sorteia());
                    Poe(R, Modelo[static_cast<std::size_t>(R)]);
                } else if (N > 0) {
                    const int R = static_cast<int>(G() % static_cast<unsigned>(N));
                    D.Posicao = R;
                    // After Apaga, every record past R answers one number lower, as in the model.
                    D.Apaga();
                    ASSERT_EQ(D.Erro(), 0);
                    Modelo.erase(Modelo.begin() + R);
                }
            }
        }
}

// Another program appends a record, changes a code in place (the file keeps its size) and
// puts a compacted file in the data file's place: each time the next lookup of this one sees
// the file as it is now.
TEST_F(BuscaCodigoTest, ALookupSeesWhatAnotherProgramWrote) {
    for (const bool EmMemoria : {false, true}) {
        SCOPED_TRACE(EmMemoria ? "codes in memory" : "index file");
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        TDararix D(nullptr);
        Declara(D, "LONGINT", EmMemoria);
        D.Abre();
        for (int R = 0; R < 1000; ++R) {
            D.Posicao = R;
            D.gravacampointeiro("COD", R);
            D.Grava();
        }
        const auto Outro = [&](const std::function<void(TDararix&)>& Faz) {
            // The forked child acts as another program, with its own database on the same file and
            // always using the index file.
            const pid_t Filho = ::fork();
            if (Filho == 0) {
                ::alarm(60);
                TDararix E(nullptr);
                Declara(E, "LONGINT", false);
                E.Abre();
                Faz(E);
                ::_exit(E.Erro() == 0 ? 0 : 1);
            }
            int Status = 0;
            ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
            // The child exits with 0 only when its database reports no error, so any failure there
            // fails the test.
            ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        };
        // Code R is stored at record R, for R = 0..999.
        EXPECT_EQ(Acha(D, 0, 500, 1), 500);
        EXPECT_EQ(Acha(D, 0, 5000, 1), -1);
        Outro([](TDararix& E) {
            E.gravacampointeiro("COD", 5000);
            E.Adiciona();
        });
        // The child's append became record 1000.
        EXPECT_EQ(Acha(D, 0, 5000, 1), 1000) << "an appended record";
        EXPECT_EQ(Acha(D, -1, 5000, -1), 1000);
        Outro([](TDararix& E) {
            E.Posicao = 10;
            E.Le();
            E.gravacampointeiro("COD", 7777);
            E.Grava();
        });
        EXPECT_EQ(Acha(D, 0, 7777, 1), 10) << "a code changed in place";
        EXPECT_EQ(Acha(D, 0, 10, 1), -1);
        // This program's own write in between.
        D.Posicao = 20;
        D.Le();
        D.gravacampointeiro("COD", 6000);
        D.Grava();
        EXPECT_EQ(Acha(D, 0, 6000, 1), 20);
        EXPECT_EQ(Acha(D, 0, 20, 1), -1);
        Outro([](TDararix& E) {
            E.Posicao = 0;
            E.Le();
            E.gravacampointeiro("COD", -100);
            E.Grava();
            E.m100_compacta(0);
        });
        // The expectations show record 0 gone after compaction: code 500 now answers 499 and 5000
        // answers 999.
        EXPECT_EQ(Acha(D, 0, 500, 1), 499) << "the compacted file, one record fewer before it";
        EXPECT_EQ(Acha(D, 0, 5000, 1), 999);
        EXPECT_EQ(Acha(D, 0, -100, 1), -1);
    }
}

} // namespace
