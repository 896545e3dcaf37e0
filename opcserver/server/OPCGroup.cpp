/*
 * Implements an OPC group held by a TDA2 server: its state, its item list, synchronous and queued
 * reads and writes, and the periodic tick that sends change callbacks through the group's
 * IOPCDataCallback connection point. Items are TOPCItem records found by server handle with a
 * linear search. Async requests are queued in FPendentes as TAsyncIO2 objects and fired by the
 * next TicGrupo. That tick then, once the update rate has passed, reloads each active item from
 * the item table and sends one change callback. A synchronous Write goes through EscreveDepois and
 * pumps CheckSynchronize until every item's write has answered.
 */
#include "opcserver/server/OPCGroup.h"

#include "opcserver/server/DA2.h"
#include "opcserver/server/OPCItemAttEnumerator.h"
#include "opcserver/server/TabelaOPC.h"
#include "platform/rtl/Thread.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A CoTaskMem array of N zeroed T for arrays handed to the client; null when the allocation fails.
template <class T>
T* AlocaZerado(std::size_t N) {
    auto* P = static_cast<T*>(CoTaskMemAlloc(N * sizeof(T)));
    if (P)
        std::memset(static_cast<void*>(P), 0, N * sizeof(T));
    return P;
}

// S_FALSE when any entry carries an error.
HRESULT Resultado(const HRESULT* Erros, DWORD N) {
    for (DWORD I = 0; I < N; ++I)
        if (Erros[I] != S_OK)
            return S_FALSE;
    return S_OK;
}

} // namespace

// Rates above 198 ms are kept and anything else becomes 1000: 500 stays 500, 199 stays 199, and
// 100 and 0 both become 1000.
DWORD TaxaRevisada(DWORD Pedida) { return Pedida > 198 ? Pedida : 1000; }

// The data callback connection point is created once here; Callback, Enfileira, Refresh2,
// SetEnable, GetEnable and the tick all read its sink.
TOPCGroup::TOPCGroup(TDA2* Servidor)
    : FRefServidor(Servidor->Unknown()), FPontos(Unknown()), FServidor(Servidor) {
    FPontoDados = FPontos.CreateConnectionPoint(IOPCDataCallback::IID_);
}

// Pending requests and items are released before the group leaves its server's list.
TOPCGroup::~TOPCGroup() {
    FPendentes.clear();
    FItens.clear();
    FServidor->TiraDaLista(this);
}

// Also stamps the server's last update time and starts the rate clock at now. With TempoUpdate on,
// the first change callback therefore waits one full rate period.
void TOPCGroup::InicializaEstado(const AnsiString& Nome, BOOL Ativo, DWORD Taxa, OPCHANDLE Cliente, float Banda,
                                 LCID Lcid, OPCHANDLE Handle, std::int32_t Bias) {
    FNome = Nome;
    FAtivo = Ativo;
    FTaxa = TaxaRevisada(Taxa);
    FHandleCliente = Cliente;
    FBanda = Banda;
    FLcid = Lcid;
    FHandleServidor = Handle;
    FBias = Bias;
    const TDateTime Agora = Now();
    FServidor->DefineUltimaAtualizacao(Agora);
    FHabilitado = TRUE;
    FUltimaMs = DataParaMilissegundos(Agora);
}

// A clone takes the source's settings and its own copy of each item but starts inactive;
// FHabilitado and the pending requests are not copied.
void TOPCGroup::CopiaEstado(const TOPCGroup& O, const AnsiString& Nome, OPCHANDLE Handle) {
    FNome = Nome;
    FHandleServidor = Handle;
    FHandleCliente = O.FHandleCliente;
    FTaxa = O.FTaxa;
    FLcid = O.FLcid;
    FBias = O.FBias;
    FBanda = O.FBanda;
    FUltimaMs = O.FUltimaMs;
    FAtivo = FALSE;
    for (const auto& Item : O.FItens)
        FItens.push_back(std::make_unique<TOPCItem>(*Item));
}

// Linear search by server handle; null for an unknown handle.
TOPCItem* TOPCGroup::ItemDoHandle(OPCHANDLE Handle) const {
    for (const auto& Item : FItens)
        if (Item->HandleServidor == Handle)
            return Item.get();
    return nullptr;
}

