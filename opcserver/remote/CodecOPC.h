// The codec of the OPC interfaces' own argument kinds on the transport: input arrays and
// VARIANTs owned while a call runs, task-memory output arrays of the standard's structures
// (each laid out member by member), blobs and the server's status. One way for each kind; the
// method descriptions (MetodosOPC.h) choose among them.
#pragma once

#include "opcserver/interfaces/OpcDa.h"
#include "platform/ipc/ProxiesCom.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace CodecOPC {

using Ipc::EInvalidFrame;
using Ipc::GetWanted;
using Ipc::TReader;
using Ipc::TWriter;

// An input array of N entries, or null.
template <class T>
void PutIn(TWriter& E, const T* P, std::uint32_t N) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (P && N)
        E.PutBytes(P, sizeof(T) * N);
}
template <class T>
const T* GetIn(TReader& L, std::uint32_t N, std::vector<T>& V) {
    if (!GetWanted(L))
        return nullptr;
    if (N > L.Remaining() / sizeof(T))
        throw EInvalidFrame("array longer than its frame");
    V.resize(N ? N : 1);
    if (N)
        std::memcpy(V.data(), L.GetBytes(sizeof(T) * N), sizeof(T) * N);
    return V.data();
}

// An input array of VARIANTs, owned while the call runs.
struct TVariants {
    std::vector<VARIANT> V;
    ~TVariants() {
        for (VARIANT& X : V)
            VariantClear(&X);
    }
};
void PutVariantsIn(TWriter& E, const VARIANT* P, std::uint32_t N);
const VARIANT* GetVariantsIn(TReader& L, std::uint32_t N, TVariants& Vs);

// What a reply's output holds in task memory (or a reference), freed: an entry filled in part
// and zero elsewhere frees what it holds, so a reply cut inside one loses nothing.
template <class T>
    requires std::is_arithmetic_v<T>
void Libera(T&) {}
void Libera(LPWSTR& S);
void Libera(VARIANT& V);
void Libera(IUnknown*& P);
void Libera(OPCITEMSTATE& S);
void Libera(OPCITEMRESULT& R);
void Libera(OPCITEMATTRIBUTES& A);
void Libera(OPCSERVERSTATUS*& S);

// One output a reply brought, the receiver's until Solta hands it over; freed otherwise (a
// reply that is bad further on, or an output the caller did not take).
template <class T>
class TRecebido {
public:
    TRecebido() = default;
    TRecebido(const TRecebido&) = delete;
    TRecebido& operator=(const TRecebido&) = delete;
    ~TRecebido() { Libera(V); }
    T Solta() {
        T P = V;
        V = T{};
        return P;
    }
    T V{};
};

// A task-memory array of N entries a reply brought, likewise: its entries and the block are
// freed unless Solta hands the block over.
template <class T>
class TArrayRecebido {
public:
    TArrayRecebido() = default;
    TArrayRecebido(const TArrayRecebido&) = delete;
    TArrayRecebido& operator=(const TArrayRecebido&) = delete;
    ~TArrayRecebido() {
        for (std::uint32_t I = 0; P && I < N; ++I)
            Libera(P[I]);
        CoTaskMemFree(P);
    }
    T* Solta() {
        T* R = P;
        P = nullptr;
        N = 0;
        return R;
    }
    T* P = nullptr;
    std::uint32_t N = 0;
};

// Task-memory output arrays of structures: Put writes them and frees the callee's; Get
// makes the receiver's, zeroed before its entries are read, so a bad entry k frees the ones
// before it and what k itself had made.
template <class T, class F>
void PutStructsOut(TWriter& E, T* P, std::uint32_t N, F PutUm) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (!P)
        return;
    E.Put(N);
    for (std::uint32_t I = 0; I < N; ++I)
        PutUm(E, P[I]);
    CoTaskMemFree(P);
}
template <class T, class F>
void GetStructsOut(TReader& L, F GetUm, std::uint32_t MinTamanho, TArrayRecebido<T>& Em) {
    if (!GetWanted(L))
        return;
    const std::uint32_t N = L.GetCount(MinTamanho);
    auto* P = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * (N ? N : 1)));
    if (!P)
        throw std::bad_alloc();
    std::memset(static_cast<void*>(P), 0, sizeof(T) * (N ? N : 1));
    Em.P = P;
    Em.N = N;
    for (std::uint32_t I = 0; I < N; ++I)
        GetUm(L, P[I]);
}

void PutBlob(TWriter& E, DWORD Tamanho, const std::uint8_t* Blob);
// A blob in task memory (null for none).
std::uint8_t* GetBlob(TReader& L, DWORD& Tamanho);

void PutWStrOut(TWriter& E, LPWSTR S);
void GetWStrOut(TReader& L, TRecebido<LPWSTR>& Em);

// OPCITEMDEF, an input: the strings and blob stay the stub's while the call runs.
struct TDefs {
    std::vector<OPCITEMDEF> D;
    std::vector<std::u16string> Textos;
    std::vector<std::vector<std::uint8_t>> Blobs;
};
void PutDefs(TWriter& E, const OPCITEMDEF* P, std::uint32_t N);
const OPCITEMDEF* GetDefs(TReader& L, std::uint32_t N, TDefs& T);

void PutResultado(TWriter& E, OPCITEMRESULT& R);
void GetResultado(TReader& L, OPCITEMRESULT& R);

void PutEstado(TWriter& E, OPCITEMSTATE& S);
void GetEstado(TReader& L, OPCITEMSTATE& S);

void PutAtributos(TWriter& E, OPCITEMATTRIBUTES& A);
void GetAtributos(TReader& L, OPCITEMATTRIBUTES& A);

void PutEstadoServidor(TWriter& E, OPCSERVERSTATUS* S);
void GetEstadoServidor(TReader& L, TRecebido<OPCSERVERSTATUS*>& Em);

// Per-entry HRESULTs and other scalar output arrays.
template <class T>
void PutScalarsOut(TWriter& E, T* P, std::uint32_t N) {
    Ipc::PutArrayOut(E, P, N);
    CoTaskMemFree(P);
}
template <class T>
void GetScalarsOut(TReader& L, TArrayRecebido<T>& Em) {
    Em.P = Ipc::GetArrayTaskMem<T>(L, &Em.N);
}

void PutTextosOut(TWriter& E, LPWSTR* P, std::uint32_t N);
void GetTextosOut(TReader& L, TArrayRecebido<LPWSTR>& Em);

void PutVariantsOut(TWriter& E, VARIANT* P, std::uint32_t N);
void GetVariantsOut(TReader& L, TArrayRecebido<VARIANT>& Em);

// An interface pointer as Iid, holding one reference.
void GetIfaceOut(TReader& L, REFIID Iid, TRecebido<IUnknown*>& Em);

// A wide string input: its text, and whether it was there at all (null).
std::u16string Texto(TReader& L, bool& Tem);

} // namespace CodecOPC
