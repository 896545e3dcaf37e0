// The stream classes and the share modes of FileOpen.
//
// Windows checks share modes when a file is opened: an open fails when it asks for an access
// that an earlier open denies, or denies an access that an earlier open holds. Linux has no
// such check, so each open holds open-file-description locks on four bytes far past any real
// data, one byte per access (read, write) and per denial (deny read, deny write), all shared.
// A new open takes its own bytes first, then looks for another holder of the opposite bytes:
// two opens racing each other both see the other and both fail, never both succeed. The locks
// live on a second, read-only descriptor of the same file, so a write-only open can hold them
// too, and they go away when FileClose closes it, or when the process ends.
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/ForkSafeMutex.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

using FilesDetail::Fail;
using FilesDetail::TFd;

namespace {

constexpr off_t LockBase = 0x7FFFFFFF00000000;
enum LockByte : off_t { AccessRead, AccessWrite, DenyRead, DenyWrite, WritersTurn, WritersWaiting };

// A fork's child opens and closes files too: the fork handlers hold the table across it.
TForkSafeMutex LockFdsMutex;
std::unordered_map<int, int> LockFds; // file descriptor -> its share-lock descriptor

bool TakeShared(int Fd, LockByte Byte) {
    struct flock Lock {};
    Lock.l_type = F_RDLCK;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = LockBase + Byte;
    Lock.l_len = 1;
    return ::fcntl(Fd, F_OFD_SETLK, &Lock) == 0;
}

bool HeldByOthers(int Fd, LockByte Byte) {
    struct flock Lock {};
    Lock.l_type = F_WRLCK;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = LockBase + Byte;
    Lock.l_len = 1;
    if (::fcntl(Fd, F_OFD_GETLK, &Lock) != 0)
        return false;
    return Lock.l_type != F_UNLCK;
}

// Takes the share locks of an open of Fd; the lock descriptor, or an empty one with errno
// EBUSY on a clash. A file that cannot be reopened for reading goes unlocked.
bool LockShare(int Fd, bool WantRead, bool WantWrite, std::uint32_t Share, TFd& LockFd) {
    const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
    TFd Locker(::open(Self.c_str(), O_RDONLY | O_CLOEXEC));
    if (!Locker)
        return true;
    const bool DeniesRead = Share != fmShareDenyWrite && Share != fmShareDenyNone;
    const bool DeniesWrite = Share != fmShareDenyRead && Share != fmShareDenyNone;
    const struct {
        bool Wanted;
        LockByte Own, Opposite;
    } Checks[] = {
        {WantRead, AccessRead, DenyRead},
        {WantWrite, AccessWrite, DenyWrite},
        {DeniesRead, DenyRead, AccessRead},
        {DeniesWrite, DenyWrite, AccessWrite},
    };
    for (const auto& Check : Checks)
        if (Check.Wanted && !TakeShared(Locker.Get(), Check.Own))
            return true; // no lock support on this file system: nothing to enforce
    for (const auto& Check : Checks)
        if (Check.Wanted && HeldByOthers(Locker.Get(), Check.Opposite)) {
            errno = EBUSY;
            return false;
        }
    LockFd = std::move(Locker);
    return true;
}

int OpenWithShare(std::string_view FileName, int Flags, bool WantRead, bool WantWrite,
                  std::uint32_t Share, bool Truncate) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        return -1;
    TFd Fd(::open(Host.c_str(), Flags | O_CLOEXEC, 0666));
    if (!Fd)
        return Fail(errno), -1;
    struct stat St;
    if (::fstat(Fd.Get(), &St) != 0 || S_ISDIR(St.st_mode))
        return Fail(EISDIR), -1;
    TFd LockFd;
    if (!LockShare(Fd.Get(), WantRead, WantWrite, Share, LockFd))
        return Fail(errno), -1;
    // Emptied only once the share modes allow it, as Windows does not truncate a file it
    // refuses to open.
    if (Truncate && ::ftruncate(Fd.Get(), 0) != 0)
        return Fail(errno), -1;
    if (LockFd) {
        const std::lock_guard Guard(LockFdsMutex);
        LockFds[Fd.Get()] = LockFd.Release();
    }
    SetLastError(0);
    return Fd.Release();
}

std::string OpenFailure(const char* What, std::string_view FileName) {
    return std::string(What) + " \"" + std::string(FileName) + "\". " +
           SysErrorMessage(GetLastError());
}

} // namespace

