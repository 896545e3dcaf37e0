// RegularFile: a look at the name first, so a device is not even opened, then a non-blocking
// open whose descriptor's own type decides (the name may have changed in between).
#include "platform/rtl/RegularFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

using FilesDetail::Fail;
using FilesDetail::TFd;

int FileOpenRegular(std::string_view FileName, bool FollowLinks) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        return -1;
    struct stat St;
    const int Looked = FollowLinks ? ::stat(Host.c_str(), &St) : ::lstat(Host.c_str(), &St);
    if (Looked != 0)
        return Fail(errno), -1;
    if (S_ISLNK(St.st_mode))
        return Fail(ELOOP), -1;
    if (!S_ISREG(St.st_mode))
        return Fail(S_ISDIR(St.st_mode) ? EISDIR : EACCES), -1;
    const int Flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (FollowLinks ? 0 : O_NOFOLLOW);
    TFd Fd(::open(Host.c_str(), Flags));
    if (!Fd)
        return Fail(errno), -1;
    if (::fstat(Fd.Get(), &St) != 0)
        return Fail(errno), -1;
    if (!S_ISREG(St.st_mode))
        return Fail(S_ISDIR(St.st_mode) ? EISDIR : EACCES), -1;
    // Reads of a regular file never wait anyway; the flag goes so the handle is an ordinary one.
    if (::fcntl(Fd.Get(), F_SETFL, ::fcntl(Fd.Get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return Fail(errno), -1;
    return Fd.Release();
}

namespace {

int OpenOrRaise(std::string_view FileName, bool FollowLinks) {
    const int Handle = FileOpenRegular(FileName, FollowLinks);
    if (Handle < 0) {
        const std::uint32_t Code = GetLastError();
        throw EFOpenError("Cannot open file \"" + std::string(FileName) + "\". " + SysErrorMessage(Code), Code);
    }
    return Handle;
}

} // namespace

TRegularFileStream::TRegularFileStream(std::string_view FileName, bool FollowLinks)
    : THandleStream(OpenOrRaise(FileName, FollowLinks)) {}

TRegularFileStream::~TRegularFileStream() {
    FileClose(FHandle);
}
