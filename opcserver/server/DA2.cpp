/*
 * Keeps one TDA2 per connected client in a fixed slot table, each with its own private and public
 * group lists, and answers the server's OPC interfaces over those lists and the item table.
 * CriaServidor takes the first free slot; the constructor fills it and the destructor empties it.
 * Each change of slots or lists calls AtualizaContadores to report the client and group totals to
 * the table. TicServidores walks the slots on each tick and TicServidor ticks each group. Groups
 * are found by server handle, drawn from one counter that every server shares.
 */
#include "opcserver/server/DA2.h"

#include "opcserver/server/ErroTexto.h"
#include "opcserver/server/TabelaOPC.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/TickCount.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by every server's groups, and pre-incremented, so handles start at 1 and 0 is not issued
// before the counter wraps; RemoveGroup rejects 0 for that reason.
OPCHANDLE UltimoHandleGrupo = 0;

template <class T>
void Zera(T* P) {
    // A null out-pointer is skipped, so callers can zero outputs before they check them.
    if (P)
        *P = T{};
}

AnsiString Texto(LPCWSTR W) { return WideToAnsi(W); }

} // namespace

OPCHANDLE ProximoHandleGrupo() { return ++UltimoHandleGrupo; }

std::array<TDA2*, MaxServidores>& TabelaServidores() {
    // Zero-initialized, so a null entry marks a free slot, and a server's FSlot is its index here.
    static std::array<TDA2*, MaxServidores> T{};
    return T;
}

void AtualizaContadores() {
    TTabelaOPC* Tabela = TabelaOPC();
    if (!Tabela)
        return;
    // Each non-null slot counts as one client, and its groups are those in both of its lists.
    int Clientes = 0, Grupos = 0;
    for (TDA2* S : TabelaServidores())
        if (S) {
            ++Clientes;
            Grupos += static_cast<int>(S->Privados().size() + S->Publicos().size());
        }
    try {
        Tabela->AtualizaContadores(Clientes, Grupos);
    } catch (...) {
    }
}

HRESULT CriaServidor(TComPtr<IUnknown>& Servidor) {
    auto& T = TabelaServidores();
    const auto Livre = std::find(T.begin(), T.end(), nullptr);
    if (Livre == T.end())
        return E_OUTOFMEMORY; // the twelfth client: refused rather than given a server without lists
    auto* S = new TDA2(static_cast<int>(Livre - T.begin()));
    Servidor = TComPtr<IUnknown>(S->Unknown());
    return S_OK;
}

void RegistraFabricaDA2() {
    // The static is initialized once, so the factory is created and registered only on the first
    // call.
    static const bool Feito = [] {
        auto F = MakeCom<TComObjectFactory>(CLSID_DA2, "DA2", CriaServidor);
        CoRegisterClassObject(CLSID_DA2, F.Get());
        return true;
    }();
    (void)Feito;
}

void TicServidores(TDateTime Agora) {
    // Each slot is read again on each pass, so a server that a callback removes from its slot is
    // skipped and not used after release.
    for (int I = 0; I < MaxServidores; ++I) {
        TDA2* S = TabelaServidores()[I];
        if (!S)
            continue;
        TComPtr<IUnknown> Segura(S->Unknown()); // a client's callback may release it meanwhile
        try {
            S->TicServidor(Agora);
        } catch (...) {
        }
    }
}

TDA2::TDA2(int Slot) : FPontos(Unknown()), FProp(Unknown()), FSlot(Slot) {
    FInicio = Now();
    FPontoShutdown = FPontos.CreateConnectionPoint(IOPCShutdown::IID_);
    // Reserving space keeps the lists from reallocating while they hold up to 255 groups.
    FPrivados.reserve(255);
    FPublicos.reserve(255);
    // The slot is filled here and not in CriaServidor, so the counters already include this
    // client.
    TabelaServidores()[FSlot] = this;
    ::AtualizaContadores();
}

TDA2::~TDA2() {
    // Groups hold their server, so none is left in the lists by now.
    TabelaServidores()[FSlot] = nullptr;
    ::AtualizaContadores();
}

