/*
 * Tests how TDararix turns text and typed values into a field's stored bytes and back. The fixture
 * declares c.dat with nineteen fields of varied types and never opens it, so most tests work only
 * on the record buffer. Campo exposes a field's raw bytes, which lets each test check the stored
 * form as well as the text that lecampo reads back. The cases within a test run one after another
 * on the same buffer, so a later case can see bytes an earlier one left. FieldsOfAnyRecord is the
 * only test that writes a file, through its own database.
 */
#include "DbFixture.h"

#include "foundation/beth.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace std::string_literals;

// Each test gets a fresh D, already declared by the constructor, whose record buffer the tests
// write and read directly.
class CamposTest : public DbTest {
protected:
    // X:FOO is a type with no entry, DT carries a title and a "%data%" marker after its type, and
    // FIM sits right after ST so that a read running past ST would meet its byte.
    CamposTest() {
        Declara(D, Path("c.dat"),
                {"S:STRING;[5]", "L:LONGINT;", "SM:SMALLINT;", "I:INTEGER;", "W:WORD;", "DB:DOUBLE;", "SG:SINGLE;",
                 "B:BOOLEAN;", "BY:BYTE;", "C:CHAR;", "R:REAL;", "X:FOO;", "T:STRIG;[4]", "Z:STRIG0;[4]",
                 "DD:DATADBF;", "E:EXTENDED;", "DT:DOUBLE;Quando %data%^12^#x", "ST:STRIG;[3]", "FIM:BYTE;"});
    }
    // Takes the field's width from CampoTamanho and its bytes from Ponteirow at the field's index,
    // so embedded zeros and stale tail bytes are kept in the result.
    std::string Campo(const char* Nome) {
        const int N = D.IndicedoCampo(Nome);
        return std::string(reinterpret_cast<const char*>(D.Ponteirow(N)), D.CampoTamanho(N));
    }
    TDararix D{nullptr};
};

// Text in, the field's bytes, text out; expected values from the type table and from the
// codecs' own layouts.
TEST_F(CamposTest, TextToBytesToText) {
    // Worked values: SM "70000" keeps 70000 − 65536 = 4464 = 0x1170, stored low byte first as 70
    // 11. BY "300" keeps 300 − 256 = 44 = 0x2C. The empty S case expects "\0ABCDE" because only
    // the length byte changes and the previous case's ABCDE stays behind it.
    const struct { const char* Campo; std::string Texto, Bytes, Lido; } Casos[] = {
        {"S", "ABCDEFG", "\x05" "ABCDE", "ABCDE"},
        {"S", "", "\0ABCDE"s, ""},
        {"L", "-2", "\xFE\xFF\xFF\xFF", "-2"},
        {"L", "abc", "\0\0\0\0"s, "0"},
        {"L", "5000000000", "\0\0\0\0"s, "0"},     // not a 32-bit number
        {"SM", "70000", "\x70\x11", "4464"},        // cut to 16 bits
        {"I", "-1", "\xFF\xFF", "-1"},
        {"W", "65535", "\xFF\xFF", "65535"},
        {"W", "-1", "\xFF\xFF", "65535"},
        {"BY", "300", "\x2C", "44"},
        {"DB", "1.5", "\0\0\0\0\0\0\xF8\x3F"s, "1.5"},
        {"DB", "2,5", "\0\0\0\0\0\0\x04\x40"s, "2.5"},
        {"DB", "", std::string(8, '\0'), "0"},
        {"SG", "0.1", "\xCD\xCC\xCC\x3D", "0.1"},
        {"SG", "3.14159265", "\xDB\x0F\x49\x40", "3.141593"},
        {"B", "", "\xFF", "S"},
        {"B", "no", "\0"s, "N"},
        {"B", "F", "\0"s, "N"},
        {"B", "0", "\0"s, "N"},
        {"B", "sim", "\xFF", "S"},
        {"C", "", " ", " "},
        {"C", "xyz", "x", "x"},
        {"R", "1.5", "\x81\0\0\0\0\x40"s, "1.5"},
        {"R", "-1", "\x81\0\0\0\0\x80"s, "-1"},
        {"R", "0", std::string(6, '\0'), "0"},
        {"T", "AB", "AB  ", "AB"},
        {"T", "ABCDEF", "ABCD", "ABCD"},
        {"DD", "5/3/07", "20070305", "05/03/2007"},
        {"DD", "3/1998", "19980301", "01/03/1998"},
        {"DD", "1/1/50", "20500101", "01/01/2050"},
        {"DD", "1/1/51", "19510101", "01/01/1951"},
        {"E", "1", "\0\0\0\0\0\0\0\x80\xFF\x3F"s, "1"},
        {"E", "-0.5", "\0\0\0\0\0\0\0\x80\xFE\xBF"s, "-0.5"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::string(C.Campo) + " <- '" + C.Texto + "'");
        D.gravacampo(C.Campo, C.Texto);
        // Texts such as "abc" or "5000000000" for L store zero without raising ErroConversao.
        EXPECT_EQ(D.Erro() == ErroConversao, false);
        const std::string B = Campo(C.Campo);
        // Only the prefix given in the case is compared, so bytes past it in the field are not
        // checked.
        EXPECT_EQ(B.substr(0, C.Bytes.size()), C.Bytes);
        EXPECT_EQ(D.lecampo(C.Campo), C.Lido);
    }
}

