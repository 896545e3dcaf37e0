// The whole-file copy in memory (emmemoria) and the memo copies of the record buffer.
#include "tests/data/db/DbFixture.h"

#include <cstring>

namespace {

class MemoriaTest : public DbTest {
protected:
    // An "LB7" file of three records: A (LONGINT) = 1, 2, 3.
    void SetUp() override {
        TDararix D(nullptr);
        Declara(D, Path("m.lbx"), {"A:LONGINT;"});
        for (int R = 0; R < 3; ++R) {
            D.Posicao = R;
            D.gravacampointeiro("A", R + 1);
            D.Grava();
        }
        Cabecalho = D.HeaderSize;
        ASSERT_GT(Cabecalho, 16);
    }
    void Prepara(TDararix& D) {
        Declara(D, Path("m.lbx"), {});
        D.puxarparamemoria = true;
        D.Abre();
    }
    static std::string Registro(std::int32_t V) { return std::string(reinterpret_cast<const char*>(&V), 4); }

    int Cabecalho = 0;
};

TEST_F(MemoriaTest, ReadsAndWritesGoToTheCopyUntilItIsWrittenBack) {
    const std::string Antes = Bytes(Path("m.lbx"));
    TDararix D(nullptr);
    Prepara(D);
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_TRUE(D.emmemoria);
    // Another program's change is not seen: the copy was taken at the open.
    std::string Mudado = Antes;
    std::memcpy(Mudado.data() + Cabecalho + 4, "\x63\0\0\0", 4);
    Write(Path("m.lbx"), Mudado);
    int Lidos = 0;
    D.OnDepoisLe = [&](TObject*, int&) { ++Lidos; };
    D.Posicao = 1;
    D.Le();
    EXPECT_EQ(D.lecampointeiro("A"), 2);
    EXPECT_EQ(D.ultimoregistrolido, -1); // a field read forgets the buffer's record
    EXPECT_EQ(Lidos, 1);

    D.gravacampointeiro("A", 20);
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(Bytes(Path("m.lbx")), Mudado); // the file is untouched until the write-back
    D.Posicao = 0;
    D.Le();
    D.Posicao = 1;
    D.Le();
    EXPECT_EQ(D.lecampointeiro("A"), 20);

    D.gravatudodamemoria();
    ASSERT_EQ(D.Erro(), 0);
    // The header stays; the records are the copy's.
    EXPECT_EQ(Bytes(Path("m.lbx")), Antes.substr(0, Cabecalho) + Registro(1) + Registro(20) + Registro(3));
    EXPECT_EQ(D.Registros, 3);
}

TEST_F(MemoriaTest, TheCopyDoesNotGrowAndHoldsOnlyItsRecords) {
    const std::string Antes = Bytes(Path("m.lbx"));
    TDararix D(nullptr);
    Prepara(D);
    D.Posicao = 2;
    D.Le();
    const std::uint8_t* B = D.RegPonteiro();
    // A record the copy does not hold: error 3, the buffer as it was.
    D.Posicao = 5;
    D.Le();
    EXPECT_EQ(D.Erro(), ErroLer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(B), 4), Registro(3));
    // An append: refused with error 2 instead of dropped in silence.
    int Gravados = 0;
    D.OnDepoisGrava = [&](TObject*, int&) { ++Gravados; };
    D.Posicao = 3;
    D.gravacampointeiro("A", 4);
    D.Grava();
    EXPECT_EQ(D.Erro(), ErroGravar);
    EXPECT_EQ(Gravados, 1);
    D.gravatudodamemoria();
    EXPECT_EQ(Bytes(Path("m.lbx")), Antes);
}

TEST_F(MemoriaTest, AnEmptyCopy) {
    TDararix D(nullptr);
    Declara(D, Path("vazio.lbx"), {"A:LONGINT;"});
    D.puxarparamemoria = true;
    D.Abre();
    EXPECT_TRUE(D.emmemoria);
    D.Posicao = 0;
    D.Le();
    EXPECT_EQ(D.Erro(), ErroConversao);
    // The write goes to the file.
    D.SetErro(0);
    D.gravacampointeiro("A", 8);
    D.Grava();
    EXPECT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Registros, 1);
    EXPECT_EQ(Bytes(Path("vazio.lbx")).substr(static_cast<std::size_t>(D.HeaderSize)), Registro(8));
}

TEST_F(MemoriaTest, WriteBackOnlyForTheSameFileAndBuffer) {
    const std::string Antes = Bytes(Path("m.lbx"));
    TDararix D(nullptr);
    Prepara(D);
    D.Posicao = 0;
    D.Le();
    D.gravacampointeiro("A", 70);
    D.Grava();
    std::array<std::uint8_t, 16> Outro{};
    D.Associa(Outro.data());
    D.gravatudodamemoria();
    EXPECT_EQ(Bytes(Path("m.lbx")), Antes);

    TDararix E(nullptr);
    Prepara(E);
    E.Posicao = 0;
    E.Le();
    E.gravacampointeiro("A", 70);
    E.Grava();
    E.SetNome(Path("outro.lbx"));
    E.gravatudodamemoria();
    EXPECT_EQ(Bytes(Path("m.lbx")), Antes);
    EXPECT_FALSE(std::filesystem::exists(Path("outro.lbx")));
}

TEST_F(MemoriaTest, MemoCopies) {
    TDararix D(nullptr);
    Declara(D, Path("m.lbx"), {});
    EXPECT_FALSE(D.memoigual()); // nothing stored yet
    D.Posicao = 0;
    D.Le();
    D.memostore();
    EXPECT_TRUE(D.memoigual());
    D.Posicao = 1;
    D.Le();
    D.memostore1();
    EXPECT_FALSE(D.memoigual());
    D.memorecall();
    EXPECT_EQ(D.lecampointeiro("A"), 1);
    EXPECT_TRUE(D.memoigual());
    D.memorecall1();
    EXPECT_EQ(D.lecampointeiro("A"), 2);
    D.memoclear();
    EXPECT_FALSE(D.memoigual());
    D.gravacampointeiro("A", 5);
    D.memorecall(); // nothing to recall: the buffer stays
    EXPECT_EQ(D.lecampointeiro("A"), 5);
    D.memoclear1();
    D.memorecall1();
    EXPECT_EQ(D.lecampointeiro("A"), 5);
}

} // namespace
