// The OPC interfaces' methods, each described once (MetodosOPC.h): the stubs are the
// descriptions' own, and each proxy member sends its description's call.
#include "opcserver/remote/ProxiesOPC.h"

#include "opcserver/interfaces/EscritaSincrona.h"
#include "opcserver/remote/MetodosOPC.h"
#include "platform/ipc/Connection.h"

#include <mutex>

using namespace MetodosOPC;

namespace {

// ---------------------------------------------------------------------------- server

namespace Servidor {
using AddGroup = TMetodo<1, &IOPCServer::AddGroup, InWStr, In<BOOL>, In<DWORD>, In<OPCHANDLE>, InOpt<std::int32_t>,
                         InOpt<float>, In<DWORD>, Out<OPCHANDLE>, Out<DWORD>, InGuid, OutIface<IUnknown, 9>>;
using GetErrorString = TMetodo<2, &IOPCServer::GetErrorString, In<HRESULT>, In<LCID>, OutWStr>;
using GetGroupByName = TMetodo<3, &IOPCServer::GetGroupByName, InWStr, InGuid, OutIface<IUnknown, 1>>;
using GetStatus = TMetodo<4, &IOPCServer::GetStatus, OutStatus>;
using RemoveGroup = TMetodo<5, &IOPCServer::RemoveGroup, In<OPCHANDLE>, In<BOOL>>;
using CreateGroupEnumerator = TMetodo<6, &IOPCServer::CreateGroupEnumerator, In<DWORD>, InGuid, OutIface<IUnknown, 1>>;
using Interface =
    TInterface<IOPCServer, AddGroup, GetErrorString, GetGroupByName, GetStatus, RemoveGroup, CreateGroupEnumerator>;
} // namespace Servidor

// The proxy part of IOPCServer. Each member passes its arguments unchanged, in its own parameter
// order, to Chama with the description of the same method. Argument indexes in the descriptions
// therefore count from the member's first parameter.
class TProxyServer : public TParte<Servidor::Interface> {
public:
    using TParte::TParte;
    HRESULT AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRate, OPCHANDLE hClientGroup, const std::int32_t* pTimeBias,
                     const float* pPercentDeadband, DWORD dwLCID, OPCHANDLE* phServerGroup, DWORD* pRevised,
                     REFIID riid, IUnknown** ppUnk) override {
        // The group's interface is made as argument 9 asks. Counting szName as 0, argument 9 is
        // riid, and ppUnk (argument 10) receives the pointer.
        return Chama<Servidor::AddGroup>(szName, bActive, dwRate, hClientGroup, pTimeBias, pPercentDeadband, dwLCID,
                                         phServerGroup, pRevised, riid, ppUnk);
    }
    HRESULT GetErrorString(HRESULT dwError, LCID dwLocale, LPWSTR* ppString) override {
        return Chama<Servidor::GetErrorString>(dwError, dwLocale, ppString);
    }
    HRESULT GetGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override {
        // OutIface<IUnknown, 1> takes the identifier from riid, argument 1, right after the name.
        return Chama<Servidor::GetGroupByName>(szName, riid, ppUnk);
    }
    // The status comes back in task memory as GetEstadoServidor builds it, or null when the caller
    // passes no place for it.
    HRESULT GetStatus(OPCSERVERSTATUS** ppServerStatus) override { return Chama<Servidor::GetStatus>(ppServerStatus); }
    // Only inputs here, so the reply carries just the HRESULT.
    HRESULT RemoveGroup(OPCHANDLE h, BOOL bForce) override { return Chama<Servidor::RemoveGroup>(h, bForce); }
    HRESULT CreateGroupEnumerator(DWORD dwScope, REFIID riid, IUnknown** ppUnk) override {
        return Chama<Servidor::CreateGroupEnumerator>(dwScope, riid, ppUnk);
    }
};

namespace Common {
using SetLocaleID = TMetodo<1, &IOPCCommon::SetLocaleID, In<LCID>>;
using GetLocaleID = TMetodo<2, &IOPCCommon::GetLocaleID, Out<LCID>>;
using QueryAvailableLocaleIDs = TMetodo<3, &IOPCCommon::QueryAvailableLocaleIDs, Out<DWORD>, OutArray<LCID, 0>>;
using GetErrorString = TMetodo<4, &IOPCCommon::GetErrorString, In<HRESULT>, OutWStr>;
using SetClientName = TMetodo<5, &IOPCCommon::SetClientName, InWStr>;
using Interface =
    TInterface<IOPCCommon, SetLocaleID, GetLocaleID, QueryAvailableLocaleIDs, GetErrorString, SetClientName>;
} // namespace Common

