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
#include <vector>

namespace CodecOPC {

using Ipc::EQuadroInvalido;
using Ipc::GetQuer;
using Ipc::TEscritor;
using Ipc::TLeitor;

// An input array of N entries, or null.
template <class T>
void PutIn(TEscritor& E, const T* P, std::uint32_t N) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (P && N)
        E.PutBytes(P, sizeof(T) * N);
}
template <class T>
const T* GetIn(TLeitor& L, std::uint32_t N, std::vector<T>& V) {
    if (!GetQuer(L))
        return nullptr;
    if (N > L.Restante() / sizeof(T))
        throw EQuadroInvalido("array longer than its frame");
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
void PutVariantsIn(TEscritor& E, const VARIANT* P, std::uint32_t N);
const VARIANT* GetVariantsIn(TLeitor& L, std::uint32_t N, TVariants& Vs);

// Task-memory output arrays of structures: Put writes them and frees the callee's; Get
// makes the caller's.
template <class T, class F>
void PutStructsOut(TEscritor& E, T* P, std::uint32_t N, F PutUm) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (!P)
        return;
    E.Put(N);
    for (std::uint32_t I = 0; I < N; ++I)
        PutUm(E, P[I]);
    CoTaskMemFree(P);
}
template <class T, class F>
T* GetStructsOut(TLeitor& L, F GetUm, std::uint32_t MinTamanho) {
    if (!GetQuer(L))
        return nullptr;
    const std::uint32_t N = L.GetContagem(MinTamanho);
    auto* P = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * (N ? N : 1)));
    if (!P)
        throw std::bad_alloc();
    std::memset(static_cast<void*>(P), 0, sizeof(T) * (N ? N : 1));
    for (std::uint32_t I = 0; I < N; ++I)
        GetUm(L, P[I]);
    return P;
}
template <class T>
void Entrega(T** Out, T* P) {
    if (Out)
        *Out = P;
    else
        CoTaskMemFree(P);
}

void PutBlob(TEscritor& E, DWORD Tamanho, const std::uint8_t* Blob);
// A blob in task memory (null for none).
std::uint8_t* GetBlob(TLeitor& L, DWORD& Tamanho);

void PutWStrOut(TEscritor& E, LPWSTR S);
void GetWStrOut(TLeitor& L, LPWSTR* Out);

// OPCITEMDEF, an input: the strings and blob stay the stub's while the call runs.
struct TDefs {
    std::vector<OPCITEMDEF> D;
    std::vector<std::u16string> Textos;
    std::vector<std::vector<std::uint8_t>> Blobs;
};
void PutDefs(TEscritor& E, const OPCITEMDEF* P, std::uint32_t N);
const OPCITEMDEF* GetDefs(TLeitor& L, std::uint32_t N, TDefs& T);

void PutResultado(TEscritor& E, OPCITEMRESULT& R);
void GetResultado(TLeitor& L, OPCITEMRESULT& R);

void PutEstado(TEscritor& E, OPCITEMSTATE& S);
void GetEstado(TLeitor& L, OPCITEMSTATE& S);

void PutAtributos(TEscritor& E, OPCITEMATTRIBUTES& A);
void GetAtributos(TLeitor& L, OPCITEMATTRIBUTES& A);

void PutEstadoServidor(TEscritor& E, OPCSERVERSTATUS* S);
OPCSERVERSTATUS* GetEstadoServidor(TLeitor& L);

// Per-entry HRESULTs and other scalar output arrays.
template <class T>
void PutScalarsOut(TEscritor& E, T* P, std::uint32_t N) {
    Ipc::PutArrayOut(E, P, N);
    CoTaskMemFree(P);
}
template <class T>
void GetScalarsOut(TLeitor& L, T** Out) {
    Entrega(Out, Ipc::GetArrayTaskMem<T>(L));
}

void PutTextosOut(TEscritor& E, LPWSTR* P, std::uint32_t N);
LPWSTR* GetTextosOut(TLeitor& L);

void PutVariantsOut(TEscritor& E, VARIANT* P, std::uint32_t N);
VARIANT* GetVariantsOut(TLeitor& L);

template <class I>
void GetIfaceOut(TLeitor& L, REFIID Iid, I** Out) {
    IUnknown* P = Ipc::GetInterface(L, Iid);
    if (Out)
        *Out = static_cast<I*>(P);
    else if (P)
        P->Release();
}

// A wide string input: its text, and whether it was there at all (null).
std::u16string Texto(TLeitor& L, bool& Tem);

} // namespace CodecOPC
