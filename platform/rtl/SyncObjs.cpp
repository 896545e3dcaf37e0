/*
 * Implements TEvent as a flag guarded by a mutex and a condition variable. SetEvent raises the
 * flag and wakes waiters, ResetEvent lowers it, and WaitFor sleeps on the condition until the flag
 * is up, then lowers it itself for an automatic-reset event.
 */
#include "platform/rtl/SyncObjs.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct TEvent::Impl {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Manual = false;
    bool Set = false;
};

TEvent::TEvent(bool ManualReset, bool InitialState) : FImpl(std::make_unique<Impl>()) {
    FImpl->Manual = ManualReset;
    FImpl->Set = InitialState;
}

TEvent::~TEvent() = default;

void TEvent::SetEvent() {
    {
        std::lock_guard Guard(FImpl->Lock);
        FImpl->Set = true;
    }
    // Waiters are woken after the lock is dropped. A manual event wakes all of them because the
    // flag stays up for each.
    if (FImpl->Manual)
        FImpl->Changed.notify_all();
    else
        FImpl->Changed.notify_one();
}

void TEvent::ResetEvent() {
    std::lock_guard Guard(FImpl->Lock);
    FImpl->Set = false;
}

bool TEvent::WaitFor(std::uint32_t Milliseconds) {
    std::unique_lock Guard(FImpl->Lock);
    const auto Posto = [this] { return FImpl->Set; };
    if (Milliseconds == Infinite)
        FImpl->Changed.wait(Guard, Posto);
    else if (!FImpl->Changed.wait_for(Guard, std::chrono::milliseconds(Milliseconds), Posto))
        return false;
    if (!FImpl->Manual)
        FImpl->Set = false;
    return true;
}
