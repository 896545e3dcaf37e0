#include "platform/rtl/ForkSafeMutex.h"

#include "platform/rtl/Worker.h"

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

// All or none, as std::lock takes several mutexes: the one found busy is waited for (so a
// thread that uses it without a pause cannot starve the fork), the others are tried after it;
// when one of them is busy, everything is given back and that one is waited for next.
void TForkSafeMutex::HoldAll() {
    TRegistry& R = Registry();
    R.Guard.lock();
    TForkSafeMutex* Wait = R.First;
    while (Wait) {
        Wait->FMutex.lock();
        TForkSafeMutex* Busy = nullptr;
        for (TForkSafeMutex* M = R.First; M && !Busy; M = M->FNext)
            if (M != Wait && !M->FMutex.try_lock())
                Busy = M;
        if (!Busy)
            return;
        for (TForkSafeMutex* M = R.First; M != Busy; M = M->FNext)
            if (M != Wait)
                M->FMutex.unlock();
        Wait->FMutex.unlock();
        Wait = Busy;
    }
}

void TForkSafeMutex::ReleaseAll() {
    TRegistry& R = Registry();
    for (TForkSafeMutex* M = R.First; M; M = M->FNext)
        M->FMutex.unlock();
    R.Guard.unlock();
}
