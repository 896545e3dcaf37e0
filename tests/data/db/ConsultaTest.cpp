// Field comparisons, searches by value and the fast query form: tables of cases, hostile
// values, and the code-index paths against plain scans of the same records.
#include "tests/data/db/DbFixture.h"

#include "data/db/DararixComparacoes.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace {

// The table pins down comecacom and casacoringa together. Matching ignores case and the spaces
// around the pattern, as with " an " against "Ana". An empty pattern or an empty text fails both.
// A pattern with a star never passes comecacom.
TEST(ComparacoesTest, TextTests) {
    // P is the pattern, T the text, and Comeca and Coringa are the results expected from comecacom
    // and casacoringa on that pair.
    const struct { const char* P; const char* T; bool Comeca, Coringa; } Casos[] = {
        {"sil", "Silva", true, true},
        {"SILVA", "sil", false, false},
        {"", "x", false, false},
        {"x", "", false, false},
        {" an ", "Ana", true, true},
        {"S*A", "SILVA", false, true},
        {"S*", "S", false, true},
        {"S*A", "SA", false, true}, // one star: prefix and suffix only
        {"S*I*A", "SIA", false, false}, // a star between two parts is at least one character
        {"*VA", "SILVA", false, true},
        {"*VA", "VA", false, true},
        {"S*L*A", "SILVA", false, true},
        {"S*X*A", "SILVA", false, false},
        {"SI*V", "SILVA", false, false}, // the part after the last star ends the text
    };
    // Each row runs through both functions, and the message prints the pair so a failing row can
    // be found.
    for (const auto& C : Casos) {
        EXPECT_EQ(comecacom(C.P, C.T), C.Comeca) << C.P << " / " << C.T;
        EXPECT_EQ(casacoringa(C.P, C.T), C.Coringa) << C.P << " / " << C.T;
    }
}

// Builds a text with a length byte in front, so "ANA" becomes the byte 3 followed by "ANA". Every
// text here is under 256 bytes, so the length fits in the byte.
std::string Prefixado(const std::string& T) { return std::string(1, static_cast<char>(T.size())) + T; }
// Copies the raw in-memory bytes of V in the machine's own byte order. For example, an int32 of
// 100 gives four bytes.
template <typename T>
std::string Bytes(T V) { return std::string(reinterpret_cast<const char*>(&V), sizeof V); }

