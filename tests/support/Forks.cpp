#include "tests/support/Forks.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace ZentTest {

int ChildrenThatFailedBesideAThread(const std::function<void()>& Work, const std::function<bool()>& InChild, int Forks) {
    std::atomic<bool> Stop{false};
    std::thread Worker([&] {
        while (!Stop.load())
            Work();
    });
    int Failed = 0;
    for (int F = 0; F < Forks; ++F) {
        const pid_t Child = ::fork();
        if (Child < 0) {
            ++Failed;
            continue;
        }
        if (Child == 0) {
            ::alarm(20);
            ::_exit(InChild() ? 0 : 2);
        }
        int Status = 0;
        if (::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
            ++Failed;
            std::cerr << "fork " << F << ": the child "
                      << (WIFSIGNALED(Status) && WTERMSIG(Status) == SIGALRM ? "hung (ended by its alarm)"
                          : WIFSIGNALED(Status) ? "died by signal " + std::to_string(WTERMSIG(Status))
                                                : "failed, status " + std::to_string(WEXITSTATUS(Status)))
                      << "\n";
        }
    }
    Stop.store(true);
    Worker.join();
    return Failed;
}

} // namespace ZentTest
