// The client scenarios against server objects of this process, created through the class
// factory as a client creates them; and the server's own routines: item lookup, canonical
// types, error texts, registration.
#include "opcserver/server/DA2.h"
#include "opcserver/server/ErroTexto.h"
#include "opcserver/server/RegistroOPC.h"
#include "tests/opcserver/server/TabelaTeste.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs the server inside this process: the scenarios reach it only through the TAmbienteOPC calls,
// and this class answers them from its own in-memory table.
class TAmbienteLocal : public TAmbienteOPC {
public:
    // The factory is registered first so CriaServidor can find CLSID_DA2, and the table is
    // installed for every server this environment creates.
    TAmbienteLocal() {
        RegistraFabricaDA2();
        DefineTabelaOPC(&FTabela);
    }
    // The table is uninstalled in the destructor body, which runs before FTabela itself is
    // destroyed, so no server routine can reach a table that is gone.
    ~TAmbienteLocal() override { DefineTabelaOPC(nullptr); }

    // This goes through the registered class factory, so the object is created and counted just as
    // a client's would be.
    HRESULT CriaServidor(IUnknown** S) override { return CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, reinterpret_cast<void**>(S)); }
    void Tic(TDateTime Agora) override { TicServidores(Agora); }
    void DefineAssincrono(bool V) override { FTabela.FAssincrono = V; }
    void DefineTempoUpdate(bool V) override { FTabela.FTempoUpdate = V; }
    void DefinePropriedadesDesligadas(bool V) override { FTabela.FPropriedades = V; }
    // Keyed by row number from 1. A value set here overrides what ValorDoItem would derive from
    // the row's type.
    void DefineValor(int Linha, const TOleVariant& V) override { FTabela.FValores[Linha] = V; }
    void DefineLeitura(int Linha, const TOleVariant& V) override { FTabela.FLeituras[Linha] = V; }
    std::vector<std::pair<int, AnsiString>> Escritas() const override { return FTabela.FEscritas; }
    void DefineEscritaFalha(bool V) override { FTabela.FFalha = V; }
    void FixaTique(std::uint32_t Inicio, std::uint32_t Passo) override { FixaTiqueDoProcesso(Inicio, Passo); }
    // An empty source ends the fixed sequence that FixaTique installed.
    void SoltaTique() override { SetTickCountSource({}); }
    // Less the strings the table itself holds for the scenario.
    long MemoriaEmUso() const override {
        // Each BSTR variant in the value and reading maps holds a task memory block that belongs
        // to the scenario's setup rather than to the server, so it is subtracted. Live COM objects
        // are added, so one number tracks both kinds of leak. For example, two string values set,
        // 5 blocks in use and 3 objects alive give 5 − 2 + 3 = 6.
        long Proprios = 0;
        for (auto* M : {&FTabela.FValores, &FTabela.FLeituras})
            for (auto& [Linha, V] : *M)
                Proprios += V.Type() == VT_BSTR;
        return TaskMemEmUso() - Proprios + TComObject::ObjetosVivos();
    }

    TTabelaTeste FTabela;
};

class CenarioCliente : public ::testing::TestWithParam<TCenario> {};

TEST_P(CenarioCliente, RunsThroughInterfacesAndLeavesNothing) {
    TAmbienteLocal Ambiente;
    // The baseline is taken after the environment is built, so only what the scenario itself
    // leaves is counted.
    const long Antes = Ambiente.MemoriaEmUso();
    GetParam().Roda(Ambiente);
    EXPECT_EQ(Ambiente.MemoriaEmUso(), Antes) << "task memory or objects left behind";
    // Every server slot must be empty afterwards, and the client and group counters the server
    // reports through AtualizaContadores must be back to zero.
    for (TDA2* S : TabelaServidores())
        EXPECT_EQ(S, nullptr) << "a server outlived its client";
    EXPECT_EQ(Ambiente.FTabela.Clientes, 0);
    EXPECT_EQ(Ambiente.FTabela.Grupos, 0);
}

