/*
 * Checks TDararix against dBase III tables: the header and descriptors it creates, the date and
 * record count its writes stamp, the damaged headers it refuses with ErroCabecalhoDBF while
 * leaving the file as it was, and the other field letters it maps. Declarations read from a header
 * start with a one-byte A000x flag field, and most fields become text of their stored width. Two
 * tests trade files both ways with Python's dbfread and dbf through RunPython.
 */
#include "DbFixture.h"

#include "foundation/aleph.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace {

using namespace std::string_literals;

class DBFTest : public DbTest {
protected:
    DBFTest() {
        // Writes stamp this date into header bytes 1 to 3 as 2024 - 1900 = 0x7C, 3 and 5.
        AnoHoje = 2024; MesHoje = 3; DiaHoje = 5;
    }
};

// Builds a 32-byte field descriptor: the name NUL-padded to 11 bytes (with no terminator at 11
// characters), the type letter, four zeros, the length and decimal count as single bytes, then 14
// zeros. Nome must not exceed 11 characters.
std::string Descritor(const std::string& Nome, char Tipo, int Len, int Dec) {
    std::string D = Nome + std::string(11 - Nome.size(), '\0');
    D += Tipo;
    D += std::string(4, '\0');
    D += static_cast<char>(Len);
    D += static_cast<char>(Dec);
    return D + std::string(14, '\0');
}

TEST_F(DBFTest, CreatedHeaderByteForByteAndReadBack) {
    TDararix D(nullptr);
    Declara(D, Path("a.dbf"), {"NOME:STRING;[30]", "VALOR:DOUBLE;"});
    const std::string B = Bytes(Path("a.dbf"));
    ASSERT_EQ(B.size(), 97u);
    int Y, M, Dia;
    DecodeDate(Date(), Y, M, Dia);
    // The header size is 0x61 = 97 (32 + two descriptors + 0x0D) and the record size is 0x3F = 63
    // (flag + 30 + 32), both little-endian. STRING;[30] is stored as C 30 and DOUBLE as N 32,15.
    EXPECT_EQ(B.substr(0, 32), "\x03"s + char(Y - 1900) + char(M) + char(Dia) + "\0\0\0\0\x61\0\x3F\0"s + std::string(20, '\0'));
    EXPECT_EQ(B.substr(32, 32), Descritor("NOME", 'C', 30, 0));
    EXPECT_EQ(B.substr(64, 32), Descritor("VALOR", 'N', 32, 15));
    EXPECT_EQ(B[96], '\x0D');
    // Read back, every field is text of its stored width behind the A000x flag, so TamReg is 63
    // rather than 31 + 8.
    EXPECT_EQ(D.Variaveis().Text(), "A000x:byte;\r\nNOME:strig;[30]\r\nVALOR:strig;[32]\r\n");
    EXPECT_EQ(D.TamReg, 63);
    EXPECT_EQ(D.HeaderSize, 97);
}

TEST_F(DBFTest, WritesSetTheFlagCountAndStartDate) {
    TDararix D(nullptr);
    Declara(D, Path("w.dbf"), {"NOME:STRING;[8]", "QTD:LONGINT;"});
    D.Abre();
    for (int I = 0; I < 11; ++I) {
        D.Posicao = D.Registros;
        D.gravacampo("NOME", "N" + std::to_string(I));
        D.gravacampo("QTD", std::to_string(I * 2));
        *D.Ponteiro("A000X") = '*';
        D.Grava();
        ASSERT_EQ(D.Erro(), 0);
    }
    D.Fecha();
    const std::string B = Bytes(Path("w.dbf"));
    // Bytes 1 to 3 hold the fixture's date and bytes 4 to 7 hold the count 11 = 0x0B.
    EXPECT_EQ(B.substr(1, 7), "\x7C\x03\x05\x0B\0\0\0"s);
    // The file is 97 header bytes plus 11 records of 1 + 8 + 32 = 41, with no end-of-file byte.
    EXPECT_EQ(B.size(), 32u + 64 + 1 + 11 * 41);
    EXPECT_EQ(B[97], ' ');
    // Numbers are left-aligned and blank-padded like text.
    EXPECT_EQ(B.substr(97, 41), " N0      0" + std::string(31, ' '));
}

