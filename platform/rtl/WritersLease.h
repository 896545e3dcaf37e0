// TWritersLease: one writer's lease on the writers' turn of a file (FileLockWriters, Streams.h),
// which knows the file it is on and keeps the turn for a beat after it is given back.
//
// Taking the turn costs a few system calls, more than writing a record; a run of writes takes
// it once when each give-back keeps it on the handle for a moment. Nobody waits long for it: a
// worker of the process (Worker.h) gives back every turn kept and unused for a whole beat (a
// millisecond); a holder that keeps writing looks once a beat for programs waiting for the turn
// (and at the name), gives the turn up when it finds one and lets them have it first; and a
// take that finds the turn held has every turn the process keeps given back at once (one of
// them may be in its way).
//
// A take ends holding the file that has the name now, or says that it does not: the turn is
// taken on the handle, then the handle's file (device and inode) is compared with the file the
// name points at. Another program of the suite that puts a new file in the old one's place
// holds the turn on the old one across the rename, so a turn held all along (a kept turn
// resumed) is still on the named file. Programs that take no turn are not kept out (the turn
// is advisory), but what they do to the name is seen: a resumed turn looks at the open file's
// link count, which falls to 0 when the file is deleted or another is renamed over it, and a
// holder also looks at the name once a beat, which sees the rest (the file renamed away and
// another put in its place, a second name kept for it).
//
// Fork: the turn is a lock of the open file description, which a fork shares. In the child,
// each lease's handle (the last one it took on or was attached to) is opened again as a
// description of the child's own (same number, flags and position), whatever the turn's state:
// the parent's locks, now and after the fork, stay on the parent's description alone, and a
// parent that dies frees them whatever the child does. The child holds nothing: a turn the
// parent held is lost to the child (Held is false, and the caller refuses to write by it), a
// kept one simply ends. A lease's next take in the child is a turn of the child's own. A handle
// that cannot be opened again is pointed at /dev/null and the lease refuses every take.
//
// Threads: a lease belongs to one thread at a time, its owner. The worker reads and writes a
// lease's state, handle, file, use counts and beat flag only under the keeper's mutex, and the
// owner changes those only under it too; the size, the name's watch and the give-up flag are
// the owner's alone. The worker never touches the owner's other data.
#pragma once

#include "platform/rtl/FileIdentity.h"

#include <cstdint>
#include <string>
#include <string_view>

class TWritersLease {
public:
    TWritersLease();
    ~TWritersLease();
    TWritersLease(const TWritersLease&) = delete;
    TWritersLease& operator=(const TWritersLease&) = delete;

    enum class TTake {
        Held,     // the turn is held on the handle, which has the file of the name
        Replaced, // the name points at another file now, or at none: nothing held, open it again
        Failed,   // no turn (a handle for reading only, a lock error, a lost handle)
    };
    // Handle is the one this lease's next takes are on (an open just made of the file): a fork
    // from now on gives the child a description of its own for it. Whatever the lease kept on
    // another handle is given back; a turn held on another handle stays there until it closes.
    void Attach(int Handle);
    // Takes the turn on Handle, an open of the file named Name (as FileOpen takes names; empty:
    // only that the file still has some name). A turn this lease kept on Handle is resumed with
    // one status call of the handle (no lock, no look at the name), which says Replaced when the
    // file has no name left (deleted, or another renamed over it). A turn held on another
    // handle (a holder that put a new file in place) stays there until that handle closes.
    TTake Take(int Handle, std::string_view Name);
    // The last take resumed a kept turn; the file's size at the take.
    bool Resumed() const { return FResumed; }
    std::int64_t Size() const { return FSize; }
    // The turn is held (false after a give-back, and in a fork's child for the parent's turn).
    bool Held() const;
    // Gives the held turn back; with Keep it is kept on the handle for a beat (true) unless
    // programs wait for it or the name points elsewhere now.
    bool Give(bool Keep);
    // Before Handle closes: whatever this lease holds or keeps on it is given back and the
    // handle forgotten. Nothing when the lease is on another handle.
    void Forget(int Handle);

private:
    friend class TLeaseKeeper;
    enum class TState { Free, Held, Kept, Lost };
    bool NameIsTheFile(std::string_view Name, const TFileStamp& Stamp);

    // Under the keeper's mutex (the worker reads and writes them).
    TState FState = TState::Free;
    int FHandle = -1;
    TFileIdentity FFile;             // the handle's file, while held or kept
    bool FBroken = false;            // the handle could not be made the child's own
    std::uint64_t FUses = 0, FUsesSeen = 0;
    bool FLook = false;              // a beat went by: look for waiting programs and at the name

    // The owner's alone.
    bool FResumed = false;
    bool FGiveWay = false;           // programs waited: the next take lets them go first
    std::int64_t FSize = -1;
    std::string FName;               // the name of the last take, for the beat's look
    TFileStampWatch FWatch;
};
