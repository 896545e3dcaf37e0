// The general query engine: the operator table, the condition test per field type with its
// error numbers, the record test through the walks and scans (OR within a line, AND across
// lines, every field type, "@IND", dates, computed fields, expression lines, assignments),
// malformed queries, hostile values, the code-index path, ListaExcluidos and the compiled
// form following SQL.
#include "tests/data/db/DbFixture.h"

#include "foundation/aleph.h"
#include "platform/rtl/DateFormat.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/TickCount.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

std::vector<std::int32_t> Hits(TDararix& D) {
    std::vector<std::int32_t> V;
    for (int I = 0; I < D.Achados; ++I)
        V.push_back(D.query_le(I));
    return V;
}

void PoeSQL(TDararix& D, const std::string& Texto) {
    TStringList L;
    L.SetText(Texto);
    D.SetSQL(L);
}

TEST(OperadoresTest, OperatorCodes) {
    const struct { const char* Op; int Codigo; } Casos[] = {
        {"=", 1},    {">", 2},   {"<", 3},    {"~", 4},   {"C", 5},   {">=", 6},  {"<=", 7},  {"<>", 8},
        {"I", 9},    {"NI", 10}, {"N=", 8},   {"N>", 7},  {"N<", 6},  {"N~", 11}, {"NC", 12}, {"N>=", 3},
        {"N<=", 2},  {"V", 15},  {"NV", 16},  {"T", 17},  {"NT", 18}, {"->", 19}, {"<-", 20}, {"<->", 21},
        {"+>", 22},  {"<+", 23}, {"<$", 24},  {"L", 103}, {"c", 0},   {"l", 0},   {"", 0},    {"=>", 0},
        {"= ", 0},   {"==", 0},  {"NN", 0},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TDararix::codigooperador(C.Op), C.Codigo) << "[" << C.Op << "]";
}

class MotorTest : public DbTest {};

TEST_F(MotorTest, ConditionTestByFieldType) {
    TDararix D(nullptr);
    const struct { const char* V; const char* Op; int Tipo; const char* W; bool Passa; int Erro; } Casos[] = {
        // Texts: v trimmed (one blank when empty), w upper-cased and not trimmed.
        {"AB", "=", tcString, "ab", true, 0},
        {"ab", "=", tcString, "ab", false, 0},
        {"  AB ", "=", tcString, "AB", true, 0},
        {"AB", "=", tcString, " AB", false, 0},
        {"B", ">", tcString, "A", true, 0},
        {"10", ">", tcString, "9", false, 0}, // ordinal text order, not numbers
        {"A", "N>=", tcString, "B", true, 0},
        {"A", "N=", tcString, "B", true, 0},
        {"A", "N=", tcString, "A", false, 0},
        {"A", "<=", tcString, "A", true, 0},
        {"\xC9", ">", tcString, "Z", true, 0}, // byte order
        {"CASA", "~", tcString, "KASA", true, 0},
        {"CASA", "N~", tcString, "KASA", false, 0},
        {"PEDRO", "~", tcString, "XYZ", false, 0},
        {"PEDRO", "N~", tcString, "XYZ", true, 0},
        {"SILVA", "C", tcString, "IL", true, 0},
        {"SILVA", "C", tcString, "", false, 0},
        {"SILVA", "NC", tcString, "", true, 0},
        {"SILVA", "NC", tcString, "X", true, 0},
        {"SILVA", "NC", tcString, "LV", false, 0},
        {"SILVA", "I", tcString, "SIL", true, 0},
        {"SIL", "I", tcString, "SILVA", false, 0},
        {"SIL", "NI", tcString, "SILVA", true, 0},
        {"SILVA", "I", tcString, "", false, 0},
        {"SILVA", "NI", tcString, "", true, 0},
        {"SILVA", "NI", tcString, "SI", false, 0},
        {"", "V", tcString, "", true, 0},
        {"   ", "V", tcString, "", true, 0},
        {"X", "V", tcString, "", false, 0},
        {"X", "NV", tcString, "", true, 0},
        {"", "NV", tcString, "", false, 0},
        {"SILVA", "T", tcString, "VA", true, 0},
        {"SILVA", "NT", tcString, "VA", false, 0},
        {"SILVA", "NT", tcString, "SI", true, 0},
        {"ABC", "L", tcString, "A*C", true, 0},
        {"AXYZC", "L", tcString, "A*C", true, 0},
        {"AC", "L", tcString, "A*C", true, 0},
        {"ABX", "L", tcString, "AB", true, 0},
        {"AXY", "L", tcString, "*XY", true, 0},
        {"XY", "L", tcString, "*XY", true, 0},
        {"AXZ", "L", tcString, "*XY", false, 0},
        {"AXBYC", "L", tcString, "A*B*C", true, 0},
        {"ABC", "L", tcString, "A*B*C", false, 0},
        {"A", "L", tcString, "A*", true, 0},
        {"X", "->", tcString, "Y", false, 21},
        {"X", "<$", tcStrig, "Y", false, 21},
        {"X", "??", tcString, "Y", false, 20},
        {"X", "c", tcString, "X", false, 20}, // the table is case-sensitive
        {"0012", "=", tcStrig, "12", false, 0}, // texts, not numbers
        {"ABC", "C", tcStrig0, "b", true, 0},
        // CHAR.
        {"M", "=", tcChar, "m", true, 0},
        {"A", "<", tcChar, "B", true, 0},
        {"", "V", tcChar, "", true, 0},
        {"M", "NV", tcChar, "", true, 0},
        {"M", "C", tcChar, "M", false, 22},
        {"M", "I", tcChar, "M", false, 22},
        // Floating point: both read as numbers.
        {"1.5", "=", tcDouble, "1,5", true, 0},
        {"10", ">", tcDouble, "9", true, 0},
        {"2", "N>", tcDouble, "2", true, 0},
        {"", "=", tcDouble, "0", true, 0},
        {"abc", "=", tcDouble, "0", true, 0},
        {"1", "C", tcDouble, "1", false, 24},
        {"1", "V", tcSingle, "", false, 24},
        {"2.5", ">=", tcReal, "2.5", true, 0},
        {"3", "<", tcExtended, "4", true, 0},
        {"1", "I", tcExtended, "1", false, 24},
        // BOOLEAN: the first characters read as yes or no; an empty operand is no.
        {"S", "=", tcBoolean, "sim", true, 0},
        {"N", "=", tcBoolean, "", true, 0},
        {"S", "=", tcBoolean, "", false, 0},
        {"S", "<>", tcBoolean, "N", true, 0},
        {"S", ">", tcBoolean, "N", false, 25},
        {"S", "C", tcBoolean, "S", false, 25},
        // Whole numbers: decimal integers, 0 for any other text.
        {"10", ">", tcLongint, "9", true, 0},
        {"5", "N>=", tcLongint, "6", true, 0},
        {"5", "N>=", tcLongint, "5", false, 0},
        {"x", "=", tcLongint, "0", true, 0},
        {"7", "=", tcWord, "0x7", false, 0}, // not a decimal integer: 0
        {"7", "=", tcWord, "+7", true, 0},
        {"255", "=", tcByte, "255", true, 0},
        {"-3", "<", tcSmallint, "-2", true, 0},
        {"3", "C", tcInteger, "3", false, 23},
        {"3", "~", tcLongint, "3", false, 23},
        // DATADBF: day/month/year dates compared as dates.
        {"05/03/2007", "=", tcDataDBF, "5/3/07", true, 0},
        {"05/03/2007", "<", tcDataDBF, "01/01/2008", true, 0},
        {"05/03/2007", "=", tcDataDBF, "03/2007", false, 0},
        {"05/03/2007", ">", tcDataDBF, "03/2007", true, 0},
        {"//", "<", tcDataDBF, "1/1/1900", true, 0}, // a blank date is before every date
        {"05/03/2007", "C", tcDataDBF, "x", false, 23},
        // A type word the table does not know: nothing passes, nothing is reported.
        {"x", "=", tcDesconhecido, "x", false, 0},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::string("[") + C.V + "] " + C.Op + " [" + C.W + "] type " + std::to_string(C.Tipo));
        D.SetErro(0);
        EXPECT_EQ(D.testacondicao(C.V, C.Op, C.Tipo, C.W), C.Passa);
        EXPECT_EQ(D.Erro(), C.Erro);
    }
}

