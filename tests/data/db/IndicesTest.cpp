// The code index: arrays of chosen fields built from the records, saved beside the data
// file, loaded back only when they can be believed, and kept in step by Le and Grava.
#include "tests/data/db/DbFixture.h"

#include "platform/rtl/IntConvert.h"

#include <chrono>
#include <cstring>
#include <random>

namespace {

namespace fs = std::filesystem;

// Every test works on clientes.dat, whose arrays 0 and 1 hold CODIGO and NOME and are saved as
// clientes.I0 and clientes.I1.
class IndicesTest : public DbTest {
protected:
    // The code fields are given as "codigo" and " nome "; the tests then read them as arrays 0 and
    // 1, expecting case and blanks not to matter.
    void Clientes(TDararix& D, bool Manter = true) {
        Declara(D, Path("clientes.dat"), {"CODIGO:LONGINT;", "NOME:STRING;[12]", "VALOR:DOUBLE;"});
        TStringList L;
        L.Add("codigo");
        L.Add(" nome ");
        D.Setcampocodigos(L);
        // Escreve and the reference scan pass false, so they read and write records without
        // keeping the code index.
        D.manterindiceporcodigo = Manter;
    }
    void Escreve(std::initializer_list<std::pair<int, const char*>> Registros) {
        TDararix D(nullptr);
        Clientes(D, false);
        int R = 0;
        for (const auto& [Codigo, Nome] : Registros) {
            D.Posicao = R++;
            D.gravacampointeiro("CODIGO", Codigo);
            D.gravacampo("NOME", Nome);
            // R is already incremented here, so record 0 gets VALOR 1.5, record 1 gets 3.0.
            D.gravacampofloat("VALOR", R * 1.5);
            D.Grava();
        }
    }
    // Packs each code as 4 bytes in host order, the layout the .I0 file is compared against.
    static std::string Longs(std::initializer_list<std::int32_t> V) {
        std::string S;
        for (std::int32_t X : V)
            S.append(reinterpret_cast<const char*>(&X), 4);
        return S;
    }
    // Moves the file's modification time back, which is how a stale or foreign-changed index is
    // produced.
    static void Envelhece(const std::string& Nome, int Segundos) {
        fs::last_write_time(Nome, fs::last_write_time(Nome) - std::chrono::seconds(Segundos));
    }
    std::string I0() const { return Path("clientes.I0"); }
    std::string I1() const { return Path("clientes.I1"); }
};

TEST_F(IndicesTest, OpenBuildsSavesAndThenLoads) {
    Escreve({{5, "ANA"}, {9, "BIA"}, {2, "CAIO"}});
    TDararix D(nullptr);
    Clientes(D);
    D.Abre();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(Bytes(I0()), Longs({5, 9, 2}));
    // Each NOME entry is 13 bytes, a length byte plus the 12 characters of STRING[12], so record
    // 1's entry starts at offset 13.
    EXPECT_EQ(Bytes(I1()).size(), 3u * 13);
    EXPECT_EQ(Bytes(I1()).substr(13, 4), std::string("\x03" "BIA"));
    D.Fecha();

    // A second open loads the file as it is (it is not older than the data and holds one
    // entry per record): an entry changed in the file is what the array holds.
    std::string Mudado = Longs({5, 77, 2});
    // Same size and newer than the data, so the next open trusts the file and loads the altered
    // 77.
    Write(I0(), Mudado);
    TDararix E(nullptr);
    Clientes(E);
    E.Abre();
    ASSERT_NE(E.ponteirodocodigo(0, 1), nullptr);
    std::int32_t V = 0;
    std::memcpy(&V, E.ponteirodocodigo(0, 1), 4);
    EXPECT_EQ(V, 77);
    // Reading the record repairs the entry, in memory and in its file.
    E.Posicao = 1;
    E.Le();
    std::memcpy(&V, E.ponteirodocodigo(0, 1), 4);
    EXPECT_EQ(V, 9);
    EXPECT_EQ(Bytes(I0()), Longs({5, 9, 2}));

    // An append writes one more entry into each file in place.
    E.Posicao = E.Registros;
    E.gravacampointeiro("CODIGO", 11);
    E.gravacampo("NOME", "DORA");
    E.Grava();
    EXPECT_EQ(Bytes(I0()), Longs({5, 9, 2, 11}));
    // Offset 39 is 3 × 13, the fourth entry: length 4, "DORA", then 8 zero bytes up to 13.
    EXPECT_EQ(Bytes(I1()).substr(39), std::string("\x04" "DORA", 5) + std::string(8, '\0'));
    EXPECT_EQ(E.MaiorLongint("CODIGO"), 11);
}

TEST_F(IndicesTest, DamagedShortOrStaleFilesAreRebuilt) {
    Escreve({{5, "ANA"}, {9, "BIA"}, {2, "CAIO"}});
    const struct {
        const char* Caso;
        std::string Conteudo;
        int Envelhecer; // seconds the index file is made older than the data file
    } Casos[] = {
        {"one entry short", Longs({5, 9}), 0},
        {"a torn entry", Longs({5, 9, 2}) + "x", 0},
        {"an entry too many", Longs({5, 9, 2, 4}), 0},
        {"older than the data", Longs({5, 1, 2}), 10},
        {"empty", "", 0},
    };
    // Each case rewrites I0 with a wrong length or an old time; every one must come back as 5, 9,
    // 2 built from the records.
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        Write(I0(), C.Conteudo);
        if (C.Envelhecer)
            Envelhece(I0(), C.Envelhecer);
        TDararix D(nullptr);
        Clientes(D);
        D.AutoMontagem = TSet<TAutoMontagemItem>{PorExistencia};
        D.Abre();
        EXPECT_EQ(Bytes(I0()), Longs({5, 9, 2}));
        std::int32_t V = 0;
        std::memcpy(&V, D.ponteirodocodigo(0, 1), 4);
        EXPECT_EQ(V, 9);
    }
}