// The year of a dBase date is made four digits first; only then does a year below 100 take
// its century (below 51: 20yy, 51 to 99: 19yy). A four-digit year of 100 or more is kept.
TEST_F(CamposTest, DbaseDateYearsAreMadeFourDigitsFirst) {
    // Examples: "0050" is already four digits but below 100, so it becomes 2050. "123" pads to
    // 0123, which is 100 or more and is kept. "12345" keeps its last four digits, 2345. An empty
    // year is 00, which gives 2000.
    const struct { const char* Texto; const char* Bytes; } Casos[] = {
        {"1/1/123", "01230101"},   {"1/2/0050", "20500201"}, {"1/2/0051", "19510201"},
        {"1/1/50", "20500101"},    {"1/1/51", "19510101"},   {"1/1/99", "19990101"},
        {"1/1/00", "20000101"},    {"1/1/0", "20000101"},    {"1/1/7", "20070101"},
        {"1/1/100", "01000101"},   {"1/1/0999", "09990101"}, {"1/1/2024", "20240101"},
        {"1/1/12345", "23450101"}, {"3/1998", "19980301"},   {"3/ 051 ", "19510301"},
        {"31/12/ 1899 ", "18991231"}, {"1/1/", "20000101"},  {"1/1/ab", "00ab0101"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Texto);
        D.gravacampo("DD", C.Texto);
        EXPECT_EQ(Campo("DD"), C.Bytes);
    }
}

// Each case first stores "2" and clears the error, so the check shows the rejected value left
// those bytes alone. 1E39 is beyond the range of a single, about 3.4E38.
TEST_F(CamposTest, OutOfRangeValuesKeepTheField) {
    const struct { const char* Campo; const char* Texto; } Casos[] = {
        {"R", "1E39"}, {"R", "NAN"}, {"SG", "1E39"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::string(C.Campo) + " <- " + C.Texto);
        D.gravacampo(C.Campo, "2");
        D.SetErro(0);
        D.gravacampo(C.Campo, C.Texto);
        EXPECT_EQ(D.Erro(), ErroConversao);
        EXPECT_EQ(D.lecampo(C.Campo), "2");
    }
}

// Writing "AB" over "qqqq" writes A, B and one zero, and leaves the fourth byte as it was.
TEST_F(CamposTest, Strig0KeepsItsTailAndReadsStopAtTheField) {
    std::memset(D.Ponteiro("Z"), 'q', 4);
    D.gravacampo("Z", "AB");
    EXPECT_EQ(Campo("Z"), "AB\0q"s);
    EXPECT_EQ(D.lecampo("Z"), "AB");
    // A full STRIG0 or STRIG holds no zero: its text ends with the field, not in the next one.
    std::memset(D.Ponteiro("Z"), 'w', 4);
    std::memset(D.Ponteiro("ST"), 'k', 3);
    *D.Ponteiro("FIM") = 'F';
    EXPECT_EQ(D.lecampo("Z"), "wwww");
    EXPECT_EQ(D.lecampo("ST"), "kkk");
    // A length byte beyond the field reads as the field's width.
    *D.Ponteiro("S") = 200;
    EXPECT_EQ(D.lecampo("S").size(), 5u);
    // A blank DATADBF reads as its separators.
    D.gravacampo("DD", "");
    std::memset(D.Ponteiro("DD"), ' ', 8);
    EXPECT_EQ(D.lecampo("DD"), "//");
}

