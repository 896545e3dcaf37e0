#include "platform/rtl/WritersLease.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// The worker's beat: a kept turn unused for a whole beat is given back, and a holder looks for
// waiting programs once a beat.
constexpr auto Beat = std::chrono::milliseconds(1);

// Opens Fd's file again as a new description and puts it in Fd's place, flags, close-on-exec
// and position kept. Only calls a fork's child may make. False when the file cannot be opened
// again: Fd then reads /dev/null, and no write reaches anything through it.
bool OwnDescription(int Fd) {
    const int Flags = ::fcntl(Fd, F_GETFL);
    const int FdFlags = ::fcntl(Fd, F_GETFD);
    const off_t Position = ::lseek(Fd, 0, SEEK_CUR);
    char Path[32] = "/proc/self/fd/";
    char Digits[12];
    int N = 0;
    for (unsigned V = static_cast<unsigned>(Fd); N == 0 || V > 0; V /= 10)
        Digits[N++] = static_cast<char>('0' + V % 10);
    char* P = Path + 14;
    while (N > 0)
        *P++ = Digits[--N];
    *P = '\0';
    const int Cloexec = FdFlags >= 0 && (FdFlags & FD_CLOEXEC) ? O_CLOEXEC : 0;
    int New = Flags < 0 ? -1 : ::open(Path, (Flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOCTTY)) | O_CLOEXEC);
    const bool Ok = New >= 0;
    if (!Ok)
        New = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (New < 0)
        return false;
    ::dup3(New, Fd, Cloexec);
    ::close(New);
    if (Ok && Position > 0)
        ::lseek(Fd, Position, SEEK_SET);
    return Ok;
}

bool IsFile(int Fd, const TFileIdentity& File) {
    struct stat St;
    return ::fstat(Fd, &St) == 0 && St.st_dev == File.Device && St.st_ino == File.Inode;
}

} // namespace

// The process's leases and the worker that gives back their kept turns. Made once, never
// destroyed: the worker may still wait when the process ends.
class TLeaseKeeper {
public:
    static TLeaseKeeper& Do() {
        static TLeaseKeeper* const K = new TLeaseKeeper;
        return *K;
    }

    TWorker::TLock Lock() { return FWorker.Lock(); }

    void Add(TWritersLease& L) {
        auto G = Lock();
        FLeases.push_back(&L);
    }
    void Remove(TWritersLease& L) {
        auto G = Lock();
        std::erase(FLeases, &L);
    }

    // With the lock held: the worker is to watch a kept turn. False when it cannot run.
    bool Watch(TWorker::TLock& Held) { return FWorker.Wake(Held); }

    void GiveBackKept() {
        auto G = Lock();
        for (TWritersLease* L : FLeases)
            GiveBack(*L);
    }

    static void GiveBack(TWritersLease& L) {
        if (L.FState == TWritersLease::TState::Kept && L.FHandle >= 0)
            FileUnlockWriters(L.FHandle);
        if (L.FState == TWritersLease::TState::Kept)
            L.FState = TWritersLease::TState::Free;
    }

private:
    TLeaseKeeper() : FWorker([this](TWorker::TLock&) { return Step(); }) {
        FWorker.OnFork = [this] { InChild(); };
    }

    // Each beat: a turn kept and not used since the last beat is given back; every holder is
    // told to look for waiting programs. With no turn kept or used, the worker sleeps until
    // the next keep.
    TWorker::TWait Step() {
        bool Active = false;
        for (TWritersLease* L : FLeases) {
            const bool Used = L->FUses != L->FUsesSeen;
            if (L->FState == TWritersLease::TState::Kept && !Used)
                GiveBack(*L);
            Active = Active || Used || L->FState == TWritersLease::TState::Kept;
            L->FUsesSeen = L->FUses;
            L->FLook = true;
        }
        return Active ? TWorker::TWait(Beat) : TWorker::Forever;
    }

    // In a fork's child, the lock held: every lease's handle gets a description of the child's
    // own now, whatever the turn's state: a turn held or kept is the parent's lock, and a free
    // one would be the parent's next take, which would otherwise lock a description the child
    // still shares and outlive a parent that dies. A handle that is no longer the lease's file
    // (closed and its number used again) is not touched.
    void InChild() {
        for (TWritersLease* L : FLeases) {
            if (L->FHandle >= 0 && IsFile(L->FHandle, L->FFile))
                L->FBroken = !OwnDescription(L->FHandle);
            else
                L->FHandle = -1;
            if (L->FState == TWritersLease::TState::Held)
                L->FState = TWritersLease::TState::Lost;
            else if (L->FState == TWritersLease::TState::Kept)
                L->FState = TWritersLease::TState::Free;
            L->FUses = L->FUsesSeen = 0;
        }
    }