// Headers another writer or damage may leave: error 32, the declarations as they were.
TEST_F(DBFTest, CorruptHeaders) {
    // A valid header: size 0x41 = 65 and record size 0x0B = 11 (flag + 10), giving two fields.
    const std::string Bom = "\x03\x7C\x01\x01\0\0\0\0\x41\0\x0B\0"s + std::string(20, '\0') + Descritor("A", 'C', 10, 0) + "\x0D";
    auto Com = [&](std::size_t At, std::string Bytes) { std::string S = Bom; S.replace(At, Bytes.size(), Bytes); return S; };
    // A header size of 33 leaves room for no descriptor, so only the flag is declared, with record
    // size 1.
    const struct { const char* Caso; std::string Dados; int Erro; int Campos; } Casos[] = {
        {"good", Bom, 0, 2},
        {"header size 33", Com(8, "\x21\0"s).substr(0, 33).replace(10, 2, "\x01\0"s), 0, 1},
        {"header size 32", Com(8, "\x20\0"s), ErroCabecalhoDBF, 0},
        {"header size above 34912", Com(8, "\x61\x88"s), ErroCabecalhoDBF, 0},
        {"header past the end", Com(8, "\x00\x10"s), ErroCabecalhoDBF, 0},
        {"blank name", Com(32, "\0"s), ErroCabecalhoDBF, 0},
        {"name that declares", Com(32, "A:LONGINT(9"s), ErroCabecalhoDBF, 0},
        {"record size that does not add up", Com(10, "\x0C\0"s), ErroCabecalhoDBF, 0},
        {"short file", Bom.substr(0, 20), ErroCabecalhoDBF, 0},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        Write(Path("k.dbf"), C.Dados);
        TDararix D(nullptr);
        D.SetNome(Path("k.dbf"));
        // With no declarations set, FazLista reads them from the header.
        D.FazLista();
        EXPECT_EQ(D.Erro(), C.Erro);
        EXPECT_EQ(D.NumeroDeCampos(), C.Campos);
        EXPECT_EQ(Bytes(Path("k.dbf")), C.Dados);
    }
}

TEST_F(DBFTest, OtherLettersAndElevenCharacterNamesKeepTheLayout) {
    // The fields use letters I (4 bytes) and D (8), and the first name fills all 11 bytes; the
    // record size is 0x0D = 1 + 4 + 8.
    const std::string Cabecalho = "\x03\x7C\x01\x01\x01\0\0\0\x61\0\x0D\0"s + std::string(20, '\0') +
                                  Descritor("ABCDEFGHIJK", 'I', 4, 0) + Descritor("D", 'D', 8, 0) + "\x0D";
    Write(Path("o.dbf"), Cabecalho + " \x01\x02\x03\x04" "20240305");
    TDararix D(nullptr);
    D.SetNome(Path("o.dbf"));
    D.FazLista();
    EXPECT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Variaveis().Text(), "A000x:byte;\r\nABCDEFGHIJK:strig;[4]\r\nD:datadbf;\r\n");
    ASSERT_EQ(D.TamReg, 13);
    D.Abre();
    ASSERT_EQ(D.Registros, 1);
    D.Posicao = 0;
    D.Le();
    // The stored "20240305" reads back as day/month/year.
    EXPECT_EQ(D.lecampo("D"), "05/03/2024");
}

TEST_F(DBFTest, LongTextFieldsCannotBeCreated) {
    TDararix D(nullptr);
    Declara(D, Path("l.dbf"), {"T:STRING;[300]"});
    // A descriptor holds its length in one byte, so [300] is refused and no file is left behind.
    EXPECT_EQ(D.Erro(), ErroCabecalhoDBF);
    EXPECT_FALSE(std::filesystem::exists(Path("l.dbf")));
}