// Empty when no client is advised or when the sink does not offer IOPCDataCallback.
TComPtr<IOPCDataCallback> TOPCGroup::Callback() const {
    TComPtr<IUnknown> S = FPontoDados->Sink();
    return ComQuery<IOPCDataCallback>(S.Get());
}

// Every argument is checked before anything is allocated: a count without its arrays costs
// nothing.
HRESULT TOPCGroup::ComErros(DWORD Count, HRESULT** ppErrors, HRESULT*& Erros, bool Argumentos) const {
    Erros = nullptr;
    if (ppErrors)
        *ppErrors = nullptr;
    if (Count == 0 || !ppErrors || !Argumentos)
        return E_INVALIDARG;
    // Zeroed memory makes each entry S_OK, so the callers' loops only write the failures.
    Erros = AlocaZerado<HRESULT>(Count);
    return Erros ? S_OK : E_OUTOFMEMORY;
}

// IOPCGroupStateMgt ----------------------------------------------------------------------------

HRESULT TOPCGroup::GetState(DWORD* pUpdateRate, BOOL* pActive, LPWSTR* ppName, std::int32_t* pTimeBias,
                            float* pPercentDeadband, LCID* pLCID, OPCHANDLE* phClientGroup,
                            OPCHANDLE* phServerGroup) {
    // The name is allocated before any output is written, so on E_OUTOFMEMORY nothing else
    // changes.
    if (ppName) {
        *ppName = TaskMemWide(FNome);
        if (!*ppName)
            return E_OUTOFMEMORY;
    }
    if (pUpdateRate) *pUpdateRate = FTaxa;
    if (pActive) *pActive = FAtivo;
    if (pTimeBias) *pTimeBias = FBias;
    if (pPercentDeadband) *pPercentDeadband = FBanda;
    if (pLCID) *pLCID = FLcid;
    if (phClientGroup) *phClientGroup = FHandleCliente;
    if (phServerGroup) *phServerGroup = FHandleServidor;
    return S_OK;
}

HRESULT TOPCGroup::SetState(const DWORD* pRequestedUpdateRate, DWORD* pRevisedUpdateRate, const BOOL* pActive,
                            const std::int32_t* pTimeBias, const float* pPercentDeadband, const LCID* pLCID,
                            const OPCHANDLE* phClientGroup) {
    HRESULT Hr = S_OK;
    // Example: a request of 100 is revised to 1000 and the call returns OPC_S_UNSUPPORTEDRATE,
    // while the other fields are still applied.
    if (pRequestedUpdateRate) {
        FTaxa = TaxaRevisada(*pRequestedUpdateRate);
        if (FTaxa != *pRequestedUpdateRate)
            Hr = OPC_S_UNSUPPORTEDRATE;
    }
    if (pActive) FAtivo = *pActive;
    if (pTimeBias) FBias = *pTimeBias;
    if (pPercentDeadband) FBanda = *pPercentDeadband;
    if (pLCID) FLcid = *pLCID;
    if (phClientGroup) FHandleCliente = *phClientGroup;
    if (pRevisedUpdateRate) *pRevisedUpdateRate = FTaxa;
    return Hr;
}

HRESULT TOPCGroup::SetName(LPCWSTR szName) {
    const AnsiString Nome = WideToAnsi(szName);
    if (Nome.empty())
        return E_INVALIDARG;
    // Only the private groups are searched for a clash.
    if (FServidor->BuscaGrupo(FServidor->Privados(), Nome))
        return OPC_E_DUPLICATENAME;
    FNome = Nome;
    return S_OK;
}

HRESULT TOPCGroup::CloneGroup(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) {
    if (ppUnk)
        *ppUnk = nullptr;
    if (!ppUnk)
        return E_INVALIDARG;
    if (riid != IOPCGroupStateMgt::IID_ && riid != IUnknown::IID_)
        return E_NOINTERFACE;
    AnsiString Nome = WideToAnsi(szName);
    // A name given by the client must be free. Otherwise GeraNome is asked for a name when
    // NomeExiste reports the name taken, and E_FAIL follows if it finds none.
    if (!Nome.empty() && FServidor->NomeExiste(Nome))
        return OPC_E_DUPLICATENAME;
    if (FServidor->NomeExiste(Nome) && !FServidor->GeraNome(Nome))
        return E_FAIL;
    TComPtr<IUnknown> Clone;
    const HRESULT Hr = FServidor->CriaClone(*this, Nome, Clone.Put());
    if (FAILED(Hr))
        return Hr;
    // The requested interface comes from the new group, not from this one.
    return Clone->QueryInterface(riid, reinterpret_cast<void**>(ppUnk));
}