// Six records of every kind of field; record 4's name holds the characters of the query
// syntax, record 5's nickname an expression's.
class RegistrosTest : public DbTest {
protected:
    // "MES" is the program's start-up month, which other tests may have moved: today's here.
    RegistrosTest() : FAno(AnoHoje), FMes(MesHoje) {
        int A, M, Dia;
        DecodeDate(Date(), A, M, Dia);
        AnoHoje = static_cast<std::uint16_t>(A);
        MesHoje = static_cast<std::uint16_t>(M);
    }
    ~RegistrosTest() override {
        AnoHoje = FAno;
        MesHoje = FMes;
    }
    std::uint16_t FAno, FMes;

    void Abre(TDararix& D) {
        Declara(D, Path("motor.lbx"),
                {"NOME:STRING;[20]", "APELIDO:STRING;[20]", "IDADE:LONGINT;", "VALOR:DOUBLE;", "ATIVO:BOOLEAN;",
                 "SEXO:CHAR;", "SIGLA:STRIG;[4]", "NASC:DOUBLE;", "DT:DATADBF;", "Q:SMALLINT;", "S:SINGLE;"});
        const TDateTime Hoje = Date();
        const struct {
            const char* Nome; const char* Apelido; int Idade; double Valor; const char* Ativo; const char* Sexo;
            const char* Sigla; TDateTime Nasc; const char* Dt; int Q; const char* S;
        } Linhas[] = {
            {"ab", "", 25, 1.5, "S", "F", "SP", EncodeDate(2024, 3, 15), "5/3/07", -3, "0.5"},
            {"ANA", "Aninha", 40, 0.1 + 0.2, "N", "M", "rj", EncodeDate(2024, 3, 16), "1/1/2000", 7, "2.25"},
            {"", "", 31, 200, "S", "", "0012", EncodeDate(2023, 1, 1), "", 0, "-1"},
            {"CASA", "", 18, -2.5, "N", "F", "MG", Hoje, "", 100, "0"},
            {"A\"B,\xA7\xB6=X", "", 30, 10, "S", "M", "", EncodeDate(2025, 6, 1), "", 1, "0"},
            {"0012", "1) | (1", 12, 12, "N", "F", "", EncodeDate(2025, 6, 1), "", 2, "0"},
        };
        int R = 0;
        for (const auto& L : Linhas) {
            D.Posicao = R++;
            D.gravacampo("NOME", L.Nome);
            D.gravacampo("APELIDO", L.Apelido);
            D.gravacampointeiro("IDADE", L.Idade);
            D.gravacampofloat("VALOR", L.Valor);
            D.gravacampo("ATIVO", L.Ativo);
            D.gravacampo("SEXO", L.Sexo);
            D.gravacampo("SIGLA", L.Sigla);
            D.gravacampofloat("NASC", L.Nasc);
            D.gravacampo("DT", L.Dt);
            D.gravacampointeiro("Q", L.Q);
            D.gravacampo("S", L.S);
            D.Grava();
        }
        ASSERT_EQ(D.Registros, 6);
    }

