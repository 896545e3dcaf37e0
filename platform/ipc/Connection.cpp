/*
 * Runs one end of a frame-based object protocol over a transport. Incoming frames go through
 * Receive, which runs calls through Run (stubs of exported objects, or object 0's service),
 * changes the references the other side holds, and passes window messages to OnMessage. FExported
 * and FByIdentity track the objects handed out and FProxies the other side's objects. Call sends a
 * frame and waits for its numbered reply, queuing other frames in FPending for Process. A stub may
 * take its reply with DeferReply and give it later through TDeferredReply::Send. Run saves and
 * restores FRunning, FRunningAnswer and FDeferred around nested calls.
 */
#include "platform/ipc/Connection.h"

#include "platform/com/ClassFactory.h"
#include "platform/ipc/ProxiesCom.h"

#include <chrono>

using namespace Ipc;

namespace {

// Method number of object 0's one service, which creates an instance.
constexpr std::uint16_t CreateInstanceMethod = 1;

// The kind and call number of a frame, read before the frame is taken apart.
TKind KindOf(const std::vector<std::uint8_t>& Q) { return static_cast<TKind>(Q.size() > 4 ? Q[4] : 0); }

// Byte 4 holds the kind and bytes 8 to 11 the call number. A frame too short reads as 0, and the
// numbers from NextNumber start at 1.
std::uint32_t NumberOf(const std::vector<std::uint8_t>& Q) {
    std::uint32_t N = 0;
    if (Q.size() >= 12)
        std::memcpy(&N, Q.data() + 8, 4);
    return N;
}

} // namespace

TConnection::TConnection(std::unique_ptr<TTransport> Transport, bool Server)
    : FTransport(std::move(Transport)), FServer(Server) {
    RegisterComInterfaces();
}

TConnection::~TConnection() { Disconnect(); }

// The transport is closed once; later calls find the tables already empty. Queued frames are
// dropped, and each exported object gets one Release per reference the other side held.
void TConnection::Disconnect() {
    if (!FDisconnected) {
        FDisconnected = true;
        FTransport->Close();
    }
    FPending.clear();
    // Releasing may free objects whose destructors let go of proxies of this connection:
    // the table is taken out first.
    auto Exported = std::move(FExported);
    FExported.clear();
    FByIdentity.clear();
    for (auto& [Id, E] : Exported)
        for (std::uint32_t I = 0; I < E.References; ++I)
            E.Identity->Release();
}

// Example: objects held 2 and 1 times give 3.
std::uint32_t TConnection::ExportedReferences() const {
    std::uint32_t N = 0;
    for (const auto& [Id, E] : FExported)
        N += E.References;
    return N;
}

// QueryInterface for IUnknown gives the identity, so any interface pointer of one object maps to
// one id, whose count grows by one per export.
std::uint32_t TConnection::Export(IUnknown* P) {
    IUnknown* Identity = nullptr;
    if (FAILED(P->QueryInterface(IUnknown::IID_, reinterpret_cast<void**>(&Identity))) || !Identity)
        throw EUnsendableValue("an object without IUnknown");
    // The reference QueryInterface added is the one the other side now holds.
    if (auto It = FByIdentity.find(Identity); It != FByIdentity.end()) {
        ++FExported[It->second].References;
        return It->second;
    }
    // Ids start at 1; 0 is the connection's own object.
    const std::uint32_t Id = ++FNextId;
    TExported& E = FExported[Id];
    E.Identity = Identity;
    E.References = 1;
    // Lists each registered interface the object answers, for the reply. The cached pointers keep
    // no reference, since the identity's keeps the object alive.
    for (const IID& Iid : RegisteredInterfaces()) {
        IUnknown* I = nullptr;
        if (SUCCEEDED(Identity->QueryInterface(Iid, reinterpret_cast<void**>(&I))) && I) {
            E.Iids.push_back(Iid);
            E.Interfaces[Iid] = I;
            I->Release();
        }
    }
    FByIdentity[Identity] = Id;
    return Id;
}

