// TThread: suspended creation, the terminate flag, the end as WaitFor sees it, and
// synchronisation served by a waiting main thread.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs a body on the thread; the test decides what it does.
class TCorpo : public TThread {
public:
    explicit TCorpo(std::function<void(TCorpo&)> Body) : FBody(std::move(Body)) {}
    ~TCorpo() override { Terminate(); WaitFor(); } // before the body's captures go
    using TThread::ReturnValue;
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TCorpo&)> FBody;
};

TEST(ThreadTest, RunsOnlyAfterResumeAndEndsOnTerminate) {
    std::atomic<int> Passes{0};
    std::atomic<bool> Ran{false};
    {
        TCorpo T([&](TCorpo& Self) {
            Ran = true;
            while (!Self.Terminated()) {
                ++Passes;
                Sleep(1);
            }
            Self.ReturnValue = 7;
        });
        Sleep(50);
        EXPECT_FALSE(Ran) << "created suspended";
        EXPECT_TRUE(T.Suspended());
        T.Resume();
        while (Passes < 3)
            Sleep(1);
        T.Terminate();
        EXPECT_EQ(T.WaitFor(), 7);
        EXPECT_TRUE(T.Finished());
        EXPECT_EQ(T.WaitFor(), 7) << "a second wait answers at once";
    }
    bool NeverRan = true;
    {
        TCorpo Idle([&](TCorpo&) { NeverRan = false; });
    }
    EXPECT_TRUE(NeverRan) << "freed before Resume: Execute never runs";
}

TEST(ThreadTest, MainThreadWaitServesSynchronisedSteps) {
    // Every thread's last steps are synchronised; the main thread only waits for them, as a
    // stop of all channels does, and must not deadlock.
    std::vector<int> Order;
    std::vector<std::unique_ptr<TCorpo>> Threads;
    std::atomic<int> OffMain{0};
    for (int I = 0; I < 4; ++I) {
        Threads.push_back(std::make_unique<TCorpo>([&, I](TCorpo& Self) {
            for (int Step = 0; Step < 20; ++Step)
                Self.Synchronize([&] {
                    if (!IsMainThread())
                        ++OffMain;
                    Order.push_back(I); // main thread only: no lock
                });
        }));
        Threads.back()->OnTerminate = [&](TObject*) {
            if (!IsMainThread())
                ++OffMain;
        };
    }
    for (auto& T : Threads)
        T->Resume();
    for (auto& T : Threads)
        T->WaitFor();
    EXPECT_EQ(Order.size(), 80u);
    EXPECT_EQ(OffMain, 0) << "synchronised methods and OnTerminate run on the main thread";
}

TEST(ThreadTest, FailuresTravelToTheirOwners) {
    std::atomic<bool> CaughtInThread{false};
    TCorpo T([&](TCorpo& Self) {
        try {
            Self.Synchronize([] { throw EConvertError("no main"); });
        } catch (const EConvertError& E) {
            CaughtInThread = E.Message() == "no main";
        }
        throw EInvalidOperation("escaped");
    });
    T.Resume();
    T.WaitFor();
    EXPECT_TRUE(CaughtInThread) << "a synchronised method's exception is thrown in the thread";
    ASSERT_TRUE(T.FatalException());
    try {
        std::rethrow_exception(T.FatalException());
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "escaped");
    }
}

TEST(ThreadTest, WakeHookTellsTheMainThreadAndCheckSynchronizeServes) {
    std::atomic<int> Wakes{0};
    auto Previous = SetWakeMainThread([&] { ++Wakes; });
    std::atomic<bool> Served{false};
    TCorpo T([&](TCorpo& Self) { Self.Synchronize([&] { Served = true; }); });
    T.Resume();
    // A message loop would come round to CheckSynchronize after the hook; here the test does.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Served && std::chrono::steady_clock::now() < Deadline)
        CheckSynchronize(100);
    T.WaitFor();
    SetWakeMainThread(std::move(Previous));
    EXPECT_TRUE(Served);
    EXPECT_EQ(Wakes, 1);
    EXPECT_FALSE(CheckSynchronize()) << "nothing left to serve";
}


TEST(ThreadTest, QueuedMethodsRunInOrderOnTheMainThreadWithoutTheCallerWaiting) {
    std::atomic<int> Wakes{0};
    auto Previous = SetWakeMainThread([&] { ++Wakes; });
    std::vector<int> Ordem;
    std::vector<bool> NoPrincipal;
    std::atomic<bool> Enfileirou{false};
    std::thread Outro([&] {
        for (int I = 0; I < 3; ++I)
            QueueOnMainThread([&, I] {
                Ordem.push_back(I);
                NoPrincipal.push_back(IsMainThread());
                if (I == 1)
                    throw std::runtime_error("dropped, the next one still runs");
            });
        Enfileirou = true; // nobody ran them yet: the thread did not wait
    });
    Outro.join();
    EXPECT_TRUE(Enfileirou);
    EXPECT_TRUE(Ordem.empty());
    EXPECT_EQ(Wakes, 3);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(Ordem, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(NoPrincipal, (std::vector<bool>{true, true, true}));
    SetWakeMainThread(std::move(Previous));
}

} // namespace
