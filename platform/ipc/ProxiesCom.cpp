#include "platform/ipc/ProxiesCom.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Ipc {

namespace {

// Next, Skip, Reset and Clone of an enumerator whose entries are T; Codec says how an entry
// goes across (Put writes one entry and lets go of it, Get reads one into the caller's).
template <class IEnum, class T, class Codec>
class TProxyEnum : public TPart<IEnum> {
public:
    using TPart<IEnum>::TPart;
    // The entries are read aside and go into Rgelt only once the whole reply has been read;
    // a reply bad at entry k lets go of the entries before it, and Fetched stays 0.
    HRESULT Next(std::uint32_t Celt, T* Rgelt, std::uint32_t* Fetched) override {
        auto C = this->Call(1);
        C.In.Put(Celt);
        PutWanted(C.In, Rgelt);
        PutWanted(C.In, Fetched);
        if (Fetched)
            *Fetched = 0;
        struct TEntries {
            std::vector<T> V;
            ~TEntries() {
                for (T& E : V)
                    Codec::Free(E);
            }
        } Entries;
        std::uint32_t F = 0;
        return C.Invoke(
            [&](TReader& R) {
                const std::uint32_t N = R.GetCount(1);
                if (N > Celt || (N && !Rgelt))
                    throw EInvalidFrame("more entries than asked for");
                Entries.V.reserve(N);
                for (std::uint32_t I = 0; I < N; ++I)
                    Codec::Get(R, Entries.V.emplace_back());
                if (GetWanted(R))
                    F = R.Get<std::uint32_t>();
            },
            [&] {
                std::copy(Entries.V.begin(), Entries.V.end(), Rgelt);
                Entries.V.clear();
                if (Fetched)
                    *Fetched = F;
            });
    }
    HRESULT Skip(std::uint32_t Celt) override {
        auto C = this->Call(2);
        C.In.Put(Celt);
        return C.Invoke();
    }
    HRESULT Reset() override { return this->Call(3).Invoke(); }
    HRESULT Clone(IEnum** Enum) override {
        auto C = this->Call(4);
        PutWanted(C.In, Enum);
        return InvokeInterfaceOut(C, Enum);
    }
};

template <class IEnum, class T, class Codec>
void StubEnum(IUnknown* Obj, std::uint16_t Method, TReader& In, TWriter& Out) {
    auto* E = static_cast<IEnum*>(Obj);
    switch (Method) {
    case 1: {
        const auto Celt = In.Get<std::uint32_t>();
        const bool WantList = GetWanted(In), WantFetched = GetWanted(In);
        if (Celt > MaxNext) {
            Out.Put(E_OUTOFMEMORY);
            Out.Put<std::uint32_t>(0);
            Out.Put<std::uint8_t>(0);
            return;
        }
        std::vector<T> List(WantList ? Celt : 0);
        std::uint32_t Fetched = 0;
        const HRESULT Hr = E->Next(Celt, WantList ? List.data() : nullptr, WantFetched ? &Fetched : nullptr);
        const std::uint32_t N = WantList && SUCCEEDED(Hr) ? std::min(Fetched, Celt) : 0;
        Out.Put(Hr);
        Out.Put(N);
        for (std::uint32_t I = 0; I < N; ++I)
            Codec::Put(Out, List[I]);
        Out.Put<std::uint8_t>(WantFetched);
        if (WantFetched)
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
        const bool Wanted = GetWanted(In);
        IEnum* Clone = nullptr;
        Out.Put(E->Clone(Wanted ? &Clone : nullptr));
        PutInterfaceOut(Out, Clone);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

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

class TProxyContainer : public TPart<IConnectionPointContainer> {
public:
    using TPart::TPart;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** Enum) override {
        auto C = Call(1);
        PutWanted(C.In, Enum);
        return InvokeInterfaceOut(C, Enum);
    }
    HRESULT FindConnectionPoint(REFIID Iid, IConnectionPoint** Point) override {
        auto C = Call(2);
        C.In.PutGuid(Iid);
        PutWanted(C.In, Point);
        return InvokeInterfaceOut(C, Point);
    }
};

void StubContainer(IUnknown* Obj, std::uint16_t Method, TReader& In, TWriter& Out) {
    auto* P = static_cast<IConnectionPointContainer*>(Obj);
    if (Method == 1) {
        const bool Wanted = GetWanted(In);
        IEnumConnectionPoints* E = nullptr;
        Out.Put(P->EnumConnectionPoints(Wanted ? &E : nullptr));
        PutInterfaceOut(Out, E);
    } else if (Method == 2) {
        const IID Iid = In.GetGuid();
        const bool Wanted = GetWanted(In);
        IConnectionPoint* Point = nullptr;
        Out.Put(P->FindConnectionPoint(Iid, Wanted ? &Point : nullptr));
        PutInterfaceOut(Out, Point);
    } else {
        Out.Put(E_NOTIMPL);
    }
}

class TProxyPoint : public TPart<IConnectionPoint> {
public:
    using TPart::TPart;
    HRESULT GetConnectionInterface(IID* Iid) override {
        auto C = Call(1);
        PutWanted(C.In, Iid);
        if (Iid)
            *Iid = IID{};
        IID I{};
        return C.Invoke([&](TReader& R) { I = R.GetGuid(); },
                        [&] {
                            if (Iid)
                                *Iid = I;
                        });
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** Container) override {
        auto C = Call(2);
        PutWanted(C.In, Container);
        return InvokeInterfaceOut(C, Container);
    }
    HRESULT Advise(IUnknown* Sink, std::uint32_t* Cookie) override {
        auto C = Call(3);
        PutInterface(C.In, Sink);
        PutWanted(C.In, Cookie);
        if (Cookie)
            *Cookie = 0;
        std::uint32_t K = 0;
        return C.Invoke([&](TReader& R) { K = R.Get<std::uint32_t>(); },
                        [&] {
                            if (Cookie)
                                *Cookie = K;
                        });
    }
    HRESULT Unadvise(std::uint32_t Cookie) override {
        auto C = Call(4);
        C.In.Put(Cookie);
        return C.Invoke();
    }
    HRESULT EnumConnections(IEnumConnections** Enum) override {
        auto C = Call(5);
        PutWanted(C.In, Enum);
        return InvokeInterfaceOut(C, Enum);
    }
};

void StubPoint(IUnknown* Obj, std::uint16_t Method, TReader& In, TWriter& Out) {
    auto* P = static_cast<IConnectionPoint*>(Obj);
    switch (Method) {
    case 1: {
        const bool Wanted = GetWanted(In);
        IID Iid{};
        Out.Put(P->GetConnectionInterface(Wanted ? &Iid : nullptr));
        Out.PutGuid(Iid);
        return;
    }
    case 2: {
        const bool Wanted = GetWanted(In);
        IConnectionPointContainer* C = nullptr;
        Out.Put(P->GetConnectionPointContainer(Wanted ? &C : nullptr));
        PutInterfaceOut(Out, C);
        return;
    }
    case 3: {
        TComPtr<IUnknown> Sink = TComPtr<IUnknown>::Attach(GetInterface(In, IUnknown::IID_));
        const bool Wanted = GetWanted(In);
        std::uint32_t Cookie = 0;
        Out.Put(P->Advise(Sink.Get(), Wanted ? &Cookie : nullptr));
        Out.Put(Cookie);
        return;
    }
    case 4:
        Out.Put(P->Unadvise(In.Get<std::uint32_t>()));
        return;
    case 5: {
        const bool Wanted = GetWanted(In);
        IEnumConnections* E = nullptr;
        Out.Put(P->EnumConnections(Wanted ? &E : nullptr));
        PutInterfaceOut(Out, E);
        return;
    }
    default:
        Out.Put(E_NOTIMPL);
    }
}

template <class I, class Part>
void Register(TStub Stub) {
    RegisterInterface(
        I::IID_, [](TProxyObject& D) { return std::make_unique<Part>(D); }, std::move(Stub));
}

} // namespace

void RegisterComInterfaces() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        using EnumS = TProxyEnum<IEnumString, LPWSTR, TextCodec>;
        using EnumU = TProxyEnum<IEnumUnknown, IUnknown*, InterfaceCodec<IUnknown>>;
        using EnumC = TProxyEnum<IEnumConnections, CONNECTDATA, ConnectionCodec>;
        using EnumP = TProxyEnum<IEnumConnectionPoints, IConnectionPoint*, InterfaceCodec<IConnectionPoint>>;
        Register<IEnumString, EnumS>(StubEnum<IEnumString, LPWSTR, TextCodec>);
        Register<IEnumUnknown, EnumU>(StubEnum<IEnumUnknown, IUnknown*, InterfaceCodec<IUnknown>>);
        Register<IEnumConnections, EnumC>(StubEnum<IEnumConnections, CONNECTDATA, ConnectionCodec>);
        Register<IEnumConnectionPoints, EnumP>(
            StubEnum<IEnumConnectionPoints, IConnectionPoint*, InterfaceCodec<IConnectionPoint>>);
        Register<IConnectionPointContainer, TProxyContainer>(StubContainer);
        Register<IConnectionPoint, TProxyPoint>(StubPoint);
    });
}

} // namespace Ipc