    struct TCaso {
        const char* Sql;
        std::vector<std::int32_t> Esperado;
        int Erro = 0;
    };

    // fazquery, the memory scan and the walk forwards and backwards give the same records.
    static void Confere(TDararix& D, const TCaso& C) {
        SCOPED_TRACE(std::string("query [") + C.Sql + "]");
        PoeSQL(D, C.Sql);
        D.SetErro(0);
        int UltimoErro = 0;
        D.OnErro = [&](TObject*) { UltimoErro = D.Erro(); };
        D.fazquery();
        EXPECT_EQ(Hits(D), C.Esperado);
        EXPECT_EQ(UltimoErro, C.Erro);
        std::vector<std::int32_t> Vistos;
        for (D.PrimeiroMemoria(nullptr); D.Posicao != -1; D.ProximoMemoria(nullptr))
            Vistos.push_back(D.Posicao);
        EXPECT_EQ(Vistos, C.Esperado) << "memory scan";
        Vistos.clear();
        for (D.Primeiro(); D.Posicao != -1; D.Proximo())
            Vistos.push_back(D.Posicao);
        EXPECT_EQ(Vistos, C.Esperado) << "walk";
        D.OnErro = nullptr;
        if (C.Erro == ErroCampoInexistente)
            return; // the stop request ends the walk backwards at its first record too
        Vistos.clear();
        for (D.Ultimo(); D.Posicao != -1; D.Anterior())
            Vistos.insert(Vistos.begin(), D.Posicao);
        EXPECT_EQ(Vistos, C.Esperado) << "walk backwards";
    }
};

TEST_F(RegistrosTest, QueryTable) {
    TDararix D(nullptr);
    Abre(D);
    const std::vector<std::int32_t> Todos{0, 1, 2, 3, 4, 5};
    const TCaso Casos[] = {
        // OR within a line, AND across lines, blank lines skipped.
        {"NOME = ANA IDADE > 30", {1, 2}},
        {"NOME = ANA\nIDADE > 30", {1}},
        {"NOME = ANA\n\n   \nIDADE > 30", {1}},
        {"NOME = ANA,IDADE > 30", {1, 2}},
        {"NOME V SIGLA = MG", {2, 3}}, // V takes no value: two clauses
        // Text fields: the field's text upper-cased and trimmed.
        {"NOME = AB", {0}},
        {"NOME = ab", {0}}, // the operand is upper-cased too
        {"NOME I A", {0, 1, 4}},
        {"NOME I ABC", {}},
        {"NOME NI ABC", Todos},
        {"NOME N= ANA", {0, 2, 3, 4, 5}},
        {"NOME V", {2}},
        {"NOME NV", {0, 1, 3, 4, 5}},
        {"NOME C NA", {1}},
        {"NOME NC NA", {0, 2, 3, 4, 5}},
        {"NOME T SA", {3}},
        {"NOME NT SA", {0, 1, 2, 4, 5}},
        {"NOME L C*A", {3}},
        {"NOME > B", {3}},
        {"NOME ~ KASA", {3}}, // phonetic keys: CASA and KASA read alike
        {"NOME N~ KASA", {0, 1, 2, 4, 5}},
        {"APELIDO ~ ANINHA", {1}},
        {"SIGLA = RJ", {1}},
        {"SIGLA = 12", {}}, // equality of texts is never equality of numbers
        {"NOME = 12", {}},
        {"NOME = 0012", {5}},
        {"NOME = \"ANA\"", {1}},
        {"NOME = \"\"", {}}, // an empty field reads as one blank
        // Numbers.
        {"IDADE N>= 25", {3, 5}},
        {"IDADE >= 20\nIDADE <= 31", {0, 2, 4}},
        {"IDADE = 30", {4}},
        {"IDADE <> 30", {0, 1, 2, 3, 5}},
        {"IDADE = abc", {}},
        {"VALOR = 0.3", {1}}, // the field's text: 0.1 + 0.2 reads 0.3
        {"VALOR = 0.30000000000000004", {}},
        {"VALOR > 10", {2, 5}},
        {"VALOR >= 10", {2, 4, 5}},
        {"VALOR < 0", {3}},
        {"VALOR = \"1,5\"", {0}},
        {"VALOR = 1,5", {}, ErroCampoInexistente}, // "," ends a word: "5" is the next FIELD
        {"Q < 0", {0}},
        {"Q N< 7", {1, 3}},
        {"S = 2.25", {1}},
        {"S < 0", {2}},
        {"ATIVO = S", {0, 2, 4}},
        {"ATIVO <> SIM", {1, 3, 5}},
        {"ATIVO = \"\"", {1, 3, 5}},
        {"SEXO = F", {0, 3, 5}},
        {"SEXO V", {2}},
        {"DT = 05/03/2007", {0}},
        {"DT >= 01/01/2000", {0, 1}},
        // Record numbers and dates.
        {"@IND < 2", {0, 1}},
        {"@ind >= 4", {4, 5}},
        {"@IND = 3 NOME = AB", {0, 3}},
        {"*NASC = 2024", {0, 1}},
        {"*NASC = 03/2024", {0, 1}},
        {"*NASC = 16/03/2024", {1}},
        {"*NASC < 2024", {2}},
        {"*NASC > 2024", {3, 4, 5}},
        {"*NASC = HOJE", {3}},
        {"*NASC = hoje", {3}},
        {"*NASC = MES", {3}},
        {"NASC = 15/03/2024", {0}}, // a DOUBLE against a date: its day number
        {"NASC > 31/12/2024", {3, 4, 5}},
        // Hostile values: each VALUE is one literal, whatever it holds.
        {"NOME C \xA7", {4}},
        {"NOME C \"\xB6\"", {4}},
        {"NOME C \",\"", {4}},
        {"NOME C =", {4}},
        {"NOME = \"A\"", {}},
        {"NOME = \"X = 1, IDADE > 0\"", {}},
        {"NOME I \"A\"\nNOME C \"=X\"", {4}},
        {"APELIDO = \"1) | (1\"", {5}},
        // Malformed: an operator not in the table, an operator not for the type.
        {"NOME ?? X", {}, 20},
        {"NOME c NA", {1}}, // the record test upper-cases OP
        {"ATIVO > S", {}, 25},
        {"SEXO C M", {}, 22},
        {"IDADE C 3", {}, 23},
        {"VALOR C 1", {}, 24},
        {"*NASC -> X", {}, 24},
        {"NOME ?? X IDADE = 12", {5}, 20},
        // An undeclared field stops the scan where it is reached.
        {"XYZ = 1", {}, ErroCampoInexistente},
        {"IDADE > 20 XYZ = 1", {0, 1, 2}, ErroCampoInexistente},
        {"*XYZ = 2024", {}, ErroCampoInexistente},
        // Expression lines: field values as single operands.
        {"\xB6\xABIDADE\xBB + 1 > 31", {1, 2}},
        {"\xB6\xABNOME\xBB = 'ANA'", {1}},
        {"\xB6\xABNOME\xBB = 'ana'", {1}},
        {"\xB6\"IDADE\" * 2 = 60", {4}},
        {"\xB6\xB6IDADE\xB6 >= 40", {1}},
        {"\xB6\xAB@IND\xBB < 2", {0, 1}},
        {"\xB6\xABIDADE\xBB > 20 AND \xABIDADE\xBB < 30", {0}},
        {"\xB6\xABIDADE\xBB < 20 OR \xABNOME\xBB = 'ANA'", {1, 3, 5}},
        {"\xB6NOT \xABIDADE\xBB > 20", {3, 5}},
        {"\xB6(\xABIDADE\xBB - 10) / 2 = 15", {1}},
        {"\xB6\xABVALOR\xBB * 10 = 3", {1}},
        {"\xB6\xABIDADE\xBB", Todos},
        {"\xB6\xAB" "APELIDO\xBB", {}}, // blank values are 0; a text that is no number is 0
        {"\xB6" "1", Todos},
        {"\xB6" "0", {}},
        {"\xB6\xABNOME\xBB = 12", {}}, // a text compares as a text
        {"\xB6\xABNOME\xBB = '0012'", {5}},
        {"\xB6\xABNOME\xBB = 'A\"B,\xA7\xB6=X'", {4}},
        {"\xB6\xAB" "APELIDO\xBB = 'X'", {}}, // "1) | (1" is one operand
        {"\xB6\xABIDADE\xBB > 20\nNOME I A", {0, 1, 4}},
        {"\xB6\xABIDADE\xBB >", {}, 28},
        {"\xB6\xABIDADE\xBB / 0", {}, 28},
        {"\xB6\xABIDADE > 3", {}, 28},
        {"\xB6\xABIDADE\xBB ; 3", {}, 28},
    };
    for (const TCaso& C : Casos)
        Confere(D, C);
}

