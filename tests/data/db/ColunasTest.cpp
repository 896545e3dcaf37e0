// Field-level access and column mode: fields come from the file when first used, only the
// fields used go back, one file per variable, and the failure log in the temporary folder.
#include "tests/data/db/DbFixture.h"

#include <cstdlib>
#include <optional>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

class ColunasTest : public DbTest {
protected:
    ColunasTest() {
        const char* Antes = std::getenv("TMPDIR");
        FTmpAntes = Antes ? std::optional<std::string>(Antes) : std::nullopt;
        Tmp = Dir / "tmp";
        std::filesystem::create_directories(Tmp);
        ::setenv("TMPDIR", Tmp.c_str(), 1);
    }
    ~ColunasTest() override {
        if (FTmpAntes)
            ::setenv("TMPDIR", FTmpAntes->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // A column set of three variables: a LONGINT, an array of three DOUBLEs and a STRING[5].
    void DeclaraColunas(TDararix& D, const std::string& Nome = "dados.dat") {
        D.ModoINM = true;
        Declara(D, Path(Nome), {"COD:LONGINT;", "VALOR:DOUBLE(3);", "NOME:STRING;[5]"});
    }
    std::string Log() const { return Bytes((Tmp / "DARARILOG.TXT").string()); }
    static std::string Hoje() {
        char T[16];
        const std::time_t Agora = std::time(nullptr);
        std::strftime(T, sizeof T, "%d/%m/%Y", std::localtime(&Agora));
        return T;
    }
    static std::string Le32(std::int32_t V) { return std::string(reinterpret_cast<const char*>(&V), 4); }
    static std::string LeDouble(double V) { return std::string(reinterpret_cast<const char*>(&V), 8); }

    std::filesystem::path Tmp;

private:
    std::optional<std::string> FTmpAntes;
};

TEST_F(ColunasTest, EveryVariableHasItsOwnFile) {
    TDararix D(nullptr);
    DeclaraColunas(D);
    D.Abre();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_TRUE(D.Aberto());
    EXPECT_EQ(D.TamReg, 4); // the first variable only
    EXPECT_EQ(D.Registros, 0);

    D.Posicao = 0;
    D.gravacampointeiro("COD", 7);
    D.gravacampofloat("VALOR[2]", 1.5);
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    D.Posicao = 1;
    D.Le();
    D.gravacampointeiro("COD", 9);
    D.gravacampo("NOME", "ABC");
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Registros, 2);
    D.Fecha();
    EXPECT_FALSE(D.Aberto());

    // Entries in record order; a variable not used in an append gets zeros.
    EXPECT_EQ(Bytes(Path("dados.I_COD")), Le32(7) + Le32(9));
    EXPECT_EQ(Bytes(Path("dados.I_VALOR")),
              std::string(8, '\0') + LeDouble(1.5) + std::string(8, '\0') + std::string(24, '\0'));
    EXPECT_EQ(Bytes(Path("dados.I_NOME")), std::string(6, '\0') + std::string("\x03" "ABC\0\0", 6));
    EXPECT_FALSE(std::filesystem::exists(Path("dados.dat")));

    TDararix E(nullptr);
    DeclaraColunas(E);
    E.Abre();
    EXPECT_EQ(E.Registros, 2);
    E.Posicao = 1;
    E.Le();
    EXPECT_EQ(E.lecampo("NOME"), "ABC");
    EXPECT_EQ(E.lecampointeiro("COD"), 9);
    E.Posicao = 0;
    E.Le();
    EXPECT_EQ(E.lecampo("VALOR[2]"), "1.5");
    EXPECT_EQ(E.lecampo("VALOR[3]"), "0");
    EXPECT_EQ(Log(), "");
}

TEST_F(ColunasTest, AWriteGivesBackOnlyTheFieldsUsed) {
    {
        TDararix D(nullptr);
        DeclaraColunas(D);
        for (int R = 0; R < 2; ++R) {
            D.Posicao = R;
            D.gravacampointeiro("COD", 10 + R);
            D.gravacampo("NOME", "R" + std::to_string(R));
            D.Grava();
        }
    }
    const std::string ValorAntes = Bytes(Path("dados.I_VALOR"));
    TDararix D(nullptr);
    DeclaraColunas(D);
    D.Posicao = 1;
    D.Le();
    ASSERT_EQ(D.lecampointeiro("COD"), 11); // record 1's code is now in the buffer
    D.Posicao = 0;
    D.Le();
    D.gravacampo("NOME", "XY");
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Registros, 2);
    // Record 0's code was not used: the buffer's 11 does not go over it.
    EXPECT_EQ(Bytes(Path("dados.I_COD")), Le32(10) + Le32(11));
    EXPECT_EQ(Bytes(Path("dados.I_NOME")), std::string("\x02" "XY\0\0\0" "\x02" "R1\0\0\0", 12));
    EXPECT_EQ(Bytes(Path("dados.I_VALOR")), ValorAntes);
}

