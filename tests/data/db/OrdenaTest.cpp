// Sorting hits by the fields of Ordenacao and keeping one hit per run of equal keys, against
// reference sorts of the same records.
#include "tests/data/db/DbFixture.h"

#include "foundation/aleph.h"

#include <algorithm>
#include <random>

namespace {

class OrdenaTest : public DbTest {
protected:
    void Cidades(TDararix& D, bool Codigos = false) {
        Declara(D, Path("c.dat"), {"CIDADE:STRING;[12]", "NOME:STRING;[12]", "N:LONGINT;", "OK:BOOLEAN;",
                                   "QUANDO:STRING;[10]Quando%DATA%", "V:DOUBLE;"});
        TStringList L;
        L.Add("CIDADE");
        L.Add("NOME");
        L.Add("N");
        D.Setcampocodigos(L);
        D.manterindiceporcodigo = Codigos;
    }
    struct TLinha { const char* Cidade; const char* Nome; int N; bool Ok; const char* Quando; };
    void Escreve(const std::vector<TLinha>& Ls) {
        TDararix D(nullptr);
        Cidades(D);
        for (std::size_t I = 0; I < Ls.size(); ++I) {
            D.Posicao = static_cast<int>(I);
            D.gravacampo("CIDADE", Ls[I].Cidade);
            D.gravacampo("NOME", Ls[I].Nome);
            D.gravacampointeiro("N", Ls[I].N);
            D.gravacampobool("OK", Ls[I].Ok);
            D.gravacampo("QUANDO", Ls[I].Quando);
            D.gravacampofloat("V", Ls[I].N / 4.0);
            D.Grava();
        }
    }
    static void Chaves(TDararix& D, std::initializer_list<const char*> Ks) {
        TStringList L;
        for (const char* K : Ks)
            L.Add(K);
        D.SetOrdenacao(L);
    }
    static std::vector<int> Hits(TDararix& D) {
        std::vector<int> R;
        for (int I = 0; I < D.Achados; ++I)
            R.push_back(D.query_le(I));
        return R;
    }
};

TEST_F(OrdenaTest, GeneralSortCases) {
    Escreve({{"RIO", "B", 3, true, "03/2024"},
             {"SP", "a", 1, false, "15/01/2024"},
             {"RIO", "A", 2, true, "20/12/2023"},
             {"SP", "C", 10, false, "01/01/2025"}});
    for (bool Codigos : {false, true}) {
        SCOPED_TRACE(Codigos ? "keys from the arrays" : "keys from the records");
        TDararix D(nullptr);
        Cidades(D, Codigos);
        D.Abre();
        const struct { std::initializer_list<const char*> Chaves; std::vector<int> Hits, Esperado; } Casos[] = {
            {{"NOME"}, {0, 1, 2}, {1, 2, 0}}, // B, a, A gives a, A, B: equal texts keep their order
            {{"OK"}, {3, 0, 1, 2}, {3, 0, 1, 2}}, // BOOLEAN is never greater
            {{"QUANDO"}, {3, 0, 1, 2}, {2, 1, 0, 3}}, // 03/2024 is today's day in March 2024
            {{"CIDADE", "NOME"}, {3, 0, 1, 2}, {2, 0, 1, 3}},
            {{"N"}, {3, 0, 1, 2}, {1, 2, 0, 3}}, // as numbers: 10 after 3
            {{"V"}, {3, 0, 1, 2}, {1, 2, 0, 3}},
        };
        for (const auto& C : Casos) {
            Chaves(D, C.Chaves);
            PoeHits(D, C.Hits);
            D.ordenaindicedoquery();
            EXPECT_EQ(Hits(D), C.Esperado) << *C.Chaves.begin();
        }
        Chaves(D, {"NOME"});
        D.ordenatudo();
        EXPECT_EQ(Hits(D), (std::vector<int>{1, 2, 0, 3}));
    }
}

TEST_F(OrdenaTest, CancelLeavesAPermutation) {
    std::vector<TLinha> Ls;
    const char* Nomes[] = {"Z", "Y", "X", "W", "V", "U"};
    for (int I = 0; I < 300; ++I)
        Ls.push_back({"RIO", Nomes[I % 6], I, false, ""});
    Escreve(Ls);
    TDararix D(nullptr);
    Cidades(D);
    D.Abre();
    Chaves(D, {"NOME"});
    D.montaindicegeral();
    int Chamadas = 0;
    D.OnProcesso = [&](TObject*, int Tipo, int, int, bool& Cancela) { Cancela = Tipo == 5 && ++Chamadas == 3; };
    D.ordenaindicedoquery();
    std::vector<int> H = Hits(D);
    EXPECT_NE(H, [] { std::vector<int> V(300); for (int I = 0; I < 300; ++I) V[static_cast<std::size_t>(I)] = I; return V; }());
    std::sort(H.begin(), H.end());
    for (int I = 0; I < 300; ++I)
        ASSERT_EQ(H[static_cast<std::size_t>(I)], I);
}

TEST_F(OrdenaTest, DistinctRows) {
    Escreve({{"RIO", "A", 1, false, ""}, {"rio", "A", 2, false, ""}, {"SP", "B", 3, false, ""},
             {"RIO", "A", 4, false, ""}, {"AB", "C", 5, false, ""}, {"A", "BC", 6, false, ""}});
    TDararix D(nullptr);
    Cidades(D);
    D.Abre();
    Chaves(D, {"CIDADE"});
    PoeHits(D, {0, 1, 2, 3});
    D.linhasdistintas(0); // case ignored: RIO, rio are one run
    EXPECT_EQ(Hits(D), (std::vector<int>{0, 2, 3}));
    PoeHits(D, {0, 1, 2, 3});
    D.linhasdistintas(1); // case kept
    EXPECT_EQ(Hits(D), (std::vector<int>{0, 1, 2, 3}));
    // Reverse: the last of each run, then put back in ascending order.
    PoeHits(D, {0, 3, 2});
    D.linhasdistintasespeciais(0, true, 1);
    EXPECT_EQ(Hits(D), (std::vector<int>{3, 2}));
    // Two keys joined cannot be forged by moving text from one into the other.
    Chaves(D, {"CIDADE", "NOME"});
    PoeHits(D, {4, 5});
    D.linhasdistintas(0);
    EXPECT_EQ(Hits(D), (std::vector<int>{4, 5}));
    // The first key only.
    PoeHits(D, {0, 3, 1});
    D.linhasdistintasespeciais(0, false, 0);
    EXPECT_EQ(Hits(D), (std::vector<int>{0}));
}

// Random records and random hit lists: the general sort equals a stable reference sort on the
// same key rules, the fast sort gives the values in order, and distinct rows match a
// reference that merges neighbouring equal keys.
TEST_F(OrdenaTest, MatchesReferenceOnRandomData) {
    std::mt19937 G(4242);
    std::uniform_int_distribution<int> Numero(-30, 30), Letra(0, 5);
    const char* Cidades_[] = {"rio", "RIO", "sp", "Bh", "BH", "poa"};
    std::vector<TLinha> Ls;
    for (int I = 0; I < 150; ++I)
        Ls.push_back({Cidades_[Letra(G)], Cidades_[Letra(G)], Numero(G), false, ""});
    Escreve(Ls);
    for (bool Codigos : {false, true}) {
        TDararix D(nullptr);
        Cidades(D, Codigos);
        D.Abre();
        std::vector<int> H(150);
        for (int I = 0; I < 150; ++I)
            H[static_cast<std::size_t>(I)] = I;
        std::shuffle(H.begin(), H.end(), G);
        H.resize(120);

        auto Maiusculo = [](const char* T) { return MaiusculoAparado(T); };
        std::vector<int> Ref = H;
        std::stable_sort(Ref.begin(), Ref.end(), [&](int A, int B) {
            const AnsiString Ca = Maiusculo(Ls[static_cast<std::size_t>(A)].Cidade), Cb = Maiusculo(Ls[static_cast<std::size_t>(B)].Cidade);
            if (Ca != Cb)
                return Ca < Cb;
            return Ls[static_cast<std::size_t>(A)].N < Ls[static_cast<std::size_t>(B)].N;
        });
        Chaves(D, {"CIDADE", "N"});
        PoeHits(D, H);
        D.ordenaindicedoquery();
        EXPECT_EQ(Hits(D), Ref);

        // Distinct by both keys, over the sorted list.
        std::vector<int> Distintos;
        for (int R : Ref)
            if (Distintos.empty() || Maiusculo(Ls[static_cast<std::size_t>(Distintos.back())].Cidade) != Maiusculo(Ls[static_cast<std::size_t>(R)].Cidade) ||
                Ls[static_cast<std::size_t>(Distintos.back())].N != Ls[static_cast<std::size_t>(R)].N)
                Distintos.push_back(R);
        D.linhasdistintas(0);
        EXPECT_EQ(Hits(D), Distintos);

        Chaves(D, {"N"});
        PoeHits(D, H);
        D.forcaordenarapido();
        std::vector<int> Rapido = Hits(D);
        ASSERT_EQ(Rapido.size(), H.size());
        EXPECT_TRUE(std::is_permutation(Rapido.begin(), Rapido.end(), H.begin()));
        EXPECT_TRUE(std::is_sorted(Rapido.begin(), Rapido.end(), [&](int A, int B) {
            return Ls[static_cast<std::size_t>(A)].N < Ls[static_cast<std::size_t>(B)].N;
        }));
        Chaves(D, {"NOME"});
        PoeHits(D, H);
        D.ordenarapido(); // a STRING code field: the fast sort, without regard to case
        Rapido = Hits(D);
        EXPECT_TRUE(std::is_sorted(Rapido.begin(), Rapido.end(), [&](int A, int B) {
            return Maiusculo(Ls[static_cast<std::size_t>(A)].Nome) < Maiusculo(Ls[static_cast<std::size_t>(B)].Nome);
        }));
    }
}

} // namespace
