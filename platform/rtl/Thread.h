// TThread: the class library's worker thread (created suspended or running, Resume,
// Terminate and Terminated, WaitFor, Synchronize, OnTerminate), Sleep, and the main thread's
// side of synchronisation.
#pragma once

#include "platform/rtl/Object.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class TThread : public TObject {
public:
    // Always made suspended: Execute must not start before the derived class is built, so it
    // runs only after Resume; a thread freed before that never runs it.
    TThread();
    // Terminates, waits for the end (serving synchronisation when on the main thread), joins.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Resume();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    bool Suspended() const;
    bool Finished() const { return FFinished; }
    // Waits for Execute and OnTerminate to end and gives ReturnValue. On the main thread the
    // wait keeps running the methods other threads synchronise, as the class library's does,
    // so a thread whose last step is synchronised can end while the main thread waits for it.
    int WaitFor();
    // What escaped Execute, kept instead of ending the process.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs on the main thread through Synchronize once Execute has returned.
    std::function<void(TObject* Sender)> OnTerminate;

protected:
    virtual void Execute() = 0;
    // Runs Method on the main thread and waits for it; an exception it throws is thrown here.
    // On the main thread itself the method runs at once.
    void Synchronize(const std::function<void()>& Method);

    int ReturnValue = 0;

private:
    struct Impl;
    void Run();
    std::unique_ptr<Impl> FImpl;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::exception_ptr FFatalException;
};

// The calling thread sleeps; 0 gives the rest of its time slice to other threads.
void Sleep(std::uint32_t Milliseconds);

// True on the thread that started the program (the one that loaded this layer).
bool IsMainThread();

// The main thread runs every method the other threads are waiting to have synchronised;
// true when it ran any. Waits up to TimeoutMs for the first one (0: does not wait).
bool CheckSynchronize(int TimeoutMs = 0);

// Called by a thread right after it queued a method, so the main thread's message loop can
// come round to CheckSynchronize (the GUI layer posts itself an event). Returns the hook it
// replaces; the hook may run on any thread.
using TWakeMainThread = std::function<void()>;
TWakeMainThread SetWakeMainThread(TWakeMainThread Hook);

// Queues Method for the main thread and returns at once (the class library's TThread.Queue);
// CheckSynchronize runs it in turn with the synchronised ones. An exception it throws is
// dropped. Safe from any thread.
void QueueOnMainThread(std::function<void()> Method);