TEST_F(IndicesTest, CodesInMemoryAreNeverSaved) {
    Escreve({{5, "ANA"}, {9, "BIA"}});
    TDararix D(nullptr);
    Clientes(D);
    // The array lives only in memory: no I0 is written at the open or after the append at position
    // 2.
    D.CodigosEmMemoria = true;
    D.Abre();
    EXPECT_FALSE(fs::exists(I0()));
    ASSERT_NE(D.ponteirodocodigo(0, 1), nullptr);
    D.Posicao = 2;
    D.gravacampointeiro("CODIGO", 3);
    D.Grava();
    EXPECT_FALSE(fs::exists(I0()));
    std::int32_t V = 0;
    std::memcpy(&V, D.ponteirodocodigo(0, 2), 4);
    EXPECT_EQ(V, 3);
    EXPECT_FALSE(D.precisalercodigos());
}

TEST_F(IndicesTest, CancelledBuildLeavesNoArray) {
    Escreve({{5, "ANA"}, {9, "BIA"}, {2, "CAIO"}});
    TDararix D(nullptr);
    Clientes(D, false);
    // Cancelling at the first progress step of the build leaves no array and no file; a second
    // build without the handler then succeeds.
    D.OnProcesso = [](TObject*, int Tipo, int Ps, int, bool& Cancela) { Cancela = Tipo == 1 && Ps == 1; };
    D.montaindiceporcodigo(0);
    EXPECT_EQ(D.ponteirodocodigo(0, 0), nullptr);
    EXPECT_FALSE(fs::exists(I0()));
    D.OnProcesso = nullptr;
    D.montaindiceporcodigo(0);
    EXPECT_NE(D.ponteirodocodigo(0, 2), nullptr);
    D.gravaindiceporcodigo(0);
    EXPECT_EQ(Bytes(I0()), Longs({5, 9, 2}));
    EXPECT_TRUE(D.EliminaIndices());
    EXPECT_FALSE(fs::exists(I0()));
}

TEST_F(IndicesTest, ModifiedByAnotherProgram) {
    Escreve({{5, "ANA"}, {9, "BIA"}});
    TDararix D(nullptr);
    Clientes(D);
    D.Abre();
    EXPECT_FALSE(D.indiceporcodigosmodificado());
    EXPECT_FALSE(D.precisalercodigos());
    // Ageing the file after the open makes the object see it as changed by someone else and ask
    // for a reload.
    Envelhece(I0(), 100);
    EXPECT_TRUE(D.indiceporcodigosmodificado());
    EXPECT_TRUE(D.precisalercodigos());
}

TEST_F(IndicesTest, LargestValuesAndNextCode) {
    const struct {
        std::initializer_list<std::pair<int, const char*>> Registros;
        int Tipo, Inicio, Esperado;
    } Casos[] = {
        {{{5, ""}, {9, ""}, {2, ""}}, 1, 0, 10},
        {{{1, ""}, {2, ""}, {4, ""}}, 2, 1, 3},
        {{{1, ""}, {2, ""}, {3, ""}}, 2, 1, 4},
        {{{5, ""}, {9, ""}, {2, ""}}, 0, 0, 9}, // the code of the next-to-last record
        {{{5, ""}}, 0, 42, 42},
        {{{5, ""}, {9, ""}}, 7, 0, 0},
        {{{-5, ""}, {-9, ""}}, 1, 0, 1},
    };
    for (const auto& C : Casos) {
        // All three files are removed so a case never loads the index left by the previous one.
        fs::remove(Path("clientes.dat"));
        fs::remove(I0());
        fs::remove(I1());
        Escreve(C.Registros);
        TDararix D(nullptr);
        Clientes(D);
        D.Abre();
        EXPECT_EQ(D.proximoindice(C.Tipo, 0, C.Inicio), C.Esperado) << C.Tipo << " " << C.Inicio;
    }
    Escreve({{-5, "-3"}, {-9, "x"}});
    TDararix D(nullptr);
    Clientes(D);
    D.Abre();
    EXPECT_EQ(D.MaiorLongint("CODIGO"), 0); // the largest starts from 0
    EXPECT_EQ(D.MaiorNumeroTexto("NOME"), 0);
    EXPECT_EQ(D.MaiorDouble("VALOR"), 0); // not a code field
}