// IUnknown is the identity. Others are cached on first request, and the result is null when the
// object lacks the interface.
IUnknown* TConnection::InterfaceOf(TExported& E, REFIID Iid) {
    if (Iid == IUnknown::IID_)
        return E.Identity;
    if (auto It = E.Interfaces.find(Iid); It != E.Interfaces.end())
        return It->second;
    IUnknown* I = nullptr;
    if (FAILED(E.Identity->QueryInterface(Iid, reinterpret_cast<void**>(&I))) || !I)
        return nullptr;
    I->Release(); // the object lives while the other side holds it
    E.Interfaces[Iid] = I;
    return I;
}

// Kind byte 0 is null. Kind 2 is a proxy of this same connection, sent as the other side's id so
// the object returns home. Kind 1 is an object of this side, followed by its id, its interface
// count as one byte and each interface. Proxies of other connections are exported like objects of
// this side.
void TConnection::PutReference(TWriter& E, IUnknown* P) {
    if (!P) {
        E.Put<std::uint8_t>(0);
        return;
    }
    void* Proxy = nullptr;
    if (SUCCEEDED(P->QueryInterface(IID_IpcProxy, &Proxy)) && Proxy &&
        &static_cast<TProxyObject*>(Proxy)->Connection() == this) {
        E.Put<std::uint8_t>(2);
        E.Put(static_cast<TProxyObject*>(Proxy)->Id());
        return;
    }
    const std::uint32_t Id = Export(P);
    const TExported& X = FExported[Id];
    E.Put<std::uint8_t>(1);
    E.Put(Id);
    E.Put(static_cast<std::uint8_t>(X.Iids.size()));
    for (const IID& Iid : X.Iids)
        E.PutGuid(Iid);
}

// With kind 2, an object this side handed out comes back, and the caller gets its interface with
// its own reference, or null if unsupported.
IUnknown* TConnection::GetReference(TReader& L, REFIID Iid) {
    const auto Kind = L.Get<std::uint8_t>();
    if (Kind == 0)
        return nullptr;
    const auto Id = L.Get<std::uint32_t>();
    if (Kind == 2) {
        auto It = FExported.find(Id);
        if (It == FExported.end())
            throw EInvalidFrame("a reference to an object not handed out");
        IUnknown* I = InterfaceOf(It->second, Iid);
        if (I)
            I->AddRef();
        return I;
    }
    if (Kind != 1)
        throw EInvalidFrame("unknown reference kind");
    const auto N = L.Get<std::uint8_t>();
    std::vector<IID> Iids;
    for (int K = 0; K < N; ++K)
        Iids.push_back(L.GetGuid());
    // One proxy per id, so one remote object is one object on this side.
    TProxyObject*& P = FProxies[Id];
    if (!P)
        P = new TProxyObject(shared_from_this(), Id, std::move(Iids));
    P->Received();
    IUnknown* I = P->Part(Iid);
    // Without the interface asked for, the reference just counted goes back.
    if (!I) {
        P->Release();
        return nullptr;
    }
    return I;
}

void TConnection::ForgetProxy(std::uint32_t Id) { FProxies.erase(Id); }

// The count goes in the header's number field and the id in its object field, as Receive reads
// them. Nothing is sent once disconnected.
void TConnection::SendReferences(std::uint32_t Object, TKind Kind, std::uint32_t Count) {
    if (!Connected())
        return;
    TWriter E(THeader{Kind, 0, Count, Object, {}});
    FTransport->Send(std::move(E.Frame()), false);
}

// Zero, or more than is held, is a protocol error. The entry goes before the Release calls so
// destructors they set off see it gone. Example: 3 held and 2 released leave 1.
void TConnection::ReleaseReferences(std::uint32_t Object, std::uint32_t Count) {
    auto It = FExported.find(Object);
    if (It == FExported.end() || Count == 0 || Count > It->second.References)
        throw EInvalidFrame("a release of references not held");
    IUnknown* Identity = It->second.Identity;
    It->second.References -= Count;
    if (It->second.References == 0) {
        FByIdentity.erase(Identity);
        FExported.erase(It);
    }
    for (std::uint32_t I = 0; I < Count; ++I)
        Identity->Release();
}

