// The client scenarios: each runs as an OPC client would, through interface pointers only,
// against the server object its environment creates. Expected codes and values are those
// of the server's documented behaviour and of the OPC DA 2.0 standard.
#include "tests/opcserver/server/ClienteOPC.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/TickCount.h"

#include <gtest/gtest.h>

// Records each callback in arrival order. A one-shot NaChamada hook then runs, and with Lanca set
// the callback throws after it has been recorded, so a failing client still leaves its trace.
void TSinkCliente::Registra(TChamada C) {
    Chamadas.push_back(std::move(C));
    if (NaChamada) {
        // The hook is moved out and cleared before it runs, so a nested callback it triggers does
        // not run it again, and the hook may install a new one.
        auto F = std::move(NaChamada);
        NaChamada = nullptr;
        F();
    }
    if (Lanca)
        throw std::runtime_error("client failure");
}

namespace {

// Gathers the five parallel callback arrays into one TChamada, entry by entry; every array must
// hold at least N entries, and with N zero only the header fields are set.
TChamada Dados(const char* Metodo, DWORD T, OPCHANDLE G, HRESULT Q, HRESULT E, DWORD N, const OPCHANDLE* C,
               const VARIANT* V, const WORD* Qs, const FILETIME* H, const HRESULT* Es) {
    TChamada R;
    R.Metodo = Metodo;
    R.Transacao = T;
    R.Grupo = G;
    R.Qualidade = Q;
    R.Erro = E;
    for (DWORD I = 0; I < N; ++I) {
        R.Clientes.push_back(C[I]);
        R.Valores.emplace_back(V[I]);
        R.Qualidades.push_back(Qs[I]);
        R.Horas.push_back(H[I]);
        R.Erros.push_back(Es[I]);
    }
    return R;
}

} // namespace

HRESULT TSinkCliente::OnDataChange(DWORD T, OPCHANDLE G, HRESULT Q, HRESULT E, DWORD N, const OPCHANDLE* C,
                                   const VARIANT* V, const WORD* Qs, const FILETIME* H, const HRESULT* Es) {
    Registra(Dados("OnDataChange", T, G, Q, E, N, C, V, Qs, H, Es));
    return S_OK;
}

HRESULT TSinkCliente::OnReadComplete(DWORD T, OPCHANDLE G, HRESULT Q, HRESULT E, DWORD N, const OPCHANDLE* C,
                                     const VARIANT* V, const WORD* Qs, const FILETIME* H, const HRESULT* Es) {
    Registra(Dados("OnReadComplete", T, G, Q, E, N, C, V, Qs, H, Es));
    return S_OK;
}

// A write completion has no values, qualities or times, so only the client handles and per-item
// errors are kept.
HRESULT TSinkCliente::OnWriteComplete(DWORD T, OPCHANDLE G, HRESULT E, DWORD N, const OPCHANDLE* C,
                                      const HRESULT* Es) {
    TChamada R;
    R.Metodo = "OnWriteComplete";
    R.Transacao = T;
    R.Grupo = G;
    R.Erro = E;
    R.Clientes.assign(C, C + N);
    R.Erros.assign(Es, Es + N);
    Registra(std::move(R));
    return S_OK;
}

HRESULT TSinkCliente::OnCancelComplete(DWORD T, OPCHANDLE G) {
    TChamada R;
    R.Metodo = "OnCancelComplete";
    R.Transacao = T;
    R.Grupo = G;
    Registra(std::move(R));
    return S_OK;
}

HRESULT TSinkCliente::ShutdownRequest(LPCWSTR szReason) {
    TChamada R;
    R.Metodo = "ShutdownRequest";
    R.Texto = WideToAnsi(szReason);
    Registra(std::move(R));
    return S_OK;
}

namespace {

std::u16string W(const AnsiString& A) { return AnsiToWide(A); }

// A client of one server object.
struct TCliente {
    // Creation is checked with EXPECT, so a failure is reported and the scenario goes on with an
    // empty Servidor.
    explicit TCliente(TAmbienteOPC& A) {
        EXPECT_EQ(A.CriaServidor(Unk.Put()), S_OK);
        Servidor = Unk.As<IOPCServer>();
    }
    TComPtr<IUnknown> Unk;
    TComPtr<IOPCServer> Servidor;