// The proxy part of IOPCCommon, which forwards in the same way as TProxyServer.
class TProxyCommon : public TParte<Common::Interface> {
public:
    using TParte::TParte;
    HRESULT SetLocaleID(LCID dwLcid) override { return Chama<Common::SetLocaleID>(dwLcid); }
    HRESULT GetLocaleID(LCID* pdwLcid) override { return Chama<Common::GetLocaleID>(pdwLcid); }
    // The locale array is sized by argument 0, pdwCount, which is an output. Its length is the
    // count the call filled in, not one the caller sent.
    HRESULT QueryAvailableLocaleIDs(DWORD* pdwCount, LCID** pdwLcid) override {
        return Chama<Common::QueryAvailableLocaleIDs>(pdwCount, pdwLcid);
    }
    HRESULT GetErrorString(HRESULT dwError, LPWSTR* ppString) override {
        return Chama<Common::GetErrorString>(dwError, ppString);
    }
    HRESULT SetClientName(LPCWSTR szName) override { return Chama<Common::SetClientName>(szName); }
};

namespace Publicos {
using GetPublicGroupByName =
    TMetodo<1, &IOPCServerPublicGroups::GetPublicGroupByName, InWStr, InGuid, OutIface<IUnknown, 1>>;
using RemovePublicGroup = TMetodo<2, &IOPCServerPublicGroups::RemovePublicGroup, In<OPCHANDLE>, In<BOOL>>;
using Interface = TInterface<IOPCServerPublicGroups, GetPublicGroupByName, RemovePublicGroup>;
} // namespace Publicos

// The proxy part of IOPCServerPublicGroups. GetPublicGroupByName takes its interface identifier
// from riid, argument 1.
class TProxyPublicos : public TParte<Publicos::Interface> {
public:
    using TParte::TParte;
    HRESULT GetPublicGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override {
        return Chama<Publicos::GetPublicGroupByName>(szName, riid, ppUnk);
    }
    HRESULT RemovePublicGroup(OPCHANDLE h, BOOL bForce) override {
        return Chama<Publicos::RemovePublicGroup>(h, bForce);
    }
};

namespace Browse {
using QueryOrganization =
    TMetodo<1, &IOPCBrowseServerAddressSpace::QueryOrganization, OutEnum<OPCNAMESPACETYPE>>;
using ChangeBrowsePosition =
    TMetodo<2, &IOPCBrowseServerAddressSpace::ChangeBrowsePosition, InEnum<OPCBROWSEDIRECTION>, InWStr>;
using BrowseOPCItemIDs = TMetodo<3, &IOPCBrowseServerAddressSpace::BrowseOPCItemIDs, InEnum<OPCBROWSETYPE>, InWStr,
                                 In<VARTYPE>, In<DWORD>, OutIfaceDe<IEnumString>>;
using GetItemID = TMetodo<4, &IOPCBrowseServerAddressSpace::GetItemID, InWStr, OutWStr>;
using BrowseAccessPaths =
    TMetodo<5, &IOPCBrowseServerAddressSpace::BrowseAccessPaths, InWStr, OutIfaceDe<IEnumString>>;
using Interface = TInterface<IOPCBrowseServerAddressSpace, QueryOrganization, ChangeBrowsePosition, BrowseOPCItemIDs,
                             GetItemID, BrowseAccessPaths>;
} // namespace Browse

// The proxy part of IOPCBrowseServerAddressSpace. Enumerations travel as DWORDs. The two browsing
// members return IEnumString by that interface's own identifier, since neither takes a riid.
class TProxyBrowse : public TParte<Browse::Interface> {
public:
    using TParte::TParte;
    HRESULT QueryOrganization(OPCNAMESPACETYPE* p) override { return Chama<Browse::QueryOrganization>(p); }
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION d, LPCWSTR s) override {
        return Chama<Browse::ChangeBrowsePosition>(d, s);
    }
    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE t, LPCWSTR f, VARTYPE vt, DWORD r, IEnumString** pp) override {
        return Chama<Browse::BrowseOPCItemIDs>(t, f, vt, r, pp);
    }
    HRESULT GetItemID(LPCWSTR d, LPWSTR* id) override { return Chama<Browse::GetItemID>(d, id); }
    HRESULT BrowseAccessPaths(LPCWSTR id, IEnumString** pp) override {
        return Chama<Browse::BrowseAccessPaths>(id, pp);
    }
};

