// The hit list's operations, the walk over records (first, last, next, previous, by hit, past
// the ends), the memory scan, union of queries, grouping with counts and the search event.
#include "tests/data/db/DbFixture.h"

#include <cstring>

namespace {

namespace fs = std::filesystem;

class AcertosTest : public DbTest {
protected:
    // Records 0 .. 7 with COD = 10 × r and NOME from Nomes.
    void Abre(TDararix& D, std::vector<std::string> Nomes = {"A", "A", "B", "C", "C", "C", "D", "E"}) {
        // Each record is written by setting Posicao, filling both fields and calling Grava, so
        // Registros must end equal to the number of names (8 by default).
        Declara(D, Path("n.lbx"), {"COD:LONGINT;", "NOME:STRING;[6]"});
        for (std::size_t R = 0; R < Nomes.size(); ++R) {
            D.Posicao = static_cast<int>(R);
            D.gravacampointeiro("COD", static_cast<std::int32_t>(R * 10));
            D.gravacampo("NOME", Nomes[R]);
            D.Grava();
        }
        ASSERT_EQ(D.Registros, static_cast<int>(Nomes.size()));
    }
    // Replaces the hit list with V in the given order: query_inicia sizes it, query_poe sets each
    // index and query_fim closes it with the same count.
    static void Achados(TDararix& D, std::initializer_list<std::int32_t> V) {
        D.query_inicia(static_cast<int>(V.size()));
        int I = 0;
        for (std::int32_t R : V)
            D.query_poe(I++, R);
        D.query_fim(static_cast<int>(V.size()));
    }
    // Reads back the hit list through query_le, one entry for each of the Achados hits.
    static std::vector<std::int32_t> Hits(TDararix& D) {
        std::vector<std::int32_t> V;
        for (int I = 0; I < D.Achados; ++I)
            V.push_back(D.query_le(I));
        return V;
    }
};

TEST_F(AcertosTest, WalkingOverRecords) {
    TDararix D(nullptr);
    Abre(D);
    struct TCaso {
        const char* Nome;
        int Antes;
        void (TDararix::*Passo)();
        int Depois;
    };
    // Each case sets Posicao to Antes, takes one step and expects Depois. For example, previous
    // from 20 lands on the last record (7), while next from 12 gives -1.
    const TCaso Casos[] = {
        {"first", 5, &TDararix::Primeiro, 0},
        {"last", 2, &TDararix::Ultimo, 7},
        {"next from the start", -1, &TDararix::Proximo, 0},
        {"next", 3, &TDararix::Proximo, 4},
        {"next past the end", 7, &TDararix::Proximo, -1},
        {"next from beyond the end", 12, &TDararix::Proximo, -1},
        {"previous", 3, &TDararix::Anterior, 2},
        {"previous past the start", 0, &TDararix::Anterior, -1},
        {"previous from beyond the end", 20, &TDararix::Anterior, 7},
        {"previous from none", -1, &TDararix::Anterior, -1},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        D.Posicao = C.Antes;
        (D.*C.Passo)();
        EXPECT_EQ(D.Posicao, C.Depois);
        // COD was written as 10 × record, so landing on record 4 must read 40; for -1 there is no
        // record to check.
        if (C.Depois >= 0)
            EXPECT_EQ(D.lecampointeiro("COD"), C.Depois * 10) << "the record is read";
    }
    // After the last one the walk ends at -1; first starts again from record 0.
    D.Posicao = 7;
    D.Proximo();
    D.Primeiro();
    EXPECT_EQ(D.Posicao, 0);
    // Primeiro sets Posicao without moving by hit, so Posind stays -1.
    EXPECT_EQ(D.Posind(), -1);
    // A cancel from the progress event ends the walk at -1.
    D.OnProcesso = [](TObject*, int Tipo, int Ps, int Mx, bool& Cancela) { Cancela = Tipo == 3 && Ps == 2 && Mx == 7; };
    // The handler cancels only on Tipo 3 with Ps 2 and Mx 7. The step from record 1 must report
    // that event for Posicao to end at -1 instead of 2.
    D.Posicao = 1;
    D.Proximo();
    EXPECT_EQ(D.Posicao, -1);
}

TEST_F(AcertosTest, MovingByHit) {
    TDararix D(nullptr);
    Abre(D);
    // Hit 0 is record 6, hit 1 is record 2 and hit 2 is record 4.
    Achados(D, {6, 2, 4});
    struct TCaso {
        int Hit;
        bool Lido;
        int Posicao;
    };
    // Hits 3 and -1 lie outside the three-entry list, so leind returns false and Posicao keeps the
    // 2 left by the previous case.
    for (const TCaso C : {TCaso{0, true, 6}, TCaso{2, true, 4}, TCaso{1, true, 2}, TCaso{3, false, 2}, TCaso{-1, false, 2}}) {
        SCOPED_TRACE(C.Hit);
        EXPECT_EQ(D.leind(C.Hit), C.Lido);
        EXPECT_EQ(D.Posicao, C.Posicao);
        if (C.Lido) {
            EXPECT_EQ(D.Posind(), C.Hit);
            EXPECT_EQ(D.lecampointeiro("COD"), C.Posicao * 10);
        }
    }
    // The setter moves Posicao only onto a hit that is there.
    for (const auto& [Valor, Posicao] : std::vector<std::pair<int, int>>{{1, 2}, {3, 2}, {-1, 2}, {0, 6}}) {
        // Posind takes any value, even 3 or -1, but Posicao changes only when the value names a
        // hit: 1 gives record 2 and 0 gives record 6.
        D.SetPosind(Valor);
        EXPECT_EQ(D.Posind(), Valor);
        EXPECT_EQ(D.Posicao, Posicao) << Valor;
    }
    // Maps record to hit and back: record 4 is hit 2, and record 5 is no hit, so the result is -1.
    EXPECT_EQ(D.leposind(4), 2);
    EXPECT_EQ(D.leposind(5), -1);
    // With true, hit 1 maps to record 2. With false, the number is returned unchanged. Hit 9 is
    // past the list, so the result is -1.
    EXPECT_EQ(D.posbanco(true, 1), 2);
    EXPECT_EQ(D.posbanco(false, 1), 1);
    EXPECT_EQ(D.posbanco(true, 9), -1);
    EXPECT_EQ(D.indbanco(true, 6), 0);
    EXPECT_EQ(D.indbanco(false, 6), 6);
    EXPECT_TRUE(D.procuraindice(2));
    EXPECT_FALSE(D.procuraindice(3));
    D.LimpaQuery();
    EXPECT_EQ(D.Achados, 0);
    EXPECT_EQ(D.posbanco(true, 1), 1) << "an empty list: the number itself";
    EXPECT_FALSE(D.leind(0));
    // With the list emptied there is no hit 0, so Posicao stays at 6.
    D.SetPosind(0);
    EXPECT_EQ(D.Posicao, 6) << "nothing to move to";
}

TEST_F(AcertosTest, MemoryScanAndLocalQueries) {
    TDararix D(nullptr);
    Abre(D);
    TIArqMem Lista;
    Lista.TamRegistro = 4;
    for (std::int32_t R : {5, 1, 3}) {
        // GaranteIndice(Total) grows the list by one entry, and the record number is copied into
        // that new 4-byte entry. The list ends as 5, 1, 3.
        Lista.GaranteIndice(Lista.Total);
        std::memcpy(Lista.PonteiroDe(Lista.Total - 1), &R, 4);
    }
    std::vector<int> Vistos;
    // The scan visits the list's records in list order, not sorted, and signals its end with
    // Posicao -1.
    for (D.PrimeiroMemoria(&Lista); D.Posicao != -1; D.ProximoMemoria(&Lista))
        Vistos.push_back(D.Posicao);
    EXPECT_EQ(Vistos, (std::vector<int>{5, 1, 3}));
    D.FaixaLigada = true;
    D.FaixaInicio = 5;
    Vistos.clear();
    // Without a list, the switched-on range runs from FaixaInicio 5 through the last record, 7.
    for (D.PrimeiroMemoria(nullptr); D.Posicao != -1; D.ProximoMemoria(nullptr))
        Vistos.push_back(D.Posicao);
    EXPECT_EQ(Vistos, (std::vector<int>{5, 6, 7}));
    D.FaixaLigada = false;

    D.fazquery(); // a query without text: every record
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The memory list becomes the hit list in its own order.
    D.FazQuerysobreQuerymemoria(Lista);
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{5, 1, 3}));
    D.FazQuerysobreQuery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{5, 1, 3})) << "over its own hits";
    // A cancel leaves the hits collected so far.
    D.OnProcesso = [](TObject*, int, int Ps, int Mx, bool& Cancela) { Cancela = Ps == 3 && Mx == 7; };
    // The cancel at Ps 3 of Mx 7 stops before record 3, so records 0 to 2 remain as hits.
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 1, 2}));
    D.OnProcesso = nullptr;
    // Union: the old hits, then each new one not there yet.
    Achados(D, {6, 1});
    // The query runs again over every record, and each result not already among 6 and 1 is
    // appended after them.
    D.AcrescentaQuery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{6, 1, 0, 2, 3, 4, 5, 7}));
    D.PorIndice = false;
    // With PorIndice off, the list's record numbers go into CamposVirtuais as texts rather than
    // into the hits.
    D.FazQuerysobreQuerymemoria(Lista);
    ASSERT_EQ(D.CamposVirtuais().Count(), 3);
    EXPECT_EQ(D.CamposVirtuais()[0], "5");
    EXPECT_EQ(D.CamposVirtuais()[2], "3");
    EXPECT_FALSE(D.temquery());
    TStringList O;
    O.Add("NOME");
    D.SetOrdenacao(O);
    EXPECT_TRUE(D.temquery());
}

