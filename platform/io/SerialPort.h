// Serial ports as the Win32 communication calls gave them, on termios: a device opened raw
// and for one user only, the mode text of BuildCommDCB, the read and write time-outs of
// COMMTIMEOUTS (emulated with poll, since VMIN/VTIME count tenths of a second), purging.
// A handle is the file descriptor; -1 is the invalid handle.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The line settings that DCB holds and this layer applies.
struct TDCB {
    std::uint32_t BaudRate = 9600;
    std::uint8_t ByteSize = 8;    // 5..8
    char Parity = 'N';            // N, E, O, M, S
    std::uint8_t StopBits = 1;    // 1 or 2
};

struct TCommTimeouts {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

constexpr std::uint32_t MAXDWORD = 0xFFFFFFFFu;

// PurgeComm flags.
enum : std::uint32_t { PURGE_TXABORT = 1, PURGE_RXABORT = 2, PURGE_TXCLEAR = 4, PURGE_RXCLEAR = 8 };

// The device of "COM<N>": $ZENT_COM<N> when set, else /dev/ttyS<N-1>; empty for N below 1,
// which names no port.
std::string SerialDevicePath(int N);

// Opens an existing device for reading and writing, raw (no echo, no line editing, no
// translation, no flow control), exclusive: a second open of the same device fails while
// this one is open. -1 on failure, with Error the errno.
int SerialOpen(const std::string& Path, int& Error);
bool SerialClose(int Handle);

// BuildCommDCB's old mode syntax "baud,parity,data,stop" ("19200,E,8,1"); fields left empty
// keep what Dcb holds. False on a text it cannot read (an unknown rate, parity or size).
bool BuildCommDCB(std::string_view Mode, TDCB& Dcb);
bool SerialGetState(int Handle, TDCB& Dcb);
bool SerialSetState(int Handle, const TDCB& Dcb);

bool SerialGetTimeouts(int Handle, TCommTimeouts& Timeouts);
bool SerialSetTimeouts(int Handle, const TCommTimeouts& Timeouts);

// ReadFile with the handle's time-outs: at most Buffer.size() bytes; the count read (maybe
// 0 when a time-out ran out first), -1 when the system call failed.
int SerialRead(int Handle, std::span<std::uint8_t> Buffer);
// WriteFile with the handle's time-outs (0 and 0: until everything is written); the count
// written, -1 when the system call failed.
int SerialWrite(int Handle, std::span<const std::uint8_t> Bytes);
// Reads and drops what comes until the line has been quiet for Quiet, counted from
// QuietSince (the last byte the caller knows of; a byte found waiting or arriving restarts
// the count from the moment it is seen). 1 once quiet; 0 when bytes still came at GiveUp;
// -1 when the system call failed or nobody is at the other end.
int SerialWaitQuiet(int Handle, std::chrono::steady_clock::time_point QuietSince, std::chrono::microseconds Quiet,
                    std::chrono::steady_clock::time_point GiveUp);
// PurgeComm with PURGE_* flags; 0 flushes instead (FlushFileBuffers: waits for the output).
bool SerialPurge(int Handle, std::uint32_t Flags);
