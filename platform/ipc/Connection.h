// TConnection: one connection between two processes, as each end sees it. It keeps the objects
// this side has handed to the other (each with the references the other side holds), the
// proxies of the other side's objects, and runs the frames that come in: calls (through the
// registered stubs), callbacks, reference changes and window messages. Object 0 is the
// connection's own: its one method creates an object of a class the process serves.
// Everything here runs on one thread (the server's main thread, the client's own).
// When the connection goes, every reference the other side held is released.
#pragma once

#include "platform/ipc/Proxy.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A window message that came through the connection; the data of WM_COPYDATA is its copy.
struct TIpcMessage {
    std::uint32_t Msg = 0;
    std::uint64_t WParam = 0;
    std::int64_t LParam = 0;
    std::uint64_t DwData = 0;
    std::vector<std::uint8_t> Data;
};

class TConnection;

// A call's reply that its stub gives later, once the work the call started is done: the
// connection, the others and the window go on meanwhile. Send writes the reply's body (as a
// stub writes Out) and sends it, once; nothing goes when the connection has gone (the caller
// went away) or the call wanted no reply. Main thread.
class TDeferredReply {
public:
    TDeferredReply(std::weak_ptr<TConnection> Connection, std::uint32_t Number, bool Answer)
        : FConnection(std::move(Connection)), FNumber(Number), FAnswer(Answer) {}
    void Send(const std::function<void(Ipc::TWriter& Out)>& Body);

private:
    friend TConnection;
    std::weak_ptr<TConnection> FConnection;
    std::uint32_t FNumber;
    bool FAnswer;
    bool FSent = false;
};

class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    // How frames go out and (on a client) come in.
    class TTransport {
    public:
        virtual ~TTransport() = default;
        // False when the connection is gone. Droppable frames may be dropped when the
        // peer's queue is full.
        virtual bool Send(std::vector<std::uint8_t>&& Frame, bool Droppable) = 0;
        // Waits up to TimeoutMs for the next frame; false on time-out or when gone (Connected).
        virtual bool Receive(std::vector<std::uint8_t>& Frame, int TimeoutMs) = 0;
        virtual bool Connected() const = 0;
        virtual void Close() = 0;
        // The process at the other end (0 when unknown).
        virtual int Peer() const { return 0; }
    };

    // Server: the end that serves objects (its proxies are of client sinks, which it only
    // calls back and never waits on).
    TConnection(std::unique_ptr<TTransport> Transport, bool Server);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Makes an object of a class for the other side (object 0's method).
    std::function<HRESULT(const CLSID&, REFIID, IUnknown**)> CreateInstance;
    // A window message for this side's main window; its result goes back.
    std::function<std::int64_t(const TIpcMessage&)> OnMessage;
    // How long a call waits for its reply.
    int TimeLimitMs = 10000;

    // Runs one frame that came in; EInvalidFrame when it cannot be read (close then).
    void Receive(const std::vector<std::uint8_t>& Frame);
    // The connection is gone: every reference the other side held is released, proxies
    // answer RPC_E_DISCONNECTED from now on.
    void Disconnect();
    bool Connected() const { return !FDisconnected && FTransport->Connected(); }

    // Inside a stub this connection runs: the running call's reply, which the connection then
    // leaves to the stub (null outside a stub).
    std::shared_ptr<TDeferredReply> DeferReply();

    // Client side: creates an object of the class on the other side.
    HRESULT CreateObject(const CLSID& Clsid, REFIID Iid, void** Object);
    // Client side: sends a window message and waits for its result (false when none came).
    bool SendWindowMessage(const TIpcMessage& M, std::int64_t& Result);
    // Client side: runs the callbacks that came in, waiting up to TimeoutMs for the first;
    // the number run.
    int Process(int TimeoutMs);

    // What the proxies and the codec use.
    HRESULT Call(std::vector<std::uint8_t>& Frame, std::uint32_t Number, std::vector<std::uint8_t>& Reply);
    bool Notify(std::vector<std::uint8_t>& Frame, bool Droppable);
    std::uint32_t NextNumber() { return ++FNumber; }
    void SendReferences(std::uint32_t Object, Ipc::TKind Kind, std::uint32_t Count);
    void ForgetProxy(std::uint32_t Id);
    void PutReference(Ipc::TWriter& E, IUnknown* P);
    IUnknown* GetReference(Ipc::TReader& L, REFIID Iid);
    bool IsServer() const { return FServer; }
    int Peer() const { return FTransport->Peer(); }

    // For tests and counters: objects handed out, and the references the other side holds.
    std::size_t ExportedObjects() const { return FExported.size(); }
    std::uint32_t ExportedReferences() const;
    // Callbacks dropped because the queue of this connection was full (set by the server).
    std::uint64_t Dropped = 0;

private:
    struct TExported {
        IUnknown* Identity = nullptr;
        std::uint32_t References = 0;
        std::vector<IID> Iids;
        std::map<TGUID, IUnknown*, Ipc::GuidLess> Interfaces; // no references of their own
    };
    std::uint32_t Export(IUnknown* P);
    IUnknown* InterfaceOf(TExported& E, REFIID Iid);
    void Run(const Ipc::THeader& H, Ipc::TReader& In, bool Answer);
    void RunService(std::uint16_t Method, Ipc::TReader& In, Ipc::TWriter& Out);
    void ReleaseReferences(std::uint32_t Object, std::uint32_t Count);
    void Dispatch(const std::vector<std::uint8_t>& Frame);

    std::unique_ptr<TTransport> FTransport;
    bool FServer;
    bool FDisconnected = false;
    std::uint32_t FNumber = 0;
    std::uint32_t FNextId = 0;
    std::map<std::uint32_t, TExported> FExported;
    std::map<IUnknown*, std::uint32_t> FByIdentity;
    std::map<std::uint32_t, Ipc::TProxyObject*> FProxies;
    std::deque<std::vector<std::uint8_t>> FPending;
    friend TDeferredReply;
    // The call a stub runs now, and its reply once the stub has taken it.
    const Ipc::THeader* FRunning = nullptr;
    bool FRunningAnswer = false;
    std::shared_ptr<TDeferredReply> FDeferred;
};
