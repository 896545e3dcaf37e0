#include "platform/io/WinSk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(WinSkTest, ErrnoBecomesWinsockNumbers) {
    // Linux numbers these differently from BSD, so 10000 + errno would be wrong.
    const struct { int Errno, Winsock; } Rows[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {EADDRINUSE, 10048}, {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036}, {ECONNRESET, 10054}, {ENOTCONN, 10057}, {EHOSTUNREACH, 10065},
        {EPIPE, 10054}, {EINTR, 10004}, {EACCES, 10013},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Errno);
        EXPECT_EQ(WSAErrorFromErrno(Row.Errno), Row.Winsock);
    }
}

TEST(WinSkTest, AddressesAndNames) {
    EXPECT_EQ(WSAInetAddr("127.0.0.1"), 0x0100007Fu);
    for (const char* Bad : {"", "no.such.host.invalid", "1.2.3.4.5", "300.1.1.1"}) {
        SCOPED_TRACE(Bad);
        EXPECT_EQ(WSAInetAddr(Bad), WSA_INADDR_NONE);
    }
    EXPECT_EQ(WSAHostAddress("localhost"), 0x0100007Fu);
    EXPECT_EQ(WSAHostAddress("no.such.host.invalid"), WSA_INADDR_NONE);
    EXPECT_GE(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(WSAServicePort("1234", "tcp"), 0); // a number names no service
    EXPECT_GE(WSAProtocolNumber("tcp"), 0);
    if (const std::uint16_t Http = WSAServicePort("http", "tcp")) {
        EXPECT_EQ(Http, 0x5000); // 80 in network byte order
    }
}

} // namespace

namespace {

bool IsOpen(int Fd) {
    return ::fcntl(Fd, F_GETFD) != -1;
}

// When the last user cleans up, the sockets left open are closed, as Winsock closes them; an
// earlier user's cleanup leaves them be, and a socket closed already is not closed again.
TEST(WinSkTest, TheLastCleanupClosesTheSocketsLeftOpen) {
    ASSERT_EQ(WSAStartup(0x0101), 0);
    ASSERT_EQ(WSAStartup(0x0101), 0);
    const SOCKET Left = WSASocket(0), Closed = WSASocket(0);
    ASSERT_NE(Left, INVALID_SOCKET);
    ASSERT_NE(Closed, INVALID_SOCKET);
    ASSERT_EQ(WSACloseSocket(Closed), 0);
    ASSERT_EQ(WSACleanup(), 0);
    EXPECT_TRUE(IsOpen(Left)) << "one user is left";
    const int Reused = ::dup(0); // may take the number of the socket closed before
    ASSERT_EQ(WSACleanup(), 0);
    EXPECT_FALSE(IsOpen(Left)) << "the last user left";
    EXPECT_TRUE(IsOpen(Reused)) << "a number closed before is not closed again";
    ::close(Reused);
}

} // namespace