namespace Propriedades {
using QueryAvailableProperties =
    TMetodo<1, &IOPCItemProperties::QueryAvailableProperties, InWStr, Out<DWORD>, OutArray<DWORD, 1>, OutWStrs<1>,
            OutArray<VARTYPE, 1>>;
using GetItemProperties = TMetodo<2, &IOPCItemProperties::GetItemProperties, InWStr, In<DWORD>, InArray<DWORD, 1>,
                                  OutVariants<1>, OutArray<HRESULT, 1>>;
using LookupItemIDs = TMetodo<3, &IOPCItemProperties::LookupItemIDs, InWStr, In<DWORD>, InArray<DWORD, 1>,
                              OutWStrs<1>, OutArray<HRESULT, 1>>;
using Interface = TInterface<IOPCItemProperties, QueryAvailableProperties, GetItemProperties, LookupItemIDs>;
} // namespace Propriedades

// In QueryAvailableProperties, all three arrays are sized by argument 1, the count the call
// returns: 3 properties give three IDs, three strings and three VARTYPEs. In the other two
// members, argument 1 is the count the caller sends with the identifiers.
class TProxyPropriedades : public TParte<Propriedades::Interface> {
public:
    using TParte::TParte;
    HRESULT QueryAvailableProperties(LPCWSTR id, DWORD* pN, DWORD** ppIds, LPWSTR** ppDesc,
                                     VARTYPE** ppTipos) override {
        return Chama<Propriedades::QueryAvailableProperties>(id, pN, ppIds, ppDesc, ppTipos);
    }
    HRESULT GetItemProperties(LPCWSTR id, DWORD n, const DWORD* ids, VARIANT** ppData, HRESULT** ppErr) override {
        return Chama<Propriedades::GetItemProperties>(id, n, ids, ppData, ppErr);
    }
    HRESULT LookupItemIDs(LPCWSTR id, DWORD n, const DWORD* ids, LPWSTR** ppNovos, HRESULT** ppErr) override {
        return Chama<Propriedades::LookupItemIDs>(id, n, ids, ppNovos, ppErr);
    }
};

namespace Persist {
using GetClassID = TMetodo<1, &IPersist::GetClassID, OutGuid>;
using Interface = TInterface<IPersist, GetClassID>;
} // namespace Persist

namespace PersistFile {
using Persist::GetClassID;
using IsDirty = TMetodo<2, &IPersistFile::IsDirty>;
using Load = TMetodo<3, &IPersistFile::Load, InWStr, In<DWORD>>;
using Save = TMetodo<4, &IPersistFile::Save, InWStr, In<BOOL>>;
using SaveCompleted = TMetodo<5, &IPersistFile::SaveCompleted, InWStr>;
using GetCurFile = TMetodo<6, &IPersistFile::GetCurFile, OutWStr>;
using Interface = TInterface<IPersistFile, GetClassID, IsDirty, Load, Save, SaveCompleted, GetCurFile>;
} // namespace PersistFile

// Shared by IPersist and IPersistFile, so GetClassID is number 1 in both. The this->template form
// is needed because Chama belongs to a base that depends on Lista.
template <class Lista>
class TProxyPersistBase : public TParte<Lista> {
public:
    using TParte<Lista>::TParte;
    HRESULT GetClassID(CLSID* p) override { return this->template Chama<Persist::GetClassID>(p); }
};

// IPersistFile's own methods are numbered from 2, following the GetClassID it shares with
// IPersist.
class TProxyPersistFile : public TProxyPersistBase<PersistFile::Interface> {
public:
    using TProxyPersistBase::TProxyPersistBase;
    HRESULT IsDirty() override { return Chama<PersistFile::IsDirty>(); }
    HRESULT Load(LPCWSTR f, DWORD m) override { return Chama<PersistFile::Load>(f, m); }
    HRESULT Save(LPCWSTR f, BOOL r) override { return Chama<PersistFile::Save>(f, r); }
    HRESULT SaveCompleted(LPCWSTR f) override { return Chama<PersistFile::SaveCompleted>(f); }
    HRESULT GetCurFile(LPWSTR* pp) override { return Chama<PersistFile::GetCurFile>(pp); }
};