TEST_F(CamposTest, DateFieldsNanAndIndex) {
    // The fraction .5 adds 12:00:00 to the date. A whole number reads without a time, and zero
    // reads as empty text.
    double V = 36526.5;
    std::memcpy(D.Ponteiro("DT"), &V, 8);
    EXPECT_EQ(D.lecampo("DT"), "01/01/2000 12:00:00");
    V = 36526;
    std::memcpy(D.Ponteiro("DT"), &V, 8);
    EXPECT_EQ(D.lecampo("DT"), "01/01/2000");
    EXPECT_DOUBLE_EQ(D.lecampofloat("DT"), 36526);
    V = 0;
    std::memcpy(D.Ponteiro("DT"), &V, 8);
    EXPECT_EQ(D.lecampo("DT"), "");
    D.gravacampo("DT", "02/01/2000 06:00:00");
    std::memcpy(&V, D.Ponteiro("DT"), 8);
    // Six in the morning of the day after 36526 is 36527 + 6/24 = 36527.25.
    EXPECT_DOUBLE_EQ(V, 36527.25);
    EXPECT_TRUE(D.campodata("DT"));
    // The title is the text after the type up to the "%" marker. A field with no title gives its
    // own name, and an unknown field gives empty text.
    EXPECT_EQ(D.titulocampo("DT"), "Quando ");
    EXPECT_EQ(D.titulocampo("DB"), "DB");
    EXPECT_EQ(D.titulocampo("NADA"), "");

    // With VazioNaN set, blank text stores NaN and NaN reads as empty text. Once the flag is
    // cleared, the same bytes read as "NAN".
    D.VazioNaN = true;
    D.gravacampo("DB", " ");
    std::memcpy(&V, D.Ponteiro("DB"), 8);
    EXPECT_TRUE(std::isnan(V));
    EXPECT_EQ(D.lecampo("DB"), "");
    D.gravacampo("E", "");
    EXPECT_EQ(D.lecampo("E"), "");
    D.VazioNaN = false;
    EXPECT_EQ(D.lecampo("DB"), "NAN");

    D.Posicao = 17;
    // The pseudo-field "@ind", blanks and all, reads the current Posicao.
    EXPECT_EQ(D.lecampo(" @ind "), "17");
    EXPECT_EQ(D.lecampo("NADA"), "");
    EXPECT_EQ(D.Erro(), ErroCampoInexistente);
}

TEST_F(CamposTest, TypedShortcutsAndClearing) {
    D.gravacampointeiro("L", -42);
    EXPECT_EQ(D.lecampointeiro("L"), -42);
    D.gravacampofloat("DB", 0.25);
    EXPECT_DOUBLE_EQ(D.lecampofloat("DB"), 0.25);
    D.gravacampobool("B", false);
    EXPECT_FALSE(D.lecampobool("B"));
    D.gravacampobool("B", true);
    EXPECT_TRUE(D.lecampobool("B"));
    // A STRING holding "FALSE" reads as false, while "Fim" reads as true because it does not start
    // with N.
    D.gravacampo("S", "FALSE");
    EXPECT_FALSE(D.lecampobool("S"));
    D.gravacampo("T", "Fim");
    EXPECT_TRUE(D.lecampobool("T")); // only "0", "FALSE" and N... read as false
    EXPECT_FALSE(D.lecampobool("NADA"));
    EXPECT_EQ(D.lecampointeiro("NADA"), 0);
    AnsiString T;
    TDararix::BoolToStr(true, T);
    EXPECT_EQ(T, "S");
    D.limpacampos();
    EXPECT_EQ(D.lecampo("B"), "S"); // the empty text is true for a BOOLEAN
    EXPECT_EQ(D.lecampo("L"), "0");
    EXPECT_EQ(D.lecampo("T"), "");
}