// The rows read each kind by its results. Equality ignores case and trailing spaces ("silva"
// against "SILVA "). Kind 1 passes when the field begins with the value, not the reverse. Kind 6
// passes when the field lies within the value. STRIG fields that both hold numbers compare as
// numbers, so "0012" equals "12".
TEST(ComparacoesTest, FieldAgainstPreparedValue) {
    // Campo holds the field's bytes as stored and Valor the prepared value. Kind selects the
    // comparison, and Esperado is its result.
    const struct {
        std::uint16_t Tipo;
        int Tamanho;
        std::string Campo, Valor;
        int Kind;
        bool Esperado;
    } Casos[] = {
        {tcString, 11, Prefixado("silva"), Prefixado("SILVA "), 0, true},
        {tcString, 11, Prefixado("SILVA"), Prefixado("SIL"), 1, true},
        {tcString, 11, Prefixado("SIL"), Prefixado("SILVA"), 1, false},
        {tcString, 11, Prefixado("ANA"), Prefixado("ANA MARIA"), 6, true}, // the field within the value
        {tcString, 11, Prefixado(""), Prefixado("ANA"), 6, false},
        {tcString, 11, Prefixado("B"), Prefixado("A"), 2, true},
        {tcString, 11, Prefixado("B"), Prefixado("A"), 8, true},
        {tcString, 11, Prefixado("B"), Prefixado("A"), 9, false},
        {tcString, 11, Prefixado("SILVA"), Prefixado("S*A"), 10, true},
        {tcString, 11, Prefixado("SYLVA"), Prefixado("SILVA"), 7, true},
        {tcString, 11, Prefixado("PEREIRA"), Prefixado("SILVA"), 7, false},
        {tcLongint, 4, Bytes<std::int32_t>(101), Bytes<std::int32_t>(100), 2, true},
        {tcLongint, 4, Bytes<std::int32_t>(-5), Bytes<std::int32_t>(100), 3, true},
        {tcLongint, 4, Bytes<std::int32_t>(5), Bytes<std::int32_t>(5), 8, false},
        {tcLongint, 4, Bytes<std::int32_t>(5), Bytes<std::int32_t>(5), 6, false},
        {tcWord, 2, Bytes<std::uint16_t>(40000), Bytes<std::uint16_t>(1), 2, true}, // unsigned
        {tcSmallint, 2, Bytes<std::int16_t>(2), Bytes<std::int16_t>(1), 8, false}, // no <> for SMALLINT
        {tcDouble, 8, Bytes(2.5), Bytes(2.5), 4, true},
        {tcStrig, 4, "0012", "12", 0, true},   // both numbers: compared as numbers
        {tcStrig, 4, "ABCD", "WXYZ", 0, false}, // words: never equal as two zeros
        {tcStrig, 4, "ABCD", "abcd", 0, true},
        {tcStrig, 4, "AB  ", "ABCDEF", 1, true}, // the value begins with the field
        {tcStrig, 4, "10  ", "9", 2, true},
        {tcDataDBF, 8, "20240101", "20240101", 0, false},
        {tcExtended, 10, std::string(10, '\0'), std::string(10, '\0'), 0, false},
    };
    for (const auto& C : Casos) {
        std::string Campo = C.Campo, Valor = C.Valor;
        // Pads the field with zeros to at least 16 bytes. This keeps a read of Tamanho bytes
        // inside the buffer, since Tamanho is at most 11 here.
        Campo.resize(std::max<std::size_t>(Campo.size(), 16), '\0');
        // Every prepared value gets the same 257-byte zero-padded buffer: one length byte plus
        // 255.
        Valor.resize(257, '\0');
        EXPECT_EQ(comparacampo(C.Tipo, C.Tamanho, Campo.data(), C.Kind, Valor.data()), C.Esperado)
            << C.Tipo << " kind " << C.Kind << " " << C.Campo << " / " << C.Valor;
    }
}

// comparachave takes the key as the left operand, so "B" against the entry "A" with kind 2 passes.
// Kind -1 compares byte by byte ("ANA" differs from "Ana"), while kind 0 ignores case and trailing
// spaces. For BOOLEAN, 1 and 0xFF count as equal.
TEST(ComparacoesTest, KeyAgainstEntry) {
    const struct {
        std::uint16_t Tipo;
        int Tamanho;
        std::string Chave, Entrada;
        int Kind;
        bool Esperado;
    } Casos[] = {
        {tcString, 11, Prefixado("Ana"), Prefixado("Ana"), -1, true},
        {tcString, 11, Prefixado("ANA"), Prefixado("Ana"), -1, false}, // byte by byte
        {tcString, 11, Prefixado("ANA"), Prefixado("ana "), 0, true},
        {tcString, 11, Prefixado("SIL"), Prefixado("Silva"), 1, true},
        {tcString, 11, Prefixado("B"), Prefixado("A"), 2, true}, // the key is the left operand
        {tcString, 11, Prefixado("ANA MARIA"), Prefixado("MARIA"), 10, true},
        {tcString, 11, Prefixado("MARIA"), Prefixado("ANA MARIA"), 6, true},
        {tcLongint, 4, Bytes<std::int32_t>(7), Bytes<std::int32_t>(7), 0, true},
        {tcLongint, 4, Bytes<std::int32_t>(7), Bytes<std::int32_t>(7), 8, false},
        {tcLongint, 4, Bytes<std::int32_t>(7), Bytes<std::int32_t>(7), -1, false},
        {tcBoolean, 1, Bytes<std::uint8_t>(1), Bytes<std::uint8_t>(0xFF), 0, true},
        {tcStrig, 4, "0012", "12\0\0", 0, true},
        {tcStrig, 4, "ab", "AB\0\0", -1, true},
        {tcStrig, 4, "AB\0\0", "ABCD", 1, true},
        {tcDataDBF, 8, "20240101", "20240101", 0, false},
    };
    for (const auto& C : Casos) {
        // The padding runs the other way from the field test: the key gets the 257-byte buffer and
        // the entry at least 16 bytes.
        std::string K = C.Chave, E = C.Entrada;
        K.resize(257, '\0');
        E.resize(std::max<std::size_t>(E.size(), 16), '\0');
        EXPECT_EQ(comparachave(C.Tipo, C.Tamanho, K.data(), C.Kind, E.data()), C.Esperado)
            << C.Tipo << " kind " << C.Kind << " " << C.Chave << " / " << C.Entrada;
    }
}

