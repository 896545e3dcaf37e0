/*
 * Implements the holder's view of a remote object: TProxyObject counts references and builds proxy
 * parts on first use, and TProxyCall carries one method call through the object's connection. The
 * TProxyCall constructor builds the frame, the part then writes its inputs, and either Invoke
 * sends it and reads the reply or Notify sends it one-way. A client's proxy sends every reference
 * change as it happens. A server's proxy only counts its references and returns what it holds when
 * its local count reaches zero.
 */
#include "platform/ipc/Proxy.h"

#include "platform/ipc/Connection.h"

#include <algorithm>

namespace Ipc {

TProxyObject::TProxyObject(std::shared_ptr<TConnection> Connection, std::uint32_t Id, std::vector<IID> Iids)
    : FConnection(std::move(Connection)), FId(Id), FIids(std::move(Iids)) {}

TProxyObject::~TProxyObject() = default;

// The identity answers IUnknown. Other interfaces are looked up first in the cache of built parts,
// then in the list the reference brought, and only then built through the registered maker. So an
// interface outside that list is refused with no round trip, and a second request for the same Iid
// returns the same part.
IUnknown* TProxyObject::Part(REFIID Iid) {
    if (Iid == IUnknown::IID_)
        return this;
    if (auto It = FParts.find(Iid); It != FParts.end())
        return It->second->Interface();
    if (std::find(FIids.begin(), FIids.end(), Iid) == FIids.end())
        return nullptr;
    const TMakePart* Make = ProxyOf(Iid);
    if (!Make)
        return nullptr;
    auto& P = FParts[Iid];
    P = (*Make)(*this);
    return P->Interface();
}

HRESULT TProxyObject::QueryInterface(REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (Iid == IID_IpcProxy) {
        *Object = this; // no reference: only the connection asks, for the object's id
        return S_OK;
    }
    IUnknown* P = Part(Iid);
    if (!P)
        return E_NOINTERFACE;
    P->AddRef();
    *Object = P;
    return S_OK;
}

std::uint32_t TProxyObject::AddRef() {
    // On a client, every AddRef is also sent as one reference message and counted in FRemote; on a
    // server, only the local count moves.
    ++FLocal;
    if (!FConnection->IsServer()) {
        ++FRemote;
        FConnection->SendReferences(FId, TKind::AddRef, 1);
    }
    return FLocal;
}

std::uint32_t TProxyObject::Release() {
    // Left is taken before the object may delete itself below, so the return does not read a
    // member after delete this.
    const std::uint32_t Left = --FLocal;
    if (!FConnection->IsServer()) {
        --FRemote;
        FConnection->SendReferences(FId, TKind::Release, 1);
    }
    // On the last local release, whatever FRemote still holds goes back in one Release message
    // (FRemote 3 sends a single Release of 3). The connection then forgets the id, before the
    // object frees itself.
    if (Left == 0) {
        if (FRemote)
            FConnection->SendReferences(FId, TKind::Release, FRemote);
        FConnection->ForgetProxy(FId);
        delete this;
    }
    return Left;
}

void TProxyObject::Received() {
    // Counted in FRemote as well, so this reference is returned to the other side on the last
    // Release.
    ++FLocal;
    ++FRemote;
}

TProxyCall::TProxyCall(TProxyObject& Proxy, const IID& Iid, std::uint16_t Method)
    : In(THeader{TKind::Call, Method, Proxy.Connection().NextNumber(), Proxy.Id(), Iid}, &Proxy.Connection()),
      FProxy(Proxy), FNumber(0) {
    std::vector<std::uint8_t>& Q = In.Frame();
    // Reads the call number back out of the built frame. After the 4-byte length come kind,
    // version and method (1 + 1 + 2 bytes), so it sits at offset 8. Invoke hands it to the
    // connection along with the frame.
    std::memcpy(&FNumber, Q.data() + 8, 4);
}

HRESULT TProxyCall::Invoke(const std::function<void(TReader&)>& Read, const std::function<void()>& Deliver) {
    // An input that could not be written leaves its HRESULT in In, and the call is never sent.
    if (In.Failure())
        return In.Failure();
    std::vector<std::uint8_t> Reply;
    TConnection& C = FProxy.Connection();
    // A transport failure is returned as it is, with no reply to read.
    const HRESULT Status = C.Call(In.Frame(), FNumber, Reply);
    if (FAILED(Status))
        return Status;
    try {
        // The reply's HRESULT comes first and the outputs follow. ExpectEnd must pass before
        // Deliver runs, so a reply with trailing bytes delivers nothing. A failing remote HRESULT
        // is still returned after its outputs are delivered.
        TReader R(Reply, &C);
        const auto Hr = R.Get<HRESULT>();
        if (Read)
            Read(R);
        R.ExpectEnd();
        if (Deliver)
            Deliver();
        return Hr;
    } catch (const EInvalidFrame&) {
        C.Disconnect();
        return RPC_E_DISCONNECTED;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT TProxyCall::Notify(bool Droppable) {
    if (In.Failure())
        return In.Failure();
    std::vector<std::uint8_t>& Q = In.Frame();
    // Byte 4, the first after the length, is the kind; rewriting it turns the built call into a
    // one-way message without building the frame again.
    Q[4] = static_cast<std::uint8_t>(TKind::OneWay);
    return FProxy.Connection().Notify(Q, Droppable) ? S_OK : RPC_E_DISCONNECTED;
}

} // namespace Ipc
