// The 3D editor's document without a window: automatic names, copy and paste with their
// offsets, delete, the ring of ten undo snapshots, snapshots only for changes, the selection
// after undo and delete, renaming, and save and open.
#include "editor3d/editor/Documento3D.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Folders.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TElemento3D Caixa(const char* Nome, std::int32_t Tipo = tipoCubo, double X = 0) {
    TElemento3D E = ModeloPadrao(Tipo, 0);
    E.Nome = Nome;
    E.X = X;
    return E;
}

int Adiciona(TDocumento3D& D, const TElemento3D& E) {
    D.Elementos().DefineTotal(D.Total() + 1);
    D.Elemento(D.Total() - 1) = E;
    return D.Total() - 1;
}

std::string Nomes(TDocumento3D& D) {
    std::string R;
    for (int I = 0; I < D.Total(); ++I)
        R += (I ? "," : "") + D.Elemento(I).Nome.Str();
    return R;
}

TEST(Documento3D, AutomaticNamesTakeTheLargestNumberOfTheKindPlusOne) {
    struct Caso {
        std::vector<const char*> Existentes;
        std::int32_t Tipo;
        const char* NomeDoModelo;
        const char* Esperado;
    } Casos[] = {
        {{"cubo", "cubo2", "Cubo7"}, tipoCubo, "", "cubo8"},
        {{"cubo", "cubo2", "Cubo7"}, tipoCubo, "cubo9", "cubo10"}, // the template's old name counts
        {{"cubo3"}, tipoCilindro, "", "cilindro1"},
        {{"esfera", "esferaX"}, tipoEsfera, "", "esfera1"},
        {{}, tipoPainel, "", "painel1"},
        {{"objeto4"}, -7, "", "objeto5"},
        {{"cilindro12", "cubo40"}, tipoCilindro, "", "cilindro13"},
    };
    for (const Caso& C : Casos) {
        TDocumento3D D;
        for (const char* N : C.Existentes)
            Adiciona(D, Caixa(N));
        TElemento3D Base = Caixa(C.NomeDoModelo, C.Tipo);
        const int I = D.NomeAutomatico(Base);
        EXPECT_EQ(D.Elemento(I).Nome.Str(), C.Esperado) << C.NomeDoModelo;
    }
}

TEST(Documento3D, PasteAddsRenamedCopiesOffsetByTheGridAndSelectsThem) {
    TDocumento3D D;
    TElemento3D Cubo = Caixa("cubo1");
    Cubo.X = 2;
    Cubo.Y = 3;
    Cubo.Z = 4;
    TElemento3D Cilindro = Caixa("!cilindro1|cor=TAG1|0", tipoCilindro);
    Cilindro.Texto = "12,5";
    Adiciona(D, Cubo);
    Adiciona(D, Cilindro);
    D.Modelo().Nome = "cubo1";
    const TElemento3D ModeloAntes = D.Modelo();
    D.SelecionaElemento(0);
    D.SelecionaElemento(1);
    D.CopiaSelecao();
    D.ColaSelecao();

    ASSERT_EQ(D.Total(), 4);
    EXPECT_EQ(Nomes(D), "cubo1,!cilindro1|cor=TAG1|0,cubo2,cilindro1");
    EXPECT_DOUBLE_EQ(+D.Elemento(2).X, 1.5);
    EXPECT_DOUBLE_EQ(+D.Elemento(2).Y, 3);
    EXPECT_DOUBLE_EQ(+D.Elemento(2).Z, 3.5);
    EXPECT_DOUBLE_EQ(+D.Elemento(3).X, -0.5);
    EXPECT_DOUBLE_EQ(+D.Elemento(3).Z, -0.5);
    // The copy binds nothing, so it shows no text; the template is not the pasted element.
    EXPECT_EQ(D.Elemento(3).Texto.Str(), "");
    EXPECT_EQ(std::memcmp(&D.Modelo(), &ModeloAntes, sizeof ModeloAntes), 0);
    EXPECT_EQ(D.IndicesSelecionados(), (std::vector<int>{2, 3}));
    EXPECT_EQ(D.Instantaneos(), 1);

    // A box inserted after the paste takes nothing of the pasted elements.
    D.Modelo() = ModeloPadrao(tipoCilindro, 0);
    const int Novo = D.InsereModelo();
    EXPECT_EQ(D.Elemento(Novo).Nome.Str(), "cilindro2");
    EXPECT_EQ(D.Elemento(Novo).Texto.Str(), "");
}

