#include "DbFixture.h"

#include "data/db/DararixLC.h"
#include "data/db/DararixNomes.h"
#include "platform/rtl/SafeSave.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include <sys/resource.h>

namespace {

using namespace std::string_literals;

class ArquivoTest : public DbTest {
protected:
    void Cliente(TDararix& D, const std::string& Nome) { Declara(D, Path(Nome), {"COD:LONGINT;Codigo", "NOME:STRING;[10]Nome"}); }
    void Poe(TDararix& D, std::int32_t Cod, const char* Nome) {
        std::memcpy(D.Ponteiro("COD"), &Cod, 4);
        D.gravacampo("NOME", Nome);
    }
};

const std::string Magic = "LB7\x01\x07\x05\x08\x01"s;

// The header of a new ".LBX" file and the first record after it, byte for byte.
TEST_F(ArquivoTest, NewLbxFileIsHeaderThenRecords) {
    TDararix D(nullptr);
    Cliente(D, "cli.lbx");
    D.Abre();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.HeaderSize, 58);
    EXPECT_EQ(D.TamReg, 15);
    Poe(D, 1, "ANA");
    D.Posicao = 0;
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.Registros, 1);
    D.Fecha();
    const std::string Texto = "COD:LONGINT;Codigo\r\nNOME:STRING;[10]Nome\r\n";
    EXPECT_EQ(Bytes(Path("cli.lbx")),
              Magic + "\x2A\0\0\0\x2A\0\0\0"s + Texto + "\x01\0\0\0\x03"s + "ANA" + std::string(7, '\0'));

    // Declarations come back from the header alone.
    TDararix E(nullptr);
    E.SetNome(Path("CLI.LBX")); // found without regard to case
    E.FazLista();
    EXPECT_EQ(E.Variaveis().Text(), Texto);
    EXPECT_EQ(E.HeaderSize, 58);
    E.Abre();
    EXPECT_EQ(E.Registros, 1);
    E.Posicao = 0;
    E.Le();
    EXPECT_EQ(E.lecampo("NOME"), "ANA");
    EXPECT_EQ(E.lecampointeiro("COD"), 1);
}

TEST_F(ArquivoTest, PlainFileHasNoHeaderAndReadsItsLcFile) {
    Write(Path("cli.LC"), "COD:LONGINT;\r\nNOME:STRIG;[4]\r\n");
    TDararix D(nullptr);
    D.SetNome(Path("cli.dat"));
    D.FazLista();
    EXPECT_EQ(D.TamReg, 8);
    D.Abre();
    EXPECT_EQ(D.HeaderSize, 0);
    D.Posicao = D.Registros;
    D.gravacampo("NOME", "AB");
    D.Grava();
    D.Fecha();
    EXPECT_EQ(Bytes(Path("cli.dat")), "\0\0\0\0AB  "s);
}

TEST_F(ArquivoTest, ScrambledLcFileIsReadForLbxNamesOnly) {
    std::uint8_t R = 0x30;
    const AnsiString Embaralhado = embaralhalc("A\r\n", [&] { return R++; });
    EXPECT_EQ(Embaralhado, "EMBR(0q1<28");
    EXPECT_EQ(desembaralhalc(Embaralhado + "\r\n"), "A\r\n");
    EXPECT_EQ(desembaralhalc("A:BYTE;"), "A:BYTE;");
    // Bytes below "0" and above 251 travel as %HH; a "%" with no hex digits reads as a blank.
    const AnsiString Todos = [] { AnsiString S; for (int C = 1; C < 256; ++C) S += static_cast<char>(C); return S; }();
    EXPECT_EQ(desembaralhalc(embaralhalc(Todos + "\r\n") + "\r\n"), Todos + "\r\n");

    const AnsiString Texto = "COD:LONGINT;\r\nNOME:STRING;[10]\r\n";
    Write(Path("a.LC"), embaralhalc(Texto) + "\r\n");
    TDararix D(nullptr);
    D.SetNome(Path("a.lbx"));
    D.FazLista();
    EXPECT_EQ(D.Variaveis().Text(), Texto);
    EXPECT_EQ(D.TamReg, 15);
    // A plain name takes the text as it stands: a scrambled text declares nothing usable.
    Write(Path("b.LC"), embaralhalc(Texto) + "\r\n");
    TDararix P(nullptr);
    P.SetNome(Path("b.dat"));
    P.FazLista();
    EXPECT_NE(P.TamReg, 15);
}

