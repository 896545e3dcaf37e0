// The Winsock 1.1 entry points the suite's TCP client calls, on POSIX sockets. Error numbers
// are Winsock's (WSABASEERR 10000 + the BSD errno), taken from errno through an explicit table
// because Linux numbers its errno values differently. A SOCKET is the file descriptor.
#pragma once

#include <cstdint>
#include <string>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr std::uint32_t WSA_INADDR_NONE = 0xFFFFFFFFu;
constexpr std::uint32_t WSA_INADDR_ANY = 0;

// Winsock 1.1 error numbers.
enum : int {
    WSAEINTR = 10004, WSAEBADF = 10009, WSAEACCES = 10013, WSAEFAULT = 10014,
    WSAEINVAL = 10022, WSAEMFILE = 10024, WSAEWOULDBLOCK = 10035, WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037, WSAENOTSOCK = 10038, WSAEDESTADDRREQ = 10039, WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041, WSAENOPROTOOPT = 10042, WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044, WSAEOPNOTSUPP = 10045, WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047, WSAEADDRINUSE = 10048, WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050, WSAENETUNREACH = 10051, WSAENETRESET = 10052, WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054, WSAENOBUFS = 10055, WSAEISCONN = 10056, WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058, WSAETOOMANYREFS = 10059, WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061, WSAELOOP = 10062, WSAENAMETOOLONG = 10063, WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065, WSAENOTEMPTY = 10066, WSAEPROCLIM = 10067, WSAEUSERS = 10068,
    WSAEDQUOT = 10069, WSAESTALE = 10070, WSAEREMOTE = 10071, WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092, WSANOTINITIALISED = 10093, WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002, WSANO_RECOVERY = 11003, WSANO_DATA = 11004,
};

// WSAAsyncSelect event bits.
enum : long { FD_READ = 0x01, FD_WRITE = 0x02, FD_OOB = 0x04, FD_ACCEPT = 0x08,
              FD_CONNECT = 0x10, FD_CLOSE = 0x20 };

enum : int { WSA_SD_RECEIVE = 0, WSA_SD_SEND = 1, WSA_SD_BOTH = 2 };

// The Winsock number of a POSIX errno value; unknown values give 10000 + errno.
int WSAErrorFromErrno(int Errno);
// The last failure of a call of this layer on this thread.
int WSAGetLastError();
void WSASetLastError(int Error);

// Version 1.1 only; there is nothing to start on POSIX, so these only count the users.
int WSAStartup(std::uint16_t VersionRequested);
int WSACleanup();

// Name services. The port and the address are in network byte order.
// 0 when no service of that name is registered for the protocol.
std::uint16_t WSAServicePort(const std::string& Name, const std::string& Protocol);
// -1 when the protocol has no entry.
int WSAProtocolNumber(const std::string& Name);
// WSA_INADDR_NONE for anything but a dotted address.
std::uint32_t WSAInetAddr(const std::string& Text);
// The first IPv4 address of the host, or WSA_INADDR_NONE with the 11001..11004 failure set.
std::uint32_t WSAHostAddress(const std::string& Name);

SOCKET WSASocket(int Protocol);
int WSABind(SOCKET S, std::uint32_t Address, std::uint16_t Port);
// In blocking mode the call waits (up to the blocking time-out, if one is set); in
// non-blocking mode it fails with WSAEWOULDBLOCK and completes later.
int WSAConnect(SOCKET S, std::uint32_t Address, std::uint16_t Port);
// A blocking send sends everything or fails; a non-blocking one may send part.
int WSASend(SOCKET S, const char* Data, int Length);
int WSARecv(SOCKET S, char* Buffer, int Length);
int WSAShutdown(SOCKET S, int How);
// SO_LINGER on with Seconds (0: the close resets the connection at once).
int WSASetLinger(SOCKET S, bool On, int Seconds);
// FIONBIO: NonBlocking true makes the socket's calls return at once.
int WSASetNonBlocking(SOCKET S, bool NonBlocking);
int WSACloseSocket(SOCKET S);

// The guard of blocking calls. Winsock cancels a blocking call from a timer message; here the
// calls themselves watch a deadline: with a time-out set, a blocking connect, send or recv on
// this thread that has not finished in time is cancelled and fails with WSAEINTR, as a
// cancelled call does. 0 clears it.
void WSASetBlockingTimeout(int Milliseconds);
bool WSAIsBlocking();
// True once after a call of this thread was cancelled by the guard.
bool WSATakeCancelled();

// Called after every receive on a socket: WSAAsyncSelect uses it to re-enable FD_READ, as
// Winsock does once the data has been read.
using TRecvHook = void (*)(SOCKET S);
void WSASetRecvHook(TRecvHook Hook);
