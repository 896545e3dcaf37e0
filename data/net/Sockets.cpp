/*
 * Wraps a Winsock TCP client in a window control. SConnect resolves the port and address, makes
 * the socket, can bind a local port, then either has the network events posted to the window
 * (NonBlocking) or makes the socket blocking, and connects. Send, receive and connect are each
 * bracketed by BeginGuard and EndGuard, which in blocking mode limit the call to Timeout seconds
 * and report a cancelled call as timed out. Posted events reach SocketEventMessage through
 * WndProc, which sets DataArrived and calls the handlers; WaitForData and ReadAllText poll that
 * flag. Every failure goes through SocketError to OnErrorOccurred, with its text taken from the
 * table of Winsock error numbers.
 */
#include "data/net/Sockets.h"

#include "platform/gui/AsyncSelect.h"
#include "platform/io/WinSk.h"
#include "platform/rtl/DialogHook.h"

#include <array>
#include <bit>
#include <chrono>
#include <charconv>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int WSAVersion11 = 0x0101;
constexpr std::uint16_t FirstLocalPort = 1024;
// The bind loop walks down from FirstLocalPort to this one, trying 512 ports.
constexpr std::uint16_t LastLocalPort = 513;

// Puts a port into network order by swapping its two bytes on a little-endian machine: 1024
// (0x0400) becomes 0x0004.
std::uint16_t HostToNet(std::uint16_t Value) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint16_t>((Value << 8) | (Value >> 8));
    return Value;
}

// A decimal port 1..65535; 0 for anything else (a port cut to 16 bits would dial a stranger).
std::uint16_t DecimalPort(const AnsiString& Text) {
    unsigned Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // Trailing characters, an out-of-range value and zero all give 0: "80x" and "65536" are
    // refused, and "8080" gives 8080.
    if (Error != std::errc() || End != Text.data() + Text.size() || Value == 0 || Value > 65535)
        return 0;
    return static_cast<std::uint16_t>(Value);
}

