#include "tests/support/Forks.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <ucontext.h>

#include <sys/wait.h>
#include <unistd.h>

namespace ZentTest {

namespace {

constexpr int SanitizerHangStatus = 86;

// The executable pieces of the sanitizers' runtimes in this process, read before any fork
// (the child may not allocate to find them).
struct TRuntimeCode {
    std::uintptr_t Lo[8]{}, Hi[8]{};
    int Count = 0;
};

TRuntimeCode& RuntimeCode() {
    static TRuntimeCode Code = [] {
        TRuntimeCode C;
        std::ifstream Maps("/proc/self/maps");
        for (std::string Line; C.Count < 8 && std::getline(Maps, Line);) {
            const bool Runtime = Line.find("/libasan.") != std::string::npos ||
                                 Line.find("/libtsan.") != std::string::npos ||
                                 Line.find("/libubsan.") != std::string::npos;
            const std::size_t Dash = Line.find('-'), Blank = Line.find(' ');
            if (!Runtime || Dash == std::string::npos || Blank == std::string::npos || Line.compare(Blank + 3, 1, "x") != 0)
                continue;
            C.Lo[C.Count] = std::stoull(Line.substr(0, Dash), nullptr, 16);
            C.Hi[C.Count] = std::stoull(Line.substr(Dash + 1, Blank - Dash - 1), nullptr, 16);
            ++C.Count;
        }
        return C;
    }();
    return Code;
}

// Where the alarm found the child: in the runtime's code (its own futex wait), or anywhere
// else (a lock of the program's or of the C library, which the test is there to catch).
void OnHangAlarm(int, siginfo_t*, void* Context) {
    std::uintptr_t Pc = 0;
#if defined(__x86_64__)
    Pc = static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(Context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    Pc = static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(Context)->uc_mcontext.pc);
#endif
    const TRuntimeCode& Code = RuntimeCode();
    for (int I = 0; I < Code.Count; ++I)
        if (Pc >= Code.Lo[I] && Pc < Code.Hi[I])
            ::_exit(SanitizerHangStatus);
    // Ends by the alarm itself once this handler returns (the signal waits while it runs).
    ::signal(SIGALRM, SIG_DFL);
    ::raise(SIGALRM);
}

} // namespace

pid_t ForkWithHangAlarm(unsigned Seconds) {
    RuntimeCode();
    const pid_t Child = ::fork();
    if (Child == 0) {
        struct sigaction A;
        std::memset(&A, 0, sizeof A);
        A.sa_sigaction = OnHangAlarm;
        A.sa_flags = SA_SIGINFO;
        ::sigaction(SIGALRM, &A, nullptr);
        ::alarm(Seconds);
    }
    return Child;
}

bool HungInSanitizerRuntime(int Status) {
    return RuntimeCode().Count > 0 && WIFEXITED(Status) && WEXITSTATUS(Status) == SanitizerHangStatus;
}

int ChildrenThatFailedBesideAThread(const std::function<void()>& Work, const std::function<bool()>& InChild, int Forks) {
    std::atomic<bool> Stop{false};
    std::thread Worker([&] {
        while (!Stop.load())
            Work();
    });
    int Failed = 0;
    for (int F = 0; F < Forks; ++F) {
        const pid_t Child = ForkWithHangAlarm(20);
        if (Child < 0) {
            ++Failed;
            continue;
        }
        if (Child == 0)
            ::_exit(InChild() ? 0 : 2);
        int Status = 0;
        const bool Reaped = ::waitpid(Child, &Status, 0) == Child;
        if (Reaped && HungInSanitizerRuntime(Status)) {
            std::cerr << "fork " << F << ": the child hung in the sanitizer's runtime (its allocator's lock)\n";
        } else if (!Reaped || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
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