TEST_F(ColunasTest, ColumnFolderTakesTheDataFile) {
    const std::string Pasta = Path("inm");
    std::filesystem::create_directories(Pasta);
    TDararix D(nullptr);
    D.ModoINM = true;
    D.PastaINM = Pasta;
    D.SetNome(Path("outro/dados.dat"));
    EXPECT_EQ(D.Nome(), Pasta + "/dados.dat");
    D.SetNome(Pasta + "\\sub\\dados.dat"); // already inside: kept as it is
    EXPECT_EQ(D.Nome(), Pasta + "\\sub\\dados.dat");

    // Set after the name: opening moves the name all the same.
    TDararix E(nullptr);
    DeclaraColunas(E);
    E.PastaINM = Pasta;
    E.Abre();
    EXPECT_EQ(E.Nome(), Pasta + "/dados.dat");
    E.Posicao = 0;
    E.gravacampointeiro("COD", 1);
    E.Grava();
    EXPECT_EQ(Bytes(Pasta + "/dados.I_COD"), Le32(1));
}

TEST_F(ColunasTest, FailuresAreLoggedAndShown) {
    {
        TDararix D(nullptr);
        DeclaraColunas(D);
        D.Posicao = 0;
        D.gravacampointeiro("COD", 1);
        D.Grava();
    }
    const std::string Nome = Path("dados.dat");
    const std::string Inicio = Hoje() + " " + Nome;

    // A variable's file holding one entry more than the first one's.
    std::ofstream(Path("dados.I_NOME"), std::ios::binary | std::ios::app) << std::string(12, 'z');
    TDararix D(nullptr);
    DeclaraColunas(D);
    D.Abre();
    D.Posicao = 1;
    D.gravacampointeiro("COD", 2);
    D.Grava();
    EXPECT_EQ(D.Registros, 2);
    std::string Esperado = Inicio + " p=1: " + "Número de registros divergente. NOME"_a + "\r\n";
    EXPECT_EQ(Log(), Esperado);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes.back(), Esperado.substr(0, Esperado.size() - 2));

    // A variable's file gone: the field cannot be read, and the buffer is not taken for it.
    std::filesystem::remove(Path("dados.I_NOME"));
    D.Fecha();
    D.Posicao = 0;
    D.Le();
    EXPECT_EQ(D.lecampo("NOME"), "");
    EXPECT_EQ(D.Erro(), ErroLer);
    Esperado += Inicio + " p=0: " + "Não foi possível ler o campo NOME"_a + "\r\n";
    EXPECT_EQ(Log(), Esperado);

    // A variable's file that cannot be made: the write fails with error 2 and is logged.
    std::filesystem::create_directories(Path("dados.I_NOME"));
    D.Posicao = 0;
    D.Le();
    D.gravacampo("NOME", "Q");
    D.Grava();
    EXPECT_EQ(D.Erro(), ErroGravar);
    Esperado += Inicio + " p=0: " + "Não foi possível gravar o campo NOME"_a + "\r\n";
    EXPECT_EQ(Log(), Esperado);
    D.Posicao = D.Registros;
    D.Le();
    D.gravacampointeiro("COD", 3);
    D.Grava();
    EXPECT_EQ(D.Erro(), ErroGravar);
    Esperado += Inicio + " p=2: " + "Erro na inserção dos registros."_a + "\r\n";
    EXPECT_EQ(Log().substr(0, Esperado.size()), Esperado);
    EXPECT_EQ(Bytes(Path("dados.I_COD")), Le32(1) + Le32(2) + Le32(3));
    EXPECT_EQ(std::filesystem::status(Tmp / "DARARILOG.TXT").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ColunasTest, LogIsNotWrittenThroughALink) {
    std::filesystem::create_symlink(Path("alvo.txt"), Tmp / "DARARILOG.TXT");
    TDararix D(nullptr);
    DeclaraColunas(D);
    D.Posicao = 0;
    D.Le();
    D.lecampo("NOME"); // no column file yet
    EXPECT_FALSE(std::filesystem::exists(Path("alvo.txt")));
    EXPECT_EQ(Boxes.size(), 1u); // still shown
}

