// Serial ports on termios. The Win32 time-outs are kept per handle and emulated with poll():
// the total time-out counts from the call, the interval time-out from the last byte once one
// has come; ReadIntervalTimeout = MAXDWORD with no total answers with what is waiting.
#include "platform/io/SerialPort.h"

#include "platform/rtl/ForkSafeMutex.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

TForkSafeMutex TimeoutsLock; // held across a fork: a child may open and close ports too
// Holds one entry per descriptor that SerialOpen set up. SerialClose, SerialPurge and the time-out
// calls refuse any handle without an entry. The function-local static is built on first use.
std::map<int, TCommTimeouts>& TimeoutTable() {
    static std::map<int, TCommTimeouts> Table;
    return Table;
}

struct TBaud {
    std::uint32_t Rate;
    speed_t Speed;
};
// SpeedOf accepts only these rates, so SerialSetState and BuildCommDCB reject a rate that is not
// listed, such as 14400.
constexpr TBaud Bauds[] = {
    {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedOf(std::uint32_t Rate, speed_t& Speed) {
    for (const TBaud& B : Bauds)
        if (B.Rate == Rate) {
            Speed = B.Speed;
            return true;
        }
    return false;
}

// A termios speed outside the table yields 0, so SerialGetState can report BaudRate 0.
std::uint32_t RateOf(speed_t Speed) {
    for (const TBaud& B : Bauds)
        if (B.Speed == Speed)
            return B.Rate;
    return 0;
}

using TClock = std::chrono::steady_clock;

// Unix98 pseudo-terminal slaves have majors 136 to 143.
bool IsPseudoTerminal(int Handle) {
    struct stat St {};
    return ::fstat(Handle, &St) == 0 && S_ISCHR(St.st_mode) && major(St.st_rdev) >= 136 && major(St.st_rdev) <= 143;
}

// Rounds up to whole milliseconds: a deadline 0.3 ms away gives 1, not 0. Callers treat 0 as
// expired, and a deadline already passed also gives 0.
int MillisUntil(TClock::time_point Deadline) {
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    return Left < 0 ? 0 : static_cast<int>(Left);
}

std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
        Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
        Text.remove_suffix(1);
    return Text;
}

// Nine digits at most keeps the value below 10^9, so the uint32 never overflows. Signs and inner
// spaces are rejected, and Trim has already removed the outer ones.
bool ParseNumber(std::string_view Text, std::uint32_t& Value) {
    if (Text.empty() || Text.size() > 9)
        return false;
    Value = 0;
    for (char C : Text) {
        if (C < '0' || C > '9')
            return false;
        Value = Value * 10 + static_cast<std::uint32_t>(C - '0');
    }
    return true;
}

} // namespace

// COM numbers start at 1: port 1 is /dev/ttyS0 unless ZENT_COM1 is set to a non-empty path. N
// below 1 gives "".
std::string SerialDevicePath(int N) {
    if (N < 1)
        return {};
    const std::string Name = "ZENT_COM" + std::to_string(N);
    if (const char* Device = std::getenv(Name.c_str()); Device && *Device)
        return Device;
    return "/dev/ttyS" + std::to_string(N - 1);
}

int SerialOpen(const std::string& Path, int& Error) {
    Error = 0;
    // O_NONBLOCK keeps open from waiting and makes read and write return EAGAIN. SerialRead,
    // SerialWrite and SerialWaitQuiet do their waiting with poll instead.
    const int Fd = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Error = errno;
        return -1;
    }
    termios Tio{};
    // flock keeps out other opens even for root, whom TIOCEXCL lets through.
    if (::tcgetattr(Fd, &Tio) != 0 || ::flock(Fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(Fd, TIOCEXCL) != 0) {
        // flock reports an existing holder as EWOULDBLOCK, and the caller receives EBUSY for it.
        Error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(Fd);
        return -1;
    }
    ::cfmakeraw(&Tio);
    // Raw mode, modem lines ignored, receiver on, hardware and software flow control off. VMIN and
    // VTIME at 0 make read return at once with whatever is waiting.
    Tio.c_cflag |= CLOCAL | CREAD;
    Tio.c_cflag &= ~CRTSCTS;
    Tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    Tio.c_cc[VMIN] = 0;
    Tio.c_cc[VTIME] = 0;
    // If this fails, the exclusive mode just set is cleared before the descriptor is closed.
    if (::tcsetattr(Fd, TCSANOW, &Tio) != 0) {
        Error = errno;
        ::ioctl(Fd, TIOCNXCL);
        ::close(Fd);
        return -1;
    }
    // The entry is added last and with zeroed time-outs, so a failed open leaves nothing in the
    // table.
    std::lock_guard Guard(TimeoutsLock);
    TimeoutTable()[Fd] = TCommTimeouts{};
    return Fd;
}