TEST_F(ArquivoTest, DerivedNamesFollowOneRule) {
    EXPECT_EQ(NomeLC("c:\\dados\\cli.v2.lbx"), "c:\\dados\\cli.v2.LC");
    EXPECT_EQ(NomeIndiceCodigo("/d/Clientes.LBX", 3), "/d/Clientes.I3");
    EXPECT_EQ(NomeColuna("/d/cli.dat", "NOME"), "/d/cli.I_NOME");
    EXPECT_TRUE(NomeComCabecalhoLB7("x.$$$"));
    EXPECT_TRUE(NomeComCabecalhoLB7("X.lBx"));
    EXPECT_FALSE(NomeComCabecalhoLB7("x.lb"));
    EXPECT_TRUE(NomeDBF("a.dbf"));
}

// A damaged header gives the open error and leaves the database as it was declared.
TEST_F(ArquivoTest, CorruptLbxHeaders) {
    const struct { const char* Caso; std::string Dados; int Erro; bool SemCabecalho; } Casos[] = {
        {"length past the end", Magic + "\x10\0\0\0\xFF\0\0\0"s + "A:BYTE;\r\n", ErroAbrir, false},
        {"huge length", Magic + "\0\0\0\0\xFF\xFF\xFF\x7F"s, ErroAbrir, false},
        {"truncated header", Magic + "\x05\0"s, ErroAbrir, false},
        {"length zero", Magic + "\0\0\0\0\0\0\0\0"s + "\x01\x02", 0, true},
        {"text of zeros", Magic + "\x04\0\0\0\x04\0\0\0"s + "\0\0\0\0"s, 0, false},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        Write(Path("z.lbx"), C.Dados);
        TDararix D(nullptr);
        D.SetNome(Path("z.lbx"));
        TStringList L;
        L.Add("A:LONGINT;");
        D.SetVariaveis(L);
        D.FazLista();
        EXPECT_EQ(D.Erro(), C.Erro);
        EXPECT_EQ(D.SemCabecalho, C.SemCabecalho);
        EXPECT_EQ(D.TamReg, 1) << "no table is built from a damaged or empty header";
        EXPECT_EQ(D.NumeroDeCampos(), 0);
        if (C.SemCabecalho)
            EXPECT_EQ(D.HeaderSize, 16) << "records start after the 16 header bytes";
        EXPECT_EQ(Bytes(Path("z.lbx")), C.Dados) << "reading never writes";
    }
}

TEST_F(ArquivoTest, AppendCountsAndPositions) {
    TDararix D(nullptr);
    Cliente(D, "ten.lbx");
    D.Abre();
    for (int I = 0; I < 10; ++I) {
        D.Posicao = D.Registros;
        Poe(D, I, "X");
        D.Grava();
    }
    ASSERT_EQ(D.Registros, 10);
    D.Posicao = D.Registros;
    D.Grava();
    EXPECT_EQ(D.Registros, 11);
    EXPECT_EQ(D.Posicao, 10);
    EXPECT_EQ(std::filesystem::file_size(Path("ten.lbx")), 58u + 11 * 15);
    // Another program's append is seen at the next recount.
    D.Fecha();
    {
        std::ofstream(Path("ten.lbx"), std::ios::binary | std::ios::app) << std::string(15, '\x07');
    }
    D.Abre();
    EXPECT_EQ(D.Registros, 12);
}

TEST_F(ArquivoTest, ReadsOutsideTheFileFailAndKeepTheBuffer) {
    TDararix D(nullptr);
    Cliente(D, "r.lbx");
    D.Abre();
    Poe(D, 7, "SETE");
    D.Posicao = 0;
    D.Grava();
    std::vector<std::string> Eventos;
    D.OnAntesLe = [&](TObject*, int&) { Eventos.push_back("antes"); };
    D.OnDepoisLe = [&](TObject*, int&) { Eventos.push_back("depois"); };
    D.Posicao = -1;
    D.Le();
    EXPECT_TRUE(Eventos.empty());
    Poe(D, 9, "NOVE");
    D.Posicao = 5;
    D.Le();
    EXPECT_EQ(D.Erro(), ErroLer);
    EXPECT_EQ(D.lecampo("NOME"), "NOVE");
    EXPECT_EQ(D.ultimoregistrolido, -1);
    D.Posicao = 0;
    D.Le();
    EXPECT_EQ(D.Erro(), 0);
    EXPECT_EQ(D.ultimoregistrolido, 0);
    EXPECT_EQ(D.lecampo("NOME"), "SETE");
    EXPECT_EQ(Eventos, (std::vector<std::string>{"antes", "depois", "antes", "depois"}));
}

