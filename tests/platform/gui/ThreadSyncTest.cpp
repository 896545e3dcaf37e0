// Synchronisation and the message loop: a worker's synchronised methods run while the main
// thread sits in the GUI layer's loop, without anyone calling CheckSynchronize.
#include "platform/gui/Application.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

class TPublicador : public TThread {
public:
    ~TPublicador() override { Terminate(); WaitFor(); }
    int Publicados = 0; // touched on the main thread only

protected:
    void Execute() override {
        for (int I = 0; I < 50 && !Terminated(); ++I)
            Synchronize([this] { ++Publicados; });
    }
};

TEST(ThreadSyncTest, MessageLoopServesSynchronize) {
    ASSERT_NE(Application, nullptr);
    TPublicador T;
    T.Resume();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (T.Publicados < 50 && std::chrono::steady_clock::now() < Deadline)
        Application->HandleMessage(); // waits for events: only the posted wake-ups end each wait
    T.WaitFor();
    EXPECT_EQ(T.Publicados, 50);
}

// A reader that publishes without pause, each publication taking 2 ms of the main thread (as
// a table's repaint does): its synchronised methods queue up one after the other.
class TLeitorIncessante : public TThread {
public:
    ~TLeitorIncessante() override { Terminate(); WaitFor(); }

protected:
    void Execute() override {
        while (!Terminated())
            Synchronize([] {
                const auto Fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
                while (std::chrono::steady_clock::now() < Fim) {
                }
            });
    }
};

// The server's tick is a timer of the main thread, its readers' values come by Synchronize:
// however many publications wait, the timers still have their turn (50 ticks of 10 ms come
// within 10 s).
TEST(ThreadSyncTest, TimersKeepTheirTurnWhileThreadsSynchronize) {
    ASSERT_NE(Application, nullptr);
    int Disparos = 0;
    TTimer Tic(nullptr);
    Tic.SetInterval(10);
    Tic.OnTimer = [&](TObject*) { ++Disparos; };
    std::vector<std::unique_ptr<TLeitorIncessante>> Leitores;
    for (int I = 0; I < 3; ++I) {
        Leitores.push_back(std::make_unique<TLeitorIncessante>());
        Leitores.back()->Resume();
    }
    Tic.SetEnabled(true);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Disparos < 50 && std::chrono::steady_clock::now() < Deadline)
        Application->HandleMessage();
    Tic.SetEnabled(false);
    for (auto& L : Leitores)
        L->Terminate();
    for (auto& L : Leitores)
        L->WaitFor(); // serving their last publications
    EXPECT_GE(Disparos, 50);
}

} // namespace
