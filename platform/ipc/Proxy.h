// TProxyObject: a remote object as its holder sees it. Its identity answers IUnknown; each
// interface the remote object answers (the reference lists them) gets its proxy part on
// first use, so QueryInterface is answered here without a round trip.
// References: a proxy owns the references the other side counted for it. A client's proxy
// passes every AddRef and Release on, one for one, so the object's count is what it would
// be in one process (a group "in use" reads it); a server's proxy of a client's sink keeps
// its count to itself and lets go of all it owns when its last reference goes. A proxy whose
// connection is gone answers RPC_E_DISCONNECTED.
#pragma once

#include "platform/ipc/Marshal.h"

#include <map>
#include <memory>

constexpr HRESULT RPC_E_DISCONNECTED = HResult(0x80010108);
constexpr HRESULT RPC_E_SERVERFAULT = HResult(0x80010105);
constexpr HRESULT RPC_E_TIMEOUT = HResult(0x8001011F);
constexpr HRESULT CO_E_OBJNOTCONNECTED = HResult(0x800401FD);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = HResult(0x80080005);

class TConnection;

namespace Ipc {

// Answered by every proxy with itself (no reference), so a reference to a proxy can go back
// to its own side as that side's object.
// {5F1C2A10-7B3D-4E66-A1C2-0D9E8F7A6B01}
constexpr IID IID_IpcProxy{0x5F1C2A10, 0x7B3D, 0x4E66, {0xA1, 0xC2, 0x0D, 0x9E, 0x8F, 0x7A, 0x6B, 0x01}};

class TProxyObject : public TComObject, public IUnknown {
public:
    TProxyObject(std::shared_ptr<TConnection> Connection, std::uint32_t Id, std::vector<IID> Iids);
    ~TProxyObject() override;

    HRESULT QueryInterface(REFIID Iid, void** Object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // The interface pointer for Iid without a reference (null when the object lacks it).
    IUnknown* Part(REFIID Iid);
    // One more reference received from the other side, now the caller's.
    void Received();

    TConnection& Connection() const { return *FConnection; }
    std::uint32_t Id() const { return FId; }

private:
    std::shared_ptr<TConnection> FConnection;
    std::uint32_t FId;
    std::vector<IID> FIids;
    std::map<TGUID, std::unique_ptr<TProxyPart>, GuidLess> FParts;
    std::uint32_t FLocal = 0;
    std::uint32_t FRemote = 0;
};

// One call through a proxy part: write the inputs to In, then Invoke (a call with its reply)
// or Notify (a callback: sent, never answered).
// Read decodes the reply's outputs into the call's own storage, never into the caller's; only
// once the whole reply has been read, to its end, does Deliver hand them to the caller. A
// reply that cannot be read (the connection is closed then, RPC_E_DISCONNECTED) delivers
// nothing: the storage frees what Read made, and the caller's outputs stay as the proxy set
// them.
class TProxyCall {
public:
    TProxyCall(TProxyObject& Proxy, const IID& Iid, std::uint16_t Method);
    TWriter In;
    HRESULT Invoke(const std::function<void(TReader&)>& Read = {}, const std::function<void()>& Deliver = {});
    // Droppable: may be dropped when the receiver's queue is full (a data change; the
    // next tick sends every value again).
    HRESULT Notify(bool Droppable = false);

private:
    TProxyObject& FProxy;
    std::uint32_t FNumber;
};

// The presence of an output the caller asked for.
inline void PutWanted(TWriter& E, const void* P) { E.Put<std::uint8_t>(P ? 1 : 0); }
inline bool GetWanted(TReader& L) {
    const auto B = L.Get<std::uint8_t>();
    if (B > 1)
        throw EInvalidFrame("bad presence byte");
    return B == 1;
}

// A proxy part of interface I: the part's interface pointer delegates its references and
// QueryInterface to the proxy's identity.
template <class I>
class TPart : public TProxyPart, public I {
public:
    explicit TPart(TProxyObject& Owner) : TProxyPart(Owner) {}
    IUnknown* Interface() override { return static_cast<I*>(this); }
    HRESULT QueryInterface(REFIID Iid, void** Object) override { return FOwner.QueryInterface(Iid, Object); }
    std::uint32_t AddRef() override { return FOwner.AddRef(); }
    std::uint32_t Release() override { return FOwner.Release(); }

protected:
    TProxyCall Call(std::uint16_t Method) { return TProxyCall(FOwner, I::IID_, Method); }
};

} // namespace Ipc