bool SerialClose(int Handle) {
    {
        std::lock_guard Guard(TimeoutsLock);
        if (TimeoutTable().erase(Handle) == 0)
            return false; // not a port of this layer: never close someone else's descriptor
    }
    ::ioctl(Handle, TIOCNXCL);
    return ::close(Handle) == 0;
}

// Reads up to four comma-separated fields: rate, parity, data bits and stop bits. An empty field
// keeps Dcb's value. The work is done on a copy, so Dcb changes only if every field is valid. For
// example, "96,n,8,1" gives 9600, 'N', 8 and 1.
bool BuildCommDCB(std::string_view Mode, TDCB& Dcb) {
    TDCB Result = Dcb;
    std::string_view Fields[4];
    int Count = 0;
    while (Count < 4) {
        const std::size_t Comma = Mode.find(',');
        Fields[Count++] = Trim(Mode.substr(0, Comma));
        if (Comma == std::string_view::npos) {
            Mode = {};
            break;
        }
        Mode.remove_prefix(Comma + 1);
    }
    // Anything after the fourth field fails the parse: "9600,N,8,1,X" leaves "X" here.
    if (!Trim(Mode).empty())
        return false; // more than four fields
    std::uint32_t Value = 0;
    if (!Fields[0].empty()) {
        if (!ParseNumber(Fields[0], Value))
            return false;
        // The old syntax's two-digit rates: "96" is 9600, "19" 19200, "11" 110.
        static constexpr std::pair<std::uint32_t, std::uint32_t> Short[] = {
            {11, 110}, {15, 150}, {30, 300}, {60, 600}, {12, 1200}, {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}};
        // Only an exact two-digit value is mapped, so "9600" passes through unchanged and "96"
        // becomes 9600.
        for (const auto& [Abbrev, Rate] : Short)
            if (Value == Abbrev)
                Value = Rate;
        speed_t Unused;
        if (!SpeedOf(Value, Unused))
            return false;
        Result.BaudRate = Value;
    }
    if (!Fields[1].empty()) {
        if (Fields[1].size() != 1)
            return false;
        // Clearing bit 0x20 turns ASCII lowercase into uppercase, so "e" reads as 'E'.
        const char P = static_cast<char>(Fields[1][0] & ~0x20);
        if (P != 'N' && P != 'E' && P != 'O' && P != 'M' && P != 'S')
            return false;
        Result.Parity = P;
    }
    if (!Fields[2].empty()) {
        if (!ParseNumber(Fields[2], Value) || Value < 5 || Value > 8)
            return false;
        Result.ByteSize = static_cast<std::uint8_t>(Value);
    }
    if (!Fields[3].empty()) {
        if (!ParseNumber(Fields[3], Value) || (Value != 1 && Value != 2))
            return false;
        Result.StopBits = static_cast<std::uint8_t>(Value);
    }
    Dcb = Result;
    return true;
}

bool SerialGetState(int Handle, TDCB& Dcb) {
    termios Tio{};
    if (::tcgetattr(Handle, &Tio) != 0)
        return false;
    // Only the output speed is read.
    Dcb.BaudRate = RateOf(::cfgetospeed(&Tio));
    switch (Tio.c_cflag & CSIZE) {
    case CS5: Dcb.ByteSize = 5; break;
    case CS6: Dcb.ByteSize = 6; break;
    case CS7: Dcb.ByteSize = 7; break;
    default: Dcb.ByteSize = 8; break;
    }
    // With CMSPAR set, PARODD selects mark parity and its absence selects space. A CS8 or any
    // other size reports 8.
    if (!(Tio.c_cflag & PARENB))
        Dcb.Parity = 'N';
    else if (Tio.c_cflag & CMSPAR)
        Dcb.Parity = (Tio.c_cflag & PARODD) ? 'M' : 'S';
    else
        Dcb.Parity = (Tio.c_cflag & PARODD) ? 'O' : 'E';
    Dcb.StopBits = (Tio.c_cflag & CSTOPB) ? 2 : 1;
    return true;
}