TEST_F(RegistrosTest, BlankQueries) {
    TDararix D(nullptr);
    Abre(D);
    D.Posicao = 0;
    D.Le();
    EXPECT_FALSE(D.testaregistro()) << "an empty query";
    PoeSQL(D, "   \n\n ");
    EXPECT_FALSE(D.testaregistro()) << "a query of blank lines matches no record";
    PoeSQL(D, "NOME = AB");
    EXPECT_TRUE(D.testaregistro());
    // The scans with a query without text walk every record, as they always did.
    PoeSQL(D, "  ");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(RegistrosTest, DateClauseThatCannotBeWritten) {
    TDararix D(nullptr);
    Abre(D);
    D.Posicao = 2;
    D.Le();
    D.gravacampofloat("NASC", 1e12); // no year of the calendar
    D.Grava();
    Confere(D, {"*NASC = 2023", {}, 26});
    Confere(D, {"*NASC = 2023 IDADE = 31", {}, 26}); // the line ends there
    Confere(D, {"IDADE = 31 *NASC = 2023", {2}, 0});
}

TEST_F(RegistrosTest, ComputedFields) {
    TDararix D(nullptr);
    Abre(D);
    D.OnLeCampoVirtual = [&](TObject*, const AnsiString& Campo, AnsiString& Valor, int&, bool& Valido, int P) {
        if (Campo != "DOBRO")
            return;
        Valido = true;
        Valor = P < 0 ? AnsiString("Dobro") : IntToStr(2 * D.lecampointeiro("IDADE"));
    };
    const TCaso Casos[] = {
        {"DOBRO = 50", {0}},
        {"DOBRO > 70", {1}},
        {"DOBRO > 100", {0, 1, 2, 3, 4, 5}}, // its answer is a text: "50" > "100"
        {"DOBRO I 6", {2, 4}},
        {"DOBRO = 50\nNOME = AB", {0}},
        {"NOME = ANA", {1}}, // declared fields still go through the event first
        {"\xB6\xAB" "DOBRO\xBB = '80'", {1}},
        {"XYZ = 1", {}, ErroCampoInexistente},
    };
    for (const TCaso& C : Casos)
        Confere(D, C);
}

// A handler that changes SQL (and runs the new query) in the middle of a record test: the
// test under way ends on the query it started with, the next record takes the new one.
TEST_F(RegistrosTest, HandlerChangingTheQueryMidTest) {
    TDararix D(nullptr);
    Abre(D);
    bool Trocou = false;
    D.OnLeCampoVirtual = [&](TObject*, const AnsiString& Campo, AnsiString& Valor, int&, bool& Valido, int P) {
        if (Campo != "DOBRO" || P < 0)
            return;
        if (!Trocou) {
            Trocou = true;
            PoeSQL(D, "IDADE = 40");
            EXPECT_FALSE(D.testaregistro());
        }
        Valido = true;
        Valor = "X";
    };
    PoeSQL(D, "DOBRO = X\nNOME = AB");
    D.Posicao = 0;
    D.Le();
    EXPECT_TRUE(D.testaregistro());
    EXPECT_TRUE(Trocou);
    D.Posicao = 1;
    D.Le();
    EXPECT_TRUE(D.testaregistro()) << "IDADE = 40";
}

// Relation operators assign; the record is written only when it passes and LiberaTroca is on.
TEST_F(RegistrosTest, Assignments) {
    const auto Texto = [](TDararix& D, const char* Campo, int R) {
        AnsiString T;
        D.lecampostring(Campo, R, T);
        return std::string(T);
    };
    const struct {
        const char* Sql;
        bool Libera;
        std::vector<std::int32_t> Hits;
        const char* Nome1; // NOME and APELIDO of record 1 on file afterwards
        const char* Apelido1;
        int Erro;
    } Casos[] = {
        {"NOME -> APELIDO", false, {0, 1, 2, 3, 4, 5}, "ANA", "Aninha", 0},
        {"NOME -> APELIDO", true, {0, 1, 2, 3, 4, 5}, "", "ANA", 0},
        {"NOME <- APELIDO", true, {0, 1, 2, 3, 4, 5}, "Aninha", "", 0},
        {"NOME <-> APELIDO", true, {0, 1, 2, 3, 4, 5}, "Aninha", "ANA", 0},
        {"NOME +> APELIDO", true, {0, 1, 2, 3, 4, 5}, "ANA", "ANA", 0},
        {"NOME <+ APELIDO", true, {0, 1, 2, 3, 4, 5}, "Aninha", "Aninha", 0},
        {"APELIDO <$ \"X, Y\"", true, {0, 1, 2, 3, 4, 5}, "ANA", "X, Y", 0},
        {"@IND +> APELIDO", true, {0, 1, 2, 3, 4, 5}, "ANA", "1", 0},
        {"IDADE > 30\nNOME <-> APELIDO", true, {1, 2}, "Aninha", "ANA", 0},
        {"NOME <-> APELIDO\nIDADE > 100", true, {}, "ANA", "Aninha", 0}, // changed, failed, not written
        // A name that is no field: nothing is moved and nothing emptied.
        {"NOME -> XYZ", true, {}, "ANA", "Aninha", ErroCampoInexistente},
        {"XYZ -> NOME", true, {}, "ANA", "Aninha", ErroCampoInexistente},
        {"NOME <-> XYZ", true, {}, "ANA", "Aninha", ErroCampoInexistente},
        {"NOME -> @IND", true, {}, "ANA", "Aninha", ErroCampoInexistente},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::string(C.Sql) + (C.Libera ? " (written)" : ""));
        TDararix D(nullptr);
        Abre(D);
        D.LiberaTroca = C.Libera;
        PoeSQL(D, C.Sql);
        int Erro = 0;
        D.OnErro = [&](TObject*) { Erro = D.Erro(); };
        D.fazquery();
        EXPECT_EQ(Hits(D), C.Hits);
        EXPECT_EQ(Erro, C.Erro);
        D.OnErro = nullptr;
        D.Fecha();
        EXPECT_EQ(Texto(D, "NOME", 1), C.Nome1);
        EXPECT_EQ(Texto(D, "APELIDO", 1), C.Apelido1);
        EXPECT_EQ(Texto(D, "IDADE", 1), "40");
    }
    // A date written by the query: today's date into every record the scan reaches.
    TDararix D(nullptr);
    Abre(D);
    D.LiberaTroca = true;
    PoeSQL(D, "*NASC <$ HOJE");
    D.fazquery();
    EXPECT_EQ(D.Achados, 6);
    for (int R = 0; R < 6; ++R) {
        D.Posicao = R;
        D.Le();
        EXPECT_EQ(D.lecampofloat("NASC"), Date()) << R;
    }
    PoeSQL(D, "*DT <$ 02/03/2004\nIDADE = 40");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1}));
    D.Posicao = 1;
    D.Le();
    EXPECT_EQ(D.lecampo("DT"), "02/03/2004");
    D.Posicao = 0;
    D.Le();
    EXPECT_EQ(D.lecampo("DT"), "05/03/2007") << "a record that failed keeps its date on file";
}

