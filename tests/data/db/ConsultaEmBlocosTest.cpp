// Queries that read the data file in blocks: records at the ends of blocks, a file whose last
// record is cut short, records another program appended before the query, a file another
// program cuts or rewrites during the query, and what a write of this database during the
// query and a read after it see. The other program is python3 writing the file's bytes.
#include "tests/data/db/DbFixture.h"

#include "data/db/DararixBloco.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records of 37 bytes (COD 4, NOME 31, QTD 2) behind an LB7 header of an odd size: no block
// read of whole records ends on a page of the file.
constexpr int TamRegistro = 37;
const int PorBloco = TBlocoDeLeitura::RegistrosPorLeitura(TamRegistro);

class ConsultaEmBlocosTest : public DbTest {
protected:
    std::string Dados() const { return Path("q.lbx"); }

    static void Declara(TDararix& D, const std::string& Nome) {
        DbTest::Declara(D, Nome, {"COD:LONGINT;", "NOME:STRING;[30]", "QTD:SMALLINT;"});
    }

    // Python's text of the record of code C: COD = C, NOME = "N<C>", QTD = C mod 7.
    static std::string RegistroPython() {
        return "import os, struct, sys\n"
               "def rec(c):\n"
               "    n = b'N%d' % c\n"
               "    return struct.pack('<i', c) + bytes([len(n)]) + n.ljust(30, b'\\0') + struct.pack('<h', c % 7)\n";
    }

    void Python(const std::string& Corpo) {
        std::string Saida;
        ASSERT_EQ(RunPython(RegistroPython() + "path = " + Literal(Dados()) + "\n" + Corpo, Saida), 0) << Saida;
    }

    static std::string Literal(const std::string& S) {
        std::string L = "'";
        for (char C : S)
            L += C == '\'' || C == '\\' ? std::string("\\") + C : std::string(1, C);
        return L + "'";
    }

    // The data file made by this database (its header) with records 0 .. N-1 written by the
    // other program; HeaderSize of it.
    int Cria(int N) {
        TDararix D(nullptr);
        Declara(D, Dados());
        D.Abre();
        const int Cabecalho = D.HeaderSize;
        D.Fecha();
        Python("with open(path, 'ab') as f:\n    f.write(b''.join(rec(c) for c in range(" + std::to_string(N) + ")))\n");
        return Cabecalho;
    }

    static std::vector<int> Hits(TDararix& D) {
        std::vector<int> V;
        for (int I = 0; I < D.Achados; ++I)
            V.push_back(D.query_le(I));
        return V;
    }

    static void SQL(TDararix& D, std::initializer_list<const char*> Linhas) {
        TStringList L;
        for (const char* Linha : Linhas)
            L.Add(Linha);
        D.SetSQL(L);
    }

    // The records among Rs (in their order) that pass Teste.
    static std::vector<int> Que(const std::vector<int>& Rs, const std::function<bool(int)>& Teste) {
        std::vector<int> V;
        std::copy_if(Rs.begin(), Rs.end(), std::back_inserter(V), Teste);
        return V;
    }
    static std::vector<int> Ate(int N) {
        std::vector<int> V(static_cast<std::size_t>(N));
        for (int I = 0; I < N; ++I)
            V[static_cast<std::size_t>(I)] = I;
        return V;
    }
};

struct TForma {
    const char* Nome;
    std::function<void(TDararix&)> Roda;
};

const TForma Formas[] = {
    {"fazquery", [](TDararix& D) { D.fazquery(); }},
    {"fazquery2", [](TDararix& D) { D.fazquery2(); }},
};

const TForma FormasSobreAchados[] = {
    {"FazQuerysobreQuery", [](TDararix& D) { D.FazQuerysobreQuery(); }},
    {"fazquerySobreQuery2", [](TDararix& D) { D.fazquerySobreQuery2(); }},
};

struct TFiltro {
    std::initializer_list<const char*> Linhas;
    std::function<bool(int)> Passa;
};

const TFiltro Filtros[] = {
    {{"COD = 1770"}, [](int R) { return R == 1770; }},
    {{"COD > 1769", "COD < 1773"}, [](int R) { return R > 1769 && R < 1773; }},
    {{"QTD = 3"}, [](int R) { return R % 7 == 3; }},
    {{"COD > -1"}, [](int) { return true; }},
    {{"NOME = N5314"}, [](int R) { return R == 5314; }},
};

