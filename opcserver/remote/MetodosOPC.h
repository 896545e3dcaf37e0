// The kinds of the OPC interfaces' arguments on the transport. A method is described once
// (platform/ipc/Metodos.h: TMetodo, TInterface, TParte) by its number, the member it calls and
// the kind of each of its arguments, in the member's order; both sides are made from that one
// description:
//   - the proxy writes every input and, for every output, whether the caller wants it; it
//     then reads the outputs of the reply (or, for a callback, sends and waits for nothing);
//   - the stub reads the same inputs in the same order, calls the object, and writes the
//     HRESULT followed by the outputs.
#pragma once

#include "opcserver/remote/CodecOPC.h"
#include "platform/ipc/Metodos.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace MetodosOPC {

// The descriptions of methods and interfaces (TMetodo, TInterface, TParte) are the transport's.
using namespace Ipc::Metodos;
using Ipc::TReader;
using Ipc::TWriter;

// ---- argument kinds -----------------------------------------------------------------------
//
// Each kind has:
//   Param                           the member's parameter type;
//   Envia(E, Valor, Args)           the proxy's part of the call frame;
//   Recebido                        the proxy's storage for what the reply brings (outputs
//                                   only): Le(L, Args) reads it from the reply, Entrega(Valor)
//                                   hands it to the caller once the whole reply has been
//                                   read, and its destructor frees what was not handed over;
//   Anula(Valor)                    clears the caller's output when no reply was delivered;
//   Local                           the stub's storage for the argument: Le(L, Locais) reads
//                                   the call frame, Arg() is what the member gets,
//                                   Responde(E, Locais) writes the reply (outputs only).
// Args is the tuple of the proxy's arguments and Locais the tuple of the stub's Locals: a kind
// that needs a count or an interface identifier names the argument that holds it by index.

// The count argument Indice gives (a DWORD input, or an output the call filled).
template <std::size_t Indice, class Args>
std::uint32_t ContagemDe(const Args& A) {
    return static_cast<std::uint32_t>(std::get<Indice>(A));
}
template <std::size_t Indice, class Locais>
std::uint32_t ContagemLocal(const Locais& Ls) {
    return std::get<Indice>(Ls).Valor();
}

// An enumeration, as a DWORD.
template <class T>
struct InEnum : TEntrada {
    using Param = T;
    template <class Args>
    static void Envia(TWriter& E, T Valor, const Args&) {
        E.Put(static_cast<DWORD>(Valor));
    }
    struct Local : TLocalEntrada {
        T V{};
        template <class Locais>
        void Le(TReader& L, const Locais&) {
            V = static_cast<T>(L.Get<DWORD>());
        }
        T Arg() const { return V; }
    };
};

// A wide string, or null.
struct InWStr : TEntrada {
    using Param = LPCWSTR;
    template <class Args>
    static void Envia(TWriter& E, LPCWSTR Valor, const Args&) {
        E.PutWStr(Valor);
    }
    struct Local : TLocalEntrada {
        std::u16string S;
        bool Tem = false;
        template <class Locais>
        void Le(TReader& L, const Locais&) {
            S = CodecOPC::Texto(L, Tem);
        }
        LPCWSTR Arg() const { return Tem ? S.c_str() : nullptr; }
    };
};

// A nullable pointer to one scalar.
template <class T>
struct InOpt : TEntrada {
    using Param = const T*;
    template <class Args>
    static void Envia(TWriter& E, const T* Valor, const Args&) {
        Ipc::PutOpt(E, Valor);
    }
    struct Local : TLocalEntrada {
        T V{};
        bool Tem = false;
        template <class Locais>
        void Le(TReader& L, const Locais&) {
            Tem = Ipc::GetOpt(L, V) != nullptr;
        }
        const T* Arg() const { return Tem ? &V : nullptr; }
    };
};

// An input array's storage on the stub's side: the count its argument gave. A count with no
// array is refused with E_INVALIDARG before the object is called (it would size what the
// object allocates by a count no bytes of the frame back); a present array is as long as
// its count, which the frame must hold (EInvalidFrame otherwise).
struct TLocalArray : TLocalEntrada {
    std::uint32_t N = 0;
    bool Tem = false;
    HRESULT Recusa() const { return N != 0 && !Tem ? E_INVALIDARG : S_OK; }
};

// An array of scalars, or null, as long as argument Contagem says.
template <class T, std::size_t Contagem>
struct InArray : TEntrada {
    using Param = const T*;
    template <class Args>
    static void Envia(TWriter& E, const T* Valor, const Args& A) {
        CodecOPC::PutIn(E, Valor, ContagemDe<Contagem>(A));
    }
    struct Local : TLocalArray {
        std::vector<T> V;
        const T* P = nullptr;
        template <class Locais>
        void Le(TReader& L, const Locais& Ls) {
            N = ContagemLocal<Contagem>(Ls);
            P = CodecOPC::GetIn(L, N, V);
            Tem = P != nullptr;
        }
        const T* Arg() const { return P; }
    };
};