// IOPCPublicGroupStateMgt ---------------------------------------------------------------------

HRESULT TOPCGroup::GetState(BOOL* pPublic) {
    if (!pPublic)
        return E_INVALIDARG;
    *pPublic = FLista == lgPublica ? TRUE : FALSE;
    return S_OK;
}

HRESULT TOPCGroup::MoveToPublic() {
    // E_FAIL when the public list already holds a group with this name.
    if (FServidor->BuscaGrupo(FServidor->Publicos(), FNome))
        return E_FAIL;
    FServidor->PoeNaPublica(this);
    return S_OK;
}

// IOPCItemMgt ---------------------------------------------------------------------------------

HRESULT TOPCGroup::AddItems(DWORD dwCount, const OPCITEMDEF* pItemArray, OPCITEMRESULT** ppAddResults,
                            HRESULT** ppErrors) {
    if (ppAddResults)
        *ppAddResults = nullptr;
    HRESULT* Erros;
    // The item array and the results pointer are checked together with ppErrors before anything is
    // allocated.
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, pItemArray && ppAddResults);
    if (FAILED(Hr))
        return Hr;
    auto* Resultados = AlocaZerado<OPCITEMRESULT>(dwCount);
    if (!Resultados) {
        CoTaskMemFree(Erros);
        return E_OUTOFMEMORY;
    }
    for (DWORD I = 0; I < dwCount; ++I) {
        const OPCITEMDEF& D = pItemArray[I];
        const AnsiString Nome = WideToAnsi(D.szItemID);
        // Checks in order: empty name, name not in the item table, requested type above VT_I8. The
        // first failure sets the entry's error, the item is skipped and its result stays zeroed.
        const int Ref = Nome.empty() ? 0 : BuscaItem(Nome);
        if (Nome.empty())
            Erros[I] = OPC_E_INVALIDITEMID;
        else if (Ref == 0)
            Erros[I] = OPC_E_UNKNOWNITEMID;
        else if (D.vtRequestedDataType > VT_I8)
            Erros[I] = OPC_E_BADTYPE;
        if (Erros[I] != S_OK)
            continue;
        auto Item = std::make_unique<TOPCItem>();
        Item->Servidor = FServidor;
        Item->HandleServidor = ProximoHandleItem();
        Item->Ativo = D.bActive;
        Item->Qualidade = D.bActive ? OPC_QUALITY_GOOD : OPC_QUALITY_OUT_OF_SERVICE;
        Item->HandleCliente = D.hClient;
        // Example: a reference of 105 gives Indice 5 and canonical type TipoCanonico(6).
        Item->Indice = Ref - 100;
        Item->Gravavel = ItemGravavel;
        Item->TipoCanonico = ::TipoCanonico(Ref - 99);
        // VT_EMPTY asks for the canonical type.
        Item->TipoPedido = D.vtRequestedDataType == VT_EMPTY ? Item->TipoCanonico : D.vtRequestedDataType;
        Item->Nome = Nome;
        Resultados[I].hServer = Item->HandleServidor;
        Resultados[I].vtCanonicalDataType = Item->TipoCanonico;
        Resultados[I].dwAccessRights = DireitosDeAcesso(Item->Gravavel);
        FItens.push_back(std::move(Item));
    }
    *ppAddResults = Resultados;
    *ppErrors = Erros;
    // S_FALSE when any item failed; both arrays are still returned.
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::ValidateItems(DWORD dwCount, const OPCITEMDEF* pItemArray, BOOL,
                                 OPCITEMRESULT** ppValidationResults, HRESULT** ppErrors) {
    if (ppValidationResults)
        *ppValidationResults = nullptr;
    HRESULT* Erros;
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, pItemArray && ppValidationResults);
    if (FAILED(Hr))
        return Hr;
    auto* Resultados = AlocaZerado<OPCITEMRESULT>(dwCount);
    if (!Resultados) {
        CoTaskMemFree(Erros);
        return E_OUTOFMEMORY;
    }
    for (DWORD I = 0; I < dwCount; ++I) {
        // Only the name is checked here: there is no type check and nothing is added to the group.
        const int Ref = BuscaItem(WideToAnsi(pItemArray[I].szItemID));
        if (Ref == 0) {
            Erros[I] = OPC_E_INVALIDITEMID;
            continue;
        }
        Resultados[I].vtCanonicalDataType = ::TipoCanonico(Ref - 99);
        Resultados[I].dwAccessRights = DireitosDeAcesso(ItemGravavel);
    }
    *ppValidationResults = Resultados;
    *ppErrors = Erros;
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::RemoveItems(DWORD dwCount, const OPCHANDLE* phServer, HRESULT** ppErrors) {
    HRESULT* Erros;
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, phServer);
    if (FAILED(Hr))
        return Hr;
    // The first item with the handle is erased, so a handle given twice in one call fails the
    // second time with OPC_E_INVALIDHANDLE.
    for (DWORD I = 0; I < dwCount; ++I) {
        const auto It = std::find_if(FItens.begin(), FItens.end(),
                                     [&](const auto& Item) { return Item->HandleServidor == phServer[I]; });
        if (It == FItens.end())
            Erros[I] = OPC_E_INVALIDHANDLE;
        else
            FItens.erase(It);
    }
    *ppErrors = Erros;
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::SetActiveState(DWORD dwCount, const OPCHANDLE* phServer, BOOL bActive, HRESULT** ppErrors) {
    HRESULT* Erros;
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, phServer);
    if (FAILED(Hr))
        return Hr;
    for (DWORD I = 0; I < dwCount; ++I) {
        // Quality follows the active flag: active gives good, inactive gives out of service.
        if (TOPCItem* Item = ItemDoHandle(phServer[I])) {
            Item->Ativo = bActive;
            Item->Qualidade = bActive ? OPC_QUALITY_GOOD : OPC_QUALITY_OUT_OF_SERVICE;
        } else {
            Erros[I] = OPC_E_INVALIDHANDLE;
        }
    }
    *ppErrors = Erros;
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::SetClientHandles(DWORD dwCount, const OPCHANDLE* phServer, const OPCHANDLE* phClient,
                                    HRESULT** ppErrors) {
    HRESULT* Erros;
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, phServer && phClient);
    if (FAILED(Hr))
        return Hr;
    for (DWORD I = 0; I < dwCount; ++I) {
        if (TOPCItem* Item = ItemDoHandle(phServer[I]))
            Item->HandleCliente = phClient[I];
        else
            Erros[I] = OPC_E_INVALIDHANDLE;
    }
    *ppErrors = Erros;
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::SetDatatypes(DWORD dwCount, const OPCHANDLE* phServer, const VARTYPE* pRequestedDatatypes,
                                HRESULT** ppErrors) {
    HRESULT* Erros;
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, phServer && pRequestedDatatypes);
    if (FAILED(Hr))
        return Hr;
    for (DWORD I = 0; I < dwCount; ++I) {
        TOPCItem* Item = ItemDoHandle(phServer[I]);
        if (!Item)
            Erros[I] = OPC_E_INVALIDHANDLE;
        else if (pRequestedDatatypes[I] > VT_I8)
            Erros[I] = OPC_E_BADTYPE;
        else
            Item->TipoPedido = pRequestedDatatypes[I] == VT_EMPTY ? Item->TipoCanonico : pRequestedDatatypes[I];
    }
    *ppErrors = Erros;
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::CreateEnumerator(REFIID riid, IUnknown** ppUnk) {
    if (ppUnk)
        *ppUnk = nullptr;
    if (!ppUnk)
        return E_INVALIDARG;
    // With no items the result is S_FALSE and *ppUnk stays null.
    if (FItens.empty())
        return S_FALSE;
    std::vector<TOPCItemAttributes> Registros;
    // The enumerator gets its own snapshot of attribute records, so later item changes do not show
    // in it; a failed allocation becomes E_OUTOFMEMORY.
    try {
        Registros.reserve(FItens.size());
        for (const auto& Item : FItens)
            Registros.push_back(TOPCItemAttributes::DoItem(*Item));
        auto E = MakeCom<TOPCItemAttEnumerator>(std::move(Registros));
        return E->QueryInterface(riid, reinterpret_cast<void**>(ppUnk));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// IOPCSyncIO ----------------------------------------------------------------------------------

HRESULT TOPCGroup::Read(OPCDATASOURCE dwSource, DWORD dwCount, const OPCHANDLE* phServer,
                        OPCITEMSTATE** ppItemValues, HRESULT** ppErrors) {
    if (ppItemValues)
        *ppItemValues = nullptr;
    HRESULT* Erros;
    const HRESULT Hr = ComErros(dwCount, ppErrors, Erros, phServer && ppItemValues);
    if (FAILED(Hr))
        return Hr;
    auto* Estados = AlocaZerado<OPCITEMSTATE>(dwCount);
    if (!Estados) {
        CoTaskMemFree(Erros);
        return E_OUTOFMEMORY;
    }
    // Every value carries this one timestamp, the server's last update time, rather than a time of
    // its own.
    const FILETIME Hora = DataParaFileTime(FServidor->UltimaAtualizacao());
    for (DWORD I = 0; I < dwCount; ++I) {
        OPCITEMSTATE& E = Estados[I];
        VariantInit(&E.vDataValue);
        // Set before the handle check, so an entry with a bad handle holds VT_I4 zero from the
        // zeroed array.
        E.vDataValue.vt = VT_I4;
        TOPCItem* Item = ItemDoHandle(phServer[I]);
        if (!Item) {
            Erros[I] = OPC_E_INVALIDHANDLE;
            continue;
        }
        // A cache read of an inactive item marks it out of service, and any other read marks it
        // good; the item keeps that quality afterwards.
        Item->Qualidade = dwSource == OPC_DS_CACHE && !Item->Ativo ? OPC_QUALITY_OUT_OF_SERVICE : OPC_QUALITY_GOOD;
        E.hClient = Item->HandleCliente;
        E.wQuality = Item->Qualidade;
        Item->ValorPedido().CopyTo(&E.vDataValue);
        E.ftTimeStamp = Hora;
        // An inactive group reports out of service for any source but the device, though the value
        // is still filled in.
        if (dwSource != OPC_DS_DEVICE && !FAtivo)
            E.wQuality = OPC_QUALITY_OUT_OF_SERVICE;
    }
    *ppItemValues = Estados;
    *ppErrors = Erros;
    return Resultado(Erros, dwCount);
}

HRESULT TOPCGroup::Write(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues,
                         HRESULT** ppErrors) {
    if (ppErrors)
        *ppErrors = nullptr;
    // Shared with the answer, which may come after a wait cut short by an exception.
    struct TFim {
        bool Feito = false;
        HRESULT Hr = S_OK;
        HRESULT* Erros = nullptr;
        // Frees an error array nobody took, whether Write has returned or the answer came late.
        ~TFim() { CoTaskMemFree(Erros); }
    };
    auto Fim = std::make_shared<TFim>();
    // A null ppErrors makes EscreveDepois answer E_INVALIDARG at once, before any item is written.
    EscreveDepois(dwCount, phServer, pItemValues, ppErrors != nullptr, [Fim](HRESULT Hr, HRESULT* Erros) {
        Fim->Feito = true;
        Fim->Hr = Hr;
        Fim->Erros = Erros;
    });
    // Pumps synchronised calls, waiting up to 10 ms each time, until the answer has arrived.
    while (!Fim->Feito)
        CheckSynchronize(10);
    // The caller takes ownership of the errors, and exchange leaves TFim nothing to free.
    if (ppErrors)
        *ppErrors = std::exchange(Fim->Erros, nullptr);
    return Fim->Hr;
}

namespace {

// A synchronous write waiting for its items' answers.
struct TEscritaPendente {
    HRESULT* Erros = nullptr;
    DWORD N = 0;
    int Faltam = 1; // the items still to answer, and the write's own start
    TEscritaSincrona::TResposta Resposta;
    ~TEscritaPendente() { CoTaskMemFree(Erros); } // never answered (the table went first)
    // Called once per item answer and once when EscreveDepois ends its loop. The last call hands
    // the error array to Resposta, which then owns it.
    void Termina() {
        if (--Faltam > 0)
            return;
        HRESULT* E = std::exchange(Erros, nullptr);
        Resposta(Resultado(E, N), E);
    }
};

} // namespace

void TOPCGroup::EscreveDepois(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues, bool ComErros,
                              TResposta Resposta) {
    HRESULT* Vazio = nullptr;
    HRESULT* Erros;
    // Errors are allocated only when the caller wants them; with nullptr ComErros refuses and
    // Resposta receives the failure.
    const HRESULT Hr = this->ComErros(dwCount, ComErros ? &Vazio : nullptr, Erros, phServer && pItemValues);
    if (FAILED(Hr)) {
        Resposta(Hr, nullptr);
        return;
    }
    // Shared with every item callback, so it lives until the last answer even if the items answer
    // after EscreveDepois returns.
    auto P = std::make_shared<TEscritaPendente>();
    P->Erros = Erros;
    P->N = dwCount;
    P->Resposta = std::move(Resposta);
    TTabelaOPC* Tabela = TabelaOPC();
    for (DWORD I = 0; I < dwCount; ++I) {
        TOPCItem* Item = ItemDoHandle(phServer[I]);
        if (!Item)
            Erros[I] = OPC_E_INVALIDHANDLE;
        else if (!Item->Gravavel)
            Erros[I] = OPC_E_BADRIGHTS;
        else if (!Tabela)
            Erros[I] = E_FAIL;
        else {
            // Example: three handles, two writable: Faltam goes 1, 2, 3. Both answers bring it to
            // 1 and the final Termina below brings it to 0, which sends the answer once, in
            // whatever order the answers come.
            ++P->Faltam;
            Tabela->EscreveItem(Item->Indice, TOleVariant(pItemValues[I]), [P, I](bool Escrito) {
                // P->Erros is null only once the answer has been sent.
                if (!Escrito && P->Erros)
                    P->Erros[I] = E_FAIL; // not written: the device did not take it
                P->Termina();
            });
        }
    }
    // Drops the start count. When no item reached the table, this call alone sends the answer.
    P->Termina();
}

// IOPCAsyncIO2 --------------------------------------------------------------------------------

HRESULT TOPCGroup::Enfileira(TTipoPedido Tipo, DWORD Count, const OPCHANDLE* phServer, const VARIANT* Valores,
                             DWORD Transacao, DWORD* pdwCancelID, HRESULT** ppErrors) {
    if (ppErrors)
        *ppErrors = nullptr;
    // Without an advised sink nobody could receive the result, so nothing is queued.
    if (!FPontoDados->Sink())
        return CONNECT_E_NOCONNECTION;
    if (Count == 0 || !phServer || !pdwCancelID || !ppErrors || (Tipo == tpEscrita && !Valores))
        return E_INVALIDARG;
    // A read the server would not answer is refused, so the client does not wait for it.
    TTabelaOPC* Tabela = TabelaOPC();
    if (Tipo == tpLeitura && (!Tabela || !Tabela->Assincrono()))
        return E_FAIL;
    HRESULT* Erros;
    const HRESULT Hr = ComErros(Count, ppErrors, Erros, true);
    if (FAILED(Hr))
        return Hr;
    // The cancel ID is handed out before the handles are checked.
    auto Pedido = std::make_unique<TAsyncIO2>(this, Tipo, Tipo == tpLeitura ? DWORD(OPC_DS_DEVICE) : DWORD(0), Transacao);
    *pdwCancelID = Pedido->CancelID;
    for (DWORD I = 0; I < Count; ++I) {
        // Bad handles are marked and left out. Write values stay aligned with Handles because both
        // are pushed together.
        if (!ItemDoHandle(phServer[I])) {
            Erros[I] = OPC_E_INVALIDHANDLE;
            continue;
        }
        Pedido->Handles.push_back(phServer[I]);
        if (Tipo == tpEscrita)
            Pedido->Valores.emplace_back(Valores[I]);
    }
    *ppErrors = Erros;
    // With no valid handle the request is dropped and S_FALSE returned, although *pdwCancelID was
    // already set.
    if (Pedido->Handles.empty())
        return S_FALSE;
    FPendentes.push_back(std::move(Pedido));
    return S_OK;
}

HRESULT TOPCGroup::Read(DWORD dwCount, const OPCHANDLE* phServer, DWORD dwTransactionID, DWORD* pdwCancelID,
                        HRESULT** ppErrors) {
    return Enfileira(tpLeitura, dwCount, phServer, nullptr, dwTransactionID, pdwCancelID, ppErrors);
}

HRESULT TOPCGroup::Write(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues, DWORD dwTransactionID,
                         DWORD* pdwCancelID, HRESULT** ppErrors) {
    return Enfileira(tpEscrita, dwCount, phServer, pItemValues, dwTransactionID, pdwCancelID, ppErrors);
}

HRESULT TOPCGroup::Refresh2(OPCDATASOURCE dwSource, DWORD dwTransactionID, DWORD* pdwCancelID) {
    if (!FPontoDados->Sink())
        return CONNECT_E_NOCONNECTION;
    if (!pdwCancelID)
        return E_INVALIDARG;
    const bool AlgumAtivo = std::any_of(FItens.begin(), FItens.end(), [](const auto& I) { return I->Ativo; });
    TTabelaOPC* Tabela = TabelaOPC();
    // Refused unless the group is active, has at least one active item and the table answers
    // asynchronously.
    if (!FAtivo || !AlgumAtivo || !Tabela || !Tabela->Assincrono())
        return E_FAIL;
    auto Pedido = std::make_unique<TAsyncIO2>(this, tpRefresh, dwSource, dwTransactionID);
    *pdwCancelID = Pedido->CancelID;
    FPendentes.push_back(std::move(Pedido));
    return S_OK;
}

HRESULT TOPCGroup::Cancel2(DWORD dwCancelID) {
    // Marks only the first uncancelled request with this ID; a repeated cancel or an unknown ID
    // gives E_FAIL.
    for (auto& P : FPendentes)
        if (P->CancelID == dwCancelID && !P->Cancelado) {
            P->Cancelado = true;
            return S_OK;
        }
    return E_FAIL;
}

HRESULT TOPCGroup::SetEnable(BOOL bEnable) {
    if (!FPontoDados->Sink())
        return CONNECT_E_NOCONNECTION;
    // Gates only the tick's change callbacks; queued reads, writes and refreshes still fire.
    FHabilitado = bEnable;
    return S_OK;
}

HRESULT TOPCGroup::GetEnable(BOOL* pbEnable) {
    if (!FPontoDados->Sink())
        return CONNECT_E_NOCONNECTION;
    if (!pbEnable)
        return E_INVALIDARG;
    *pbEnable = FHabilitado;
    return S_OK;
}

HRESULT TOPCGroup::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) { return FPontos.EnumConnectionPoints(ppEnum); }

HRESULT TOPCGroup::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return FPontos.FindConnectionPoint(riid, ppCP);
}

