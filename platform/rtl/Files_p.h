// Internals shared by the file services of the run-time layer: OS error numbers turned into
// the Windows numbers the programs test and show, and small POSIX holders.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string>

namespace FilesDetail {

// The Windows error number for an errno value (2 file not found, 3 path not found, 5 access
// denied, 32 sharing violation, 80 file exists, 112 disk full, 123 invalid name, ...).
std::uint32_t WinErrorFromErrno(int Errno);

// Records the failure for GetLastError and returns false, so failing paths read
// "return Fail(errno);".
bool Fail(int Errno);
bool FailWin(std::uint32_t WinError);

// The OS's own English text for an errno value.
std::string ErrnoText(int Errno);

// A descriptor closed on destruction.
class TFd {
public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    TFd(TFd&& Other) noexcept : FFd(Other.Release()) {}
    TFd& operator=(TFd&& Other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd();

    int Get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }
    int Release() {
        const int Fd = FFd;
        FFd = -1;
        return Fd;
    }

private:
    int FFd = -1;
};

// True when an open of the file through FileOpen denies writers (its share mode), so that
// replacing the file would be a sharing violation on Windows.
bool DeniedToWriters(const std::string& HostPath);

// Writes every byte, retrying short writes and EINTR; false with errno set on failure.
bool WriteAll(int Fd, const void* Data, std::size_t Count);

} // namespace FilesDetail
