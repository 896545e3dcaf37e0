// A name's device and inode.
#include "platform/rtl/FileIdentity.h"

#include "platform/rtl/Paths.h"

#include <sys/stat.h>

#include <string>

std::optional<TFileIdentity> FileIdentity(std::string_view Name) {
    std::string Host;
    struct stat St;
    if (Name.empty() || !TryHostPath(Name, Host) || ::stat(Host.c_str(), &St) != 0)
        return std::nullopt;
    return TFileIdentity{static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino)};
}
