// The path walk that removes without following links, and the append that does not follow one.
#include "platform/rtl/NoFollow.h"

#include "platform/rtl/Files_p.h"
#include "platform/rtl/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using FilesDetail::TFd;

// The folder that holds the last component of Name, entered step by step from the drive's
// root (or "/") without following links; Last gets that component. -1 when a step is a link
// or missing, or when Name is the root itself.
TFd OpenParent(std::string_view Name, std::string& Last) {
    std::string Host;
    if (!TryHostPath(Name, Host) || Host.empty() || Host.front() != '/')
        return TFd(-1);
    // The drive's root is where the installation's names start: it is taken as configured.
    std::string Anchor = DriveRoot();
    std::string Rest = Host;
    if (!Anchor.empty() && Host.compare(0, Anchor.size() + 1, Anchor + "/") == 0)
        Rest = Host.substr(Anchor.size());
    else
        Anchor = "/";
    std::vector<std::string> Steps;
    for (std::size_t At = 0; At < Rest.size();) {
        const std::size_t Slash = std::min(Rest.find('/', At), Rest.size());
        if (Slash > At)
            Steps.push_back(Rest.substr(At, Slash - At));
        At = Slash + 1;
    }
    if (Steps.empty())
        return TFd(-1);
    Last = Steps.back();
    Steps.pop_back();
    TFd Dir(::open(Anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& Step : Steps) {
        if (Dir.Get() < 0)
            break;
        Dir = TFd(::openat(Dir.Get(), Step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return Dir;
}

bool Unlink(std::string_view Name, int Flags) {
    std::string Last;
    const TFd Parent = OpenParent(Name, Last);
    return Parent.Get() >= 0 && Last != "." && Last != ".." &&
           ::unlinkat(Parent.Get(), Last.c_str(), Flags) == 0;
}

} // namespace

bool DeleteFileNoFollow(std::string_view FileName) {
    return Unlink(FileName, 0);
}

bool RemoveDirNoFollow(std::string_view Dir) {
    // AT_REMOVEDIR on a link fails (ENOTDIR): a link to a folder is never taken for it.
    return Unlink(Dir, AT_REMOVEDIR);
}

bool AppendFileNoFollow(std::string_view FileName, std::string_view Bytes) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        return false;
    const TFd File(::open(Host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!File)
        return FilesDetail::Fail(errno);
    // One write: lines that other programs append meanwhile do not land inside this one.
    ssize_t Put = -1;
    do
        Put = ::write(File.Get(), Bytes.data(), Bytes.size());
    while (Put < 0 && errno == EINTR);
    if (Put < 0)
        return FilesDetail::Fail(errno);
    return static_cast<std::size_t>(Put) == Bytes.size();
}