void* TDA2::ExtraInterface(REFIID Iid) {
    if (Iid == IOPCItemProperties::IID_)
        return static_cast<IOPCItemProperties*>(&FProp);
    if (Iid == IPersist::IID_)
        return static_cast<IPersist*>(static_cast<IPersistFile*>(this));
    return nullptr;
}

TComPtr<IOPCShutdown> TDA2::Shutdown() const {
    // The sink connected to the shutdown point is queried for IOPCShutdown before the client is
    // asked to shut down.
    TComPtr<IUnknown> S = FPontoShutdown->Sink();
    return ComQuery<IOPCShutdown>(S.Get());
}

bool TDA2::NomeExiste(const AnsiString& Nome) const {
    return BuscaGrupo(FPrivados, Nome) || BuscaGrupo(FPublicos, Nome);
}

TOPCGroup* TDA2::BuscaGrupo(const std::vector<TOPCGroup*>& Lista, const AnsiString& Nome) const {
    for (TOPCGroup* G : Lista)
        if (G->Nome() == Nome)
            return G;
    return nullptr;
}

bool TDA2::GeraNome(AnsiString& Nome) const {
    // Each attempt appends the tick count to the name built so far. Example: with an empty name
    // and a tick of 5000 the first try is "5000"; if that name is taken and the tick has not
    // moved, the next try is "50005000". After nine failures AddGroup returns OPC_E_DUPLICATENAME.
    for (int Tentativa = 1; Tentativa <= 9; ++Tentativa) {
        Nome += IntToStr(static_cast<std::int64_t>(GetTickCount()));
        if (!NomeExiste(Nome))
            return true;
    }
    return false;
}

void TDA2::TiraDaLista(TOPCGroup* Grupo) {
    // The list is chosen from the group's own Lista(), and only the first entry with its server
    // handle is removed. The counters are updated only when an entry was removed.
    auto& Lista = Grupo->Lista() == lgPublica ? FPublicos : FPrivados;
    const auto It = std::find_if(Lista.begin(), Lista.end(), [&](TOPCGroup* G) {
        return G->HandleServidor() == Grupo->HandleServidor();
    });
    if (It != Lista.end()) {
        Lista.erase(It);
        ::AtualizaContadores();
    }
}

void TDA2::PoeNaPublica(TOPCGroup* Grupo) {
    // The order is needed: the group is added to the public list first, then TiraDaLista still
    // sees the private Lista() and removes it from the private list, and only then is the group
    // marked public.
    FPublicos.push_back(Grupo);
    TiraDaLista(Grupo);
    Grupo->DefineLista(lgPublica);
}

// IOPCServer ---------------------------------------------------------------------------------

HRESULT TDA2::AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRequestedUpdateRate, OPCHANDLE hClientGroup,
                       const std::int32_t* pTimeBias, const float* pPercentDeadband, DWORD dwLCID,
                       OPCHANDLE* phServerGroup, DWORD* pRevisedUpdateRate, REFIID riid, IUnknown** ppUnk) {
    Zera(ppUnk);
    Zera(phServerGroup);
    if (!ppUnk)
        return E_INVALIDARG;
    AnsiString Nome = Texto(szName);
    if (Nome.empty() && !GeraNome(Nome))
        return OPC_E_DUPLICATENAME;
    if (NomeExiste(Nome))
        return OPC_E_DUPLICATENAME;
    TComPtr<TOPCGroup> Grupo;
    try {
        Grupo = MakeCom<TOPCGroup>(this);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The group joins the private list before QueryInterface, so a failed query leaves its removal
    // to the group's release.
    FPrivados.push_back(Grupo.Get());
    const OPCHANDLE Handle = ProximoHandleGrupo();
    Grupo->InicializaEstado(Nome, bActive, dwRequestedUpdateRate, hClientGroup,
                            pPercentDeadband ? *pPercentDeadband : 0.0f, dwLCID, Handle,
                            pTimeBias ? *pTimeBias : BiasFusoHorario());
    // The pointer handed out is the one asked for: a client uses it as that interface.
    const HRESULT Hr = Grupo->QueryInterface(riid, reinterpret_cast<void**>(ppUnk));
    if (FAILED(Hr))
        return Hr; // the group goes with its last reference, and leaves the list
    if (phServerGroup)
        *phServerGroup = Handle;
    if (pRevisedUpdateRate)
        *pRevisedUpdateRate = Grupo->Taxa();
    ::AtualizaContadores();
    // A rate revised by the group is reported but not refused: a revised rate gives
    // OPC_S_UNSUPPORTEDRATE together with a working group.
    return Grupo->Taxa() != dwRequestedUpdateRate ? OPC_S_UNSUPPORTEDRATE : S_OK;
}

HRESULT TDA2::GetErrorString(HRESULT dwError, LCID, LPWSTR* ppString) {
    return GetErrorString(dwError, ppString);
}

HRESULT TDA2::GetGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) {
    Zera(ppUnk);
    // Only private groups are searched, and a null ppUnk gives E_INVALIDARG through the same
    // missing-group path.
    TOPCGroup* G = ppUnk ? BuscaGrupo(FPrivados, Texto(szName)) : nullptr;
    if (!G)
        return E_INVALIDARG;
    return G->QueryInterface(riid, reinterpret_cast<void**>(ppUnk));
}

