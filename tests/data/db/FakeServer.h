// A database server on 127.0.0.1 for the link's tests: it takes each connection's request
// (complete once ")" ends what has come and nothing follows for a moment), keeps it, and then
// answers, answers in pieces, closes without answering, or never answers, as told.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeServer {
public:
    enum class Mode { Answer, CloseEarly, Silent };

    // Answer sends Reply in pieces of Piece bytes (0: at once), a short pause between them.
    explicit FakeServer(Mode AMode, std::string Reply = {}, std::size_t Piece = 0);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t Port() const { return FPort; }
    std::vector<std::string> Requests();
    void SetReply(std::string Reply);

private:
    void Serve();
    Mode FMode;
    std::string FReply;
    std::size_t FPiece;
    int FListen = -1;
    std::uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::vector<std::string> FRequests;
    std::thread FThread;
};