TEST(Documento3D, ElevenChangesLeaveTenSnapshotsAndUndoStopsAtTheFirstChange) {
    TDocumento3D D;
    Adiciona(D, Caixa("cubo1"));
    D.SelecionaElemento(0);
    for (int V = 1; V <= 11; ++V)
        D.DefineSuperior(V);
    EXPECT_EQ(D.Instantaneos(), 10);
    for (int K = 0; K < 10; ++K)
        EXPECT_TRUE(D.Desfaz());
    EXPECT_DOUBLE_EQ(+D.Elemento(0).Superior, 1); // the state after the first change
    EXPECT_FALSE(D.Desfaz());
    EXPECT_DOUBLE_EQ(+D.Elemento(0).Superior, 1);
    EXPECT_FALSE(D.PodeDesfazer());
}

TEST(Documento3D, OnlyChangesTakeSnapshots) {
    TDocumento3D D;
    Adiciona(D, Caixa("cubo1"));
    D.SelecionaElemento(0);
    D.DefineSuperior(50);
    ASSERT_EQ(D.Instantaneos(), 1);

    // Setting what the element already holds, and clicks that start a drag which moves
    // nothing, keep the real step in the ring.
    for (int K = 0; K < 12; ++K) {
        D.DefineSuperior(50);
        D.DefineCor(0);
        D.IniciaGesto();
        D.GestoMudou();
        D.TerminaGesto();
    }
    EXPECT_EQ(D.Instantaneos(), 1);
    // Nothing selected: no snapshot either.
    D.DesmarcaTudo();
    D.DefineSuperior(10);
    EXPECT_EQ(D.Instantaneos(), 1);

    // A drag that moves takes one snapshot for all its steps.
    D.SelecionaElemento(0);
    D.IniciaGesto();
    for (int K = 0; K < 5; ++K) {
        D.Elemento(0).X = D.Elemento(0).X + 0.5;
        D.GestoMudou();
    }
    D.TerminaGesto();
    EXPECT_EQ(D.Instantaneos(), 2);
    ASSERT_TRUE(D.Desfaz());
    EXPECT_DOUBLE_EQ(+D.Elemento(0).X, 0);
    ASSERT_TRUE(D.Desfaz());
    EXPECT_DOUBLE_EQ(+D.Elemento(0).Superior, 100);
}

TEST(Documento3D, DeleteRemovesTheSelectedElementsAndKeepsElementsOfKindMinusSeven) {
    TDocumento3D D;
    Adiciona(D, Caixa("a"));
    Adiciona(D, Caixa("marca", -7));
    Adiciona(D, Caixa("b"));
    Adiciona(D, Caixa("c"));
    D.SelecionaElemento(2);
    D.SelecionaElemento(0);
    D.ApagaSelecao();
    EXPECT_EQ(Nomes(D), "marca,c");
    EXPECT_EQ(+D.Elemento(0).Tipo, -7);
    EXPECT_EQ(D.TotalSelecionados(), 0);
    EXPECT_EQ(D.UltimoSelecionado, -1);

    D.SelecionaElemento(1);
    D.ApagaSelecao(); // the next delete keeps the -7 element too
    EXPECT_EQ(Nomes(D), "marca");
    ASSERT_TRUE(D.Desfaz());
    ASSERT_TRUE(D.Desfaz());
    EXPECT_EQ(Nomes(D), "a,marca,b,c");
}

