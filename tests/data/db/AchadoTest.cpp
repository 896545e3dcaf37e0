// The lookups of one field through a key (lecampoachado, lecampoachado2, lecampoachado3):
// found, not found, undeclared fields, every key type, a closed file opened and closed again,
// and the current record left as it was.
#include "tests/data/db/DbFixture.h"

namespace {

class AchadoTest : public DbTest {
protected:
    void Abre(TDararix& D) {
        Declara(D, Path("achado.lbx"),
                {"COD:LONGINT;", "NOME:STRING;[10]", "SIGLA:STRIG;[4]", "V:DOUBLE;", "Q:SMALLINT;", "E:EXTENDED;",
                 "DT:DATADBF;", "I:INTEGER;"});
        const struct { int Cod; const char* Nome; const char* Sigla; const char* V; int Q; const char* E; const char* Dt; } Linhas[] = {
            {1, "ANA", "SP", "1.5", -3, "7.25", "5/3/07"},
            {2, "BIA", "RJ", "2.5", 9, "8", "1/1/2000"},
            {3, "ana", "MG", "1.5", 9, "7.25", "5/3/07"},
            {4, " CIDA", "rj", "0", 0, "0", "2/2/2002"},
        };
        int R = 0;
        for (const auto& L : Linhas) {
            D.Posicao = R++;
            D.gravacampointeiro("COD", L.Cod);
            D.gravacampo("NOME", L.Nome);
            D.gravacampo("SIGLA", L.Sigla);
            D.gravacampo("V", L.V);
            D.gravacampointeiro("Q", L.Q);
            D.gravacampo("E", L.E);
            D.gravacampo("DT", L.Dt);
            D.gravacampointeiro("I", L.Cod + 10);
            D.Grava();
        }
        ASSERT_EQ(D.Registros, 4);
    }
};

struct TCasoAchado {
    int Forma; // 1, 2 or 3: lecampoachado, lecampoachado2, lecampoachado3
    const char* Campo;      // the field read (the result field for the third form)
    const char* CampoChave; // the key field
    const char* Chave;
    const char* Esperado;
};

AnsiString Achado(TDararix& D, const TCasoAchado& C) {
    AnsiString T = "lixo";
    if (C.Forma == 1)
        D.lecampoachado(C.Campo, C.CampoChave, T, C.Chave);
    else if (C.Forma == 2)
        D.lecampoachado2(C.Campo, C.CampoChave, T, C.Chave);
    else
        D.lecampoachado3(C.CampoChave, C.Campo, T, C.Chave);
    return T;
}

TEST_F(AchadoTest, FoundAndNotFound) {
    TDararix D(nullptr);
    Abre(D);
    const TCasoAchado Casos[] = {
        // Exact texts of the records.
        {1, "NOME", "COD", "2", "BIA"},
        {1, "NOME", "COD", " 2", ""},
        {1, "COD", "NOME", "ana", "3"},
        {1, "COD", "NOME", "Ana", ""},
        {1, "COD", "SIGLA", "rj", "4"},
        {1, "NOME", "COD", "9", ""},
        {1, "NOME", "NADA", "1", ""},
        {1, "NADA", "COD", "1", ""},
        // A text search: STRING byte for byte after the key is upper-cased and trimmed,
        // STRIG as trimmed upper-case texts, numbers never.
        {2, "COD", "NOME", "BIA", "2"},
        {2, "COD", "NOME", " bia ", "2"},
        {2, "COD", "NOME", "BI", ""},
        {2, "COD", "SIGLA", "RJ", "2"},
        {2, "NOME", "COD", "2", ""},
        // The key in the key field's own type.
        {3, "NOME", "COD", "2", "BIA"},
        {3, "NOME", "COD", " 3 ", "ana"},
        {3, "NOME", "COD", "5", ""},
        {3, "COD", "NOME", "ANA", "1"},
        {3, "COD", "V", "2.5", "2"},
        {3, "COD", "V", "2,5", "2"},
        {3, "COD", "V", "3", ""},
        {3, "COD", "I", "13", "3"},
        {3, "COD", "Q", "9", "2"},
        {3, "COD", "Q", "-3", "1"},
        {3, "COD", "SIGLA", "rj", "2"},
        {3, "COD", "E", "7,25", "1"},
        {3, "COD", "E", "8", "2"},
        {3, "COD", "DT", "01/01/2000", "2"},
        {3, "COD", "DT", "2/2/02", "4"},
        {3, "COD", "DT", "3/3/03", ""},
        {3, "COD", "NADA", "1", ""},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::to_string(C.Forma) + " " + C.Campo + " by " + C.CampoChave + " = [" + C.Chave + "]");
        EXPECT_EQ(Achado(D, C), C.Esperado);
    }
}