HRESULT TDA2::GetStatus(OPCSERVERSTATUS** ppServerStatus) {
    if (!ppServerStatus)
        return E_INVALIDARG;
    auto* S = static_cast<OPCSERVERSTATUS*>(CoTaskMemAlloc(sizeof(OPCSERVERSTATUS)));
    // The vendor string is allocated only if the structure was allocated. When either allocation
    // fails, the structure is freed and the caller gets null.
    LPWSTR Vendor = S ? TaskMemWide("ZENT") : nullptr;
    if (!Vendor) {
        CoTaskMemFree(S);
        *ppServerStatus = nullptr;
        return E_OUTOFMEMORY;
    }
    *S = OPCSERVERSTATUS{};
    S->ftStartTime = DataParaFileTime(FInicio);
    S->ftCurrentTime = CoFileTimeNow();
    S->ftLastUpdateTime = DataParaFileTime(FUltimaAtualizacao);
    S->dwServerState = OPC_STATUS_RUNNING;
    S->dwGroupCount = static_cast<DWORD>(FPrivados.size() + FPublicos.size());
    S->dwBandWidth = 100;
    S->wMajorVersion = 1;
    S->wMinorVersion = 2;
    S->wBuildNumber = 5;
    S->szVendorInfo = Vendor;
    *ppServerStatus = S;
    return S_OK;
}

HRESULT TDA2::RemoveGroup(OPCHANDLE hServerGroup, BOOL bForce) {
    if (hServerGroup == 0)
        return E_INVALIDARG;
    const auto It = std::find_if(FPrivados.begin(), FPrivados.end(),
                                 [&](TOPCGroup* G) { return G->HandleServidor() == hServerGroup; });
    // An unknown handle is not reported as an error.
    if (It == FPrivados.end())
        return S_OK;
    // The client holding it more than once is still using it.
    if ((*It)->ReferenciasDoCliente() > 1 && !bForce)
        return OPC_S_INUSE;
    FPrivados.erase(It);
    ::AtualizaContadores();
    return S_OK;
}

HRESULT TDA2::CreateGroupEnumerator(DWORD dwScope, REFIID riid, IUnknown** ppUnk) {
    Zera(ppUnk);
    if (!ppUnk)
        return E_INVALIDARG;
    // The interface is checked before the scope, so a bad interface gives E_NOINTERFACE whatever
    // the scope.
    if (riid != IEnumUnknown::IID_ && riid != IEnumString::IID_)
        return E_NOINTERFACE;
    std::vector<TOPCGroup*> Grupos;
    switch (dwScope) {
    case OPC_ENUM_PRIVATE_CONNECTIONS: case OPC_ENUM_PRIVATE:
        Grupos = FPrivados;
        break;
    case OPC_ENUM_PUBLIC_CONNECTIONS: case OPC_ENUM_PUBLIC:
        Grupos = FPublicos;
        break;
    case OPC_ENUM_ALL_CONNECTIONS: case OPC_ENUM_ALL:
        Grupos = FPrivados;
        Grupos.insert(Grupos.end(), FPublicos.begin(), FPublicos.end());
        break;
    default:
        return E_INVALIDARG;
    }
    if (riid == IEnumString::IID_) {
        std::vector<AnsiString> Nomes;
        for (TOPCGroup* G : Grupos)
            Nomes.push_back(G->Nome());
        *ppUnk = MakeCom<TEnumString>(std::move(Nomes)).Detach()->Unknown();
        return S_OK;
    }
    std::vector<TComPtr<IUnknown>> Objetos;
    for (TOPCGroup* G : Grupos)
        Objetos.emplace_back(G->Unknown());
    // Nothing to enumerate still gives an enumerator, empty, as a client releases it.
    const bool Vazio = Objetos.empty();
    *ppUnk = MakeCom<TEnumUnknown>(std::move(Objetos)).Detach()->Unknown();
    // S_FALSE marks an empty group enumerator; an empty name enumerator still returns S_OK.
    return Vazio ? S_FALSE : S_OK;
}

