// TThread on std::thread. Synchronised methods wait in one process-wide queue that only the
// main thread empties; its condition also tells waiters that a thread has finished, so a
// main-thread WaitFor can serve the queue and notice the end with one wait.
#include "platform/rtl/Thread.h"

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// A synchronised request lives on the waiting thread's stack and only points at its method. A
// queued one is allocated with new, owns its method, and is deleted by CheckSynchronize after it
// runs.
struct TSyncRequest {
    const std::function<void()>* Method = nullptr;
    std::function<void()> Owned; // a queued method: nobody waits, the runner frees it
    bool Queued = false;
    bool Done = false;
    std::exception_ptr Error;
};

struct TSyncState {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TSyncRequest*> Queue;
    TWakeMainThread Wake;
};

// A function-local static is built on first use, whatever the order of static initialisation.
TSyncState& Sync() {
    static TSyncState State;
    return State;
}

// Static initialisation runs on the thread that starts the program.
const std::thread::id MainThreadId = std::this_thread::get_id();

} // namespace

struct TThread::Impl {
    std::thread Worker;
    std::mutex Lock;
    std::condition_variable Gate;
    bool Started = false;
    bool Cancelled = false;
};

TThread::TThread() : FImpl(std::make_unique<Impl>()) {
    // The thread starts at once, but Run blocks on Gate until Resume or the destructor lets it go.
    FImpl->Worker = std::thread([this] { Run(); });
}

TThread::~TThread() {
    bool NeverStarted = false;
    {
        std::lock_guard Guard(FImpl->Lock);
        // A thread never resumed is cancelled under the lock, so Run returns without calling
        // Execute. A resumed one is terminated and waited for, and either kind is then joined.
        if (!FImpl->Started) {
            FImpl->Cancelled = true;
            NeverStarted = true;
        }
    }
    if (NeverStarted) {
        FImpl->Gate.notify_all();
    } else {
        Terminate();
        WaitFor();
    }
    if (FImpl->Worker.joinable())
        FImpl->Worker.join();
}

void TThread::Resume() {
    {
        std::lock_guard Guard(FImpl->Lock);
        if (FImpl->Started)
            return;
        FImpl->Started = true;
    }
    FImpl->Gate.notify_all();
}

bool TThread::Suspended() const {
    std::lock_guard Guard(FImpl->Lock);
    return !FImpl->Started;
}

void TThread::Run() {
    {
        std::unique_lock Guard(FImpl->Lock);
        FImpl->Gate.wait(Guard, [this] { return FImpl->Started || FImpl->Cancelled; });
        if (FImpl->Cancelled)
            return;
    }
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    // OnTerminate goes through Synchronize, so it runs on the main thread after Execute and before
    // Finished turns true.
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
            // A failing end notice must not keep the thread from ending.
        }
    }
    // FFinished is set under the queue's lock, so a WaitFor between its check and its sleep cannot
    // miss this notify.
    TSyncState& S = Sync();
    {
        std::lock_guard Guard(S.Lock);
        FFinished = true;
    }
    S.Changed.notify_all();
}

int TThread::WaitFor() {
    assert(FImpl->Worker.get_id() != std::this_thread::get_id() && "a thread cannot wait for itself");
    if (Suspended())
        return ReturnValue; // nothing will ever end it: do not hang the caller
    TSyncState& S = Sync();
    const bool Main = IsMainThread();
    for (;;) {
        std::unique_lock Guard(S.Lock);
        // The main thread wakes either for the end or for pending requests. It drops the lock
        // before CheckSynchronize, which takes the lock again, and then waits anew.
        S.Changed.wait(Guard, [&] { return FFinished.load() || (Main && !S.Queue.empty()); });
        if (Main && !S.Queue.empty()) {
            Guard.unlock();
            CheckSynchronize();
            continue;
        }
        break;
    }
    return ReturnValue;
}

void TThread::Synchronize(const std::function<void()>& Method) {
    if (IsMainThread()) {
        Method();
        return;
    }
    TSyncState& S = Sync();
    // Request can stay on this stack because this thread does not return until CheckSynchronize
    // has marked it Done.
    TSyncRequest Request;
    Request.Method = &Method;
    TWakeMainThread Wake;
    {
        std::lock_guard Guard(S.Lock);
        S.Queue.push_back(&Request);
        // The wake hook is copied under the lock and called after the lock is released, so the
        // hook never runs with the queue's lock held.
        Wake = S.Wake;
    }
    S.Changed.notify_all();
    if (Wake)
        Wake();
    std::unique_lock Guard(S.Lock);
    // Every notify on Changed wakes all waiters, and each one rechecks only its own Done.
    S.Changed.wait(Guard, [&] { return Request.Done; });
    if (Request.Error)
        std::rethrow_exception(Request.Error);
}

void Sleep(std::uint32_t Milliseconds) {
    if (Milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

bool IsMainThread() {
    return std::this_thread::get_id() == MainThreadId;
}

bool CheckSynchronize(int TimeoutMs) {
    assert(IsMainThread() && "only the main thread runs synchronised methods");
    TSyncState& S = Sync();
    std::deque<TSyncRequest*> Taken;
    {
        std::unique_lock Guard(S.Lock);
        if (TimeoutMs > 0)
            S.Changed.wait_for(Guard, std::chrono::milliseconds(TimeoutMs), [&] { return !S.Queue.empty(); });
        // The queue is swapped out so the methods run without the lock held. Requests that arrive
        // meanwhile wait for the next call.
        Taken.swap(S.Queue);
    }
    for (TSyncRequest* Request : Taken) {
        if (Request->Queued) {
            try {
                Request->Owned();
            } catch (...) {
            }
            delete Request;
            continue;
        }
        try {
            (*Request->Method)();
        } catch (...) {
            Request->Error = std::current_exception();
        }
        {
            std::lock_guard Guard(S.Lock);
            // Done is set under the lock, so the requester cannot check it and then sleep just
            // before this notify.
            Request->Done = true;
        }
        S.Changed.notify_all();
    }
    return !Taken.empty();
}

TWakeMainThread SetWakeMainThread(TWakeMainThread Hook) {
    TSyncState& S = Sync();
    std::lock_guard Guard(S.Lock);
    return std::exchange(S.Wake, std::move(Hook));
}

void QueueOnMainThread(std::function<void()> Method) {
    TSyncState& S = Sync();
    auto* Request = new TSyncRequest;
    Request->Owned = std::move(Method);
    Request->Queued = true;
    TWakeMainThread Wake;
    {
        std::lock_guard Guard(S.Lock);
        S.Queue.push_back(Request);
        Wake = S.Wake;
    }
    S.Changed.notify_all();
    if (Wake)
        Wake();
}
