// An interface of three methods and its proxy, for the checks that a method list that leaves
// a method out does not compile. Each source of this folder instantiates Usa with one list.
// The methods take no arguments: the argument kinds are the interfaces' own, and the list's
// checks do not look at them.
#pragma once

#include "platform/ipc/Metodos.h"

struct IExemplo : IUnknown {
    static constexpr IID IID_{0x6A0E7C11, 0x2B4D, 0x4F10, {0x9A, 0x31, 0x5C, 0x72, 0x0E, 0x11, 0x83, 0x24}};
    virtual HRESULT Um() = 0;
    virtual HRESULT Dois() = 0;
    virtual HRESULT Tres() = 0;
};

namespace Exemplo {
using namespace Ipc::Metodos;
using Um = TMetodo<1, &IExemplo::Um>;
using Dois = TMetodo<2, &IExemplo::Dois>;
using Tres = TMetodo<3, &IExemplo::Tres>;
} // namespace Exemplo

template <class Lista>
class TProxyExemplo : public Ipc::Metodos::TParte<Lista> {
public:
    using Ipc::Metodos::TParte<Lista>::TParte;
    HRESULT Um() override { return this->template Chama<Exemplo::Um>(); }
    HRESULT Dois() override { return this->template Chama<Exemplo::Dois>(); }
    HRESULT Tres() override { return this->template Chama<Exemplo::Tres>(); }
};

// What the registration makes of them: the proxy's members and the stub.
template <class Lista>
void Usa(Ipc::TProxyObject& Objeto) {
    TProxyExemplo<Lista> Parte(Objeto);
    [[maybe_unused]] auto* Stub = &Lista::Stub;
    Parte.Um();
}