// ---------------------------------------------------------------------------- group

namespace Estado {
using GetState = TMetodo<1, &IOPCGroupStateMgt::GetState, Out<DWORD>, Out<BOOL>, OutWStr, Out<std::int32_t>,
                         Out<float>, Out<LCID>, Out<OPCHANDLE>, Out<OPCHANDLE>>;
using SetState = TMetodo<2, &IOPCGroupStateMgt::SetState, InOpt<DWORD>, Out<DWORD>, InOpt<BOOL>, InOpt<std::int32_t>,
                         InOpt<float>, InOpt<LCID>, InOpt<OPCHANDLE>>;
using SetName = TMetodo<3, &IOPCGroupStateMgt::SetName, InWStr>;
using CloneGroup = TMetodo<4, &IOPCGroupStateMgt::CloneGroup, InWStr, InGuid, OutIface<IUnknown, 1>>;
using Interface = TInterface<IOPCGroupStateMgt, GetState, SetState, SetName, CloneGroup>;
} // namespace Estado

// The proxy part of IOPCGroupStateMgt. CloneGroup takes its identifier from riid, argument 1.
class TProxyEstado : public TParte<Estado::Interface> {
public:
    using TParte::TParte;
    HRESULT GetState(DWORD* pRate, BOOL* pActive, LPWSTR* ppName, std::int32_t* pBias, float* pBanda, LCID* pLcid,
                     OPCHANDLE* phC, OPCHANDLE* phS) override {
        return Chama<Estado::GetState>(pRate, pActive, ppName, pBias, pBanda, pLcid, phC, phS);
    }
    // The output pRevised sits second among the inputs, because a description lists kinds in the
    // member's parameter order rather than grouping inputs and outputs.
    HRESULT SetState(const DWORD* pRate, DWORD* pRevised, const BOOL* pActive, const std::int32_t* pBias,
                     const float* pBanda, const LCID* pLcid, const OPCHANDLE* phC) override {
        return Chama<Estado::SetState>(pRate, pRevised, pActive, pBias, pBanda, pLcid, phC);
    }
    HRESULT SetName(LPCWSTR n) override { return Chama<Estado::SetName>(n); }
    HRESULT CloneGroup(LPCWSTR n, REFIID riid, IUnknown** pp) override {
        return Chama<Estado::CloneGroup>(n, riid, pp);
    }
};

namespace Publico {
using GetState = TMetodo<1, &IOPCPublicGroupStateMgt::GetState, Out<BOOL>>;
using MoveToPublic = TMetodo<2, &IOPCPublicGroupStateMgt::MoveToPublic>;
using Interface = TInterface<IOPCPublicGroupStateMgt, GetState, MoveToPublic>;
} // namespace Publico

// The proxy part of IOPCPublicGroupStateMgt. MoveToPublic carries no arguments, only its method
// number.
class TProxyPublico : public TParte<Publico::Interface> {
public:
    using TParte::TParte;
    HRESULT GetState(BOOL* p) override { return Chama<Publico::GetState>(p); }
    HRESULT MoveToPublic() override { return Chama<Publico::MoveToPublic>(); }
};