// Each instance is named after its scenario, so a failure shows which scenario broke.
INSTANTIATE_TEST_SUITE_P(Tabela, CenarioCliente, ::testing::ValuesIn(CenariosCliente()),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

// A count whose arrays were left out is refused before anything is allocated: with the next
// allocation set to fail, the call still answers E_INVALIDARG and the failure is not used.
class ContagemSemArray : public ::testing::TestWithParam<TChamadaSemArray> {};

TEST_P(ContagemSemArray, IsRefusedBeforeAnythingIsAllocated) {
    TAmbienteLocal Ambiente;
    TAlvosOPC Alvos = PreparaAlvos(Ambiente);
    ASSERT_TRUE(Alvos.Grupo);
    // The baseline is taken after the targets exist, and they are released only after the
    // comparison, so they weigh the same on both sides.
    const long Antes = Ambiente.MemoriaEmUso();
    // A small count, a large one and the largest DWORD are tried, so the refusal cannot depend on
    // the size asked for.
    for (const DWORD N : {DWORD{1}, DWORD{16u << 20}, DWORD{0xFFFFFFFF}}) {
        SCOPED_TRACE(N);
        // Arms a failure for the very next task allocation. A call that allocated before checking
        // its arguments would hit it.
        TaskMemFalhaNa(1);
        bool Nulas = false;
        EXPECT_EQ(GetParam().Chama(Alvos, N, Nulas), E_INVALIDARG);
        EXPECT_TRUE(Nulas) << "every output cleared";
        // Reading back 1 shows the armed failure was never used. Setting 0 also disarms it before
        // the next count.
        EXPECT_EQ(TaskMemFalhaNa(0), 1) << "task memory was asked for before the arguments were checked";
    }
    EXPECT_EQ(Ambiente.MemoriaEmUso(), Antes);
    SoltaAlvos(Alvos);
}

INSTANTIATE_TEST_SUITE_P(Servidor, ContagemSemArray, ::testing::ValuesIn(ChamadasSemArray()),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(ServidorOPC, CountersFollowServersAndGroups) {
    TAmbienteLocal A;
    TComPtr<IUnknown> S;
    ASSERT_EQ(A.CriaServidor(S.Put()), S_OK);
    // A created server counts as one client at once, before any interface beyond IUnknown is asked
    // for.
    EXPECT_EQ(A.FTabela.Clientes, 1);
    auto Servidor = S.As<IOPCServer>();
    OPCHANDLE H;
    DWORD R;
    TComPtr<IUnknown> G;
    ASSERT_EQ(Servidor->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &R, IUnknown::IID_, G.Put()), S_OK);
    EXPECT_EQ(A.FTabela.Grupos, 1);
    // This releases the only reference to the group, and the count drops immediately, with no Tic
    // needed.
    G.Reset();
    EXPECT_EQ(A.FTabela.Grupos, 0) << "a group released by its client leaves its list";
    // Both pointers refer to one server, and the client count drops only when the last of them
    // goes.
    Servidor.Reset();
    S.Reset();
    EXPECT_EQ(A.FTabela.Clientes, 0);
}

TEST(ServidorOPC, AGroupWithoutABiasTakesTheZonesAndKeepsItsDeadband) {
    // The value is copied because the pointer getenv returned may not survive setenv. After that,
    // Velho only tells whether TZ was set at all.
    const char* Velho = std::getenv("TZ");
    const std::string Guardado = Velho ? Velho : "";
    setenv("TZ", "America/Sao_Paulo", 1);
    {
        TAmbienteLocal A;
        TComPtr<IUnknown> S;
        ASSERT_EQ(A.CriaServidor(S.Put()), S_OK);
        OPCHANDLE H;
        DWORD R;
        const float Banda = 12.5f;
        TComPtr<IOPCGroupStateMgt> G;
        ASSERT_EQ(S.As<IOPCServer>()->AddGroup(u"g", TRUE, 1000, 0, nullptr, &Banda, 0, &H, &R,
                                               IOPCGroupStateMgt::IID_, reinterpret_cast<IUnknown**>(G.Put())),
                  S_OK);
        std::int32_t Bias = 0;
        float Lida = 0;
        ASSERT_EQ(G->GetState(nullptr, nullptr, nullptr, &Bias, &Lida, nullptr, nullptr, nullptr), S_OK);
        // A null bias was passed to AddGroup, so the group takes the zone's bias: 180 minutes, the
        // three hours this zone lies behind UTC.
        EXPECT_EQ(Bias, 180);
        EXPECT_EQ(Lida, 12.5f) << "kept, never applied";
    }
    if (Velho)
        setenv("TZ", Guardado.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library reread TZ, so later tests see the restored zone.
    tzset();
}

TEST(ServidorOPC, ItemLookupAndCanonicalTypes) {
    TTabelaTeste T;
    // Row 6 keeps an empty type, and an eighth row with type "7" is added after the original
    // seven.
    T.FLinhas[5].Tipo = "";
    T.FLinhas.push_back({"X", "7", ""});
    DefineTabelaOPC(&T);
    // Handles count from 100 for the first row, so "NIVEL" in row 2 gives 101. The duplicate
    // "TEMP" in row 4 is never reached because the first match wins.
    EXPECT_EQ(BuscaItem("TEMP"), 100);
    EXPECT_EQ(BuscaItem("NIVEL"), 101);
    // Matching is exact, with no case folding and no trimming, and 0 means not found.
    EXPECT_EQ(BuscaItem("temp"), 0);
    EXPECT_EQ(BuscaItem(" TEMP"), 0);
    // Row 7 is in the list but lies past N, so the lookup stops before reaching it.
    EXPECT_EQ(BuscaItem("FORA"), 0) << "after N";
    struct {
        const char* Tipo;
        VARTYPE Vt;
    } const Tipos[] = {{"2 - Integer", 2}, {"3 - Long", 3}, {"4 - Single", 4}, {"5 - Double", 5},
                       {"8 - String", 8}, {"9 - String0", 9}, {"B - Boolean", 11}, {"F - signed char", 15},
                       {"G - unsigned char", 16}, {"H - unsigned short 2", 17}, {"I - unsigned short 4", 18},
                       {"L - signed machine int", 21}, {"M - unsigned machine int", 22}, {"", 5},
                       {"7", 7}, {"b", 43}, {":", 3}, {"!", 5}};
    // TipoCanonico(1) reads the type of the first row, so each pass rewrites that row's text. Only
    // the first character decides: a digit gives its own value, a capital counts on from ten ("B"
    // gives 11, "M" gives 22), "b" gives 43 so lower case is not folded, and an empty type or "!"
    // gives 5.
    for (const auto& X : Tipos) {
        T.FLinhas[0].Tipo = X.Tipo;
        EXPECT_EQ(TipoCanonico(1), X.Vt) << X.Tipo;
    }
    // Uninstalls T before it goes out of scope.
    DefineTabelaOPC(nullptr);
}

TEST(ServidorOPC, ErrorTextsOfTheTableAndOfTheSystem) {
    // Texts from the OPC table keep their closing period, texts taken from the system lose it, and
    // a code known to neither gives an empty string.
    EXPECT_EQ(TextoDoErro(OPC_S_UNSUPPORTEDRATE),
              "The server does not support the requested data rate but will use the closest available rate.");
    EXPECT_EQ(TextoDoErro(OPC_E_INVALIDHANDLE), "The value of the handle is invalid.");
    EXPECT_EQ(TextoDoErro(HResult(0xC0040206)), "Information is not available.");
    EXPECT_EQ(TextoDoErro(E_INVALIDARG), "The parameter is incorrect") << "without its period";
    EXPECT_EQ(TextoDoErro(E_FAIL), "Unspecified error");
    EXPECT_EQ(TextoDoErro(HResult(0xC0040002)), "") << "none in the table, none of the system";
}

// Every key and value the registration leaves, as text.
std::vector<AnsiString> Arvore(HKEY Raiz, const AnsiString& Chave) {
    std::vector<AnsiString> R;
    TRegistry Reg;
    Reg.SetRootKey(Raiz);
    // A missing key yields an empty list, which is how the unregistration checks below see that a
    // key is gone.
    if (!Reg.OpenKeyReadOnly(Chave))
        return R;
    TStringList Valores, Filhas;
    Reg.GetValueNames(Valores);
    Reg.GetKeyNames(Filhas);
    for (int I = 0; I < Valores.Count(); ++I)
        R.push_back(Chave + "[" + Valores[I] + "]=" + Reg.ReadString(Valores[I]));
    // A key with neither values nor subkeys still appears under its own name, so empty keys such
    // as the ProgID's OPC key are listed.
    if (Valores.Count() == 0 && Filhas.Count() == 0)
        R.push_back(Chave);
    // Subkeys are walked depth-first and carry their full path.
    for (int I = 0; I < Filhas.Count(); ++I)
        for (auto& X : Arvore(Raiz, Chave + "\\" + Filhas[I]))
            R.push_back(X);
    return R;
}

TEST(ServidorOPC, RegistrationIsUndoneButForTheSharedCategory) {
    const AnsiString C = GUIDToString(CLSID_DA2);
    const AnsiString Cat = "\\Component Categories\\" + GUIDToString(CATID_OPCDAServer20);
    RegistraServidorOPC("ZENT.Tavrix.3", "/opt/zent/opcTavrixMODBUS");
    const std::vector<AnsiString> Esperado = {
        "\\ZENT.Tavrix.3[]=Tavrix Geral OPC Servidor",
        "\\ZENT.Tavrix.3\\Clsid[]=" + C,
        "\\ZENT.Tavrix.3\\OPC",
    };
    auto Progid = Arvore(HKEY_CLASSES_ROOT, "\\ZENT.Tavrix.3");
    // Sorted before comparing, so the order in which the registry enumerates does not matter.
    std::sort(Progid.begin(), Progid.end());
    EXPECT_EQ(Progid, Esperado);
    auto Classe = Arvore(HKEY_CLASSES_ROOT, "\\CLSID\\" + C);
    std::sort(Classe.begin(), Classe.end());
    EXPECT_EQ(Classe, (std::vector<AnsiString>{
                          "\\CLSID\\" + C + "[]=Tavrix Geral OPC Servidor",
                          "\\CLSID\\" + C + "\\Implemented Categories\\" + GUIDToString(CATID_OPCDAServer20),
                          "\\CLSID\\" + C + "\\LocalServer32[]=/opt/zent/opcTavrixMODBUS",
                          "\\CLSID\\" + C + "\\ProgID[]=ZENT.Tavrix.3",
                      }));
    // The shared category key holds only the one description value.
    EXPECT_EQ(Arvore(HKEY_CLASSES_ROOT, Cat), std::vector<AnsiString>{Cat + "[416]=Tavrix Geral OPC Servidor"});
    auto Maquina = Arvore(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes");
    std::sort(Maquina.begin(), Maquina.end());
    EXPECT_EQ(Maquina, (std::vector<AnsiString>{
                           "\\SOFTWARE\\Classes\\AppID\\" + C + "[]=ZENT.Tavrix.3",
                           "\\SOFTWARE\\Classes\\CLSID\\" + C + "[AppID]=" + C,
                           "\\SOFTWARE\\Classes\\CLSID\\" + C + "[]=ZENT.Tavrix.3",
                       }));

    // Unregistration must remove the ProgID, the class, and the machine-wide CLSID and AppID
    // entries. Each is checked below to be gone.
    DesregistraServidorOPC("ZENT.Tavrix.3");
    EXPECT_TRUE(Arvore(HKEY_CLASSES_ROOT, "\\ZENT.Tavrix.3").empty());
    EXPECT_TRUE(Arvore(HKEY_CLASSES_ROOT, "\\CLSID\\" + C).empty());
    EXPECT_TRUE(Arvore(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\CLSID\\" + C).empty());
    EXPECT_TRUE(Arvore(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\AppID\\" + C).empty());
    EXPECT_EQ(Arvore(HKEY_CLASSES_ROOT, Cat).size(), 1u) << "the category stays for the machine's other servers";
}

} // namespace
