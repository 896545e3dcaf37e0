// An interface of three methods and its proxy, for the checks that a method list that leaves
// a method out does not compile. LISTA names the list the proxy sends through; each source
// of this folder gives one.
#pragma once

#include "platform/ipc/Metodos.h"

struct IExemplo : IUnknown {
    static constexpr IID IID_{0x6A0E7C11, 0x2B4D, 0x4F10, {0x9A, 0x31, 0x5C, 0x72, 0x0E, 0x11, 0x83, 0x24}};
    virtual HRESULT Um(std::uint32_t Valor) = 0;
    virtual HRESULT Dois() = 0;
    virtual HRESULT Tres(std::uint32_t* Valor) = 0;
};

namespace Exemplo {
using namespace Ipc::Metodos;
using Um = TMetodo<1, &IExemplo::Um, In<std::uint32_t>>;
using Dois = TMetodo<2, &IExemplo::Dois>;
using Tres = TMetodo<3, &IExemplo::Tres, Out<std::uint32_t>>;
} // namespace Exemplo

template <class Lista>
class TProxyExemplo : public Ipc::Metodos::TParte<Lista> {
public:
    using Ipc::Metodos::TParte<Lista>::TParte;
    HRESULT Um(std::uint32_t Valor) override { return this->template Chama<Exemplo::Um>(Valor); }
    HRESULT Dois() override { return this->template Chama<Exemplo::Dois>(); }
    HRESULT Tres(std::uint32_t* Valor) override { return this->template Chama<Exemplo::Tres>(Valor); }
};

// What the registration makes of them: the proxy's members and the stub.
template <class Lista>
void Usa(Ipc::TProxyObject& Objeto) {
    TProxyExemplo<Lista> Parte(Objeto);
    [[maybe_unused]] auto* Stub = &Lista::Stub;
    Parte.Um(1);
}
