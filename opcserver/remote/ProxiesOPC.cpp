#include "opcserver/remote/ProxiesOPC.h"

#include "platform/ipc/ProxiesCom.h"

#include <mutex>

using namespace Ipc;

namespace {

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
void PutVariantsIn(TEscritor& E, const VARIANT* P, std::uint32_t N) {
    E.Put<std::uint8_t>(P ? 1 : 0);
    if (P)
        for (std::uint32_t I = 0; I < N; ++I)
            PutVariant(E, P[I]);
}
const VARIANT* GetVariantsIn(TLeitor& L, std::uint32_t N, TVariants& Vs) {
    if (!GetQuer(L))
        return nullptr;
    if (N > L.Restante() / 2)
        throw EQuadroInvalido("array longer than its frame");
    Vs.V.resize(N ? N : 1);
    for (std::uint32_t I = 0; I < N; ++I)
        GetVariant(L, Vs.V[I]);
    return Vs.V.data();
}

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

void PutBlob(TEscritor& E, DWORD Tamanho, const std::uint8_t* Blob) {
    const DWORD N = Blob ? Tamanho : 0;
    E.Put(N);
    if (N)
        E.PutBytes(Blob, N);
}
// A blob in task memory (null for none).
std::uint8_t* GetBlob(TLeitor& L, DWORD& Tamanho) {
    Tamanho = L.GetContagem(1);
    if (!Tamanho)
        return nullptr;
    auto* B = static_cast<std::uint8_t*>(CoTaskMemAlloc(Tamanho));
    if (!B)
        throw std::bad_alloc();
    std::memcpy(B, L.GetBytes(Tamanho), Tamanho);
    return B;
}

void PutWStrOut(TEscritor& E, LPWSTR S) {
    E.PutWStr(S);
    CoTaskMemFree(S);
}
void GetWStrOut(TLeitor& L, LPWSTR* Out) {
    LPWSTR S = GetWStrTaskMem(L);
    Entrega(Out, S);
}

// OPCITEMDEF, an input: the strings and blob stay the stub's while the call runs.
struct TDefs {
    std::vector<OPCITEMDEF> D;
    std::vector<std::u16string> Textos;
    std::vector<std::vector<std::uint8_t>> Blobs;
};
void PutDefs(TEscritor& E, const OPCITEMDEF* P, std::uint32_t N) {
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
const OPCITEMDEF* GetDefs(TLeitor& L, std::uint32_t N, TDefs& T) {
    if (!GetQuer(L))
        return nullptr;
    if (N > L.Restante() / 24)
        throw EQuadroInvalido("array longer than its frame");
    T.D.resize(N ? N : 1);
    T.Textos.resize(2 * std::size_t(N));
    T.Blobs.resize(N);
    for (std::uint32_t I = 0; I < N; ++I) {
        OPCITEMDEF& D = T.D[I];
        D.szAccessPath = L.GetWStr(T.Textos[2 * I]) ? T.Textos[2 * I].data() : nullptr;
        D.szItemID = L.GetWStr(T.Textos[2 * I + 1]) ? T.Textos[2 * I + 1].data() : nullptr;
        D.bActive = L.Get<BOOL>();
        D.hClient = L.Get<OPCHANDLE>();
        D.dwBlobSize = L.GetContagem(1);
        const std::uint8_t* B = L.GetBytes(D.dwBlobSize);
        T.Blobs[I].assign(B, B + D.dwBlobSize);
        D.pBlob = D.dwBlobSize ? T.Blobs[I].data() : nullptr;
        D.vtRequestedDataType = L.Get<VARTYPE>();
        D.wReserved = L.Get<WORD>();
    }
    return T.D.data();
}

void PutResultado(TEscritor& E, OPCITEMRESULT& R) {
    E.Put(R.hServer);
    E.Put(R.vtCanonicalDataType);
    E.Put(R.wReserved);
    E.Put(R.dwAccessRights);
    PutBlob(E, R.dwBlobSize, R.pBlob);
    CoTaskMemFree(R.pBlob);
}
void GetResultado(TLeitor& L, OPCITEMRESULT& R) {
    R.hServer = L.Get<OPCHANDLE>();
    R.vtCanonicalDataType = L.Get<VARTYPE>();
    R.wReserved = L.Get<WORD>();
    R.dwAccessRights = L.Get<DWORD>();
    R.pBlob = GetBlob(L, R.dwBlobSize);
}

void PutEstado(TEscritor& E, OPCITEMSTATE& S) {
    E.Put(S.hClient);
    E.Put(S.ftTimeStamp.Valor());
    E.Put(S.wQuality);
    E.Put(S.wReserved);
    PutVariant(E, S.vDataValue);
    VariantClear(&S.vDataValue);
}
void GetEstado(TLeitor& L, OPCITEMSTATE& S) {
    S.hClient = L.Get<OPCHANDLE>();
    S.ftTimeStamp = FILETIME::De(L.Get<std::uint64_t>());
    S.wQuality = L.Get<WORD>();
    S.wReserved = L.Get<WORD>();
    GetVariant(L, S.vDataValue);
}

void PutAtributos(TEscritor& E, OPCITEMATTRIBUTES& A) {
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
void GetAtributos(TLeitor& L, OPCITEMATTRIBUTES& A) {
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

void PutEstadoServidor(TEscritor& E, OPCSERVERSTATUS* S) {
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
OPCSERVERSTATUS* GetEstadoServidor(TLeitor& L) {
    if (!GetQuer(L))
        return nullptr;
    auto* S = static_cast<OPCSERVERSTATUS*>(CoTaskMemAlloc(sizeof(OPCSERVERSTATUS)));
    if (!S)
        throw std::bad_alloc();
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
    return S;
}

// Per-entry HRESULTs and other scalar output arrays.
template <class T>
void PutScalarsOut(TEscritor& E, T* P, std::uint32_t N) {
    PutArrayOut(E, P, N);
    CoTaskMemFree(P);
}
template <class T>
void GetScalarsOut(TLeitor& L, T** Out) {
    Entrega(Out, GetArrayTaskMem<T>(L));
}

void PutTextosOut(TEscritor& E, LPWSTR* P, std::uint32_t N) {
    PutStructsOut(E, P, N, [](TEscritor& E, LPWSTR& S) { PutWStrOut(E, S); });
}
LPWSTR* GetTextosOut(TLeitor& L) {
    return GetStructsOut<LPWSTR>(L, [](TLeitor& L, LPWSTR& S) { S = GetWStrTaskMem(L); }, 4);
}

void PutVariantsOut(TEscritor& E, VARIANT* P, std::uint32_t N) {
    PutStructsOut(E, P, N, [](TEscritor& E, VARIANT& V) {
        PutVariant(E, V);
        VariantClear(&V);
    });
}
VARIANT* GetVariantsOut(TLeitor& L) {
    return GetStructsOut<VARIANT>(L, [](TLeitor& L, VARIANT& V) { GetVariant(L, V); }, 2);
}

template <class I>
void GetIfaceOut(TLeitor& L, REFIID Iid, I** Out) {
    IUnknown* P = GetInterface(L, Iid);
    if (Out)
        *Out = static_cast<I*>(P);
    else if (P)
        P->Release();
}

std::u16string Texto(TLeitor& L, bool& Tem) {
    std::u16string S;
    Tem = L.GetWStr(S);
    return S;
}

// ---------------------------------------------------------------------------- server

class TProxyServer : public TParte<IOPCServer> {
public:
    using TParte::TParte;
    HRESULT AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRate, OPCHANDLE hClientGroup, const std::int32_t* pTimeBias,
                     const float* pPercentDeadband, DWORD dwLCID, OPCHANDLE* phServerGroup, DWORD* pRevised,
                     REFIID riid, IUnknown** ppUnk) override {
        auto C = Chamada(1);
        C.In.PutWStr(szName);
        C.In.Put(bActive);
        C.In.Put(dwRate);
        C.In.Put(hClientGroup);
        PutOpt(C.In, pTimeBias);
        PutOpt(C.In, pPercentDeadband);
        C.In.Put(dwLCID);
        PutQuer(C.In, phServerGroup);
        PutQuer(C.In, pRevised);
        C.In.PutGuid(riid);
        PutQuer(C.In, ppUnk);
        return C.Invoca([&](TLeitor& L) {
            const auto H = L.Get<OPCHANDLE>();
            const auto R = L.Get<DWORD>();
            if (phServerGroup)
                *phServerGroup = H;
            if (pRevised)
                *pRevised = R;
            GetIfaceOut(L, riid, ppUnk);
        });
    }
    HRESULT GetErrorString(HRESULT dwError, LCID dwLocale, LPWSTR* ppString) override {
        auto C = Chamada(2);
        C.In.Put(dwError);
        C.In.Put(dwLocale);
        PutQuer(C.In, ppString);
        return C.Invoca([&](TLeitor& L) { GetWStrOut(L, ppString); });
    }
    HRESULT GetGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override {
        auto C = Chamada(3);
        C.In.PutWStr(szName);
        C.In.PutGuid(riid);
        PutQuer(C.In, ppUnk);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, riid, ppUnk); });
    }
    HRESULT GetStatus(OPCSERVERSTATUS** ppServerStatus) override {
        auto C = Chamada(4);
        PutQuer(C.In, ppServerStatus);
        return C.Invoca([&](TLeitor& L) {
            OPCSERVERSTATUS* S = GetEstadoServidor(L);
            if (ppServerStatus)
                *ppServerStatus = S;
            else if (S) {
                CoTaskMemFree(S->szVendorInfo);
                CoTaskMemFree(S);
            }
        });
    }
    HRESULT RemoveGroup(OPCHANDLE h, BOOL bForce) override {
        auto C = Chamada(5);
        C.In.Put(h);
        C.In.Put(bForce);
        return C.Invoca();
    }
    HRESULT CreateGroupEnumerator(DWORD dwScope, REFIID riid, IUnknown** ppUnk) override {
        auto C = Chamada(6);
        C.In.Put(dwScope);
        C.In.PutGuid(riid);
        PutQuer(C.In, ppUnk);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, riid, ppUnk); });
    }
};

