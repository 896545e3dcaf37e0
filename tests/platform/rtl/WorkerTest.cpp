// The library's background worker: started at the first wake, a step for each wake, the owner
// waiting for what the steps did, a stop that joins; and in a fork's child, a worker of the
// child's own at its next wake.
#include "platform/rtl/Worker.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A queue of numbers summed on the worker, as the library's workers handle descriptors.
struct TSoma {
    TSoma() : W([this](TWorker::TLock& L) { return Step(L); }) {}
    TWorker::TWait Step(TWorker::TLock& L) {
        while (!Fila.empty()) {
            const int N = Fila.front();
            L.unlock();
            const auto Thread = std::this_thread::get_id();
            L.lock();
            Fila.pop_front();
            Total += N;
            Threads += Thread != Dono;
        }
        return TWorker::Forever;
    }
    bool Entrega(int N) {
        auto L = W.Lock();
        Fila.push_back(N);
        return W.Wake(L);
    }
    long Espera() {
        auto L = W.Lock();
        W.WaitUntil(L, [this] { return Fila.empty(); });
        return Total;
    }
    std::deque<int> Fila;
    long Total = 0;
    int Threads = 0; // steps that ran off the owner's thread
    std::thread::id Dono = std::this_thread::get_id();
    TWorker W;
};

TEST(WorkerTest, EveryWakeIsServedOnTheWorkersThread) {
    TSoma S;
    long Esperado = 0;
    for (int I = 1; I <= 1000; ++I) {
        ASSERT_TRUE(S.Entrega(I));
        Esperado += I;
    }
    EXPECT_EQ(S.Espera(), Esperado);
    EXPECT_EQ(S.Threads, 1000);
}

// Stopped, a worker takes no more work: the owner does it itself.
TEST(WorkerTest, AStoppedWorkerRefusesWork) {
    TSoma S;
    ASSERT_TRUE(S.Entrega(5));
    EXPECT_EQ(S.Espera(), 5);
    S.W.Stop();
    EXPECT_FALSE(S.Entrega(7));
}

// A step that asks for a time is called again after it without a wake.
TEST(WorkerTest, AStepCalledAgainAfterTheTimeItAsks) {
    int Passos = 0;
    TWorker W([&](TWorker::TLock&) { return ++Passos < 5 ? TWorker::TWait(std::chrono::milliseconds(1)) : TWorker::Forever; });
    auto L = W.Lock();
    ASSERT_TRUE(W.Wake(L));
    W.WaitUntil(L, [&] { return Passos == 5; });
    EXPECT_EQ(Passos, 5);
}

// A fork while the worker runs: the child has a worker of its own at its next wake (the
// parent's thread is not there), its work handed over before the fork included, and the
// parent's worker goes on. Repeated, as the fork may come at any point of a step.
TEST(WorkerTest, AForkedChildGetsAWorkerOfItsOwn) {
    TSoma S;
    int Filhos = 0;
    for (int Vez = 0; Vez < 30; ++Vez) {
        ASSERT_TRUE(S.Entrega(1));
        const pid_t P = ::fork();
        ASSERT_GE(P, 0);
        if (P == 0) {
            ::alarm(60);
            const int Antes = S.Threads;
            S.Entrega(1000);
            const long T = S.Espera();
            ::_exit(S.Threads > Antes && T >= 1000 ? 0 : 1);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(P, &Status, 0), P);
        Filhos += WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    }
    EXPECT_EQ(Filhos, 30);
    EXPECT_EQ(S.Espera(), 30);
}

} // namespace