// A torn last record never shifts the records that follow: the append lands on the next
// record boundary (over the partial bytes, or after them completed with zeros).
TEST_F(ArquivoTest, PartialLastRecord) {
    for (const bool Completa : {false, true}) {
        SCOPED_TRACE(Completa);
        TDararix D(nullptr);
        Declara(D, Path("p.dat"), {"A:LONGINT;", "B:LONGINT;"});
        Write(Path("p.dat"), std::string(8, '\x01') + "\x02\x02\x02");
        D.CompletaRegistro = Completa;
        D.Abre();
        EXPECT_EQ(D.Registros, 1);
        D.Posicao = 1;
        D.gravacampointeiro("A", 5);
        D.gravacampointeiro("B", 6);
        D.Grava();
        ASSERT_EQ(D.Erro(), 0);
        D.Fecha();
        const std::string Novo = "\x05\0\0\0\x06\0\0\0"s;
        EXPECT_EQ(Bytes(Path("p.dat")), std::string(8, '\x01') + (Completa ? "\x02\x02\x02\0\0\0\0\0"s + Novo : Novo));
        EXPECT_EQ(D.Registros, Completa ? 3 : 2);
    }
}

TEST_F(ArquivoTest, ReadCacheServesUntilAWrite) {
    TDararix D(nullptr);
    Cliente(D, "c.lbx");
    D.CacheDeLeitura = true;
    D.Abre();
    Poe(D, 1, "UM");
    D.Posicao = 0;
    D.Grava();
    D.Le();
    // Changed behind the cache's back.
    TDararix Outro(nullptr);
    Cliente(Outro, "c.lbx");
    Outro.Abre();
    Outro.Posicao = 0;
    Poe(Outro, 2, "DOIS");
    Outro.Grava();
    D.Le();
    EXPECT_EQ(D.lecampo("NOME"), "UM");
    D.Posicao = 0;
    Poe(D, 1, "UM");
    D.Grava(); // drops the cache
    Outro.Grava();
    D.Le();
    EXPECT_EQ(D.lecampo("NOME"), "DOIS");
}

// Every write of this database drops the cache, the plain one (GravaSimples) as much as Grava:
// neither leaves the cache serving the bytes it replaced.
TEST_F(ArquivoTest, ReadCacheIsDroppedByEveryWrite) {
    const std::pair<const char*, std::function<void(TDararix&)>> Escritas[] = {
        {"GravaSimples", [](TDararix& D) { D.GravaSimples(); }},
        {"Grava", [](TDararix& D) { D.Grava(); }},
    };
    for (const auto& [Nome, Escreve] : Escritas) {
        SCOPED_TRACE(Nome);
        std::filesystem::remove(Path("w.dat"));
        TDararix D(nullptr);
        Cliente(D, "w.dat");
        D.CacheDeLeitura = true;
        D.Abre();
        for (int R = 0; R < 3; ++R) {
            D.Posicao = R;
            Poe(D, R, "VELHO");
            D.Grava();
        }
        D.Posicao = 0;
        D.Le(); // the three records are in the cache now
        D.Posicao = 1;
        Poe(D, 101, "NOVO");
        Escreve(D);
        ASSERT_EQ(D.Erro(), 0);
        D.Le();
        EXPECT_EQ(D.lecampointeiro("COD"), 101);
        EXPECT_EQ(D.lecampo("NOME"), "NOVO");
        D.Fecha();
    }
}

// A miss reads the records after the one asked for into the ring as well: they are served
// from it, as fresh as the record that brought them, until a write drops the cache.
TEST_F(ArquivoTest, ReadCacheFillsFromOneBlock) {
    TDararix Escreve(nullptr);
    Cliente(Escreve, "b.dat");
    for (int R = 0; R < 300; ++R) {
        Escreve.Posicao = R;
        Poe(Escreve, R, "X");
        Escreve.Grava();
    }
    Escreve.Fecha();
    std::ofstream(Path("b.dat"), std::ios::binary | std::ios::app) << "torn"; // a partial record
    TDararix D(nullptr);
    Cliente(D, "b.dat");
    D.CacheDeLeitura = true;
    D.Abre();
    ASSERT_EQ(D.Registros, 300);
    D.Posicao = 0;
    D.Le();
    TDararix Outro(nullptr);
    Cliente(Outro, "b.dat");
    Outro.Posicao = 3;
    Poe(Outro, 1003, "Y");
    Outro.Grava();
    Outro.Fecha();
    // Every record in the file, each with its own bytes; record 3 as the block brought it.
    for (int R : {3, 1, 299, 150, 0, 298}) {
        D.Posicao = R;
        D.Le();
        ASSERT_EQ(D.Erro(), 0) << R;
        EXPECT_EQ(D.lecampointeiro("COD"), R) << R;
    }
    D.Posicao = 300; // the torn record is not a record
    D.Le();
    EXPECT_EQ(D.Erro(), ErroLer);
    D.Posicao = 5;
    D.Le();
    D.Grava(); // drops the cache
    D.Posicao = 3;
    D.Le();
    EXPECT_EQ(D.lecampointeiro("COD"), 1003);
}