namespace Sync {
using Read = TMetodo<1, &IOPCSyncIO::Read, InEnum<OPCDATASOURCE>, In<DWORD>, InArray<OPCHANDLE, 1>,
                     OutStructs<OPCITEMSTATE, 1>, OutArray<HRESULT, 1>>;
using Write =
    TMetodo<2, &IOPCSyncIO::Write, In<DWORD>, InArray<OPCHANDLE, 0>, InVariants<0>, OutArray<HRESULT, 0>>;
using Interface = TInterface<IOPCSyncIO, Read, Write>;

// A group whose write answers when its devices have (TEscritaSincrona): the stub takes the
// call's reply and gives it then, so the server's main thread, the window and the other
// clients go on meanwhile; a reply whose caller went away goes nowhere.
struct Adiado {
    // Only Write on an object that is a TEscritaSincrona, with a connection to defer the reply on,
    // takes the path below. Any other method, object or transport goes through the ordinary stub
    // of the description.
    static void Stub(IUnknown* Objeto, std::uint16_t Numero, TReader& In, TWriter& Out) {
        auto* Escrita =
            Numero == Write::Numero ? dynamic_cast<TEscritaSincrona*>(static_cast<IOPCSyncIO*>(Objeto)) : nullptr;
        if (!Escrita || !Out.Connection()) {
            Interface::Stub(Objeto, Numero, In, Out);
            return;
        }
        Write::Locais Ls;
        // The comma fold reads the locals strictly left to right. Each local gets the whole tuple,
        // so the handles and values can take their count from argument 0, which has already been
        // read.
        std::apply([&](auto&... L) { (L.Le(In, Ls), ...); }, Ls);
        // The frame is checked for its end before anything is refused or deferred.
        In.ExpectEnd();
        // The first refusal in argument order wins: once R is not S_OK, the ternary keeps it and
        // calls RecusaDe no further. For example, n of 3 with null handles gives E_INVALIDARG from
        // argument 1.
        const HRESULT Recusa = [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            HRESULT R = S_OK;
            ((R = R != S_OK ? R : RecusaDe<Write::Locais, Is>(Ls)), ...);
            return R;
        }(std::make_index_sequence<std::tuple_size_v<Write::Locais>>{});
        // A refused write is answered at once, with the HRESULT and then each local's reply, and
        // EscreveDepois is never called.
        if (Recusa != S_OK) {
            Out.Put(Recusa);
            std::apply([&](auto&... L) { (L.Responde(Out, Ls), ...); }, Ls);
            return;
        }
        // The reply is taken over from the connection before the write starts. The shared pointer
        // captured below keeps it alive until the completion runs.
        const std::shared_ptr<TDeferredReply> Resposta = Out.Connection()->DeferReply();
        // N is copied into the completion because Ls ends when Stub returns, well before the
        // devices answer.
        const DWORD N = std::get<0>(Ls).Arg();
        // The fourth argument tells the write whether the caller wants the per-item HRESULTs, as
        // argument 3's Arg() is null when that output was not asked for.
        Escrita->EscreveDepois(N, std::get<1>(Ls).Arg(), std::get<2>(Ls).Arg(), std::get<3>(Ls).Arg() != nullptr,
                               [Resposta, N](HRESULT Hr, HRESULT* Erros) {
                                   Resposta->Send([&](TWriter& E) {
                                       E.Put(Hr);
                                       // std::exchange hands Erros to PutScalarsOut, which frees
                                       // it after writing it. The captured copy becomes null, so
                                       // the CoTaskMemFree below frees it only when Send never ran
                                       // this writer.
                                       CodecOPC::PutScalarsOut(E, std::exchange(Erros, nullptr), N);
                                   });
                                   CoTaskMemFree(Erros); // when the reply went nowhere
                               });
    }
};
} // namespace Sync

// The proxy part of IOPCSyncIO. On the server side, the stub registered for this interface is
// Sync::Adiado rather than the plain description.
class TProxySync : public TParte<Sync::Interface> {
public:
    using TParte::TParte;
    // Read's handle, state and error arrays are all sized by n, argument 1, which comes after the
    // data source.
    HRESULT Read(OPCDATASOURCE src, DWORD n, const OPCHANDLE* h, OPCITEMSTATE** ppV, HRESULT** ppE) override {
        return Chama<Sync::Read>(src, n, h, ppV, ppE);
    }
    // Write's handles, values and error array are all sized by n, argument 0.
    HRESULT Write(DWORD n, const OPCHANDLE* h, const VARIANT* v, HRESULT** ppE) override {
        return Chama<Sync::Write>(n, h, v, ppE);
    }
};

namespace Itens {
using AddItems =
    TMetodo<1, &IOPCItemMgt::AddItems, In<DWORD>, InDefs<0>, OutStructs<OPCITEMRESULT, 0>, OutArray<HRESULT, 0>>;
using ValidateItems = TMetodo<2, &IOPCItemMgt::ValidateItems, In<DWORD>, InDefs<0>, In<BOOL>,
                              OutStructs<OPCITEMRESULT, 0>, OutArray<HRESULT, 0>>;
using RemoveItems = TMetodo<3, &IOPCItemMgt::RemoveItems, In<DWORD>, InArray<OPCHANDLE, 0>, OutArray<HRESULT, 0>>;
using SetActiveState =
    TMetodo<4, &IOPCItemMgt::SetActiveState, In<DWORD>, InArray<OPCHANDLE, 0>, In<BOOL>, OutArray<HRESULT, 0>>;
using SetClientHandles = TMetodo<5, &IOPCItemMgt::SetClientHandles, In<DWORD>, InArray<OPCHANDLE, 0>,
                                 InArray<OPCHANDLE, 0>, OutArray<HRESULT, 0>>;
using SetDatatypes = TMetodo<6, &IOPCItemMgt::SetDatatypes, In<DWORD>, InArray<OPCHANDLE, 0>, InArray<VARTYPE, 0>,
                             OutArray<HRESULT, 0>>;
using CreateEnumerator = TMetodo<7, &IOPCItemMgt::CreateEnumerator, InGuid, OutIface<IUnknown, 0>>;
using Interface = TInterface<IOPCItemMgt, AddItems, ValidateItems, RemoveItems, SetActiveState, SetClientHandles,
                             SetDatatypes, CreateEnumerator>;
} // namespace Itens

