// An interface's methods on the transport, each described once: its number, the member it
// calls and the kind of each of its arguments, in the member's order. Both sides are made from
// that one description:
//   - the proxy writes every input and, for every output, whether the caller wants it; it
//     then reads the outputs of the reply into its own storage and hands them to the caller
//     only once the whole reply has been read (a reply that fails leaves every output cleared
//     and frees what it brought); a callback is sent and waits for nothing;
//   - the stub reads the same inputs in the same order, calls the object, and writes the
//     HRESULT followed by the outputs.
// A description whose kinds do not match the member's parameters, an interface whose methods
// are not numbered 1 to N, or a proxy member that sends a method its interface does not list,
// does not compile. The outputs go in the parameters' order unless a description gives
// another (TMetodoEmOrdem).
//
// The kinds every interface has (scalars, identifiers, interface pointers' parts) are here;
// the OPC interfaces add theirs (opcserver/remote/MetodosOPC.h), COM's own (ProxiesCom.cpp).
// Each kind has Param (the member's parameter type), Envia(E, Valor, Args), Recebido (with
// Le(L, Args), Entrega(Valor) and a destructor that frees what was not handed over),
// Anula(Valor) and Local (the stub's storage: Le(L, Locais), Arg(), Responde(E, Locais)).
#pragma once

#include "platform/ipc/Proxy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Ipc::Metodos {

// ---- argument kinds every interface has -------------------------------------------------

// Inputs have no part in the reply.
struct TEntrada {
    struct Recebido {
        template <class Args>
        void Le(TReader&, const Args&) {}
        template <class P>
        void Entrega(const P&) {}
    };
    template <class P>
    static void Anula(const P&) {}
};
struct TLocalEntrada {
    template <class Locais>
    void Responde(TWriter&, const Locais&) {}
};

// A scalar, as its bytes.
template <class T>
struct In : TEntrada {
    using Param = T;
    template <class Args>
    static void Envia(TWriter& E, T Valor, const Args&) {
        E.Put(Valor);
    }
    struct Local : TLocalEntrada {
        T V{};
        template <class Locais>
        void Le(TReader& L, const Locais&) {
            V = L.template Get<T>();
        }
        T Arg() const { return V; }
        std::uint32_t Valor() const { return static_cast<std::uint32_t>(V); }
    };
};

// A count the stub refuses above Max with E_OUTOFMEMORY, without calling the object.
template <std::uint32_t Max>
struct InAte : In<std::uint32_t> {
    struct Local : In<std::uint32_t>::Local {
        HRESULT Recusa() const { return V > Max ? E_OUTOFMEMORY : S_OK; }
    };
};

// An interface identifier.
struct InGuid : TEntrada {
    using Param = REFIID;
    template <class Args>
    static void Envia(TWriter& E, REFIID Valor, const Args&) {
        E.PutGuid(Valor);
    }
    struct Local : TLocalEntrada {
        IID V{};
        template <class Locais>
        void Le(TReader& L, const Locais&) {
            V = L.GetGuid();
        }
        REFIID Arg() const { return V; }
    };
};

// Outputs: the call frame says whether the caller wants it; the stub passes its own storage
// then, null otherwise, and always writes what the storage holds.
template <class P>
struct TSaida {
    using Param = P;
    template <class Args>
    static void Envia(TWriter& E, P Valor, const Args&) {
        PutWanted(E, Valor);
    }
    static void Anula(P Valor) {
        if (Valor)
            *Valor = {};
    }
};
// A scalar output's storage in the proxy.
template <class T>
struct TRecebidoEscalar {
    T V{};
    void Entrega(T* Valor) const {
        if (Valor)
            *Valor = V;
    }
};
struct TLocalSaida {
    bool Quer = false;
    template <class Locais>
    void Le(TReader& L, const Locais&) {
        Quer = GetWanted(L);
    }
};

