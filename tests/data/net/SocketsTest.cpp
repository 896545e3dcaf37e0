/*
 * Tests TSockets against real loopback peers and a listener that never accepts. The fixture routes
 * message boxes and OnErrorOccurred into vectors, so each test can tell which error path ran, and
 * Blocking points the client at a peer's port in blocking mode. Non-blocking tests pump GUI
 * messages with PumpUntil until the expected events or peer state appear. The last test counts
 * /proc/self/fd entries to check that freeing a component gives its descriptor back.
 */
#include "data/net/Sockets.h"

#include "LoopbackPeer.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/rtl/DialogHook.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct ErrorSeen {
    // The socket, error code and message passed to OnErrorOccurred.
    int Socket, Error;
    AnsiString Msg;
};

class SocketsTest : public ::testing::Test {
protected:
    SocketsTest() {
        // The handler records each request and answers IDOK at once, so no box waits for a user;
        // the previous handler comes back in the destructor.
        FOldBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& R) {
            Boxes.push_back(R);
            return IDOK;
        });
        Client.IPAddr = "127.0.0.1";
        Client.OnErrorOccurred = [this](TObject*, int S, int E, const AnsiString& M) {
            Errors.push_back({S, E, M});
        };
    }
    ~SocketsTest() override {
        // Socket -1 means the client holds nothing to disconnect.
        if (Client.Socket != -1)
            Client.Disconnect();
        SetMessageBoxHandler(FOldBoxes);
    }
    void Blocking(std::uint16_t Port) {
        Client.NonBlocking = false;
        Client.Port = std::to_string(Port);
    }

    TMessageBoxHandler FOldBoxes;
    TSockets Client{nullptr};
    std::vector<TMessageBoxRequest> Boxes;
    std::vector<ErrorSeen> Errors;
};

TEST(SocketsErrorTest, TextsAndComposition) {
    // 10072 sits in a gap of the numbering and 0 lies outside it; both must fall back to the
    // undefined-error text.
    const struct { int Error; const char* Text; } Rows[] = {
        {10004, "Interrupted system call"}, {10035, "Oper would block, but socket in nonblock mode"},
        {10048, "Address already in use"}, {10060, "Connection timed out"},
        {10061, "Connection refused"}, {10093, "WinSock has not yet been initialized"},
        {11001, "Host not found"}, {11004, "No Data"},
        {10072, "Error undefined in WinSock v1.1 spec"}, // a gap in the numbering
        {0, "Error undefined in WinSock v1.1 spec"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Error);
        AnsiString Text;
        TSockets::ErrorText(Row.Error, Text);
        EXPECT_EQ(Text, Row.Text);
    }
    // The composed message is "Error N in function F", a CRLF, then the text ErrorText gives for
    // N.
    EXPECT_EQ(SocketErrorMessage(10061, "SConnect"),
              "Error 10061 in function SConnect\r\nConnection refused");
}

TEST_F(SocketsTest, BadHostAndPortStopBeforeASocket) {
    // Rows with Box expect a message box. The others expect one OnErrorOccurred with 10022. Every
    // row expects no socket to be left open.
    const struct { const char* Host; const char* Port; const char* Box; int Error; } Rows[] = {
        {"127.0.0.1", "", "No Port Specified", 0},
        {"", "1234", "No IP Address Specified", 0},
        {"no.such.host.invalid", "1234", "Cannot convert host address", 0},
        {"127.0.0.1", "0", nullptr, 10022},      // port 0 dials nobody
        {"127.0.0.1", "65536", nullptr, 10022},  // would wrap to port 0
        {"127.0.0.1", "12x", nullptr, 10022},    // neither a service nor a number
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Host) + ":" + Row.Port);
        // The fixture is shared across rows, so each row starts with empty records.
        Boxes.clear();
        Errors.clear();
        Client.IPAddr = Row.Host;
        Client.Port = Row.Port;
        Client.SConnect();
        EXPECT_EQ(Client.Socket, -1);
        EXPECT_FALSE(Client.Connected);
        if (Row.Box) {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, Row.Box);
            EXPECT_EQ(Boxes[0].Caption, "WINSOCK ERROR");
        } else {
            ASSERT_EQ(Errors.size(), 1u);
            EXPECT_EQ(Errors[0].Error, Row.Error);
        }
    }
}