// The proxy part of IOPCItemMgt. In every member but CreateEnumerator, each array is sized by
// argument 0, the item count.
class TProxyItens : public TParte<Itens::Interface> {
public:
    using TParte::TParte;
    // Each definition yields one OPCITEMRESULT and one HRESULT, so both output arrays have n
    // entries.
    HRESULT AddItems(DWORD n, const OPCITEMDEF* d, OPCITEMRESULT** ppR, HRESULT** ppE) override {
        return Chama<Itens::AddItems>(n, d, ppR, ppE);
    }
    // ValidateItems' BOOL follows the definitions, matching the member's parameter order.
    HRESULT ValidateItems(DWORD n, const OPCITEMDEF* d, BOOL b, OPCITEMRESULT** ppR, HRESULT** ppE) override {
        return Chama<Itens::ValidateItems>(n, d, b, ppR, ppE);
    }
    HRESULT RemoveItems(DWORD n, const OPCHANDLE* h, HRESULT** ppE) override {
        return Chama<Itens::RemoveItems>(n, h, ppE);
    }
    HRESULT SetActiveState(DWORD n, const OPCHANDLE* h, BOOL b, HRESULT** ppE) override {
        return Chama<Itens::SetActiveState>(n, h, b, ppE);
    }
    HRESULT SetClientHandles(DWORD n, const OPCHANDLE* h, const OPCHANDLE* c, HRESULT** ppE) override {
        return Chama<Itens::SetClientHandles>(n, h, c, ppE);
    }
    HRESULT SetDatatypes(DWORD n, const OPCHANDLE* h, const VARTYPE* t, HRESULT** ppE) override {
        return Chama<Itens::SetDatatypes>(n, h, t, ppE);
    }
    // The enumerator's identifier is argument 0, since riid is the member's first parameter.
    HRESULT CreateEnumerator(REFIID riid, IUnknown** pp) override { return Chama<Itens::CreateEnumerator>(riid, pp); }
};

namespace Async {
using Read = TMetodo<1, &IOPCAsyncIO2::Read, In<DWORD>, InArray<OPCHANDLE, 0>, In<DWORD>, Out<DWORD>,
                     OutArray<HRESULT, 0>>;
using Write = TMetodo<2, &IOPCAsyncIO2::Write, In<DWORD>, InArray<OPCHANDLE, 0>, InVariants<0>, In<DWORD>,
                      Out<DWORD>, OutArray<HRESULT, 0>>;
using Refresh2 = TMetodo<3, &IOPCAsyncIO2::Refresh2, InEnum<OPCDATASOURCE>, In<DWORD>, Out<DWORD>>;
using Cancel2 = TMetodo<4, &IOPCAsyncIO2::Cancel2, In<DWORD>>;
using SetEnable = TMetodo<5, &IOPCAsyncIO2::SetEnable, In<BOOL>>;
using GetEnable = TMetodo<6, &IOPCAsyncIO2::GetEnable, Out<BOOL>>;
using Interface = TInterface<IOPCAsyncIO2, Read, Write, Refresh2, Cancel2, SetEnable, GetEnable>;
} // namespace Async