// One scalar.
template <class T>
struct Out : TSaida<T*> {
    struct Recebido : TRecebidoEscalar<T> {
        template <class Args>
        void Le(TReader& L, const Args&) {
            this->V = L.template Get<T>();
        }
    };
    struct Local : TLocalSaida {
        T V{};
        T* Arg() { return Quer ? &V : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            E.Put(V);
        }
        std::uint32_t Valor() const { return static_cast<std::uint32_t>(V); }
    };
};

// A class or interface identifier.
struct OutGuid : TSaida<CLSID*> {
    struct Recebido : TRecebidoEscalar<CLSID> {
        template <class Args>
        void Le(TReader& L, const Args&) {
            V = L.GetGuid();
        }
    };
    struct Local : TLocalSaida {
        CLSID V{};
        CLSID* Arg() { return Quer ? &V : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            E.PutGuid(V);
        }
    };
};

// ---- methods ------------------------------------------------------------------------------

// A call waits for its reply; a callback is sent and never answered, and a droppable one may
// be dropped when the receiver's queue is full (a data change: the next tick sends every value
// again).
enum class TEnvio { Chamada, Aviso, AvisoDescartavel };

template <class>
struct TMembro;
template <class C, class... P>
struct TMembro<HRESULT (C::*)(P...)> {
    using Classe = C;
    using Params = std::tuple<P...>;
};

template <class Locais, std::size_t I>
HRESULT RecusaDe(const Locais& Ls) {
    if constexpr (requires { std::get<I>(Ls).Recusa(); })
        return std::get<I>(Ls).Recusa();
    else
        return S_OK;
}

template <std::uint16_t N, auto Membro, TEnvio Modo, class Ordem, class... K>
struct TDescricao {
    static constexpr std::uint16_t Numero = N;
    static constexpr TEnvio Envio = Modo;
    using Classe = typename TMembro<decltype(Membro)>::Classe;
    using Params = typename TMembro<decltype(Membro)>::Params;
    using Kinds = std::tuple<K...>;
    using Locais = std::tuple<typename K::Local...>;
    template <std::size_t I>
    using Kind = std::tuple_element_t<I, Kinds>;

    static_assert(sizeof...(K) == std::tuple_size_v<Params>, "one kind for each of the member's parameters");
    static_assert(Ordem::size() == sizeof...(K), "the reply's order names every argument");
    static_assert([]<std::size_t... Is>(std::index_sequence<Is...>) {
        return (std::is_same_v<typename Kind<Is>::Param, std::tuple_element_t<Is, Params>> && ...);
    }(std::index_sequence_for<K...>{}), "each kind's type is the member's parameter type");

    // The proxy's side: the reply's outputs are read into Recebidos, handed to the caller by
    // Entrega once the whole reply is read, or the caller's outputs cleared by Anula.
    using Recebidos = std::tuple<typename K::Recebido...>;
    static void Envia(TWriter& E, const Params& A) {
        [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            (Kind<Is>::Envia(E, std::get<Is>(A), A), ...);
        }(std::index_sequence_for<K...>{});
    }
    static void Recebe(TReader& L, Recebidos& R, const Params& A) {
        [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            (std::get<Is>(R).Le(L, A), ...);
        }(Ordem{});
    }
    static void Entrega(Recebidos& R, const Params& A) {
        [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            (std::get<Is>(R).Entrega(std::get<Is>(A)), ...);
        }(std::index_sequence_for<K...>{});
    }
    static void Anula(const Params& A) {
        [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            (Kind<Is>::Anula(std::get<Is>(A)), ...);
        }(std::index_sequence_for<K...>{});
    }

