// TCopyBatch: the atomic file of the save helper without its per-file flushes, then syncfs.
#include "platform/rtl/CopyBatch.h"

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using FilesDetail::Fail;
using FilesDetail::TFd;

namespace {

bool CopyContent(int From, int To) {
    // In the kernel where the file systems allow it; read and write where they do not.
    for (;;) {
        const ssize_t Done = ::copy_file_range(From, nullptr, To, nullptr, 1 << 30, 0);
        if (Done == 0)
            return true;
        if (Done > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        break;
    }
    std::vector<char> Buffer(1 << 16);
    for (;;) {
        const ssize_t Got = ::read(From, Buffer.data(), Buffer.size());
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            return false;
        if (Got == 0)
            return true;
        if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Write)) {
            errno = Fault;
            return false;
        }
        if (!FilesDetail::WriteAll(To, Buffer.data(), static_cast<std::size_t>(Got)))
            return false;
    }
}

} // namespace

bool TCopyBatch::Copy(std::string_view Source, std::string_view Target) {
    std::string From, To;
    if (!TryHostPath(Source, From) || !TryHostPath(Target, To))
        return false;
    TFd In(::open(From.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat St;
    if (!In || ::fstat(In.Get(), &St) != 0)
        return Fail(errno);
    if (S_ISDIR(St.st_mode))
        return Fail(EISDIR);
    FilesDetail::TAtomicFile Out;
    // No scan for stale temporaries: an unnamed temporary leaves none.
    if (!Out.Open(To, false))
        return Fail(errno);
    if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Write))
        return Fail(Fault);
    if (!CopyContent(In.Get(), Out.Fd()))
        return Fail(errno);
    struct stat Folder;
    const std::string Parent = Out.Target().substr(0, Out.Target().rfind('/') + 1);
    if (!Out.Commit({.Like = &St, .Sync = false}))
        return Fail(errno);
    if (::stat(Parent.empty() ? "." : Parent.c_str(), &Folder) == 0) {
        const auto Id = static_cast<std::uint64_t>(Folder.st_dev);
        if (std::none_of(FDevices.begin(), FDevices.end(), [Id](const TDevice& D) { return D.Id == Id; }))
            FDevices.push_back({Id, Parent.empty() ? "." : Parent});
    }
    SetLastError(0);
    return true;
}

bool TCopyBatch::Finish() {
    if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Sync))
        return Fail(Fault);
    bool Ok = true;
    int Error = 0;
    for (const TDevice& D : FDevices) {
        TFd Dir(::open(D.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!Dir || ::syncfs(Dir.Get()) != 0) {
            Ok = false;
            Error = errno;
        }
    }
    FDevices.clear();
    return Ok ? (SetLastError(0), true) : Fail(Error);
}