// The memory scan reads only the tested code fields from their arrays when every field the
// query names is a code field, and reads records otherwise; the hits are the same.
TEST_F(RegistrosTest, CodeIndexPath) {
    TDararix D(nullptr);
    Abre(D);
    TStringList C;
    C.Add("IDADE");
    C.Add("NOME");
    C.Add("NASC");
    D.Setcampocodigos(C);
    D.manterindiceporcodigo = true;
    D.montaindiceporcodigos();
    int Lidos = 0;
    D.OnAntesLe = [&](TObject*, int&) { ++Lidos; };
    const struct { const char* Sql; bool PeloIndice; std::vector<std::int32_t> Hits; } Casos[] = {
        {"IDADE > 30", true, {1, 2}},
        {"IDADE > 30 NOME = CASA", true, {1, 2, 3}},
        {"NOME I A\n@IND > 0", true, {1, 4}},
        {"*NASC = 2024", true, {0, 1}},
        {"IDADE > 30 VALOR > 100", false, {1, 2}}, // VALOR is no code field
        {"\xB6\xABIDADE\xBB > 30", false, {1, 2}},
        {"IDADE > 30\nNOME -> APELIDO", false, {1, 2}},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Sql);
        PoeSQL(D, Caso.Sql);
        D.Posicao = 5;
        D.Le();
        Lidos = 0;
        D.fazquery();
        EXPECT_EQ(Hits(D), Caso.Hits);
        EXPECT_EQ(Lidos == 0, Caso.PeloIndice) << Lidos << " records read";
    }
    // Without the index kept, every record is read.
    D.manterindiceporcodigo = false;
    PoeSQL(D, "IDADE > 30");
    Lidos = 0;
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Lidos, 6);
}