bool FilesDetail::DeniedToWriters(const std::string& HostPath) {
    TFd Probe(::open(HostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return Probe && HeldByOthers(Probe.Get(), DenyWrite);
}

int FileOpen(std::string_view FileName, std::uint32_t Mode) {
    const std::uint32_t Access = Mode & 3;
    if (Access == 3)
        return Fail(EINVAL), -1;
    const int Flags = Access == fmOpenRead ? O_RDONLY : Access == fmOpenWrite ? O_WRONLY : O_RDWR;
    return OpenWithShare(FileName, Flags, Access != fmOpenWrite, Access != fmOpenRead,
                         Mode & 0xF0, false);
}

int FileCreate(std::string_view FileName, std::uint32_t Mode) {
    return OpenWithShare(FileName, O_RDWR | O_CREAT, true, true, Mode & 0xF0, true);
}

int FileCreateNew(std::string_view FileName, std::uint32_t Mode) {
    // O_EXCL fails on any name that exists, a link (dangling or not) among them.
    const int Handle = OpenWithShare(FileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, true, true, Mode & 0xF0, false);
    // A folder of that name is reported as FileCreate reports it.
    std::string Host;
    if (Handle < 0 && GetLastError() == 80 && TryHostPath(FileName, Host)) {
        struct stat St;
        if (::lstat(Host.c_str(), &St) == 0 && S_ISDIR(St.st_mode))
            Fail(EISDIR);
    }
    return Handle;
}

void FileClose(int Handle) {
    if (Handle < 0)
        return;
    {
        const std::lock_guard Guard(LockFdsMutex);
        if (const auto It = LockFds.find(Handle); It != LockFds.end()) {
            ::close(It->second);
            LockFds.erase(It);
        }
    }
    ::close(Handle);
}

// The turn's byte lies after the share-mode bytes: a share check (one byte each) never meets
// it, and a writer holding the turn stops no open. Beside it, the waiters' byte: each open
// waiting for the turn holds it shared, so a holder finds them with one query.
namespace {

struct flock ByteLock(short Type, LockByte Byte) {
    struct flock Lock {};
    Lock.l_type = Type;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = LockBase + Byte;
    Lock.l_len = 1;
    return Lock;
}

bool NoLocksHere(int Errno) { return Errno == ENOLCK || Errno == EINVAL || Errno == EOPNOTSUPP; }

// F_OFD_SETLKW, again after a signal; true also where the file system keeps no locks.
bool WaitForLock(int Handle, struct flock Lock) {
    for (;;) {
        if (::fcntl(Handle, F_OFD_SETLKW, &Lock) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (NoLocksHere(errno))
            return true; // no lock support on this file system: nothing to enforce
        return Fail(errno);
    }
}

void Unlock(int Handle, LockByte Byte) {
    struct flock Lock = ByteLock(F_UNLCK, Byte);
    ::fcntl(Handle, F_OFD_SETLK, &Lock);
}

} // namespace

TWritersTry FileTryLockWriters(int Handle) {
    struct flock Lock = ByteLock(F_WRLCK, WritersTurn);
    if (::fcntl(Handle, F_OFD_SETLK, &Lock) == 0)
        return TWritersTry::Taken;
    if (errno == EAGAIN || errno == EACCES)
        return TWritersTry::Busy;
    if (NoLocksHere(errno))
        return TWritersTry::Taken;
    Fail(errno);
    return TWritersTry::Failed;
}

bool FileLockWriters(int Handle) {
    const TWritersTry Try = FileTryLockWriters(Handle);
    if (Try != TWritersTry::Busy)
        return Try == TWritersTry::Taken;
    // Shared with the other waiters; it waits only while a holder lets the waiters go first.
    const bool Said = WaitForLock(Handle, ByteLock(F_RDLCK, WritersWaiting));
    const bool Taken = WaitForLock(Handle, ByteLock(F_WRLCK, WritersTurn));
    if (Said)
        Unlock(Handle, WritersWaiting);
    return Taken;
}

void FileUnlockWriters(int Handle) { Unlock(Handle, WritersTurn); }

bool FileWritersWaiting(int Handle) {
    struct flock Lock = ByteLock(F_WRLCK, WritersWaiting);
    return ::fcntl(Handle, F_OFD_GETLK, &Lock) == 0 && Lock.l_type != F_UNLCK;
}

void FileLetWaitersFirst(int Handle) {
    if (WaitForLock(Handle, ByteLock(F_WRLCK, WritersWaiting)))
        Unlock(Handle, WritersWaiting);
}

// --- TStream -------------------------------------------------------------------------------

std::int64_t TStream::Size() {
    const std::int64_t Here = Seek(0, soCurrent);
    const std::int64_t End = Seek(0, soEnd);
    Seek(Here, soBeginning);
    return End;
}

void TStream::ReadBuffer(void* Buffer, std::int32_t Count) {
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int32_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError("Stream write error");
}

void TStream::WriteBuffer(std::string_view Bytes) {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const auto Chunk = static_cast<std::int32_t>(std::min<std::size_t>(Bytes.size() - Done, 1 << 30));
        WriteBuffer(Bytes.data() + Done, Chunk);
        Done += static_cast<std::size_t>(Chunk);
    }
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    std::vector<char> Buffer(static_cast<std::size_t>(std::min<std::int64_t>(Count, 1 << 16)));
    std::int64_t Left = Count;
    while (Left > 0) {
        const auto Chunk = static_cast<std::int32_t>(std::min<std::int64_t>(Left, 1 << 16));
        Source.ReadBuffer(Buffer.data(), Chunk);
        WriteBuffer(Buffer.data(), Chunk);
        Left -= Chunk;
    }
    return Count;
}

// --- THandleStream -------------------------------------------------------------------------

std::int32_t THandleStream::Read(void* Buffer, std::int32_t Count) {
    std::int32_t Done = 0;
    auto* Bytes = static_cast<char*>(Buffer);
    while (Done < Count) {
        const ssize_t Got = ::read(FHandle, Bytes + Done, static_cast<std::size_t>(Count - Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0) {
            // A failed read is not the end of the file: callers tell them apart by the error.
            Fail(errno);
            break;
        }
        if (Got == 0)
            break;
        Done += static_cast<std::int32_t>(Got);
    }
    return Done;
}

std::int32_t THandleStream::Write(const void* Buffer, std::int32_t Count) {
    std::int32_t Done = 0;
    const auto* Bytes = static_cast<const char*>(Buffer);
    while (Done < Count) {
        const ssize_t Put = ::write(FHandle, Bytes + Done, static_cast<std::size_t>(Count - Done));
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put <= 0) {
            Fail(Put < 0 ? errno : ENOSPC);
            break;
        }
        Done += static_cast<std::int32_t>(Put);
    }
    return Done;
}

std::int32_t THandleStream::WriteAt(std::int64_t Offset, const void* Buffer, std::int32_t Count) {
    std::int32_t Done = 0;
    const auto* Bytes = static_cast<const char*>(Buffer);
    while (Done < Count) {
        const ssize_t Put = ::pwrite(FHandle, Bytes + Done, static_cast<std::size_t>(Count - Done),
                                     static_cast<off_t>(Offset + Done));
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put <= 0) {
            Fail(Put < 0 ? errno : ENOSPC);
            break;
        }
        Done += static_cast<std::int32_t>(Put);
    }
    return Done;
}

std::int32_t THandleStream::ReadAt(std::int64_t Offset, void* Buffer, std::int32_t Count) {
    std::int32_t Done = 0;
    auto* Bytes = static_cast<char*>(Buffer);
    while (Done < Count) {
        const ssize_t Got = ::pread(FHandle, Bytes + Done, static_cast<std::size_t>(Count - Done),
                                    static_cast<off_t>(Offset + Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            return Fail(errno), -1;
        if (Got == 0)
            break;
        Done += static_cast<std::int32_t>(Got);
    }
    return Done;
}

std::int64_t THandleStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t Result = ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
    return Result < 0 ? -1 : Result;
}

void THandleStream::SetSize(std::int64_t NewSize) {
    Seek(NewSize, soBeginning);
    if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
        throw EWriteError("Stream write error");
}

// --- TFileStream ---------------------------------------------------------------------------

static int OpenForStream(std::string_view FileName, std::uint32_t Mode) {
    if ((Mode & fmCreate) == fmCreate) {
        const int Fd = FileCreate(FileName, (Mode & 0xF0) ? (Mode & 0xF0) : std::uint32_t{fmShareExclusive});
        if (Fd < 0)
            throw EFCreateError(OpenFailure("Cannot create file", FileName), GetLastError());
        return Fd;
    }
    const int Fd = FileOpen(FileName, Mode);
    if (Fd < 0)
        throw EFOpenError(OpenFailure("Cannot open file", FileName), GetLastError());
    return Fd;
}

TFileStream::TFileStream(std::string_view FileName, std::uint32_t Mode)
    : THandleStream(OpenForStream(FileName, Mode)), FFileName(FileName) {}

TFileStream::~TFileStream() {
    FileClose(FHandle);
}

// --- TMemoryStream -------------------------------------------------------------------------

std::int32_t TMemoryStream::Read(void* Buffer, std::int32_t Count) {
    const auto Size = static_cast<std::int64_t>(FData.size());
    if (Count <= 0 || FPosition >= Size)
        return 0;
    const auto Got = static_cast<std::int32_t>(std::min<std::int64_t>(Count, Size - FPosition));
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<std::size_t>(Got));
    FPosition += Got;
    return Got;
}

std::int32_t TMemoryStream::Write(const void* Buffer, std::int32_t Count) {
    if (Count <= 0)
        return 0;
    const std::int64_t End = FPosition + Count;
    if (End > static_cast<std::int64_t>(FData.size()))
        FData.resize(static_cast<std::size_t>(End)); // a gap left by seeking reads as zeros
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
    FPosition = End;
    return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    const std::int64_t Base = Origin == soBeginning ? 0
                              : Origin == soCurrent ? FPosition
                                                    : static_cast<std::int64_t>(FData.size());
    if (Base + Offset < 0)
        return -1;
    FPosition = Base + Offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
    if (NewSize < 0)
        throw EWriteError("Stream write error");
    FData.resize(static_cast<std::size_t>(NewSize));
    FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
    Stream.SetPosition(0);
    const std::int64_t Count = Stream.Size();
    SetSize(Count);
    FPosition = 0;
    if (Count > 0)
        Stream.ReadBuffer(FData.data(), static_cast<std::int32_t>(Count));
}

void TMemoryStream::SaveToStream(TStream& Stream) const {
    Stream.WriteBuffer(std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()));
}

void TMemoryStream::LoadFromFile(std::string_view FileName) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(File);
}

void TMemoryStream::SaveToFile(std::string_view FileName) {
    SaveFileSafely(FileName,
                   std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()));
}