bool SerialSetState(int Handle, const TDCB& Dcb) {
    termios Tio{};
    speed_t Speed;
    if (!SpeedOf(Dcb.BaudRate, Speed) || ::tcgetattr(Handle, &Tio) != 0)
        return false;
    ::cfsetispeed(&Tio, Speed);
    ::cfsetospeed(&Tio, Speed);
    // ByteSize minus 5 indexes this array after the range check. An early return leaves the port
    // untouched, because Tio is only applied by tcsetattr.
    static constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    if (Dcb.ByteSize < 5 || Dcb.ByteSize > 8)
        return false;
    Tio.c_cflag = (Tio.c_cflag & ~CSIZE) | Sizes[Dcb.ByteSize - 5];
    Tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (Dcb.Parity) {
    case 'N': break;
    case 'E': Tio.c_cflag |= PARENB; break;
    case 'O': Tio.c_cflag |= PARENB | PARODD; break;
    case 'M': Tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': Tio.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    if (Dcb.StopBits == 2)
        Tio.c_cflag |= CSTOPB;
    else
        Tio.c_cflag &= ~CSTOPB;
    if (::tcsetattr(Handle, TCSANOW, &Tio) == 0)
        return true;
    // A pseudo-terminal has no line to put a parity bit on: the kernel drops PARENB and glibc
    // reports that as EINVAL. The other settings have been applied.
    return errno == EINVAL && IsPseudoTerminal(Handle);
}

// The time-outs are a copy held per handle. SerialRead and SerialWrite fetch them at their start,
// so a change made by SerialSetTimeouts applies from the next call.
bool SerialGetTimeouts(int Handle, TCommTimeouts& Timeouts) {
    std::lock_guard Guard(TimeoutsLock);
    const auto It = TimeoutTable().find(Handle);
    if (It == TimeoutTable().end())
        return false;
    Timeouts = It->second;
    return true;
}

bool SerialSetTimeouts(int Handle, const TCommTimeouts& Timeouts) {
    std::lock_guard Guard(TimeoutsLock);
    const auto It = TimeoutTable().find(Handle);
    if (It == TimeoutTable().end())
        return false;
    It->second = Timeouts;
    return true;
}

int SerialRead(int Handle, std::span<std::uint8_t> Buffer) {
    TCommTimeouts T;
    if (!SerialGetTimeouts(Handle, T))
        return -1;
    if (Buffer.empty())
        return 0;
    // MAXDWORD as the interval with both totals at 0 means one read and then return, even with 0
    // bytes.
    const bool AtOnce = T.ReadIntervalTimeout == MAXDWORD && T.ReadTotalTimeoutMultiplier == 0 &&
                        T.ReadTotalTimeoutConstant == 0;
    // The total is counted from the call. For example, a multiplier of 10, a constant of 100 and a
    // 50-byte buffer give 600 ms.
    const std::uint64_t Total = static_cast<std::uint64_t>(T.ReadTotalTimeoutMultiplier) * Buffer.size() +
                                T.ReadTotalTimeoutConstant;
    // The interval time-out only starts once a byte has arrived and restarts after each later
    // byte. 0 and MAXDWORD turn it off.
    const bool HasInterval = T.ReadIntervalTimeout != 0 && T.ReadIntervalTimeout != MAXDWORD;
    const TClock::time_point Start = TClock::now();
    TClock::time_point LastByte = Start;
    std::size_t Got = 0;
    for (;;) {
        const ssize_t N = ::read(Handle, Buffer.data() + Got, Buffer.size() - Got);
        if (N > 0) {
            Got += static_cast<std::size_t>(N);
            LastByte = TClock::now();
            if (Got == Buffer.size())
                return static_cast<int>(Got);
        } else if (N < 0 && errno != EAGAIN && errno != EINTR) {
            return Got > 0 ? static_cast<int>(Got) : -1;
        }
        if (AtOnce)
            return static_cast<int>(Got);
        // A Wait of -1 makes poll wait with no limit. With every read time-out at 0, only a full
        // buffer, an error or a hang-up ends the call.
        int Wait = -1;
        if (Total > 0)
            Wait = MillisUntil(Start + std::chrono::milliseconds(Total));
        if (HasInterval && Got > 0) {
            const int Gap = MillisUntil(LastByte + std::chrono::milliseconds(T.ReadIntervalTimeout));
            Wait = Wait < 0 ? Gap : std::min(Wait, Gap);
        }
        if (Wait == 0)
            return static_cast<int>(Got);
        pollfd P{Handle, POLLIN, 0};
        const int Ready = ::poll(&P, 1, Wait);
        if (Ready < 0 && errno != EINTR)
            return Got > 0 ? static_cast<int>(Got) : -1;
        // When no time-out is set (Wait -1), the call returns at once with what it has instead of
        // sleeping.
        if (Ready > 0 && !(P.revents & POLLIN) && (P.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // Nobody at the other end: nothing more can come, so the time-out is the answer.
            if (Wait > 0)
                ::poll(nullptr, 0, Wait);
            return static_cast<int>(Got);
        }
    }
}

// With both write time-outs at 0 there is no deadline, and the loop polls until everything is
// written. A deadline or a hang-up can return a short count.
int SerialWrite(int Handle, std::span<const std::uint8_t> Bytes) {
    TCommTimeouts T;
    if (!SerialGetTimeouts(Handle, T))
        return -1;
    const std::uint64_t Total = static_cast<std::uint64_t>(T.WriteTotalTimeoutMultiplier) * Bytes.size() +
                                T.WriteTotalTimeoutConstant;
    const TClock::time_point Deadline = TClock::now() + std::chrono::milliseconds(Total);
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (N > 0) {
            Done += static_cast<std::size_t>(N);
            continue;
        }
        if (N < 0 && errno != EAGAIN && errno != EINTR)
            return Done > 0 ? static_cast<int>(Done) : -1;
        const int Wait = Total > 0 ? MillisUntil(Deadline) : -1;
        if (Wait == 0)
            break;
        pollfd P{Handle, POLLOUT, 0};
        if (::poll(&P, 1, Wait) < 0 && errno != EINTR)
            return Done > 0 ? static_cast<int>(Done) : -1;
        if (P.revents & (POLLHUP | POLLERR | POLLNVAL))
            break;
    }
    return static_cast<int>(Done);
}

// Discards incoming bytes until the line has been silent for Quiet, counted from QuietSince or
// from the last byte read. It returns 1 when quiet, 0 when GiveUp comes first, and -1 on error or
// hang-up. For example, with Quiet at 5 ms and a byte at t=2, it returns 1 at t=7.
int SerialWaitQuiet(int Handle, TClock::time_point QuietSince, std::chrono::microseconds Quiet,
                    TClock::time_point GiveUp) {
    TClock::time_point Last = QuietSince;
    bool HungUp = false;
    for (;;) {
        std::uint8_t Dropped[256];
        for (;;) {
            const ssize_t N = ::read(Handle, Dropped, sizeof Dropped);
            if (N > 0) {
                Last = TClock::now();
                continue;
            }
            if (N < 0 && errno != EAGAIN && errno != EINTR)
                return -1;
            break;
        }
        // A hung-up terminal (a pseudo-terminal whose other end closed) reads as empty for
        // ever: once what it held is read, nothing more can come.
        if (HungUp)
            return -1;
        const TClock::time_point Now = TClock::now();
        const TClock::time_point QuietAt = Last + Quiet;
        if (Now >= QuietAt)
            return 1;
        if (Now >= GiveUp)
            return 0;
        // ppoll takes a timespec, so a Quiet measured in microseconds keeps its precision, which
        // poll's milliseconds would lose.
        const auto Wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::min(QuietAt, GiveUp) - Now);
        const timespec T{static_cast<time_t>(Wait.count() / 1000000000), static_cast<long>(Wait.count() % 1000000000)};
        pollfd P{Handle, POLLIN, 0};
        const int Ready = ::ppoll(&P, 1, &T, nullptr);
        if (Ready < 0 && errno != EINTR)
            return -1;
        // The next pass still reads what is left before returning -1.
        if (Ready > 0 && (P.revents & (POLLHUP | POLLERR | POLLNVAL)))
            HungUp = true;
    }
}

// Flags 0 waits until output has drained. The RX flags flush input, the TX flags flush output, and
// both together flush both. ABORT acts the same as CLEAR, and flags with neither set fail.
bool SerialPurge(int Handle, std::uint32_t Flags) {
    {
        std::lock_guard Guard(TimeoutsLock);
        if (!TimeoutTable().contains(Handle))
            return false;
    }
    if (Flags == 0)
        return ::tcdrain(Handle) == 0;
    const bool Rx = Flags & (PURGE_RXCLEAR | PURGE_RXABORT);
    const bool Tx = Flags & (PURGE_TXCLEAR | PURGE_TXABORT);
    if (!Rx && !Tx)
        return false;
    return ::tcflush(Handle, Rx && Tx ? TCIOFLUSH : Rx ? TCIFLUSH : TCOFLUSH) == 0;
}