// Field-level access over a plain data file.
class CamposParciaisTest : public ColunasTest {
protected:
    void SetUp() override {
        TDararix D(nullptr);
        Declara(D, Path("p.dat"), {"A:LONGINT;", "B:STRING;[5]"});
        for (int R = 0; R < 3; ++R) {
            D.Posicao = R;
            D.gravacampointeiro("A", R + 1);
            D.gravacampo("B", "b" + std::to_string(R));
            D.Grava();
        }
    }
    // Field A of record R changed behind the database's back.
    void MudaA(int R, std::int32_t V) {
        std::string F = Bytes(Path("p.dat"));
        std::memcpy(F.data() + R * 10, &V, 4);
        Write(Path("p.dat"), F);
    }
};

TEST_F(CamposParciaisTest, FieldIsReadWhenFirstUsed) {
    TDararix D(nullptr);
    Declara(D, Path("p.dat"), {"A:LONGINT;", "B:STRING;[5]"});
    D.CamposParciais = true;
    D.Posicao = 1;
    D.Le();
    MudaA(1, 99); // after Le, before the first use
    EXPECT_EQ(D.lecampointeiro("A"), 99);
    MudaA(1, 98); // once read, the field stays as read
    EXPECT_EQ(D.lecampointeiro("A"), 99);
    const std::uint8_t* P = D.Ponteiro("B");
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(P), 3), "\x02" "b1");
    D.Le(); // forgets what was read
    EXPECT_EQ(D.lecampointeiro("A"), 98);
    // A record beyond the file's end: no field, error 3.
    D.Posicao = 7;
    D.Le();
    EXPECT_EQ(D.lecampo("B"), "");
    EXPECT_EQ(D.Erro(), ErroLer);
}

// The fields are not in the buffer after Le: the code index is not "repaired" from it.
TEST_F(CamposParciaisTest, ReadDoesNotTouchTheCodeIndex) {
    TDararix D(nullptr);
    Declara(D, Path("p.dat"), {"A:LONGINT;", "B:STRING;[5]"});
    TStringList L;
    L.Add("A");
    D.Setcampocodigos(L);
    D.manterindiceporcodigo = true;
    D.Abre();
    ASSERT_EQ(Bytes(Path("p.I0")), Le32(1) + Le32(2) + Le32(3));
    D.CamposParciais = true;
    for (int R : {2, 0, 1}) {
        D.Posicao = R;
        D.Le();
    }
    EXPECT_EQ(Bytes(Path("p.I0")), Le32(1) + Le32(2) + Le32(3));
    EXPECT_EQ(D.lecampointeiro("A"), 2);
}

TEST_F(CamposParciaisTest, OnlyTheFieldsUsedAreWritten) {
    const std::string Antes = Bytes(Path("p.dat"));
    TDararix D(nullptr);
    Declara(D, Path("p.dat"), {"A:LONGINT;", "B:STRING;[5]"});
    D.CamposParciais = true;
    D.Posicao = 1;
    D.Le();
    D.gravacampo("B", "NEW");
    MudaA(1, 55); // another program's change to a field this one did not use
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    std::string Esperado = Antes;
    const std::int32_t A = 55;
    std::memcpy(Esperado.data() + 10, &A, 4);
    std::memcpy(Esperado.data() + 14, "\x03" "NEW", 4);
    EXPECT_EQ(Bytes(Path("p.dat")), Esperado);

    // An append writes the whole record.
    D.Posicao = D.Registros;
    D.Le();
    D.gravacampointeiro("A", 4);
    D.gravacampo("B", "b3");
    D.Grava();
    EXPECT_EQ(D.Registros, 4);
    EXPECT_EQ(Bytes(Path("p.dat")).size(), 40u);
    EXPECT_EQ(Bytes(Path("p.dat")).substr(30, 7), Le32(4) + "\x02" "b3");
    EXPECT_EQ(Log(), ""); // the log is column mode's and field-level failures' only
}

} // namespace
