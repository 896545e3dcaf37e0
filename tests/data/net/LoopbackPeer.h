// A real TCP peer on 127.0.0.1 for the socket tests: it listens on a port of its own and, once
// a client connects, echoes, sends a block and closes, takes in everything, or never answers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class LoopbackPeer {
public:
    enum class Mode { Echo, SendAndClose, Collect, Silent };

    explicit LoopbackPeer(Mode AMode, std::string Reply = {});
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t Port() const { return FPort; }
    // The port the client connected from (0 until a client has been accepted).
    std::uint16_t ClientPort() const { return FClientPort.load(); }
    // What a Collect peer took in, complete once the client has closed.
    std::string Collected();
    bool Finished() const { return FFinished.load(); }
    std::size_t CollectedSize() const { return FCollectedSize.load(); }

    // A port on 127.0.0.1 that nobody listens on: connecting is refused.
    static std::uint16_t RefusingPort();

private:
    void Serve();
    Mode FMode;
    std::string FReply;
    int FListen = -1;
    std::uint16_t FPort = 0;
    std::atomic<std::uint16_t> FClientPort{0};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FStop{false};
    std::string FCollected;
    std::atomic<std::size_t> FCollectedSize{0};
    std::thread FThread;
};

// Holds a TCP port on every address (INADDR_ANY), as another program would; invalid when the
// port could not be taken.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t Port);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    bool Held() const { return FSocket >= 0; }

private:
    int FSocket = -1;
};
