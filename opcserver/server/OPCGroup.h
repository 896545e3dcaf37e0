// TOPCGroup: a client's group of items, made by its server object. The group holds a
// reference to its server, so the server lives as long as any group its client keeps; the
// server's lists only name their groups, and a group leaves its list when it goes.
#pragma once

#include "opcserver/interfaces/EscritaSincrona.h"
#include "opcserver/server/AsyncIO2.h"
#include "opcserver/server/OPCItem.h"

#include <memory>
#include <vector>

class TDA2;

enum TListaGrupo { lgPrivada, lgPublica };

class TOPCGroup : public TComClass<IOPCAsyncIO2, IConnectionPointContainer, IOPCSyncIO, IOPCPublicGroupStateMgt,
                                   IOPCGroupStateMgt, IOPCItemMgt, IOPCGroup>,
                  public TEscritaSincrona {
public:
    explicit TOPCGroup(TDA2* Servidor);
    ~TOPCGroup() override;

    void InicializaEstado(const AnsiString& Nome, BOOL Ativo, DWORD Taxa, OPCHANDLE Cliente, float Banda,
                          LCID Lcid, OPCHANDLE Handle, std::int32_t Bias);
    // A clone's state: everything of the source but its name, handle, activity and callback.
    void CopiaEstado(const TOPCGroup& Origem, const AnsiString& Nome, OPCHANDLE Handle);

    // The group tick.
    void TicGrupo(TDateTime Agora);

    // The references the client holds (the ones the server takes for a moment while it
    // ticks are not the client's).
    std::uint32_t ReferenciasDoCliente() const { return RefCount() - FInternas; }

    // IOPCGroupStateMgt
    HRESULT GetState(DWORD* pUpdateRate, BOOL* pActive, LPWSTR* ppName, std::int32_t* pTimeBias,
                     float* pPercentDeadband, LCID* pLCID, OPCHANDLE* phClientGroup,
                     OPCHANDLE* phServerGroup) override;
    HRESULT SetState(const DWORD* pRequestedUpdateRate, DWORD* pRevisedUpdateRate, const BOOL* pActive,
                     const std::int32_t* pTimeBias, const float* pPercentDeadband, const LCID* pLCID,
                     const OPCHANDLE* phClientGroup) override;
    HRESULT SetName(LPCWSTR szName) override;
    HRESULT CloneGroup(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override;
    // IOPCPublicGroupStateMgt
    HRESULT GetState(BOOL* pPublic) override;
    HRESULT MoveToPublic() override;
    // IOPCItemMgt
    HRESULT AddItems(DWORD dwCount, const OPCITEMDEF* pItemArray, OPCITEMRESULT** ppAddResults,
                     HRESULT** ppErrors) override;
    HRESULT ValidateItems(DWORD dwCount, const OPCITEMDEF* pItemArray, BOOL bBlobUpdate,
                          OPCITEMRESULT** ppValidationResults, HRESULT** ppErrors) override;
    HRESULT RemoveItems(DWORD dwCount, const OPCHANDLE* phServer, HRESULT** ppErrors) override;
    HRESULT SetActiveState(DWORD dwCount, const OPCHANDLE* phServer, BOOL bActive, HRESULT** ppErrors) override;
    HRESULT SetClientHandles(DWORD dwCount, const OPCHANDLE* phServer, const OPCHANDLE* phClient,
                             HRESULT** ppErrors) override;
    HRESULT SetDatatypes(DWORD dwCount, const OPCHANDLE* phServer, const VARTYPE* pRequestedDatatypes,
                         HRESULT** ppErrors) override;
    HRESULT CreateEnumerator(REFIID riid, IUnknown** ppUnk) override;
    // IOPCSyncIO
    HRESULT Read(OPCDATASOURCE dwSource, DWORD dwCount, const OPCHANDLE* phServer, OPCITEMSTATE** ppItemValues,
                 HRESULT** ppErrors) override;
    // An in-process caller waits for the devices' answers, serving the main thread's queue
    // (where they come); a client of another process comes through EscreveDepois.
    HRESULT Write(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues, HRESULT** ppErrors) override;
    // TEscritaSincrona: each writable item goes to the table; the answer comes when every
    // one has answered. It needs nothing of the group then.
    void EscreveDepois(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues, bool ComErros,
                       TResposta Resposta) override;
    // IOPCAsyncIO2
    HRESULT Read(DWORD dwCount, const OPCHANDLE* phServer, DWORD dwTransactionID, DWORD* pdwCancelID,
                 HRESULT** ppErrors) override;
    HRESULT Write(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues, DWORD dwTransactionID,
                  DWORD* pdwCancelID, HRESULT** ppErrors) override;
    HRESULT Refresh2(OPCDATASOURCE dwSource, DWORD dwTransactionID, DWORD* pdwCancelID) override;
    HRESULT Cancel2(DWORD dwCancelID) override;
    HRESULT SetEnable(BOOL bEnable) override;
    HRESULT GetEnable(BOOL* pbEnable) override;
    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    TDA2* Servidor() const { return FServidor; }
    const AnsiString& Nome() const { return FNome; }
    OPCHANDLE HandleCliente() const { return FHandleCliente; }
    OPCHANDLE HandleServidor() const { return FHandleServidor; }
    DWORD Taxa() const { return FTaxa; }
    BOOL Ativo() const { return FAtivo; }
    BOOL Habilitado() const { return FHabilitado; }
    TListaGrupo Lista() const { return FLista; }
    void DefineLista(TListaGrupo L) { FLista = L; }
    const std::vector<std::unique_ptr<TOPCItem>>& Itens() const { return FItens; }
    std::size_t Pendentes() const { return FPendentes.size(); }
    TOPCItem* ItemDoHandle(OPCHANDLE Handle) const;
    // The advised data callback, or empty.
    TComPtr<IOPCDataCallback> Callback() const;
    // Expires with the group: an answer that comes later (a device read) checks it first.
    std::weak_ptr<const int> Vida() const { return FVida; }

    class TUsoInterno; // a reference the server holds while the group ticks

private:
    // The per-entry error array every list call answers with; Argumentos false (an input
    // array missing) is E_INVALIDARG once the count and the allocation have been checked.
    HRESULT ComErros(DWORD Count, HRESULT** ppErrors, HRESULT*& Erros, bool Argumentos) const;
    HRESULT Enfileira(TTipoPedido Tipo, DWORD Count, const OPCHANDLE* phServer, const VARIANT* Valores,
                      DWORD Transacao, DWORD* pdwCancelID, HRESULT** ppErrors);
    void DisparaPendentes(TDateTime Agora);

    TComPtr<IUnknown> FRefServidor; // first: released last
    TConnectionPoints FPontos;
    TConnectionPoint* FPontoDados = nullptr;
    TDA2* FServidor;
    AnsiString FNome;
    OPCHANDLE FHandleCliente = 0;
    OPCHANDLE FHandleServidor = 0;
    DWORD FTaxa = 0;
    LCID FLcid = 0;
    TListaGrupo FLista = lgPrivada;
    std::vector<std::unique_ptr<TOPCItem>> FItens;
    std::vector<std::unique_ptr<TAsyncIO2>> FPendentes;
    BOOL FAtivo = FALSE;
    BOOL FHabilitado = TRUE;
    std::int32_t FBias = 0;
    float FBanda = 0;
    std::int64_t FUltimaMs = 0;
    std::vector<int> FMudancas; // positions of the items a tick sends
    std::uint32_t FInternas = 0;
    std::shared_ptr<const int> FVida = std::make_shared<const int>(0);
};

class TOPCGroup::TUsoInterno {
public:
    explicit TUsoInterno(TOPCGroup* G) : FG(G) {
        FG->AddRef();
        ++FG->FInternas;
    }
    ~TUsoInterno() {
        --FG->FInternas;
        FG->Release();
    }
    TUsoInterno(const TUsoInterno&) = delete;
    TUsoInterno& operator=(const TUsoInterno&) = delete;

private:
    TOPCGroup* FG;
};

// A requested update rate as the group keeps it: above 198 ms as asked, else 1000 ms.
DWORD TaxaRevisada(DWORD Pedida);