TEST_F(ArquivoTest, UnopenableFileGivesErrorOne) {
    TDararix D(nullptr);
    int Erros = 0;
    D.OnErro = [&](TObject*) { ++Erros; };
    Declara(D, Path("nada/x.dat"), {"A:LONGINT;"});
    D.Abre();
    EXPECT_EQ(D.Erro(), ErroAbrir);
    EXPECT_EQ(Erros, 1);
    EXPECT_FALSE(D.Aberto());
    // A failed header write leaves no file behind.
    Declara(D, Path("h.lbx"), {"A:LONGINT;"});
    auto Velho = SetSafeSaveFault([](TSafeSaveStep S) { return S == TSafeSaveStep::Write ? 28 : 0; });
    D.Abre();
    SetSafeSaveFault(Velho);
    EXPECT_EQ(D.Erro(), ErroAbrir);
    EXPECT_FALSE(std::filesystem::exists(Path("h.lbx")));
}

TEST_F(ArquivoTest, WriteToReadOnlyFileIsAnErrorAndOneMessage) {
    TDararix D(nullptr);
    Declara(D, Path("ro.dat"), {"A:LONGINT;"});
    Write(Path("ro.dat"), "\1\0\0\0"s);
    D.Abre();
    // The handle only reads: writes fail as a full or protected disk would.
    D.Fecha();
    std::filesystem::permissions(Path("ro.dat"), std::filesystem::perms::owner_read);
    const bool PodeEscrever = static_cast<bool>(std::ofstream(Path("ro.dat"), std::ios::app));
    if (PodeEscrever)
        GTEST_SKIP() << "running as root: permissions stop nothing";
    D.Abre();
    ASSERT_TRUE(D.Aberto());
    for (int I = 0; I < 2; ++I) {
        D.Posicao = 0;
        D.Grava();
        EXPECT_EQ(D.Erro(), ErroGravar);
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].rfind("ERRO: Disco cheio ou protegido. Banco danificado. ", 0), 0u);
}

TEST_F(ArquivoTest, DiskFullCheckWritesNothing) {
    TDararix D(nullptr);
    Declara(D, Path("f.dat"), {"S:STRIG;[60000]"});
    D.ChecaDiscoCheio = true;
    D.ChecaDiscoCheioMSG = true;
    D.Abre();
    D.Posicao = 0;
    D.Grava();
    EXPECT_EQ(D.Erro(), 0); // the test folder has room for two records
    EXPECT_EQ(D.Registros, 1);
}

} // namespace

namespace {

// A write the system cuts short (here the file size limit, which holds for root too) is an
// error, shown once, and no record is counted.
TEST_F(ArquivoTest, ShortWriteIsAnError) {
    TDararix D(nullptr);
    Declara(D, Path("lim.dat"), {"S:STRIG;[100]"});
    D.Abre();
    D.Posicao = 0;
    D.Grava();
    ASSERT_EQ(D.Registros, 1);
    rlimit Antes{};
    ::getrlimit(RLIMIT_FSIZE, &Antes);
    auto* const SinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limite = Antes;
    Limite.rlim_cur = 150;
    ::setrlimit(RLIMIT_FSIZE, &Limite);
    for (int I = 0; I < 2; ++I) {
        D.Posicao = D.Registros;
        D.Grava();
        EXPECT_EQ(D.Erro(), ErroGravar);
        EXPECT_EQ(D.Registros, 1);
    }
    ::setrlimit(RLIMIT_FSIZE, &Antes);
    std::signal(SIGXFSZ, SinalAntes);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].rfind("ERRO: Disco cheio ou protegido. Banco danificado. ", 0), 0u);
}

} // namespace
