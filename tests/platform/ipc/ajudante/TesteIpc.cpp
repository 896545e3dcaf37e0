/*
 * Implements the test object, a proxy that packs each ITeste call into a numbered message, and a
 * stub that unpacks it on the server and calls the real object, plus the same pair for the sink;
 * RegistraTeste ties them to the transport and registers the class's factory. A call starts in a
 * TProxyTeste method, which writes its arguments after Call(n). StubTeste reads them in that same
 * order, calls TObjetoTeste, and writes the HRESULT and then every output. The proxy's Invoke
 * lambda reads the outputs back in that order, so a change to one side's Put/Get sequence must be
 * made on the other side too.
 */
#include "tests/platform/ipc/ajudante/TesteIpc.h"

#include "platform/com/ClassFactory.h"
#include "platform/ipc/ProxiesCom.h"

using namespace Ipc;

// Each constructor raises this count and each destructor lowers it, so a test can tell when every
// object has been released.
int TObjetoTeste::Vivos = 0;

// A null B means a default of 1000 and S_FALSE: A=5 with B null gives R=1005, while A=5 with B=3
// gives 8 and S_OK.
HRESULT TObjetoTeste::Soma(std::int32_t A, const std::int32_t* B, std::int32_t* R) {
    if (!R)
        return E_INVALIDARG;
    *R = A + (B ? *B : 1000);
    return B ? S_OK : S_FALSE;
}

// The string comes back as a task-memory copy that the caller frees; a null S gives a null copy
// and S_FALSE, and the VARIANT is copied only when both V and VOut are given.
HRESULT TObjetoTeste::Eco(LPCWSTR S, const VARIANT* V, LPWSTR* SOut, VARIANT* VOut) {
    if (SOut)
        *SOut = S ? TaskMemWideCopy(S) : nullptr;
    if (VOut && V)
        VariantCopy(VOut, V);
    return S ? S_OK : S_FALSE;
}

HRESULT TObjetoTeste::Guarda(ISinkTeste* S) {
    // Assigning over Sink drops the sink held before; a null S just lets it go.
    Sink = TComPtr<ISinkTeste>(S);
    return S_OK;
}

// The BOOL is not read here; a call is droppable because TProxySink passes nonempty text, so
// Tamanho 0 sends calls that cannot be dropped, and a negative Tamanho is clamped to 0. The
// results of Evento are ignored, and without a sink the call fails with E_FAIL.
HRESULT TObjetoTeste::Dispara(std::int32_t N, BOOL, std::int32_t Tamanho) {
    if (!Sink)
        return E_FAIL;
    const std::u16string Texto(static_cast<std::size_t>(std::max(Tamanho, 0)), u'x');
    for (std::int32_t I = 0; I < N; ++I)
        Sink->Evento(I, Texto.c_str());
    return S_OK;
}

HRESULT TObjetoTeste::Referencias(std::uint32_t* R) {
    *R = RefCount();
    return S_OK;
}

// Detach hands the new object's reference to the caller, who must release it.
HRESULT TObjetoTeste::Outro(ITeste** Novo) {
    if (!Novo)
        return E_INVALIDARG;
    *Novo = MakeCom<TObjetoTeste>().Detach();
    return S_OK;
}

