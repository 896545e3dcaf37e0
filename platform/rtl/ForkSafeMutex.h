// TForkSafeMutex: a mutex of the library's own that a fork's child may need (the table of
// open files' share locks, the socket list, the registry store's transactions...).
//
// A fork copies only the thread that forks: a mutex that another thread held at that moment
// stays locked in the child for ever, and the child's first use of it hangs. The library's fork
// handlers (Worker.cpp) take every TForkSafeMutex before the fork, once their holders are done
// with them, and give them back on both sides after it: the child finds each one free and what
// it guards whole. They are taken all or none (one waited for, the rest tried, everything given
// back when one is busy), so a fork needs no order among them and cannot deadlock with a thread
// that holds two of them; a thread must not fork while it holds one.
//
// For mutexes that live as long as the process (static storage); each one is known to the fork
// handlers from its construction to its destruction.
#pragma once

#include <mutex>

class TForkSafeMutex {
public:
    TForkSafeMutex();
    ~TForkSafeMutex();
    TForkSafeMutex(const TForkSafeMutex&) = delete;
    TForkSafeMutex& operator=(const TForkSafeMutex&) = delete;

    void lock() { FMutex.lock(); }
    void unlock() { FMutex.unlock(); }
    bool try_lock() { return FMutex.try_lock(); }

    // For the fork handlers: Hold takes every fork-safe mutex of the process (waiting until all
    // are free at once); Release gives them back, in the parent and in the child alike.
    static void HoldAll();
    static void ReleaseAll();

private:
    std::mutex FMutex;
    TForkSafeMutex* FNext = nullptr;
};