    // The stub's side.
    static void Atende(Classe* Objeto, TReader& In, TWriter& Out) {
        Locais Ls;
        [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            (std::get<Is>(Ls).Le(In, Ls), ...);
        }(std::index_sequence_for<K...>{});
        Out.Put([&]<std::size_t... Is>(std::index_sequence<Is...>) {
            HRESULT Recusa = S_OK;
            ((Recusa = Recusa != S_OK ? Recusa : RecusaDe<Locais, Is>(Ls)), ...);
            return Recusa != S_OK ? Recusa : (Objeto->*Membro)(std::get<Is>(Ls).Arg()...);
        }(std::index_sequence_for<K...>{}));
        [&]<std::size_t... Is>(std::index_sequence<Is...>) {
            (std::get<Is>(Ls).Responde(Out, Ls), ...);
        }(Ordem{});
    }
};

// A call whose outputs go in the parameters' order.
template <std::uint16_t N, auto Membro, class... K>
using TMetodo = TDescricao<N, Membro, TEnvio::Chamada, std::index_sequence_for<K...>, K...>;
// A call whose outputs go in the order Ordem gives (an index sequence of every argument).
template <std::uint16_t N, auto Membro, class Ordem, class... K>
using TMetodoEmOrdem = TDescricao<N, Membro, TEnvio::Chamada, Ordem, K...>;
// Callbacks.
template <std::uint16_t N, auto Membro, class... K>
using TAviso = TDescricao<N, Membro, TEnvio::Aviso, std::index_sequence_for<K...>, K...>;
template <std::uint16_t N, auto Membro, class... K>
using TAvisoDescartavel = TDescricao<N, Membro, TEnvio::AvisoDescartavel, std::index_sequence_for<K...>, K...>;

// An interface's methods: the stub that answers them (E_NOTIMPL for any other number). The
// methods are numbered 1 to N, each once, so a method left out of the list leaves a gap (or,
// the last one, a proxy member whose call is not in the list: TParte refuses it).
template <class I, class... M>
struct TInterface {
    using Interface = I;
    template <class Metodo>
    static constexpr bool Tem = (std::is_same_v<Metodo, M> || ...);

    static_assert((std::is_base_of_v<typename M::Classe, I> && ...), "every method is one of the interface's");
    static_assert([] {
        const std::array<std::uint16_t, sizeof...(M)> Numeros{M::Numero...};
        for (std::size_t K = 1; K <= Numeros.size(); ++K)
            if (std::count(Numeros.begin(), Numeros.end(), K) != 1)
                return false;
        return true;
    }(), "the methods are numbered 1 to N, each once: none is left out");

    static void Stub(IUnknown* Objeto, [[maybe_unused]] std::uint16_t Numero, TReader& In, TWriter& Out) {
        [[maybe_unused]] auto* S = static_cast<I*>(Objeto);
        const bool Atendido = ((Numero == M::Numero && (M::Atende(S, In, Out), true)) || ...);
        if (!Atendido)
            Out.Put(E_NOTIMPL);
    }
};

// A proxy part of the interface of Lista (a TInterface) whose members each send their
// description's call. A member may only send a method of the list, which the stub answers.
template <class Lista>
class TParte : public TPart<typename Lista::Interface> {
public:
    using TPart<typename Lista::Interface>::TPart;

protected:
    template <class M, class... A>
    HRESULT Chama(A&&... Valores) {
        static_assert(Lista::template Tem<M>, "the method is in its interface's list, so the stub answers it");
        const typename M::Params Args{std::forward<A>(Valores)...};
        auto C = this->Call(M::Numero);
        M::Envia(C.In, Args);
        if constexpr (M::Envio == TEnvio::Chamada) {
            // A reply that fails leaves every output null; what it brought is freed with R.
            typename M::Recebidos R;
            bool Entregue = false;
            const HRESULT Hr = C.Invoke([&](TReader& L) { M::Recebe(L, R, Args); },
                                        [&] {
                                            M::Entrega(R, Args);
                                            Entregue = true;
                                        });
            if (!Entregue)
                M::Anula(Args);
            return Hr;
        } else {
            return C.Notify(M::Envio == TEnvio::AvisoDescartavel);
        }
    }
};

} // namespace Ipc::Metodos