// gravacampointeiro and gravacampofloat store the number's text through gravacampon: every
// field must hold the same bytes as that text stored by gravacampon, and leave the text
// reader's validity flag as it does.
TEST_F(CamposTest, TypedWritesStoreWhatTheirTextWould) {
    // The buffer is refilled with 0x5A before each write, so both writes start from the same
    // bytes. Both starting values of ConversaoValida are tried, which tells a write that leaves
    // the flag untouched apart from one that sets it.
    const auto Igual = [&](const char* Nome, const std::function<void()>& Escreve, const std::string& Texto) {
        for (const bool Antes : {false, true}) {
            std::memset(D.RegPonteiro(), 0x5A, static_cast<std::size_t>(D.TamReg));
            ConversaoValida = Antes;
            D.gravacampon(D.IndicedoCampo(Nome), Texto);
            const std::string Esperado = Campo(Nome);
            const bool ValidaEsperada = ConversaoValida;
            std::memset(D.RegPonteiro(), 0x5A, static_cast<std::size_t>(D.TamReg));
            ConversaoValida = Antes;
            Escreve();
            EXPECT_EQ(Campo(Nome), Esperado) << Nome << " <- " << Texto;
            EXPECT_EQ(ConversaoValida, ValidaEsperada) << Nome << " <- " << Texto;
        }
    };
    // The values sit on the edges where 8-, 16- and 32-bit fields wrap or change sign.
    const std::int32_t Inteiros[] = {0, 1, -1, 127, 128, 255, 256, 32767, 32768, -32768, -32769, 65535, 65536,
                                     INT32_MAX, INT32_MIN, 123456789};
    for (const char* Nome : {"L", "SM", "I", "W", "BY", "DB", "S", "T", "B", "C", "R"})
        for (const std::int32_t V : Inteiros)
            Igual(Nome, [&] { D.gravacampointeiro(Nome, V); }, std::string(IntToStr(V)));
    // The list includes NaN, both infinities, the smallest denormal, −0 and values near the
    // fifteen-digit boundary.
    std::vector<double> Reais = {0.25, -0.25, 1, 0.1, 1.0 / 3, 2.0 / 3, 1e-4, 9.99999999999999e-5, 123456789012345.0,
                                 999999999999999.0, 1e15, 1e16, 1e300, 5e-324, -0.0, 0.0, 0.30000000000000004,
                                 12345.678901234567, std::nan(""), HUGE_VAL, -HUGE_VAL, 3.14159265358979, 1e-5};
    std::mt19937_64 Sorte(45);
    for (int I = 0; I < 2000; ++I) {
        // Each round adds three values: a random bit pattern (which can be any double, NaN
        // included), a two-decimal value in −10000.00..10000.00, and a 53-bit integer scaled down
        // by 2^0 to 2^−59.
        const std::uint64_t Bits = Sorte();
        double V;
        std::memcpy(&V, &Bits, sizeof V);
        Reais.push_back(V);
        Reais.push_back(static_cast<double>(static_cast<std::int64_t>(Sorte() % 2000001) - 1000000) / 100.0);
        Reais.push_back(std::ldexp(static_cast<double>(Sorte() % (1ull << 53)), -static_cast<int>(Sorte() % 60)));
    }
    for (const char* Nome : {"DB", "SG", "R", "E", "L", "S"})
        for (const double V : Reais)
            Igual(Nome, [&] { D.gravacampofloat(Nome, V); }, std::string(FloatToStr(V)));
}

