/*
 * Checks how FazLista turns lines of the form NAME:TYPE(dims);[length]Title into the field table.
 * It covers one field per array element with offsets adding up, type codes and byte sizes,
 * trimmed, upper-cased and cut names, titles and error codes. It also covers comment lines,
 * repeated names, oversized declarations refused whole, and the name-based lookups over the table.
 */
#include "DbFixture.h"

namespace {

// One field expected in the table; Tipo is the raw type code, for example 11 where the hostile
// tests expect tcDesconhecido for an unknown type.
struct Esperado {
    const char* Nome;
    std::uint16_t Tipo, Tamanho, Deslocamento;
};

// Nomes and Titulos hold one entry per declared name, not one per array element.
struct Caso {
    const char* Linha;
    std::vector<Esperado> Campos;
    std::vector<const char*> Nomes, Titulos;
    int Erro;
};

class DeclaracoesTest : public DbTest {};

TEST_F(DeclaracoesTest, LinesDeclareFieldsTitlesAndErrors) {
    // An array of 2,3 is laid out row-major, from M[1,1] to M[2,3]. STRING's [30] adds a length
    // byte to give 31, and WORD's [3] likewise gives 3 + 1 = 4. A line without ';' is an unknown
    // type (error 30) whose title is the whole line, and a dimension of 0 declares a name with no
    // fields.
    const std::vector<Caso> Casos = {
        {"VALOR:DOUBLE(3);Valor", {{"VALOR[1]", 5, 8, 0}, {"VALOR[2]", 5, 8, 8}, {"VALOR[3]", 5, 8, 16}}, {"VALOR"}, {"Valor"}, 0},
        {"M:LONGINT(2,3);",
         {{"M[1,1]", 1, 4, 0}, {"M[1,2]", 1, 4, 4}, {"M[1,3]", 1, 4, 8}, {"M[2,1]", 1, 4, 12}, {"M[2,2]", 1, 4, 16}, {"M[2,3]", 1, 4, 20}},
         {"M"}, {"M"}, 0},
        {"NOME:STRING;[30]Nome do cliente", {{"NOME", 0, 31, 0}}, {"NOME"}, {"Nome do cliente"}, 0},
        {"COD:STRIG;[6]", {{"COD", 12, 6, 0}}, {"COD"}, {"COD"}, 0},
        {"Z:STRIG0;[10]", {{"Z", 13, 10, 0}}, {"Z"}, {"Z"}, 0},
        {"X:FOO;", {{"X", 11, 1, 0}}, {"X"}, {"X"}, 30},
        {"X:LONGINT", {{"X", 11, 1, 0}}, {"X"}, {"X:LONGINT"}, 30},
        {"A:LONGINT(3,0);", {}, {"A"}, {"A"}, 0},
        {" r : real ; Raio ", {{"R", 10, 6, 0}}, {"R"}, {"Raio"}, 0},
        {"E:EXTENDED;", {{"E", 15, 10, 0}}, {"E"}, {"E"}, 0},
        {"D:DATADBF;", {{"D", 14, 8, 0}}, {"D"}, {"D"}, 0},
        // A title's own parentheses declare no array.
        {"P:DOUBLE;Preço (R$)", {{"P", 5, 8, 0}}, {"P"}, {"Preço (R$)"}, 0},
        {"W:WORD;[3]", {{"W", 4, 4, 0}}, {"W"}, {"W"}, 0},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Linha);
        TDararix D(nullptr);
        Declara(D, Path("x.dat"), {C.Linha});
        EXPECT_EQ(D.Erro(), C.Erro);
        ASSERT_EQ(D.NumeroDeCampos(), static_cast<int>(C.Campos.size()));
        int Soma = 0;
        for (int I = 0; I < D.NumeroDeCampos(); ++I) {
            EXPECT_EQ(D.Campo(I + 1).Nome, C.Campos[I].Nome);
            EXPECT_EQ(D.Campo(I + 1).Tipo, C.Campos[I].Tipo);
            EXPECT_EQ(D.Campo(I + 1).Tamanho, C.Campos[I].Tamanho);
            EXPECT_EQ(D.Campo(I + 1).Deslocamento, C.Campos[I].Deslocamento);
            Soma += C.Campos[I].Tamanho;
        }
        // With no fields, as for A:LONGINT(3,0), TamReg is not checked.
        if (!C.Campos.empty())
            EXPECT_EQ(D.TamReg, Soma);
        ASSERT_EQ(D.Nomes().Count(), static_cast<int>(C.Nomes.size()));
        for (int I = 0; I < D.Nomes().Count(); ++I) {
            EXPECT_EQ(D.Nomes()[I], C.Nomes[I]);
            EXPECT_EQ(D.Titulos()[I], AnsiString(C.Titulos[I]));
        }
    }
}