void StubServer(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCServer*>(Obj);
    bool Tem = false;
    switch (M) {
    case 1: {
        const std::u16string Nome = Texto(In, Tem);
        const auto Ativo = In.Get<BOOL>();
        const auto Taxa = In.Get<DWORD>();
        const auto HCliente = In.Get<OPCHANDLE>();
        std::int32_t Bias;
        const std::int32_t* PBias = GetOpt(In, Bias);
        float Banda;
        const float* PBanda = GetOpt(In, Banda);
        const auto Lcid = In.Get<DWORD>();
        const bool QuerH = GetQuer(In), QuerR = GetQuer(In);
        const IID Iid = In.GetGuid();
        const bool QuerU = GetQuer(In);
        OPCHANDLE H = 0;
        DWORD R = 0;
        IUnknown* U = nullptr;
        Out.Put(S->AddGroup(Tem ? Nome.c_str() : nullptr, Ativo, Taxa, HCliente, PBias, PBanda, Lcid,
                            QuerH ? &H : nullptr, QuerR ? &R : nullptr, Iid, QuerU ? &U : nullptr));
        Out.Put(H);
        Out.Put(R);
        PutInterfaceOut(Out, U);
        return;
    }
    case 2: {
        const auto Erro = In.Get<HRESULT>();
        const auto Local = In.Get<LCID>();
        const bool Quer = GetQuer(In);
        LPWSTR T = nullptr;
        Out.Put(S->GetErrorString(Erro, Local, Quer ? &T : nullptr));
        PutWStrOut(Out, T);
        return;
    }
    case 3:
    case 6: {
        std::u16string Nome;
        DWORD Escopo = 0;
        if (M == 3)
            Nome = Texto(In, Tem);
        else
            Escopo = In.Get<DWORD>();
        const IID Iid = In.GetGuid();
        const bool Quer = GetQuer(In);
        IUnknown* U = nullptr;
        Out.Put(M == 3 ? S->GetGroupByName(Tem ? Nome.c_str() : nullptr, Iid, Quer ? &U : nullptr)
                       : S->CreateGroupEnumerator(Escopo, Iid, Quer ? &U : nullptr));
        PutInterfaceOut(Out, U);
        return;
    }
    case 4: {
        const bool Quer = GetQuer(In);
        OPCSERVERSTATUS* St = nullptr;
        Out.Put(S->GetStatus(Quer ? &St : nullptr));
        PutEstadoServidor(Out, St);
        return;
    }
    case 5: {
        const auto H = In.Get<OPCHANDLE>();
        Out.Put(S->RemoveGroup(H, In.Get<BOOL>()));
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

class TProxyCommon : public TParte<IOPCCommon> {
public:
    using TParte::TParte;
    HRESULT SetLocaleID(LCID dwLcid) override {
        auto C = Chamada(1);
        C.In.Put(dwLcid);
        return C.Invoca();
    }
    HRESULT GetLocaleID(LCID* pdwLcid) override {
        auto C = Chamada(2);
        PutQuer(C.In, pdwLcid);
        return C.Invoca([&](TLeitor& L) {
            const auto V = L.Get<LCID>();
            if (pdwLcid)
                *pdwLcid = V;
        });
    }
    HRESULT QueryAvailableLocaleIDs(DWORD* pdwCount, LCID** pdwLcid) override {
        auto C = Chamada(3);
        PutQuer(C.In, pdwCount);
        PutQuer(C.In, pdwLcid);
        return C.Invoca([&](TLeitor& L) {
            const auto N = L.Get<DWORD>();
            if (pdwCount)
                *pdwCount = N;
            GetScalarsOut(L, pdwLcid);
        });
    }
    HRESULT GetErrorString(HRESULT dwError, LPWSTR* ppString) override {
        auto C = Chamada(4);
        C.In.Put(dwError);
        PutQuer(C.In, ppString);
        return C.Invoca([&](TLeitor& L) { GetWStrOut(L, ppString); });
    }
    HRESULT SetClientName(LPCWSTR szName) override {
        auto C = Chamada(5);
        C.In.PutWStr(szName);
        return C.Invoca();
    }
};

void StubCommon(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCCommon*>(Obj);
    bool Tem = false;
    switch (M) {
    case 1:
        Out.Put(S->SetLocaleID(In.Get<LCID>()));
        return;
    case 2: {
        const bool Quer = GetQuer(In);
        LCID V = 0;
        Out.Put(S->GetLocaleID(Quer ? &V : nullptr));
        Out.Put(V);
        return;
    }
    case 3: {
        const bool QuerN = GetQuer(In), QuerL = GetQuer(In);
        DWORD N = 0;
        LCID* Lista = nullptr;
        Out.Put(S->QueryAvailableLocaleIDs(QuerN ? &N : nullptr, QuerL ? &Lista : nullptr));
        Out.Put(N);
        PutScalarsOut(Out, Lista, N);
        return;
    }
    case 4: {
        const auto Erro = In.Get<HRESULT>();
        const bool Quer = GetQuer(In);
        LPWSTR T = nullptr;
        Out.Put(S->GetErrorString(Erro, Quer ? &T : nullptr));
        PutWStrOut(Out, T);
        return;
    }
    case 5: {
        const std::u16string Nome = Texto(In, Tem);
        Out.Put(S->SetClientName(Tem ? Nome.c_str() : nullptr));
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

class TProxyPublicos : public TParte<IOPCServerPublicGroups> {
public:
    using TParte::TParte;
    HRESULT GetPublicGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) override {
        auto C = Chamada(1);
        C.In.PutWStr(szName);
        C.In.PutGuid(riid);
        PutQuer(C.In, ppUnk);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, riid, ppUnk); });
    }
    HRESULT RemovePublicGroup(OPCHANDLE h, BOOL bForce) override {
        auto C = Chamada(2);
        C.In.Put(h);
        C.In.Put(bForce);
        return C.Invoca();
    }
};

void StubPublicos(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCServerPublicGroups*>(Obj);
    bool Tem = false;
    if (M == 1) {
        const std::u16string Nome = Texto(In, Tem);
        const IID Iid = In.GetGuid();
        const bool Quer = GetQuer(In);
        IUnknown* U = nullptr;
        Out.Put(S->GetPublicGroupByName(Tem ? Nome.c_str() : nullptr, Iid, Quer ? &U : nullptr));
        PutInterfaceOut(Out, U);
    } else if (M == 2) {
        const auto H = In.Get<OPCHANDLE>();
        Out.Put(S->RemovePublicGroup(H, In.Get<BOOL>()));
    } else {
        Out.Put(E_NOTIMPL);
    }
}

class TProxyBrowse : public TParte<IOPCBrowseServerAddressSpace> {
public:
    using TParte::TParte;
    HRESULT QueryOrganization(OPCNAMESPACETYPE* p) override {
        auto C = Chamada(1);
        PutQuer(C.In, p);
        return C.Invoca([&](TLeitor& L) {
            const auto V = L.Get<DWORD>();
            if (p)
                *p = static_cast<OPCNAMESPACETYPE>(V);
        });
    }
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION d, LPCWSTR s) override {
        auto C = Chamada(2);
        C.In.Put(static_cast<DWORD>(d));
        C.In.PutWStr(s);
        return C.Invoca();
    }
    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE t, LPCWSTR f, VARTYPE vt, DWORD r, IEnumString** pp) override {
        auto C = Chamada(3);
        C.In.Put(static_cast<DWORD>(t));
        C.In.PutWStr(f);
        C.In.Put(vt);
        C.In.Put(r);
        PutQuer(C.In, pp);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, IEnumString::IID_, pp); });
    }
    HRESULT GetItemID(LPCWSTR d, LPWSTR* id) override {
        auto C = Chamada(4);
        C.In.PutWStr(d);
        PutQuer(C.In, id);
        return C.Invoca([&](TLeitor& L) { GetWStrOut(L, id); });
    }
    HRESULT BrowseAccessPaths(LPCWSTR id, IEnumString** pp) override {
        auto C = Chamada(5);
        C.In.PutWStr(id);
        PutQuer(C.In, pp);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, IEnumString::IID_, pp); });
    }
};