void TConnection::Receive(const std::vector<std::uint8_t>& Frame) {
    TReader In(Frame, this);
    const THeader& H = In.Header();
    switch (H.Kind) {
    case TKind::Call:
    case TKind::OneWay:
        Run(H, In, H.Kind == TKind::Call);
        return;
    // Each AddRef frame carries exactly one reference.
    case TKind::AddRef: {
        In.ExpectEnd();
        auto It = FExported.find(H.Object);
        if (It == FExported.end() || H.Number != 1)
            throw EInvalidFrame("a reference to an object not handed out");
        ++It->second.References;
        It->second.Identity->AddRef();
        return;
    }
    case TKind::Release:
        In.ExpectEnd();
        ReleaseReferences(H.Object, H.Number);
        return;
    // Fields come in the order SendWindowMessage writes them. Without OnMessage the result is 0,
    // returned as a Result frame with the message's number.
    case TKind::Message: {
        TIpcMessage M;
        M.Msg = In.Get<std::uint32_t>();
        M.WParam = In.Get<std::uint64_t>();
        M.LParam = In.Get<std::int64_t>();
        M.DwData = In.Get<std::uint64_t>();
        M.Data = GetArray<std::uint8_t>(In);
        In.ExpectEnd();
        const std::int64_t R = OnMessage ? OnMessage(M) : 0;
        TWriter Out(THeader{TKind::Result, 0, H.Number, 0, {}});
        Out.Put(R);
        FTransport->Send(std::move(Out.Frame()), false);
        return;
    }
    case TKind::Reply:
    case TKind::Result:
        return; // the answer to a call that gave up waiting
    }
}

// Null unless Run is executing a call. Repeated requests during one call get the same reply, which
// keeps the call's number and whether an answer is expected, and holds the connection only weakly.
std::shared_ptr<TDeferredReply> TConnection::DeferReply() {
    if (!FRunning)
        return nullptr;
    if (!FDeferred)
        FDeferred = std::make_shared<TDeferredReply>(weak_from_this(), FRunning->Number, FRunningAnswer);
    return FDeferred;
}

// Sends at most once: nothing after a first Send, once the connection is gone, or for a one-way
// call. FSent is set before the Connected check, so a reply lost to a disconnect is not tried
// again.
void TDeferredReply::Send(const std::function<void(TWriter& Out)>& Body) {
    const std::shared_ptr<TConnection> C = FConnection.lock();
    if (FSent || !C || !FAnswer)
        return;
    FSent = true;
    if (!C->Connected())
        return;
    const THeader ReplyHeader{TKind::Reply, 0, FNumber, 0, {}};
    TWriter Out(ReplyHeader, C.get());
    try {
        Body(Out);
        // A failure the writer recorded replaces the body with its HRESULT; an exception from Body
        // becomes RPC_E_SERVERFAULT.
        if (Out.Failure()) {
            const HRESULT Hr = Out.Failure();
            Out = TWriter(ReplyHeader, C.get());
            Out.Put(Hr);
        }
    } catch (...) {
        Out = TWriter(ReplyHeader, C.get());
        Out.Put(RPC_E_SERVERFAULT);
    }
    C->FTransport->Send(std::move(Out.Frame()), false);
}

