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
template <class I>
void GetInterfaceOut(TReader& L, I** Out) {
    IUnknown* P = GetInterface(L, I::IID_);
    if (Out)
        *Out = static_cast<I*>(P);
    else if (P)
        P->Release();
}

} // namespace Ipc