// Names are found whatever their case and blanks, and again after the fields are declared
// anew: the same name then stands for the new table's field, or for none.
TEST_F(CamposTest, FieldNamesFollowANewDeclaration) {
    // Field indices start at 1, so L, the second declared field, is 2.
    EXPECT_EQ(D.IndicedoCampo("L"), 2);
    EXPECT_EQ(D.IndicedoCampo(" l "), 2);
    EXPECT_EQ(D.IndicedoCampo("L"), 2);
    // All 19 names in turn, forwards and backwards: more names than are kept.
    const char* const Nomes[] = {"S", "L", "SM", "I", "W", "DB", "SG", "B", "BY", "C",
                                 "R", "X", "T", "Z", "DD", "E", "DT", "ST", "FIM"};
    for (int Vez = 0; Vez < 4; ++Vez)
        for (int K = 0; K < 19; ++K) {
            // Even rounds walk the names forward and odd rounds walk them backward.
            const int N = Vez % 2 ? 18 - K : K;
            EXPECT_EQ(D.IndicedoCampo(Nomes[N]), N + 1) << Nomes[N];
        }
    TDararix Outro(nullptr);
    Declara(Outro, Path("o.dat"), {"A:LONGINT;", "L:DOUBLE;"});
    // Another database's L is its own second field, so a lookup on one database must not answer
    // for the other.
    EXPECT_EQ(Outro.IndicedoCampo("L"), 2);
    // Redeclaring D moves L to the fourth field, and both spellings of its name must follow it
    // there.
    Declara(D, Path("c.dat"), {"X1:BYTE;", "X2:BYTE;", "X3:BYTE;", "L:LONGINT;"});
    EXPECT_EQ(D.IndicedoCampo("L"), 4);
    EXPECT_EQ(D.IndicedoCampo(" l "), 4);
    D.gravacampointeiro("L", 7);
    EXPECT_EQ(D.lecampointeiro("L"), 7);
    EXPECT_EQ(D.lecampo("X1"), "0");
    Declara(D, Path("c.dat"), {"X1:BYTE;"});
    // Once L is no longer declared, the lookup returns 0 and sets ErroCampoInexistente.
    EXPECT_EQ(D.IndicedoCampo("L"), 0);
    EXPECT_EQ(D.Erro(), ErroCampoInexistente);
}

TEST_F(CamposTest, VirtualFieldsComeFirst) {
    // The read handler claims only CALC. Every other name falls through to the declared fields.
    D.OnLeCampoVirtual = [](TObject*, const AnsiString& Campo, AnsiString& Valor, int& Largura, bool& Valido, int) {
        Valido = Campo == "CALC";
        Valor = "42";
        Largura = 3;
    };
    std::vector<std::string> Escritos;
    // This handler sees every write, L included. Because it marks only CALC as valid, L is still
    // stored in its field.
    D.OnEscreveCampoVirtual = [&](TObject*, const AnsiString& Campo, const AnsiString& Valor, bool& Valido, int) {
        Valido = Campo == "CALC";
        Escritos.push_back(Campo + "=" + Valor);
    };
    EXPECT_EQ(D.lecampo("CALC"), "42");
    EXPECT_EQ(D.levirtual("CALC"), "42");
    EXPECT_TRUE(D.campovirtual("CALC"));
    EXPECT_FALSE(D.campovirtual("L"));
    D.gravacampo("CALC", "1");
    D.gravacampo("L", "7");
    EXPECT_EQ(D.lecampo("L"), "7");
    EXPECT_EQ(Escritos, (std::vector<std::string>{"CALC=1", "L=7"}));
}

TEST_F(CamposTest, FieldsOfAnyRecord) {
    TDararix F(nullptr);
    Declara(F, Path("q.dat"), {"N:LONGINT;"});
    F.Abre();
    for (int I = 0; I < 3; ++I) {
        F.Posicao = F.Registros;
        F.gravacampointeiro("N", I * 10);
        F.Grava();
    }
    F.Fecha();
    AnsiString T;
    // lecampostring reads record 2 of the closed file into T. Posicao stays 1 and the database
    // stays closed.
    F.Posicao = 1;
    F.lecampostring("N", 2, T);
    EXPECT_EQ(T, "20");
    EXPECT_EQ(F.Posicao, 1);
    EXPECT_FALSE(F.Aberto());
    int Leituras = 0;
    F.OnAntesLe = [&](TObject*, int&) { ++Leituras; };
    // Record 3 lies past the three written records: T comes back empty and OnAntesLe never runs.
    F.lecampostring("N", 3, T);
    EXPECT_EQ(T, "");
    EXPECT_EQ(Leituras, 0);
    F.gravacampostring("N", "99", 0);
    F.lecampostring("N", 0, T);
    EXPECT_EQ(T, "99");
}

} // namespace
