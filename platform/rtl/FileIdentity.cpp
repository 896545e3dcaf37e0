// A name's device and inode, and the stamps of files.
#include "platform/rtl/FileIdentity.h"

#include "platform/rtl/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <string>

namespace {

// Folders have no stamp; the time is whole seconds times 10^9 plus the nanoseconds, so 1.5 s is
// 1500000000.
std::optional<TFileStamp> StampOf(const struct stat& St) {
    if (S_ISDIR(St.st_mode))
        return std::nullopt;
    return TFileStamp{{static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino)},
                      static_cast<std::int64_t>(St.st_size),
                      static_cast<std::int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec,
                      static_cast<std::uint64_t>(St.st_nlink)};
}

} // namespace

std::optional<TFileIdentity> FileIdentity(std::string_view Name) {
    std::string Host;
    struct stat St;
    // stat follows links, so the identity is the target's.
    if (Name.empty() || !TryHostPath(Name, Host) || ::stat(Host.c_str(), &St) != 0)
        return std::nullopt;
    return TFileIdentity{static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino)};
}

std::optional<TFileStamp> FileStamp(std::string_view Name) {
    std::string Host;
    struct stat St;
    if (Name.empty() || !TryHostPath(Name, Host) || ::stat(Host.c_str(), &St) != 0)
        return std::nullopt;
    return StampOf(St);
}

std::optional<TFileStamp> HandleStamp(int Handle) {
    struct stat St;
    if (Handle < 0 || ::fstat(Handle, &St) != 0)
        return std::nullopt;
    return StampOf(St);
}

std::optional<TLinksAndSize> HandleLinksAndSize(int Handle) {
    if (Handle < 0)
        return std::nullopt;
    struct statx Sx;
    // With AT_EMPTY_PATH and an empty name, statx asks about the handle itself, and only size and
    // link count are asked for; the mask check rejects a reply that lacks either.
    if (::statx(Handle, "", AT_EMPTY_PATH, STATX_NLINK | STATX_SIZE, &Sx) == 0 &&
        (Sx.stx_mask & (STATX_NLINK | STATX_SIZE)) == (STATX_NLINK | STATX_SIZE))
        return TLinksAndSize{static_cast<std::int64_t>(Sx.stx_size), Sx.stx_nlink};
    // EBADF means the handle is not open; any other failure falls back to fstat.
    if (errno == EBADF)
        return std::nullopt;
    const auto Stamp = HandleStamp(Handle); // no statx here
    if (!Stamp)
        return std::nullopt;
    return TLinksAndSize{Stamp->Size, Stamp->Links};
}

bool SetFileModifiedNs(std::string_view Name, std::int64_t Ns) {
    std::string Host;
    if (Name.empty() || !TryHostPath(Name, Host))
        return false;
    // UTIME_OMIT keeps the access time; Ns = 1500000000 splits into 1 s and 500000000 ns.
    const struct timespec Tempos[2] = {{0, UTIME_OMIT},
                                       {static_cast<time_t>(Ns / 1000000000), static_cast<long>(Ns % 1000000000)}};
    // A negative Ns returns false without touching the file.
    return Ns >= 0 && ::utimensat(AT_FDCWD, Host.c_str(), Tempos, 0) == 0;
}

// A name the path policy found under another spelling keeps that spelling until the file is
// gone from it; then the name is looked up again.
std::optional<TFileStamp> TFileStampWatch::Stamp(std::string_view Name) {
    struct stat St;
    // Same name, and the cached host path still answers: one stat, no lookup.
    if (Name == FName && !FHost.empty() && ::stat(FHost.c_str(), &St) == 0)
        return StampOf(St);
    FName.assign(Name);
    FHost.clear();
    // The host path is cleared on failure, so the next call looks the name up again.
    if (Name.empty() || !TryHostPath(Name, FHost) || ::stat(FHost.c_str(), &St) != 0) {
        FHost.clear();
        return std::nullopt;
    }
    return StampOf(St);
}
