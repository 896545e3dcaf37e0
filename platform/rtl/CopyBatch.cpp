// TCopyBatch: the atomic file of the save helper without its per-file flushes, the writeback
// started beside the copying, then syncfs.
#include "platform/rtl/CopyBatch.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave_p.h"
#include "platform/rtl/StaleTemporary.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/Worker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <system_error>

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

// The copies in place whose writing the disk is to start on: each one's descriptor, closed
// once asked, on a worker (Worker.h) started at the first copy, so a batch of nothing makes no
// thread.
class TCopyBatch::TWriteback {
public:
    TWriteback() : FWorker([this](TWorker::TLock& Lock) { return Step(Lock); }) {}
    ~TWriteback() {
        FWorker.Stop();
        for (const int Fd : FQueue) // handed over after the last step
            ::close(Fd);
    }

    // Takes Fd. A queue that is far behind (a disk slower than the copying) gets no more:
    // the descriptors it holds count against the process's limit.
    void Start(int Fd) {
        TWorker::TLock Lock = FWorker.Lock();
        if (FQueue.size() < MaxQueued) {
            FQueue.push_back(Fd);
            if (FWorker.Wake(Lock))
                return;
            FQueue.pop_back();
        }
        Lock.unlock();
        ::close(Fd);
    }

    // Returns once every descriptor taken has been handled.
    void Drain() {
        TWorker::TLock Lock = FWorker.Lock();
        FWorker.WaitUntil(Lock, [this] { return FQueue.empty(); });
    }

private:
    static constexpr std::size_t MaxQueued = 256;