// The proxy part of IOPCAsyncIO2. Read and Write size their arrays by argument 0 and return a
// cancel identifier through their Out<DWORD>.
class TProxyAsync : public TParte<Async::Interface> {
public:
    using TParte::TParte;
    HRESULT Read(DWORD n, const OPCHANDLE* h, DWORD t, DWORD* pC, HRESULT** ppE) override {
        return Chama<Async::Read>(n, h, t, pC, ppE);
    }
    HRESULT Write(DWORD n, const OPCHANDLE* h, const VARIANT* v, DWORD t, DWORD* pC, HRESULT** ppE) override {
        return Chama<Async::Write>(n, h, v, t, pC, ppE);
    }
    // Refresh2 sends the data source as a DWORD and gets back only the cancel identifier.
    HRESULT Refresh2(OPCDATASOURCE s, DWORD t, DWORD* pC) override { return Chama<Async::Refresh2>(s, t, pC); }
    HRESULT Cancel2(DWORD id) override { return Chama<Async::Cancel2>(id); }
    HRESULT SetEnable(BOOL b) override { return Chama<Async::SetEnable>(b); }
    HRESULT GetEnable(BOOL* p) override { return Chama<Async::GetEnable>(p); }
};

namespace Atributos {
// The count fetched goes before the entries. A request for more entries than one call may
// carry is refused before the enumerator runs.
using Next = TMetodoEmOrdem<1, &IEnumOPCItemAttributes::Next, std::index_sequence<0, 2, 1>, InAte<Ipc::MaxNext>,
                            OutStructs<OPCITEMATTRIBUTES, 2>, Out<DWORD>>;
using Skip = TMetodo<2, &IEnumOPCItemAttributes::Skip, In<DWORD>>;
using Reset = TMetodo<3, &IEnumOPCItemAttributes::Reset>;
using Clone = TMetodo<4, &IEnumOPCItemAttributes::Clone, OutIfaceDe<IEnumOPCItemAttributes>>;
using Interface = TInterface<IEnumOPCItemAttributes, Next, Skip, Reset, Clone>;
} // namespace Atributos

// The proxy part of IEnumOPCItemAttributes. Next's arguments are celt, pp and pF, and the order 0,
// 2, 1 sends pF's count ahead of pp. The entries that OutStructs<OPCITEMATTRIBUTES, 2> sizes by
// argument 2 thus follow the count: asking for 10 and fetching 4 gives 4, then four entries.
class TProxyAtributos : public TParte<Atributos::Interface> {
public:
    using TParte::TParte;
    HRESULT Next(DWORD celt, OPCITEMATTRIBUTES** pp, DWORD* pF) override {
        return Chama<Atributos::Next>(celt, pp, pF);
    }
    HRESULT Skip(DWORD celt) override { return Chama<Atributos::Skip>(celt); }
    HRESULT Reset() override { return Chama<Atributos::Reset>(); }
    // The clone is returned by IEnumOPCItemAttributes' own identifier, since Clone takes no riid.
    HRESULT Clone(IEnumOPCItemAttributes** pp) override { return Chama<Atributos::Clone>(pp); }
};

// ---------------------------------------------------------------------------- client sinks

namespace Dados {
using OnDataChange =
    TAvisoDescartavel<1, &IOPCDataCallback::OnDataChange, In<DWORD>, In<OPCHANDLE>, In<HRESULT>, In<HRESULT>,
                      In<DWORD>, InArray<OPCHANDLE, 4>, InVariants<4>, InArray<WORD, 4>, InFileTimes<4>,
                      InArray<HRESULT, 4>>;
using OnReadComplete =
    TAviso<2, &IOPCDataCallback::OnReadComplete, In<DWORD>, In<OPCHANDLE>, In<HRESULT>, In<HRESULT>, In<DWORD>,
           InArray<OPCHANDLE, 4>, InVariants<4>, InArray<WORD, 4>, InFileTimes<4>, InArray<HRESULT, 4>>;
using OnWriteComplete = TAviso<3, &IOPCDataCallback::OnWriteComplete, In<DWORD>, In<OPCHANDLE>, In<HRESULT>,
                               In<DWORD>, InArray<OPCHANDLE, 3>, InArray<HRESULT, 3>>;
using OnCancelComplete = TAviso<4, &IOPCDataCallback::OnCancelComplete, In<DWORD>, In<OPCHANDLE>>;
using Interface = TInterface<IOPCDataCallback, OnDataChange, OnReadComplete, OnWriteComplete, OnCancelComplete>;
} // namespace Dados

