// StaleTemporary: an flock on the temporary's open file marks a live writer; the process
// number and start time guard the temporaries of writers that make no mark.
#include "platform/rtl/StaleTemporary.h"

#include "platform/rtl/Files_p.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using FilesDetail::TFd;

namespace {

// The boot time's whole seconds and the ticks' rounding: a start within this of the file's
// making is not taken for later.
constexpr time_t ClockSlack = 2;

bool AllDigits(std::string_view Text) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// The system's boot time, seconds since the epoch; 0 when it cannot be read.
time_t BootTime() {
    std::ifstream Stat("/proc/stat");
    std::string Key;
    while (Stat >> Key) {
        if (Key == "btime") {
            long long Seconds = 0;
            Stat >> Seconds;
            return static_cast<time_t>(Seconds);
        }
        Stat.ignore(1 << 20, '\n');
    }
    return 0;
}

} // namespace

bool HoldTemporary(int Fd) {
    for (;;) {
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

pid_t TemporaryWriter(std::string_view Name) {
    constexpr std::string_view Suffix = ".tmp";
    if (Name.size() < 2 || Name.front() != '.' || !Name.ends_with(Suffix))
        return 0;
    const std::string_view Rest = Name.substr(1, Name.size() - 1 - Suffix.size());
    const std::size_t Dot = Rest.rfind('.');
    if (Dot == 0 || Dot == std::string_view::npos)
        return 0; // no name of a file before the writer's numbers
    const std::string_view Numbers = Rest.substr(Dot + 1);
    const std::size_t First = Numbers.find('-');
    const std::size_t Second = First == std::string_view::npos ? First : Numbers.find('-', First + 1);
    if (Second == std::string_view::npos)
        return 0;
    const std::string_view Pid = Numbers.substr(0, First);
    if (!AllDigits(Pid) || Pid.size() > 9 || !AllDigits(Numbers.substr(First + 1, Second - First - 1)) ||
        !AllDigits(Numbers.substr(Second + 1)))
        return 0;
    return static_cast<pid_t>(std::stol(std::string(Pid)));
}

bool ProcessStartedAfter(pid_t Pid, const struct timespec& When) {
    std::ifstream File("/proc/" + std::to_string(Pid) + "/stat");
    std::stringstream Text;
    Text << File.rdbuf();
    const std::string Line = Text.str();
    // The command name, in parentheses, may hold anything: the fields are counted after it.
    const std::size_t Close = Line.rfind(')');
    if (Close == std::string::npos)
        return false;
    std::istringstream Fields(Line.substr(Close + 1));
    std::string Field;
    for (int I = 3; I <= 22 && Fields >> Field; ++I)
        if (I == 22) {
            const long Ticks = ::sysconf(_SC_CLK_TCK);
            const time_t Boot = BootTime();
            if (Ticks <= 0 || Boot == 0 || !AllDigits(Field))
                return false;
            const time_t Started = Boot + static_cast<time_t>(std::stoull(Field) / static_cast<unsigned long long>(Ticks));
            return Started > When.tv_sec + ClockSlack;
        }
    return false;
}

bool RemoveStaleTemporary(int Dir, const char* Name) {
    const pid_t Writer = TemporaryWriter(Name);
    if (Writer <= 0)
        return false;
    // Not followed, and never waited on: a link or a FIFO of that name is left alone.
    TFd File(::openat(Dir, Name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat St;
    if (!File || ::fstat(File.Get(), &St) != 0 || !S_ISREG(St.st_mode) || St.st_nlink != 1)
        return false;
    if (!HoldTemporary(File.Get()))
        return false; // its writer holds it
    // This process's own number says nothing of its writers that make no mark, unless the
    // file is older than the process.
    const bool Gone = (Writer != ::getpid() && ::kill(Writer, 0) != 0 && errno == ESRCH) ||
                      ProcessStartedAfter(Writer, St.st_ctim);
    if (!Gone)
        return false;
    // The name must still be the file looked at.
    struct stat Now;
    if (::fstatat(Dir, Name, &Now, AT_SYMLINK_NOFOLLOW) != 0 || Now.st_dev != St.st_dev || Now.st_ino != St.st_ino)
        return false;
    return ::unlinkat(Dir, Name, 0) == 0;
}
