// The OPC structures, blobs, strings and VARIANT arrays on the transport.
#include "opcserver/remote/CodecOPC.h"

namespace CodecOPC {

using namespace Ipc;

// Writes a one-byte presence flag and then, only for a non-null array, the N VARIANTs back to
// back. The count itself is not written: the reader takes it from the count argument it has
// already read.
void PutVariantsIn(TWriter& E, const VARIANT* P, std::uint32_t N) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (P)
        for (std::uint32_t I = 0; I < N; ++I)
            PutVariant(E, P[I]);
}
// The VARIANTs are read into Vs, whose destructor clears each of them. The returned pointer
// therefore stays good only while Vs lives.
const VARIANT* GetVariantsIn(TReader& L, std::uint32_t N, TVariants& Vs) {
    if (!GetWanted(L))
        return nullptr;
    // Each VARIANT is taken to need at least 2 bytes, so a count that cannot fit is refused before
    // anything is sized. With 10 bytes left, an N of 6 or more throws.
    if (N > L.Remaining() / 2)
        throw EInvalidFrame("array longer than its frame");
    // At least one slot is kept even when N is 0, so a present but empty array still yields a
    // non-null pointer and stays distinct from an absent one.
    Vs.V.resize(N ? N : 1);
    for (std::uint32_t I = 0; I < N; ++I)
        GetVariant(L, Vs.V[I]);
    return Vs.V.data();
}

// A null blob goes out with size 0 whatever Tamanho says, so the reader never expects bytes that
// were not written.
void PutBlob(TWriter& E, DWORD Tamanho, const std::uint8_t* Blob) {
    const DWORD N = Blob ? Tamanho : 0;
    E.Put(N);
    if (N)
        E.PutBytes(Blob, N);
}
// A blob in task memory (null for none).
std::uint8_t* GetBlob(TReader& L, DWORD& Tamanho) {
    Tamanho = L.GetCount(1);
    // Size 0 gives null and allocates nothing, which matches what PutBlob writes for a null blob.
    if (!Tamanho)
        return nullptr;
    auto* B = static_cast<std::uint8_t*>(CoTaskMemAlloc(Tamanho));
    if (!B)
        throw std::bad_alloc();
    std::memcpy(B, L.GetBytes(Tamanho), Tamanho);
    return B;
}

// Used for outputs: the callee's string is freed as soon as it is written, so the stub keeps
// nothing after replying.
void PutWStrOut(TWriter& E, LPWSTR S) {
    E.PutWStr(S);
    CoTaskMemFree(S);
}
void GetWStrOut(TReader& L, TRecebido<LPWSTR>& Em) { Em.V = GetWStrTaskMem(L); }

// The pointer is nulled after freeing, so a second Libera on the same entry frees nothing twice.
void Libera(LPWSTR& S) {
    CoTaskMemFree(S);
    S = nullptr;
}
void Libera(VARIANT& V) { VariantClear(&V); }
void Libera(IUnknown*& P) {
    if (P)
        P->Release();
    P = nullptr;
}
void Libera(OPCITEMSTATE& S) { VariantClear(&S.vDataValue); }
void Libera(OPCITEMRESULT& R) {
    CoTaskMemFree(R.pBlob);
    R.pBlob = nullptr;
}
// Frees both strings, the blob and the EU VARIANT. On a zeroed or partly read entry, the members
// that are still null cost nothing.
void Libera(OPCITEMATTRIBUTES& A) {
    Libera(A.szAccessPath);
    Libera(A.szItemID);
    CoTaskMemFree(A.pBlob);
    A.pBlob = nullptr;
    VariantClear(&A.vEUInfo);
}
// The vendor string is reached through the block, so it is freed before the block itself.
void Libera(OPCSERVERSTATUS*& S) {
    if (S)
        CoTaskMemFree(S->szVendorInfo);
    CoTaskMemFree(S);
    S = nullptr;
}

