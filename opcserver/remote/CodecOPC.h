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

// Task-memory output arrays of structures: Put writes them and frees the callee's; Get
// makes the caller's.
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
T* GetStructsOut(TReader& L, F GetUm, std::uint32_t MinTamanho) {
    if (!GetWanted(L))
        return nullptr;
    const std::uint32_t N = L.GetCount(MinTamanho);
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

void PutBlob(TWriter& E, DWORD Tamanho, const std::uint8_t* Blob);
// A blob in task memory (null for none).
std::uint8_t* GetBlob(TReader& L, DWORD& Tamanho);

void PutWStrOut(TWriter& E, LPWSTR S);
void GetWStrOut(TReader& L, LPWSTR* Out);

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
OPCSERVERSTATUS* GetEstadoServidor(TReader& L);

// Per-entry HRESULTs and other scalar output arrays.
template <class T>
void PutScalarsOut(TWriter& E, T* P, std::uint32_t N) {
    Ipc::PutArrayOut(E, P, N);
    CoTaskMemFree(P);
}
template <class T>
void GetScalarsOut(TReader& L, T** Out) {
    Entrega(Out, Ipc::GetArrayTaskMem<T>(L));
}

void PutTextosOut(TWriter& E, LPWSTR* P, std::uint32_t N);
LPWSTR* GetTextosOut(TReader& L);

void PutVariantsOut(TWriter& E, VARIANT* P, std::uint32_t N);
VARIANT* GetVariantsOut(TReader& L);

template <class I>
void GetIfaceOut(TReader& L, REFIID Iid, I** Out) {
    IUnknown* P = Ipc::GetInterface(L, Iid);
    if (Out)
        *Out = static_cast<I*>(P);
    else if (P)
        P->Release();
}

// A wide string input: its text, and whether it was there at all (null).
std::u16string Texto(TReader& L, bool& Tem);

} // namespace CodecOPC