TEST_F(RegistrosTest, ExcludedRecordsAreSkipped) {
    TDararix D(nullptr);
    Abre(D);
    for (std::int32_t R : {1, 4, 99}) {
        D.ListaExcluidos.GaranteIndice(D.ListaExcluidos.Total);
        std::memcpy(D.ListaExcluidos.PonteiroDe(D.ListaExcluidos.Total - 1), &R, 4);
    }
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 2, 3, 5}));
    PoeSQL(D, "IDADE > 20");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 2}));
    TIArqMem Lista;
    Lista.TamRegistro = 4;
    for (std::int32_t R : {4, 2, 1, 0}) {
        Lista.GaranteIndice(Lista.Total);
        std::memcpy(Lista.PonteiroDe(Lista.Total - 1), &R, 4);
    }
    D.FazQuerysobreQuerymemoria(Lista);
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{2, 0}));
    // The list is taken in again by the next scan.
    D.ListaExcluidos.Libera();
    D.ListaExcluidos.TamRegistro = 4;
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 1, 2, 4}));
}

TEST_F(RegistrosTest, CompiledQueryFollowsSQL) {
    TDararix D(nullptr);
    Abre(D);
    PoeSQL(D, "IDADE > 30");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1, 2}));
    D.SQL().Add("NOME = ANA");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1})) << "a line added";
    D.SQL().Delete(0);
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1})) << "a line deleted";
    D.SQL().Put(0, "NOME = CASA");
    D.Posicao = 3;
    D.Le();
    EXPECT_TRUE(D.testaregistro()) << "a line replaced";
    D.SQL().SetText("IDADE < 20");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{3, 5}));
    // A program that takes the list's change event over still gets its new text run.
    D.SQL().OnChange = nullptr;
    D.SQL().Clear();
    D.SQL().Add("IDADE = 40");
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{1}));
    // Fields declared anew: the same names at other places.
    TDararix E(nullptr);
    Declara(E, Path("motor2.dat"), {"A:LONGINT;", "B:LONGINT;"});
    for (int R = 0; R < 3; ++R) {
        E.Posicao = R;
        E.gravacampointeiro("A", R);
        E.gravacampointeiro("B", 10 * R);
        E.Grava();
    }
    PoeSQL(E, "B = 10");
    E.fazquery();
    EXPECT_EQ(Hits(E), (std::vector<std::int32_t>{1}));
    E.Fecha();
    Declara(E, Path("motor2.dat"), {"B:LONGINT;", "A:LONGINT;"});
    E.fazquery();
    EXPECT_EQ(Hits(E), (std::vector<std::int32_t>{})) << "B is now the first four bytes: 0, 1, 2";
    PoeSQL(E, "B = 1");
    E.fazquery();
    EXPECT_EQ(Hits(E), (std::vector<std::int32_t>{1}));
}

TEST_F(RegistrosTest, CancelAndProgress) {
    TDararix D(nullptr);
    Abre(D);
    PoeSQL(D, "IDADE > 0");
    D.OnProcesso = [](TObject*, int Tipo, int Ps, int, bool& Cancela) { Cancela = Tipo == 3 && Ps == 3; };
    D.fazquery();
    EXPECT_EQ(Hits(D), (std::vector<std::int32_t>{0, 1, 2}));
    D.Posicao = -1;
    D.Proximo();
    D.Proximo();
    D.Proximo();
    EXPECT_EQ(D.Posicao, 2);
    D.Proximo();
    EXPECT_EQ(D.Posicao, -1) << "cancelled at record 3";
}

} // namespace