void StubBrowse(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCBrowseServerAddressSpace*>(Obj);
    bool Tem = false;
    switch (M) {
    case 1: {
        const bool Quer = GetQuer(In);
        OPCNAMESPACETYPE T{};
        Out.Put(S->QueryOrganization(Quer ? &T : nullptr));
        Out.Put(static_cast<DWORD>(T));
        return;
    }
    case 2: {
        const auto D = static_cast<OPCBROWSEDIRECTION>(In.Get<DWORD>());
        const std::u16string T = Texto(In, Tem);
        Out.Put(S->ChangeBrowsePosition(D, Tem ? T.c_str() : nullptr));
        return;
    }
    case 3: {
        const auto Tipo = static_cast<OPCBROWSETYPE>(In.Get<DWORD>());
        const std::u16string F = Texto(In, Tem);
        const auto Vt = In.Get<VARTYPE>();
        const auto R = In.Get<DWORD>();
        const bool Quer = GetQuer(In);
        IEnumString* E = nullptr;
        Out.Put(S->BrowseOPCItemIDs(Tipo, Tem ? F.c_str() : nullptr, Vt, R, Quer ? &E : nullptr));
        PutInterfaceOut(Out, E);
        return;
    }
    case 4: {
        const std::u16string D = Texto(In, Tem);
        const bool Quer = GetQuer(In);
        LPWSTR T = nullptr;
        Out.Put(S->GetItemID(Tem ? D.c_str() : nullptr, Quer ? &T : nullptr));
        PutWStrOut(Out, T);
        return;
    }
    case 5: {
        const std::u16string D = Texto(In, Tem);
        const bool Quer = GetQuer(In);
        IEnumString* E = nullptr;
        Out.Put(S->BrowseAccessPaths(Tem ? D.c_str() : nullptr, Quer ? &E : nullptr));
        PutInterfaceOut(Out, E);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

class TProxyPropriedades : public TParte<IOPCItemProperties> {
public:
    using TParte::TParte;
    HRESULT QueryAvailableProperties(LPCWSTR id, DWORD* pN, DWORD** ppIds, LPWSTR** ppDesc, VARTYPE** ppTipos) override {
        auto C = Chamada(1);
        C.In.PutWStr(id);
        PutQuer(C.In, pN);
        PutQuer(C.In, ppIds);
        PutQuer(C.In, ppDesc);
        PutQuer(C.In, ppTipos);
        return C.Invoca([&](TLeitor& L) {
            const auto N = L.Get<DWORD>();
            if (pN)
                *pN = N;
            GetScalarsOut(L, ppIds);
            Entrega(ppDesc, GetTextosOut(L));
            GetScalarsOut(L, ppTipos);
        });
    }
    HRESULT GetItemProperties(LPCWSTR id, DWORD n, const DWORD* ids, VARIANT** ppData, HRESULT** ppErr) override {
        auto C = Chamada(2);
        C.In.PutWStr(id);
        C.In.Put(n);
        PutIn(C.In, ids, n);
        PutQuer(C.In, ppData);
        PutQuer(C.In, ppErr);
        return C.Invoca([&](TLeitor& L) {
            Entrega(ppData, GetVariantsOut(L));
            GetScalarsOut(L, ppErr);
        });
    }
    HRESULT LookupItemIDs(LPCWSTR id, DWORD n, const DWORD* ids, LPWSTR** ppNovos, HRESULT** ppErr) override {
        auto C = Chamada(3);
        C.In.PutWStr(id);
        C.In.Put(n);
        PutIn(C.In, ids, n);
        PutQuer(C.In, ppNovos);
        PutQuer(C.In, ppErr);
        return C.Invoca([&](TLeitor& L) {
            Entrega(ppNovos, GetTextosOut(L));
            GetScalarsOut(L, ppErr);
        });
    }
};

void StubPropriedades(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCItemProperties*>(Obj);
    bool Tem = false;
    const std::u16string Id = Texto(In, Tem);
    const LPCWSTR PId = Tem ? Id.c_str() : nullptr;
    if (M == 1) {
        const bool QN = GetQuer(In), QI = GetQuer(In), QD = GetQuer(In), QT = GetQuer(In);
        DWORD N = 0;
        DWORD* Ids = nullptr;
        LPWSTR* Desc = nullptr;
        VARTYPE* Tipos = nullptr;
        Out.Put(S->QueryAvailableProperties(PId, QN ? &N : nullptr, QI ? &Ids : nullptr, QD ? &Desc : nullptr,
                                            QT ? &Tipos : nullptr));
        Out.Put(N);
        PutScalarsOut(Out, Ids, N);
        PutTextosOut(Out, Desc, N);
        PutScalarsOut(Out, Tipos, N);
    } else if (M == 2 || M == 3) {
        const auto N = In.Get<DWORD>();
        std::vector<DWORD> V;
        const DWORD* Ids = GetIn(In, N, V);
        const bool QD = GetQuer(In), QE = GetQuer(In);
        HRESULT* Erros = nullptr;
        if (M == 2) {
            VARIANT* Dados = nullptr;
            Out.Put(S->GetItemProperties(PId, N, Ids, QD ? &Dados : nullptr, QE ? &Erros : nullptr));
            PutVariantsOut(Out, Dados, N);
        } else {
            LPWSTR* Novos = nullptr;
            Out.Put(S->LookupItemIDs(PId, N, Ids, QD ? &Novos : nullptr, QE ? &Erros : nullptr));
            PutTextosOut(Out, Novos, N);
        }
        PutScalarsOut(Out, Erros, N);
    } else {
        Out.Put(E_NOTIMPL);
    }
}

template <class I>
class TProxyPersistBase : public TParte<I> {
public:
    using TParte<I>::TParte;
    HRESULT GetClassID(CLSID* p) override {
        auto C = this->Chamada(1);
        PutQuer(C.In, p);
        return C.Invoca([&](TLeitor& L) {
            const CLSID G = L.GetGuid();
            if (p)
                *p = G;
        });
    }
};

class TProxyPersistFile : public TProxyPersistBase<IPersistFile> {
public:
    using TProxyPersistBase::TProxyPersistBase;
    HRESULT IsDirty() override { return Chamada(2).Invoca(); }
    HRESULT Load(LPCWSTR f, DWORD m) override {
        auto C = Chamada(3);
        C.In.PutWStr(f);
        C.In.Put(m);
        return C.Invoca();
    }
    HRESULT Save(LPCWSTR f, BOOL r) override {
        auto C = Chamada(4);
        C.In.PutWStr(f);
        C.In.Put(r);
        return C.Invoca();
    }
    HRESULT SaveCompleted(LPCWSTR f) override {
        auto C = Chamada(5);
        C.In.PutWStr(f);
        return C.Invoca();
    }
    HRESULT GetCurFile(LPWSTR* pp) override {
        auto C = Chamada(6);
        PutQuer(C.In, pp);
        return C.Invoca([&](TLeitor& L) { GetWStrOut(L, pp); });
    }
};

void StubPersist(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IPersist*>(Obj);
    if (M == 1) {
        const bool Quer = GetQuer(In);
        CLSID C{};
        Out.Put(S->GetClassID(Quer ? &C : nullptr));
        Out.PutGuid(C);
    } else {
        Out.Put(E_NOTIMPL);
    }
}

void StubPersistFile(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IPersistFile*>(Obj);
    bool Tem = false;
    switch (M) {
    case 1:
        StubPersist(static_cast<IPersist*>(S), M, In, Out);
        return;
    case 2:
        Out.Put(S->IsDirty());
        return;
    case 3:
    case 4: {
        const std::u16string F = Texto(In, Tem);
        const auto X = In.Get<DWORD>();
        Out.Put(M == 3 ? S->Load(Tem ? F.c_str() : nullptr, X)
                       : S->Save(Tem ? F.c_str() : nullptr, static_cast<BOOL>(X)));
        return;
    }
    case 5: {
        const std::u16string F = Texto(In, Tem);
        Out.Put(S->SaveCompleted(Tem ? F.c_str() : nullptr));
        return;
    }
    case 6: {
        const bool Quer = GetQuer(In);
        LPWSTR T = nullptr;
        Out.Put(S->GetCurFile(Quer ? &T : nullptr));
        PutWStrOut(Out, T);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

// ---------------------------------------------------------------------------- group

class TProxyEstado : public TParte<IOPCGroupStateMgt> {
public:
    using TParte::TParte;
    HRESULT GetState(DWORD* pRate, BOOL* pActive, LPWSTR* ppName, std::int32_t* pBias, float* pBanda, LCID* pLcid,
                     OPCHANDLE* phC, OPCHANDLE* phS) override {
        auto C = Chamada(1);
        for (const void* P : {static_cast<const void*>(pRate), static_cast<const void*>(pActive),
                              static_cast<const void*>(ppName), static_cast<const void*>(pBias),
                              static_cast<const void*>(pBanda), static_cast<const void*>(pLcid),
                              static_cast<const void*>(phC), static_cast<const void*>(phS)})
            PutQuer(C.In, P);
        return C.Invoca([&](TLeitor& L) {
            const auto Rate = L.Get<DWORD>();
            const auto Ativo = L.Get<BOOL>();
            GetWStrOut(L, ppName);
            const auto Bias = L.Get<std::int32_t>();
            const auto Banda = L.Get<float>();
            const auto Lcid = L.Get<LCID>();
            const auto HC = L.Get<OPCHANDLE>();
            const auto HS = L.Get<OPCHANDLE>();
            if (pRate)
                *pRate = Rate;
            if (pActive)
                *pActive = Ativo;
            if (pBias)
                *pBias = Bias;
            if (pBanda)
                *pBanda = Banda;
            if (pLcid)
                *pLcid = Lcid;
            if (phC)
                *phC = HC;
            if (phS)
                *phS = HS;
        });
    }
    HRESULT SetState(const DWORD* pRate, DWORD* pRevised, const BOOL* pActive, const std::int32_t* pBias,
                     const float* pBanda, const LCID* pLcid, const OPCHANDLE* phC) override {
        auto C = Chamada(2);
        PutOpt(C.In, pRate);
        PutQuer(C.In, pRevised);
        PutOpt(C.In, pActive);
        PutOpt(C.In, pBias);
        PutOpt(C.In, pBanda);
        PutOpt(C.In, pLcid);
        PutOpt(C.In, phC);
        return C.Invoca([&](TLeitor& L) {
            const auto R = L.Get<DWORD>();
            if (pRevised)
                *pRevised = R;
        });
    }
    HRESULT SetName(LPCWSTR n) override {
        auto C = Chamada(3);
        C.In.PutWStr(n);
        return C.Invoca();
    }
    HRESULT CloneGroup(LPCWSTR n, REFIID riid, IUnknown** pp) override {
        auto C = Chamada(4);
        C.In.PutWStr(n);
        C.In.PutGuid(riid);
        PutQuer(C.In, pp);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, riid, pp); });
    }
};

void StubEstado(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCGroupStateMgt*>(Obj);
    bool Tem = false;
    switch (M) {
    case 1: {
        bool Q[8];
        for (bool& B : Q)
            B = GetQuer(In);
        DWORD Rate = 0;
        BOOL Ativo = 0;
        LPWSTR Nome = nullptr;
        std::int32_t Bias = 0;
        float Banda = 0;
        LCID Lcid = 0;
        OPCHANDLE HC = 0, HS = 0;
        Out.Put(S->GetState(Q[0] ? &Rate : nullptr, Q[1] ? &Ativo : nullptr, Q[2] ? &Nome : nullptr,
                            Q[3] ? &Bias : nullptr, Q[4] ? &Banda : nullptr, Q[5] ? &Lcid : nullptr,
                            Q[6] ? &HC : nullptr, Q[7] ? &HS : nullptr));
        Out.Put(Rate);
        Out.Put(Ativo);
        PutWStrOut(Out, Nome);
        Out.Put(Bias);
        Out.Put(Banda);
        Out.Put(Lcid);
        Out.Put(HC);
        Out.Put(HS);
        return;
    }
    case 2: {
        DWORD Rate;
        const DWORD* PRate = GetOpt(In, Rate);
        const bool QuerR = GetQuer(In);
        BOOL Ativo;
        const BOOL* PAtivo = GetOpt(In, Ativo);
        std::int32_t Bias;
        const std::int32_t* PBias = GetOpt(In, Bias);
        float Banda;
        const float* PBanda = GetOpt(In, Banda);
        LCID Lcid;
        const LCID* PLcid = GetOpt(In, Lcid);
        OPCHANDLE HC;
        const OPCHANDLE* PHC = GetOpt(In, HC);
        DWORD Revisada = 0;
        Out.Put(S->SetState(PRate, QuerR ? &Revisada : nullptr, PAtivo, PBias, PBanda, PLcid, PHC));
        Out.Put(Revisada);
        return;
    }
    case 3: {
        const std::u16string N = Texto(In, Tem);
        Out.Put(S->SetName(Tem ? N.c_str() : nullptr));
        return;
    }
    case 4: {
        const std::u16string N = Texto(In, Tem);
        const IID Iid = In.GetGuid();
        const bool Quer = GetQuer(In);
        IUnknown* U = nullptr;
        Out.Put(S->CloneGroup(Tem ? N.c_str() : nullptr, Iid, Quer ? &U : nullptr));
        PutInterfaceOut(Out, U);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

class TProxyPublico : public TParte<IOPCPublicGroupStateMgt> {
public:
    using TParte::TParte;
    HRESULT GetState(BOOL* p) override {
        auto C = Chamada(1);
        PutQuer(C.In, p);
        return C.Invoca([&](TLeitor& L) {
            const auto V = L.Get<BOOL>();
            if (p)
                *p = V;
        });
    }
    HRESULT MoveToPublic() override { return Chamada(2).Invoca(); }
};

void StubPublico(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCPublicGroupStateMgt*>(Obj);
    if (M == 1) {
        const bool Quer = GetQuer(In);
        BOOL V = 0;
        Out.Put(S->GetState(Quer ? &V : nullptr));
        Out.Put(V);
    } else if (M == 2) {
        Out.Put(S->MoveToPublic());
    } else {
        Out.Put(E_NOTIMPL);
    }
}

class TProxySync : public TParte<IOPCSyncIO> {
public:
    using TParte::TParte;
    HRESULT Read(OPCDATASOURCE src, DWORD n, const OPCHANDLE* h, OPCITEMSTATE** ppV, HRESULT** ppE) override {
        auto C = Chamada(1);
        C.In.Put(static_cast<DWORD>(src));
        C.In.Put(n);
        PutIn(C.In, h, n);
        PutQuer(C.In, ppV);
        PutQuer(C.In, ppE);
        return C.Invoca([&](TLeitor& L) {
            Entrega(ppV, GetStructsOut<OPCITEMSTATE>(L, GetEstado, 18));
            GetScalarsOut(L, ppE);
        });
    }
    HRESULT Write(DWORD n, const OPCHANDLE* h, const VARIANT* v, HRESULT** ppE) override {
        auto C = Chamada(2);
        C.In.Put(n);
        PutIn(C.In, h, n);
        PutVariantsIn(C.In, v, n);
        PutQuer(C.In, ppE);
        return C.Invoca([&](TLeitor& L) { GetScalarsOut(L, ppE); });
    }
};

void StubSync(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCSyncIO*>(Obj);
    if (M == 1) {
        const auto Src = static_cast<OPCDATASOURCE>(In.Get<DWORD>());
        const auto N = In.Get<DWORD>();
        std::vector<OPCHANDLE> H;
        const OPCHANDLE* PH = GetIn(In, N, H);
        const bool QV = GetQuer(In), QE = GetQuer(In);
        OPCITEMSTATE* V = nullptr;
        HRESULT* E = nullptr;
        Out.Put(S->Read(Src, N, PH, QV ? &V : nullptr, QE ? &E : nullptr));
        PutStructsOut(Out, V, N, PutEstado);
        PutScalarsOut(Out, E, N);
    } else if (M == 2) {
        const auto N = In.Get<DWORD>();
        std::vector<OPCHANDLE> H;
        const OPCHANDLE* PH = GetIn(In, N, H);
        TVariants Vs;
        const VARIANT* PV = GetVariantsIn(In, N, Vs);
        const bool QE = GetQuer(In);
        HRESULT* E = nullptr;
        Out.Put(S->Write(N, PH, PV, QE ? &E : nullptr));
        PutScalarsOut(Out, E, N);
    } else {
        Out.Put(E_NOTIMPL);
    }
}

class TProxyItens : public TParte<IOPCItemMgt> {
public:
    using TParte::TParte;
    HRESULT AddItems(DWORD n, const OPCITEMDEF* d, OPCITEMRESULT** ppR, HRESULT** ppE) override {
        return Defs(1, n, d, nullptr, ppR, ppE);
    }
    HRESULT ValidateItems(DWORD n, const OPCITEMDEF* d, BOOL b, OPCITEMRESULT** ppR, HRESULT** ppE) override {
        return Defs(2, n, d, &b, ppR, ppE);
    }
    HRESULT RemoveItems(DWORD n, const OPCHANDLE* h, HRESULT** ppE) override {
        return Handles(3, n, h, nullptr, nullptr, nullptr, ppE);
    }
    HRESULT SetActiveState(DWORD n, const OPCHANDLE* h, BOOL b, HRESULT** ppE) override {
        return Handles(4, n, h, &b, nullptr, nullptr, ppE);
    }
    HRESULT SetClientHandles(DWORD n, const OPCHANDLE* h, const OPCHANDLE* c, HRESULT** ppE) override {
        return Handles(5, n, h, nullptr, c, nullptr, ppE);
    }
    HRESULT SetDatatypes(DWORD n, const OPCHANDLE* h, const VARTYPE* t, HRESULT** ppE) override {
        return Handles(6, n, h, nullptr, nullptr, t, ppE);
    }
    HRESULT CreateEnumerator(REFIID riid, IUnknown** pp) override {
        auto C = Chamada(7);
        C.In.PutGuid(riid);
        PutQuer(C.In, pp);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, riid, pp); });
    }

private:
    HRESULT Defs(std::uint16_t M, DWORD n, const OPCITEMDEF* d, const BOOL* b, OPCITEMRESULT** ppR, HRESULT** ppE) {
        auto C = Chamada(M);
        C.In.Put(n);
        PutDefs(C.In, d, n);
        if (b)
            C.In.Put(*b);
        PutQuer(C.In, ppR);
        PutQuer(C.In, ppE);
        return C.Invoca([&](TLeitor& L) {
            Entrega(ppR, GetStructsOut<OPCITEMRESULT>(L, GetResultado, 16));
            GetScalarsOut(L, ppE);
        });
    }
    HRESULT Handles(std::uint16_t M, DWORD n, const OPCHANDLE* h, const BOOL* b, const OPCHANDLE* c, const VARTYPE* t,
                    HRESULT** ppE) {
        auto C = Chamada(M);
        C.In.Put(n);
        PutIn(C.In, h, n);
        if (M == 4)
            C.In.Put(*b);
        if (M == 5)
            PutIn(C.In, c, n);
        if (M == 6)
            PutIn(C.In, t, n);
        PutQuer(C.In, ppE);
        return C.Invoca([&](TLeitor& L) { GetScalarsOut(L, ppE); });
    }
};

void StubItens(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCItemMgt*>(Obj);
    if (M == 1 || M == 2) {
        const auto N = In.Get<DWORD>();
        TDefs T;
        const OPCITEMDEF* D = GetDefs(In, N, T);
        const BOOL B = M == 2 ? In.Get<BOOL>() : FALSE;
        const bool QR = GetQuer(In), QE = GetQuer(In);
        OPCITEMRESULT* R = nullptr;
        HRESULT* E = nullptr;
        Out.Put(M == 1 ? S->AddItems(N, D, QR ? &R : nullptr, QE ? &E : nullptr)
                       : S->ValidateItems(N, D, B, QR ? &R : nullptr, QE ? &E : nullptr));
        PutStructsOut(Out, R, N, PutResultado);
        PutScalarsOut(Out, E, N);
        return;
    }
    if (M >= 3 && M <= 6) {
        const auto N = In.Get<DWORD>();
        std::vector<OPCHANDLE> H, Cl;
        std::vector<VARTYPE> Tp;
        const OPCHANDLE* PH = GetIn(In, N, H);
        BOOL B = FALSE;
        const OPCHANDLE* PC = nullptr;
        const VARTYPE* PT = nullptr;
        if (M == 4)
            B = In.Get<BOOL>();
        if (M == 5)
            PC = GetIn(In, N, Cl);
        if (M == 6)
            PT = GetIn(In, N, Tp);
        const bool QE = GetQuer(In);
        HRESULT* E = nullptr;
        HRESULT Hr = E_NOTIMPL;
        switch (M) {
        case 3:
            Hr = S->RemoveItems(N, PH, QE ? &E : nullptr);
            break;
        case 4:
            Hr = S->SetActiveState(N, PH, B, QE ? &E : nullptr);
            break;
        case 5:
            Hr = S->SetClientHandles(N, PH, PC, QE ? &E : nullptr);
            break;
        default:
            Hr = S->SetDatatypes(N, PH, PT, QE ? &E : nullptr);
        }
        Out.Put(Hr);
        PutScalarsOut(Out, E, N);
        return;
    }
    if (M == 7) {
        const IID Iid = In.GetGuid();
        const bool Quer = GetQuer(In);
        IUnknown* U = nullptr;
        Out.Put(S->CreateEnumerator(Iid, Quer ? &U : nullptr));
        PutInterfaceOut(Out, U);
        return;
    }
    Out.Put(E_NOTIMPL);
}

class TProxyAsync : public TParte<IOPCAsyncIO2> {
public:
    using TParte::TParte;
    HRESULT Read(DWORD n, const OPCHANDLE* h, DWORD t, DWORD* pC, HRESULT** ppE) override {
        auto C = Chamada(1);
        C.In.Put(n);
        PutIn(C.In, h, n);
        C.In.Put(t);
        PutQuer(C.In, pC);
        PutQuer(C.In, ppE);
        return C.Invoca([&](TLeitor& L) { Cancel(L, pC), GetScalarsOut(L, ppE); });
    }
    HRESULT Write(DWORD n, const OPCHANDLE* h, const VARIANT* v, DWORD t, DWORD* pC, HRESULT** ppE) override {
        auto C = Chamada(2);
        C.In.Put(n);
        PutIn(C.In, h, n);
        PutVariantsIn(C.In, v, n);
        C.In.Put(t);
        PutQuer(C.In, pC);
        PutQuer(C.In, ppE);
        return C.Invoca([&](TLeitor& L) { Cancel(L, pC), GetScalarsOut(L, ppE); });
    }
    HRESULT Refresh2(OPCDATASOURCE s, DWORD t, DWORD* pC) override {
        auto C = Chamada(3);
        C.In.Put(static_cast<DWORD>(s));
        C.In.Put(t);
        PutQuer(C.In, pC);
        return C.Invoca([&](TLeitor& L) { Cancel(L, pC); });
    }
    HRESULT Cancel2(DWORD id) override {
        auto C = Chamada(4);
        C.In.Put(id);
        return C.Invoca();
    }
    HRESULT SetEnable(BOOL b) override {
        auto C = Chamada(5);
        C.In.Put(b);
        return C.Invoca();
    }
    HRESULT GetEnable(BOOL* p) override {
        auto C = Chamada(6);
        PutQuer(C.In, p);
        return C.Invoca([&](TLeitor& L) {
            const auto V = L.Get<BOOL>();
            if (p)
                *p = V;
        });
    }

private:
    static void Cancel(TLeitor& L, DWORD* pC) {
        const auto V = L.Get<DWORD>();
        if (pC)
            *pC = V;
    }
};

void StubAsync(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCAsyncIO2*>(Obj);
    switch (M) {
    case 1:
    case 2: {
        const auto N = In.Get<DWORD>();
        std::vector<OPCHANDLE> H;
        const OPCHANDLE* PH = GetIn(In, N, H);
        TVariants Vs;
        const VARIANT* PV = M == 2 ? GetVariantsIn(In, N, Vs) : nullptr;
        const auto T = In.Get<DWORD>();
        const bool QC = GetQuer(In), QE = GetQuer(In);
        DWORD Cancel = 0;
        HRESULT* E = nullptr;
        Out.Put(M == 1 ? S->Read(N, PH, T, QC ? &Cancel : nullptr, QE ? &E : nullptr)
                       : S->Write(N, PH, PV, T, QC ? &Cancel : nullptr, QE ? &E : nullptr));
        Out.Put(Cancel);
        PutScalarsOut(Out, E, N);
        return;
    }
    case 3: {
        const auto Src = static_cast<OPCDATASOURCE>(In.Get<DWORD>());
        const auto T = In.Get<DWORD>();
        const bool QC = GetQuer(In);
        DWORD Cancel = 0;
        Out.Put(S->Refresh2(Src, T, QC ? &Cancel : nullptr));
        Out.Put(Cancel);
        return;
    }
    case 4:
        Out.Put(S->Cancel2(In.Get<DWORD>()));
        return;
    case 5:
        Out.Put(S->SetEnable(In.Get<BOOL>()));
        return;
    case 6: {
        const bool Quer = GetQuer(In);
        BOOL V = 0;
        Out.Put(S->GetEnable(Quer ? &V : nullptr));
        Out.Put(V);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

class TProxyAtributos : public TParte<IEnumOPCItemAttributes> {
public:
    using TParte::TParte;
    HRESULT Next(DWORD celt, OPCITEMATTRIBUTES** pp, DWORD* pF) override {
        auto C = Chamada(1);
        C.In.Put(celt);
        PutQuer(C.In, pp);
        PutQuer(C.In, pF);
        return C.Invoca([&](TLeitor& L) {
            const auto F = L.Get<DWORD>();
            if (pF)
                *pF = F;
            Entrega(pp, GetStructsOut<OPCITEMATTRIBUTES>(L, GetAtributos, 40));
        });
    }
    HRESULT Skip(DWORD celt) override {
        auto C = Chamada(2);
        C.In.Put(celt);
        return C.Invoca();
    }
    HRESULT Reset() override { return Chamada(3).Invoca(); }
    HRESULT Clone(IEnumOPCItemAttributes** pp) override {
        auto C = Chamada(4);
        PutQuer(C.In, pp);
        return C.Invoca([&](TLeitor& L) { GetIfaceOut(L, IEnumOPCItemAttributes::IID_, pp); });
    }
};

void StubAtributos(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IEnumOPCItemAttributes*>(Obj);
    switch (M) {
    case 1: {
        const auto Celt = In.Get<DWORD>();
        const bool QA = GetQuer(In), QF = GetQuer(In);
        OPCITEMATTRIBUTES* A = nullptr;
        DWORD F = 0;
        Out.Put(Celt > MaxNext ? E_OUTOFMEMORY : S->Next(Celt, QA ? &A : nullptr, QF ? &F : nullptr));
        Out.Put(F);
        PutStructsOut(Out, A, F, PutAtributos);
        return;
    }
    case 2:
        Out.Put(S->Skip(In.Get<DWORD>()));
        return;
    case 3:
        Out.Put(S->Reset());
        return;
    case 4: {
        const bool Quer = GetQuer(In);
        IEnumOPCItemAttributes* E = nullptr;
        Out.Put(S->Clone(Quer ? &E : nullptr));
        PutInterfaceOut(Out, E);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

// ---------------------------------------------------------------------------- client sinks

void PutDados(TEscritor& E, DWORD n, const OPCHANDLE* h, const VARIANT* v, const WORD* q, const FILETIME* t,
              const HRESULT* e) {
    E.Put(n);
    PutIn(E, h, n);
    PutVariantsIn(E, v, n);
    PutIn(E, q, n);
    E.Put<std::uint8_t>(t ? 1 : 0);
    if (t)
        for (DWORD I = 0; I < n; ++I)
            E.Put(t[I].Valor());
    PutIn(E, e, n);
}

class TProxyDados : public TParte<IOPCDataCallback> {
public:
    using TParte::TParte;
    HRESULT OnDataChange(DWORD t, OPCHANDLE g, HRESULT mq, HRESULT me, DWORD n, const OPCHANDLE* h, const VARIANT* v,
                         const WORD* q, const FILETIME* ft, const HRESULT* e) override {
        return Dados(1, t, g, mq, me, n, h, v, q, ft, e, true);
    }
    HRESULT OnReadComplete(DWORD t, OPCHANDLE g, HRESULT mq, HRESULT me, DWORD n, const OPCHANDLE* h,
                           const VARIANT* v, const WORD* q, const FILETIME* ft, const HRESULT* e) override {
        return Dados(2, t, g, mq, me, n, h, v, q, ft, e, false);
    }
    HRESULT OnWriteComplete(DWORD t, OPCHANDLE g, HRESULT me, DWORD n, const OPCHANDLE* h, const HRESULT* e) override {
        auto C = Chamada(3);
        C.In.Put(t);
        C.In.Put(g);
        C.In.Put(me);
        C.In.Put(n);
        PutIn(C.In, h, n);
        PutIn(C.In, e, n);
        return C.Avisa(false);
    }
    HRESULT OnCancelComplete(DWORD t, OPCHANDLE g) override {
        auto C = Chamada(4);
        C.In.Put(t);
        C.In.Put(g);
        return C.Avisa(false);
    }

private:
    HRESULT Dados(std::uint16_t M, DWORD t, OPCHANDLE g, HRESULT mq, HRESULT me, DWORD n, const OPCHANDLE* h,
                  const VARIANT* v, const WORD* q, const FILETIME* ft, const HRESULT* e, bool Descartavel) {
        auto C = Chamada(M);
        C.In.Put(t);
        C.In.Put(g);
        C.In.Put(mq);
        C.In.Put(me);
        PutDados(C.In, n, h, v, q, ft, e);
        return C.Avisa(Descartavel);
    }
};

void StubDados(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    auto* S = static_cast<IOPCDataCallback*>(Obj);
    if (M == 1 || M == 2) {
        const auto T = In.Get<DWORD>();
        const auto G = In.Get<OPCHANDLE>();
        const auto MQ = In.Get<HRESULT>();
        const auto ME = In.Get<HRESULT>();
        const auto N = In.Get<DWORD>();
        std::vector<OPCHANDLE> H;
        const OPCHANDLE* PH = GetIn(In, N, H);
        TVariants Vs;
        const VARIANT* PV = GetVariantsIn(In, N, Vs);
        std::vector<WORD> Q;
        const WORD* PQ = GetIn(In, N, Q);
        std::vector<FILETIME> Ft;
        const FILETIME* PFt = nullptr;
        if (GetQuer(In)) {
            if (N > In.Restante() / 8)
                throw EQuadroInvalido("array longer than its frame");
            Ft.resize(N ? N : 1);
            for (DWORD I = 0; I < N; ++I)
                Ft[I] = FILETIME::De(In.Get<std::uint64_t>());
            PFt = Ft.data();
        }
        std::vector<HRESULT> E;
        const HRESULT* PE = GetIn(In, N, E);
        Out.Put(M == 1 ? S->OnDataChange(T, G, MQ, ME, N, PH, PV, PQ, PFt, PE)
                       : S->OnReadComplete(T, G, MQ, ME, N, PH, PV, PQ, PFt, PE));
    } else if (M == 3) {
        const auto T = In.Get<DWORD>();
        const auto G = In.Get<OPCHANDLE>();
        const auto ME = In.Get<HRESULT>();
        const auto N = In.Get<DWORD>();
        std::vector<OPCHANDLE> H;
        const OPCHANDLE* PH = GetIn(In, N, H);
        std::vector<HRESULT> E;
        const HRESULT* PE = GetIn(In, N, E);
        Out.Put(S->OnWriteComplete(T, G, ME, N, PH, PE));
    } else if (M == 4) {
        const auto T = In.Get<DWORD>();
        Out.Put(S->OnCancelComplete(T, In.Get<OPCHANDLE>()));
    } else {
        Out.Put(E_NOTIMPL);
    }
}

class TProxyShutdown : public TParte<IOPCShutdown> {
public:
    using TParte::TParte;
    HRESULT ShutdownRequest(LPCWSTR r) override {
        auto C = Chamada(1);
        C.In.PutWStr(r);
        return C.Avisa(false);
    }
};

void StubShutdown(IUnknown* Obj, std::uint16_t M, TLeitor& In, TEscritor& Out) {
    if (M != 1) {
        Out.Put(E_NOTIMPL);
        return;
    }
    bool Tem = false;
    const std::u16string R = Texto(In, Tem);
    Out.Put(static_cast<IOPCShutdown*>(Obj)->ShutdownRequest(Tem ? R.c_str() : nullptr));
}

// The two interfaces without members.
template <class I>
class TProxyVazio : public TParte<I> {
public:
    using TParte<I>::TParte;
};
void StubVazio(IUnknown*, std::uint16_t, TLeitor&, TEscritor& Out) { Out.Put(E_NOTIMPL); }

template <class I, class Parte>
void Registra(TStub Stub) {
    RegistraInterface(I::IID_, [](TProxyObjeto& D) { return std::make_unique<Parte>(D); }, std::move(Stub));
}

} // namespace

void RegistraInterfacesOPC() {
    static std::once_flag Uma;
    std::call_once(Uma, [] {
        RegistraInterfacesCom();
        Registra<IOPCServer, TProxyServer>(StubServer);
        Registra<IOPCCommon, TProxyCommon>(StubCommon);
        Registra<IOPCServerPublicGroups, TProxyPublicos>(StubPublicos);
        Registra<IOPCBrowseServerAddressSpace, TProxyBrowse>(StubBrowse);
        Registra<IOPCItemProperties, TProxyPropriedades>(StubPropriedades);
        Registra<IPersist, TProxyPersistBase<IPersist>>(StubPersist);
        Registra<IPersistFile, TProxyPersistFile>(StubPersistFile);
        Registra<IOPCGroupStateMgt, TProxyEstado>(StubEstado);
        Registra<IOPCPublicGroupStateMgt, TProxyPublico>(StubPublico);
        Registra<IOPCSyncIO, TProxySync>(StubSync);
        Registra<IOPCItemMgt, TProxyItens>(StubItens);
        Registra<IOPCAsyncIO2, TProxyAsync>(StubAsync);
        Registra<IEnumOPCItemAttributes, TProxyAtributos>(StubAtributos);
        Registra<IOPCDataCallback, TProxyDados>(StubDados);
        Registra<IOPCShutdown, TProxyShutdown>(StubShutdown);
        Registra<IDA2, TProxyVazio<IDA2>>(StubVazio);
        Registra<IOPCGroup, TProxyVazio<IOPCGroup>>(StubVazio);
    });
}