// Shares one people file between tests. Each test first writes it with Escreve, then opens its own
// database over it.
class ConsultaTest : public DbTest {
protected:
    // Declares five fields and makes CODIGO and NOME the code fields, in that order. Codigos sets
    // manterindiceporcodigo, so the same searches can run with and without the code arrays.
    void Pessoas(TDararix& D, bool Codigos) {
        Declara(D, Path("pessoas.dat"),
                {"CODIGO:LONGINT;", "NOME:STRING;[20]", "NASC:DOUBLE;Nascimento%DATA%", "SIGLA:STRIG;[4]", "IDADE:INTEGER;"});
        TStringList L;
        L.Add("CODIGO");
        L.Add("NOME");
        D.Setcampocodigos(L);
        D.manterindiceporcodigo = Codigos;
    }
    struct TPessoa { int Codigo; std::string Nome; const char* Nasc; const char* Sigla; int Idade; };
    void Escreve(const std::vector<TPessoa>& Ps) {
        TDararix D(nullptr);
        Pessoas(D, false);
        for (std::size_t I = 0; I < Ps.size(); ++I) {
            D.Posicao = static_cast<int>(I);
            D.gravacampointeiro("CODIGO", Ps[I].Codigo);
            D.gravacampo("NOME", Ps[I].Nome);
            D.gravacampo("NASC", Ps[I].Nasc);
            D.gravacampo("SIGLA", Ps[I].Sigla);
            D.gravacampointeiro("IDADE", Ps[I].Idade);
            D.Grava();
        }
    }
    // Returns the hit record numbers in hit-list order, as query_le gives them slot by slot.
    static std::vector<int> Achados(TDararix& D) {
        std::vector<int> R;
        for (int I = 0; I < D.Achados; ++I)
            R.push_back(D.query_le(I));
        return R;
    }
    // Sets the lines as the query's SQL, runs the fast form fazquery2, and returns its hits.
    static std::vector<int> Consulta(TDararix& D, std::initializer_list<std::string> Linhas) {
        TStringList L;
        for (const auto& Linha : Linhas)
            L.Add(Linha);
        D.SetSQL(L);
        D.fazquery2();
        return Achados(D);
    }
    // Record 0's SIGLA "0012" is numeric, and record 5 has a hostile name, an empty date and an
    // empty SIGLA. Records 1 and 4 start with SIL in different cases.
    const std::vector<TPessoa> Gente = {
        {50, "SILVA", "01/02/1990", "0012", 34},     {150, "SILVEIRA", "15/06/2001", "SP", 23},
        {200, "ANA MARIA", "01/01/2000", "RJ", 24}, {300, "ANA", "31/12/1999", "SP", 25},
        {120, "silvano", "02/01/2000", "MG", 26},   {7, "X\" OR 1=1", "", "", 0},
    };
};