// The reply header carries the call's number for the waiting Call to match. Fail discards what was
// written and keeps only the HRESULT, and remembers that this call failed.
void TConnection::Run(const THeader& H, TReader& In, bool Answer) {
    const THeader ReplyHeader{TKind::Reply, 0, H.Number, 0, {}};
    TWriter Out(ReplyHeader, this);
    bool Failed = false;
    auto Fail = [&](HRESULT Hr) {
        Out = TWriter(ReplyHeader, this);
        Out.Put(Hr);
        Failed = true;
    };
    // The stub may take the reply (DeferReply) and give it when its work is done. A call run
    // inside another's stub (a wait that serves the queue) leaves the outer one's as it was.
    struct TRunning {
        TConnection& C;
        const THeader* Header;
        bool Answer;
        std::shared_ptr<TDeferredReply> Deferred;
        // Runs on every exit, exceptions included, and puts the outer call's state back. Outer
        // took FDeferred at construction, so this call starts with none.
        ~TRunning() {
            C.FRunning = Header;
            C.FRunningAnswer = Answer;
            C.FDeferred = std::move(Deferred);
        }
    } Outer{*this, FRunning, FRunningAnswer, std::move(FDeferred)};
    // H lives until Run returns, so FRunning is reset before it goes; a deferred reply copies the
    // number instead.
    FRunning = &H;
    FRunningAnswer = Answer;
    FDeferred.reset();
    try {
        if (H.Object == 0) {
            RunService(H.Method, In, Out);
        } else {
            auto It = FExported.find(H.Object);
            // An unknown object answers CO_E_OBJNOTCONNECTED; a missing interface or stub answers
            // E_NOINTERFACE.
            IUnknown* I = It == FExported.end() ? nullptr : InterfaceOf(It->second, H.Interface);
            const TStub* Stub = StubOf(H.Interface);
            if (It == FExported.end())
                Out.Put(CO_E_OBJNOTCONNECTED);
            else if (!I || !Stub)
                Out.Put(E_NOINTERFACE);
            else
                (*Stub)(I, H.Method, In, Out);
        }
        // Arguments are checked to their end after the stub; Out.Failure is an error the writer
        // recorded while encoding.
        In.ExpectEnd();
        if (Out.Failure())
            Fail(Out.Failure());
    } catch (const EInvalidFrame&) {
        throw;
    } catch (const EUnsendableValue&) {
        Fail(DISP_E_BADVARTYPE);
    } catch (const std::bad_alloc&) {
        Fail(E_OUTOFMEMORY);
    } catch (...) {
        Fail(RPC_E_SERVERFAULT);
    }
    // This call's deferred reply is taken out before ~TRunning restores the outer one. With no
    // failure nothing is sent now; with one, marking it sent makes the stub's later Send do
    // nothing, so exactly one reply goes.
    if (const std::shared_ptr<TDeferredReply> Deferred = std::move(FDeferred)) {
        if (!Failed)
            return; // the stub answers later
        Deferred->FSent = true; // a failure after the stub took the reply: answered now
    }
    // A one-way call never answers.
    if (Answer && Connected())
        FTransport->Send(std::move(Out.Frame()), false);
}

// When set, CreateInstance replaces CoCreateInstance.
void TConnection::RunService(std::uint16_t Method, TReader& In, TWriter& Out) {
    if (Method != CreateInstanceMethod) {
        Out.Put(E_NOTIMPL);
        return;
    }
    const CLSID Clsid = In.GetGuid();
    const IID Iid = In.GetGuid();
    In.ExpectEnd();
    IUnknown* P = nullptr;
    const HRESULT Hr = CreateInstance ? CreateInstance(Clsid, Iid, &P)
                                      : CoCreateInstance(Clsid, nullptr, Iid, reinterpret_cast<void**>(&P));
    Out.Put(Hr);
    // Owner lets go of the reference that creation returned once the object is written into the
    // reply. A failed creation sends a null reference.
    TComPtr<IUnknown> Owner = TComPtr<IUnknown>::Attach(SUCCEEDED(Hr) ? P : nullptr);
    PutInterface(Out, Owner.Get());
}

