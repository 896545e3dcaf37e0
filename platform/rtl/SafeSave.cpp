// Atomic replacement of files: temporary file, fsync, mode, rename, folder fsync.
#include "platform/rtl/SafeSave.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave_p.h"
#include "platform/rtl/StaleTemporary.h"
#include "platform/rtl/Worker.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

TSafeSaveFault& FaultHook() {
    static TSafeSaveFault Hook;
    return Hook;
}

} // namespace

namespace FilesDetail {

std::string FolderOf(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

bool SyncFolder(const std::string& Folder) {
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Dir)
        return false;
    return ::fsync(Dir.Get()) == 0;
}

bool RenameNoReplace(const std::string& From, const std::string& To) {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (::link(From.c_str(), To.c_str()) != 0)
        return false;
    ::unlink(From.c_str());
    return true;
}

std::string TemporaryName(const std::string& Folder, const std::string& Base, std::string_view Suffix) {
    static std::atomic<unsigned> Counter{0};
    std::random_device Entropy;
    return Folder + "/." + Base + "." + std::to_string(::getpid()) + "-" + std::to_string(Counter++) + "-" +
           std::to_string(Entropy() % 100000) + std::string(Suffix);
}

std::uint32_t CreateError(int Error) {
    return Error == ENOENT ? 3 : WinErrorFromErrno(Error);
}

std::string FollowLinks(std::string Path) {
    for (int Depth = 0; Depth < 40; ++Depth) {
        struct stat St;
        if (::lstat(Path.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
            return Path;
        std::string Target(static_cast<std::size_t>(St.st_size > 0 ? St.st_size : 4096) + 1, '\0');
        const ssize_t Length = ::readlink(Path.c_str(), Target.data(), Target.size());
        if (Length < 0)
            return Path;
        Target.resize(static_cast<std::size_t>(Length));
        if (Target.empty() || Target.front() != '/') {
            const std::size_t Slash = Path.rfind('/');
            Target = (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + Target;
        }
        Path = Target;
    }
    return Path;
}

} // namespace FilesDetail

namespace {

// A named temporary: "." + the target's name (its first 100 bytes) + "." + the writer's pid
// + "-" + a counter and a random number + ".tmp".
std::string TemporaryPrefix(const std::string& Base) {
    return "." + Base + ".";
}

// The named temporaries of writers that are gone (killed in the middle of a save) would stay
// beside the file for ever, each as large as the document: they are removed by the next save,
// as StaleTemporary tells a dead writer's from a live one's. Only the target's own are looked
// at ("." + Base + "." + the writer's numbers + ".tmp"); another file's wait for its own save.
void RemoveStaleTemporaries(const std::string& Folder, const std::string& Base) {
    DIR* const Listing = ::opendir(Folder.c_str());
    if (!Listing)
        return;
    const std::string Prefix = TemporaryPrefix(Base);
    while (const dirent* Entry = ::readdir(Listing)) {
        const std::string_view Name = Entry->d_name;
        if (Name.starts_with(Prefix) && Name.find('.', Prefix.size()) == Name.size() - 4)
            (void)RemoveStaleTemporary(::dirfd(Listing), Entry->d_name);
    }
    ::closedir(Listing);
}

// A replaced file whose last name is gone is freed by the last close of it: for a file of
// megabytes that takes as long as writing it (its blocks given back under the journal), so
// the rename that drops the name would keep a save waiting that much. Held open across the
// rename, it is closed here on a thread of its own.
constexpr blkcnt_t LargeBlocks = (1 << 20) / 512;

// One worker for the process (Worker.h), started at the first large replacement and handed
// each file after. Never destroyed: it may still be waiting when the process ends.
class TCloser {
public:
    static void Close(int Fd) {
        static TCloser* const Closer = new TCloser;
        TWorker::TLock Lock = Closer->FWorker.Lock();
        Closer->FQueue.push_back(Fd);
        if (!Closer->FWorker.Wake(Lock)) {
            Closer->FQueue.pop_back();
            Lock.unlock();
            ::close(Fd);
        }
    }

private:
    TCloser() : FWorker([this](TWorker::TLock& Lock) { return Step(Lock); }) {}
    TWorker::TWait Step(TWorker::TLock& Lock) {
        while (!FQueue.empty()) {
            const int Fd = FQueue.front();
            FQueue.pop_front();
            Lock.unlock();
            ::close(Fd);
            Lock.lock();
        }
        return TWorker::Forever;
    }

    std::deque<int> FQueue;
    TWorker FWorker;
};

void CloseElsewhere(int Fd) { TCloser::Close(Fd); }

// Gives the anonymous file Fd the name Name; fails with EEXIST when the name is taken.
bool LinkAnonymous(int Fd, const std::string& Name) {
    if (::linkat(Fd, "", AT_FDCWD, Name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without the capability AT_EMPTY_PATH needs, the descriptor's /proc entry is linked.
    const std::string Proc = "/proc/self/fd/" + std::to_string(Fd);
    return ::linkat(AT_FDCWD, Proc.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

TSafeSaveFault SetSafeSaveFault(TSafeSaveFault Fault) {
    return std::exchange(FaultHook(), std::move(Fault));
}

namespace FilesDetail {

int InjectedFault(TSafeSaveStep Step) {
    const auto& Hook = FaultHook();
    return Hook ? Hook(Step) : 0;
}

TAtomicFile::~TAtomicFile() {
    if (!FCommitted && !FTemporary.empty()) {
        FFd = TFd();
        ::unlink(FTemporary.c_str());
    }
}

bool TAtomicFile::Open(const std::string& HostTarget, bool RemoveStale, bool Absent) {
    if (const int Fault = InjectedFault(TSafeSaveStep::CreateTemporary)) {
        errno = Fault;
        return false;
    }
    FTarget = Absent ? HostTarget : FollowLinks(HostTarget);
    // Writing in place would fail on a file the user may not write; renaming over it must too.
    // access says why: EACCES for the file's mode, EROFS for a read-only file system.
    if (!Absent && ::access(FTarget.c_str(), F_OK) == 0 && ::access(FTarget.c_str(), W_OK) != 0)
        return false;
    // Nor may a file be replaced while an open of it denies writers, as on Windows.
    if (!Absent && DeniedToWriters(FTarget)) {
        errno = EBUSY;
        return false;
    }
    const std::string Folder = FolderOf(FTarget);
    // A part of the name only, so the temporary name stays within the file system's limit.
    FBase = FTarget.substr(FTarget.rfind('/') + 1).substr(0, 100);
    if (RemoveStale)
        RemoveStaleTemporaries(Folder, FBase);
    // Where the file system allows it, the new content is written to a file with no name,
    // linked in only at the end: a writer killed before then leaves nothing behind.
    // 0666 under the umask: a new file gets the mode any new file of the user gets.
    if (const int Fd = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); Fd >= 0) {
        FFd = TFd(Fd);
        FAnonymous = true;
        return true;
    }
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const std::string Name = TemporaryName(Folder, FBase, FSuffix);
        const int Fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0) {
            FFd = TFd(Fd);
            FTemporary = Name;
            MarkTemporary();
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TAtomicFile::Prepare(const TCommitOptions& Options, bool AskRename) {
    if (!FFd) {
        errno = EBADF;
        return false;
    }
    struct stat Old;
    const struct stat* Like = Options.Like;
    if (!Like && ::stat(FTarget.c_str(), &Old) == 0)
        Like = &Old;
    if (Like && ::fchmod(FFd.Get(), Like->st_mode & 07777) != 0)
        return false;
    if (Like == &Old) {
        // The replaced file keeps its owner where the user may give it (root, or the group).
        [[maybe_unused]] const int Ignored = ::fchown(FFd.Get(), Old.st_uid, Old.st_gid);
        if (FHoldOld && S_ISREG(Old.st_mode) && Old.st_nlink == 1 && Old.st_blocks >= LargeBlocks)
            FOld = TFd(::open(FTarget.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (Options.Like) {
        const struct timespec Times[2] = {Options.Like->st_atim, Options.Like->st_mtim};
        if (::futimens(FFd.Get(), Times) != 0)
            return false;
    }
    if (Options.Sync) {
        if (const int Fault = InjectedFault(TSafeSaveStep::Sync)) {
            errno = Fault;
            return false;
        }
        if (::fsync(FFd.Get()) != 0)
            return false;
    }
    if (AskRename) {
        if (const int Fault = InjectedFault(TSafeSaveStep::Rename)) {
            errno = Fault;
            return false;
        }
    }
    if (FAnonymous && !Options.NoReplace) {
        // A replacement gets a temporary name first, for the rename.
        MarkTemporary();
        for (int Attempt = 0; FTemporary.empty(); ++Attempt) {
            const std::string Name = TemporaryName(FolderOf(FTarget), FBase, FSuffix);
            if (LinkAnonymous(FFd.Get(), Name))
                FTemporary = Name;
            else if (errno != EEXIST || Attempt == 100)
                return false;
        }
    }
    return true;
}

void TAtomicFile::MarkTemporary() {
    // Where the file system keeps no locks, the writer's process number and start still guard
    // the temporary: the save goes on without the mark.
    if (!FMarked)
        FMarked = HoldTemporary(FFd.Get());
}

void TAtomicFile::LetFdGo(const TCommitOptions& Options) {
    if (Options.KeepFd)
        *Options.KeepFd = FFd.Release();
    else
        FFd = TFd();
}

void TAtomicFile::LetOldGo() {
    if (FOld) {
        const int Error = errno;
        CloseElsewhere(FOld.Release());
        errno = Error;
    }
}

bool TAtomicFile::Replace() {
    if (const int Fault = InjectedFault(TSafeSaveStep::Rename)) {
        errno = Fault;
        return false;
    }
    FFd = TFd();
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
        return false;
    FCommitted = true;
    return true;
}

bool TAtomicFile::RenameTemporary(const std::string& Name) {
    if (FTemporary.empty()) {
        errno = EBADF;
        return false;
    }
    if (::rename(FTemporary.c_str(), Name.c_str()) != 0)
        return false;
    FTemporary = Name;
    return true;
}

bool TAtomicFile::Commit(const TCommitOptions& Options) {
    FHoldOld = true;
    if (!Prepare(Options))
        return false;
    if (FAnonymous && Options.NoReplace) {
        // A new name links straight into place (and fails when it exists).
        if (!LinkAnonymous(FFd.Get(), FTarget))
            return false;
        LetFdGo(Options);
        FCommitted = true;
        return !Options.Sync || SyncFolder(FolderOf(FTarget));
    }
    if (Options.NoReplace ? !RenameNoReplace(FTemporary, FTarget)
                          : ::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
        return false;
    LetFdGo(Options);
    FCommitted = true;
    if (!Options.Sync) {
        LetOldGo();
        return true;
    }
    // The new content is in place now; a failed folder flush is still reported, because the
    // rename may not survive a crash.
    if (const int Fault = InjectedFault(TSafeSaveStep::SyncFolder)) {
        errno = Fault;
        LetOldGo();
        return false;
    }
    // The old file goes after the flush, which would otherwise wait for its freeing too.
    const bool Synced = SyncFolder(FolderOf(FTarget));
    LetOldGo();
    return Synced;
}

bool SaveHostFileSafely(const std::string& HostPath, std::string_view Bytes) {
    TAtomicFile File;
    if (!File.Open(HostPath))
        return false;
    if (const int Fault = InjectedFault(TSafeSaveStep::Write)) {
        errno = Fault;
        return false;
    }
    if (!WriteAll(File.Fd(), Bytes.data(), Bytes.size()))
        return false;
    return File.Commit({});
}

} // namespace FilesDetail

struct TSafeSaveStream::Impl {
    FilesDetail::TAtomicFile File;
    AnsiString FileName;
    int WriteError = 0;
    std::int64_t Started = 0; // the disk has been asked to start on the bytes before
    std::int64_t Written = 0;
};

namespace {

// Every megabyte written, the disk is asked to start writing what it holds of the file, so
// that it works while the rest is still being made and Commit's flush waits for the last
// part only. A hint: Commit's fsync still makes it durable and reports any failure.
constexpr std::int64_t WritebackStep = 1 << 20;

} // namespace

static int OpenTemporary(FilesDetail::TAtomicFile& File, std::string_view FileName) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        throw EFCreateError("Cannot create file \"" + std::string(FileName) + "\". " +
                            SysErrorMessage(123), 123);
    if (!File.Open(Host)) {
        const int Error = errno;
        throw EFCreateError("Cannot create file \"" + std::string(FileName) + "\". " +
                            FilesDetail::ErrnoText(Error), FilesDetail::CreateError(Error));
    }
    return File.Fd();
}

TSafeSaveStream::TSafeSaveStream(std::string_view FileName)
    : THandleStream(-1), FImpl(std::make_unique<Impl>()) {
    FHandle = OpenTemporary(FImpl->File, FileName);
    FImpl->FileName = AnsiString(FileName);
}

TSafeSaveStream::~TSafeSaveStream() = default;

std::int32_t TSafeSaveStream::Write(const void* Buffer, std::int32_t Count) {
    if (FImpl->WriteError)
        return 0;
    if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Write)) {
        FImpl->WriteError = Fault;
        return 0;
    }
    const std::int32_t Done = THandleStream::Write(Buffer, Count);
    if (Done != Count)
        FImpl->WriteError = errno ? errno : ENOSPC;
    FImpl->Written += std::max(Done, 0);
    if (FImpl->Written - FImpl->Started >= WritebackStep) {
        // What was written since the last hint (the file written in order, as the saves do):
        // asked for the whole file, the kernel would walk all of its pages again each time.
        ::sync_file_range(FHandle, FImpl->Started, FImpl->Written - FImpl->Started, SYNC_FILE_RANGE_WRITE);
        FImpl->Started = FImpl->Written;
    }
    return Done;
}

void TSafeSaveStream::Commit() {
    int Error = FImpl->WriteError;
    if (!Error && !FImpl->File.Commit({}))
        Error = errno;
    FHandle = -1;
    if (Error)
        throw EWriteError("Cannot save file \"" + FImpl->FileName + "\". " +
                          FilesDetail::ErrnoText(Error), FilesDetail::WinErrorFromErrno(Error));
}

void SaveFileSafely(std::string_view FileName, std::string_view Bytes) {
    TSafeSaveStream Stream(FileName);
    // Commit reports a failed write with its cause, so the writes here only stop early.
    for (std::size_t Done = 0; Done < Bytes.size();) {
        const auto Chunk = static_cast<std::int32_t>(std::min<std::size_t>(Bytes.size() - Done, 1 << 30));
        if (Stream.Write(Bytes.data() + Done, Chunk) != Chunk)
            break;
        Done += static_cast<std::size_t>(Chunk);
    }
    Stream.Commit();
}

bool TrySaveFileSafely(std::string_view FileName, std::string_view Bytes, AnsiString* Error) {
    try {
        SaveFileSafely(FileName, Bytes);
        return true;
    } catch (const Exception& E) {
        if (Error)
            *Error = E.Message();
        return false;
    }
}

bool TryCreateFileSafely(std::string_view FileName, std::string_view Bytes) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        return false;
    FilesDetail::TAtomicFile File;
    if (!File.Open(Host))
        return FilesDetail::Fail(errno);
    if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Write))
        return FilesDetail::Fail(Fault);
    if (!FilesDetail::WriteAll(File.Fd(), Bytes.data(), Bytes.size()) || !File.Commit({.NoReplace = true}))
        return FilesDetail::Fail(errno);
    SetLastError(0);
    return true;
}