TEST_F(AcertosTest, QueryOnAnEmptyFileOpensNothing) {
    TDararix D(nullptr);
    Declara(D, Path("vazio.dat"), {"COD:LONGINT;"});
    Achados(D, {3});
    // The earlier hit {3} is dropped, and since the declared file was never written, the query
    // leaves no file on disk.
    D.fazquery();
    EXPECT_EQ(D.Achados, 0);
    EXPECT_FALSE(fs::exists(Path("vazio.dat")));
}

TEST_F(AcertosTest, ListsCopiedSavedAndRestored) {
    TDararix D(nullptr);
    Abre(D);
    Achados(D, {7, 3});
    // The copy is owned by the caller. bkupindice saves {7, 3} so that restauraindice can bring it
    // back after the list is changed.
    std::unique_ptr<TIArqMem> Copia(D.CriaMemdoIndice());
    D.bkupindice(true);
    Achados(D, {1});
    // The copy's entries are appended to the current {1}.
    D.AcrescentaIndice(*Copia);
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1, 7, 3}));
    EXPECT_TRUE(D.procuraindicememoria(*Copia, 3));
    EXPECT_FALSE(D.procuraindicememoria(*Copia, 1));
    EXPECT_TRUE(D.restauraindice());
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{7, 3}));
    D.LimpaQuery();
    D.LeIndiceDe(*Copia);
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{7, 3}));
    TIArqMem Outra;
    D.CopiaIndicePara(Outra);
    EXPECT_EQ(Outra.Total, 2);

    D.gravaindice(Path("h.idx"));
    // The hits are saved as consecutive 4-byte integers in list order, 8 bytes for the two hits.
    EXPECT_EQ(Bytes(Path("h.idx")), std::string("\x07\0\0\0\x03\0\0\0", 8));
    D.LimpaQuery();
    D.leindice(Path("h.idx"));
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{7, 3}));
    D.leindice(Path("nao-ha.idx")); // no file: nothing changes
    EXPECT_EQ(D.Erro(), 0);
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{7, 3}));
    // Files that are no list of record numbers: error 3, the hits kept.
    const std::pair<const char*, std::string> Corrompidos[] = {
        {"three bytes", std::string("\x01\0\0", 3)},
        {"an entry and a half", std::string("\x01\0\0\0\x02\0", 6)},
        {"a negative record", std::string("\x01\0\0\0\xff\xff\xff\xff", 8)},
    };
    for (const auto& [Nome, Conteudo] : Corrompidos) {
        SCOPED_TRACE(Nome);
        Write(Path("ruim.idx"), Conteudo);
        // The error is reset before each file so that every case proves its own read error.
        D.SetErro(0);
        D.leindice(Path("ruim.idx"));
        EXPECT_EQ(D.Erro(), ErroLer);
        EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{7, 3}));
    }
}