// Every record is found whole and in its place, whichever block it lies in, at either end of
// one, or in the last, short one; over all records and over hit lists of every shape.
TEST_F(ConsultaEmBlocosTest, RecordsAtTheEndsOfBlocksAreFoundWhole) {
    ASSERT_EQ(PorBloco, 65536 / TamRegistro) << "the filters below aim at the ends of the first blocks";
    const int N = 3 * PorBloco + 5;
    Cria(N);
    TDararix D(nullptr);
    Declara(D, Dados());
    D.Abre();
    ASSERT_EQ(D.Registros, N);
    for (const TForma& F : Formas)
        for (const TFiltro& Q : Filtros) {
            SCOPED_TRACE(std::string(F.Nome) + " " + *Q.Linhas.begin());
            SQL(D, Q.Linhas);
            F.Roda(D);
            EXPECT_EQ(Hits(D), Que(Ate(N), Q.Passa));
            EXPECT_EQ(D.Erro(), 0);
        }
    std::mt19937 Sorte(65);
    std::vector<int> Embaralhada = Ate(N);
    std::shuffle(Embaralhada.begin(), Embaralhada.end(), Sorte);
    std::vector<int> Espalhada, Repetida, Descendo = Ate(N);
    std::reverse(Descendo.begin(), Descendo.end());
    for (int R = 3; R < N; R += 313)
        Espalhada.push_back(R);
    for (int R = PorBloco - 3; R < PorBloco + 3; ++R)
        Repetida.insert(Repetida.end(), {R, R, R + 1});
    const std::pair<const char*, std::vector<int>> Listas[] = {
        {"ascending", Ate(N)}, {"descending", Descendo}, {"shuffled", Embaralhada},
        {"sparse", Espalhada}, {"repeated", Repetida}, {"one", {PorBloco}},
    };
    for (const TForma& F : FormasSobreAchados)
        for (const auto& [Nome, Lista] : Listas)
            for (const TFiltro& Q : Filtros) {
                SCOPED_TRACE(std::string(F.Nome) + " " + Nome + " " + *Q.Linhas.begin());
                SQL(D, Q.Linhas);
                PoeHits(D, Lista);
                F.Roda(D);
                EXPECT_EQ(Hits(D), Que(Lista, Q.Passa));
            }
}

// A piece of a record at the file's end is no record; a last record another program cut
// short after this database counted it is no hit either, for a query, a walk or a search (the
// buffer then holds the record before it, which passes), and the failed read is reported.
TEST_F(ConsultaEmBlocosTest, ALastRecordCutShortIsNoRecord) {
    const int N = PorBloco + 10;
    const int Cabecalho = Cria(N);
    Python("with open(path, 'ab') as f:\n    f.write(rec(" + std::to_string(N) + ")[:20])\n");
    TDararix D(nullptr);
    Declara(D, Dados());
    D.Abre();
    ASSERT_EQ(D.Registros, N);
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        SQL(D, {"COD > -1"});
        F.Roda(D);
        EXPECT_EQ(Hits(D), Ate(N));
        EXPECT_EQ(D.Erro(), 0);
    }
    // Cut in the middle of record N - 1 behind the count's back.
    Python("os.truncate(path, " + std::to_string(Cabecalho + (N - 1) * TamRegistro + 11) + ")\n");
    ASSERT_EQ(D.Registros, N);
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        int Erros = 0;
        D.OnErro = [&](TObject*) { Erros += D.Erro() == ErroLer; };
        F.Roda(D);
        EXPECT_EQ(Hits(D), Ate(N - 1)) << "the cut record is no hit";
        EXPECT_EQ(D.Erro(), ErroLer);
        EXPECT_EQ(Erros, 1);
        D.OnErro = nullptr;
    }
    D.Posicao = N - 1;
    D.Primeiro();
    for (int R = 0; R < N - 2; ++R)
        D.Proximo();
    EXPECT_EQ(D.Posicao, N - 2);
    D.Proximo();
    EXPECT_EQ(D.Posicao, -1) << "the walk does not stop on the record that is not there";
    D.Posicao = N;
    D.Anterior();
    EXPECT_EQ(D.Posicao, N - 2);
    // Nor does a search from the cut record find the record before it, which the buffer holds.
    D.Posicao = N - 1;
    EXPECT_EQ(D.achacampo("COD", std::to_string(N - 2), 0), -1);
    const std::int32_t Chave = N - 2;
    D.Posicao = N - 2;
    D.Le();
    EXPECT_EQ(D.achacampogenerico(N - 1, "COD", 0, &Chave), -1);
    EXPECT_EQ(D.achacampogenerico(0, "COD", 0, &Chave), N - 2);
}