// The tick ------------------------------------------------------------------------------------

void TOPCGroup::DisparaPendentes(TDateTime Agora) {
    // Taken out first: a callback may queue new requests, which wait for the next tick.
    std::vector<std::unique_ptr<TAsyncIO2>> Pedidos;
    Pedidos.swap(FPendentes);
    // Without a sink the requests already taken out are discarded unanswered.
    if (!FPontoDados->Sink())
        return; // nobody to answer any more
    for (auto& P : Pedidos) {
        // A failing request is swallowed so the rest still fire.
        try {
            P->Dispara(Agora);
        } catch (...) {
        }
    }
}

void TOPCGroup::TicGrupo(TDateTime Agora) {
    // A group with no items does nothing at all, not even firing its pending requests.
    if (FItens.empty())
        return;
    DisparaPendentes(Agora);
    TTabelaOPC* Tabela = TabelaOPC();
    std::int64_t T = 0;
    // The rate is enforced only when the table asks for it. Example: with FTaxa 1000 and FUltimaMs
    // 5000, a tick at 5800 returns and one at 6000 goes on.
    if (Tabela && Tabela->TempoUpdate()) {
        T = DataParaMilissegundos(Agora);
        if (T < FUltimaMs + static_cast<std::int64_t>(FTaxa))
            return;
    }
    try {
        FMudancas.clear();
        // Each active item is reloaded and listed by position, whether or not its value changed.
        for (std::size_t I = 0; I < FItens.size(); ++I) {
            TOPCItem& Item = *FItens[I];
            if (!Item.Ativo)
                continue;
            if (Tabela)
                Item.Valor = Tabela->ValorDoItem(Item.Indice);
            FMudancas.push_back(static_cast<int>(I));
        }
        // One change callback covers all listed items, sent only when the group is enabled and a
        // sink exists.
        if (FHabilitado && !FMudancas.empty() && FPontoDados->Sink()) {
            TAsyncIO2 Mudanca(this, tpMudanca, OPC_DS_CACHE, 0);
            Mudanca.Posicoes = FMudancas;
            Mudanca.Dispara(Agora);
        }
    } catch (...) {
    }
    // Also reached after a swallowed exception; with the rate check off, T stays 0.
    FUltimaMs = T;
}
