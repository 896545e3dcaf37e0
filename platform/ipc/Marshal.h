// The codec of the argument kinds that cross between processes, one way for each kind:
// scalars (TWriter::Put), nullable input pointers (a presence byte, then the value),
// counted arrays (the count, then the entries), wide strings and BSTRs (length in UTF-16
// units, or none for null), VARIANTs (the type, then its value: integers, reals, currency,
// dates, booleans, errors and BSTRs; any other type cannot be sent), FILETIMEs (8 bytes),
// per-entry HRESULTs, task-memory output arrays (received into task memory, as a client of
// the standard frees them), and interface pointers (an object reference of the connection).
//
// Interfaces that cross are registered with their proxy part (what the holder of a remote
// object calls) and their stub (what runs the call on the object's side).
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/FileTime.h"
#include "platform/com/Variant.h"
#include "platform/ipc/Frame.h"

#include <functional>
#include <memory>

namespace Ipc {

struct GuidLess {
    bool operator()(const TGUID& A, const TGUID& B) const { return std::memcmp(&A, &B, sizeof A) < 0; }
};

// Nullable input pointers.
template <class T>
void PutOpt(TWriter& E, const T* P) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (P)
        E.Put(*P);
}
// Reads one: the pointer to Value, or null.
template <class T>
const T* GetOpt(TReader& L, T& Value) {
    const auto Present = L.Get<std::uint8_t>();
    if (Present > 1)
        throw EInvalidFrame("bad presence byte");
    if (!Present)
        return nullptr;
    Value = L.Get<T>();
    return &Value;
}

// Counted arrays of scalars: the count and the entries (a null array goes as no entries).
template <class T>
void PutArray(TWriter& E, const T* P, std::uint32_t N) {
    E.Put<std::uint32_t>(P ? N : 0);
    if (P && N)
        E.PutBytes(P, sizeof(T) * N);
}
template <class T>
std::vector<T> GetArray(TReader& L) {
    const std::uint32_t N = L.GetCount(sizeof(T));
    std::vector<T> V(N);
    if (N)
        std::memcpy(V.data(), L.GetBytes(sizeof(T) * N), sizeof(T) * N);
    return V;
}
// A task-memory output array of scalars (null for none), for the caller to free.
template <class T>
T* GetArrayTaskMem(TReader& L, std::uint32_t* Count = nullptr) {
    const auto Present = L.Get<std::uint8_t>();
    if (Present > 1)
        throw EInvalidFrame("bad presence byte");
    if (!Present) {
        if (Count)
            *Count = 0;
        return nullptr;
    }
    const std::uint32_t N = L.GetCount(sizeof(T));
    if (Count)
        *Count = N;
    auto* P = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * (N ? N : 1)));
    if (!P)
        throw std::bad_alloc();
    if (N)
        std::memcpy(P, L.GetBytes(sizeof(T) * N), sizeof(T) * N);
    return P;
}
// An output array a callee gave in task memory (null for none).
template <class T>
void PutArrayOut(TWriter& E, const T* P, std::uint32_t N) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (P)
        PutArray(E, P, N);
}

// VARIANTs. PutVariant throws EUnsendableValue for a type no frame carries.
void PutVariant(TWriter& E, const VARIANT& V);
// Into V (VariantInit'ed by the caller); a BSTR comes in task memory.
void GetVariant(TReader& L, VARIANT& V);
// A task-memory output string (null for none).
LPWSTR GetWStrTaskMem(TReader& L);

// Interface pointers: null, an object of the sender, or one of the receiver's own (that the
// sender holds through a proxy). The receiver of a reference gets one reference of its own.
void PutInterface(TWriter& E, IUnknown* P);
// The pointer as interface Iid (null for null), holding one reference for the caller.
IUnknown* GetInterface(TReader& L, REFIID Iid);

class TProxyObject;

// One interface of a proxy: derived classes implement the interface by sending its calls.
class TProxyPart {
public:
    explicit TProxyPart(TProxyObject& Owner) : FOwner(Owner) {}
    virtual ~TProxyPart() = default;
    // The interface pointer this part answers.
    virtual IUnknown* Interface() = 0;

protected:
    TProxyObject& FOwner;
};

// Runs the interface's method Method on Object (already that interface), reading the inputs
// from In and writing the HRESULT and outputs to Out. Unknown methods answer E_NOTIMPL.
using TStub = std::function<void(IUnknown* Object, std::uint16_t Method, TReader& In, TWriter& Out)>;
using TMakePart = std::function<std::unique_ptr<TProxyPart>(TProxyObject& Owner)>;

// Registers an interface that can cross (once per process; again replaces).
void RegisterInterface(const IID& Iid, TMakePart Proxy, TStub Stub);
const TStub* StubOf(const IID& Iid);
const TMakePart* ProxyOf(const IID& Iid);
// Every registered interface, for the list a reference carries of what its object answers.
std::vector<IID> RegisteredInterfaces();

} // namespace Ipc
