// Synchronisation and the message loop: a worker's synchronised methods run while the main
// thread sits in the GUI layer's loop, without anyone calling CheckSynchronize.
#include "platform/gui/Application.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (T.Publicados < 50 && std::chrono::steady_clock::now() < Deadline)
        Application->HandleMessage(); // waits for events: only the posted wake-ups end each wait
    T.WaitFor();
    EXPECT_EQ(T.Publicados, 50);
}

} // namespace
