// Serial ports on a real pseudo-terminal: the mode text, raw and exclusive opening, the
// Win32 read time-outs and purging. The test holds the master side as the peer.
#include "platform/io/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

long MillisSince(TClock::time_point Start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Start).count());
}

// A pseudo-terminal pair: Master is the peer's end, Path the device the port opens.
struct TPty {
    int Master = -1;
    std::string Path;
    TPty() {
        int Slave = -1;
        char Name[128] = {};
        if (::openpty(&Master, &Slave, Name, nullptr, nullptr) == 0) {
            Path = Name;
            ::close(Slave);
        }
    }
    ~TPty() {
        if (Master >= 0)
            ::close(Master);
    }
    void Send(std::vector<std::uint8_t> Bytes) const {
        ASSERT_EQ(::write(Master, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    }
};

// Opens the pty's device as a port, closed when the test ends.
struct TPort {
    int Handle = -1;
    explicit TPort(const std::string& Path) {
        int Error = 0;
        Handle = SerialOpen(Path, Error);
    }
    ~TPort() {
        if (Handle >= 0)
            SerialClose(Handle);
    }
};

TEST(SerialPortTest, ModeTextsAsBuildCommDCBReadsThem) {
    struct TCase {
        const char* Mode;
        bool Ok;
        TDCB Expected;
        const char* Why;
    };
    const TCase Cases[] = {
        {"19200,E,8,1", true, {19200, 8, 'E', 1}, "the master's settings"},
        {"9600,n,7,2", true, {9600, 7, 'N', 2}, "parity in lower case"},
        {"96,O,8,1", true, {9600, 8, 'O', 1}, "the old two-digit rate"},
        {"19, S, 8, 1", true, {19200, 8, 'S', 1}, "blanks around fields"},
        {",M,,", true, {1200, 7, 'M', 2}, "empty fields keep what the DCB held"},
        {"19201,E,8,1", false, {}, "no such rate"},
        {"19200,X,8,1", false, {}, "unknown parity"},
        {"19200,EE,8,1", false, {}, "parity of two letters"},
        {"19200,E,9,1", false, {}, "nine data bits"},
        {"19200,E,4,1", false, {}, "four data bits"},
        {"19200,E,8,3", false, {}, "three stop bits"},
        {"19200,E,8,1.5", false, {}, "one and a half stop bits are not applied"},
        {"19200,E,8,1,X", false, {}, "a fifth field"},
        {"abc,E,8,1", false, {}, "a rate that is not a number"},
        {"-9600,E,8,1", false, {}, "a negative rate"},
        {"99999999999,E,8,1", false, {}, "a rate past 32 bits"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        TDCB Dcb{1200, 7, 'N', 2};
        const TDCB Before = Dcb;
        ASSERT_EQ(BuildCommDCB(C.Mode, Dcb), C.Ok) << C.Mode;
        const TDCB& Want = C.Ok ? C.Expected : Before; // a refused text changes nothing
        EXPECT_EQ(Dcb.BaudRate, Want.BaudRate);
        EXPECT_EQ(Dcb.ByteSize, Want.ByteSize);
        EXPECT_EQ(Dcb.Parity, Want.Parity);
        EXPECT_EQ(Dcb.StopBits, Want.StopBits);
    }
}

TEST(SerialPortTest, DevicePathOfComN) {
    ::unsetenv("ZENT_COM3");
    EXPECT_EQ(SerialDevicePath(3), "/dev/ttyS2");
    ::setenv("ZENT_COM3", "/tmp/ttyM", 1);
    EXPECT_EQ(SerialDevicePath(3), "/tmp/ttyM");
    ::unsetenv("ZENT_COM3");
    EXPECT_EQ(SerialDevicePath(0), "") << "COM0 names no port";
    EXPECT_EQ(SerialDevicePath(-1), "");
}

TEST(SerialPortTest, OpensRawExclusiveAndAppliesTheLineSettings) {
    TPty Pty;
    ASSERT_FALSE(Pty.Path.empty());
    TPort Port(Pty.Path);
    ASSERT_GE(Port.Handle, 0);
    int Error = 0;
    EXPECT_EQ(SerialOpen(Pty.Path, Error), -1) << "a second open while the port is open";
    EXPECT_EQ(Error, EBUSY);

    TDCB Dcb;
    ASSERT_TRUE(SerialGetState(Port.Handle, Dcb));
    ASSERT_TRUE(BuildCommDCB("19200,E,8,1", Dcb));
    ASSERT_TRUE(SerialSetState(Port.Handle, Dcb));
    // Read back through a descriptor of our own: what the device holds, not what we asked.
    const int Other = ::open(Pty.Path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(Other, 0);
    termios Tio{};
    ASSERT_EQ(::tcgetattr(Other, &Tio), 0);
    ::close(Other);
    EXPECT_EQ(::cfgetospeed(&Tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(Tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Linux's ptys clear PARENB whatever is set, so parity cannot be read back here.
    EXPECT_TRUE(Tio.c_cflag & CLOCAL);
    EXPECT_FALSE(Tio.c_cflag & CSTOPB);
    EXPECT_FALSE(Tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(Tio.c_lflag & (ICANON | ECHO | ISIG)) << "raw: no line editing, echo or signals";
    EXPECT_FALSE(Tio.c_iflag & (IXON | IXOFF | ICRNL)) << "no flow control or translation";
    EXPECT_FALSE(Tio.c_oflag & OPOST);

    EXPECT_TRUE(SerialClose(Port.Handle));
    const int Again = SerialOpen(Pty.Path, Error);
    EXPECT_GE(Again, 0) << "free again once closed";
    SerialClose(Again);
    Port.Handle = -1;
}

TEST(SerialPortTest, RefusesWhatIsNoPort) {
    int Error = 0;
    EXPECT_EQ(SerialOpen("/nonexistent/ttyQ9", Error), -1);
    EXPECT_EQ(Error, ENOENT);
    const std::string File = std::string(std::getenv("HOME")) + "/not-a-port";
    std::ofstream(File) << "x";
    EXPECT_EQ(SerialOpen(File, Error), -1);
    EXPECT_EQ(Error, ENOTTY);
    EXPECT_FALSE(SerialClose(0)) << "a descriptor the layer did not open is left alone";
    EXPECT_EQ(SerialRead(0, {}), -1);
}

TEST(SerialPortTest, ReadTimeoutsAsWin32Counts) {
    TPty Pty;
    TPort Port(Pty.Path);
    ASSERT_GE(Port.Handle, 0);
    std::vector<std::uint8_t> Buffer(29);

    // Nothing comes: the total constant ends the read.
    ASSERT_TRUE(SerialSetTimeouts(Port.Handle, {5, 0, 100, 0, 0}));
    auto Start = TClock::now();
    EXPECT_EQ(SerialRead(Port.Handle, Buffer), 0);
    EXPECT_GE(MillisSince(Start), 95);

    // A short reply: the gap after its last byte ends the read long before the total.
    ASSERT_TRUE(SerialSetTimeouts(Port.Handle, {5, 0, 20000, 0, 0}));
    Pty.Send({1, 2, 3, 4, 5});
    Start = TClock::now();
    EXPECT_EQ(SerialRead(Port.Handle, Buffer), 5);
    EXPECT_LT(MillisSince(Start), 10000);
    EXPECT_EQ(Buffer[4], 5);

    // The whole count: back at once, the rest stays for the next read.
    std::vector<std::uint8_t> Long(40, 0x55);
    Pty.Send(Long);
    std::vector<std::uint8_t> Three(3);
    Start = TClock::now();
    EXPECT_EQ(SerialRead(Port.Handle, Three), 3);
    EXPECT_LT(MillisSince(Start), 10000);

    // Purged input is gone.
    // The pty hands bytes over asynchronously: wait until all of them are waiting.
    int Waiting = 0;
    const auto Deadline = TClock::now() + std::chrono::seconds(30);
    while (::ioctl(Port.Handle, FIONREAD, &Waiting) == 0 && Waiting < 37 && TClock::now() < Deadline)
        ::usleep(1000);
    ASSERT_EQ(Waiting, 37);
    ASSERT_TRUE(SerialPurge(Port.Handle, PURGE_RXCLEAR));
    ASSERT_TRUE(SerialSetTimeouts(Port.Handle, {MAXDWORD, 0, 0, 0, 0}));
    EXPECT_EQ(SerialRead(Port.Handle, Buffer), 0) << "answers at once with what waits: nothing";

    // Writing reaches the peer byte for byte.
    const std::uint8_t Frame[] = {0x02, 0x04, 0x00, 0x02, 0x00, 0x0C, 0x51, 0xFC};
    EXPECT_EQ(SerialWrite(Port.Handle, Frame), 8);
    std::uint8_t Seen[8] = {};
    EXPECT_EQ(::read(Pty.Master, Seen, 8), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(Seen, Seen + 8), std::vector<std::uint8_t>(Frame, Frame + 8));
}

} // namespace