// Files we create and update, read by Python's dbfread.
TEST_F(DBFTest, DbfreadReadsWhatWeWrite) {
    TDararix D(nullptr);
    // These are stored as C 12, N 32,15, N 32,0 and C 3, which the first printed line checks.
    Declara(D, Path("p.dbf"), {"NOME:STRING;[12]", "VALOR:DOUBLE;", "QTD:LONGINT;", "COD:STRIG;[3]"});
    D.Abre();
    const struct { const char* Nome; const char* Valor; const char* Qtd; const char* Cod; } Linhas[] = {
        {"Ana", "12.5", "3", "A1"}, {"Jo\xE3o \xC7", "-0.25", "-7", "B"}, {"", "", "", ""}};
    for (const auto& L : Linhas) {
        D.Posicao = D.Registros;
        D.gravacampo("NOME", L.Nome);
        D.gravacampo("VALOR", L.Valor);
        D.gravacampo("QTD", L.Qtd);
        D.gravacampo("COD", L.Cod);
        D.Grava();
    }
    D.Posicao = 0; // an update in place
    D.Le();
    D.gravacampo("QTD", "4");
    // Rewriting record 0 in place leaves the count at 3.
    D.Grava();
    D.Fecha();
    std::string Out;
    ASSERT_EQ(RunPython("import dbfread\n"
                        "t = dbfread.DBF('" + Path("p.dbf") + "', encoding='cp1252')\n"
                        "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
                        "print(len(t))\n"
                        "for r in t: print(list(r.values()))\n", Out), 0) << Out;
    EXPECT_EQ(Out,
              "[('NOME', 'C', 12, 0), ('VALOR', 'N', 32, 15), ('QTD', 'N', 32, 0), ('COD', 'C', 3, 0)]\n"
              "3\n"
              "['Ana', 12.5, 4, 'A1']\n"
              "['João Ç', -0.25, -7, 'B']\n"
              "['', None, None, '']\n");
}

// Files Python's dbf makes (with its end-of-file byte), read and appended to by us.
TEST_F(DBFTest, WeReadWhatPythonDbfWrites) {
    std::string Out;
    ASSERT_EQ(RunPython("import dbf, datetime\n"
                        "t = dbf.Table('" + Path("py.dbf") + "', 'nome C(10); qtd N(5,0); dia D; ok L', dbf_type='db3', codepage='cp1252')\n"
                        "t.open(dbf.READ_WRITE)\n"
                        "t.append(('Zé', 12, datetime.date(2023, 7, 9), True))\n"
                        "t.append(('Bia', -3, datetime.date(1999, 12, 31), False))\n"
                        "t.close()\n", Out), 0) << Out;
    TDararix D(nullptr);
    D.SetNome(Path("py.dbf"));
    // From Python's table, N(5,0) and the logical field become text of 5 and 1 bytes, and the date
    // becomes datadbf.
    D.FazLista();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Variaveis().Text(), "A000x:byte;\r\nNOME:strig;[10]\r\nQTD:strig;[5]\r\nDIA:datadbf;\r\nOK:strig;[1]\r\n");
    D.Abre();
    ASSERT_EQ(D.Registros, 2);
    D.Posicao = 1;
    D.Le();
    EXPECT_EQ(D.lecampo("NOME"), "Bia");
    EXPECT_EQ(D.lecampo("QTD"), "-3");
    EXPECT_EQ(D.lecampo("DIA"), "31/12/1999");
    EXPECT_EQ(D.lecampo("OK"), "F");
    D.Posicao = 0;
    D.Le();
    EXPECT_EQ(D.lecampo("NOME"), "Z\xE9");
    EXPECT_EQ(D.lecampo("DIA"), "09/07/2023");
    D.Posicao = D.Registros;
    D.gravacampo("NOME", "Novo");
    D.gravacampo("QTD", "5");
    // Dates are written from day/month/year text, and dbfread reads this one as 2024-02-01.
    D.gravacampo("DIA", "1/2/2024");
    D.gravacampo("OK", "T");
    D.Grava();
    D.Fecha();
    ASSERT_EQ(RunPython("import dbfread\n"
                        "for r in dbfread.DBF('" + Path("py.dbf") + "', encoding='cp1252'): print(list(r.values()))\n", Out), 0) << Out;
    EXPECT_EQ(Out, "['Zé', 12, datetime.date(2023, 7, 9), True]\n"
                   "['Bia', -3, datetime.date(1999, 12, 31), False]\n"
                   "['Novo', 5, datetime.date(2024, 2, 1), True]\n");
}

} // namespace