// Records another program appended: a query walks the records this database counted, as it
// always did, none of the others however the last block reaches into them; counted again, the
// database finds them all.
TEST_F(ConsultaEmBlocosTest, RecordsAnotherProgramAppendedBeforeTheQuery) {
    const int N = 2 * PorBloco - 7;
    Cria(N);
    TDararix D(nullptr);
    Declara(D, Dados());
    D.Abre();
    ASSERT_EQ(D.Registros, N);
    const int M = 40;
    Python("with open(path, 'ab') as f:\n    f.write(b''.join(rec(c) for c in range(" + std::to_string(N) + ", " +
           std::to_string(N + M) + ")) + rec(0)[:9])\n");
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        SQL(D, {"QTD = 2"});
        F.Roda(D);
        EXPECT_EQ(Hits(D), Que(Ate(N), [](int R) { return R % 7 == 2; }));
    }
    D.Reconta();
    ASSERT_EQ(D.Registros, N + M);
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        SQL(D, {"QTD = 2"});
        F.Roda(D);
        EXPECT_EQ(Hits(D), Que(Ate(N + M), [](int R) { return R % 7 == 2; }));
        SQL(D, {"COD > -1"});
        F.Roda(D);
        EXPECT_EQ(Hits(D), Ate(N + M));
        EXPECT_EQ(D.Erro(), 0);
    }
}

// Another program cuts the file while the query is at record K (it runs from the read event
// of K and is done before the query goes on). The query ends without a crash, with the
// failed reads reported, every passing record before the cut found, and no record found that
// the file no longer held when it was read: those after the cut are found only while they
// come from a block read before it, one block at most.
TEST_F(ConsultaEmBlocosTest, AFileCutByAnotherProgramDuringTheQuery) {
    const int N = 6 * PorBloco;
    const int K = PorBloco / 2, Corte = 100;
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        const int Cabecalho = Cria(N);
        TDararix D(nullptr);
        Declara(D, Dados());
        D.Abre();
        ASSERT_EQ(D.Registros, N);
        bool Cortado = false;
        D.OnDepoisLe = [&](TObject*, int& P) {
            if (P == K && !Cortado) {
                Cortado = true;
                Python("os.truncate(path, " + std::to_string(Cabecalho + Corte * TamRegistro + 5) + ")\n");
            }
        };
        SQL(D, {"COD > -1"});
        F.Roda(D);
        ASSERT_TRUE(Cortado);
        const std::vector<int> H = Hits(D);
        ASSERT_GE(H.size(), static_cast<std::size_t>(K + 1));
        EXPECT_EQ(std::vector<int>(H.begin(), H.begin() + K + 1), Ate(K + 1)) << "the records read before the cut";
        EXPECT_EQ(H, Ate(static_cast<int>(H.size()))) << "each once, in order";
        EXPECT_LE(H.size(), static_cast<std::size_t>(K + PorBloco)) << "nothing beyond the block the cut came in";
        EXPECT_EQ(D.Erro(), ErroLer);
        D.Fecha();
        std::filesystem::remove(Dados());
    }
}

// Another program rewrites two records in place while the query is at record K: the one next
// to K is seen as it was or as it is now, whole either way; the one several blocks on, read
// after the rewrite, as it is now.
TEST_F(ConsultaEmBlocosTest, RecordsRewrittenDuringTheQueryAreSeenOldOrNewWhole) {
    const int N = 5 * PorBloco;
    const int K = 10, Perto = K + 1, Longe = K + 3 * PorBloco;
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        const int Cabecalho = Cria(N);
        TDararix D(nullptr);
        Declara(D, Dados());
        D.Abre();
        bool Feito = false;
        D.OnDepoisLe = [&](TObject*, int& P) {
            if (P == K && !Feito) {
                Feito = true;
                std::string S = "with open(path, 'r+b') as f:\n";
                for (int R : {Perto, Longe})
                    S += "    f.seek(" + std::to_string(Cabecalho + R * TamRegistro) + ")\n    f.write(rec(" +
                         std::to_string(1000000 + R) + "))\n";
                Python(S);
            }
        };
        SQL(D, {"COD > 999999"});
        F.Roda(D);
        ASSERT_TRUE(Feito);
        const std::vector<int> Novos = Hits(D);
        EXPECT_TRUE(Novos == std::vector<int>{Longe} || Novos == (std::vector<int>{Perto, Longe})) << Novos.size();
        D.Fecha();
        std::filesystem::remove(Dados());
    }
}

// A record this database writes during its query (from the read event of K) is seen by the
// query as written: the write drops the block read before it.
TEST_F(ConsultaEmBlocosTest, AWriteOfThisDatabaseDuringTheQueryIsSeen) {
    const int N = 2 * PorBloco;
    const int K = 10;
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        std::filesystem::remove(Dados());
        Cria(N);
        TDararix D(nullptr);
        Declara(D, Dados());
        D.Abre();
        bool Feito = false;
        D.OnDepoisLe = [&](TObject*, int& P) {
            if (P != K || Feito)
                return;
            Feito = true;
            D.memostore();
            D.Posicao = K + 1;
            D.gravacampointeiro("COD", 2000000);
            D.Grava();
            D.Posicao = K;
            D.memorecall();
        };
        SQL(D, {"COD > 1999999"});
        F.Roda(D);
        EXPECT_EQ(Hits(D), std::vector<int>{K + 1});
        D.OnDepoisLe = nullptr;
        D.Fecha();
    }
}