// IOPCCommon ---------------------------------------------------------------------------------

HRESULT TDA2::SetLocaleID(LCID dwLcid) {
    // Only the two default locales are accepted, the same two that QueryAvailableLocaleIDs offers.
    if (dwLcid != LOCALE_SYSTEM_DEFAULT && dwLcid != LOCALE_USER_DEFAULT)
        return E_INVALIDARG;
    FLcid = dwLcid;
    return S_OK;
}

HRESULT TDA2::GetLocaleID(LCID* pdwLcid) {
    if (!pdwLcid)
        return E_INVALIDARG;
    *pdwLcid = FLcid;
    return S_OK;
}

HRESULT TDA2::QueryAvailableLocaleIDs(DWORD* pdwCount, LCID** pdwLcid) {
    if (!pdwCount || !pdwLcid)
        return E_INVALIDARG;
    *pdwCount = 0;
    *pdwLcid = static_cast<LCID*>(CoTaskMemAlloc(2 * sizeof(LCID)));
    if (!*pdwLcid)
        return E_OUTOFMEMORY;
    (*pdwLcid)[0] = LOCALE_SYSTEM_DEFAULT;
    (*pdwLcid)[1] = LOCALE_USER_DEFAULT;
    *pdwCount = 2;
    return S_OK;
}

HRESULT TDA2::GetErrorString(HRESULT dwError, LPWSTR* ppString) {
    if (!ppString)
        return E_INVALIDARG;
    *ppString = TaskMemWide(TextoDoErro(dwError));
    return *ppString ? S_OK : E_OUTOFMEMORY;
}

HRESULT TDA2::SetClientName(LPCWSTR szName) {
    FNomeCliente = Texto(szName);
    return S_OK;
}

// IOPCServerPublicGroups ---------------------------------------------------------------------

HRESULT TDA2::GetPublicGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) {
    Zera(ppUnk);
    if (!ppUnk)
        return E_INVALIDARG;
    TOPCGroup* G = BuscaGrupo(FPublicos, Texto(szName));
    if (!G)
        return OPC_E_NOTFOUND;
    return G->QueryInterface(riid, reinterpret_cast<void**>(ppUnk));
}

HRESULT TDA2::RemovePublicGroup(OPCHANDLE hServerGroup, BOOL) {
    const auto It = std::find_if(FPublicos.begin(), FPublicos.end(),
                                 [&](TOPCGroup* G) { return G->HandleServidor() == hServerGroup; });
    if (It != FPublicos.end())
        FPublicos.erase(It);
    ::AtualizaContadores();
    return S_OK;
}

// IOPCBrowseServerAddressSpace ---------------------------------------------------------------

HRESULT TDA2::QueryOrganization(OPCNAMESPACETYPE* pNameSpaceType) {
    if (!pNameSpaceType)
        return E_INVALIDARG;
    *pNameSpaceType = OPC_NS_FLAT;
    return S_OK;
}

HRESULT TDA2::ChangeBrowsePosition(OPCBROWSEDIRECTION, LPCWSTR) { return E_FAIL; }