TEST_F(DeclaracoesTest, CommentsGoAndRepeatedNamesAreListedOnce) {
    TDararix D(nullptr);
    // Lines starting with '{' or a quote, after blanks, are dropped from Variaveis. The repeated A
    // still makes a second field, so B sits at offset 2, but A is listed once with its first
    // title.
    Declara(D, Path("x.dat"), {"{ a comment", "A:BYTE;Um", "  ' another", "A:BYTE;Outro", "B:CHAR;"});
    EXPECT_EQ(D.Variaveis().Count(), 3);
    EXPECT_EQ(D.NumeroDeCampos(), 3);
    EXPECT_EQ(D.Nomes().Text(), "A\r\nB\r\n");
    EXPECT_EQ(D.Titulos().Text(), "Um\r\nB\r\n");
    EXPECT_EQ(D.Campo(3).Deslocamento, 2);
}

TEST_F(DeclaracoesTest, LongNamesAreCut) {
    TDararix D(nullptr);
    const std::string Longo(70, 'N');
    // Names are cut to 63 characters, and an element's name, index included, is held to the same
    // limit.
    Declara(D, Path("x.dat"), {(Longo + ":BYTE(2);").c_str()});
    ASSERT_EQ(D.NumeroDeCampos(), 2);
    EXPECT_EQ(D.Campo(1).Nome, std::string(63, 'N'));
    EXPECT_EQ(D.Campo(2).Nome.size(), 63u);
}

// Declarations a record cannot address are refused whole: the table stays as it was.
TEST_F(DeclaracoesTest, OversizedDeclarationsAreRefused) {
    // 65025 one-byte fields, 80000 bytes and 70000 bytes each exceed what a record can address.
    // The earlier A:LONGINT table and its TamReg of 4 must survive.
    const std::vector<std::vector<const char*>> Casos = {
        {"M:BYTE(255,255);"},                 // 65025 fields
        {"S:STRIG;[40000]", "T:STRIG;[40000]"}, // offsets beyond 16 bits
        {"S:STRIG;[70000]"},
    };
    for (const auto& Linhas : Casos) {
        SCOPED_TRACE(Linhas[0]);
        TDararix D(nullptr);
        Declara(D, Path("x.dat"), {"A:LONGINT;"});
        ASSERT_EQ(D.TamReg, 4);
        TStringList L;
        for (const char* Linha : Linhas)
            L.Add(Linha);
        D.SetVariaveis(L);
        D.FazLista();
        EXPECT_EQ(D.Erro(), ErroTipoDesconhecido);
        EXPECT_EQ(D.NumeroDeCampos(), 1);
        EXPECT_EQ(D.TamReg, 4);
    }
}

TEST_F(DeclaracoesTest, FieldTableLookups) {
    TDararix D(nullptr);
    int Erros = 0;
    D.OnErro = [&](TObject*) { ++Erros; };
    Declara(D, Path("x.dat"), {"COD:LONGINT;", "NOME:STRING;[30]Nome", "V:DOUBLE(3);"});
    // Lookup ignores case and surrounding blanks, and V[2] is field 4 after COD, NOME and V[1]. An
    // unknown name gives 0, sets ErroCampoInexistente and calls OnErro once. NOME starts at 4,
    // after COD's four bytes, spans 31, and dimstring gives its declared 30.
    EXPECT_EQ(D.IndicedoCampo(" nome "), 2);
    EXPECT_EQ(D.IndicedoCampo("V[2]"), 4);
    EXPECT_EQ(Erros, 0);
    EXPECT_EQ(D.IndicedoCampo("NADA"), 0);
    EXPECT_EQ(D.Erro(), ErroCampoInexistente);
    EXPECT_EQ(Erros, 1);
    EXPECT_EQ(D.CampoPos("NOME"), 4);
    EXPECT_EQ(D.CampoLen("NOME"), 31);
    EXPECT_EQ(D.CampoLen(""), 0);
    EXPECT_EQ(D.Ponteiro("NADA"), nullptr);
    EXPECT_EQ(D.Ponteiro("NOME"), D.RegPonteiro() + 4);
    EXPECT_EQ(D.dimstring("NOME"), 30);
    EXPECT_EQ(D.dimstring("COD"), 0);
    EXPECT_EQ(D.dimcampo("V"), 3);
    EXPECT_EQ(D.dimcampo("COD"), 1);
    EXPECT_EQ(D.dimcampo("NADA"), 0);
    // tamanhomatriz is 3 elements of 8 bytes. For undeclared names tipocampo goes by prefix: INT4_
    // gives longint, DBL8_ gives double, and anything else gives string.
    EXPECT_EQ(D.tamanhomatriz("V"), 24);
    EXPECT_TRUE(D.campomatriz("V"));
    EXPECT_EQ(D.tipocampo("V"), tcDouble);
    EXPECT_EQ(D.tipocampo("INT4_X"), tcLongint);
    EXPECT_EQ(D.tipocampo("DBL8_X"), tcDouble);
    EXPECT_EQ(D.tipocampo("OUTRO"), tcString);
}

TEST_F(DeclaracoesTest, FormBindingWithoutAnOwnerMovesRecordsAsEver) {
    TDararix D(nullptr);
    Declara(D, Path("x.dat"), {"A:LONGINT;"});
    D.Posicao = 0;
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    D.FazForm = true; // without an owner there is no form to bind: records move as ever
    D.Le();
    EXPECT_EQ(D.Erro(), 0);
    D.Grava();
    EXPECT_EQ(D.Erro(), 0);
}

} // namespace
