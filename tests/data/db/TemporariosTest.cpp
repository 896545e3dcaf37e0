// Temporary code fields: made empty, filled from all records or from the hits, joined from
// another database, grouped along sorted hits, and removed again.
#include "tests/data/db/DbFixture.h"

#include <cstring>

namespace {

// Two schemas, sales and clients, share a SIGLA field so joins can be tested on a text key as well
// as on a LONGINT key.
class TemporariosTest : public DbTest {
protected:
    void Vendas(TDararix& D) {
        Declara(D, Path("vendas.dat"), {"CIDADE:STRING;[10]", "CLIENTE:LONGINT;", "VALOR:DOUBLE;", "SIGLA:STRING;[4]"});
    }
    void Clientes(TDararix& D) {
        Declara(D, Path("clientes.dat"), {"CODIGO:LONGINT;", "NOME:STRING;[20]", "SIGLA:STRING;[4]"});
    }
    // The city pattern repeats every 10 records. CLIENTE cycles 100, 101, 102, VALOR is I + 0.5
    // and SIGLA alternates A, B, so record 4 is SP, 101, 4.5, "A".
    void EscreveVendas(int N) {
        TDararix D(nullptr);
        Vendas(D);
        const char* Cidades[] = {"RIO", "RIO", "RIO", "SP", "SP", "BH", "BH", "BH", "BH", "POA"};
        for (int I = 0; I < N; ++I) {
            D.Posicao = I;
            D.gravacampo("CIDADE", Cidades[I % 10]);
            D.gravacampointeiro("CLIENTE", 100 + I % 3);
            D.gravacampofloat("VALOR", I + 0.5);
            D.gravacampo("SIGLA", I % 2 ? "B" : "A");
            D.Grava();
        }
    }
    // Copies sizeof(T) bytes from record R's entry in the code array and returns zero when
    // ponteirodocodigo2 gives null, as it does past the last record or for a closed array.
    template <typename T>
    static T Entrada(TDararix& D, const char* Campo, int R) {
        T V{};
        const void* P = D.ponteirodocodigo2(Campo, R);
        if (P)
            std::memcpy(&V, P, sizeof V);
        return V;
    }
};

TEST_F(TemporariosTest, MadeAndFilled) {
    EscreveVendas(10);
    TDararix D(nullptr);
    Vendas(D);
    D.Abre();
    D.criacodigotemporario("_Z", 6);
    ASSERT_EQ(D.campocodigos().Count(), 1);
    EXPECT_EQ(D.campocodigos()[0], "_Z"); // as written
    for (int R = 0; R < 10; ++R)
        EXPECT_EQ(Entrada<std::int32_t>(D, "_Z", R), 0);
    // Ten records means indices 0 to 9 only.
    EXPECT_EQ(D.ponteirodocodigo2("_Z", 10), nullptr);

    D.abrecodigotemporarioGERAL("VALOR");
    for (int R = 0; R < 10; ++R)
        EXPECT_EQ(Entrada<double>(D, "VALOR", R), R + 0.5);

    PoeHits(D, {2, 5});
    D.SetPosind(-1); // no hit selected: the cursor comes back as it was
    D.Posicao = 7;
    // The plain form fills only the hit records 2 and 5. Every other entry stays zero.
    D.abrecodigotemporario("CLIENTE");
    for (int R = 0; R < 10; ++R)
        EXPECT_EQ(Entrada<std::int32_t>(D, "CLIENTE", R), R == 2 || R == 5 ? 100 + R % 3 : 0) << R;
    EXPECT_EQ(D.Posicao, 7);
    // Hit 1 is record 5, so after restoring it Posicao moves from 7 to 5.
    D.SetPosind(1); // a hit selected: restoring it makes its record current
    D.abrecodigotemporario("_X");
    EXPECT_EQ(D.Posicao, 5);

    // An undeclared name stays in the list with an empty array.
    D.abrecodigotemporarioGERAL("NADA");
    EXPECT_EQ(D.Erro(), ErroCampoInexistente);
    // The five names are _Z, VALOR, CLIENTE, _X and NADA. The three closes remove the last three
    // added, so CLIENTE's array is gone and reads give null.
    EXPECT_EQ(D.campocodigos().Count(), 5);
    D.fechacodigotemporario();
    D.fechacodigotemporario();
    D.fechacodigotemporario();
    EXPECT_EQ(D.campocodigos().Count(), 2);
    EXPECT_EQ(D.ponteirodocodigo2("CLIENTE", 2), nullptr);
}

TEST_F(TemporariosTest, GroupsAlongSortedHits) {
    EscreveVendas(5); // RIO RIO RIO SP SP
    TDararix D(nullptr);
    Vendas(D);
    D.Abre();
    PoeHits(D, {0, 1, 2, 3, 4});
    // After the hits are grouped by CIDADE, each run keeps its last record: 2 for RIO and 4 for
    // SP. The count goes into that record's entry, and other entries stay 0.
    D.groupcampotemporario("_CONTA", "CIDADE", true, "");
    ASSERT_EQ(D.Achados, 2);
    EXPECT_EQ(D.query_le(0), 2);
    EXPECT_EQ(D.query_le(1), 4);
    EXPECT_EQ(Entrada<std::int32_t>(D, "_CONTA", 2), 3);
    EXPECT_EQ(Entrada<std::int32_t>(D, "_CONTA", 4), 2);
    EXPECT_EQ(Entrada<std::int32_t>(D, "_CONTA", 0), 0);
    // The database is left closed after grouping.
    EXPECT_FALSE(D.Aberto());

    PoeHits(D, {0, 1, 2, 3, 4});
    D.groupcampotemporario("_SOMA", "CIDADE", false, "VALOR");
    // The sums per run are 0.5 + 1.5 + 2.5 = 4.5 for RIO and 3.5 + 4.5 = 8 for SP.
    EXPECT_EQ(Entrada<double>(D, "_SOMA", 2), 0.5 + 1.5 + 2.5);
    EXPECT_EQ(Entrada<double>(D, "_SOMA", 4), 3.5 + 4.5);
}

TEST_F(TemporariosTest, JoinsFromAnotherDatabase) {
    EscreveVendas(4);
    {
        TDararix C(nullptr);
        Clientes(C);
        const struct { int Codigo; const char* Nome; const char* Sigla; } Cs[] = {
            {101, "ANA", "B"}, {100, "BRUNO COM UM NOME LONGO", "A"}};
        for (int I = 0; I < 2; ++I) {
            C.Posicao = I;
            C.gravacampointeiro("CODIGO", Cs[I].Codigo);
            C.gravacampo("NOME", Cs[I].Nome);
            C.gravacampo("SIGLA", Cs[I].Sigla);
            C.Grava();
        }
    }
    TDararix D(nullptr), C(nullptr);
    Vendas(D);
    Clientes(C);
    D.Abre();
    // A LONGINT key: CLIENTE 100, 101, 102, 100.
    D.joincampotemporario("_NOME", "CLIENTE", C, "NOME", "CODIGO");
    AnsiString T;
    const char* Esperado[] = {"BRUNO COM UM NOME LO", "ANA", "", "BRUNO COM UM NOME LO"};
    for (int R = 0; R < 4; ++R) {
        // The first argument picks the temporary field by its place: 0 is _NOME here and 1 is
        // _NOME2 below.
        D.leindicestring(0, R, T);
        EXPECT_EQ(T, Esperado[R]) << R;
    }
    EXPECT_FALSE(C.Aberto());
    // A text key, compared as stored.
    D.joincampotemporario("_NOME2", "SIGLA", C, "NOME", "SIGLA");
    D.leindicestring(1, 1, T);
    EXPECT_EQ(T, "ANA");
    D.leindicestring(1, 0, T);
    EXPECT_EQ(T, "BRUNO COM UM NOME LO");
}

TEST_F(TemporariosTest, ClosingInColumnModeKeepsTheColumns) {
    TDararix D(nullptr);
    D.ModoINM = true;
    Declara(D, Path("c.dat"), {"A:LONGINT;", "B:LONGINT;"});
    for (int R = 0; R < 3; ++R) {
        D.Posicao = R;
        D.gravacampointeiro("A", R);
        D.gravacampointeiro("B", 10 * R);
        D.Grava();
    }
    // In ModoINM, B is a declared column. After closing, its c.I_B file remains and reading record
    // 2 still gives 20.
    D.abrecodigotemporarioGERAL("B");
    EXPECT_EQ(Entrada<std::int32_t>(D, "B", 2), 20);
    D.fechacodigotemporario();
    EXPECT_TRUE(std::filesystem::exists(Path("c.I_B"))); // the column holds data
    D.Posicao = 2;
    D.Le();
    EXPECT_EQ(D.lecampointeiro("B"), 20);
}

} // namespace