// The proxy part of a client's IOPCDataCallback. In OnDataChange and OnReadComplete, all five
// arrays are sized by argument 4, n. OnWriteComplete sizes its two arrays by argument 3.
class TProxyDados : public TParte<Dados::Interface> {
public:
    using TParte::TParte;
    HRESULT OnDataChange(DWORD t, OPCHANDLE g, HRESULT mq, HRESULT me, DWORD n, const OPCHANDLE* h, const VARIANT* v,
                         const WORD* q, const FILETIME* ft, const HRESULT* e) override {
        return Chama<Dados::OnDataChange>(t, g, mq, me, n, h, v, q, ft, e);
    }
    HRESULT OnReadComplete(DWORD t, OPCHANDLE g, HRESULT mq, HRESULT me, DWORD n, const OPCHANDLE* h,
                           const VARIANT* v, const WORD* q, const FILETIME* ft, const HRESULT* e) override {
        return Chama<Dados::OnReadComplete>(t, g, mq, me, n, h, v, q, ft, e);
    }
    HRESULT OnWriteComplete(DWORD t, OPCHANDLE g, HRESULT me, DWORD n, const OPCHANDLE* h, const HRESULT* e) override {
        return Chama<Dados::OnWriteComplete>(t, g, me, n, h, e);
    }
    HRESULT OnCancelComplete(DWORD t, OPCHANDLE g) override { return Chama<Dados::OnCancelComplete>(t, g); }
};

namespace Shutdown {
using ShutdownRequest = TAviso<1, &IOPCShutdown::ShutdownRequest, InWStr>;
using Interface = TInterface<IOPCShutdown, ShutdownRequest>;
} // namespace Shutdown

// The proxy part of a client's IOPCShutdown, whose one method sends the reason string, or null.
class TProxyShutdown : public TParte<Shutdown::Interface> {
public:
    using TParte::TParte;
    HRESULT ShutdownRequest(LPCWSTR r) override { return Chama<Shutdown::ShutdownRequest>(r); }
};

// The two interfaces without members.
template <class I>
class TProxyVazio : public TParte<TInterface<I>> {
public:
    using TParte<TInterface<I>>::TParte;
};

// Registers under I's identifier a factory that builds the proxy part Parte over a TProxyObject,
// along with Metodos::Stub. For IOPCSyncIO, Metodos is Sync::Adiado, so the deferring stub serves
// that interface.
template <class I, class Parte, class Metodos>
void Registra() {
    Ipc::RegisterInterface(I::IID_, [](Ipc::TProxyObject& D) { return std::make_unique<Parte>(D); }, &Metodos::Stub);
}

} // namespace

void RegistraInterfacesOPC() {
    static std::once_flag Uma;
    // call_once runs the registrations a single time, however often or from however many threads
    // RegistraInterfacesOPC is called.
    std::call_once(Uma, [] {
        // The transport's COM interfaces are registered first, inside the same once-only block.
        Ipc::RegisterComInterfaces();
        Registra<IOPCServer, TProxyServer, Servidor::Interface>();
        Registra<IOPCCommon, TProxyCommon, Common::Interface>();
        Registra<IOPCServerPublicGroups, TProxyPublicos, Publicos::Interface>();
        Registra<IOPCBrowseServerAddressSpace, TProxyBrowse, Browse::Interface>();
        Registra<IOPCItemProperties, TProxyPropriedades, Propriedades::Interface>();
        Registra<IPersist, TProxyPersistBase<Persist::Interface>, Persist::Interface>();
        Registra<IPersistFile, TProxyPersistFile, PersistFile::Interface>();
        Registra<IOPCGroupStateMgt, TProxyEstado, Estado::Interface>();
        Registra<IOPCPublicGroupStateMgt, TProxyPublico, Publico::Interface>();
        // Sync::Adiado takes the place of Sync::Interface, so Write can reply after the devices
        // answer while Read uses the ordinary stub.
        Registra<IOPCSyncIO, TProxySync, Sync::Adiado>();
        Registra<IOPCItemMgt, TProxyItens, Itens::Interface>();
        Registra<IOPCAsyncIO2, TProxyAsync, Async::Interface>();
        Registra<IEnumOPCItemAttributes, TProxyAtributos, Atributos::Interface>();
        Registra<IOPCDataCallback, TProxyDados, Dados::Interface>();
        Registra<IOPCShutdown, TProxyShutdown, Shutdown::Interface>();
        // IDA2 and IOPCGroup have no members. Their descriptions and proxies are empty, but they
        // are registered in the same way as the rest.
        Registra<IDA2, TProxyVazio<IDA2>, TInterface<IDA2>>();
        Registra<IOPCGroup, TProxyVazio<IOPCGroup>, TInterface<IOPCGroup>>();
    });
}
