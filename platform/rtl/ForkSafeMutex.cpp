#include "platform/rtl/ForkSafeMutex.h"

#include "platform/rtl/Worker.h"

#include <sched.h>

namespace {

// The process's fork-safe mutexes, newest first. Its own mutex is held from HoldAll to
// ReleaseAll as well, so none is added or removed across a fork.
struct TRegistry {
    std::mutex Guard;
    TForkSafeMutex* First = nullptr;
};

TRegistry& Registry() {
    static TRegistry* const R = new TRegistry; // never destroyed: mutexes of static storage outlive main
    return *R;
}

} // namespace

TForkSafeMutex::TForkSafeMutex() {
    TWorker::InstallForkHandlers();
    TRegistry& R = Registry();
    const std::lock_guard L(R.Guard);
    FNext = R.First;
    R.First = this;
}

TForkSafeMutex::~TForkSafeMutex() {
    TRegistry& R = Registry();
    const std::lock_guard L(R.Guard);
    for (TForkSafeMutex** P = &R.First; *P; P = &(*P)->FNext)
        if (*P == this) {
            *P = FNext;
            break;
        }
}

void TForkSafeMutex::HoldAll() {
    TRegistry& R = Registry();
    R.Guard.lock();
    for (;;) {
        TForkSafeMutex* Busy = nullptr;
        for (TForkSafeMutex* M = R.First; M; M = M->FNext)
            if (!M->FMutex.try_lock()) {
                Busy = M;
                break;
            }
        if (!Busy)
            return;
        // Given back, so that the holder of the busy one can take any other it needs to finish.
        for (TForkSafeMutex* M = R.First; M != Busy; M = M->FNext)
            M->FMutex.unlock();
        ::sched_yield();
    }
}

void TForkSafeMutex::ReleaseAll() {
    TRegistry& R = Registry();
    for (TForkSafeMutex* M = R.First; M; M = M->FNext)
        M->FMutex.unlock();
    R.Guard.unlock();
}