TEST_F(IndicesTest, ReadingEntries) {
    Escreve({{5, "ANA"}, {9, "BIA"}});
    TDararix D(nullptr);
    Clientes(D);
    D.Abre();
    AnsiString T;
    D.leindicestring(1, 1, T);
    EXPECT_EQ(T, "BIA");
    D.lestringindice("NOME", "NOME", T, 0);
    EXPECT_EQ(T, "ANA");
    D.lestringindice("CODIGO", "CODIGO", T, 1);
    EXPECT_EQ(T, "9");
    // VALOR is no code field, and record 2 is past the two records, so both pointers are null.
    EXPECT_EQ(D.ponteirodocodigo2("valor", 0), nullptr);
    EXPECT_EQ(D.ponteirodocodigo(0, 2), nullptr); // beyond the records
    // Fills the record buffer's fields from record 0's entries without reading the record.
    D.leindicesparacampo(0);
    EXPECT_EQ(D.lecampo("NOME"), "ANA");
    EXPECT_EQ(D.lecampointeiro("CODIGO"), 5);

    // Another record's field from its entry, without a read, and without leaving that value
    // in the current record's buffer for the next write.
    D.Posicao = 0;
    D.Le();
    int Leituras = 0;
    // Counting reads proves that lecampostring took record 1's name from the array.
    D.OnAntesLe = [&](TObject*, int&) { ++Leituras; };
    D.lecampostring("nome", 1, T);
    EXPECT_EQ(T, "BIA");
    EXPECT_EQ(Leituras, 0);
    EXPECT_EQ(D.lecampo("NOME"), "ANA");
    // Writing record 0 and reading it through a second object shows the buffer still held ANA, not
    // BIA.
    D.Grava();
    TDararix E(nullptr);
    Clientes(E, false);
    E.Posicao = 0;
    E.Le();
    EXPECT_EQ(E.lecampo("NOME"), "ANA");
}

// Random records, random rewrites and appends: the array, the saved file and the array loaded
// back all equal a scan of the records.
TEST_F(IndicesTest, MatchesAScanOnRandomData) {
    // A fixed seed makes every run replay the same records and rewrites.
    std::mt19937 Gerador(20261216);
    std::uniform_int_distribution<int> Codigo(-1000, 1000), Letra('A', 'Z'), Tamanho(0, 12);
    auto Nome = [&] {
        std::string S;
        for (int I = Tamanho(Gerador); I > 0; --I)
            S += static_cast<char>(Letra(Gerador));
        return S;
    };
    TDararix D(nullptr);
    Clientes(D);
    D.Abre();
    for (int Passo = 0; Passo < 400; ++Passo) {
        // Every third step rewrites a random existing record after reading it; the rest append, as
        // does any step on an empty file.
        const bool Acrescenta = D.Registros == 0 || Passo % 3 != 0;
        D.Posicao = Acrescenta ? D.Registros : std::uniform_int_distribution<int>(0, D.Registros - 1)(Gerador);
        if (!Acrescenta)
            D.Le();
        D.gravacampointeiro("CODIGO", Codigo(Gerador));
        D.gravacampo("NOME", Nome());
        D.Grava();
        ASSERT_EQ(D.Erro(), 0);
    }
    // Compares X's arrays with a plain record-by-record read made by an object that keeps no
    // index.
    auto Confere = [&](TDararix& X) {
        TDararix Varre(nullptr);
        Clientes(Varre, false);
        Varre.Abre();
        ASSERT_EQ(Varre.Registros, X.Registros);
        for (int R = 0; R < Varre.Registros; ++R) {
            Varre.Posicao = R;
            Varre.Le();
            std::int32_t V = 0;
            ASSERT_NE(X.ponteirodocodigo(0, R), nullptr);
            std::memcpy(&V, X.ponteirodocodigo(0, R), 4);
            EXPECT_EQ(V, Varre.lecampointeiro("CODIGO")) << R;
            AnsiString T;
            X.leindicestring(1, R, T);
            EXPECT_EQ(T, Varre.lecampo("NOME")) << R;
        }
    };
    Confere(D);
    // Closing and reopening makes E load the saved files instead of building them, so the check
    // covers the files too.
    D.Fecha();
    TDararix E(nullptr);
    Clientes(E);
    E.Abre();
    Confere(E);
}

} // namespace
