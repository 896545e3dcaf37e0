// File and folder routines on the path policy.
#include "platform/rtl/FileSystem.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/LocalTime.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RegularFile.h"
#include "platform/rtl/SafeSave_p.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <vector>

using FilesDetail::Fail;
using FilesDetail::TFd;

namespace {

bool Host(std::string_view Name, std::string& Out) {
    return TryHostPath(Name, Out);
}

// Clears the last error and returns true, so each success path reads "? Done() : Fail(errno)".
bool Done() {
    SetLastError(0);
    return true;
}

// Copies in 64 KiB chunks until read returns 0, retrying a read cut by a signal; before each write
// the injected-fault hook of the Write step is asked, and a fault becomes errno, so the caller's
// Fail(errno) reports it.
bool CopyContent(int From, int To) {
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

bool FileExists(std::string_view FileName) {
    std::string Path;
    if (!Host(FileName, Path))
        return false;
    struct stat St;
    // stat follows links: an existing target counts only when it is not a folder.
    if (::stat(Path.c_str(), &St) == 0)
        return !S_ISDIR(St.st_mode);
    // A link whose target is missing still counts as a file.
    return ::lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

bool DirectoryExists(std::string_view Directory) {
    std::string Path;
    struct stat St;
    return Host(Directory, Path) && ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool CreateDir(std::string_view Dir) {
    std::string Path;
    if (!Host(Dir, Path))
        return false;
    return ::mkdir(Path.c_str(), 0777) == 0 ? Done() : Fail(errno);
}

bool ForceDirectories(std::string_view Dir) {
    // An empty name raises error 3 instead of returning false.
    if (Dir.empty())
        throw EInOutError("Unable to create directory", 3);
    const AnsiString Name = ExcludeTrailingPathDelimiter(Dir);
    // Nothing left after the delimiter is cut means Dir was the root alone.
    if (Name.empty())
        return DirectoryExists(Dir); // the root
    if (DirectoryExists(Name))
        return Done();
    // The root and a bare drive always exist, so the climb stops there.
    const AnsiString Parent = ExtractFileDir(Name);
    // Parents are created first, top-down through the recursion; Parent != Name stops it where
    // ExtractFileDir cannot climb further.
    if (!Parent.empty() && Parent != Name && !DirectoryExists(Parent) && !ForceDirectories(Parent))
        return false;
    // When another process made the folder meanwhile, mkdir fails but the folder is there, which
    // counts as success.
    return CreateDir(Name) || DirectoryExists(Name);
}

bool RemoveDir(std::string_view Dir) {
    std::string Path;
    if (!Host(Dir, Path))
        return false;
    return ::rmdir(Path.c_str()) == 0 ? Done() : Fail(errno);
}

bool DeleteFile(std::string_view FileName) {
    std::string Path;
    if (!Host(FileName, Path))
        return false;
    // unlink removes a link itself and refuses folders; remove() would take empty folders.
    return ::unlink(Path.c_str()) == 0 ? Done() : Fail(errno);
}

bool RenameFile(std::string_view OldName, std::string_view NewName) {
    std::string From, To;
    if (!Host(OldName, From) || !Host(NewName, To))
        return false;
    // RENAME_NOREPLACE refuses an existing target in the same call.
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return Done();
    // EINVAL or ENOSYS mean the flag is not supported here; other errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(errno);
    struct stat St;
    // lstat is used, so a dangling link also counts as an existing target.
    if (::lstat(To.c_str(), &St) == 0)
        return Fail(EEXIST);
    return ::rename(From.c_str(), To.c_str()) == 0 ? Done() : Fail(errno);
}

bool RenameFileReplacing(std::string_view OldName, std::string_view NewName) {
    std::string From, To;
    if (!Host(OldName, From) || !Host(NewName, To))
        return false;
    // Opened only to be flushed, never waited on: a FIFO's open would wait for its writer.
    TFd File(::open(From.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat St;
    if (!File || ::fstat(File.Get(), &St) != 0)
        return Fail(errno);
    if (S_ISDIR(St.st_mode))
        return Fail(EISDIR);
    // The data is flushed before the rename, so the new name never stands for content still in
    // memory; a folder was refused just before with EISDIR.
    if (::fsync(File.Get()) != 0)
        return Fail(errno);
    if (::rename(From.c_str(), To.c_str()) != 0)
        return Fail(errno);
    const std::size_t Slash = To.rfind('/');
    // The target's folder: "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
    const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : To.substr(0, Slash);
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new name is in place; a folder that cannot be flushed may lose it in a crash.
    if (!Dir || ::fsync(Dir.Get()) != 0)
        return Fail(errno);
    return Done();
}

bool CopyFile(std::string_view Source, std::string_view Target, bool FailIfExists) {
    std::string To;
    if (!Host(Target, To))
        return false;
    // Only a regular file is copied: the open of a FIFO or a device, or its reads, would wait
    // for a writer (for ever on a FIFO nobody writes); it fails at once instead (error 5).
    TFd In(FileOpenRegular(Source, true));
    if (!In)
        return false;
    struct stat St;
    // The source's status goes to Commit as Like.
    if (::fstat(In.Get(), &St) != 0)
        return Fail(errno);
    // Checked early, and NoReplace is passed to Commit as well.
    if (FailIfExists && ::access(To.c_str(), F_OK) == 0)
        return Fail(EEXIST);
    FilesDetail::TAtomicFile Out;
    // Open, the copy and Commit run in that order; any failure reports errno through Fail.
    if (!Out.Open(To) || !CopyContent(In.Get(), Out.Fd()))
        return Fail(errno);
    return Out.Commit({.NoReplace = FailIfExists, .Like = &St}) ? Done() : Fail(errno);
}

std::int32_t DateTimeToFileDate(TDateTime DateTime) {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    DecodeDate(DateTime, Year, Month, Day);
    DecodeTime(DateTime, Hour, Min, Sec, MSec);
    // DecodeDate's 0 for an unusable value also lands here. 2024-03-15 10:30:45 packs as date (44
    // << 9) | (3 << 5) | 15 = 22639 and time (10 << 11) | (30 << 5) | 22 = 21462; the odd second
    // is lost.
    if (Year < 1980 || Year > 2107)
        return 0;
    const auto Date = static_cast<std::uint32_t>(((Year - 1980) << 9) | (Month << 5) | Day);
    const auto Time = static_cast<std::uint32_t>((Hour << 11) | (Min << 5) | (Sec / 2));
    return static_cast<std::int32_t>((Date << 16) | Time);
}

TDateTime FileDateToDateTime(std::int32_t FileDate) {
    const auto Packed = static_cast<std::uint32_t>(FileDate);
    const int Year = static_cast<int>((Packed >> 25) & 0x7F) + 1980;
    const int Month = static_cast<int>((Packed >> 21) & 0xF);
    const int Day = static_cast<int>((Packed >> 16) & 0x1F);
    const int Hour = static_cast<int>((Packed >> 11) & 0x1F);
    const int Min = static_cast<int>((Packed >> 5) & 0x3F);
    const int Sec = static_cast<int>(Packed & 0x1F) * 2;
    TDateTime Date = 0, Time = 0;
    // Invalid fields raise: FileDate 0 unpacks to 1980, month 0, day 0.
    if (!TryEncodeDate(Year, Month, Day, Date) || !TryEncodeTime(Hour, Min, Sec, 0, Time))
        throw EConvertError("Invalid date/time: " + std::to_string(FileDate));
    return Date + Time;
}

// The local date and time of a moment, as Windows shows file times.
static TDateTime LocalDateTime(std::time_t Seconds) {
    std::tm Local{};
    LocalTimeOf(Seconds, Local);
    // tm_year counts from 1900 and tm_mon from 0; only whole seconds are kept, with no
    // milliseconds.
    return EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) +
           EncodeTime(Local.tm_hour, Local.tm_min, Local.tm_sec, 0);
}

static bool ModificationTime(std::string_view FileName, std::time_t& Seconds) {
    std::string Path;
    struct stat St;
    if (!Host(FileName, Path))
        return false;
    // A folder counts as a failure; when errno is 0, ENOENT is reported.
    if (::stat(Path.c_str(), &St) != 0 || S_ISDIR(St.st_mode))
        return Fail(errno ? errno : ENOENT);
    Seconds = St.st_mtim.tv_sec;
    return true;
}

std::int32_t FileAge(std::string_view FileName) {
    std::time_t Seconds = 0;
    if (!ModificationTime(FileName, Seconds))
        return -1;
    return DateTimeToFileDate(LocalDateTime(Seconds));
}

bool FileAge(std::string_view FileName, TDateTime& FileDateTime) {
    std::time_t Seconds = 0;
    if (!ModificationTime(FileName, Seconds))
        return false;
    FileDateTime = LocalDateTime(Seconds);
    return true;
}

// A run of writes asks many times within one second: the date of a second is worked out once.
std::int32_t FileDateNow() {
    // A per-thread cache, so no lock is needed; Second -1 makes the first call compute.
    thread_local std::time_t Second = -1;
    thread_local std::int32_t Date = 0;
    const std::time_t Seconds = std::time(nullptr);
    if (Seconds != Second) {
        Date = DateTimeToFileDate(LocalDateTime(Seconds));
        Second = Seconds;
    }
    return Date;
}

std::int32_t FileSetDate(std::string_view FileName, std::int32_t Age) {
    std::string Path;
    // Errors come back as Windows-style numbers, never as exceptions.
    if (!Host(FileName, Path))
        return 123;
    TDateTime When = 0;
    try {
        // An unpackable Age becomes an error number instead of EConvertError.
        When = FileDateToDateTime(Age);
    } catch (const EConvertError&) {
        return 87;
    }
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    DecodeDate(When, Year, Month, Day);
    DecodeTime(When, Hour, Min, Sec, MSec);
    std::tm Local{};
    Local.tm_year = Year - 1900;
    Local.tm_mon = Month - 1;
    Local.tm_mday = Day;
    Local.tm_hour = Hour;
    Local.tm_min = Min;
    Local.tm_sec = Sec;
    Local.tm_isdst = -1; // the local rule of that day decides
    // The access time becomes now; the modification time becomes the local moment, in whole
    // seconds.
    const struct timespec Times[2] = {{0, UTIME_NOW}, {SecondsOfLocalTime(Local), 0}};
    if (::utimensat(AT_FDCWD, Path.c_str(), Times, 0) != 0) {
        Fail(errno);
        // The result is what GetLastError holds after Fail.
        return static_cast<std::int32_t>(GetLastError());
    }
    return 0;
}

std::int64_t DiskFree(std::string_view Path) {
    std::string Folder;
    if (!Host(Path.empty() ? std::string_view(".") : Path, Folder))
        return -1;
    for (;;) {
        struct statvfs Vfs;
        // f_bavail counts the blocks an unprivileged user may still take, times the fragment size.
        if (::statvfs(Folder.c_str(), &Vfs) == 0)
            return static_cast<std::int64_t>(Vfs.f_bavail) * static_cast<std::int64_t>(Vfs.f_frsize);
        // A missing name climbs to its nearest existing folder: "/data/new/x" tries "/data/new",
        // then "/data".
        const std::size_t Slash = Folder.find_last_of('/');
        // Errors other than a missing name or a non-folder component stop the climb.
        if (errno != ENOENT && errno != ENOTDIR)
            return Fail(errno), -1;
        if (Folder == ".")
            return -1;
        // A relative name without a slash is tried as "."; "/a" becomes "/", and "/" itself
        // becomes empty and ends the climb with -1.
        if (Slash == std::string::npos)
            Folder.assign(1, '.');
        else if (Slash == 0)
            Folder = Folder == "/" ? std::string() : "/";
        else
            Folder.resize(Slash);
        if (Folder.empty())
            return -1;
    }
}