TEST(Documento3D, UndoDropsSelectedIndicesPastTheEnd) {
    TDocumento3D D;
    Adiciona(D, Caixa("cubo1"));
    D.SelecionaElemento(0);
    D.CopiaSelecao();
    D.ColaSelecao();
    D.ColaSelecao();
    ASSERT_EQ(D.Total(), 3);
    D.SelecionaElemento(0); // selection 2, 0
    ASSERT_TRUE(D.Desfaz());
    EXPECT_EQ(D.Total(), 2);
    EXPECT_EQ(D.IndicesSelecionados(), (std::vector<int>{0}));
    EXPECT_EQ(D.TotalSelecionados(), 1);
    EXPECT_EQ(D.UltimoSelecionado, 0);
    ASSERT_TRUE(D.Desfaz());
    EXPECT_EQ(D.TotalSelecionados(), 1);
    EXPECT_LT(D.UltimoSelecionado, D.Total());
}

TEST(Documento3D, RenameRefusesEmptyDuplicateAndOverlongNames) {
    ZentTest::ScriptedDialogs Caixas;
    TDocumento3D D;
    Adiciona(D, Caixa("cubo1"));
    Adiciona(D, Caixa("Bomba"));
    const std::string Longo = "!bomba_de_recalque_principal|cor=TAG_DE_NIVEL_DO_RESERVATORIO_01|0"; // 67
    struct Caso {
        std::string Texto;
        bool Aceito;
        std::string Nome;
        std::string Aviso;
    } Casos[] = {
        {"   ", false, "cubo1", ""},
        {"cubo1", false, "cubo1", "Nome cubo1 já existe."},
        {"BOMBA", false, "cubo1", "Nome BOMBA já existe."},
        {Longo, false, "cubo1", "Nome " + Longo + " tem mais de 63 caracteres."},
        {"  tanque  ", true, "tanque", ""},
    };
    for (const Caso& C : Casos) {
        const std::size_t Antes = Caixas.Requests().size();
        EXPECT_EQ(D.Renomeia(0, C.Texto), C.Aceito) << C.Texto;
        EXPECT_EQ(D.Elemento(0).Nome.Str(), C.Nome);
        if (C.Aviso.empty()) {
            EXPECT_EQ(Caixas.Requests().size(), Antes);
        } else {
            ASSERT_EQ(Caixas.Requests().size(), Antes + 1);
            EXPECT_EQ(Caixas.Requests().back().Request.Text, AnsiString(Cp1252::FromUtf8(C.Aviso)));
        }
    }
    EXPECT_EQ(D.Instantaneos(), 1); // only the rename that changed something
}

TEST(Documento3D, SaveClearsTheUndoRingAndAFailedSaveLosesNothing) {
    TDocumento3D D;
    const AnsiString Arquivo = ProgramFolder() + "cena.lobj3d";
    D.Abre(Arquivo); // missing: an empty document named after it
    EXPECT_EQ(D.Total(), 0);
    EXPECT_FALSE(D.Modificado());
    D.Modelo() = ModeloPadrao(tipoCubo, 0);
    D.InsereModelo();
    EXPECT_TRUE(D.Modificado());
    D.InsereModelo();
    ASSERT_EQ(D.Instantaneos(), 2);
    D.Salva(Arquivo);
    EXPECT_FALSE(D.Modificado());
    EXPECT_FALSE(D.PodeDesfazer());
    EXPECT_EQ(D.Instantaneos(), 0);
    EXPECT_FALSE(D.Desfaz());
    EXPECT_EQ(D.Total(), 2) << "nothing undone";

    // A folder that does not exist: the save raises and the document is as it was, its
    // undo history too.
    D.InsereModelo();
    D.InsereModelo();
    const int Antes = D.Instantaneos();
    EXPECT_THROW(D.Salva(ProgramFolder() + "nao/existe/cena.lobj3d"), Exception);
    EXPECT_TRUE(D.Modificado());
    EXPECT_EQ(D.Instantaneos(), Antes);
    EXPECT_EQ(Antes, 2);
    EXPECT_EQ(D.Total(), 4);

    // Open reads back the same elements and clears the ring and the selection.
    D.Salva(Arquivo);
    TDocumento3D Outro;
    Outro.SelecionaElemento(5);
    Outro.Abre(Arquivo);
    EXPECT_TRUE(MesmosElementos(Outro.Elementos(), D.Elementos()));
    EXPECT_EQ(Outro.TotalSelecionados(), 0);
    EXPECT_FALSE(Outro.PodeDesfazer());
}

