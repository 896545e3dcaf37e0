#include "platform/rtl/Worker.h"

#include "platform/rtl/ForkSafeMutex.h"

#include <new>

#include <pthread.h>
#include <sched.h>

// The process's workers and the fork handlers that hold them still across a fork.
struct TWorkerForks {
    static std::mutex& Guard() {
        static std::mutex* const M = new std::mutex; // never destroyed: workers outlive main
        return *M;
    }
    static TWorker*& First() {
        static TWorker* F = nullptr;
        return F;
    }
    static void Install() {
        static const bool Handlers = [] {
            ::pthread_atfork(Prepare, Parent, Child);
            return true;
        }();
        (void)Handlers;
    }
    static void Register(TWorker& W) {
        Install();
        const std::lock_guard L(Guard());
        W.FNext = First();
        First() = &W;
    }
    static void Unregister(TWorker& W) {
        const std::lock_guard L(Guard());
        for (TWorker** P = &First(); *P; P = &(*P)->FNext)
            if (*P == &W) {
                *P = W.FNext;
                break;
            }
    }

    // A worker still starting is waited for: the sanitizers' thread start-up takes their
    // allocator's lock, which a child would inherit held. The library's fork-safe mutexes come
    // first: a thread holding one may still make or wake a worker (a save hands a replaced
    // file to the closer), while no worker's step takes one.
    static void Prepare() {
        TForkSafeMutex::HoldAll();
        Guard().lock();
        for (TWorker* W = First(); W; W = W->FNext)
            for (;;) {
                W->FMutex.lock();
                if (!W->FHasThread || W->FStarted)
                    break;
                W->FMutex.unlock();
                ::sched_yield();
            }
    }
    static void Parent() {
        for (TWorker* W = First(); W; W = W->FNext)
            W->FMutex.unlock();
        Guard().unlock();
        TForkSafeMutex::ReleaseAll();
    }
    // The mutexes were taken by this thread, the only one left: they are given back as in the
    // parent (never made anew over a locked one, which a thread checker could not follow).
    static void Child() {
        for (TWorker* W = First(); W; W = W->FNext) {
            if (W->OnFork)
                W->OnFork();
            W->MadeAnewInChild();
        }
        Guard().unlock();
        TForkSafeMutex::ReleaseAll();
    }
};

void TWorker::InstallForkHandlers() { TWorkerForks::Install(); }

TWorker::TWorker(std::function<TWait(TLock&)> Step) : FStep(std::move(Step)) { TWorkerForks::Register(*this); }

TWorker::~TWorker() {
    Stop();
    TWorkerForks::Unregister(*this);
}

// Only the forking thread is left, and it holds the mutex: the conditions start again as new
// (the parent's thread may have been waiting on one, and no thread of the child will ever
// leave it), the parent's thread is forgotten (never joined: it is not the child's), and the
// mutex is given back.
void TWorker::MadeAnewInChild() {
    new (&FWake) std::condition_variable;
    new (&FStepped) std::condition_variable;
    FHasThread = FStarted = FWoken = FIdle = false;
    FThread = 0;
    FMutex.unlock();
}

bool TWorker::Wake(TLock& Held) {
    (void)Held;
    if (FStop)
        return false;
    if (!FHasThread) {
        pthread_t T;
        const auto Body = [](void* W) -> void* {
            static_cast<TWorker*>(W)->Run();
            return nullptr;
        };
        if (::pthread_create(&T, nullptr, Body, this) != 0)
            return false;
        FThread = T;
        FHasThread = true;
    }
    // Only a worker waiting for a Wake is woken (a wake costs a system call, and the keeper of
    // turns is told of every keep): one in a step or waiting for its time steps anyway.
    if (FIdle) {
        FWoken = true;
        FWake.notify_one();
    }
    return true;
}

void TWorker::WaitUntil(TLock& Held, const std::function<bool()>& Done) {
    FStepped.wait(Held, [&] { return Done() || !FHasThread; });
}

void TWorker::Stop() {
    TLock L(FMutex);
    FStop = true;
    if (!FHasThread)
        return;
    FWake.notify_one();
    L.unlock();
    ::pthread_join(static_cast<pthread_t>(FThread), nullptr);
    L.lock();
    FHasThread = false;
    FStepped.notify_all();
}

void TWorker::Run() {
    TLock L(FMutex);
    FStarted = true;
    while (!FStop) {
        FWoken = false;
        const TWait Wait = FStep(L);
        FStepped.notify_all();
        if (FStop)
            break;
        const auto Woken = [this] { return FWoken || FStop; };
        if (Wait) {
            FWake.wait_for(L, *Wait, Woken);
        } else {
            FIdle = true;
            FWake.wait(L, Woken);
            FIdle = false;
        }
    }
}