TEST_F(SocketsTest, BlockingRoundTripKeepsZeroBytes) {
    LoopbackPeer Peer(LoopbackPeer::Mode::Echo);
    Blocking(Peer.Port());
    Client.SConnect();
    ASSERT_TRUE(Client.Connected);
    // The length is given explicitly, so the embedded zero bytes stay part of the six-byte text.
    const AnsiString Sent("A\0B\xA7)\0", 6);
    Client.SetText(Sent);
    AnsiString Got;
    // GetString may return only part of the echo; the loop also stops on any error rather than
    // spinning.
    while (Got.size() < Sent.size() && Errors.empty()) {
        AnsiString Part;
        Client.GetString(Client.Socket, Part);
        Got += Part;
    }
    EXPECT_EQ(Got, Sent);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SocketsTest, ReceivesAreCutAtTheBufferSize) {
    // 4096 is exactly one buffer; 3 * 4096 + 17 should arrive as parts of 4096, 4096, 4096 and 17,
    // then an empty part once the peer closes.
    for (const std::size_t Size : {std::size_t{4096}, std::size_t{3 * 4096 + 17}}) {
        SCOPED_TRACE(Size);
        AnsiString Block(Size, 'x');
        for (std::size_t I = 0; I < Size; ++I)
            Block[I] = static_cast<char>(I * 7);
        LoopbackPeer Peer(LoopbackPeer::Mode::SendAndClose, Block);
        Blocking(Peer.Port());
        Client.MaximumReceiveLength = 4096;
        Client.SConnect();
        ASSERT_TRUE(Client.Connected);
        AnsiString Got;
        for (;;) {
            AnsiString Part;
            Client.GetText(Part);
            EXPECT_LE(Part.size(), 4096u);
            if (Part.empty())
                break;
            Got += Part;
        }
        EXPECT_EQ(Got, Block);
        // Disconnect before the next round's peer, so each round dials a fresh socket.
        Client.Disconnect();
    }
}

TEST_F(SocketsTest, BlockingSendIsWhole) {
    LoopbackPeer Peer(LoopbackPeer::Mode::Collect);
    Blocking(Peer.Port());
    Client.SConnect();
    ASSERT_TRUE(Client.Connected);
    // 8 MiB, far more than one send can hand the socket buffers at once.
    const AnsiString Big(8 * 1024 * 1024, '\x5A');
    Client.SetText(Big);
    EXPECT_TRUE(Errors.empty());
    // The whole text was handed over before SetText returned; Disconnect's abortive close
    // would drop what the peer has not read yet, so wait for the peer first.
    EXPECT_TRUE(GuiTesting::PumpUntil([&] { return Peer.CollectedSize() == Big.size(); }, 10s));
}

TEST_F(SocketsTest, SilentPeerTimesOut) {
    LoopbackPeer Peer(LoopbackPeer::Mode::Silent);
    Blocking(Peer.Port());
    // Timeout 1 makes the silent peer's first read give up after the shortest nonzero wait.
    Client.Timeout = 1;
    Client.SConnect();
    ASSERT_TRUE(Client.Connected);
    AnsiString Got = "old";
    Client.GetText(Got);
    EXPECT_EQ(Got, "");
    // The timeout is reported as 10060, and the cancelled receive then reports 10004.
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0].Error, 10060);
    EXPECT_EQ(Errors[0].Msg, "Blocking call timed out");
    EXPECT_EQ(Errors[1].Error, 10004); // the cancelled call itself fails

    // Without an OnErrorOccurred handler, the timeout goes to a message box offering OK and
    // Cancel.
    Client.OnErrorOccurred = nullptr;
    Client.GetText(Got);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Error 10060\r\nBlocking call timed out");
    EXPECT_EQ(Boxes[0].Caption, "WINSOCK CALL CANCELED");
    EXPECT_EQ(Boxes[0].Flags & MB_TYPEMASK, MB_OKCANCEL);
}

TEST_F(SocketsTest, WaitForDataWithoutTimeoutAnswersAtOnce) {
    // With Timeout 0, WaitForData answers from DataArrived alone instead of waiting.
    Client.Timeout = 0;
    EXPECT_FALSE(Client.WaitForData());
    Client.DataArrived = 1;
    EXPECT_TRUE(Client.WaitForData());
}

TEST_F(SocketsTest, RefusedConnectKeepsTheSocket) {
    Blocking(LoopbackPeer::RefusingPort());
    Client.SConnect();
    EXPECT_FALSE(Client.Connected);
    // A refused blocking connect keeps its descriptor until Disconnect closes it.
    EXPECT_NE(Client.Socket, -1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Error, 10061);
    Client.Disconnect();
    EXPECT_EQ(Client.Socket, -1);
}