TEST_F(AchadoTest, CodeArraysCompareUpperCasedAndTrimmed) {
    TDararix D(nullptr);
    Abre(D);
    TStringList C;
    C.Add("NOME");
    C.Add("COD");
    D.Setcampocodigos(C);
    D.manterindiceporcodigo = true;
    D.montaindiceporcodigos();
    ASSERT_TRUE(D.Codigos[0]);
    const TCasoAchado Casos[] = {
        {1, "COD", "NOME", "ana", "1"}, // the entry and the key upper-cased and trimmed
        {1, "COD", "NOME", "cida ", "4"},
        {1, "NOME", "COD", "3", "ana"},
        {1, "COD", "NOME", "EVA", ""},
        {3, "NOME", "COD", "4", " CIDA"},
        {3, "COD", "NOME", "ANA", "1"},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(std::string(Caso.Campo) + " by " + Caso.CampoChave + " = [" + Caso.Chave + "]");
        EXPECT_EQ(Achado(D, Caso), Caso.Esperado);
    }
}

TEST_F(AchadoTest, ClosedFileIsOpenedAndClosedAgain) {
    TDararix D(nullptr);
    Abre(D);
    D.Fecha();
    for (int Forma : {1, 2, 3}) {
        SCOPED_TRACE(Forma);
        ASSERT_FALSE(D.Aberto());
        const TCasoAchado C{Forma, "COD", "NOME", "BIA", "2"};
        EXPECT_EQ(Achado(D, C), "2");
        EXPECT_FALSE(D.Aberto());
        const TCasoAchado Nenhum{Forma, "COD", "NOME", "EVA", ""};
        EXPECT_EQ(Achado(D, Nenhum), "");
        EXPECT_FALSE(D.Aberto());
    }
    D.Abre();
    const TCasoAchado C{3, "NOME", "COD", "1", "ANA"};
    EXPECT_EQ(Achado(D, C), "ANA");
    EXPECT_TRUE(D.Aberto()) << "an open file stays open";
}

// A lookup reads other records; the current one, with a change not yet written, is given
// back whole, so its next Grava writes what the caller had.
TEST_F(AchadoTest, CurrentRecordIsKept) {
    TDararix D(nullptr);
    Abre(D);
    for (int Forma : {1, 2, 3}) {
        SCOPED_TRACE(Forma);
        D.Posicao = 1;
        D.Le();
        D.gravacampo("NOME", "ZECA");
        const TCasoAchado C{Forma, "COD", "NOME", "ANA", "1"};
        EXPECT_EQ(Achado(D, C), "1");
        EXPECT_EQ(D.Posicao, 1);
        EXPECT_EQ(D.lecampo("NOME"), "ZECA");
        EXPECT_EQ(D.lecampo("COD"), "2");
        D.Grava();
        AnsiString T;
        D.lecampostring("NOME", 0, T);
        EXPECT_EQ(T, "ANA") << "record 0 is untouched";
        D.lecampostring("NOME", 1, T);
        EXPECT_EQ(T, "ZECA");
        D.gravacampo("NOME", "BIA");
        D.Posicao = 1;
        D.Grava();
    }
}

} // namespace