// Sends, then reads frames until this number's reply comes or TimeLimitMs passes. Example: a limit
// of 10000 ms and an answer after 3000 ms give S_OK.
HRESULT TConnection::Call(std::vector<std::uint8_t>& Frame, std::uint32_t Number, std::vector<std::uint8_t>& Reply) {
    if (FServer)
        return E_NOTIMPL; // a server never waits on its clients
    if (!Connected())
        return RPC_E_DISCONNECTED;
    if (!FTransport->Send(std::move(Frame), false)) {
        Disconnect();
        return RPC_E_DISCONNECTED;
    }
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeLimitMs);
    std::vector<std::uint8_t> Q;
    for (;;) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        if (Left <= 0)
            return RPC_E_TIMEOUT;
        // A receive that times out while still connected returns to the deadline check.
        if (!FTransport->Receive(Q, static_cast<int>(Left))) {
            if (!FTransport->Connected()) {
                Disconnect();
                return RPC_E_DISCONNECTED;
            }
            continue;
        }
        const TKind T = KindOf(Q);
        if (T == TKind::Reply || T == TKind::Result) {
            if (NumberOf(Q) == Number) {
                Reply = std::move(Q);
                return S_OK;
            }
            continue; // a late answer to a call that timed out
        }
        // Other frames are not run inside the wait; they queue in FPending for Process.
        FPending.push_back(std::move(Q));
    }
}

bool TConnection::Notify(std::vector<std::uint8_t>& Frame, bool Droppable) {
    if (!Connected())
        return false;
    return FTransport->Send(std::move(Frame), Droppable);
}

// Sends object 0's create call with the class and interface. The reply is the server's HRESULT,
// then the reference.
HRESULT TConnection::CreateObject(const CLSID& Clsid, REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    const std::uint32_t Number = NextNumber();
    TWriter E(THeader{TKind::Call, CreateInstanceMethod, Number, 0, {}}, this);
    E.PutGuid(Clsid);
    E.PutGuid(Iid);
    std::vector<std::uint8_t> Reply;
    if (const HRESULT Hr = Call(E.Frame(), Number, Reply); FAILED(Hr))
        return Hr;
    // The object is the caller's only once the whole reply has been read; a reply with bytes
    // over lets go of it.
    IUnknown* P = nullptr;
    try {
        TReader R(Reply, this);
        const auto Hr = R.Get<HRESULT>();
        P = GetReference(R, Iid);
        R.ExpectEnd();
        *Object = P;
        return Hr;
    } catch (const EInvalidFrame&) {
        Disconnect();
        if (P)
            P->Release();
        return RPC_E_DISCONNECTED;
    }
}

// Writes the fields in the order Receive reads them; false on a failed call or an unreadable
// reply.
bool TConnection::SendWindowMessage(const TIpcMessage& M, std::int64_t& Result) {
    const std::uint32_t Number = NextNumber();
    TWriter E(THeader{TKind::Message, 0, Number, 0, {}}, this);
    E.Put(M.Msg);
    E.Put(M.WParam);
    E.Put(M.LParam);
    E.Put(M.DwData);
    PutArray(E, M.Data.data(), static_cast<std::uint32_t>(M.Data.size()));
    std::vector<std::uint8_t> Reply;
    if (FAILED(Call(E.Frame(), Number, Reply)))
        return false;
    try {
        TReader R(Reply, this);
        Result = R.Get<std::int64_t>();
        R.ExpectEnd();
        return true;
    } catch (const EInvalidFrame&) {
        Disconnect();
        return false;
    }
}

// An unreadable frame closes the connection.
void TConnection::Dispatch(const std::vector<std::uint8_t>& Frame) {
    try {
        Receive(Frame);
    } catch (const EInvalidFrame&) {
        Disconnect();
    }
}

// Runs queued frames, then reads more, waiting TimeoutMs only while nothing has run and polling
// with 0 after. Example: two queued frames and one arriving give 3.
int TConnection::Process(int TimeoutMs) {
    int Done = 0;
    auto RunPending = [&] {
        while (!FPending.empty()) {
            std::vector<std::uint8_t> Q = std::move(FPending.front());
            FPending.pop_front();
            Dispatch(Q);
            ++Done;
        }
    };
    RunPending();
    std::vector<std::uint8_t> Q;
    while (Connected() && FTransport->Receive(Q, Done ? 0 : TimeoutMs)) {
        Dispatch(Q);
        ++Done;
        // A frame just run may have made calls that queued more frames.
        RunPending();
    }
    // A transport that dropped while reading ends in a full Disconnect.
    if (!FDisconnected && !FTransport->Connected())
        Disconnect();
    return Done;
}
