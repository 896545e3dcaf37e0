/*
 * Connection points borrow their owner's reference count and hold one sink each; the owner's
 * container keeps them. Advise keeps the sink under the point's interface, with a cookie from a
 * counter that every point in the process shares. Unadvise or Desconecta drops the sink. Each
 * enumerator works on a list built when it is asked for, so a later Advise or Unadvise does not
 * change it.
 */
#include "platform/com/ConnectionPoints.h"

namespace {

std::uint32_t ProximoCookie = 0;

// Each CONNECTDATA handed out carries its own reference on the sink, which the caller must
// release.
bool EntregaConexao(const CONNECTDATA& C, CONNECTDATA* Out) {
    *Out = C;
    if (Out->pUnk)
        Out->pUnk->AddRef();
    return true;
}

bool EntregaPonto(const TComPtr<IConnectionPoint>& P, IConnectionPoint** Out) {
    *Out = P.Get();
    (*Out)->AddRef();
    return true;
}

// CONNECTDATA copies hold a reference each while in the enumerator.
struct TConexao {
    TComPtr<IUnknown> Sink;
    std::uint32_t Cookie;
};

bool EntregaTConexao(const TConexao& C, CONNECTDATA* Out) {
    return EntregaConexao(CONNECTDATA{C.Sink.Get(), C.Cookie}, Out);
}

using TEnumConexoes = TEnumLista<IEnumConnections, TConexao, CONNECTDATA, &EntregaTConexao>;
using TEnumPontos = TEnumLista<IEnumConnectionPoints, TComPtr<IConnectionPoint>, IConnectionPoint*, &EntregaPonto>;

} // namespace

HRESULT TConnectionPoint::QueryInterface(REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    // Both IIDs give the point's own pointer, not the owner's. The reference still lands on the
    // owner through AddRef.
    if (Iid == IUnknown::IID_ || Iid == IConnectionPoint::IID_) {
        *Object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

HRESULT TConnectionPoint::GetConnectionInterface(IID* Iid) {
    if (!Iid)
        return E_POINTER;
    *Iid = FIid;
    return S_OK;
}

HRESULT TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** Container) {
    if (!Container)
        return E_POINTER;
    // The owner answers the container interface, which is the rule TConnectionPoints sets for it.
    return FDono->QueryInterface(IConnectionPointContainer::IID_, reinterpret_cast<void**>(Container));
}

HRESULT TConnectionPoint::Advise(IUnknown* Sink, std::uint32_t* Cookie) {
    if (!Cookie)
        return E_POINTER;
    *Cookie = 0;
    if (!Sink)
        return E_POINTER;
    if (FSink)
        return CONNECT_E_ADVISELIMIT;
    TComPtr<IUnknown> S;
    // The sink is kept as the point's interface, not as it was given. A sink that lacks that
    // interface is refused, and *Cookie stays 0.
    if (FAILED(Sink->QueryInterface(FIid, S.PutVoid())) || !S)
        return CONNECT_E_CANNOTCONNECT;
    FSink = std::move(S);
    // The counter is shared by every point, so no two live connections in the process hold the
    // same cookie.
    FCookie = ++ProximoCookie;
    *Cookie = FCookie;
    return S_OK;
}

HRESULT TConnectionPoint::Unadvise(std::uint32_t Cookie) {
    // A cookie from an earlier connection that was undone no longer matches, because each Advise
    // takes a new one.
    if (!FSink || Cookie != FCookie)
        return CONNECT_E_NOCONNECTION;
    Desconecta();
    return S_OK;
}

void TConnectionPoint::Desconecta() {
    // The sink may call back into us while it goes: take it out first.
    TComPtr<IUnknown> Velho = std::move(FSink);
    // Reset leaves FSink empty whatever the move left in it.
    FSink.Reset();
    // Velho releases the sink on return, after the point is already empty, so a call back into
    // Advise during that release is accepted.
    FCookie = 0;
}

HRESULT TConnectionPoint::EnumConnections(IEnumConnections** Enum) {
    if (!Enum)
        return E_POINTER;
    std::vector<TConexao> Lista;
    // A point holds at most one sink, so the list has at most one entry.
    if (FSink)
        Lista.push_back({FSink, FCookie});
    *Enum = MakeCom<TEnumConexoes>(std::move(Lista)).Detach();
    return S_OK;
}

TConnectionPoints::~TConnectionPoints() {
    // Drops every sink when the container goes, before the points themselves are freed.
    for (auto& P : FPontos)
        P->Desconecta();
}

TConnectionPoint* TConnectionPoints::CreateConnectionPoint(const IID& Iid) {
    // The points are owned here. A second point for the same IID is still added, but Find always
    // returns the first one.
    FPontos.push_back(std::make_unique<TConnectionPoint>(FDono, Iid));
    return FPontos.back().get();
}

TConnectionPoint* TConnectionPoints::Find(const IID& Iid) const {
    for (auto& P : FPontos)
        if (P->Iid() == Iid)
            return P.get();
    return nullptr;
}

HRESULT TConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** Enum) {
    if (!Enum)
        return E_POINTER;
    std::vector<TComPtr<IConnectionPoint>> Lista;
    for (auto& P : FPontos)
        Lista.emplace_back(P.get());
    *Enum = MakeCom<TEnumPontos>(std::move(Lista)).Detach();
    return S_OK;
}

HRESULT TConnectionPoints::FindConnectionPoint(REFIID Iid, IConnectionPoint** Point) {
    if (!Point)
        return E_POINTER;
    *Point = nullptr;
    TConnectionPoint* P = Find(Iid);
    if (!P)
        return CONNECT_E_NOCONNECTION;
    *Point = P;
    P->AddRef();
    return S_OK;
}