namespace {

// Method numbers 1 to 6 match StubTeste's cases.
class TProxyTeste : public TPart<ITeste> {
public:
    using TPart::TPart;
    HRESULT Soma(std::int32_t A, const std::int32_t* B, std::int32_t* R) override {
        auto C = Call(1);
        C.In.Put(A);
        PutOpt(C.In, B);
        // This flag tells the stub whether the caller wants R; without it the stub passes null and
        // Soma answers E_INVALIDARG.
        PutWanted(C.In, R);
        return C.Invoke([&](TReader& L) {
            // The stub always writes R (0 when not wanted), so it is read every time to keep the
            // reader in step.
            const auto V = L.Get<std::int32_t>();
            if (R)
                *R = V;
        });
    }
    HRESULT Eco(LPCWSTR S, const VARIANT* V, LPWSTR* SOut, VARIANT* VOut) override {
        auto C = Call(2);
        C.In.PutWStr(S);
        // A one-byte presence flag, which the stub reads with GetWanted.
        C.In.Put<std::uint8_t>(V ? 1 : 0);
        if (V)
            PutVariant(C.In, *V);
        PutWanted(C.In, SOut);
        PutWanted(C.In, VOut);
        return C.Invoke([&](TReader& L) {
            // The stub always sends both outputs, so each is read, and it is freed when the caller
            // did not ask for it.
            LPWSTR T = GetWStrTaskMem(L);
            if (SOut)
                *SOut = T;
            else
                CoTaskMemFree(T);
            VARIANT X;
            GetVariant(L, X);
            if (VOut)
                *VOut = X;
            else
                VariantClear(&X);
        });
    }
    HRESULT Guarda(ISinkTeste* Sink) override {
        auto C = Call(3);
        PutInterface(C.In, Sink);
        return C.Invoke();
    }
    HRESULT Dispara(std::int32_t N, BOOL D, std::int32_t T) override {
        auto C = Call(4);
        C.In.Put(N);
        C.In.Put(D);
        C.In.Put(T);
        return C.Invoke();
    }
    HRESULT Referencias(std::uint32_t* R) override {
        auto C = Call(5);
        return C.Invoke([&](TReader& L) { *R = L.Get<std::uint32_t>(); });
    }
    HRESULT Outro(ITeste** Novo) override {
        auto C = Call(6);
        PutWanted(C.In, Novo);
        // Without the wanted flag the stub passes null, and Outro answers E_INVALIDARG.
        return InvokeInterfaceOut(C, Novo);
    }
};

// Reads arguments in the proxy's order and writes the HRESULT first, then the outputs, even when
// the call failed, so every reply has a fixed layout.
void StubTeste(IUnknown* Obj, std::uint16_t Metodo, TReader& In, TWriter& Out) {
    auto* T = static_cast<ITeste*>(Obj);
    switch (Metodo) {
    case 1: {
        const auto A = In.Get<std::int32_t>();
        std::int32_t B;
        const std::int32_t* PB = GetOpt(In, B);
        const bool QuerR = GetWanted(In);
        std::int32_t R = 0;
        Out.Put(T->Soma(A, PB, QuerR ? &R : nullptr));
        Out.Put(R);
        return;
    }
    case 2: {
        std::u16string S;
        // The return value tells a null string apart from an empty one.
        const bool TemS = In.GetWStr(S);
        TOleVariant V;
        const bool TemV = GetWanted(In);
        if (TemV)
            GetVariant(In, V.Raw());
        const bool QuerS = GetWanted(In), QuerV = GetWanted(In);
        LPWSTR SOut = nullptr;
        TOleVariant VOut;
        Out.Put(T->Eco(TemS ? S.c_str() : nullptr, TemV ? &V.Raw() : nullptr, QuerS ? &SOut : nullptr,
                       QuerV ? &VOut.Raw() : nullptr));
        Out.PutWStr(SOut);
        // The string is freed once it is in the reply; a null SOut is fine for CoTaskMemFree.
        CoTaskMemFree(SOut);
        PutVariant(Out, VOut.Raw());
        return;
    }
    case 3: {
        // Attach takes over the reference that GetInterface gives, so S releases it at the end of
        // the case while Guarda keeps its own.
        TComPtr<ISinkTeste> S = TComPtr<ISinkTeste>::Attach(static_cast<ISinkTeste*>(GetInterface(In, ISinkTeste::IID_)));
        Out.Put(T->Guarda(S.Get()));
        return;
    }
    case 4: {
        const auto N = In.Get<std::int32_t>();
        const auto D = In.Get<BOOL>();
        const auto Tam = In.Get<std::int32_t>();
        Out.Put(T->Dispara(N, D, Tam));
        return;
    }
    case 5: {
        std::uint32_t R = 0;
        Out.Put(T->Referencias(&R));
        Out.Put(R);
        return;
    }
    case 6: {
        const bool Quer = GetWanted(In);
        ITeste* N = nullptr;
        Out.Put(T->Outro(Quer ? &N : nullptr));
        PutInterfaceOut(Out, N);
        return;
    }
    default:
        // An unknown method number answers E_NOTIMPL without reading any argument.
        Out.Put(E_NOTIMPL);
    }
}

// Droppable when the text is long: the tests' stand-in for a data change.
class TProxySink : public TPart<ISinkTeste> {
public:
    using TPart::TPart;
    HRESULT Evento(std::int32_t N, LPCWSTR Texto) override {
        auto C = Call(1);
        C.In.Put(N);
        C.In.PutWStr(Texto);
        // Only a call with nonempty text is marked droppable.
        return C.Notify(WideLen(Texto) > 0);
    }
};

void StubSink(IUnknown* Obj, std::uint16_t Metodo, TReader& In, TWriter& Out) {
    if (Metodo != 1) {
        Out.Put(E_NOTIMPL);
        return;
    }
    const auto N = In.Get<std::int32_t>();
    std::u16string S;
    In.GetWStr(S);
    Out.Put(static_cast<ISinkTeste*>(Obj)->Evento(N, S.c_str()));
}

} // namespace

void RegistraTeste() {
    RegisterInterface(ITeste::IID_, [](TProxyObject& D) { return std::make_unique<TProxyTeste>(D); }, StubTeste);
    RegisterInterface(ISinkTeste::IID_, [](TProxyObject& D) { return std::make_unique<TProxySink>(D); }, StubSink);
    // The static factory is made and registered once per process, although the interfaces are
    // registered again on each call.
    static TComPtr<IClassFactory> Fabrica;
    if (!Fabrica) {
        Fabrica = TComPtr<IClassFactory>(new TComObjectFactory(CLSID_Teste, "Teste", [](TComPtr<IUnknown>& O) {
            O = TComPtr<IUnknown>(MakeCom<TObjetoTeste>()->Unknown());
            return S_OK;
        }));
        CoRegisterClassObject(CLSID_Teste, Fabrica.Get());
    }
}