TEST_F(SocketsTest, EventsArriveConnectReadClose) {
    LoopbackPeer Peer(LoopbackPeer::Mode::SendAndClose, "hello");
    // Blocking is not called, so the client stays in its default non-blocking mode.
    Client.Port = std::to_string(Peer.Port());
    Client.AutoRead = true;
    std::vector<std::string> Log;
    Client.OnSessionConnected = [&](TObject*, int) { Log.push_back("connect"); };
    Client.OnDataNeeded = [&](TObject*, int) { Log.push_back("write"); };
    Client.OnDataAvailable = [&](TObject*, int) { Log.push_back("read"); };
    Client.OnSessionClosed = [&](TObject*, int) { Log.push_back("close"); };
    Client.SConnect();
    EXPECT_FALSE(Client.Connected); // completes later, through the messages
    ASSERT_TRUE(GuiTesting::PumpUntil([&] { return !Log.empty() && Log.back() == "close"; }, 10s));
    // The expected order is connect, then a write-ready event, then the read of "hello", then the
    // close.
    EXPECT_EQ(Log, (std::vector<std::string>{"connect", "write", "read", "close"}));
    EXPECT_EQ(Client.ReceivedText, "hello");
    EXPECT_EQ(Client.DataArrived, 1);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SocketsTest, RefusedEventReportsTheConnectEvent) {
    Client.Port = std::to_string(LoopbackPeer::RefusingPort());
    bool Other = false;
    Client.OnSessionConnected = [&](TObject*, int) { Other = true; };
    Client.OnSessionClosed = [&](TObject*, int) { Other = true; };
    Client.SConnect();
    ASSERT_TRUE(GuiTesting::PumpUntil([&] { return !Errors.empty(); }, 10s));
    EXPECT_EQ(Errors[0].Error, 10061);
    // The refusal is reported against the component's own socket, and neither the connect nor the
    // close event fires.
    EXPECT_EQ(Errors[0].Socket, Client.Socket);
    EXPECT_FALSE(Other);
}

TEST_F(SocketsTest, NonBlockingSendMayBePartial) {
    LoopbackPeer Peer(LoopbackPeer::Mode::Silent);
    Client.Port = std::to_string(Peer.Port());
    bool Up = false;
    Client.OnSessionConnected = [&](TObject*, int) { Up = true; };
    Client.SConnect();
    ASSERT_TRUE(GuiTesting::PumpUntil([&] { return Up; }, 10s));
    // The Silent peer never reads, so 64 MiB cannot fit; the send must return short without an
    // error.
    Client.SetText(AnsiString(64 * 1024 * 1024, 'q')); // more than the socket buffers hold
    EXPECT_TRUE(Errors.empty()); // one send, part of the text, no failure
}

TEST_F(SocketsTest, BindWalksDownFrom1024) {
    // Held on every address, 1024 and 1023 are busy for the client's bind, so it should settle on
    // 1022.
    PortHolder Taken1024(1024), Taken1023(1023);
    if (!Taken1024.Held() || !Taken1023.Held())
        GTEST_SKIP() << "ports 1023 and 1024 cannot be held here";
    LoopbackPeer Peer(LoopbackPeer::Mode::Echo);
    Blocking(Peer.Port());
    Client.BindLocalPort = true;
    Client.SConnect();
    ASSERT_TRUE(Client.Connected);
    // ClientPort is set on the peer's thread after accept, so the test polls it.
    ASSERT_TRUE(GuiTesting::PumpUntil([&] { return Peer.ClientPort() != 0; }, 10s));
    EXPECT_EQ(Peer.ClientPort(), 1022);
    EXPECT_TRUE(Errors.empty()); // ports in use are passed over silently
}

} // namespace

namespace {

// Counts the process's open descriptors; the directory iterator's own descriptor is counted alike
// in both calls.
int OpenDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

// Freeing a component ends its connection and gives its descriptor back, whether or not it
// was disconnected first: the database server link frees it to end a request. The peer is a
// listening socket that never accepts (the kernel completes the connections), so no other
// descriptor comes or goes meanwhile.
TEST(SocketsFreeTest, FreeingAConnectedComponentClosesItsSocket) {
    const int Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(Listener, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    ASSERT_EQ(::bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    ASSERT_EQ(::listen(Listener, 64), 0);
    ASSERT_EQ(::getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length), 0);
    // Counted after the listener is open, so only the clients' descriptors can change the count.
    const int Before = OpenDescriptors();
    for (int I = 0; I < 20; ++I) {
        auto Client = std::make_unique<TSockets>(nullptr);
        Client->IPAddr = "127.0.0.1";
        // Alternates non-blocking and blocking connects across the 20 rounds.
        Client->NonBlocking = I % 2 == 0;
        Client->Port = std::to_string(ntohs(Address.sin_port));
        Client->SConnect();
        ASSERT_NE(Client->Socket, -1);
    }
    // Each unique_ptr frees its component at the end of its round, with no Disconnect called
    // first.
    EXPECT_EQ(OpenDescriptors(), Before) << "no descriptor is left behind";
    ::close(Listener);
}

} // namespace