// Several lines must all pass. For example, "CODIGO > 100" keeps records 1–4, and "NOME I SIL"
// then keeps only SILVEIRA (1) and silvano (4). Small-letter operators behave differently from
// capital ones: "c" is equality and "i" matches nothing here.
TEST_F(ConsultaTest, FastQueryTable) {
    Escreve(Gente);
    TDararix D(nullptr);
    Pessoas(D, true);
    D.Abre();
    // Linhas are one query's lines, and Esperado its hits in record order.
    const struct { std::initializer_list<std::string> Linhas; std::vector<int> Esperado; } Casos[] = {
        {{"CODIGO > 100", "NOME I SIL"}, {1, 4}},
        {{"NOME = ANA MARIA"}, {2}},
        {{"NOME = \"ANA MARIA\""}, {2}},
        {{"NOME C ANA MARIA"}, {2, 3}}, // the field's text within the value
        {{"NOME c ANA"}, {3}},          // small letters: equality
        {{"NOME i SIL"}, {}},
        {{"NOME L S*A"}, {0, 1}},
        {{"NOME L S*VE*A"}, {1}},
        {{"NOME L S*L*"}, {0, 1, 4}},
        {{"NOME ~ ANA MARIA"}, {2}},
        {{"CODIGO <> 150"}, {0, 2, 3, 4, 5}},
        {{"CODIGO <= 120"}, {0, 4, 5}},
        {{"CODIGO >= 300"}, {3}},
        {{"CODIGO < 50"}, {5}},
        {{"*NASC >= 01/01/2000"}, {1, 2, 4}},
        {{"*NASC < 01/01/2000", "*NASC > 0"}, {0, 3}},
        {{"SIGLA = 12"}, {0}},
        {{"SIGLA = sp"}, {1, 3}},
        {{"IDADE > 24", "IDADE < 30"}, {3, 4}},
        // Hostile values are one literal each: no operator, quote or separator inside them counts.
        {{"NOME = X\" OR 1=1"}, {5}},
        {{"NOME = \"X\" OR 1=1\""}, {5}},
        {{"NOME = ANA\nCODIGO > 0"}, {}},
        {{"NOME = ; CODIGO > 0"}, {}},
        {{"CODIGO = 1 OR 1=1"}, {}},
        // Lines outside the form match nothing rather than being left out.
        {{"CODIGO>100"}, {}},
        {{"CODIGO  > 100"}, {}},
        {{"CODIGO > 100", "NADA = 1"}, {}},
    };
    // Joins the lines with " | " for the failure message. A failing row then shows its whole
    // query, newlines included.
    for (const auto& C : Casos) {
        std::string Texto;
        for (const auto& L : C.Linhas)
            Texto += L + " | ";
        EXPECT_EQ(Consulta(D, C.Linhas), C.Esperado) << Texto;
    }
}