const std::array<std::pair<int, const char*>, 50> ErrorTexts{{
    {10004, "Interrupted system call"}, {10009, "Bad file number"},
    {10013, "Permission denied"}, {10014, "Bad address"}, {10022, "Invalid argument"},
    {10024, "Too many open files"}, {10035, "Oper would block, but socket in nonblock mode"},
    {10036, "Operation now in progress"}, {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"}, {10039, "Destination address required"},
    {10040, "Message too long"}, {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"}, {10043, "Protocol not supported"},
    {10044, "Socket type not supported"}, {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"}, {10049, "Can't assign requested address"},
    {10050, "Network is down"}, {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"}, {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"}, {10055, "No buffer space available"},
    {10056, "Socket is already connected"}, {10057, "Socket is not connected"},
    {10058, "Can't send after socket ShutDown"}, {10059, "Too many references: can't splice"},
    {10060, "Connection timed out"}, {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"}, {10063, "File name too long"},
    {10064, "Host is down"}, {10065, "No route to host"}, {10066, "Directory not empty"},
    {10067, "Too many processes"}, {10068, "Too many users"}, {10069, "Disk quota exceeded"},
    {10070, "Stale NFS file handle"}, {10071, "Too many levels of remote in path"},
    {10091, "WinSock DLL not found, or not responding"},
    {10092, "Your WinSock DLL is an old version"},
    {10093, "WinSock has not yet been initialized"}, {11001, "Host not found"},
    {11002, "Non-authoritative host not found"}, {11003, "Non-recoverable error"},
    {11004, "No Data"},
}};

// Names the event in a select error's report; an unknown event gets an empty name.
const char* EventName(int Event) {
    switch (Event) {
    case FD_READ: return "FD_READ";
    case FD_WRITE: return "FD_WRITE";
    case FD_ACCEPT: return "FD_ACCEPT";
    case FD_CONNECT: return "FD_CONNECT";
    case FD_CLOSE: return "FD_CLOSE";
    default: return "";
    }
}

} // namespace

// Example: 10061 in SConnect gives "Error 10061 in function SConnect", CR LF, then "Connection
// refused".
AnsiString SocketErrorMessage(int Error, const AnsiString& FunctionName) {
    AnsiString Text;
    TSockets::ErrorText(Error, Text);
    return "Error " + std::to_string(Error) + " in function " + FunctionName + "\r\n" + Text;
}

TSockets::TSockets(TComponent* AOwner) : TWinControl(AOwner) {
    const int Result = WSAStartup(WSAVersion11);
    // The destructor calls WSACleanup only after a successful start. A failure is reported with
    // socket 0.
    FStarted = Result == 0;
    if (!FStarted)
        SocketError(0, "Constructor (WSAStartup)", Result);
    Invalidate();
}

TSockets::~TSockets() {
    // A socket still open is closed, as Winsock's cleanup closes it: the database server link
    // ends its connection by freeing the component.
    for (int* Open : {&Socket, &ListenSocket}) {
        if (*Open == -1)
            continue;
        // Events are unregistered only while the window exists.
        if (HandleAllocated())
            WSAAsyncSelect(*Open, Handle(), WM_SOCKETEVENT, 0);
        WSACloseSocket(*Open);
        *Open = -1;
    }
    if (FStarted && WSACleanup() < 0)
        SocketError(-1, "Destructor (WSACleanup)", WSAGetLastError());
}

// Does a linear search of the table. A number that is not in it gets the generic text.
void TSockets::ErrorText(int Error, AnsiString& Text) {
    for (const auto& [Number, Message] : ErrorTexts) {
        if (Number == Error) {
            Text = Message;
            return;
        }
    }
    Text = "Error undefined in WinSock v1.1 spec";
}

void TSockets::SocketError(int ASocket, const AnsiString& FunctionName, int Error) {
    const AnsiString Message = SocketErrorMessage(Error, FunctionName);
    (void)Message; // composed for the handler's sake only; nobody is shown it without one
    // Without a handler, an error has no further effect.
    if (!OnErrorOccurred)
        return;
    AnsiString Text;
    ErrorText(Error, Text);
    OnErrorOccurred(this, ASocket, Error, Text);
}

void TSockets::BeginGuard() const {
    // Only blocking calls are limited. A Timeout of 5 gives 5000 ms; below 1, no limit is set.
    if (!NonBlocking && Timeout >= 1)
        WSASetBlockingTimeout(Timeout * 1000);
}

// The guard timer's message: the cancelled call is reported as timed out before the call's
// own failure, as the timer message came while the call was still blocked.
void TSockets::EndGuard() {
    // The limit is reset after every guarded call, so an unguarded blocking call is not cut short
    // by an earlier setting.
    WSASetBlockingTimeout(0);
    if (WSATakeCancelled())
        BlockingCallTimedOut();
}

void TSockets::BlockingCallTimedOut() {
    // The handler gets WSAETIMEDOUT for the component's Socket. Without a handler, a message box
    // is shown.
    if (OnErrorOccurred) {
        OnErrorOccurred(this, Socket, WSAETIMEDOUT, "Blocking call timed out");
        return;
    }
    ShowMessageBox("Error " + std::to_string(WSAETIMEDOUT) + "\r\nBlocking call timed out",
                   "WINSOCK CALL CANCELED", MB_OKCANCEL);
}

void TSockets::SConnect() {
    if (Port.empty()) {
        ShowMessageBox("No Port Specified", "WINSOCK ERROR", MB_OKCANCEL);
        return;
    }
    if (IPAddr.empty()) {
        ShowMessageBox("No IP Address Specified", "WINSOCK ERROR", MB_OKCANCEL);
        return;
    }
    // A service name is tried first and its result is used as it stands. Otherwise Port must be a
    // decimal number, which is put into network order.
    std::uint16_t NetPort = WSAServicePort(Port, "tcp");
    if (NetPort == 0) {
        const std::uint16_t Number = DecimalPort(Port);
        if (Number == 0) {
            SocketError(-1, "SConnect", WSAEINVAL);
            return;
        }
        NetPort = HostToNet(Number);
    }
    // A dotted address is tried first, then a host name lookup.
    std::uint32_t Address = WSAInetAddr(IPAddr);
    if (Address == WSA_INADDR_NONE) {
        Address = WSAHostAddress(IPAddr);
        if (Address == WSA_INADDR_NONE) {
            ShowMessageBox("Cannot convert host address", "WINSOCK ERROR", MB_OK);
            return;
        }
    }
    int Protocol = -1;
    // The protocol lookup is tried up to five times and stops at the first non-negative answer. If
    // all five fail, SConnect returns without a report.
    for (int Try = 0; Try < 5 && Protocol < 0; ++Try)
        Protocol = WSAProtocolNumber("tcp");
    if (Protocol < 0)
        return;
    Socket = WSASocket(Protocol);
    if (Socket == INVALID_SOCKET) {
        SocketError(-1, "SConnect (socket)", WSAGetLastError());
        return;
    }
    if (BindLocalPort) {
        // Stops at the first port that binds. A port in use is skipped silently, and any other
        // failure is reported while the loop goes on.
        for (std::uint16_t Local = FirstLocalPort; Local >= LastLocalPort; --Local) {
            if (WSABind(Socket, WSA_INADDR_ANY, HostToNet(Local)) == 0)
                break;
            if (WSAGetLastError() != WSAEADDRINUSE)
                SocketError(Socket, "SConnect bind()", WSAGetLastError());
        }
    }
    // In NonBlocking mode the read, write, connect and close events are posted to this window.
    // Otherwise the socket is set to blocking. A failure is reported, but the connect is still
    // attempted.
    const int Selected = NonBlocking
        ? WSAAsyncSelect(Socket, Handle(), WM_SOCKETEVENT, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE)
        : WSASetNonBlocking(Socket, false);
    if (Selected != 0)
        SocketError(Socket, "Select", WSAGetLastError());
    BeginGuard();
    const int Result = WSAConnect(Socket, Address, NetPort);
    // The error is read before EndGuard, so the connect's own error is the one reported.
    const int Error = WSAGetLastError();
    EndGuard();
    // Connected is set only on immediate success. In NonBlocking mode WSAEWOULDBLOCK means the
    // connect is under way; its end arrives as FD_CONNECT and is not reported as an error.
    Connected = Result == 0;
    if (Result != 0 && Error != WSAEWOULDBLOCK)
        SocketError(Socket, "SConnect", Error);
}

void TSockets::SetText(const AnsiString& Text) {
    BeginGuard();
    // The whole text is handed to a single send call.
    const int Result = WSASend(Socket, Text.data(), static_cast<int>(Text.size()));
    const int Error = WSAGetLastError();
    EndGuard();
    if (Result < 0)
        SocketError(Socket, "SetText (Send)", Error);
}

int TSockets::Receive(int ASocket, const AnsiString& FunctionName, AnsiString& Text) {
    Text.clear();
    // The buffer holds MaximumReceiveLength bytes, 8192 by default; a negative setting is treated
    // as 0.
    std::vector<char> Buffer(static_cast<std::size_t>(std::max(MaximumReceiveLength, 0)));
    BeginGuard();
    const int Result = WSARecv(ASocket, Buffer.data(), static_cast<int>(Buffer.size()));
    const int Error = WSAGetLastError();
    EndGuard();
    if (Result < 0) {
        SocketError(ASocket, FunctionName, Error);
        return Result;
    }
    // By count: a received block may hold zero bytes.
    Text.assign(Buffer.data(), static_cast<std::size_t>(Result));
    return Result;
}

void TSockets::GetText(AnsiString& Text) {
    Text.clear();
    // With no socket, the text is left empty and nothing is received.
    if (Socket == -1)
        return;
    Receive(Socket, "GetText (Recv)", Text);
}

void TSockets::GetString(int ASocket, AnsiString& Text) { Receive(ASocket, "GetString (Recv)", Text); }

void TSockets::ReadAllText(AnsiString& Text) {
    Text.clear();
    if (!WaitForData())
        return;
    // Keeps appending parts until an empty one, which comes from a zero-byte receive or from a
    // failed one (Receive clears the text).
    for (;;) {
        AnsiString Part;
        GetText(Part);
        if (Part.empty())
            return;
        Text += Part;
    }
}

// Messages are not dispatched meanwhile: only events handled before the wait can end it early.
bool TSockets::WaitForData() {
    // A negative Timeout counts as 0, so the current state of DataArrived is returned at once.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(Timeout, 0));
    while (DataArrived != 1 && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return DataArrived == 1;
}

void TSockets::Disconnect() {
    // Unregisters the events first, so that closing the socket posts nothing to the window.
    if (NonBlocking)
        WSAAsyncSelect(Socket, Handle(), WM_SOCKETEVENT, 0);
    WSAShutdown(Socket, WSA_SD_BOTH);
    // Linger on with 0 seconds: the close resets at once instead of waiting on the peer.
    WSASetLinger(Socket, true, 0);
    if (WSACloseSocket(Socket) != 0)
        SocketError(Socket, "Disconnect (CloseSocket)", WSAGetLastError());
    Socket = -1;
    Connected = false;
}

void TSockets::CancelListen() {
    if (NonBlocking)
        WSAAsyncSelect(ListenSocket, Handle(), WM_SOCKETEVENT, 0);
    WSAShutdown(ListenSocket, WSA_SD_BOTH);
    if (WSACloseSocket(ListenSocket) != 0)
        SocketError(ListenSocket, "CancelListen (CloseSocket)", WSAGetLastError());
    ListenSocket = -1;
    Connected = false;
}

void TSockets::SocketEventMessage(const TMessage& Message) {
    // WParam holds the socket, and LParam holds the event and its error.
    const int ASocket = static_cast<int>(Message.WParam);
    const int Event = WSAGetSelectEvent(Message.LParam);
    const int Error = WSAGetSelectError(Message.LParam);
    // An event that carries an error is reported under the event's name, and its handler is not
    // called.
    if (Error > 10000) {
        SocketError(ASocket, EventName(Event), Error);
        return;
    }
    switch (Event) {
    case FD_READ:
        DataArrived = 1;
        if (OnDataAvailable)
            OnDataAvailable(this, ASocket); // an exception ends this message's handling
        if (AutoRead) {
            // AutoRead makes the event's socket the current Socket and reads its text into
            // ReceivedText.
            Socket = ASocket;
            GetText(ReceivedText);
        }
        break;
    case FD_WRITE:
        if (OnDataNeeded)
            OnDataNeeded(this, ASocket);
        break;
    case FD_ACCEPT:
        DataArrived = 1;
        if (OnSessionAvailable)
            OnSessionAvailable(this, ASocket);
        break;
    case FD_CONNECT:
        DataArrived = 1;
        if (OnSessionConnected)
            OnSessionConnected(this, ASocket);
        break;
    case FD_CLOSE:
        if (OnSessionClosed)
            OnSessionClosed(this, ASocket);
        break;
    default:
        break;
    }
}

void TSockets::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SOCKETEVENT) {
        SocketEventMessage(Message);
        return;
    }
    // Any message other than WM_SOCKETEVENT goes to the base control.
    TWinControl::WndProc(Message);
}
