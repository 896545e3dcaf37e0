#include "platform/ipc/ProxiesCom.h"

#include "platform/ipc/Metodos.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Ipc {

namespace {

// The methods of COM's own interfaces, each described once (Metodos.h) on the kinds below:
// the stubs are the interfaces' lists, and each proxy member sends its description's call.
using namespace Metodos;

// ---- COM's own argument kinds ---------------------------------------------------------

// An interface pointer handed in (a sink to advise): the stub holds its reference while the
// call runs.
template <class I>
struct InInterface : TEntrada {
    using Param = I*;
    template <class Args>
    static void Envia(TWriter& E, I* Valor, const Args&) {
        PutInterface(E, Valor);
    }
    struct Local : TLocalEntrada {
        TComPtr<IUnknown> U;
        template <class Locais>
        void Le(TReader& L, const Locais&) {
            U = TComPtr<IUnknown>::Attach(GetInterface(L, I::IID_));
        }
        I* Arg() const { return static_cast<I*>(U.Get()); }
    };
};

// One scalar in the reply only when the caller wants it (a flag, then the value).
template <class T>
struct OutSeQuer : TSaida<T*> {
    struct Recebido : TRecebidoEscalar<T> {
        template <class Args>
        void Le(TReader& L, const Args&) {
            if (GetWanted(L))
                this->V = L.template Get<T>();
        }
    };
    struct Local : TLocalSaida {
        T V{};
        T* Arg() { return Quer ? &V : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            E.Put<std::uint8_t>(Quer);
            if (Quer)
                E.Put(V);
        }
        std::uint32_t Valor() const { return static_cast<std::uint32_t>(V); }
    };
};

// An interface pointer of I's own identifier: held until the whole reply has been read.
template <class I>
struct OutIface : TSaida<I**> {
    struct Recebido {
        TInterfaceOut<I> U;
        template <class Args>
        void Le(TReader& L, const Args&) {
            U.Get(L);
        }
        void Entrega(I** Valor) { U.Deliver(Valor); }
    };
    struct Local : TLocalSaida {
        I* U = nullptr;
        I** Arg() { return Quer ? &U : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            PutInterfaceOut(E, U);
        }
    };
};

// The entries an enumerator's Next fetched into the caller's array of as many entries as
// argument Pedidas asks (the array is the argument right after it, as in Next(Celt, Rgelt,
// Fetched)): as many as argument Contagem (the count fetched) says, never more
// than asked; none when the caller did not ask for the count. Codec::Put writes one entry and
// lets go of it, Codec::Get reads one, Codec::Free lets go of one Get made. The proxy reads
// the entries aside and puts them in the caller's array only once the whole reply has been
// read (a reply bad at entry k lets go of the entries before it; the array is left as it
// was). The stub makes no storage for a request the call refuses (more than Max).
template <class T, class Codec, std::size_t Pedidas, std::size_t Contagem, std::uint32_t Max>
struct OutEntradas : TSaida<T*> {
    static void Anula(T*) {}
    struct Recebido {
        std::vector<T> V;
        Recebido() = default;
        Recebido(const Recebido&) = delete;
        Recebido& operator=(const Recebido&) = delete;
        ~Recebido() {
            for (T& E : V)
                Codec::Free(E);
        }
        template <class Args>
        void Le(TReader& L, const Args& A) {
            const std::uint32_t N = L.GetCount(1);
            if (N > static_cast<std::uint32_t>(std::get<Pedidas>(A)) || (N && !std::get<Pedidas + 1>(A)))
                throw EInvalidFrame("more entries than asked for");
            V.reserve(N);
            for (std::uint32_t I = 0; I < N; ++I)
                Codec::Get(L, V.emplace_back());
        }
        void Entrega(T* Valor) {
            std::copy(V.begin(), V.end(), Valor);
            V.clear();
        }
    };
    struct Local : TLocalSaida {
        std::vector<T> V;
        template <class Locais>
        void Le(TReader& L, const Locais& Ls) {
            TLocalSaida::Le(L, Ls);
            const std::uint32_t Pedido = std::get<Pedidas>(Ls).Valor();
            if (Quer && Pedido <= Max)
                V.resize(Pedido ? Pedido : 1);
        }
        T* Arg() { return Quer && !V.empty() ? V.data() : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais& Ls) {
            std::uint32_t N = Quer ? std::min(std::get<Contagem>(Ls).Valor(), std::get<Pedidas>(Ls).Valor()) : 0;
            N = std::min(N, static_cast<std::uint32_t>(V.size()));
            E.Put(N);
            for (std::uint32_t I = 0; I < N; ++I)
                Codec::Put(E, V[I]);
        }
    };
};

// ---- enumerators --------------------------------------------------------------------------

// Next, Skip, Reset and Clone of an enumerator whose entries are T.
template <class IEnum, class T, class Codec>
struct TEnumerador {
    using Next = TMetodo<1, &IEnum::Next, InAte<MaxNext>, OutEntradas<T, Codec, 0, 2, MaxNext>,
                         OutSeQuer<std::uint32_t>>;
    using Skip = TMetodo<2, &IEnum::Skip, In<std::uint32_t>>;
    using Reset = TMetodo<3, &IEnum::Reset>;
    using Clone = TMetodo<4, &IEnum::Clone, OutIface<IEnum>>;
    using Interface = TInterface<IEnum, Next, Skip, Reset, Clone>;
};

template <class IEnum, class T, class Codec>
class TProxyEnum : public TParte<typename TEnumerador<IEnum, T, Codec>::Interface> {
    using M = TEnumerador<IEnum, T, Codec>;

public:
    using TParte<typename M::Interface>::TParte;
    HRESULT Next(std::uint32_t Celt, T* Rgelt, std::uint32_t* Fetched) override {
        return this->template Chama<typename M::Next>(Celt, Rgelt, Fetched);
    }
    HRESULT Skip(std::uint32_t Celt) override { return this->template Chama<typename M::Skip>(Celt); }
    HRESULT Reset() override { return this->template Chama<typename M::Reset>(); }
    HRESULT Clone(IEnum** Enum) override { return this->template Chama<typename M::Clone>(Enum); }
};

// Free lets go of an entry Get made (one whose Get failed part-way holds nothing).
struct TextCodec {
    static void Put(TWriter& E, LPWSTR& S) {
        E.PutWStr(S);
        CoTaskMemFree(S);
    }
    static void Get(TReader& L, LPWSTR& S) { S = GetWStrTaskMem(L); }
    static void Free(LPWSTR& S) { CoTaskMemFree(S); }
};

template <class I>
struct InterfaceCodec {
    static void Put(TWriter& E, I*& P) { PutInterfaceOut(E, P); }
    static void Get(TReader& L, I*& P) { P = static_cast<I*>(GetInterface(L, I::IID_)); }
    static void Free(I*& P) {
        if (P)
            P->Release();
    }
};

struct ConnectionCodec {
    static void Put(TWriter& E, CONNECTDATA& C) {
        E.Put(C.dwCookie);
        PutInterfaceOut(E, C.pUnk);
    }
    static void Get(TReader& L, CONNECTDATA& C) {
        C.dwCookie = L.Get<std::uint32_t>();
        C.pUnk = GetInterface(L, IUnknown::IID_);
    }
    static void Free(CONNECTDATA& C) {
        if (C.pUnk)
            C.pUnk->Release();
    }
};

// ---- connection points -------------------------------------------------------------------

namespace Container {
using EnumConnectionPoints =
    TMetodo<1, &IConnectionPointContainer::EnumConnectionPoints, OutIface<IEnumConnectionPoints>>;
using FindConnectionPoint =
    TMetodo<2, &IConnectionPointContainer::FindConnectionPoint, InGuid, OutIface<IConnectionPoint>>;
using Interface = TInterface<IConnectionPointContainer, EnumConnectionPoints, FindConnectionPoint>;
} // namespace Container

class TProxyContainer : public TParte<Container::Interface> {
public:
    using TParte::TParte;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** Enum) override {
        return Chama<Container::EnumConnectionPoints>(Enum);
    }
    HRESULT FindConnectionPoint(REFIID Iid, IConnectionPoint** Point) override {
        return Chama<Container::FindConnectionPoint>(Iid, Point);
    }
};