// An array of VARIANTs, or null, as long as argument Contagem says.
template <std::size_t Contagem>
struct InVariants : TEntrada {
    using Param = const VARIANT*;
    template <class Args>
    static void Envia(TWriter& E, const VARIANT* Valor, const Args& A) {
        CodecOPC::PutVariantsIn(E, Valor, ContagemDe<Contagem>(A));
    }
    struct Local : TLocalArray {
        CodecOPC::TVariants Vs;
        const VARIANT* P = nullptr;
        template <class Locais>
        void Le(TReader& L, const Locais& Ls) {
            N = ContagemLocal<Contagem>(Ls);
            P = CodecOPC::GetVariantsIn(L, N, Vs);
            Tem = P != nullptr;
        }
        const VARIANT* Arg() const { return P; }
    };
};

// An array of item definitions, or null, as long as argument Contagem says.
template <std::size_t Contagem>
struct InDefs : TEntrada {
    using Param = const OPCITEMDEF*;
    template <class Args>
    static void Envia(TWriter& E, const OPCITEMDEF* Valor, const Args& A) {
        CodecOPC::PutDefs(E, Valor, ContagemDe<Contagem>(A));
    }
    struct Local : TLocalArray {
        CodecOPC::TDefs T;
        const OPCITEMDEF* P = nullptr;
        template <class Locais>
        void Le(TReader& L, const Locais& Ls) {
            N = ContagemLocal<Contagem>(Ls);
            P = CodecOPC::GetDefs(L, N, T);
            Tem = P != nullptr;
        }
        const OPCITEMDEF* Arg() const { return P; }
    };
};

// An array of FILETIMEs (8 bytes each), or null, as long as argument Contagem says.
template <std::size_t Contagem>
struct InFileTimes : TEntrada {
    using Param = const FILETIME*;
    template <class Args>
    static void Envia(TWriter& E, const FILETIME* Valor, const Args& A) {
        E.Put<std::uint8_t>(Valor ? 1 : 0);
        if (Valor)
            for (DWORD I = 0; I < ContagemDe<Contagem>(A); ++I)
                E.Put(Valor[I].Valor());
    }
    struct Local : TLocalArray {
        std::vector<FILETIME> Ft;
        const FILETIME* P = nullptr;
        template <class Locais>
        void Le(TReader& L, const Locais& Ls) {
            N = ContagemLocal<Contagem>(Ls);
            Tem = Ipc::GetWanted(L);
            if (!Tem)
                return;
            if (N > L.Remaining() / 8)
                throw Ipc::EInvalidFrame("array longer than its frame");
            Ft.resize(N ? N : 1);
            for (DWORD I = 0; I < N; ++I)
                Ft[I] = FILETIME::De(L.Get<std::uint64_t>());
            P = Ft.data();
        }
        const FILETIME* Arg() const { return P; }
    };
};

// An enumeration, as a DWORD.
template <class T>
struct OutEnum : TSaida<T*> {
    struct Recebido : TRecebidoEscalar<T> {
        template <class Args>
        void Le(TReader& L, const Args&) {
            this->V = static_cast<T>(L.Get<DWORD>());
        }
    };
    struct Local : TLocalSaida {
        T V{};
        T* Arg() { return Quer ? &V : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            E.Put(static_cast<DWORD>(V));
        }
    };
};

// A task-memory wide string.
struct OutWStr : TSaida<LPWSTR*> {
    struct Recebido {
        CodecOPC::TRecebido<LPWSTR> S;
        template <class Args>
        void Le(TReader& L, const Args&) {
            CodecOPC::GetWStrOut(L, S);
        }
        void Entrega(LPWSTR* Valor) {
            if (Valor)
                *Valor = S.Solta();
        }
    };
    struct Local : TLocalSaida {
        LPWSTR S = nullptr;
        LPWSTR* Arg() { return Quer ? &S : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            CodecOPC::PutWStrOut(E, S);
        }
    };
};

// An interface pointer of type I, as the identifier in argument Iid asks (TOutIface), or as
// I's own identifier (OutIfaceDe).
template <class I, class Iid>
struct TOutIface : TSaida<I**> {
    struct Recebido {
        CodecOPC::TRecebido<IUnknown*> U;
        template <class Args>
        void Le(TReader& L, const Args& A) {
            CodecOPC::GetIfaceOut(L, Iid::De(A), U);
        }
        void Entrega(I** Valor) {
            if (Valor)
                *Valor = static_cast<I*>(U.Solta());
        }
    };
    struct Local : TLocalSaida {
        I* U = nullptr;
        I** Arg() { return Quer ? &U : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            Ipc::PutInterfaceOut(E, U);
        }
    };
};
template <std::size_t Indice>
struct TIidDoArgumento {
    template <class Args>
    static REFIID De(const Args& A) {
        return std::get<Indice>(A);
    }
};
template <class I>
struct TIidProprio {
    template <class Args>
    static REFIID De(const Args&) {
        return I::IID_;
    }
};
template <class I, std::size_t Iid>
using OutIface = TOutIface<I, TIidDoArgumento<Iid>>;
template <class I>
using OutIfaceDe = TOutIface<I, TIidProprio<I>>;

