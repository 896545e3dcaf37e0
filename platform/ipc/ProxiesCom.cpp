#include "platform/ipc/ProxiesCom.h"

#include <mutex>

namespace Ipc {

namespace {

// Next, Skip, Reset and Clone of an enumerator whose entries are T; Codec says how an entry
// goes across (Put writes one entry and lets go of it, Get reads one into the caller's).
template <class IEnum, class T, class Codec>
class TProxyEnum : public TParte<IEnum> {
public:
    using TParte<IEnum>::TParte;
    HRESULT Next(std::uint32_t Celt, T* Rgelt, std::uint32_t* Fetched) override {
        auto C = this->Chamada(1);
        C.In.Put(Celt);
        PutQuer(C.In, Rgelt);
        PutQuer(C.In, Fetched);
        return C.Invoca([&](TLeitor& R) {
            const std::uint32_t N = R.GetContagem(1);
            if (N > Celt || (N && !Rgelt))
                throw EQuadroInvalido("more entries than asked for");
            for (std::uint32_t I = 0; I < N; ++I)
                Codec::Get(R, Rgelt[I]);
            if (GetQuer(R)) {
                const auto F = R.Get<std::uint32_t>();
                if (Fetched)
                    *Fetched = F;
            }
        });
    }
    HRESULT Skip(std::uint32_t Celt) override {
        auto C = this->Chamada(2);
        C.In.Put(Celt);
        return C.Invoca();
    }
    HRESULT Reset() override { return this->Chamada(3).Invoca(); }
    HRESULT Clone(IEnum** Enum) override {
        auto C = this->Chamada(4);
        PutQuer(C.In, Enum);
        return C.Invoca([&](TLeitor& R) { GetInterfaceOut(R, Enum); });
    }
};

template <class IEnum, class T, class Codec>
void StubEnum(IUnknown* Obj, std::uint16_t Metodo, TLeitor& In, TEscritor& Out) {
    auto* E = static_cast<IEnum*>(Obj);
    switch (Metodo) {
    case 1: {
        const auto Celt = In.Get<std::uint32_t>();
        const bool QuerLista = GetQuer(In), QuerFetched = GetQuer(In);
        if (Celt > MaxNext) {
            Out.Put(E_OUTOFMEMORY);
            Out.Put<std::uint32_t>(0);
            Out.Put<std::uint8_t>(0);
            return;
        }
        std::vector<T> Lista(QuerLista ? Celt : 0);
        std::uint32_t Fetched = 0;
        const HRESULT Hr = E->Next(Celt, QuerLista ? Lista.data() : nullptr, QuerFetched ? &Fetched : nullptr);
        const std::uint32_t N = QuerLista && SUCCEEDED(Hr) ? std::min(Fetched, Celt) : 0;
        Out.Put(Hr);
        Out.Put(N);
        for (std::uint32_t I = 0; I < N; ++I)
            Codec::Put(Out, Lista[I]);
        Out.Put<std::uint8_t>(QuerFetched);
        if (QuerFetched)
            Out.Put(Fetched);
        return;
    }
    case 2:
        Out.Put(E->Skip(In.Get<std::uint32_t>()));
        return;
    case 3:
        Out.Put(E->Reset());
        return;
    case 4: {
        const bool Quer = GetQuer(In);
        IEnum* Clone = nullptr;
        Out.Put(E->Clone(Quer ? &Clone : nullptr));
        PutInterfaceOut(Out, Clone);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

struct CodecTexto {
    static void Put(TEscritor& E, LPWSTR& S) {
        E.PutWStr(S);
        CoTaskMemFree(S);
    }
    static void Get(TLeitor& L, LPWSTR& S) { S = GetWStrTaskMem(L); }
};

template <class I>
struct CodecInterface {
    static void Put(TEscritor& E, I*& P) { PutInterfaceOut(E, P); }
    static void Get(TLeitor& L, I*& P) { P = static_cast<I*>(GetInterface(L, I::IID_)); }
};

struct CodecConexao {
    static void Put(TEscritor& E, CONNECTDATA& C) {
        E.Put(C.dwCookie);
        PutInterfaceOut(E, C.pUnk);
    }
    static void Get(TLeitor& L, CONNECTDATA& C) {
        C.dwCookie = L.Get<std::uint32_t>();
        C.pUnk = GetInterface(L, IUnknown::IID_);
    }
};

class TProxyContainer : public TParte<IConnectionPointContainer> {
public:
    using TParte::TParte;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** Enum) override {
        auto C = Chamada(1);
        PutQuer(C.In, Enum);
        return C.Invoca([&](TLeitor& R) { GetInterfaceOut(R, Enum); });
    }
    HRESULT FindConnectionPoint(REFIID Iid, IConnectionPoint** Point) override {
        auto C = Chamada(2);
        C.In.PutGuid(Iid);
        PutQuer(C.In, Point);
        return C.Invoca([&](TLeitor& R) { GetInterfaceOut(R, Point); });
    }
};

void StubContainer(IUnknown* Obj, std::uint16_t Metodo, TLeitor& In, TEscritor& Out) {
    auto* P = static_cast<IConnectionPointContainer*>(Obj);
    if (Metodo == 1) {
        const bool Quer = GetQuer(In);
        IEnumConnectionPoints* E = nullptr;
        Out.Put(P->EnumConnectionPoints(Quer ? &E : nullptr));
        PutInterfaceOut(Out, E);
    } else if (Metodo == 2) {
        const IID Iid = In.GetGuid();
        const bool Quer = GetQuer(In);
        IConnectionPoint* Ponto = nullptr;
        Out.Put(P->FindConnectionPoint(Iid, Quer ? &Ponto : nullptr));
        PutInterfaceOut(Out, Ponto);
    } else {
        Out.Put(E_NOTIMPL);
    }
}

class TProxyPonto : public TParte<IConnectionPoint> {
public:
    using TParte::TParte;
    HRESULT GetConnectionInterface(IID* Iid) override {
        auto C = Chamada(1);
        PutQuer(C.In, Iid);
        return C.Invoca([&](TLeitor& R) {
            const IID I = R.GetGuid();
            if (Iid)
                *Iid = I;
        });
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** Container) override {
        auto C = Chamada(2);
        PutQuer(C.In, Container);
        return C.Invoca([&](TLeitor& R) { GetInterfaceOut(R, Container); });
    }
    HRESULT Advise(IUnknown* Sink, std::uint32_t* Cookie) override {
        auto C = Chamada(3);
        PutInterface(C.In, Sink);
        PutQuer(C.In, Cookie);
        return C.Invoca([&](TLeitor& R) {
            const auto K = R.Get<std::uint32_t>();
            if (Cookie)
                *Cookie = K;
        });
    }
    HRESULT Unadvise(std::uint32_t Cookie) override {
        auto C = Chamada(4);
        C.In.Put(Cookie);
        return C.Invoca();
    }
    HRESULT EnumConnections(IEnumConnections** Enum) override {
        auto C = Chamada(5);
        PutQuer(C.In, Enum);
        return C.Invoca([&](TLeitor& R) { GetInterfaceOut(R, Enum); });
    }
};

void StubPonto(IUnknown* Obj, std::uint16_t Metodo, TLeitor& In, TEscritor& Out) {
    auto* P = static_cast<IConnectionPoint*>(Obj);
    switch (Metodo) {
    case 1: {
        const bool Quer = GetQuer(In);
        IID Iid{};
        Out.Put(P->GetConnectionInterface(Quer ? &Iid : nullptr));
        Out.PutGuid(Iid);
        return;
    }
    case 2: {
        const bool Quer = GetQuer(In);
        IConnectionPointContainer* C = nullptr;
        Out.Put(P->GetConnectionPointContainer(Quer ? &C : nullptr));
        PutInterfaceOut(Out, C);
        return;
    }
    case 3: {
        TComPtr<IUnknown> Sink = TComPtr<IUnknown>::Attach(GetInterface(In, IUnknown::IID_));
        const bool Quer = GetQuer(In);
        std::uint32_t Cookie = 0;
        Out.Put(P->Advise(Sink.Get(), Quer ? &Cookie : nullptr));
        Out.Put(Cookie);
        return;
    }
    case 4:
        Out.Put(P->Unadvise(In.Get<std::uint32_t>()));
        return;
    case 5: {
        const bool Quer = GetQuer(In);
        IEnumConnections* E = nullptr;
        Out.Put(P->EnumConnections(Quer ? &E : nullptr));
        PutInterfaceOut(Out, E);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

template <class I, class Parte>
void Registra(TStub Stub) {
    RegistraInterface(I::IID_, [](TProxyObjeto& D) { return std::make_unique<Parte>(D); }, std::move(Stub));
}

} // namespace

void RegistraInterfacesCom() {
    static std::once_flag Uma;
    std::call_once(Uma, [] {
        using EnumS = TProxyEnum<IEnumString, LPWSTR, CodecTexto>;
        using EnumU = TProxyEnum<IEnumUnknown, IUnknown*, CodecInterface<IUnknown>>;
        using EnumC = TProxyEnum<IEnumConnections, CONNECTDATA, CodecConexao>;
        using EnumP = TProxyEnum<IEnumConnectionPoints, IConnectionPoint*, CodecInterface<IConnectionPoint>>;
        Registra<IEnumString, EnumS>(StubEnum<IEnumString, LPWSTR, CodecTexto>);
        Registra<IEnumUnknown, EnumU>(StubEnum<IEnumUnknown, IUnknown*, CodecInterface<IUnknown>>);
        Registra<IEnumConnections, EnumC>(StubEnum<IEnumConnections, CONNECTDATA, CodecConexao>);
        Registra<IEnumConnectionPoints, EnumP>(
            StubEnum<IEnumConnectionPoints, IConnectionPoint*, CodecInterface<IConnectionPoint>>);
        Registra<IConnectionPointContainer, TProxyContainer>(StubContainer);
        Registra<IConnectionPoint, TProxyPonto>(StubPonto);
    });
}

} // namespace Ipc