// Each definition goes out as its two strings, active flag, client handle, blob, requested type
// and reserved word. GetDefs must read them back in exactly this order.
void PutDefs(TWriter& E, const OPCITEMDEF* P, std::uint32_t N) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (!P)
        return;
    for (std::uint32_t I = 0; I < N; ++I) {
        E.PutWStr(P[I].szAccessPath);
        E.PutWStr(P[I].szItemID);
        E.Put(P[I].bActive);
        E.Put(P[I].hClient);
        PutBlob(E, P[I].dwBlobSize, P[I].pBlob);
        E.Put(P[I].vtRequestedDataType);
        E.Put(P[I].wReserved);
    }
}
// The returned definitions point into T: their strings into T.Textos and their blobs into T.Blobs.
// They stay valid only while T lives.
const OPCITEMDEF* GetDefs(TReader& L, std::uint32_t N, TDefs& T) {
    if (!GetWanted(L))
        return nullptr;
    // Each definition is taken to need at least 24 bytes. With 100 bytes left, any N above 4
    // throws before anything is sized.
    if (N > L.Remaining() / 24)
        throw EInvalidFrame("array longer than its frame");
    T.D.resize(N ? N : 1);
    // There are two strings per definition: the access path at 2I and the item ID at 2I+1. For N
    // of 3, entry 1's item ID is Textos[3].
    T.Textos.resize(2 * std::size_t(N));
    T.Blobs.resize(N);
    for (std::uint32_t I = 0; I < N; ++I) {
        OPCITEMDEF& D = T.D[I];
        D.szAccessPath = L.GetWStr(T.Textos[2 * I]) ? T.Textos[2 * I].data() : nullptr;
        D.szItemID = L.GetWStr(T.Textos[2 * I + 1]) ? T.Textos[2 * I + 1].data() : nullptr;
        D.bActive = L.Get<BOOL>();
        D.hClient = L.Get<OPCHANDLE>();
        D.dwBlobSize = L.GetCount(1);
        const std::uint8_t* B = L.GetBytes(D.dwBlobSize);
        T.Blobs[I].assign(B, B + D.dwBlobSize);
        D.pBlob = D.dwBlobSize ? T.Blobs[I].data() : nullptr;
        D.vtRequestedDataType = L.Get<VARTYPE>();
        D.wReserved = L.Get<WORD>();
    }
    return T.D.data();
}

// The blob is freed once written, because the stub's reply takes over the callee's output.
void PutResultado(TWriter& E, OPCITEMRESULT& R) {
    E.Put(R.hServer);
    E.Put(R.vtCanonicalDataType);
    E.Put(R.wReserved);
    E.Put(R.dwAccessRights);
    PutBlob(E, R.dwBlobSize, R.pBlob);
    CoTaskMemFree(R.pBlob);
}
void GetResultado(TReader& L, OPCITEMRESULT& R) {
    R.hServer = L.Get<OPCHANDLE>();
    R.vtCanonicalDataType = L.Get<VARTYPE>();
    R.wReserved = L.Get<WORD>();
    R.dwAccessRights = L.Get<DWORD>();
    R.pBlob = GetBlob(L, R.dwBlobSize);
}

// The timestamp travels as one 64-bit value, and the VARIANT is cleared once written.
void PutEstado(TWriter& E, OPCITEMSTATE& S) {
    E.Put(S.hClient);
    E.Put(S.ftTimeStamp.Valor());
    E.Put(S.wQuality);
    E.Put(S.wReserved);
    PutVariant(E, S.vDataValue);
    VariantClear(&S.vDataValue);
}
void GetEstado(TReader& L, OPCITEMSTATE& S) {
    S.hClient = L.Get<OPCHANDLE>();
    S.ftTimeStamp = FILETIME::De(L.Get<std::uint64_t>());
    S.wQuality = L.Get<WORD>();
    S.wReserved = L.Get<WORD>();
    GetVariant(L, S.vDataValue);
}