    std::vector<TWritersLease*> FLeases;
    TWorker FWorker;
};

TWritersLease::TWritersLease() { TLeaseKeeper::Do().Add(*this); }

TWritersLease::~TWritersLease() {
    Forget(FHandle);
    TLeaseKeeper::Do().Remove(*this);
}

bool TWritersLease::NameIsTheFile(std::string_view Name, const TFileStamp& Stamp) {
    if (Name.empty())
        return Stamp.Links > 0;
    const auto Now = FWatch.Stamp(Name);
    return Now && Now->Identity == Stamp.Identity;
}

void TWritersLease::Attach(int Handle) {
    if (Handle < 0 || Handle == FHandle)
        return;
    const auto Stamp = HandleStamp(Handle);
    auto G = TLeaseKeeper::Do().Lock();
    TLeaseKeeper::GiveBack(*this);
    FState = TState::Free;
    FHandle = Handle;
    FFile = Stamp ? Stamp->Identity : TFileIdentity{};
}

TWritersLease::TTake TWritersLease::Take(int Handle, std::string_view Name) {
    FResumed = false;
    FSize = -1;
    TLeaseKeeper& Keeper = TLeaseKeeper::Do();
    {
        auto G = Keeper.Lock();
        if (FBroken)
            return TTake::Failed;
        if (FHandle == Handle && (FState == TState::Kept || FState == TState::Held)) {
            FResumed = true;
            FState = TState::Held;
            ++FUses;
        } else {
            if (FHandle != Handle)
                TLeaseKeeper::GiveBack(*this);
            FState = TState::Free;
            FHandle = Handle;
        }
    }
    if (FResumed) {
        // Held all along, so no writer of the suite put another file in the name's place. A
        // program outside the suite may have deleted the file, or renamed another over it (the
        // file then has no name left), or written it: one look at the open file tells both.
        const auto Stamp = HandleLinksAndSize(Handle);
        if (Stamp && Stamp->Links > 0) {
            FSize = Stamp->Size;
            return TTake::Held;
        }
        auto G = Keeper.Lock();
        FileUnlockWriters(Handle);
        FState = TState::Free;
        return Stamp ? TTake::Replaced : TTake::Failed;
    }
    if (std::exchange(FGiveWay, false))
        FileLetWaitersFirst(Handle);
    switch (FileTryLockWriters(Handle)) {
    case TWritersTry::Taken:
        break;
    case TWritersTry::Failed:
        return TTake::Failed;
    case TWritersTry::Busy:
        Keeper.GiveBackKept();
        if (!FileLockWriters(Handle))
            return TTake::Failed;
        break;
    }
    const auto Stamp = HandleStamp(Handle);
    if (!Stamp || !NameIsTheFile(Name, *Stamp)) {
        FileUnlockWriters(Handle);
        return Stamp ? TTake::Replaced : TTake::Failed;
    }
    FSize = Stamp->Size;
    FName.assign(Name);
    auto G = Keeper.Lock();
    FFile = Stamp->Identity;
    FState = TState::Held;
    return TTake::Held;
}

bool TWritersLease::Held() const {
    auto G = TLeaseKeeper::Do().Lock();
    return FState == TState::Held;
}

bool TWritersLease::Give(bool Keep) {
    TLeaseKeeper& Keeper = TLeaseKeeper::Do();
    auto G = Keeper.Lock();
    if (FState != TState::Held) {
        if (FState == TState::Lost)
            FState = TState::Free; // the parent's: nothing of this process's to give back
        return false;
    }
    if (Keep && std::exchange(FLook, false)) {
        G.unlock();
        const auto Stamp = HandleStamp(FHandle);
        const bool Waiting = FileWritersWaiting(FHandle);
        Keep = !Waiting && Stamp && NameIsTheFile(FName, *Stamp);
        FGiveWay = Waiting;
        G.lock();
    }
    if (Keep && Keeper.Watch(G)) {
        FState = TState::Kept;
        ++FUses;
        return true;
    }
    FileUnlockWriters(FHandle);
    FState = TState::Free;
    return false;
}

void TWritersLease::Forget(int Handle) {
    if (Handle < 0)
        return;
    auto G = TLeaseKeeper::Do().Lock();
    if (FHandle != Handle)
        return;
    if (FState == TState::Held || FState == TState::Kept)
        FileUnlockWriters(FHandle);
    FState = TState::Free;
    FHandle = -1;
}
