// TDA2: the OPC server object, one for each connected client, in one of the 11 slots of
// TabelaServidores. It keeps the client's private and public groups, answers the
// server-level interfaces and ticks its groups.
#pragma once

#include "opcserver/server/ItemProp.h"
#include "opcserver/server/OPCGroup.h"

#include <array>

class TDA2 : public TComClass<IConnectionPointContainer, IPersistFile, IOPCBrowseServerAddressSpace,
                              IOPCServerPublicGroups, IOPCCommon, IOPCServer, IDA2> {
public:
    // Takes the slot; the factory gives each new server a free one.
    explicit TDA2(int Slot);
    ~TDA2() override;

    // IOPCServer
    HRESULT AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRequestedUpdateRate, OPCHANDLE hClientGroup,
                     const std::int32_t* pTimeBias, const float* pPercentDeadband, DWORD dwLCID,
                     OPCHANDLE* phServerGroup, DWORD* pRevisedUpdateRate, REFIID riid, IUnknown** ppUnk) override;
    HRESULT GetErrorString(HRESULT dwError, LCID dwLocale, LPWSTR* ppString) override;
    HRESULT GetGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override;
    HRESULT GetStatus(OPCSERVERSTATUS** ppServerStatus) override;
    HRESULT RemoveGroup(OPCHANDLE hServerGroup, BOOL bForce) override;
    HRESULT CreateGroupEnumerator(DWORD dwScope, REFIID riid, IUnknown** ppUnk) override;
    // IOPCCommon
    HRESULT SetLocaleID(LCID dwLcid) override;
    HRESULT GetLocaleID(LCID* pdwLcid) override;
    HRESULT QueryAvailableLocaleIDs(DWORD* pdwCount, LCID** pdwLcid) override;
    HRESULT GetErrorString(HRESULT dwError, LPWSTR* ppString) override;
    HRESULT SetClientName(LPCWSTR szName) override;
    // IOPCServerPublicGroups
    HRESULT GetPublicGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override;
    HRESULT RemovePublicGroup(OPCHANDLE hServerGroup, BOOL bForce) override;
    // IOPCBrowseServerAddressSpace
    HRESULT QueryOrganization(OPCNAMESPACETYPE* pNameSpaceType) override;
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION dwBrowseDirection, LPCWSTR szString) override;
    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE dwBrowseFilterType, LPCWSTR szFilterCriteria, VARTYPE vtDataTypeFilter,
                             DWORD dwAccessRightsFilter, IEnumString** ppIEnumString) override;
    HRESULT GetItemID(LPCWSTR szItemDataID, LPWSTR* szItemID) override;
    HRESULT BrowseAccessPaths(LPCWSTR szItemID, IEnumString** ppIEnumString) override;
    // IPersistFile
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(LPCWSTR pszFileName, DWORD dwMode) override;
    HRESULT Save(LPCWSTR pszFileName, BOOL fRemember) override;
    HRESULT SaveCompleted(LPCWSTR pszFileName) override;
    HRESULT GetCurFile(LPWSTR* ppszFileName) override;
    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // The server tick: every group, private ones first.
    void TicServidor(TDateTime Agora);
    // A new private group named Nome with Origem's state (for CloneGroup).
    HRESULT CriaClone(const TOPCGroup& Origem, const AnsiString& Nome, IUnknown** ppUnk);

    // A free name: the name with tick counts appended, at most nine times; false when none.
    bool GeraNome(AnsiString& Nome) const;
    bool NomeExiste(const AnsiString& Nome) const; // private or public
    TOPCGroup* BuscaGrupo(const std::vector<TOPCGroup*>& Lista, const AnsiString& Nome) const;
    void TiraDaLista(TOPCGroup* Grupo);
    void PoeNaPublica(TOPCGroup* Grupo);

    int Slot() const { return FSlot; }
    LCID Lcid() const { return FLcid; }
    const AnsiString& NomeCliente() const { return FNomeCliente; }
    const std::vector<TOPCGroup*>& Privados() const { return FPrivados; }
    const std::vector<TOPCGroup*>& Publicos() const { return FPublicos; }
    TDateTime UltimaAtualizacao() const { return FUltimaAtualizacao; }
    void DefineUltimaAtualizacao(TDateTime Valor) { FUltimaAtualizacao = Valor; }
    // The advised shutdown sink, or empty.
    TComPtr<IOPCShutdown> Shutdown() const;

protected:
    void* ExtraInterface(REFIID Iid) override;

private:
    TConnectionPoints FPontos;
    TConnectionPoint* FPontoShutdown = nullptr;
    TOPCItemProp FProp;
    std::vector<TOPCGroup*> FPrivados;
    std::vector<TOPCGroup*> FPublicos;
    LCID FLcid = LOCALE_SYSTEM_DEFAULT;
    AnsiString FNomeCliente;
    TDateTime FInicio = 0;
    TDateTime FUltimaAtualizacao = 0;
    int FSlot;
};

constexpr int MaxServidores = 11;
// The live servers by slot (null where empty).
std::array<TDA2*, MaxServidores>& TabelaServidores();
// A new server in the first free slot; E_OUTOFMEMORY when all 11 are taken.
HRESULT CriaServidor(TComPtr<IUnknown>& Servidor);
// Registers the server's class factory in the process's table (once).
void RegistraFabricaDA2();
// Counts the live servers and their groups and tells the item table.
void AtualizaContadores();
// Every live server's tick; one that fails does not stop the others.
void TicServidores(TDateTime Agora);
// The next group server handle of the process (the first is 1).
OPCHANDLE ProximoHandleGrupo();
