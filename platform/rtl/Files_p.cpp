// Error numbers and descriptor holders of the file services.
#include "platform/rtl/Files_p.h"

#include "platform/rtl/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Each thread keeps its own last error, starting at 0; Fail and FailWin set it and GetLastError
// reads it back.
thread_local std::uint32_t LastError = 0;
}

std::uint32_t GetLastError() {
    return LastError;
}

void SetLastError(std::uint32_t Code) {
    LastError = Code;
}

namespace FilesDetail {

// Some errno values share one number: EMFILE and ENFILE give 4, EACCES and EPERM give 5, EBUSY and
// EWOULDBLOCK give 32, ENOSPC and EDQUOT give 112. Any unlisted errno gives 31.
std::uint32_t WinErrorFromErrno(int Errno) {
    switch (Errno) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case EISDIR: return 336; // ERROR_DIRECTORY_NOT_SUPPORTED: a folder has the file's name
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EROFS: return 19;
    case EIO: return 29;
    case EBUSY:
    case EWOULDBLOCK: return 32;
    case EEXIST: return 80;
    case EINVAL: return 87;
    case ENOSPC:
    case EDQUOT: return 112;
    case ENAMETOOLONG: return 206;
    case ENOTEMPTY: return 145;
    case EXDEV: return 17;
    case ELOOP: return 1921;
    default: return 31; // ERROR_GEN_FAILURE
    }
}

// Only the calling thread's last error changes, and the result is always false.
bool Fail(int Errno) {
    SetLastError(WinErrorFromErrno(Errno));
    return false;
}

bool FailWin(std::uint32_t WinError) {
    SetLastError(WinError);
    return false;
}

// When strerrordesc_np returns null for a number it does not know, the text is built instead, for
// example "Unknown error 1234".
std::string ErrnoText(int Errno) {
    const char* Text = ::strerrordesc_np(Errno);
    return Text ? Text : "Unknown error " + std::to_string(Errno);
}

TFd& TFd::operator=(TFd&& Other) noexcept {
    // The self-move check matters: without it the held descriptor would be closed and then taken
    // back through Release, leaving a closed number held.
    if (this != &Other) {
        if (FFd >= 0)
            ::close(FFd);
        // Release leaves Other at -1, so its destructor closes nothing and exactly one holder owns
        // the descriptor.
        FFd = Other.Release();
    }
    return *this;
}

TFd::~TFd() {
    if (FFd >= 0)
        ::close(FFd);
}

bool WriteAll(int Fd, const void* Data, std::size_t Count) {
    const auto* Bytes = static_cast<const char*>(Data);
    // With 10 bytes and write returning 6 then 4, Bytes advances by 6 and Count goes 10, 4, 0. A
    // Count of 0 returns true without writing. EINTR retries the same range, and other failures
    // return false with write's errno.
    while (Count > 0) {
        const ssize_t Done = ::write(Fd, Bytes, Count);
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Bytes += Done;
        Count -= static_cast<std::size_t>(Done);
    }
    return true;
}

} // namespace FilesDetail

// Any number not listed, including 31, gets the default text.
AnsiString SysErrorMessage(std::uint32_t ErrorCode) {
    switch (ErrorCode) {
    case 0: return "The operation completed successfully";
    case 2: return "The system cannot find the file specified";
    case 3: return "The system cannot find the path specified";
    case 4: return "The system cannot open the file";
    case 5: return "Access is denied";
    case 6: return "The handle is invalid";
    case 8: return "Not enough storage is available to process this command";
    case 17: return "The system cannot move the file to a different disk drive";
    case 19: return "The media is write protected";
    case 29: return "The system cannot write to the specified device";
    case 30: return "The system cannot read from the specified device";
    case 32: return "The process cannot access the file because it is being used by another process";
    case 80: return "The file exists";
    case 87: return "The parameter is incorrect";
    case 112: return "There is not enough space on the disk";
    case 123: return "The filename, directory name, or volume label syntax is incorrect";
    case 145: return "The directory is not empty";
    case 206: return "The filename or extension is too long";
    case 336: return "An operation is not supported on a directory";
    case 1921: return "The name of the file cannot be resolved by the system";
    default: return "A device attached to the system is not functioning";
    }
}