TEST_F(AcertosTest, GroupsWithCounts) {
    TDararix D(nullptr);
    Abre(D, {"a", "A", "b"});
    TStringList O;
    O.Add("COD");
    O.Add("nome");
    // The field name "nome" is given in lower case.
    D.SetOrdenacao(O);
    Achados(D, {0, 1, 2});
    TIArqMem Contagens;
    // The test expects records 0 and 1 ("a" and "A") to form one group of 2 and record 2 a group
    // of 1. Each group is left as its last hit, and Contagens holds the counts as 4-byte entries.
    EXPECT_EQ(D.PreencheContagem(Contagens), 2);
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1, 2})) << "the last hit of each group";
    ASSERT_EQ(Contagens.Total, 2);
    EXPECT_EQ(std::string(static_cast<const char*>(Contagens.Memoria()), 8), std::string("\x02\0\0\0\x01\0\0\0", 8));
    D.LimpaQuery();
    EXPECT_EQ(D.PreencheContagem(Contagens), 0);
}

TEST_F(AcertosTest, SearchEvent) {
    TDararix D(nullptr);
    Abre(D);
    EXPECT_FALSE(D.Pesquisa(nullptr, 1)) << "no handler";
    D.Posicao = 0;
    EXPECT_FALSE(D.PProximo(1));
    int Tipo = 0;
    D.OnPesquisa = [&](TObject*, TDararix* Lb, void* P, int T, bool& Ok) {
        Tipo = T;
        if (P == nullptr)
            Ok = Lb->lecampointeiro("COD") == 40;
    };
    // P is not null here, so the handler leaves Ok at its starting value.
    EXPECT_TRUE(D.Pesquisa(&Tipo, 9)) << "ok starts true";
    EXPECT_EQ(Tipo, 9);
    D.Posicao = 1;
    // Searching forward from record 1, the handler accepts only record 4 (COD 40), and Posicao is
    // left one past it.
    EXPECT_TRUE(D.PProximo(2));
    EXPECT_EQ(D.Posicao, 5) << "one past the record found";
    EXPECT_FALSE(D.PProximo(2));
    // With no further match, the search stops at 8, the record count.
    EXPECT_EQ(D.Posicao, 8);
}

} // namespace
