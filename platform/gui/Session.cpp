// Session: signals reach the message loop through a pipe that the handler writes one byte to
// (the only safe thing a handler may do); a socket notifier turns the byte into the message.
#include "platform/gui/Session.h"

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Paths.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

int SignalPipe[2] = {-1, -1};
std::function<void()> ShowRequest;

void OnSignal(int Signal) {
    const int Saved = errno;
    const char Byte = static_cast<char>(Signal);
    [[maybe_unused]] const ssize_t Ignored = ::write(SignalPipe[1], &Byte, 1);
    errno = Saved;
}

bool Ended = false;

void EndSession() {
    if (Application && Application->MainForm())
        SendMessage(Application->MainForm()->Handle(), WM_ENDSESSION, 1, 0);
}

// SIGTERM ends the program whatever it is doing: a box open (its loop returns), the main
// form still being made, or a failure of the form's own ending, which nobody is there to
// read in a box.
void EndOnSignal() {
    Ended = true;
    try {
        EndSession();
    } catch (...) {
    }
    if (Application)
        Application->Terminate();
}

void Dispatch() {
    char Byte = 0;
    while (::read(SignalPipe[0], &Byte, 1) == 1) {
        if (Byte == SIGTERM) {
            EndOnSignal();
            continue;
        }
        GuiPrivate::Guard([&] {
            if (Byte == SIGUSR1 && ShowRequest)
                ShowRequest();
        });
    }
}

// The pipe, its notifier and the handler of Signal; once per process for the pipe.
void Watch(int Signal) {
    if (SignalPipe[0] < 0) {
        if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        auto* Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [] { Dispatch(); });
    }
    struct sigaction Action = {};
    Action.sa_handler = OnSignal;
    ::sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    ::sigaction(Signal, &Action, nullptr);
}

} // namespace

bool SessionHasEnded() { return Ended; }

void ServeSessionSignals() {
    if (SignalPipe[0] >= 0)
        Dispatch();
}

void HandleSessionEnd() {
    Watch(SIGTERM);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [](QSessionManager&) { GuiPrivate::Guard(EndSession); },
                     Qt::DirectConnection);
}

struct TSingleInstance::Impl {
    int Fd = -1;
};

TSingleInstance::TSingleInstance() : FImpl(std::make_unique<Impl>()) {}

TSingleInstance::~TSingleInstance() {
    if (FImpl->Fd < 0)
        return;
    ::close(FImpl->Fd);
    ShowRequest = nullptr;
}

bool TSingleInstance::Acquire(const AnsiString& LockFile) {
    std::string Host;
    if (!TryHostPath(LockFile, Host))
        return false;
    const int Fd = ::open(Host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (Fd < 0)
        return false;
    if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(Fd);
        return false;
    }
    // The handler first: the number in the file is what another start signals.
    ShowRequest = [this] {
        if (OnShowRequest)
            OnShowRequest();
    };
    Watch(SIGUSR1);
    const std::string Pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(Fd, 0) != 0 || ::pwrite(Fd, Pid.data(), Pid.size(), 0) !=
                                       static_cast<ssize_t>(Pid.size())) {
        ::close(Fd);
        ShowRequest = nullptr;
        return false;
    }
    FImpl->Fd = Fd;
    return true;
}

bool TSingleInstance::AskRunningCopyToShow(const AnsiString& LockFile) {
    std::string Host;
    if (!TryHostPath(LockFile, Host))
        return false;
    const int Fd = ::open(Host.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    // Only a file that someone holds names a running copy; a stale number names nobody.
    bool Held = ::flock(Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    char Text[32] = {};
    const ssize_t Got = Held ? ::pread(Fd, Text, sizeof Text - 1, 0) : 0;
    ::close(Fd);
    const long Pid = Got > 0 ? std::strtol(Text, nullptr, 10) : 0;
    return Held && Pid > 0 && ::kill(static_cast<pid_t>(Pid), SIGUSR1) == 0;
}