    // The queue is empty only once its last descriptor is handled.
    TWorker::TWait Step(TWorker::TLock& Lock) {
        while (!FQueue.empty()) {
            const int Fd = FQueue.front();
            Lock.unlock();
            // A hint: Finish's flush makes the copies durable and reports its failures.
            ::sync_file_range(Fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(Fd);
            Lock.lock();
            FQueue.pop_front();
        }
        return TWorker::Forever;
    }

    std::deque<int> FQueue;
    TWorker FWorker;
};

TCopyBatch::TCopyBatch() = default;
TCopyBatch::~TCopyBatch() {
    HandOver();
}

// The copies in place go to the writeback a batch at a time, so that its thread wakes once
// for many small files rather than once for each.
void TCopyBatch::HandOver() {
    if (FReady.empty())
        return;
    if (!FWriteback)
        FWriteback = std::make_unique<TWriteback>();
    for (const int Fd : FReady)
        FWriteback->Start(Fd);
    FReady.clear();
    FReadyBytes = 0;
}

// The folder is listed once, when the first copy goes to it: a look at the listing then tells
// whether a target is there (and in which case) without a stat of its own. The listing goes
// stale when another program adds or removes a file there during the batch; the copy then
// finds out as it links the file in (a file made meanwhile is replaced after all, and a
// rename needs no file to replace). The same listing shows the temporaries that copies killed
// before their rename left there: those whose writers are gone are removed.
void TCopyBatch::ListFolder() {
    FListed = true;
    DIR* Dir = ::opendir(FHostFolder.c_str());
    if (!Dir) {
        FListed = false; // each name is looked up on its own then
        return;
    }
    std::vector<std::string> Temporaries;
    while (const dirent* Entry = ::readdir(Dir)) {
        if (TemporaryWriter(Entry->d_name) > 0) {
            Temporaries.emplace_back(Entry->d_name);
            continue;
        }
        FOnDisk.emplace(Entry->d_name);
        bool Lossless = true;
        const AnsiString Upper = AnsiUpperCase(Cp1252::FromUtf8(Entry->d_name, '?', &Lossless));
        if (!Lossless)
            continue;
        // Of two names that differ only in case, the first in byte order, as a single name's
        // lookup takes it.
        auto [It, New] = FNames.try_emplace(Upper, Entry->d_name);
        if (!New && std::string_view(Entry->d_name) < It->second)
            It->second = Entry->d_name;
    }
    for (const std::string& Name : Temporaries)
        if (!RemoveStaleTemporary(::dirfd(Dir), Name.c_str()))
            FOnDisk.insert(Name); // still there: a live writer's, or no temporary of ours
    ::closedir(Dir);
}

bool TCopyBatch::Resolve(std::string_view Target, std::string& Host, bool& Exists) {
    const AnsiString Folder = ExtractFilePath(Target);
    const AnsiString Name = ExtractFileName(Target);
    if (Name.empty() || Name.find_first_of("?*") != AnsiString::npos)
        return FilesDetail::FailWin(123);
    if (Folder != FFolder || FHostFolder.empty()) {
        std::string HostFolder;
        if (!TryHostPath(Folder.empty() ? AnsiString("./") : Folder, HostFolder))
            return false;
        if (HostFolder.back() != '/')
            HostFolder += '/';
        FFolder = Folder;
        FHostFolder = HostFolder;
        FNames.clear();
        FOnDisk.clear();
        struct stat St;
        if (::stat(FHostFolder.c_str(), &St) == 0) {
            const auto Id = static_cast<std::uint64_t>(St.st_dev);
            if (std::none_of(FDevices.begin(), FDevices.end(), [Id](const TDevice& D) { return D.Id == Id; }))
                FDevices.push_back({Id, FHostFolder});
        }
        ListFolder();
    }
    std::string HostName = Cp1252::ToUtf8(Name);
    if (FListed) {
        Exists = FOnDisk.count(HostName) != 0;
        if (!Exists)
            if (const auto It = FNames.find(AnsiUpperCase(Name)); It != FNames.end()) {
                HostName = It->second;
                Exists = true;
            }
    } else {
        struct stat St;
        Exists = ::lstat((FHostFolder + HostName).c_str(), &St) == 0;
    }
    Host = FHostFolder + HostName;
    if (FListed) {
        FNames.try_emplace(AnsiUpperCase(Name), HostName);
        FOnDisk.insert(HostName);
    }
    return true;
}

// The source as the OS names it: the folder is worked out once, the name tried as it is
// given; only a name that is not there so is looked up through its whole path (a name of
// another case). Opened without waiting: a FIFO would hold a plain open until a writer came
// (Copy then refuses it as no regular file); on a regular file the flag changes nothing.
bool TCopyBatch::OpenSource(std::string_view Source, int& Fd) {
    const AnsiString Folder = ExtractFilePath(Source);
    const AnsiString Name = ExtractFileName(Source);
    if (!Name.empty() && Name.find_first_of(std::string_view("?*\0", 3)) == AnsiString::npos) {
        if (Folder != FSourceFolder || FSourceHostFolder.empty()) {
            FSourceFolder = Folder;
            FSourceHostFolder.clear();
            if (std::string Host; TryHostPath(Folder.empty() ? AnsiString("./") : Folder, Host))
                FSourceHostFolder = Host.back() == '/' ? Host : Host + '/';
        }
        if (!FSourceHostFolder.empty()) {
            Fd = ::open((FSourceHostFolder + Cp1252::ToUtf8(Name)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0)
                return true;
            if (errno != ENOENT && errno != ENOTDIR)
                return Fail(errno);
        }
    }
    std::string From;
    if (!TryHostPath(Source, From))
        return false;
    Fd = ::open(From.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return Fd >= 0 || Fail(errno);
}

bool TCopyBatch::Copy(std::string_view Source, std::string_view Target) {
    std::string To;
    bool Exists = false;
    int Fd = -1;
    if (!OpenSource(Source, Fd))
        return false;
    TFd In(Fd);
    if (!Resolve(Target, To, Exists))
        return false;
    struct stat St;
    if (::fstat(In.Get(), &St) != 0)
        return Fail(errno);
    if (S_ISDIR(St.st_mode))
        return Fail(EISDIR);
    if (!S_ISREG(St.st_mode))
        return Fail(EACCES); // a FIFO or a device: its reads would wait, or never end
    // A new name is linked straight into place; an existing file is replaced by a rename.
    for (bool Replace : {Exists, true}) {
        FilesDetail::TAtomicFile Out;
        // The folder's listing found the stale temporaries; the save's own scan would list the
        // folder again for each file. A replacement's temporary gets a name before its rename,
        // and with it its writer's mark (TAtomicFile), so that a later run tells it from a dead
        // writer's should this process die then; a new name is linked straight in.
        if (!Out.Open(To, false, !Replace))
            return Fail(errno);
        if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Write))
            return Fail(Fault);
        // A second attempt reads the source again from its start.
        if ((Replace != Exists && ::lseek(In.Get(), 0, SEEK_SET) != 0) || !CopyContent(In.Get(), Out.Fd()))
            return Fail(errno);
        int Written = -1;
        if (Out.Commit({.NoReplace = !Replace, .Like = &St, .Sync = false, .KeepFd = &Written})) {
            FReady.push_back(Written);
            FReadyBytes += static_cast<std::uint64_t>(St.st_size);
            if (FReady.size() >= BatchFiles || FReadyBytes >= BatchBytes)
                HandOver();
            SetLastError(0);
            return true;
        }
        if (Replace || errno != EEXIST)
            return Fail(errno);
        // Made by someone else since it was looked up: replaced after all.
    }
    return Fail(EEXIST);
}

bool TCopyBatch::Finish() {
    HandOver();
    if (FWriteback)
        FWriteback->Drain();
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