// Task-memory arrays as long as argument Contagem says once the call returns: of scalars, of
// wide strings, of VARIANTs, and of the standard's structures (TEstrutura).
template <class T, class Codec, std::size_t Contagem>
struct TOutArray : TSaida<T**> {
    struct Recebido {
        CodecOPC::TArrayRecebido<T> A;
        template <class Args>
        void Le(TReader& L, const Args&) {
            Codec::Recebe(L, A);
        }
        void Entrega(T** Valor) {
            if (Valor)
                *Valor = A.Solta();
        }
    };
    struct Local : TLocalSaida {
        T* V = nullptr;
        T** Arg() { return Quer ? &V : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais& Ls) {
            Codec::Responde(E, V, ContagemLocal<Contagem>(Ls));
        }
    };
};
template <class T>
struct TCodecEscalares {
    static void Recebe(TReader& L, CodecOPC::TArrayRecebido<T>& A) { CodecOPC::GetScalarsOut(L, A); }
    static void Responde(TWriter& E, T* V, std::uint32_t N) { CodecOPC::PutScalarsOut(E, V, N); }
};
struct TCodecTextos {
    static void Recebe(TReader& L, CodecOPC::TArrayRecebido<LPWSTR>& A) { CodecOPC::GetTextosOut(L, A); }
    static void Responde(TWriter& E, LPWSTR* V, std::uint32_t N) { CodecOPC::PutTextosOut(E, V, N); }
};
struct TCodecVariants {
    static void Recebe(TReader& L, CodecOPC::TArrayRecebido<VARIANT>& A) { CodecOPC::GetVariantsOut(L, A); }
    static void Responde(TWriter& E, VARIANT* V, std::uint32_t N) { CodecOPC::PutVariantsOut(E, V, N); }
};
// A structure: how one is written and read, and the fewest bytes one takes in a frame.
template <class T>
struct TEstrutura;
template <>
struct TEstrutura<OPCITEMSTATE> {
    static constexpr auto Put = CodecOPC::PutEstado;
    static constexpr auto Get = CodecOPC::GetEstado;
    static constexpr std::uint32_t Minimo = 18;
};
template <>
struct TEstrutura<OPCITEMRESULT> {
    static constexpr auto Put = CodecOPC::PutResultado;
    static constexpr auto Get = CodecOPC::GetResultado;
    static constexpr std::uint32_t Minimo = 16;
};
template <>
struct TEstrutura<OPCITEMATTRIBUTES> {
    static constexpr auto Put = CodecOPC::PutAtributos;
    static constexpr auto Get = CodecOPC::GetAtributos;
    static constexpr std::uint32_t Minimo = 40;
};
template <class T>
struct TCodecEstruturas {
    static void Recebe(TReader& L, CodecOPC::TArrayRecebido<T>& A) {
        CodecOPC::GetStructsOut<T>(L, TEstrutura<T>::Get, TEstrutura<T>::Minimo, A);
    }
    static void Responde(TWriter& E, T* V, std::uint32_t N) { CodecOPC::PutStructsOut(E, V, N, TEstrutura<T>::Put); }
};
template <class T, std::size_t Contagem>
using OutArray = TOutArray<T, TCodecEscalares<T>, Contagem>;
template <std::size_t Contagem>
using OutWStrs = TOutArray<LPWSTR, TCodecTextos, Contagem>;
template <std::size_t Contagem>
using OutVariants = TOutArray<VARIANT, TCodecVariants, Contagem>;
template <class T, std::size_t Contagem>
using OutStructs = TOutArray<T, TCodecEstruturas<T>, Contagem>;

// The server's status, in task memory.
struct OutStatus : TSaida<OPCSERVERSTATUS**> {
    struct Recebido {
        CodecOPC::TRecebido<OPCSERVERSTATUS*> S;
        template <class Args>
        void Le(TReader& L, const Args&) {
            CodecOPC::GetEstadoServidor(L, S);
        }
        void Entrega(OPCSERVERSTATUS** Valor) {
            if (Valor)
                *Valor = S.Solta();
        }
    };
    struct Local : TLocalSaida {
        OPCSERVERSTATUS* S = nullptr;
        OPCSERVERSTATUS** Arg() { return Quer ? &S : nullptr; }
        template <class Locais>
        void Responde(TWriter& E, const Locais&) {
            CodecOPC::PutEstadoServidor(E, S);
        }
    };
};

} // namespace MetodosOPC
