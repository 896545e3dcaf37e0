// The proxies and stubs of COM's own interfaces that cross: the enumerators of strings,
// objects, connections and connection points, and the connection points themselves.
// Helpers for the enumerators of other interfaces' proxies are here too.
#pragma once

#include "platform/com/ConnectionPoints.h"
#include "platform/com/Enumerators.h"
#include "platform/ipc/Proxy.h"

namespace Ipc {

// Registers them (once; every connection does it).
void RegisterComInterfaces();

// The most entries one call of an enumerator's Next may ask for across processes.
constexpr std::uint32_t MaxNext = 1u << 16;

// An output interface pointer: written when the caller asked for it.
template <class I>
void PutInterfaceOut(TWriter& E, I* P) {
    PutInterface(E, P);
    if (P)
        P->Release();
}
// An output interface pointer read from a reply: held (one reference) until the whole reply
// has been read, then the caller's (TProxyCall::Invoke's Deliver); released otherwise.
template <class I>
class TInterfaceOut {
public:
    TInterfaceOut() = default;
    TInterfaceOut(const TInterfaceOut&) = delete;
    TInterfaceOut& operator=(const TInterfaceOut&) = delete;
    ~TInterfaceOut() {
        if (FP)
            FP->Release();
    }
    void Get(TReader& L) { FP = GetInterface(L, I::IID_); }
    void Deliver(I** Out) {
        if (Out) {
            *Out = static_cast<I*>(FP);
            FP = nullptr;
        }
    }

private:
    IUnknown* FP = nullptr;
};

// An output interface pointer through one call whose reply holds only it: null until a whole
// reply delivers it.
template <class I>
HRESULT InvokeInterfaceOut(TProxyCall& C, I** Out) {
    if (Out)
        *Out = nullptr;
    TInterfaceOut<I> R;
    return C.Invoke([&](TReader& L) { R.Get(L); }, [&] { R.Deliver(Out); });
}

} // namespace Ipc