HRESULT TDA2::BrowseOPCItemIDs(OPCBROWSETYPE dwBrowseFilterType, LPCWSTR, VARTYPE, DWORD,
                               IEnumString** ppIEnumString) {
    Zera(ppIEnumString);
    if (!ppIEnumString)
        return E_INVALIDARG;
    std::vector<AnsiString> Nomes;
    // Table rows are numbered from 1 to N(), and each row's name is one leaf.
    if (dwBrowseFilterType == OPC_LEAF)
        if (TTabelaOPC* T = TabelaOPC())
            for (int Linha = 1, N = T->N(); Linha <= N; ++Linha)
                Nomes.push_back(T->Nome(Linha));
    // Other filters find nothing in a flat space: an empty enumerator, as a client releases it.
    const bool Folhas = dwBrowseFilterType == OPC_LEAF;
    *ppIEnumString = MakeCom<TEnumString>(std::move(Nomes)).Detach();
    return Folhas ? S_OK : S_FALSE;
}

HRESULT TDA2::GetItemID(LPCWSTR szItemDataID, LPWSTR* szItemID) {
    if (!szItemID)
        return E_INVALIDARG;
    *szItemID = nullptr;
    const AnsiString Nome = Texto(szItemDataID);
    // An empty item ID is accepted without a lookup and returned as an empty string; BuscaItem
    // returning 0 means no item has that name.
    if (!Nome.empty() && BuscaItem(Nome) == 0)
        return OPC_E_UNKNOWNITEMID;
    *szItemID = TaskMemWideCopy(szItemDataID ? szItemDataID : u"");
    return *szItemID ? S_OK : E_OUTOFMEMORY;
}

HRESULT TDA2::BrowseAccessPaths(LPCWSTR, IEnumString** ppIEnumString) {
    Zera(ppIEnumString);
    return E_NOTIMPL;
}

// IPersistFile: nothing to persist ----------------------------------------------------------------

HRESULT TDA2::GetClassID(CLSID*) { return S_FALSE; }
HRESULT TDA2::IsDirty() { return S_FALSE; }
HRESULT TDA2::Load(LPCWSTR, DWORD) { return S_FALSE; }
HRESULT TDA2::Save(LPCWSTR, BOOL) { return S_FALSE; }
HRESULT TDA2::SaveCompleted(LPCWSTR) { return S_FALSE; }
HRESULT TDA2::GetCurFile(LPWSTR* ppszFileName) {
    Zera(ppszFileName);
    return S_FALSE;
}

HRESULT TDA2::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) { return FPontos.EnumConnectionPoints(ppEnum); }

HRESULT TDA2::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return FPontos.FindConnectionPoint(riid, ppCP);
}

// Tick and clones --------------------------------------------------------------------------------

void TDA2::TicServidor(TDateTime Agora) {
    FUltimaAtualizacao = Agora;
    // Callbacks may add, remove or release groups: tick the groups of the moment, each held
    // while it ticks and skipped when it has left its list meanwhile.
    std::vector<OPCHANDLE> Handles;
    // Handles are copied before any tick, so a group added by a callback waits until the next
    // tick.
    Handles.reserve(FPrivados.size() + FPublicos.size());
    for (TOPCGroup* G : FPrivados)
        Handles.push_back(G->HandleServidor());
    for (TOPCGroup* G : FPublicos)
        Handles.push_back(G->HandleServidor());
    for (OPCHANDLE H : Handles) {
        TOPCGroup* G = nullptr;
        // The group is found again by handle, so one removed by an earlier group's tick is never
        // reached through an old pointer.
        for (auto* Lista : {&FPrivados, &FPublicos})
            for (TOPCGroup* X : *Lista)
                if (X->HandleServidor() == H)
                    G = X;
        if (!G)
            continue;
        TOPCGroup::TUsoInterno Uso(G);
        try {
            G->TicGrupo(Agora);
        } catch (...) {
        }
    }
}

HRESULT TDA2::CriaClone(const TOPCGroup& Origem, const AnsiString& Nome, IUnknown** ppUnk) {
    TComPtr<TOPCGroup> Clone;
    try {
        Clone = MakeCom<TOPCGroup>(this);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The clone goes into the private list before its state is copied, and it takes a fresh server
    // handle.
    FPrivados.push_back(Clone.Get());
    Clone->CopiaEstado(Origem, Nome, ProximoHandleGrupo());
    ::AtualizaContadores();
    *ppUnk = Clone->Unknown();
    (*ppUnk)->AddRef();
    return S_OK;
}