// A handler that reads other records of this database during the query (every 100th record
// reads the one as far from the end) reads them, and the query still takes its own records.
TEST_F(ConsultaEmBlocosTest, AHandlerReadingOtherRecordsLeavesTheQueryItsRecords) {
    const int N = 3 * PorBloco;
    Cria(N);
    for (const TForma& F : Formas) {
        SCOPED_TRACE(F.Nome);
        TDararix D(nullptr);
        Declara(D, Dados());
        D.Abre();
        bool Dentro = false;
        int Lidos = 0;
        D.OnDepoisLe = [&](TObject*, int& P) {
            if (Dentro || P % 100 != 0)
                return;
            Dentro = true;
            const int Aqui = P;
            D.memostore();
            D.Posicao = N - 1 - Aqui;
            D.Le();
            Lidos += D.lecampointeiro("COD") == N - 1 - Aqui;
            D.Posicao = Aqui;
            D.memorecall();
            Dentro = false;
        };
        SQL(D, {"QTD = 3"});
        F.Roda(D);
        EXPECT_EQ(Hits(D), Que(Ate(N), [](int R) { return R % 7 == 3; }));
        EXPECT_EQ(Lidos, (N + 99) / 100);
    }
}

// Another program appends records and rewrites others' names in place all the while this
// one runs 40 queries, each after a recount: every query finds exactly the records of its
// filter among those counted, each once and in order, whatever the blocks met on the way
// (a block reaching into records appended since, a record rewritten under it).
TEST_F(ConsultaEmBlocosTest, QueriesWhileAnotherProgramAppendsAndRewrites) {
    Cria(PorBloco + 3);
    const std::string Pare = Path("pare");
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::alarm(100);
        TDararix Outro(nullptr);
        Declara(Outro, Dados());
        Outro.Abre();
        std::mt19937 Sorte(7);
        for (int Feitos = 0; Feitos < 200000 && !std::filesystem::exists(Pare); ++Feitos) {
            const int N = Outro.Registros;
            const int R = Feitos % 3 == 0 ? static_cast<int>(Sorte() % static_cast<unsigned>(N)) : N;
            Outro.Posicao = R;
            Outro.gravacampointeiro("COD", R);
            Outro.gravacampo("NOME", (R == N ? "N" : "M") + std::to_string(R));
            Outro.gravacampointeiro("QTD", R % 7);
            Outro.Grava();
            if (Outro.Erro() != 0)
                ::_exit(2);
        }
        ::_exit(0);
    }
    ASSERT_GT(Filho, 0);
    TDararix D(nullptr);
    Declara(D, Dados());
    D.Abre();
    int Antes = 0;
    for (int Vez = 0; Vez < 40; ++Vez) {
        D.Reconta();
        const int N = D.Registros;
        EXPECT_GE(N, Antes);
        Antes = N;
        SQL(D, {"QTD = 3"});
        Formas[Vez % 2].Roda(D);
        ASSERT_EQ(Hits(D), Que(Ate(N), [](int R) { return R % 7 == 3; })) << Formas[Vez % 2].Nome << " round " << Vez;
        EXPECT_EQ(D.Erro(), 0);
    }
    ZentTest::WriteFileBytes(Pare, "");
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    D.Reconta();
    EXPECT_GT(D.Registros, PorBloco + 3) << "the other program appended meanwhile";
}

// Le of one record outside a query reads the file when it is asked: a query's block is not
// served after the query, nor is a record read ahead across two reads.
TEST_F(ConsultaEmBlocosTest, LeOutsideAQueryReadsTheFileWhenAsked) {
    const int N = 50;
    const int Cabecalho = Cria(N);
    TDararix D(nullptr);
    Declara(D, Dados());
    D.Abre();
    SQL(D, {"COD > -1"});
    D.fazquery();
    ASSERT_EQ(D.Achados, N);
    const auto Reescreve = [&](int R, int Cod) {
        Python("with open(path, 'r+b') as f:\n    f.seek(" + std::to_string(Cabecalho + R * TamRegistro) +
               ")\n    f.write(rec(" + std::to_string(Cod) + "))\n");
    };
    Reescreve(5, 555);
    D.Posicao = 5;
    D.Le();
    EXPECT_EQ(D.lecampointeiro("COD"), 555);
    Reescreve(6, 666);
    D.Posicao = 6;
    D.Le();
    EXPECT_EQ(D.lecampointeiro("COD"), 666);
    Reescreve(6, 667);
    D.Le();
    EXPECT_EQ(D.lecampointeiro("COD"), 667);
    EXPECT_EQ(D.lecampo("NOME"), "N667");
}

} // namespace