void PutAtributos(TWriter& E, OPCITEMATTRIBUTES& A) {
    PutWStrOut(E, A.szAccessPath);
    PutWStrOut(E, A.szItemID);
    E.Put(A.bActive);
    E.Put(A.hClient);
    E.Put(A.hServer);
    E.Put(A.dwAccessRights);
    PutBlob(E, A.dwBlobSize, A.pBlob);
    CoTaskMemFree(A.pBlob);
    E.Put(A.vtRequestedDataType);
    E.Put(A.vtCanonicalDataType);
    E.Put(static_cast<DWORD>(A.dwEUType));
    PutVariant(E, A.vEUInfo);
    VariantClear(&A.vEUInfo);
}
void GetAtributos(TReader& L, OPCITEMATTRIBUTES& A) {
    A.szAccessPath = GetWStrTaskMem(L);
    A.szItemID = GetWStrTaskMem(L);
    A.bActive = L.Get<BOOL>();
    A.hClient = L.Get<OPCHANDLE>();
    A.hServer = L.Get<OPCHANDLE>();
    A.dwAccessRights = L.Get<DWORD>();
    A.pBlob = GetBlob(L, A.dwBlobSize);
    A.vtRequestedDataType = L.Get<VARTYPE>();
    A.vtCanonicalDataType = L.Get<VARTYPE>();
    A.dwEUType = static_cast<OPCEUTYPE>(L.Get<DWORD>());
    GetVariant(L, A.vEUInfo);
}

void PutEstadoServidor(TWriter& E, OPCSERVERSTATUS* S) {
    E.Put<std::uint8_t>(S ? 1 : 0);
    if (!S)
        return;
    E.Put(S->ftStartTime.Valor());
    E.Put(S->ftCurrentTime.Valor());
    E.Put(S->ftLastUpdateTime.Valor());
    E.Put(static_cast<DWORD>(S->dwServerState));
    E.Put(S->dwGroupCount);
    E.Put(S->dwBandWidth);
    E.Put(S->wMajorVersion);
    E.Put(S->wMinorVersion);
    E.Put(S->wBuildNumber);
    E.Put(S->wReserved);
    PutWStrOut(E, S->szVendorInfo);
    CoTaskMemFree(S);
}
void GetEstadoServidor(TReader& L, TRecebido<OPCSERVERSTATUS*>& Em) {
    if (!GetWanted(L))
        return;
    auto* S = static_cast<OPCSERVERSTATUS*>(CoTaskMemAlloc(sizeof(OPCSERVERSTATUS)));
    if (!S)
        throw std::bad_alloc();
    // Zeroing makes szVendorInfo null, so if a later read throws, the holder's Libera frees only
    // the block.
    std::memset(static_cast<void*>(S), 0, sizeof *S);
    Em.V = S; // held from here on: a status cut short frees it
    S->ftStartTime = FILETIME::De(L.Get<std::uint64_t>());
    S->ftCurrentTime = FILETIME::De(L.Get<std::uint64_t>());
    S->ftLastUpdateTime = FILETIME::De(L.Get<std::uint64_t>());
    S->dwServerState = static_cast<OPCSERVERSTATE>(L.Get<DWORD>());
    S->dwGroupCount = L.Get<DWORD>();
    S->dwBandWidth = L.Get<DWORD>();
    S->wMajorVersion = L.Get<WORD>();
    S->wMinorVersion = L.Get<WORD>();
    S->wBuildNumber = L.Get<WORD>();
    S->wReserved = L.Get<WORD>();
    S->szVendorInfo = GetWStrTaskMem(L);
}

void PutTextosOut(TWriter& E, LPWSTR* P, std::uint32_t N) {
    PutStructsOut(E, P, N, [](TWriter& E, LPWSTR& S) { PutWStrOut(E, S); });
}
void GetTextosOut(TReader& L, TArrayRecebido<LPWSTR>& Em) {
    GetStructsOut<LPWSTR>(L, [](TReader& L, LPWSTR& S) { S = GetWStrTaskMem(L); }, 4, Em);
}

void PutVariantsOut(TWriter& E, VARIANT* P, std::uint32_t N) {
    PutStructsOut(E, P, N, [](TWriter& E, VARIANT& V) {
        PutVariant(E, V);
        VariantClear(&V);
    });
}
void GetVariantsOut(TReader& L, TArrayRecebido<VARIANT>& Em) {
    GetStructsOut<VARIANT>(L, [](TReader& L, VARIANT& V) { GetVariant(L, V); }, 2, Em);
}

void GetIfaceOut(TReader& L, REFIID Iid, TRecebido<IUnknown*>& Em) { Em.V = GetInterface(L, Iid); }

// Tem tells a null string from an empty one, since both leave S empty.
std::u16string Texto(TReader& L, bool& Tem) {
    std::u16string S;
    Tem = L.GetWStr(S);
    return S;
}

} // namespace CodecOPC
