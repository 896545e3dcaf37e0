/*
 * Carries IControleTeste calls between processes. On the calling side, TProxyControle numbers each
 * method from 1 to 6 and writes its arguments into the call. On the serving side, StubControle
 * reads the arguments back in the same order, calls the real object and writes the HRESULT
 * followed by any outputs. Both sides must agree on the method numbers and on the order of every
 * Put and Get, or arguments land in the wrong parameters. RegistraControleTeste binds the proxy
 * factory and the stub to the interface's IID.
 */
#include "tests/opcserver/remote/ajudante/ControleTeste.h"

#include "platform/ipc/ProxiesCom.h"

using namespace Ipc;

namespace {

class TProxyControle : public TPart<IControleTeste> {
public:
    using TPart::TPart;
    HRESULT Tic(double Agora) override {
        auto C = Call(1);
        C.In.Put(Agora);
        return C.Invoke();
    }
    HRESULT Opcao(DWORD Qual, BOOL Valor) override {
        auto C = Call(2);
        C.In.Put(Qual);
        C.In.Put(Valor);
        return C.Invoke();
    }
    HRESULT DefineValor(std::int32_t Linha, const VARIANT* Valor, BOOL Leitura) override {
        auto C = Call(3);
        C.In.Put(Linha);
        PutVariant(C.In, *Valor);
        C.In.Put(Leitura);
        return C.Invoke();
    }
    HRESULT Escrita(DWORD Indice, std::int32_t* Linha, LPWSTR* Texto) override {
        auto C = Call(4);
        C.In.Put(Indice);
        // The reader takes the outputs in the stub's order, the row first and then the text, and
        // GetWStrTaskMem returns the text in task memory that the caller must free.
        return C.Invoke([&](TReader& L) {
            *Linha = L.Get<std::int32_t>();
            *Texto = GetWStrTaskMem(L);
        });
    }
    HRESULT Estado(std::int32_t* M, std::int32_t* S, std::int32_t* Cl, std::int32_t* G) override {
        return Call(5).Invoke([&](TReader& L) {
            *M = L.Get<std::int32_t>();
            *S = L.Get<std::int32_t>();
            *Cl = L.Get<std::int32_t>();
            *G = L.Get<std::int32_t>();
        });
    }
    HRESULT Tique(BOOL Fixa, DWORD Inicio, DWORD Passo) override {
        auto C = Call(6);
        C.In.Put(Fixa);
        C.In.Put(Inicio);
        C.In.Put(Passo);
        return C.Invoke();
    }
};

void StubControle(IUnknown* Obj, std::uint16_t M, TReader& In, TWriter& Out) {
    auto* C = static_cast<IControleTeste*>(Obj);
    switch (M) {
    case 1:
        Out.Put(C->Tic(In.Get<double>()));
        return;
    case 2: {
        const auto Q = In.Get<DWORD>();
        Out.Put(C->Opcao(Q, In.Get<BOOL>()));
        return;
    }
    case 3: {
        const auto Linha = In.Get<std::int32_t>();
        TOleVariant V;
        GetVariant(In, V.Raw());
        Out.Put(C->DefineValor(Linha, &V.Raw(), In.Get<BOOL>()));
        return;
    }
    case 4: {
        std::int32_t Linha = 0;
        LPWSTR Texto = nullptr;
        Out.Put(C->Escrita(In.Get<DWORD>(), &Linha, &Texto));
        Out.Put(Linha);
        Out.PutWStr(Texto);
        CoTaskMemFree(Texto);
        return;
    }
    case 5: {
        std::int32_t V[4] = {};
        Out.Put(C->Estado(&V[0], &V[1], &V[2], &V[3]));
        for (const auto X : V)
            Out.Put(X);
        return;
    }
    case 6: {
        const auto F = In.Get<BOOL>();
        const auto I = In.Get<DWORD>();
        Out.Put(C->Tique(F, I, In.Get<DWORD>()));
        return;
    }
    default:
        // An unknown method number gets E_NOTIMPL and no outputs, so a proxy with a newer method
        // number fails cleanly.
        Out.Put(E_NOTIMPL);
    }
}

} // namespace

void RegistraControleTeste() {
    RegisterInterface(IControleTeste::IID_, [](TProxyObject& D) { return std::make_unique<TProxyControle>(D); },
                      StubControle);
}