namespace {

// Random records and random queries, the hits against the same query worked out here record
// by record from the values written: whole numbers as numbers, floating point through its 15
// significant digits, texts upper-cased and trimmed.
struct TLinhaAleatoria {
    int Idade, Q;
    double Valor;
    std::string Nome, Sigla;
};

std::string Maiusculo(std::string S) {
    for (char& C : S)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

std::string Aparado(const std::string& S) {
    const auto I = S.find_first_not_of(' ');
    if (I == std::string::npos)
        return " ";
    return S.substr(I, S.find_last_not_of(' ') - I + 1);
}

double Quinze(double X) {
    char B[64];
    std::snprintf(B, sizeof B, "%.15g", X);
    return std::strtod(B, nullptr);
}

template <typename T>
bool Ordem(T A, T B, const std::string& Op) {
    if (Op == "=" || Op == "N<>") return A == B;
    if (Op == "<>" || Op == "N=") return A != B;
    if (Op == ">" || Op == "N<=") return A > B;
    if (Op == "<" || Op == "N>=") return A < B;
    if (Op == ">=" || Op == "N<") return A >= B;
    if (Op == "<=" || Op == "N>") return A <= B;
    ADD_FAILURE() << "operator " << Op;
    return false;
}

bool TextoPassa(const std::string& Campo, const std::string& Op, const std::string& Valor) {
    const std::string V = Aparado(Maiusculo(Campo)), W = Maiusculo(Valor);
    const bool Comeca = !W.empty() && V.size() >= W.size() && V.compare(0, W.size(), W) == 0;
    const bool Contem = !W.empty() && V.find(W) != std::string::npos;
    const bool Termina = V.size() >= W.size() && V.compare(V.size() - W.size(), W.size(), W) == 0;
    if (Op == "I") return Comeca;
    if (Op == "NI") return !Comeca;
    if (Op == "C") return Contem;
    if (Op == "NC") return !Contem;
    if (Op == "T") return Termina;
    if (Op == "NT") return !Termina;
    if (Op == "V") return V == " ";
    if (Op == "NV") return V != " ";
    return Ordem(V.compare(W), 0, Op);
}

struct TClausulaAleatoria {
    std::string Campo, Op, Valor;
    bool Passa(const TLinhaAleatoria& L, int R) const {
        if (Campo == "@IND") return Ordem<long>(R, std::stol(Valor), Op);
        if (Campo == "IDADE") return Ordem<long>(L.Idade, std::stol(Valor), Op);
        if (Campo == "Q") return Ordem<long>(L.Q, std::stol(Valor), Op);
        if (Campo == "VALOR") return Ordem(Quinze(L.Valor), std::strtod(Valor.c_str(), nullptr), Op);
        return TextoPassa(Campo == "NOME" ? L.Nome : L.Sigla, Op, Valor);
    }
};

std::vector<std::vector<TClausulaAleatoria>> ConsultaAleatoria(std::mt19937& G) {
    const char* const Ordens[] = {"=", ">", "<", ">=", "<=", "<>", "N=", "N>", "N<", "N>=", "N<="};
    const char* const Textos[] = {"=", ">", "<", ">=", "<=", "<>", "N=", "I", "NI", "C", "NC", "T", "NT", "V", "NV"};
    auto Um = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(G); };
    auto Letras = [&](const char* A, int Max) {
        std::string S;
        for (int I = 1 + Um(Max); I > 0; --I)
            S += A[Um(static_cast<int>(std::strlen(A)))];
        return S;
    };
    std::vector<std::vector<TClausulaAleatoria>> Q(static_cast<std::size_t>(1 + Um(3)));
    for (auto& Linha : Q) {
        for (int I = 1 + Um(3); I > 0; --I) {
            TClausulaAleatoria C;
            switch (Um(6)) {
            case 0: C = {"IDADE", Ordens[Um(11)], std::to_string(Um(201) - 50)}; break;
            case 1: C = {"Q", Ordens[Um(11)], std::to_string(Um(11) - 5)}; break;
            case 2: {
                char B[32];
                std::snprintf(B, sizeof B, "%.1f", (Um(201) - 100) / 10.0);
                C = {"VALOR", Ordens[Um(11)], B};
                break;
            }
            case 3: C = {"NOME", Textos[Um(15)], Letras("ABCabc", 2)}; break;
            case 4: C = {"SIGLA", Textos[Um(15)], Letras("XYZxy", 2)}; break;
            default: C = {"@IND", Ordens[Um(11)], std::to_string(Um(400))}; break;
            }
            if (C.Op.find('V') != std::string::npos)
                C.Valor.clear();
            Linha.push_back(C);
        }
    }
    return Q;
}

class AleatorioTest : public DbTest {};

TEST_F(AleatorioTest, ScansMatchARecordByRecordEvaluation) {
    for (unsigned Semente : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(Semente));
        std::mt19937 G(Semente);
        auto Um = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(G); };
        TDararix D(nullptr);
        Declara(D, Path("aleatorio" + std::to_string(Semente) + ".dat"),
                {"IDADE:LONGINT;", "Q:SMALLINT;", "VALOR:DOUBLE;", "NOME:STRING;[12]", "SIGLA:STRIG;[4]"});
        std::vector<TLinhaAleatoria> Dados;
        for (int R = 0; R < 400; ++R) {
            TLinhaAleatoria L{Um(201) - 50, Um(11) - 5, (Um(201) - 100) * 0.1, "", ""};
            for (int I = Um(6); I > 0; --I)
                L.Nome += "ABCab "[Um(6)];
            for (int I = Um(4); I > 0; --I)
                L.Sigla += "XYZxy"[Um(5)];
            D.Posicao = R;
            D.gravacampointeiro("IDADE", L.Idade);
            D.gravacampointeiro("Q", L.Q);
            D.gravacampofloat("VALOR", L.Valor);
            D.gravacampo("NOME", L.Nome);
            D.gravacampo("SIGLA", L.Sigla);
            D.Grava();
            L.Sigla = Aparado(L.Sigla); // a STRIG keeps no blanks at its ends
            Dados.push_back(L);
        }
        int Seletivas = 0; // queries that keep some records and drop others
        for (int Vez = 0; Vez < 40; ++Vez) {
            const auto Q = ConsultaAleatoria(G);
            std::string Texto;
            for (const auto& Linha : Q) {
                for (const auto& C : Linha)
                    Texto += C.Campo + " " + C.Op + (C.Valor.empty() ? "" : " " + C.Valor) + " ";
                Texto += "\n";
            }
            SCOPED_TRACE(Texto);
            // Over all records, or over a random list of them in its own order.
            TIArqMem Lista;
            Lista.TamRegistro = 4;
            const bool SobreLista = Vez % 4 == 3;
            std::vector<std::int32_t> Caminho;
            for (int R = 0; R < 400; ++R)
                if (!SobreLista || Um(3) == 0)
                    Caminho.push_back(R);
            if (SobreLista) {
                std::shuffle(Caminho.begin(), Caminho.end(), G);
                for (std::int32_t R : Caminho) {
                    Lista.GaranteIndice(Lista.Total);
                    std::memcpy(Lista.PonteiroDe(Lista.Total - 1), &R, 4);
                }
            }
            std::vector<std::int32_t> Esperado;
            for (std::int32_t R : Caminho) {
                bool Todas = true;
                for (const auto& Linha : Q)
                    Todas = Todas && std::any_of(Linha.begin(), Linha.end(), [&](const TClausulaAleatoria& C) {
                                return C.Passa(Dados[static_cast<std::size_t>(R)], R);
                            });
                if (Todas)
                    Esperado.push_back(R);
            }
            PoeSQL(D, Texto);
            // Records read one by one, through the read cache, and over the code arrays.
            const int Forma = Vez % 3;
            D.CacheDeLeitura = Forma == 1;
            if (Forma == 2 && !D.manterindiceporcodigo) {
                TStringList C;
                for (const char* N : {"IDADE", "Q", "VALOR", "NOME", "SIGLA"})
                    C.Add(N);
                D.Setcampocodigos(C);
                D.manterindiceporcodigo = true;
                D.montaindiceporcodigos();
            }
            D.manterindiceporcodigo = Forma == 2;
            if (SobreLista)
                D.FazQuerysobreQuerymemoria(Lista);
            else
                D.fazquery();
            EXPECT_EQ(Hits(D), Esperado) << "form " << Forma;
            EXPECT_EQ(D.Erro(), 0);
            Seletivas += !Esperado.empty() && Esperado.size() < Caminho.size();
            if (SobreLista || Vez % 5 != 0)
                continue;
            std::vector<std::int32_t> Vistos;
            for (D.Primeiro(); D.Posicao != -1; D.Proximo())
                Vistos.push_back(D.Posicao);
            EXPECT_EQ(Vistos, Esperado) << "walk";
        }
        EXPECT_GT(Seletivas, 10);
    }
}

} // namespace