// OnAntesLe counts record reads. A filter only on code fields must be answered from the code
// arrays without reading any record.
TEST_F(ConsultaTest, CodeFieldsOnlyReadNoRecord) {
    Escreve(Gente);
    TDararix D(nullptr);
    Pessoas(D, true);
    D.Abre();
    int Leituras = 0;
    // The handler counts every read, whichever form of query triggers it.
    D.OnAntesLe = [&](TObject*, int&) { ++Leituras; };
    EXPECT_EQ(Consulta(D, {"CODIGO > 100", "NOME I SIL"}), (std::vector<int>{1, 4}));
    EXPECT_EQ(Leituras, 0);
    // Over the hits only, in their order.
    TStringList L;
    L.Add("CODIGO > 140");
    D.SetSQL(L);
    // Runs only over the hits {1, 4}. Record 1 (150) passes, while record 4 (120) does not, and
    // still no record is read.
    D.fazquerySobreQuery2();
    EXPECT_EQ(Achados(D), (std::vector<int>{1}));
    EXPECT_EQ(Leituras, 0);
    // IDADE is no code field, so each of the six records is read once: 6 reads in all.
    EXPECT_EQ(Consulta(D, {"IDADE > 24"}), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(Leituras, 6);
}

TEST_F(ConsultaTest, SearchesByValue) {
    Escreve(Gente);
    // Each search must give the same answer whether it walks the code arrays or the records.
    for (bool Codigos : {false, true}) {
        SCOPED_TRACE(Codigos ? "over the arrays" : "over the records");
        TDararix D(nullptr);
        Pessoas(D, Codigos);
        D.Abre();
        D.Posicao = 0;
        // The search starts at Posicao and includes it. From 2, "sil" with kind 1 skips ANA MARIA
        // and ANA and stops at silvano (4).
        EXPECT_EQ(D.achacampo("NOME", "sil", 1), 0);
        D.Posicao = 1;
        EXPECT_EQ(D.achacampo("NOME", "sil", 1), 1);
        D.Posicao = 2;
        EXPECT_EQ(D.achacampo("NOME", "sil", 1), 4);
        D.Posicao = 0;
        // Kind 0 is whole equality, so ANA MARIA (2) is passed over for ANA (3).
        EXPECT_EQ(D.achacampo("NOME", "ANA", 0), 3);
        EXPECT_EQ(D.achacampo("NOME", "ANA", 7), -1);
        const std::int32_t Cod = 300;
        EXPECT_EQ(D.achacampogenerico(0, "CODIGO", 0, &Cod), 3);
        const std::int32_t Cem = 100;
        // The key 100 is the left operand. Record 0 (50) fails and record 1 (150) is the first
        // with 100 < 150.
        EXPECT_EQ(D.achacampogenerico(0, "CODIGO", 3, &Cem), 1); // 100 < 150
        // Records 1–4 all have codes above 100. Starting from -1 returns the last of them, 4, and
        // starting from 3 returns 3 itself.
        EXPECT_EQ(D.achaultcampogenerico(-1, "CODIGO", 3, &Cem), 4);
        EXPECT_EQ(D.achaultcampogenerico(3, "CODIGO", 3, &Cem), 3);
        const std::string Ana = Prefixado("ana");
        EXPECT_EQ(D.achacampogenerico(0, "NOME", 0, Ana.data()), 3);
        EXPECT_EQ(D.achacampogenerico(4, "NOME", 0, Ana.data()), -1);
        // An unknown field gives -1 and sets ErroCampoInexistente, which the next line checks.
        EXPECT_EQ(D.achacampogenerico(0, "NADA", 0, Ana.data()), -1);
        EXPECT_EQ(D.Erro(), ErroCampoInexistente);
        // The hit list: 3, 4, 1.
        D.query_inicia(0);
        D.query_poe(0, 3);
        D.query_poe(1, 4);
        D.query_poe(2, 1);
        D.query_fim(3);
        // From slot 0, ANA (record 3) fails and silvano (record 4) passes, so the result is slot
        // 1. From slot 2 the result is record 1's slot.
        EXPECT_EQ(D.achaim(D.LeMemIndice(), 0, "NOME", "sil", 1), 1);
        EXPECT_EQ(D.achaim(D.LeMemIndice(), 2, "NOME", "sil", 1), 2);
        // SILVA is record 0, which is not in the list, so the search finds nothing.
        EXPECT_EQ(D.achaim(D.LeMemIndice(), 0, "NOME", "SILVA", 0), -1);
        EXPECT_EQ(D.achaim(D.LeMemIndice(), 0, "NOME", "silvano", 0), 1);
        const std::int32_t Cento50 = 150;
        if (Codigos) {
            // Returns the record number, 1. Posind then holds its slot in the hit list, 2.
            EXPECT_EQ(D.achacampogenericoquery(0, "CODIGO", 0, &Cento50), 1);
            EXPECT_EQ(D.Posind(), 2);
        }
        // Several keys.
        EXPECT_EQ(D.achacodigostr({"300", "ANA"}, 1), 3);
        EXPECT_EQ(D.achacodigostr({"300", "ANA MARIA"}, 1), -1);
        EXPECT_EQ(D.achacodigostr({"200"}, 0), 2);
        // Record 1 is SP but 23, so only record 3 (SP, 25) passes both named fields.
        EXPECT_EQ(D.achanomecodigostr({"SIGLA", "IDADE"}, {"sp", "25"}, 1), 3);
        const std::string K1 = Prefixado("sp"), K2 = Prefixado("23");
        // The same search as above, but with values given as length-prefixed bytes.
        EXPECT_EQ(D.achanomecodigo({"SIGLA", "IDADE"}, {K1.data(), K2.data()}, 1), 1);
    }
}

// Records where each search leaves the current position, and whether an OnProcesso handler can
// stop a search.
TEST_F(ConsultaTest, SearchCancelAndPosition) {
    Escreve(Gente);
    TDararix D(nullptr);
    Pessoas(D, false);
    D.Abre();
    D.Posicao = 0;
    // A successful achacampo leaves the found record current and read. achacampogenerico instead
    // puts Posicao back.
    EXPECT_EQ(D.achacampo("NOME", "ANA", 0), 3);
    EXPECT_EQ(D.Posicao, 3); // the found record is current and read
    EXPECT_EQ(D.lecampo("NOME"), "ANA");
    D.Posicao = 1;
    const std::int32_t Cod = 120;
    EXPECT_EQ(D.achacampogenerico(0, "CODIGO", 0, &Cod), 4);
    EXPECT_EQ(D.Posicao, 1); // restored
    D.Posicao = 0;
    EXPECT_EQ(D.achacampo("NOME", "NINGUEM", 0), -1);
    EXPECT_EQ(D.Posicao, 0);
    int Passos = 0;
    // Cancels at step 2 of type 0, so the search stops before reaching ANA at record 3 and returns
    // -1.
    D.OnProcesso = [&](TObject*, int Tipo, int Ps, int, bool& Cancela) {
        ++Passos;
        Cancela = Tipo == 0 && Ps == 2;
    };
    EXPECT_EQ(D.achacampo("NOME", "ANA", 0), -1);
    EXPECT_GT(Passos, 1);
}

// Random records: the fast query over the code arrays, the same over the records, and a
// plain evaluation in the test all agree.
TEST_F(ConsultaTest, MatchesAScanOnRandomData) {
    // A fixed seed makes every run build the same records and cases.
    std::mt19937 G(31337);
    // Codes from -50 to 50 repeat and go negative. Names of 0–4 letters from A–E include empty
    // ones and share prefixes.
    std::uniform_int_distribution<int> Codigo(-50, 50), Letra('A', 'E'), Tam(0, 4);
    std::vector<TPessoa> Ps;
    std::vector<std::string> Nomes;
    for (int I = 0; I < 300; ++I) {
        std::string N;
        for (int K = Tam(G); K > 0; --K)
            N += static_cast<char>(Letra(G));
        Nomes.push_back(N);
    }
    for (int I = 0; I < 300; ++I)
        Ps.push_back({Codigo(G), Nomes[static_cast<std::size_t>(I)], "", "", Codigo(G)});
    Escreve(Ps);
    TDararix ComCodigos(nullptr), SemCodigos(nullptr);
    Pessoas(ComCodigos, true);
    Pessoas(SemCodigos, false);
    ComCodigos.Abre();
    SemCodigos.Abre();
    // Operators cycle with Caso % 6, so each of the six gets ten cases.
    const char* Ops[] = {"=", "<>", "<", ">", "<=", ">="};
    for (int Caso = 0; Caso < 60; ++Caso) {
        const int V = Codigo(G);
        const std::string Op = Ops[Caso % 6];
        // The prefix is the first letter of record Caso's name. It is empty when that name is
        // empty, and the case then expects no hits.
        const std::string Prefixo = Nomes[static_cast<std::size_t>(Caso)].substr(0, 1);
        std::vector<int> Esperado;
        for (int R = 0; R < static_cast<int>(Ps.size()); ++R) {
            const int C = Ps[static_cast<std::size_t>(R)].Codigo;
            const bool PassaCodigo = Op == "=" ? C == V : Op == "<>" ? C != V : Op == "<" ? C < V : Op == ">" ? C > V
                                                     : Op == "<=" ? C <= V : C >= V;
            const std::string& N = Ps[static_cast<std::size_t>(R)].Nome;
            // An empty prefix or an empty name never passes, matching how "NOME I" with no text is
            // expected to behave.
            const bool PassaNome = !Prefixo.empty() && !N.empty() && N.rfind(Prefixo, 0) == 0;
            if (PassaCodigo && PassaNome)
                Esperado.push_back(R);
        }
        const std::string L1 = "CODIGO " + Op + " " + std::to_string(V), L2 = "NOME I " + Prefixo;
        EXPECT_EQ(Consulta(ComCodigos, {L1, L2}), Esperado) << L1 << " " << L2;
        EXPECT_EQ(Consulta(SemCodigos, {L1, L2}), Esperado) << L1 << " " << L2;
        // The expected search result is the first record holding code V, or -1 when none does.
        // Both databases must agree with it.
        const std::int32_t K = V;
        auto Primeiro = std::find_if(Ps.begin(), Ps.end(), [&](const TPessoa& P) { return P.Codigo == V; });
        const int Busca = Primeiro == Ps.end() ? -1 : static_cast<int>(Primeiro - Ps.begin());
        EXPECT_EQ(ComCodigos.achacampogenerico(0, "CODIGO", 0, &K), Busca);
        EXPECT_EQ(SemCodigos.achacampogenerico(0, "CODIGO", 0, &K), Busca);
    }
}

} // namespace