namespace Ponto {
using GetConnectionInterface = TMetodo<1, &IConnectionPoint::GetConnectionInterface, OutGuid>;
using GetConnectionPointContainer =
    TMetodo<2, &IConnectionPoint::GetConnectionPointContainer, OutIface<IConnectionPointContainer>>;
using Advise = TMetodo<3, &IConnectionPoint::Advise, InInterface<IUnknown>, Out<std::uint32_t>>;
using Unadvise = TMetodo<4, &IConnectionPoint::Unadvise, In<std::uint32_t>>;
using EnumConnections = TMetodo<5, &IConnectionPoint::EnumConnections, OutIface<IEnumConnections>>;
using Interface =
    TInterface<IConnectionPoint, GetConnectionInterface, GetConnectionPointContainer, Advise, Unadvise, EnumConnections>;
} // namespace Ponto

class TProxyPoint : public TParte<Ponto::Interface> {
public:
    using TParte::TParte;
    HRESULT GetConnectionInterface(IID* Iid) override { return Chama<Ponto::GetConnectionInterface>(Iid); }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** Container) override {
        return Chama<Ponto::GetConnectionPointContainer>(Container);
    }
    HRESULT Advise(IUnknown* Sink, std::uint32_t* Cookie) override { return Chama<Ponto::Advise>(Sink, Cookie); }
    HRESULT Unadvise(std::uint32_t Cookie) override { return Chama<Ponto::Unadvise>(Cookie); }
    HRESULT EnumConnections(IEnumConnections** Enum) override { return Chama<Ponto::EnumConnections>(Enum); }
};

template <class I, class Part>
void Register(TStub Stub) {
    RegisterInterface(
        I::IID_, [](TProxyObject& D) { return std::make_unique<Part>(D); }, std::move(Stub));
}

} // namespace

void RegisterComInterfaces() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        using EnumS = TEnumerador<IEnumString, LPWSTR, TextCodec>;
        using EnumU = TEnumerador<IEnumUnknown, IUnknown*, InterfaceCodec<IUnknown>>;
        using EnumC = TEnumerador<IEnumConnections, CONNECTDATA, ConnectionCodec>;
        using EnumP = TEnumerador<IEnumConnectionPoints, IConnectionPoint*, InterfaceCodec<IConnectionPoint>>;
        Register<IEnumString, TProxyEnum<IEnumString, LPWSTR, TextCodec>>(EnumS::Interface::Stub);
        Register<IEnumUnknown, TProxyEnum<IEnumUnknown, IUnknown*, InterfaceCodec<IUnknown>>>(EnumU::Interface::Stub);
        Register<IEnumConnections, TProxyEnum<IEnumConnections, CONNECTDATA, ConnectionCodec>>(EnumC::Interface::Stub);
        Register<IEnumConnectionPoints,
                 TProxyEnum<IEnumConnectionPoints, IConnectionPoint*, InterfaceCodec<IConnectionPoint>>>(
            EnumP::Interface::Stub);
        Register<IConnectionPointContainer, TProxyContainer>(Container::Interface::Stub);
        Register<IConnectionPoint, TProxyPoint>(Ponto::Interface::Stub);
    });
}

} // namespace Ipc
