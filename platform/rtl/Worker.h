// TWorker: a background thread of the library's own, doing work that other code hands it
// (closing replaced files, starting a copy's writeback, giving back kept writers' turns).
//
// One rule for all of them:
// - Start: the thread is made at the first Wake, so a worker nobody wakes costs nothing; it is
//   a thread of the system's own, and the worker allocates nothing to run it.
// - Work: the worker calls Step again and again with its mutex held (Step may let go of it
//   while it works and take it back before it returns). Step says how long the worker waits
//   before the next call: a time, or Forever (until the next Wake); it says Forever only when
//   it found nothing left to do with the mutex held, as a Wake during a step or a timed wait
//   is not counted. The work handed over and every field Step reads are guarded by the
//   worker's mutex.
// - End: Stop (also the destructor) lets the step that runs finish, ends the thread and joins
//   it; Step is not called again. A worker that serves the whole process is made once and never
//   destroyed (its thread may still wait when the process ends).
// - Fork: a fork waits until no worker holds its mutex or is still starting, and holds every
//   worker's mutex across it (a step that let go of it goes on in the parent alone, with the
//   piece of work it took). In the child only the forking thread goes on: each worker has no
//   thread there, its conditions are new and its mutex given back free, the work still handed
//   to it stays, and the next Wake starts a thread of the child's own. Before that, the worker's own child hook
//   (OnFork) runs with the mutex held, to forget or redo what belongs to the parent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class TWorker {
public:
    using TWait = std::optional<std::chrono::nanoseconds>;
    static constexpr TWait Forever = std::nullopt;
    using TLock = std::unique_lock<std::mutex>;

    explicit TWorker(std::function<TWait(TLock&)> Step);
    ~TWorker();
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;

    TLock Lock() { return TLock(FMutex); }
    // With the lock held: the worker steps at once when it waits for a Wake (started when it has
    // no thread), or after the time it waits for. False when no thread could be made: the
    // caller does the work itself.
    bool Wake(TLock& Held);
    // With the lock held: waits until Done is true, looked at after each step.
    void WaitUntil(TLock& Held, const std::function<bool()>& Done);
    void Stop();

    // Runs in the child of a fork with the worker's lock held, before the worker is made anew.
    std::function<void()> OnFork;

    // The library's fork handlers (workers and TForkSafeMutex) are in place; called by
    // whatever needs them before its first use.
    static void InstallForkHandlers();

private:
    friend struct TWorkerForks;
    void Run();
    void MadeAnewInChild();

    std::function<TWait(TLock&)> FStep;
    std::mutex FMutex;
    std::condition_variable FWake, FStepped;
    bool FHasThread = false, FWoken = false, FStop = false;
    bool FIdle = false; // waiting for a Wake
    bool FStarted = false; // the thread's own code has begun (a fork waits for it)
    unsigned long FThread = 0;
    TWorker* FNext = nullptr; // the process's workers, for the fork handlers
};