    // A group; its handle in *Handle.
    TComPtr<IOPCItemMgt> Grupo(const AnsiString& Nome, BOOL Ativo = TRUE, DWORD Taxa = 1000, OPCHANDLE* Handle = nullptr,
                               HRESULT Esperado = S_OK) {
        OPCHANDLE H = 0;
        DWORD Revisada = 0;
        TComPtr<IOPCItemMgt> G;
        const std::u16string N = W(Nome);
        // Every group asks for client handle 77 and locale 2048; later checks look for 77 in
        // callbacks and clones.
        EXPECT_EQ(Servidor->AddGroup(N.c_str(), Ativo, Taxa, 77, nullptr, nullptr, 2048, &H, &Revisada,
                                     IOPCItemMgt::IID_, reinterpret_cast<IUnknown**>(G.Put())),
                  Esperado);
        if (Handle)
            *Handle = H;
        return G;
    }
};

// One item to add. When Cliente is 0, Adiciona gives the item its position plus one as its client
// handle, so {{"TEMP"}, {"NIVEL"}} gets 1 and 2.
struct TDef {
    const char* Nome;
    BOOL Ativo = TRUE;
    VARTYPE Tipo = VT_EMPTY;
    OPCHANDLE Cliente = 0;
};

// Adds items; their server handles, the errors and the call's result.
struct TAdicao {
    HRESULT Hr;
    std::vector<OPCHANDLE> Handles;
    std::vector<HRESULT> Erros;
    std::vector<VARTYPE> Canonicos;
};

// Nomes is filled completely before any pointer into it is taken. Growing the vector during the
// second loop would move its strings and leave the definitions pointing at freed text.
TAdicao Adiciona(IOPCItemMgt* G, std::vector<TDef> Defs) {
    std::vector<std::u16string> Nomes;
    std::vector<OPCITEMDEF> D;
    for (auto& X : Defs)
        Nomes.push_back(W(X.Nome));
    for (std::size_t I = 0; I < Defs.size(); ++I)
        D.push_back(OPCITEMDEF{nullptr, Nomes[I].data(), Defs[I].Ativo, Defs[I].Cliente ? Defs[I].Cliente : OPCHANDLE(I + 1),
                               0, nullptr, Defs[I].Tipo, 0});
    OPCITEMRESULT* R = nullptr;
    HRESULT* E = nullptr;
    TAdicao A;
    A.Hr = G->AddItems(static_cast<DWORD>(D.size()), D.data(), &R, &E);
    // Output arrays are read and freed only when AddItems succeeds. On failure the result carries
    // just Hr with empty vectors, and callers must check Hr before indexing.
    if (SUCCEEDED(A.Hr)) {
        for (std::size_t I = 0; I < D.size(); ++I) {
            A.Handles.push_back(R[I].hServer);
            A.Erros.push_back(E[I]);
            A.Canonicos.push_back(R[I].vtCanonicalDataType);
        }
        CoTaskMemFree(R);
        CoTaskMemFree(E);
    }
    return A;
}

std::vector<HRESULT> Erros(HRESULT* E, std::size_t N) {
    std::vector<HRESULT> R(E, E + N);
    CoTaskMemFree(E);
    return R;
}

struct TLeitura {
    HRESULT Hr;
    std::vector<OPCITEMSTATE> Estados; // values owned by Valores
    std::vector<TOleVariant> Valores;
    std::vector<HRESULT> Erros;
};

TLeitura Le(IOPCSyncIO* S, OPCDATASOURCE Fonte, std::vector<OPCHANDLE> H) {
    OPCITEMSTATE* Es = nullptr;
    HRESULT* E = nullptr;
    TLeitura L;
    L.Hr = S->Read(Fonte, static_cast<DWORD>(H.size()), H.data(), &Es, &E);
    if (SUCCEEDED(L.Hr)) {
        for (std::size_t I = 0; I < H.size(); ++I) {
            L.Estados.push_back(Es[I]);
            L.Valores.emplace_back(Es[I].vDataValue);
            // The server's variant is released once its value is held in Valores; values must be
            // read through Valores, not through Estados.
            VariantClear(&Es[I].vDataValue);
        }
        L.Erros = Erros(E, H.size());
        CoTaskMemFree(Es);
    }
    return L;
}

// Advises a new sink on Objeto's connection point for Iid. Failures are expectations, not stops,
// and the cookie is returned only when asked for, for a later Desavisa.
TComPtr<TSinkCliente> Avisa(IUnknown* Objeto, const IID& Iid, std::uint32_t* Cookie = nullptr) {
    auto Sink = MakeCom<TSinkCliente>();
    auto Cpc = ComQuery<IConnectionPointContainer>(Objeto);
    TComPtr<IConnectionPoint> P;
    EXPECT_EQ(Cpc->FindConnectionPoint(Iid, P.Put()), S_OK);
    std::uint32_t C = 0;
    EXPECT_EQ(P->Advise(Sink->Unknown(), &C), S_OK);
    if (Cookie)
        *Cookie = C;
    return Sink;
}

// ASSERT inside a void helper returns from Desavisa only, so a missing connection point skips
// Unadvise but lets the calling scenario continue.
void Desavisa(IUnknown* Objeto, const IID& Iid, std::uint32_t Cookie) {
    auto Cpc = ComQuery<IConnectionPointContainer>(Objeto);
    TComPtr<IConnectionPoint> P;
    ASSERT_EQ(Cpc->FindConnectionPoint(Iid, P.Put()), S_OK);
    EXPECT_EQ(P->Unadvise(Cookie), S_OK);
}

// Converts a task-memory string and frees it, so each server-returned text is released exactly
// once through this helper.
AnsiString TextoTaskMem(LPWSTR S) {
    AnsiString A = WideToAnsi(S);
    CoTaskMemFree(S);
    return A;
}

// TDateTime counts days, so milliseconds are divided by 86 400 000; Ms(Base, 100) is Base plus
// about 0.00000116 days.
TDateTime Ms(TDateTime Base, int Milis) { return Base + Milis / 86400000.0; }

// Scenarios ---------------------------------------------------------------------------------

void CriaEStatus(TAmbienteOPC& A) {
    const TDateTime Antes = Now();
    TCliente C(A);
    ASSERT_TRUE(C.Servidor);
    // Every interface of the server object must give back the same IUnknown, which COM's identity
    // rule requires.
    for (const IID& I : {IOPCCommon::IID_, IOPCServerPublicGroups::IID_, IOPCBrowseServerAddressSpace::IID_,
                         IOPCItemProperties::IID_, IConnectionPointContainer::IID_, IPersistFile::IID_,
                         IPersist::IID_, IDA2::IID_}) {
        TComPtr<IUnknown> P;
        EXPECT_EQ(C.Unk->QueryInterface(I, P.PutVoid()), S_OK) << GUIDToString(I);
        EXPECT_EQ(P.As<IUnknown>().Get(), C.Unk.Get()) << "one identity";
    }
    OPCSERVERSTATUS* S = nullptr;
    ASSERT_EQ(C.Servidor->GetStatus(&S), S_OK);
    EXPECT_EQ(S->dwServerState, OPC_STATUS_RUNNING);
    EXPECT_EQ(S->dwGroupCount, 0u);
    EXPECT_EQ(S->dwBandWidth, 100u);
    EXPECT_EQ(S->wMajorVersion, 1);
    EXPECT_EQ(S->wMinorVersion, 2);
    EXPECT_EQ(S->wBuildNumber, 5);
    // TextoTaskMem frees the vendor text here, so only the status block itself is freed below.
    EXPECT_EQ(TextoTaskMem(S->szVendorInfo), "ZENT");
    EXPECT_EQ(S->ftLastUpdateTime, DataParaFileTime(0)) << "no tick yet";
    // FILETIME counts 100 ns, so 10000 units allow 1 ms of rounding between the start time and
    // Antes, and between the start and current times.
    EXPECT_GE(S->ftStartTime.Valor() + 10000, DataParaFileTime(Antes).Valor());
    EXPECT_LE(S->ftStartTime.Valor(), S->ftCurrentTime.Valor() + 10000);
    CoTaskMemFree(S);
    EXPECT_EQ(C.Servidor->GetStatus(nullptr), E_INVALIDARG);

    auto Common = C.Unk.As<IOPCCommon>();
    LCID L = 0;
    // Only 2048 and 1024 are offered, in that order, with 2048 as the starting locale, so 0x409 is
    // refused.
    EXPECT_EQ(Common->SetLocaleID(0x409), E_INVALIDARG);
    EXPECT_EQ(Common->GetLocaleID(&L), S_OK);
    EXPECT_EQ(L, 2048u);
    EXPECT_EQ(Common->SetLocaleID(1024), S_OK);
    EXPECT_EQ(Common->GetLocaleID(&L), S_OK);
    EXPECT_EQ(L, 1024u);
    DWORD N = 0;
    LCID* Ls = nullptr;
    ASSERT_EQ(Common->QueryAvailableLocaleIDs(&N, &Ls), S_OK);
    ASSERT_EQ(N, 2u);
    EXPECT_EQ(Ls[0], 2048u);
    EXPECT_EQ(Ls[1], 1024u);
    CoTaskMemFree(Ls);
    EXPECT_EQ(Common->SetClientName(u"cliente"), S_OK);

    auto Persist = C.Unk.As<IPersistFile>();
    CLSID Classe;
    // IPersistFile is present but answers S_FALSE to each call, GetClassID included.
    EXPECT_EQ(Persist->IsDirty(), S_FALSE);
    EXPECT_EQ(Persist->GetClassID(&Classe), S_FALSE);
    EXPECT_EQ(Persist->Load(u"x", 0), S_FALSE);
}

void GruposComESemNome(TAmbienteOPC& A) {
    TCliente C(A);
    OPCHANDLE H1 = 0, H2 = 0, H3 = 0;
    auto G1 = C.Grupo("um", TRUE, 1000, &H1);
    ASSERT_TRUE(G1);
    EXPECT_GT(H1, 0u);
    C.Grupo("um", TRUE, 1000, nullptr, OPC_E_DUPLICATENAME);

    // A generated name is the tick count's text; a second one differs.
    A.FixaTique(4000, 1);
    auto G2 = C.Grupo("", TRUE, 1000, &H2);
    auto G3 = C.Grupo("", TRUE, 1000, &H3);
    A.SoltaTique();
    EXPECT_EQ(H2, H1 + 1);
    EXPECT_EQ(H3, H2 + 1) << "handles grow";
    auto Nome = [](IOPCItemMgt* G) {
        LPWSTR N = nullptr;
        EXPECT_EQ(ComQuery<IOPCGroupStateMgt>(G)->GetState(nullptr, nullptr, &N, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr),
                  S_OK);
        return TextoTaskMem(N);
    };
    EXPECT_EQ(Nome(G2.Get()), "4000");
    EXPECT_EQ(Nome(G3.Get()), "4001");

    // A tick count stuck on "5" with the nine names it would make taken: refused.
    TCliente D(A);
    std::vector<TComPtr<IOPCItemMgt>> Cincos;
    // Takes the names "5", "55", and so on up to nine fives (nine groups kept alive in Cincos).
    // With the tick stuck at 5 and step 0, a group without a name finds no free name and is
    // refused.
    for (AnsiString N = "5"; N.size() <= 9; N += "5")
        Cincos.push_back(D.Grupo(N));
    A.FixaTique(5, 0);
    D.Grupo("", TRUE, 1000, nullptr, OPC_E_DUPLICATENAME);
    A.SoltaTique();

    // Rates: above 198 ms as asked, else 1000 ms and the code says so.
    DWORD Revisada = 0;
    OPCHANDLE H = 0;
    TComPtr<IUnknown> G;
    EXPECT_EQ(C.Servidor->AddGroup(u"r199", TRUE, 199, 1, nullptr, nullptr, 0, &H, &Revisada, IUnknown::IID_, G.Put()),
              S_OK);
    EXPECT_EQ(Revisada, 199u);
    EXPECT_EQ(C.Servidor->AddGroup(u"r198", TRUE, 198, 1, nullptr, nullptr, 0, &H, &Revisada, IUnknown::IID_, G.Put()),
              OPC_S_UNSUPPORTEDRATE);
    EXPECT_EQ(Revisada, 1000u);
    // The interface asked for is the one handed out; one the group lacks adds nothing.
    EXPECT_EQ(C.Servidor->AddGroup(u"x", TRUE, 1000, 1, nullptr, nullptr, 0, &H, &Revisada, IEnumString::IID_,
                                   G.Put()),
              E_NOINTERFACE);
    // A refused AddGroup leaves the handle at 0 and adds no group, so "x" is not found afterwards.
    EXPECT_EQ(H, 0u);
    TComPtr<IUnknown> Achado;
    EXPECT_EQ(C.Servidor->GetGroupByName(u"x", IUnknown::IID_, Achado.Put()), E_INVALIDARG);

    // Time bias: as given, else the zone's.
    const std::int32_t Bias = -120;
    TComPtr<IOPCGroupStateMgt> B;
    ASSERT_EQ(C.Servidor->AddGroup(u"bias", TRUE, 1000, 1, &Bias, nullptr, 0, &H, &Revisada, IOPCGroupStateMgt::IID_,
                                   reinterpret_cast<IUnknown**>(B.Put())),
              S_OK);
    std::int32_t Lido = 0;
    B->GetState(nullptr, nullptr, nullptr, &Lido, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Lido, -120);
    B->GetState(nullptr, nullptr, nullptr, &Lido, nullptr, nullptr, nullptr, nullptr);

    OPCSERVERSTATUS* S = nullptr;
    ASSERT_EQ(C.Servidor->GetStatus(&S), S_OK);
    // The four are um, the two unnamed groups and bias; D's nine groups belong to another server
    // object and are not counted.
    EXPECT_EQ(S->dwGroupCount, 4u) << "r199 and r198 went with the client's last reference";
    CoTaskMemFree(S->szVendorInfo);
    CoTaskMemFree(S);

    // By name: private groups only; an unknown name is E_INVALIDARG.
    EXPECT_EQ(C.Servidor->GetGroupByName(u"um", IOPCItemMgt::IID_, Achado.Put()), S_OK);
    EXPECT_EQ(Achado.Get(), static_cast<IUnknown*>(G1.Get()));
    EXPECT_EQ(C.Servidor->GetGroupByName(u"nenhum", IUnknown::IID_, Achado.Put()), E_INVALIDARG);
}

void EstadoNomeClonePublico(TAmbienteOPC& A) {
    TCliente C(A);
    OPCHANDLE H = 0;
    auto G = C.Grupo("g", TRUE, 1000, &H);
    auto Estado = G.As<IOPCGroupStateMgt>();
    const DWORD Cinquenta = 50;
    DWORD Revisada = 0;
    // 50 ms is below the 199 ms floor, so the revised rate is 1000 ms and the code is
    // OPC_S_UNSUPPORTEDRATE.
    EXPECT_EQ(Estado->SetState(&Cinquenta, &Revisada, nullptr, nullptr, nullptr, nullptr, nullptr),
              OPC_S_UNSUPPORTEDRATE);
    EXPECT_EQ(Revisada, 1000u);
    EXPECT_EQ(Estado->SetName(u"g"), OPC_E_DUPLICATENAME) << "its own name too";
    EXPECT_EQ(Estado->SetName(u""), E_INVALIDARG);
    EXPECT_EQ(Estado->SetName(u"h"), S_OK);

    auto Adicao = Adiciona(G.Get(), {{"TEMP"}, {"NIVEL"}});
    TComPtr<IUnknown> Clone;
    EXPECT_EQ(Estado->CloneGroup(u"c", IOPCItemMgt::IID_, Clone.Put()), E_NOINTERFACE);
    EXPECT_EQ(Estado->CloneGroup(u"h", IUnknown::IID_, Clone.Put()), OPC_E_DUPLICATENAME);
    ASSERT_EQ(Estado->CloneGroup(u"c", IOPCGroupStateMgt::IID_, Clone.Put()), S_OK);
    auto CE = Clone.As<IOPCGroupStateMgt>();
    BOOL Ativo = TRUE;
    OPCHANDLE HC = 0, HS = 0;
    DWORD Taxa = 0;
    CE->GetState(&Taxa, &Ativo, nullptr, nullptr, nullptr, nullptr, &HC, &HS);
    // The clone starts inactive, keeps the source's rate and client handle 77, and gets a server
    // handle of its own.
    EXPECT_EQ(Ativo, FALSE);
    EXPECT_EQ(Taxa, 1000u);
    EXPECT_EQ(HC, 77u);
    EXPECT_NE(HS, H);
    // The source's server handles read through the clone's IOPCSyncIO.
    auto Leitura = Le(Clone.As<IOPCSyncIO>().Get(), OPC_DS_DEVICE, Adicao.Handles);
    EXPECT_EQ(Leitura.Hr, S_OK) << "the clone's items keep their server handles";

    auto Publico = G.As<IOPCPublicGroupStateMgt>();
    BOOL EPublico = TRUE;
    EXPECT_EQ(Publico->GetState(&EPublico), S_OK);
    EXPECT_EQ(EPublico, FALSE);
    EXPECT_EQ(Publico->MoveToPublic(), S_OK);
    EXPECT_EQ(Publico->GetState(&EPublico), S_OK);
    EXPECT_EQ(EPublico, TRUE);
    // The group is already public under "h", so a second move finds that name taken.
    EXPECT_EQ(Publico->MoveToPublic(), E_FAIL) << "a public group of that name is there";
    TComPtr<IUnknown> Achado;
    // A public group is no longer found among the private names, only through
    // IOPCServerPublicGroups.
    EXPECT_EQ(C.Servidor->GetGroupByName(u"h", IUnknown::IID_, Achado.Put()), E_INVALIDARG);
    auto Publicos = C.Unk.As<IOPCServerPublicGroups>();
    EXPECT_EQ(Publicos->GetPublicGroupByName(u"h", IUnknown::IID_, Achado.Put()), S_OK);
    EXPECT_EQ(Publicos->GetPublicGroupByName(u"z", IUnknown::IID_, Achado.Put()), OPC_E_NOTFOUND);
    C.Grupo("h", TRUE, 1000, nullptr, OPC_E_DUPLICATENAME); // public names count too
    // RemovePublicGroup takes the server handle; an unknown handle such as 12345 still succeeds.
    EXPECT_EQ(Publicos->RemovePublicGroup(H, FALSE), S_OK);
    EXPECT_EQ(Publicos->GetPublicGroupByName(u"h", IUnknown::IID_, Achado.Put()), OPC_E_NOTFOUND);
    EXPECT_EQ(Publicos->RemovePublicGroup(12345, FALSE), S_OK);
}

void ItensAdicionadosValidadosRemovidos(TAmbienteOPC& A) {
    TCliente C(A);
    auto G = C.Grupo("g");
    // The ten rows expect, in order: TEMP accepted; NINGUEM unknown; an empty name invalid; NIVEL
    // as VT_UI8 a bad type; NIVEL plain accepted; FORA unknown; MSG as VT_R8 accepted; LIGA and
    // VAZIO accepted; lower-case "temp" unknown, so names match by case. One failure turns the
    // whole call into S_FALSE.
    auto R = Adiciona(G.Get(), {{"TEMP"}, {"NINGUEM"}, {""}, {"NIVEL", TRUE, VT_UI8}, {"NIVEL", TRUE, VT_EMPTY},
                                {"FORA"}, {"MSG", TRUE, VT_R8}, {"LIGA"}, {"VAZIO"}, {"temp"}});
    EXPECT_EQ(R.Hr, S_FALSE);
    const std::vector<HRESULT> Esperados = {S_OK, OPC_E_UNKNOWNITEMID, OPC_E_INVALIDITEMID, OPC_E_BADTYPE, S_OK,
                                            OPC_E_UNKNOWNITEMID, S_OK, S_OK, S_OK, OPC_E_UNKNOWNITEMID};
    EXPECT_EQ(R.Erros, Esperados);
    EXPECT_EQ(R.Canonicos[0], VT_R8);
    EXPECT_EQ(R.Canonicos[4], VT_I2);
    EXPECT_EQ(R.Canonicos[6], VT_BSTR);
    EXPECT_EQ(R.Canonicos[7], VT_BOOL);
    EXPECT_EQ(R.Canonicos[8], VT_R8) << "no type reads as a double";
    EXPECT_GT(R.Handles[4], R.Handles[0]);
    // A refused item gets server handle 0, and accepted handles grow with their position.
    EXPECT_EQ(R.Handles[1], 0u);

    // The repeated name is the upper row (a double, not row 4's long).
    EXPECT_EQ(R.Canonicos[0], VT_R8);

    // Validation adds nothing and names an unknown item differently.
    std::u16string N1 = u"NIVEL", N2 = u"NINGUEM";
    OPCITEMDEF D[2] = {{nullptr, N1.data(), TRUE, 1, 0, nullptr, VT_EMPTY, 0}, {nullptr, N2.data(), TRUE, 2, 0, nullptr, 0, 0}};
    OPCITEMRESULT* V = nullptr;
    HRESULT* E = nullptr;
    ASSERT_EQ(G->ValidateItems(2, D, FALSE, &V, &E), S_FALSE);
    // Validation gives no server handle but still reports the canonical type and access rights 3.
    EXPECT_EQ(V[0].hServer, 0u);
    EXPECT_EQ(V[0].vtCanonicalDataType, VT_I2);
    EXPECT_EQ(V[0].dwAccessRights, 3u);
    EXPECT_EQ(E[1], OPC_E_INVALIDITEMID);
    CoTaskMemFree(V);
    CoTaskMemFree(E);

    // A count of zero is refused even with a valid array.
    EXPECT_EQ(G->AddItems(0, D, &V, &E), E_INVALIDARG);
    // The same handle twice: the second is gone.
    const OPCHANDLE Duas[2] = {R.Handles[0], R.Handles[0]};
    ASSERT_EQ(G->RemoveItems(2, Duas, &E), S_FALSE);
    EXPECT_EQ(Erros(E, 2), (std::vector<HRESULT>{S_OK, OPC_E_INVALIDHANDLE}));

    // Um pairs NIVEL's handle with an unknown one, so each call below answers S_OK then
    // OPC_E_INVALIDHANDLE. SetClientHandles gives NIVEL the client handle 555.
    const OPCHANDLE Um[2] = {R.Handles[4], 999999};
    ASSERT_EQ(G->SetActiveState(2, Um, FALSE, &E), S_FALSE);
    EXPECT_EQ(Erros(E, 2), (std::vector<HRESULT>{S_OK, OPC_E_INVALIDHANDLE}));
    const OPCHANDLE Clientes[2] = {555, 556};
    ASSERT_EQ(G->SetClientHandles(2, Um, Clientes, &E), S_FALSE);
    CoTaskMemFree(E);
    // Dois names NIVEL twice: VT_UI8 is refused, then VT_I4 is taken, which is why the requested
    // type read back below is VT_I4.
    const VARTYPE Tipos[2] = {VT_UI8, VT_I4};
    const OPCHANDLE Dois[2] = {R.Handles[4], R.Handles[4]};
    ASSERT_EQ(G->SetDatatypes(2, Dois, Tipos, &E), S_FALSE);
    EXPECT_EQ(Erros(E, 2), (std::vector<HRESULT>{OPC_E_BADTYPE, S_OK}));

    // The item attributes show it.
    TComPtr<IEnumOPCItemAttributes> Enum;
    ASSERT_EQ(G->CreateEnumerator(IEnumOPCItemAttributes::IID_, reinterpret_cast<IUnknown**>(Enum.Put())), S_OK);
    OPCITEMATTRIBUTES* At = nullptr;
    DWORD Vieram = 0;
    // Five items were added and TEMP was removed, which leaves NIVEL, MSG, LIGA and VAZIO. Asking
    // for 10 and getting 4 gives S_FALSE, and At[0] is NIVEL, so order follows addition.
    ASSERT_EQ(Enum->Next(10, &At, &Vieram), S_FALSE);
    ASSERT_EQ(Vieram, 4u);
    EXPECT_EQ(WideToAnsi(At[0].szItemID), "NIVEL");
    EXPECT_EQ(At[0].hClient, 555u);
    EXPECT_EQ(At[0].bActive, FALSE);
    EXPECT_EQ(At[0].vtRequestedDataType, VT_I4);
    EXPECT_EQ(At[0].vtCanonicalDataType, VT_I2);
    EXPECT_EQ(At[0].dwAccessRights, 3u);
    EXPECT_EQ(At[0].vEUInfo.vt, VT_I4);
    // Each attribute entry owns its item name, access path and EU variant, and all are released
    // before the array.
    for (DWORD I = 0; I < Vieram; ++I) {
        CoTaskMemFree(At[I].szItemID);
        CoTaskMemFree(At[I].szAccessPath);
        VariantClear(&At[I].vEUInfo);
    }
    CoTaskMemFree(At);
    ASSERT_EQ(Enum->Next(1, &At, &Vieram), S_FALSE);
    EXPECT_EQ(Vieram, 0u);
    CoTaskMemFree(At);
    TComPtr<IEnumOPCItemAttributes> Clone;
    ASSERT_EQ(Enum->Clone(Clone.Put()), S_OK);
    // The clone was made after the end was reached, yet Skip(4) succeeds, so a clone starts from
    // the beginning; Skip(1) past the fourth item then gives S_FALSE.
    EXPECT_EQ(Clone->Skip(4), S_OK);
    EXPECT_EQ(Clone->Skip(1), S_FALSE);

    auto Vazio = C.Grupo("vazio");
    TComPtr<IUnknown> Nada;
    // A group without items gives S_FALSE and no enumerator at all.
    EXPECT_EQ(Vazio->CreateEnumerator(IEnumOPCItemAttributes::IID_, Nada.Put()), S_FALSE);
    EXPECT_FALSE(Nada);
}

// Sync reads: quality by source, item and group activity.
void LeituraSincronaEQualidade(TAmbienteOPC& A) {
    TCliente C(A);
    // Row 1 is TEMP and row 2 is NIVEL, following the table order that the browse check below
    // lists.
    A.DefineValor(1, 21.5);
    A.DefineValor(2, std::int32_t(7));
    struct TLinha {
        BOOL GrupoAtivo;
        BOOL ItemAtivo;
        OPCDATASOURCE Fonte;
        WORD Qualidade;
    };
    // A cache read gives quality 192 only when both the group and the item are active, and 28
    // otherwise. A device read gives 192 whatever the activity.
    const TLinha Matriz[] = {
        {TRUE, TRUE, OPC_DS_CACHE, 192},   {TRUE, FALSE, OPC_DS_CACHE, 28},
        {TRUE, TRUE, OPC_DS_DEVICE, 192},  {TRUE, FALSE, OPC_DS_DEVICE, 192},
        {FALSE, TRUE, OPC_DS_CACHE, 28},   {FALSE, FALSE, OPC_DS_CACHE, 28},
        {FALSE, TRUE, OPC_DS_DEVICE, 192}, {FALSE, FALSE, OPC_DS_DEVICE, 192},
    };
    int K = 0;
    for (const TLinha& L : Matriz) {
        SCOPED_TRACE(K);
        // Each row gets its own group name, because a repeated name would be refused.
        auto G = C.Grupo("q" + std::to_string(K++), L.GrupoAtivo);
        auto R = Adiciona(G.Get(), {{"TEMP", L.ItemAtivo, VT_EMPTY, 41}, {"NIVEL", L.ItemAtivo, VT_BSTR, 42}});
        A.Tic(Now());
        // The unknown handle 424242 makes the whole read S_FALSE while the two real items still
        // succeed.
        auto Leitura = Le(G.As<IOPCSyncIO>().Get(), L.Fonte, {R.Handles[0], R.Handles[1], 424242});
        ASSERT_EQ(Leitura.Hr, S_FALSE);
        EXPECT_EQ(Leitura.Erros, (std::vector<HRESULT>{S_OK, S_OK, OPC_E_INVALIDHANDLE}));
        EXPECT_EQ(Leitura.Estados[0].wQuality, L.Qualidade);
        EXPECT_EQ(Leitura.Estados[0].hClient, 41u);
        if (L.ItemAtivo) { // values come from the ticks, which take active items only
            EXPECT_EQ(Leitura.Valores[0].Type(), VT_R8);
            EXPECT_EQ(Leitura.Valores[0].AsString(), "21.5");
            EXPECT_EQ(Leitura.Valores[1].Type(), VT_BSTR) << "in the type asked for";
            EXPECT_EQ(Leitura.Valores[1].AsString(), "7");
        } else {
            EXPECT_EQ(Leitura.Valores[0].Type(), VT_EMPTY);
        }
        EXPECT_EQ(Leitura.Valores[2].Type(), VT_I4) << "a bad handle's value is the integer 0";
    }
    TComPtr<IOPCSyncIO> S = C.Grupo("x").As<IOPCSyncIO>();
    OPCITEMSTATE* Es = nullptr;
    HRESULT* E = nullptr;
    OPCHANDLE H = 1;
    // A count of zero is refused.
    EXPECT_EQ(S->Read(OPC_DS_CACHE, 0, &H, &Es, &E), E_INVALIDARG);
}

void LeituraConverteOuMandaOValor(TAmbienteOPC& A) {
    TCliente C(A);
    A.DefineValor(1, 2.5);
    A.DefineValor(3, "abc");
    auto G = C.Grupo("g");
    // TEMP as VT_I2 rounds 2.5 to 2. MSG holds "abc", which cannot become VT_R8, so it comes back
    // as text. A request for VT_UNKNOWN falls back to the canonical double.
    auto R = Adiciona(G.Get(), {{"TEMP", TRUE, VT_I2}, {"MSG", TRUE, VT_R8}, {"TEMP", TRUE, VT_UNKNOWN},
                                {"TEMP", TRUE, VT_BSTR}});
    A.Tic(Now());
    auto L = Le(G.As<IOPCSyncIO>().Get(), OPC_DS_CACHE, R.Handles);
    ASSERT_EQ(L.Hr, S_OK);
    EXPECT_EQ(L.Valores[0].Type(), VT_I2);
    EXPECT_EQ(L.Valores[0].AsString(), "2") << "half to even";
    EXPECT_EQ(L.Valores[1].Type(), VT_BSTR) << "a text that is no number goes as it is";
    EXPECT_EQ(L.Valores[2].Type(), VT_R8) << "no cast to objects";
    EXPECT_EQ(L.Valores[3].AsString(), "2.5");
}

void EscritaSincrona(TAmbienteOPC& A) {
    TCliente C(A);
    auto G = C.Grupo("g");
    auto R = Adiciona(G.Get(), {{"TEMP"}, {"LIGA"}});
    auto S = G.As<IOPCSyncIO>();
    // V owns the values and Vs holds plain copies of their VARIANT structs for the call, so Vs
    // must not be cleared.
    TOleVariant V[3] = {12.5, true, 1.0};
    VARIANT Vs[3] = {V[0].Raw(), V[1].Raw(), V[2].Raw()};
    const OPCHANDLE H[3] = {R.Handles[0], R.Handles[1], 31337};
    HRESULT* E = nullptr;
    ASSERT_EQ(S->Write(3, H, Vs, &E), S_FALSE);
    EXPECT_EQ(Erros(E, 3), (std::vector<HRESULT>{S_OK, S_OK, OPC_E_INVALIDHANDLE}));
    const auto Escritas = A.Escritas();
    // Only the two known handles reach the table: row 1 (TEMP) gets "12.5" and row 5 (LIGA) gets
    // the boolean; handle 31337 is refused before any write.
    ASSERT_EQ(Escritas.size(), 2u);
    EXPECT_EQ(Escritas[0], std::make_pair(1, AnsiString("12.5")));
    EXPECT_EQ(Escritas[1].first, 5);
    // A write the device does not take is no success.
    A.DefineEscritaFalha(true);
    // With the failure option on, the one item reports E_FAIL and the call answers S_FALSE.
    ASSERT_EQ(S->Write(1, H, Vs, &E), S_FALSE);
    EXPECT_EQ(Erros(E, 1), std::vector<HRESULT>{E_FAIL});
    A.DefineEscritaFalha(false);
    // A count of zero is refused.
    EXPECT_EQ(S->Write(0, H, Vs, &E), E_INVALIDARG);
}

struct TGrupoAvisado {
    TComPtr<IOPCItemMgt> Grupo;
    TComPtr<IOPCAsyncIO2> Async;
    TComPtr<TSinkCliente> Sink;
    TAdicao Itens;
    std::uint32_t Cookie = 0;
};

// Creates an active group with the given items, takes its IOPCAsyncIO2 and advises a data-callback
// sink, keeping the cookie for Desavisa.
TGrupoAvisado GrupoAvisado(TCliente& C, std::vector<TDef> Defs, const AnsiString& Nome = "g", DWORD Taxa = 1000) {
    TGrupoAvisado R;
    R.Grupo = C.Grupo(Nome, TRUE, Taxa);
    R.Itens = Adiciona(R.Grupo.Get(), std::move(Defs));
    R.Async = R.Grupo.As<IOPCAsyncIO2>();
    R.Sink = Avisa(R.Grupo.Get(), IOPCDataCallback::IID_, &R.Cookie);
    return R;
}

// Copies the recorded calls of one method in order and leaves Chamadas untouched, so counts add up
// across ticks until a scenario clears them.
std::vector<TChamada> Tira(TSinkCliente& S, const char* Metodo) {
    std::vector<TChamada> R;
    for (auto& C : S.Chamadas)
        if (C.Metodo == Metodo)
            R.push_back(C);
    return R;
}

void LeituraAssincrona(TAmbienteOPC& A) {
    TCliente C(A);
    A.DefineAssincrono(true);
    A.DefineValor(1, 21.5);
    A.DefineLeitura(1, 30.0);
    auto G = C.Grupo("sem");
    auto AsyncSem = G.As<IOPCAsyncIO2>();
    DWORD Cancel = 0;
    HRESULT* E = nullptr;
    const OPCHANDLE H0 = 1;
    // With no callback advised, asynchronous calls and GetEnable are refused with
    // CONNECT_E_NOCONNECTION.
    EXPECT_EQ(AsyncSem->Read(1, &H0, 1, &Cancel, &E), CONNECT_E_NOCONNECTION) << "no callback advised";
    BOOL Hab;
    EXPECT_EQ(AsyncSem->GetEnable(&Hab), CONNECT_E_NOCONNECTION);

    auto T = GrupoAvisado(C, {{"TEMP", TRUE, VT_EMPTY, 11}});
    A.Tic(Now()); // the item's value from the table
    // With the update rate waited for, the next tick leaves the item's value alone.
    A.DefineTempoUpdate(true);
    const TDateTime Agora = Now();
    A.Tic(Agora);
    T.Sink->Chamadas.clear();
    const OPCHANDLE H[2] = {T.Itens.Handles[0], 999999};
    // The per-item errors come back at once, and the read itself waits in a queue for the next
    // tick.
    ASSERT_EQ(T.Async->Read(2, H, 5, &Cancel, &E), S_OK);
    EXPECT_EQ(Erros(E, 2), (std::vector<HRESULT>{S_OK, OPC_E_INVALIDHANDLE}));
    EXPECT_GT(Cancel, 0u);
    EXPECT_TRUE(Tira(*T.Sink, "OnReadComplete").empty()) << "answered at the tick";
    A.Tic(Agora);
    auto Lidas = Tira(*T.Sink, "OnReadComplete");
    ASSERT_EQ(Lidas.size(), 1u);
    // The transaction id 5 is the one passed to Read, 77 is the group's client handle and 11 is
    // TEMP's.
    EXPECT_EQ(Lidas[0].Transacao, 5u);
    EXPECT_EQ(Lidas[0].Grupo, 77u);
    ASSERT_EQ(Lidas[0].Clientes.size(), 1u);
    EXPECT_EQ(Lidas[0].Clientes[0], 11u);
    EXPECT_EQ(Lidas[0].Valores[0].AsString(), "21.5") << "the value held before the device read";
    EXPECT_EQ(Lidas[0].Qualidade, S_OK);
    // The device's answer serves the next sync read.
    auto L = Le(T.Grupo.As<IOPCSyncIO>().Get(), OPC_DS_CACHE, {T.Itens.Handles[0]});
    EXPECT_EQ(L.Valores[0].AsString(), "30");
    A.DefineTempoUpdate(false);

    const OPCHANDLE Ruins[1] = {888888};
    // A request whose handles are all unknown gives S_FALSE rather than a failure; a count of zero
    // is refused.
    EXPECT_EQ(T.Async->Read(1, Ruins, 6, &Cancel, &E), S_FALSE);
    CoTaskMemFree(E);
    EXPECT_EQ(T.Async->Read(0, Ruins, 6, &Cancel, &E), E_INVALIDARG);

    // With the option off the read is refused at once, so no client waits for it.
    A.DefineAssincrono(false);
    T.Sink->Chamadas.clear();
    EXPECT_EQ(T.Async->Read(1, H, 7, &Cancel, &E), E_FAIL);
    // A refused read leaves the error array null, so nothing needs freeing.
    EXPECT_EQ(E, nullptr);
    EXPECT_EQ(T.Async->Refresh2(OPC_DS_CACHE, 8, &Cancel), E_FAIL);
    A.Tic(Now());
    EXPECT_TRUE(Tira(*T.Sink, "OnReadComplete").empty());
    A.DefineAssincrono(true);
}

void EscritaAssincronaPeloHandle(TAmbienteOPC& A) {
    TCliente C(A);
    auto T = GrupoAvisado(C, {{"TEMP", TRUE, VT_EMPTY, 11}, {"NIVEL", TRUE, VT_EMPTY, 12}});
    TOleVariant V[2] = {1.5, std::int32_t(3)};
    VARIANT Vs[2] = {V[0].Raw(), V[1].Raw()};
    DWORD Cancel = 0;
    HRESULT* E = nullptr;
    // The write queues 1.5 for TEMP and 3 for NIVEL under transaction 9. The per-item errors
    // returned now are freed, and the completion arrives at the tick.
    ASSERT_EQ(T.Async->Write(2, T.Itens.Handles.data(), Vs, 9, &Cancel, &E), S_OK);
    CoTaskMemFree(E);
    // The first item goes before the tick: the queued write must not fall on the second.
    ASSERT_EQ(T.Grupo->RemoveItems(1, &T.Itens.Handles[0], &E), S_OK);
    CoTaskMemFree(E);
    T.Sink->Chamadas.clear();
    A.Tic(Now());
    auto W = Tira(*T.Sink, "OnWriteComplete");
    ASSERT_EQ(W.size(), 1u);
    EXPECT_EQ(W[0].Transacao, 9u);
    EXPECT_EQ(W[0].Erro, S_FALSE);
    // The completion keeps the request's positions: the removed TEMP is OPC_E_INVALIDHANDLE at
    // index 0, and NIVEL succeeds at index 1 with client handle 12.
    EXPECT_EQ(W[0].Erros, (std::vector<HRESULT>{OPC_E_INVALIDHANDLE, S_OK}));
    EXPECT_EQ(W[0].Clientes[1], 12u);
    const auto Escritas = A.Escritas();
    ASSERT_EQ(Escritas.size(), 1u);
    EXPECT_EQ(Escritas[0], std::make_pair(2, AnsiString("3"))) << "row 2 got its own value";
}

void RefreshECancel(TAmbienteOPC& A) {
    TCliente C(A);
    A.DefineAssincrono(true);
    A.DefineValor(1, 1.0);
    // NIVEL is inactive, so a refresh carries TEMP alone.
    auto T = GrupoAvisado(C, {{"TEMP", TRUE, VT_EMPTY, 11}, {"NIVEL", FALSE, VT_EMPTY, 12}});
    A.Tic(Now());
    T.Sink->Chamadas.clear();
    // The value changes after the first tick, so only a device refresh can report 2.
    A.DefineValor(1, 2.0);
    DWORD Cancel = 0;
    ASSERT_EQ(T.Async->Refresh2(OPC_DS_DEVICE, 3, &Cancel), S_OK);
    A.Tic(Now());
    auto D = Tira(*T.Sink, "OnDataChange");
    ASSERT_EQ(D.size(), 2u) << "the refresh, then the tick's change";
    EXPECT_EQ(D[0].Transacao, 3u);
    ASSERT_EQ(D[0].Clientes.size(), 1u) << "active items only";
    EXPECT_EQ(D[0].Valores[0].AsString(), "2") << "from the device: taken again";
    EXPECT_EQ(D[1].Transacao, 0u);

    // A cancelled request sends no answer, only the cancel's confirmation.
    T.Sink->Chamadas.clear();
    ASSERT_EQ(T.Async->Refresh2(OPC_DS_CACHE, 4, &Cancel), S_OK);
    // An unknown cancel id gives E_FAIL, which leaves the real request pending.
    EXPECT_EQ(T.Async->Cancel2(Cancel + 1000), E_FAIL);
    EXPECT_EQ(T.Async->Cancel2(Cancel), S_OK);
    A.Tic(Now());
    auto Cancelados = Tira(*T.Sink, "OnCancelComplete");
    ASSERT_EQ(Cancelados.size(), 1u);
    EXPECT_EQ(Cancelados[0].Transacao, 4u);
    EXPECT_EQ(Tira(*T.Sink, "OnDataChange").size(), 1u) << "the tick's change only";
    EXPECT_EQ(T.Async->Cancel2(Cancel), E_FAIL) << "nothing pending";

    // An inactive group, or one without active items, has nothing to refresh.
    auto Estado = T.Grupo.As<IOPCGroupStateMgt>();
    const BOOL Inativo = FALSE;
    Estado->SetState(nullptr, nullptr, &Inativo, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(T.Async->Refresh2(OPC_DS_CACHE, 5, &Cancel), E_FAIL);

    // Unadvised after queueing: the request goes without a callback.
    const BOOL Ativo = TRUE;
    Estado->SetState(nullptr, nullptr, &Ativo, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(T.Async->Refresh2(OPC_DS_CACHE, 6, &Cancel), S_OK);
    Desavisa(T.Grupo.Get(), IOPCDataCallback::IID_, T.Cookie);
    T.Sink->Chamadas.clear();
    A.Tic(Now());
    EXPECT_TRUE(T.Sink->Chamadas.empty());
}

void MudancasNoTique(TAmbienteOPC& A) {
    TCliente C(A);
    A.DefineTempoUpdate(false);
    A.DefineValor(1, 5.0);
    A.DefineValor(2, std::int32_t(6));
    // MSG is inactive, so only client handles 11 and 12 are reported, and NIVEL is asked for as
    // VT_R8 although the table holds an integer.
    auto T = GrupoAvisado(C, {{"TEMP", TRUE, VT_EMPTY, 11}, {"NIVEL", TRUE, VT_R8, 12}, {"MSG", FALSE}});
    const TDateTime Base = Now();
    A.Tic(Base);
    auto D = Tira(*T.Sink, "OnDataChange");
    ASSERT_EQ(D.size(), 1u);
    EXPECT_EQ(D[0].Transacao, 0u);
    EXPECT_EQ(D[0].Grupo, 77u);
    EXPECT_EQ(D[0].Qualidade, S_OK);
    EXPECT_EQ(D[0].Clientes, (std::vector<OPCHANDLE>{11, 12}));
    EXPECT_EQ(D[0].Valores[1].Type(), VT_R8);
    // Each item's time is the time of the tick that produced it.
    EXPECT_EQ(D[0].Horas[0], DataParaFileTime(Base));
    // Unchanged values go again at every tick while the option is off.
    A.Tic(Ms(Base, 100));
    // Chamadas was not cleared after the first tick, so the 2 counts one change from each tick.
    EXPECT_EQ(Tira(*T.Sink, "OnDataChange").size(), 2u);

    // Disabled: nothing from ticks.
    ASSERT_EQ(T.Async->SetEnable(FALSE), S_OK);
    BOOL Hab = TRUE;
    EXPECT_EQ(T.Async->GetEnable(&Hab), S_OK);
    EXPECT_EQ(Hab, FALSE);
    T.Sink->Chamadas.clear();
    A.Tic(Ms(Base, 200));
    EXPECT_TRUE(T.Sink->Chamadas.empty());
    T.Async->SetEnable(TRUE);

    // With the option on, the group waits for its rate: about once a second at 100 ms.
    A.DefineTempoUpdate(true);
    T.Sink->Chamadas.clear();
    // Thirty ticks 100 ms apart cover 2.9 s, and the 1000 ms group rate lets about three changes
    // through, a second apart.
    const TDateTime Inicio = Now() + 1.0 / 86400; // past the group's creation
    for (int I = 0; I < 30; ++I)
        A.Tic(Ms(Inicio, 100 * I));
    auto Ds = Tira(*T.Sink, "OnDataChange");
    EXPECT_EQ(Ds.size(), 3u);
    if (Ds.size() == 3) {
        // 10 000 000 FILETIME units of 100 ns are exactly 1 s.
        EXPECT_EQ(Ds[1].Horas[0].Valor() - Ds[0].Horas[0].Valor(), 10000000u);
    }
    A.DefineTempoUpdate(false);

    // A group whose items are all inactive sends nothing; an inactive group still sends.
    HRESULT* E = nullptr;
    // U's only item is inactive, so its group has nothing to send.
    auto U = GrupoAvisado(C, {{"TEMP", FALSE}}, "inativos");
    U.Sink->Chamadas.clear();
    A.Tic(Now());
    EXPECT_TRUE(U.Sink->Chamadas.empty());
    const BOOL Inativo = FALSE;
    // With the group inactive but its items active, one change per tick is still expected.
    T.Grupo.As<IOPCGroupStateMgt>()->SetState(nullptr, nullptr, &Inativo, nullptr, nullptr, nullptr, nullptr);
    T.Sink->Chamadas.clear();
    A.Tic(Now());
    EXPECT_EQ(Tira(*T.Sink, "OnDataChange").size(), 1u);

    // A client that removes items from inside its callback, and one that raises.
    T.Sink->NaChamada = [&] {
        ASSERT_EQ(T.Grupo->RemoveItems(1, &T.Itens.Handles[0], &E), S_OK);
        CoTaskMemFree(E);
    };
    T.Sink->Lanca = true;
    // Activates U's item so U has a change to send at each tick.
    U.Grupo->SetActiveState(1, U.Itens.Handles.data(), TRUE, &E);
    CoTaskMemFree(E);
    T.Sink->Chamadas.clear();
    U.Sink->Chamadas.clear();
    A.Tic(Now());
    A.Tic(Now());
    EXPECT_EQ(U.Sink->Chamadas.size(), 2u) << "the next group is served";
    auto Depois = Tira(*T.Sink, "OnDataChange");
    ASSERT_EQ(Depois.size(), 2u);
    EXPECT_EQ(Depois[1].Clientes, std::vector<OPCHANDLE>{12});
}

void RemocaoDeGrupoEmUso(TAmbienteOPC& A) {
    TCliente C(A);
    OPCHANDLE H = 0;
    auto G = C.Grupo("g", TRUE, 1000, &H);
    TComPtr<IOPCItemMgt> Segundo = G; // the client holds it twice
    EXPECT_EQ(C.Servidor->RemoveGroup(0, FALSE), E_INVALIDARG);
    // The client holds the group twice, so an unforced removal answers OPC_S_INUSE and the group
    // stays.
    EXPECT_EQ(C.Servidor->RemoveGroup(H, FALSE), OPC_S_INUSE);
    Segundo.Reset();
    EXPECT_EQ(C.Servidor->RemoveGroup(H + 5000, FALSE), S_OK) << "an unknown handle is no error";
    auto Outro = C.Grupo("h");
    // Mais keeps a second reference so the forced removal below is tested against a group still in
    // use.
    TComPtr<IOPCItemMgt> Mais = Outro;
    OPCHANDLE HO = 0;
    Outro.As<IOPCGroupStateMgt>()->GetState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &HO);
    EXPECT_EQ(C.Servidor->RemoveGroup(HO, TRUE), S_OK) << "forced";
    EXPECT_EQ(C.Servidor->RemoveGroup(H, FALSE), S_OK);
    OPCSERVERSTATUS* S = nullptr;
    ASSERT_EQ(C.Servidor->GetStatus(&S), S_OK);
    EXPECT_EQ(S->dwGroupCount, 0u);
    CoTaskMemFree(S->szVendorInfo);
    CoTaskMemFree(S);
    // The removed group still answers its client, and its server stays for it.
    auto R = Adiciona(Mais.Get(), {{"TEMP"}});
    EXPECT_EQ(R.Hr, S_OK);
    C.Servidor.Reset();
    C.Unk.Reset();
    LPWSTR Nome = nullptr;
    EXPECT_EQ(Mais.As<IOPCGroupStateMgt>()->SetName(u"novo"), S_OK);
    EXPECT_EQ(Mais.As<IOPCGroupStateMgt>()->GetState(nullptr, nullptr, &Nome, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr),
              S_OK);
    EXPECT_EQ(TextoTaskMem(Nome), "novo");
    // A tick runs while Mais holds a removed group whose server the client has already released.
    A.Tic(Now());
}

void EnumeradoresAteOFim(TAmbienteOPC& A) {
    TCliente C(A);
    TComPtr<IUnknown> E;
    // IOPCItemMgt is not an enumerator interface, and scopes 7 and 0 are outside the accepted
    // range.
    EXPECT_EQ(C.Servidor->CreateGroupEnumerator(OPC_ENUM_ALL, IOPCItemMgt::IID_, E.Put()), E_NOINTERFACE);
    EXPECT_EQ(C.Servidor->CreateGroupEnumerator(7, IEnumString::IID_, E.Put()), E_INVALIDARG);
    EXPECT_EQ(C.Servidor->CreateGroupEnumerator(0, IEnumString::IID_, E.Put()), E_INVALIDARG);
    // Nothing to enumerate still gives an enumerator, and says so.
    ASSERT_EQ(C.Servidor->CreateGroupEnumerator(OPC_ENUM_ALL, IEnumUnknown::IID_, E.Put()), S_FALSE);
    ASSERT_TRUE(E);
    IUnknown* U[4] = {};
    DWORD N = 0;
    EXPECT_EQ(E.As<IEnumUnknown>()->Next(1, U, &N), S_FALSE);
    EXPECT_EQ(N, 0u);

    auto A1 = C.Grupo("a");
    auto B1 = C.Grupo("b");
    auto C1 = C.Grupo("c");
    B1.As<IOPCPublicGroupStateMgt>()->MoveToPublic();
    struct TEscopo {
        DWORD Escopo;
        std::vector<AnsiString> Nomes;
    };
    // Scopes 1 and 4 expect the private groups a and c, 2 and 5 the public b, and 3 and 6 all
    // three with b last, after the private ones.
    for (const TEscopo& S : {TEscopo{1, {"a", "c"}}, TEscopo{4, {"a", "c"}}, TEscopo{2, {"b"}}, TEscopo{5, {"b"}},
                             TEscopo{3, {"a", "c", "b"}}, TEscopo{6, {"a", "c", "b"}}}) {
        SCOPED_TRACE(S.Escopo);
        ASSERT_EQ(C.Servidor->CreateGroupEnumerator(S.Escopo, IEnumString::IID_, E.Put()), S_OK);
        auto Textos = E.As<IEnumString>();
        std::vector<AnsiString> Lidos;
        LPWSTR T[5] = {};
        EXPECT_EQ(Textos->Next(5, T, &N), S_FALSE) << "fewer than asked: S_FALSE";
        for (DWORD I = 0; I < N; ++I)
            Lidos.push_back(TextoTaskMem(T[I]));
        EXPECT_EQ(Lidos, S.Nomes);
        EXPECT_EQ(Textos->Next(1, T, &N), S_FALSE);
        EXPECT_EQ(N, 0u);
        // A null fetched-count is refused even when asking for one element.
        EXPECT_EQ(Textos->Next(1, T, nullptr), E_INVALIDARG);
        ASSERT_EQ(C.Servidor->CreateGroupEnumerator(S.Escopo, IEnumUnknown::IID_, E.Put()), S_OK);
        auto Objetos = E.As<IEnumUnknown>();
        ASSERT_EQ(Objetos->Next(4, U, &N), S_FALSE);
        ASSERT_EQ(N, S.Nomes.size());
        for (DWORD I = 0; I < N; ++I) {
            EXPECT_TRUE(ComQuery<IOPCGroupStateMgt>(U[I]));
            // Each returned group pointer carries a reference that the caller must release.
            U[I]->Release();
        }
    }
    // Skip past the end leaves nothing.
    ASSERT_EQ(C.Servidor->CreateGroupEnumerator(OPC_ENUM_ALL, IEnumString::IID_, E.Put()), S_OK);
    auto Textos = E.As<IEnumString>();
    EXPECT_EQ(Textos->Skip(10), S_FALSE);
    LPWSTR T[1];
    EXPECT_EQ(Textos->Next(1, T, &N), S_FALSE);
    TComPtr<IEnumString> Clone;
    ASSERT_EQ(Textos->Clone(Clone.Put()), S_OK);
    ASSERT_EQ(Clone->Next(1, T, &N), S_OK) << "a clone starts over";
    EXPECT_EQ(TextoTaskMem(T[0]), "a");

    // The address space: the names of rows 1 to N, repeats included.
    auto Browse = C.Unk.As<IOPCBrowseServerAddressSpace>();
    OPCNAMESPACETYPE Tipo;
    EXPECT_EQ(Browse->QueryOrganization(&Tipo), S_OK);
    EXPECT_EQ(Tipo, OPC_NS_FLAT);
    EXPECT_EQ(Browse->ChangeBrowsePosition(OPC_BROWSE_DOWN, u"x"), E_FAIL);
    TComPtr<IEnumString> Nomes;
    ASSERT_EQ(Browse->BrowseOPCItemIDs(OPC_LEAF, u"", VT_EMPTY, 0, Nomes.Put()), S_OK);
    std::vector<AnsiString> Lidos;
    LPWSTR L[10] = {};
    EXPECT_EQ(Nomes->Next(10, L, &N), S_FALSE);
    for (DWORD I = 0; I < N; ++I)
        Lidos.push_back(TextoTaskMem(L[I]));
    // The browse lists the table's six rows in order, the repeated TEMP included; FORA is not
    // among them, so GetItemID refuses it below.
    EXPECT_EQ(Lidos, (std::vector<AnsiString>{"TEMP", "NIVEL", "MSG", "TEMP", "LIGA", "VAZIO"}));
    for (OPCBROWSETYPE F : {OPC_BRANCH, OPC_FLAT}) {
        // Branch and flat browsing find nothing in the flat space but still return an enumerator,
        // with S_FALSE.
        ASSERT_EQ(Browse->BrowseOPCItemIDs(F, u"", VT_EMPTY, 0, Nomes.Put()), S_FALSE);
        ASSERT_TRUE(Nomes) << "an empty enumerator, not none";
        EXPECT_EQ(Nomes->Next(1, L, &N), S_FALSE);
    }
    LPWSTR Id = nullptr;
    EXPECT_EQ(Browse->GetItemID(u"NIVEL", &Id), S_OK);
    EXPECT_EQ(TextoTaskMem(Id), "NIVEL");
    // An empty name is accepted and echoed back.
    EXPECT_EQ(Browse->GetItemID(u"", &Id), S_OK);
    EXPECT_EQ(TextoTaskMem(Id), "");
    EXPECT_EQ(Browse->GetItemID(u"FORA", &Id), OPC_E_UNKNOWNITEMID);
    EXPECT_EQ(Browse->BrowseAccessPaths(u"NIVEL", Nomes.Put()), E_NOTIMPL);
}

void PropriedadesDosItens(TAmbienteOPC& A) {
    TCliente C(A);
    A.DefineValor(1, 21.5);
    A.DefineValor(2, std::int32_t(7));
    auto P = C.Unk.As<IOPCItemProperties>();
    DWORD N = 0;
    DWORD* Ids = nullptr;
    LPWSTR* Descricoes = nullptr;
    VARTYPE* Tipos = nullptr;
    A.DefinePropriedadesDesligadas(true);
    // With properties switched off, even a known item is answered as invalid.
    EXPECT_EQ(P->QueryAvailableProperties(u"TEMP", &N, &Ids, &Descricoes, &Tipos), OPC_E_INVALIDITEMID);
    A.DefinePropriedadesDesligadas(false);
    EXPECT_EQ(P->QueryAvailableProperties(u"NINGUEM", &N, &Ids, &Descricoes, &Tipos), OPC_E_INVALIDITEMID);
    ASSERT_EQ(P->QueryAvailableProperties(u"NIVEL", &N, &Ids, &Descricoes, &Tipos), S_OK);
    // NIVEL has six properties with ids 1 to 6. The value property's type is the item's canonical
    // VT_I2.
    ASSERT_EQ(N, 6u);
    EXPECT_EQ(Ids[0], 1u);
    EXPECT_EQ(Ids[5], 6u);
    EXPECT_EQ(TextoTaskMem(Descricoes[1]), "Item Value");
    EXPECT_EQ(Tipos[1], VT_I2) << "the item's own type";
    EXPECT_EQ(Tipos[2], VT_R4);
    // Descricoes[1] was already freed through TextoTaskMem, so the loop skips it to avoid a double
    // free.
    for (DWORD I = 0; I < N; ++I)
        if (I != 1)
            CoTaskMemFree(Descricoes[I]);
    for (void* X : {static_cast<void*>(Ids), static_cast<void*>(Descricoes), static_cast<void*>(Tipos)})
        CoTaskMemFree(X);

    // Properties answer with the option on too.
    A.DefinePropriedadesDesligadas(true);
    // Ids 1 to 6 are known and 7 is not, so its slot gets OPC_E_INVALID_PID with an empty value.
    // Id 101 answers with row 2's value even though the item is TEMP, and properties stay
    // available although the option was switched off.
    const DWORD Pedidas[] = {1, 2, 3, 5, 6, 7, 101};
    VARIANT* V = nullptr;
    HRESULT* E = nullptr;
    ASSERT_EQ(P->GetItemProperties(u"TEMP", 7, Pedidas, &V, &E), S_FALSE);
    EXPECT_EQ(Erros(E, 7), (std::vector<HRESULT>{S_OK, S_OK, S_OK, S_OK, S_OK, OPC_E_INVALID_PID, S_OK}));
    std::vector<TOleVariant> Vs;
    for (int I = 0; I < 7; ++I) {
        Vs.emplace_back(V[I]);
        VariantClear(&V[I]);
    }
    CoTaskMemFree(V);
    EXPECT_EQ(Vs[0].AsString(), "5");
    EXPECT_EQ(Vs[1].AsString(), "21.5");
    EXPECT_EQ(Vs[2].AsString(), "192");
    EXPECT_EQ(Vs[3].AsString(), "3");
    EXPECT_EQ(Vs[4].AsString(), "20");
    EXPECT_EQ(Vs[5].Type(), VT_EMPTY);
    EXPECT_EQ(Vs[6].AsString(), "7") << "101: row 2's value, whatever the item";
    A.DefinePropriedadesDesligadas(false);
    // A known property list does not rescue an unknown item name.
    EXPECT_EQ(P->GetItemProperties(u"NINGUEM", 1, Pedidas, &V, &E), OPC_E_INVALIDITEMID);

    LPWSTR* Novos = nullptr;
    // Each property looked up maps back to the item's own name.
    ASSERT_EQ(P->LookupItemIDs(u"NIVEL", 2, Pedidas, &Novos, &E), S_OK);
    EXPECT_EQ(TextoTaskMem(Novos[0]), "NIVEL");
    EXPECT_EQ(TextoTaskMem(Novos[1]), "NIVEL");
    CoTaskMemFree(Novos);
    CoTaskMemFree(E);
    EXPECT_EQ(P->LookupItemIDs(u"NINGUEM", 2, Pedidas, &Novos, &E), OPC_E_INVALIDITEMID);
}

void TextosDeErro(TAmbienteOPC& A) {
    TCliente C(A);
    struct TTexto {
        HRESULT Codigo;
        const char* Texto;
    };
    // Each code must give the same text through IOPCServer with locale 0x409 and through
    // IOPCCommon. An unknown code still answers S_OK with an empty text.
    for (const TTexto& T : {TTexto{OPC_E_DUPLICATENAME, "Duplicate name not allowed."},
                            TTexto{HResult(0x00040200), "The condition has already been acknowleged."},
                            TTexto{OPC_E_INVALID_PID, "The server does not recognise the passed property ID."},
                            TTexto{E_INVALIDARG, "The parameter is incorrect"}, TTexto{HResult(0x12345678), ""}}) {
        LPWSTR S = nullptr;
        ASSERT_EQ(C.Servidor->GetErrorString(T.Codigo, 0x409, &S), S_OK);
        EXPECT_EQ(TextoTaskMem(S), T.Texto);
        ASSERT_EQ(C.Unk.As<IOPCCommon>()->GetErrorString(T.Codigo, &S), S_OK);
        EXPECT_EQ(TextoTaskMem(S), T.Texto);
    }
}

void DozeClientes(TAmbienteOPC& A) {
    std::vector<TComPtr<IUnknown>> Onze;
    // Eleven server objects are accepted; the twelfth is refused with E_OUTOFMEMORY and a null
    // pointer, and releasing one frees a slot again.
    for (int I = 0; I < 11; ++I) {
        TComPtr<IUnknown> S;
        ASSERT_EQ(A.CriaServidor(S.Put()), S_OK) << I;
        Onze.push_back(S);
    }
    TComPtr<IUnknown> Doze;
    EXPECT_EQ(A.CriaServidor(Doze.Put()), E_OUTOFMEMORY) << "refused, not a server without groups";
    EXPECT_FALSE(Doze);
    Onze.pop_back();
    EXPECT_EQ(A.CriaServidor(Doze.Put()), S_OK) << "a slot came free";
}

void ShutdownDoCliente(TAmbienteOPC& A) {
    TCliente C(A);
    std::uint32_t Cookie = 0;
    auto Sink = Avisa(C.Unk.Get(), IOPCShutdown::IID_, &Cookie);
    // A successful Advise must hand back a nonzero cookie for the Unadvise that follows.
    EXPECT_NE(Cookie, 0u);
    Desavisa(C.Unk.Get(), IOPCShutdown::IID_, Cookie);
}

} // namespace

// The table is built on the first call, and the same vector is returned on every later call.
const std::vector<TCenario>& CenariosCliente() {
    static const std::vector<TCenario> T = {
        {"CriaEStatus", CriaEStatus},
        {"GruposComESemNome", GruposComESemNome},
        {"EstadoNomeClonePublico", EstadoNomeClonePublico},
        {"ItensAdicionadosValidadosRemovidos", ItensAdicionadosValidadosRemovidos},
        {"LeituraSincronaEQualidade", LeituraSincronaEQualidade},
        {"LeituraConverteOuMandaOValor", LeituraConverteOuMandaOValor},
        {"EscritaSincrona", EscritaSincrona},
        {"LeituraAssincrona", LeituraAssincrona},
        {"EscritaAssincronaPeloHandle", EscritaAssincronaPeloHandle},
        {"RefreshECancel", RefreshECancel},
        {"MudancasNoTique", MudancasNoTique},
        {"RemocaoDeGrupoEmUso", RemocaoDeGrupoEmUso},
        {"EnumeradoresAteOFim", EnumeradoresAteOFim},
        {"PropriedadesDosItens", PropriedadesDosItens},
        {"TextosDeErro", TextosDeErro},
        {"DozeClientes", DozeClientes},
        {"ShutdownDoCliente", ShutdownDoCliente},
    };
    return T;
}

// Builds a server, an active group named "contagens" holding TEMP with client handle 5, and an
// advised data sink. When creating the server or the group fails, the parts made so far are
// returned, so callers must check each pointer.
TAlvosOPC PreparaAlvos(TAmbienteOPC& A) {
    TAlvosOPC T;
    EXPECT_EQ(A.CriaServidor(T.Servidor.Put()), S_OK);
    if (!T.Servidor)
        return T;
    OPCHANDLE H = 0;
    DWORD Taxa = 0;
    EXPECT_EQ(T.Servidor.As<IOPCServer>()->AddGroup(u"contagens", TRUE, 1000, 1, nullptr, nullptr, 0, &H, &Taxa,
                                                     IUnknown::IID_, T.Grupo.Put()),
              S_OK);
    if (!T.Grupo)
        return T;
    std::u16string Nome = u"TEMP";
    OPCITEMDEF D{nullptr, Nome.data(), TRUE, 5, 0, nullptr, VT_EMPTY, 0};
    OPCITEMRESULT* R = nullptr;
    HRESULT* E = nullptr;
    EXPECT_EQ(T.Grupo.As<IOPCItemMgt>()->AddItems(1, &D, &R, &E), S_OK);
    CoTaskMemFree(R);
    CoTaskMemFree(E);
    T.Sink = Avisa(T.Grupo.Get(), IOPCDataCallback::IID_, &T.Cookie);
    return T;
}

void SoltaAlvos(TAlvosOPC& T) {
    // Unadvises only when a group and a cookie exist, then releases the sink, group and server in
    // that order.
    if (T.Grupo && T.Cookie)
        Desavisa(T.Grupo.Get(), IOPCDataCallback::IID_, T.Cookie);
    T.Sink.Reset();
    T.Grupo.Reset();
    T.Servidor.Reset();
}

namespace {

// A pointer that is not null, for the outputs a refused call must clear.
template <class T>
T* Sujo() {
    // The address is alignof(T): not null and suitably aligned. The callers only compare it with
    // null, so a refused call that leaves it in place is caught.
    return reinterpret_cast<T*>(alignof(T));
}

} // namespace

// Each entry calls one array method with a null array and count N from the caller. It sets Nulas
// when each output array the method hands back was cleared, and returns the HRESULT for the caller
// to judge.
const std::vector<TChamadaSemArray>& ChamadasSemArray() {
    static const std::vector<TChamadaSemArray> T = {
        {"AddItems",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             OPCITEMRESULT* R = Sujo<OPCITEMRESULT>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCItemMgt>()->AddItems(N, nullptr, &R, &E);
             // True only when both outputs were set to null; a Sujo value left in either one makes
             // it false.
             Nulas = !R && !E;
             return Hr;
         }},
        {"ValidateItems",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             OPCITEMRESULT* R = Sujo<OPCITEMRESULT>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCItemMgt>()->ValidateItems(N, nullptr, FALSE, &R, &E);
             Nulas = !R && !E;
             return Hr;
         }},
        {"RemoveItems",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCItemMgt>()->RemoveItems(N, nullptr, &E);
             Nulas = !E;
             return Hr;
         }},
        {"SetActiveState",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCItemMgt>()->SetActiveState(N, nullptr, TRUE, &E);
             Nulas = !E;
             return Hr;
         }},
        {"SetClientHandles",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCItemMgt>()->SetClientHandles(N, nullptr, nullptr, &E);
             Nulas = !E;
             return Hr;
         }},
        {"SetDatatypes",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCItemMgt>()->SetDatatypes(N, nullptr, nullptr, &E);
             Nulas = !E;
             return Hr;
         }},
        {"SyncRead",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             OPCITEMSTATE* S = Sujo<OPCITEMSTATE>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCSyncIO>()->Read(OPC_DS_CACHE, N, nullptr, &S, &E);
             Nulas = !S && !E;
             return Hr;
         }},
        {"SyncWrite",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCSyncIO>()->Write(N, nullptr, nullptr, &E);
             Nulas = !E;
             return Hr;
         }},
        {"AsyncRead",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             DWORD Cancel = 0;
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCAsyncIO2>()->Read(N, nullptr, 7, &Cancel, &E);
             Nulas = !E;
             return Hr;
         }},
        {"AsyncWrite",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             DWORD Cancel = 0;
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Grupo.As<IOPCAsyncIO2>()->Write(N, nullptr, nullptr, 7, &Cancel, &E);
             Nulas = !E;
             return Hr;
         }},
        {"GetItemProperties",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             VARIANT* V = Sujo<VARIANT>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Servidor.As<IOPCItemProperties>()->GetItemProperties(u"TEMP", N, nullptr, &V, &E);
             Nulas = !V && !E;
             return Hr;
         }},
        {"LookupItemIDs",
         [](const TAlvosOPC& A, DWORD N, bool& Nulas) {
             LPWSTR* T = Sujo<LPWSTR>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = A.Servidor.As<IOPCItemProperties>()->LookupItemIDs(u"TEMP", N, nullptr, &T, &E);
             Nulas = !T && !E;
             return Hr;
         }},
    };
    return T;
}