// A scene of more elements than any drawn so far, written by the editor itself: it opens
// again whole, every element where it was.
TEST(Documento3D, ASceneOfMoreThanAHundredThousandElementsOpensWhole) {
    constexpr int Total = 100001;
    TDocumento3D D;
    D.Elementos().DefineTotal(Total);
    for (int I = 0; I < Total; ++I) {
        TElemento3D E = ModeloPadrao(I % 3, I);
        E.Nome = "e" + std::to_string(I);
        E.X = I * 0.5;
        D.Elemento(I) = E;
    }
    const AnsiString Arquivo = ProgramFolder() + "grande.lobj3d";
    D.Salva(Arquivo);
    EXPECT_EQ(std::filesystem::file_size(Arquivo.c_str()), 22u + 289u * Total);
    TDocumento3D Outro;
    ASSERT_NO_THROW(Outro.Abre(Arquivo));
    ASSERT_EQ(Outro.Total(), Total);
    EXPECT_TRUE(MesmosElementos(Outro.Elementos(), D.Elementos()));
    EXPECT_EQ(Outro.Elemento(Total - 1).Nome.Str(), "e100000");
    EXPECT_EQ(double{Outro.Elemento(Total - 1).X}, (Total - 1) * 0.5);
    EXPECT_EQ(Outro.ArquivoAtual, Arquivo);
    std::filesystem::remove(Arquivo.c_str());
}

TEST(Documento3D, ADamagedFileLeavesTheDocumentAsItWas) {
    TDocumento3D D;
    Adiciona(D, Caixa("cubo1"));
    const AnsiString Arquivo = ProgramFolder() + "curto.lobj3d";
    std::ofstream(Arquivo, std::ios::binary) << "LObjeto3D";
    EXPECT_THROW(D.Abre(Arquivo), EObjeto3DDanificado);
    EXPECT_EQ(Nomes(D), "cubo1");
    EXPECT_EQ(D.ArquivoAtual, "");
}

// Memory that cannot be had while a scene opens is a failure like the others: the open
// raises the element array's EOutOfMemory and the document stays as it was. A child process
// that may map only 64 MB more opens a sound scene of 268 MB of elements (928,839 records of
// one byte). AddressSanitizer ends a process whose allocation fails instead of answering it,
// so the test runs in the build without it (Release).
TEST(Documento3D, MemoryThatCannotBeHadLeavesTheDocumentAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process at a failed allocation";
#else
    const AnsiString Arquivo = ProgramFolder() + "grande.lobj3d";
    {
        std::ofstream Out(Arquivo, std::ios::binary);
        const std::int32_t Cabecalho[2] = {MaximoElementosNaMemoria3D, 1};
        Out << "LObjeto3D 1.00";
        Out.write(reinterpret_cast<const char*>(Cabecalho), 8);
        Out << std::string(static_cast<std::size_t>(MaximoElementosNaMemoria3D), '\x01');
    }
    TDocumento3D D;
    Adiciona(D, Caixa("cubo1"));
    const pid_t Filho = ::fork();
    ASSERT_GE(Filho, 0);
    if (Filho == 0) {
        std::ifstream In("/proc/self/status");
        std::string Chave;
        std::uint64_t Kb = 0;
        while (In >> Chave && Chave != "VmSize:")
            In.ignore(1 << 20, '\n');
        In >> Kb;
        const rlimit Limite{Kb * 1024 + (64ull << 20), RLIM_INFINITY};
        if (Kb == 0 || ::setrlimit(RLIMIT_AS, &Limite) != 0)
            ::_exit(4);
        int Codigo = 1; // opened: nothing ran out
        try {
            D.Abre(Arquivo);
        } catch (const EOutOfMemory&) {
            Codigo = Nomes(D) == "cubo1" && D.ArquivoAtual.empty() ? 0 : 3;
        } catch (...) {
            Codigo = 2;
        }
        ::_exit(Codigo);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: opened, 2: another failure, 3: the document changed";
    std::filesystem::remove(Arquivo.c_str());
#endif
}

} // namespace