namespace {

class ProgressoTest : public DbTest {
protected:
    ~ProgressoTest() override { SetTickCountSource(nullptr); }
    void Abre(TDararix& D) {
        Declara(D, Path("progresso.dat"), {"A:LONGINT;", "B:LONGINT;"});
        for (int R = 0; R < 300; ++R) {
            D.Posicao = R;
            D.gravacampointeiro("A", 300 - R);
            D.Grava();
        }
    }
};

// The screen box of a long run is shown once the run has lasted its wait, and taken down.
TEST_F(ProgressoTest, ProgressBoxes) {
    TDararix D(nullptr);
    Abre(D);
    std::uint32_t Relogio = 0;
    int Chamadas = 0;
    std::uint32_t PorChamada = 0, PorLeitura = 0;
    SetTickCountSource([&] {
        ++Chamadas;
        return Relogio += PorChamada;
    });
    const int Antes = Screen->FormCount();
    int Maximo = 0;
    D.OnAntesLe = [&](TObject*, int&) {
        Relogio += PorLeitura;
        Maximo = std::max(Maximo, Screen->FormCount());
    };
    PoeSQL(D, "A > 10");
    // A run over records that lasts 1.5 s: "Filtrando..." after half a second.
    PorLeitura = 5;
    D.fazquery2();
    EXPECT_EQ(D.Achados, 290);
    EXPECT_EQ(Maximo, Antes + 1);
    EXPECT_EQ(Screen->FormCount(), Antes) << "taken down at the end";
    // A short run shows nothing.
    Maximo = 0;
    PorLeitura = 1;
    D.fazquery2();
    EXPECT_EQ(Maximo, Antes);
    // Over code arrays only, no record is read and no box is looked at.
    TStringList C;
    C.Add("A");
    D.Setcampocodigos(C);
    D.manterindiceporcodigo = true;
    D.montaindiceporcodigos();
    PorLeitura = 0;
    PorChamada = 1000;
    Chamadas = 0;
    D.fazquery2();
    EXPECT_EQ(D.Achados, 290);
    EXPECT_LE(Chamadas, 1);
    EXPECT_EQ(Screen->FormCount(), Antes);
    D.manterindiceporcodigo = false;
    // The general sort: "Ordenando..." after a second.
    TStringList O;
    O.Add("A");
    D.SetOrdenacao(O);
    D.OnAntesLe = nullptr;
    PorChamada = 600;
    std::vector<int> Caixas;
    D.OnProcesso = [&](TObject*, int Tipo, int, int, bool&) {
        if (Tipo == 5)
            Caixas.push_back(Screen->FormCount() - Antes);
    };
    D.ordenatudo();
    EXPECT_EQ(D.query_le(0), 299);
    ASSERT_FALSE(Caixas.empty());
    EXPECT_EQ(Caixas.front(), 0) << "not at the start";
    EXPECT_EQ(*std::max_element(Caixas.begin(), Caixas.end()), 1);
    EXPECT_EQ(Screen->FormCount(), Antes);
}

} // namespace
