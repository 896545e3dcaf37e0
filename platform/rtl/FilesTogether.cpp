// Files saved together: a document of several files replaced as one, and a save of them that a
// kill cut off finished (or dropped) by the next open or save.
//
// What the next open reads to decide what to rename and delete is the record a writer left,
// and the folder may have been copied, moved, restored or crafted since. So the record is
// trusted for nothing: it is read only as a regular file of bounded size, opened without
// following a link or waiting on a FIFO; it names files by their names in its own folder
// alone, only the document's files as targets and only the save's own temporaries of them as
// new and old contents; and it is followed only while those files are the ones its writer left
// (their identities). Whether its writer still runs is told by the lock the writer holds on
// the record, never by a process number.
#include "platform/rtl/SafeSave.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using FilesDetail::TFd;

// The save's own names: each new content waits under "<temporary>.new", each old file keeps a
// second name "<temporary>.old", and a record being put in place is "<temporary>.rec" (the
// temporary named after the file, as a single file's save names it, FilesDetail::TemporaryName).
constexpr std::string_view NewSuffix = ".new";
constexpr std::string_view OldSuffix = ".old";
constexpr std::string_view RecordSuffix = ".rec";
constexpr std::string_view Magic = "zent files together 1";
// More files than any document has; a record that claims more is not one.
constexpr std::size_t MaxFiles = 16;

std::string BaseOf(const std::string& Path) { return Path.substr(Path.rfind('/') + 1); }
// The part of a file's name its temporaries carry (their names stay within NAME_MAX).
std::string StemOf(const std::string& Base) { return Base.substr(0, 100); }
std::string RecordNameOf(const std::string& FirstBase) { return "." + StemOf(FirstBase) + ".pair"; }

bool Failed(TSaveFailure* Failure, const AnsiString& FileName, int Error) {
    if (Failure) {
        Failure->FileName = FileName;
        Failure->Error = Error ? Error : EIO;
        Failure->WinError = FilesDetail::WinErrorFromErrno(Failure->Error);
    }
    return false;
}

// A 64-bit hash of a file's bytes, taken in blocks of a fixed size so that the bytes in memory
// and the file read back by blocks give the same value.
constexpr std::size_t HashBlock = 1 << 16;

class THash {
public:
    void Add(const char* Data, std::size_t Count) {
        std::size_t I = 0;
        for (; I + 8 <= Count; I += 8) {
            std::uint64_t Word;
            std::memcpy(&Word, Data + I, 8);
            Mix(Word);
        }
        std::uint64_t Tail = Count - I;
        for (std::size_t J = 0; I + J < Count; ++J)
            Tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(Data[I + J])) << (8 * (J + 1));
        Mix(Tail);
    }
    std::uint64_t Value() const {
        std::uint64_t H = FState;
        H ^= H >> 33;
        H *= 0xFF51AFD7ED558CCDull;
        H ^= H >> 33;
        return H;
    }

private:
    void Mix(std::uint64_t Word) {
        FState ^= Word * 0x9E3779B97F4A7C15ull;
        FState = ((FState << 31) | (FState >> 33)) * 0xC2B2AE3D27D4EB4Full;
    }
    std::uint64_t FState = 0x27D4EB2F165667C5ull;
};

std::uint64_t HashOfBytes(std::string_view Bytes) {
    THash H;
    for (std::size_t At = 0; At < Bytes.size() || At == 0; At += HashBlock) {
        H.Add(Bytes.data() + At, std::min(HashBlock, Bytes.size() - At));
        if (Bytes.empty())
            break;
    }
    return H.Value();
}

// A name of the folder, opened for reading only, without following a link or waiting on a
// FIFO; nothing when it is not a regular file.
TFd OpenRegular(int Dir, const std::string& Name, int Mode = O_RDONLY) {
    TFd Fd(::openat(Dir, Name.c_str(), Mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat St;
    if (Fd && (::fstat(Fd.Get(), &St) != 0 || !S_ISREG(St.st_mode))) {
        Fd = TFd();
        errno = EINVAL;
    }
    return Fd;
}

std::optional<std::uint64_t> HashOfFile(int Dir, const std::string& Name) {
    const TFd Fd = OpenRegular(Dir, Name);
    if (!Fd)
        return std::nullopt;
    THash H;
    const std::unique_ptr<char[]> Block(new char[HashBlock]);
    bool Any = false;
    for (off_t At = 0;; At += static_cast<off_t>(HashBlock)) {
        std::size_t Got = 0;
        while (Got < HashBlock) {
            const ssize_t N = ::pread(Fd.Get(), Block.get() + Got, HashBlock - Got, At + static_cast<off_t>(Got));
            if (N < 0 && errno == EINTR)
                continue;
            if (N < 0)
                return std::nullopt;
            if (N == 0)
                break;
            Got += static_cast<std::size_t>(N);
        }
        if (Got == 0 && Any)
            break;
        H.Add(Block.get(), Got);
        Any = true;
        if (Got < HashBlock)
            break;
    }
    return H.Value();
}

std::optional<struct stat> StatOf(int Dir, const std::string& Name) {
    struct stat St;
    if (::fstatat(Dir, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return St;
}

bool Exists(int Dir, const std::string& Name) { return StatOf(Dir, Name).has_value(); }

// What tells a file its writer left from any other: device, inode, size and time, which a copy
// or a restore changes; then the bytes (a copied folder holds the same bytes under other
// inodes). Only a new content has its hash: an old file's bytes are never read by a save, and
// are compared with its second name's instead.
struct TIdentity {
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0, ModifiedNs = 0;
    std::uint64_t Hash = 0;
};

TIdentity IdentityOf(const struct stat& St) {
    return {static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino),
            static_cast<std::int64_t>(St.st_size),
            static_cast<std::int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec, 0};
}

bool SameFile(const TIdentity& Id, const struct stat& St) {
    const TIdentity Now = IdentityOf(St);
    return Now.Device == Id.Device && Now.Inode == Id.Inode && Now.Size == Id.Size && Now.ModifiedNs == Id.ModifiedNs;
}

// One file of the save, by its name in the record's folder.
struct TStep {
    std::string Target, New, Old; // Old empty: the target did not exist
    TIdentity NewId, OldId;
};

// "." + the stem of Base + "." + three numbers joined by "-" + Suffix: a temporary of this
// save's own pattern for that file, and nothing else.
bool IsTemporaryOf(std::string_view Name, const std::string& Base, std::string_view Suffix) {
    const std::string Prefix = "." + StemOf(Base) + ".";
    if (!Name.starts_with(Prefix) || !Name.ends_with(Suffix) || Name.size() <= Prefix.size() + Suffix.size())
        return false;
    std::string_view Rest = Name.substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
    for (int Part = 0; Part < 3; ++Part) {
        const std::size_t End = Part < 2 ? Rest.find('-') : Rest.size();
        if (End == std::string_view::npos || End == 0 || End > 10 ||
            !std::all_of(Rest.begin(), Rest.begin() + static_cast<std::ptrdiff_t>(End),
                         [](char C) { return C >= '0' && C <= '9'; }))
            return false;
        Rest = Part < 2 ? Rest.substr(End + 1) : std::string_view();
    }
    return true;
}

// The document: its files' names in their one folder, opened so that every name the record
// gives is taken relative to it (a folder moved or copied since is the one whose files change).
struct TDocument {
    std::string Folder;
    std::vector<std::string> Bases; // the files' names in the folder, the first file first
    bool OneFolder = true;          // else no record can name the files
    TFd Dir;

    std::string Record() const { return RecordNameOf(Bases.front()); }
    std::string Path(const std::string& Name) const { return Folder + "/" + Name; }
    bool IsOwnFile(std::string_view Name) const {
        return std::find(Bases.begin(), Bases.end(), Name) != Bases.end();
    }
};

// False for a name that cannot be a file.
bool Resolve(std::span<const AnsiString> Names, TDocument& Doc, std::vector<std::string>* Hosts = nullptr) {
    for (const AnsiString& N : Names) {
        std::string Host;
        if (!TryHostPath(N, Host))
            return false;
        const std::string Target = FilesDetail::FollowLinks(Host);
        const std::string Folder = FilesDetail::FolderOf(Target);
        if (Doc.Bases.empty())
            Doc.Folder = Folder;
        else if (Folder != Doc.Folder)
            Doc.OneFolder = false;
        const std::string Base = BaseOf(Target);
        if (Base.empty() || Base.find('\n') != std::string::npos ||
            std::find(Doc.Bases.begin(), Doc.Bases.end(), Base) != Doc.Bases.end())
            Doc.OneFolder = false;
        Doc.Bases.push_back(Base);
        if (Hosts)
            Hosts->push_back(Target);
    }
    if (Doc.Bases.empty() || Doc.Bases.size() > MaxFiles)
        Doc.OneFolder = false;
    return !Doc.Bases.empty();
}

// The record: the magic line, the number of files, then per file its name, the name its new
// content waits under, its old file's second name (empty: none), the new content's identity
// ("device inode size time hash") and the old file's ("device inode size time", empty: none).
std::string IdentityText(const TIdentity& Id, bool WithHash) {
    std::string T = std::to_string(Id.Device) + " " + std::to_string(Id.Inode) + " " + std::to_string(Id.Size) +
                    " " + std::to_string(Id.ModifiedNs);
    return WithHash ? T + " " + std::to_string(Id.Hash) : T;
}

std::string RecordText(const std::vector<TStep>& Steps) {
    std::string Text = std::string(Magic) + "\n" + std::to_string(Steps.size()) + "\n";
    for (const TStep& S : Steps)
        Text += S.Target + "\n" + S.New + "\n" + S.Old + "\n" + IdentityText(S.NewId, true) + "\n" +
                (S.Old.empty() ? std::string() : IdentityText(S.OldId, false)) + "\n";
    return Text + "end\n";
}

// The most a record of Files files can hold: its fixed lines, three names and two identities
// each (numbers of at most 20 digits).
std::size_t RecordBound(std::size_t Files) {
    return Magic.size() + 32 + std::min(Files, MaxFiles) * (3 * (NAME_MAX + 1) + 2 * (5 * 21 + 1));
}

template <typename T>
bool ReadNumber(std::string_view& Line, T& Value) {
    const std::size_t End = std::min(Line.find(' '), Line.size());
    const auto [Ptr, Ec] = std::from_chars(Line.data(), Line.data() + End, Value);
    if (Ec != std::errc() || Ptr != Line.data() + End || End == 0 || Line[0] == '-' || Line[0] == '+')
        return false;
    Line = End < Line.size() ? Line.substr(End + 1) : std::string_view();
    return true;
}

bool ParseIdentity(std::string_view Line, TIdentity& Id, bool WithHash) {
    if (!ReadNumber(Line, Id.Device) || !ReadNumber(Line, Id.Inode) || !ReadNumber(Line, Id.Size) ||
        !ReadNumber(Line, Id.ModifiedNs))
        return false;
    if (WithHash && !ReadNumber(Line, Id.Hash))
        return false;
    return Line.empty();
}

// The steps of a whole record of this document's files; false for anything else: a record cut
// short, of another format, naming a path, a file not of the document, a name not of the
// save's own pattern, or a file twice.
bool ParseRecord(std::string_view Text, const TDocument& Doc, std::vector<TStep>& Steps) {
    std::vector<std::string_view> Lines;
    std::size_t At = 0;
    for (std::size_t End; (End = Text.find('\n', At)) != std::string_view::npos; At = End + 1)
        Lines.push_back(Text.substr(At, End - At));
    if (At != Text.size() || Lines.size() < 3 || Lines.front() != Magic || Lines.back() != "end")
        return false;
    std::size_t Count = 0;
    std::string_view CountLine = Lines[1];
    if (!ReadNumber(CountLine, Count) || !CountLine.empty() || Count == 0 || Count > Doc.Bases.size() ||
        Lines.size() != 3 + 5 * Count)
        return false;
    for (std::size_t I = 0; I < Count; ++I) {
        const std::string_view* L = &Lines[2 + 5 * I];
        TStep S{std::string(L[0]), std::string(L[1]), std::string(L[2]), {}, {}};
        if (!Doc.IsOwnFile(S.Target) || !IsTemporaryOf(S.New, S.Target, NewSuffix) ||
            (!S.Old.empty() && !IsTemporaryOf(S.Old, S.Target, OldSuffix)) || !ParseIdentity(L[3], S.NewId, true) ||
            (S.Old.empty() ? !L[4].empty() : !ParseIdentity(L[4], S.OldId, false)))
            return false;
        for (const TStep& Earlier : Steps)
            if (Earlier.Target == S.Target)
                return false;
        Steps.push_back(std::move(S));
    }
    return true;
}

// The record's text, read from an open record up to what a record of the document can hold;
// false for one larger than that (without reading it) or one that cannot be read.
bool ReadRecord(int Fd, std::size_t Bound, std::string& Text) {
    struct stat St;
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || St.st_size > static_cast<off_t>(Bound))
        return false;
    Text.resize(Bound + 1);
    std::size_t Got = 0;
    while (Got < Text.size()) {
        const ssize_t N = ::pread(Fd, Text.data() + Got, Text.size() - Got, static_cast<off_t>(Got));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return false;
        if (N == 0)
            break;
        Got += static_cast<std::size_t>(N);
    }
    Text.resize(Got);
    return Got <= Bound;
}

// Is the file at Name the new content the record names?
bool IsNew(int Dir, const std::string& Name, const TIdentity& Id) {
    const auto St = StatOf(Dir, Name);
    if (!St || !S_ISREG(St->st_mode) || St->st_size != Id.Size)
        return false;
    if (SameFile(Id, *St))
        return true;
    const auto Hash = HashOfFile(Dir, Name);
    return Hash && *Hash == Id.Hash;
}

// Is the target still the old file the record names (or, when there was none, still absent)?
// A copied folder holds it under another inode: then it is the bytes of the old file's second
// name, itself as large as the old file was.
bool IsOld(int Dir, const TStep& S) {
    const auto Target = StatOf(Dir, S.Target);
    if (S.Old.empty())
        return !Target && errno == ENOENT;
    if (!Target || !S_ISREG(Target->st_mode) || Target->st_size != S.OldId.Size)
        return false;
    if (SameFile(S.OldId, *Target))
        return true;
    const auto Old = StatOf(Dir, S.Old);
    if (!Old || !S_ISREG(Old->st_mode) || Old->st_size != S.OldId.Size)
        return false;
    const auto A = HashOfFile(Dir, S.Target), B = HashOfFile(Dir, S.Old);
    return A && B && *A == *B;
}

enum class TState { Waiting, Done, Stale };

TState StateOf(int Dir, const TStep& S) {
    if (IsNew(Dir, S.New, S.NewId))
        return IsOld(Dir, S) ? TState::Waiting : TState::Stale;
    if (!Exists(Dir, S.New) && IsNew(Dir, S.Target, S.NewId))
        return TState::Done;
    return TState::Stale;
}

// The steps' states; false when any is stale (the files are no longer those the writer left).
bool StatesOf(int Dir, const std::vector<TStep>& Steps, std::vector<TState>& States) {
    for (const TStep& S : Steps) {
        States.push_back(StateOf(Dir, S));
        if (States.back() == TState::Stale)
            return false;
    }
    return true;
}

// The record open at Fd, read and checked: the steps of a save that can be finished, or none.
std::vector<TStep> FollowableSteps(const TDocument& Doc, int Fd, std::vector<TState>& States) {
    std::string Text;
    std::vector<TStep> Steps;
    if (!ReadRecord(Fd, RecordBound(Doc.Bases.size()), Text) || !ParseRecord(Text, Doc, Steps) ||
        !StatesOf(Doc.Dir.Get(), Steps, States))
        return {};
    return Steps;
}

// Whatever of the save's own temporaries of the document's files is in the folder, removed:
// called only by whoever holds the document, so no writer that still runs owns them. A record
// being put in place by another writer is locked, and left to it.
void RemoveLeftovers(const TDocument& Doc) {
    const int Copy = ::dup(Doc.Dir.Get());
    if (Copy < 0)
        return;
    DIR* const Listing = ::fdopendir(Copy);
    if (!Listing) {
        ::close(Copy);
        return;
    }
    ::rewinddir(Listing);
    std::vector<std::string> Names;
    while (const dirent* Entry = ::readdir(Listing)) {
        const std::string_view Name = Entry->d_name;
        for (const std::string& Base : Doc.Bases)
            if (IsTemporaryOf(Name, Base, NewSuffix) || IsTemporaryOf(Name, Base, OldSuffix) ||
                (Base == Doc.Bases.front() && IsTemporaryOf(Name, Base, RecordSuffix))) {
                Names.emplace_back(Name);
                break;
            }
    }
    ::closedir(Listing);
    for (const std::string& Name : Names) {
        const auto St = StatOf(Doc.Dir.Get(), Name);
        if (!St || !S_ISREG(St->st_mode))
            continue;
        if (Name.ends_with(RecordSuffix)) {
            const TFd Fd = OpenRegular(Doc.Dir.Get(), Name);
            if (!Fd || ::flock(Fd.Get(), LOCK_EX | LOCK_NB) != 0)
                continue;
        }
        ::unlinkat(Doc.Dir.Get(), Name.c_str(), 0);
    }
}

// The recorded replacement finished: each new content still waiting goes into place, then the
// old files' second names go. 0 or the errno of the rename that failed.
int FinishSteps(const TDocument& Doc, const std::vector<TStep>& Steps, const std::vector<TState>& States) {
    const int Dir = Doc.Dir.Get();
    for (std::size_t I = 0; I < Steps.size(); ++I)
        if (States[I] == TState::Waiting && ::renameat(Dir, Steps[I].New.c_str(), Dir, Steps[I].Target.c_str()) != 0)
            return errno;
    return ::fsync(Dir) == 0 ? 0 : errno;
}

// The document held: a record of one's own at the record's name, locked for as long as this
// lives. Destroyed, it removes that record (when the name still gives it) and the lock goes.
class TDocumentLock {
public:
    explicit TDocumentLock(const TDocument& Doc) : FDoc(Doc) {}
    ~TDocumentLock() { Let(); }
    TDocumentLock(const TDocumentLock&) = delete;
    TDocumentLock& operator=(const TDocumentLock&) = delete;

    // 0 once the document is held, EBUSY while a writer that runs holds it, or the errno of
    // what failed (EISDIR: a folder that is not empty has the record's name). A save its
    // earlier writer left is finished or dropped on the way, with that writer's leftovers.
    int Take();
    int Fd() const { return FFd.Get(); }
    void Let();

private:
    int TakeOver(); // what has the record's name: 0 once it is gone, else why not
    bool StillOurs() const;

    const TDocument& FDoc;
    TFd FFd;
    std::string FTemporary; // the own record before it has the record's name
    bool FHeld = false;
};

int TDocumentLock::Take() {
    const int Dir = FDoc.Dir.Get();
    FTemporary = BaseOf(FilesDetail::TemporaryName(".", StemOf(FDoc.Bases.front()), RecordSuffix));
    // Readable by whoever may read the document: another user who opens it reads the record.
    FFd = TFd(::openat(Dir, FTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!FFd)
        return errno;
    if (::flock(FFd.Get(), LOCK_EX | LOCK_NB) != 0) {
        const int Error = errno;
        Let();
        return Error;
    }
    const std::string Record = FDoc.Record();
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        if (::renameat2(Dir, FTemporary.c_str(), Dir, Record.c_str(), RENAME_NOREPLACE) == 0 ||
            ((errno == EINVAL || errno == ENOSYS) && ::linkat(Dir, FTemporary.c_str(), Dir, Record.c_str(), 0) == 0 &&
             ::unlinkat(Dir, FTemporary.c_str(), 0) == 0)) {
            FTemporary.clear();
            FHeld = true;
            return 0;
        }
        if (errno != EEXIST) {
            const int Error = errno;
            Let();
            return Error;
        }
        if (const int Error = TakeOver()) {
            Let();
            return Error;
        }
    }
    Let();
    return EBUSY;
}

int TDocumentLock::TakeOver() {
    const int Dir = FDoc.Dir.Get();
    const std::string Record = FDoc.Record();
    const auto St = StatOf(Dir, Record);
    if (!St)
        return errno == ENOENT ? 0 : errno;
    // Not a record of this suite (a link, a FIFO, a folder of that name): nothing it points to
    // is touched, only the name is freed. A folder with something in it is left as it is.
    if (S_ISDIR(St->st_mode))
        return ::unlinkat(Dir, Record.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT ? 0
               : errno == ENOTEMPTY || errno == EEXIST                             ? EISDIR
                                                                                   : errno;
    if (!S_ISREG(St->st_mode))
        return ::unlinkat(Dir, Record.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    TFd Old = OpenRegular(Dir, Record);
    if (!Old)
        return errno == ENOENT || errno == EINVAL ? 0 : errno;
    if (::flock(Old.Get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
    // Held now; but the name may have been given to another writer's record meanwhile.
    struct stat Held;
    const auto Now = StatOf(Dir, Record);
    if (::fstat(Old.Get(), &Held) != 0 || !Now || Now->st_ino != Held.st_ino || Now->st_dev != Held.st_dev)
        return 0;
    std::vector<TState> States;
    const std::vector<TStep> Steps = FollowableSteps(FDoc, Old.Get(), States);
    if (!Steps.empty())
        if (const int Error = FinishSteps(FDoc, Steps, States))
            return Error;
    RemoveLeftovers(FDoc);
    if (::unlinkat(Dir, Record.c_str(), 0) != 0 && errno != ENOENT)
        return errno;
    return ::fsync(Dir) == 0 ? 0 : errno;
}

bool TDocumentLock::StillOurs() const {
    struct stat Own;
    const auto Now = StatOf(FDoc.Dir.Get(), FDoc.Record());
    return FFd && ::fstat(FFd.Get(), &Own) == 0 && Now && Now->st_ino == Own.st_ino && Now->st_dev == Own.st_dev;
}

void TDocumentLock::Let() {
    const int Error = errno;
    if (!FTemporary.empty())
        ::unlinkat(FDoc.Dir.Get(), FTemporary.c_str(), 0);
    FTemporary.clear();
    if (FHeld && StillOurs())
        ::unlinkat(FDoc.Dir.Get(), FDoc.Record().c_str(), 0);
    FHeld = false;
    FFd = TFd();
    errno = Error;
}

// The record written into the held one and flushed: from here on the save is whole on disk.
bool WriteRecord(int Fd, const std::string& Text) {
    if (::ftruncate(Fd, 0) != 0)
        return false;
    for (std::size_t Done = 0; Done < Text.size();) {
        const ssize_t N = ::pwrite(Fd, Text.data() + Done, Text.size() - Done, static_cast<off_t>(Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Done += static_cast<std::size_t>(N);
    }
    return ::fsync(Fd) == 0;
}

// Reads, without changing anything, what the record says the files of one whole save are; for
// a reader that may not finish it. Names are left as given when the record is not followable.
void ReadWithoutFinishing(const TDocument& Doc, std::span<const AnsiString> Given, TFilesToRead& Read, int Why) {
    const TFd Fd = OpenRegular(Doc.Dir.Get(), Doc.Record());
    if (!Fd)
        return;
    // A writer that runs holds its record: its save is no cut-off one.
    const bool Live = ::flock(Fd.Get(), LOCK_SH | LOCK_NB) != 0;
    std::vector<TState> States;
    const std::vector<TStep> Steps = FollowableSteps(Doc, Fd.Get(), States);
    for (std::size_t I = 0; I < Steps.size(); ++I) {
        const std::size_t File = static_cast<std::size_t>(
            std::find(Doc.Bases.begin(), Doc.Bases.end(), Steps[I].Target) - Doc.Bases.begin());
        Read.Names[File] = States[I] == TState::Waiting ? AnsiString(Doc.Path(Steps[I].New)) : Given[File];
    }
    if (!Steps.empty() && !Live) {
        Read.Unfinished = true;
        Read.Error = FilesDetail::WinErrorFromErrno(Why);
    }
}

} // namespace

bool FinishFilesTogether(std::span<const AnsiString> FileNames, TFilesToRead& Read, TSaveFailure* Failure) {
    Read = TFilesToRead();
    Read.Names.assign(FileNames.begin(), FileNames.end());
    TDocument Doc;
    if (!Resolve(FileNames, Doc))
        return Failed(Failure, FileNames.empty() ? AnsiString() : FileNames.front(), EINVAL);
    Doc.Dir = TFd(::open(Doc.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // No record where there is none, or where none could be: the files read as they are.
    if (!Doc.Dir || !Exists(Doc.Dir.Get(), Doc.Record()))
        return true;
    TDocumentLock Lock(Doc);
    if (const int Error = Lock.Take(); Error != 0)
        ReadWithoutFinishing(Doc, FileNames, Read, Error);
    return true;
}

bool SaveFilesTogether(std::span<const TFileContent> Files, TSaveFailure* Failure) {
    if (Files.empty())
        return true;
    std::vector<AnsiString> Names;
    for (const TFileContent& F : Files)
        Names.push_back(F.FileName);
    TDocument Doc;
    std::vector<std::string> Targets;
    if (!Resolve(Names, Doc, &Targets))
        return Failed(Failure, Files.front().FileName, EINVAL);
    Doc.Dir = TFd(::open(Doc.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Doc.Dir) {
        const int Error = errno;
        Failed(Failure, Files.front().FileName, Error);
        if (Failure)
            Failure->WinError = FilesDetail::CreateError(Error);
        return false;
    }
    // Held from before the first temporary until after the last is gone: whoever finds the
    // record unlocked knows that everything of the save's names is a dead writer's.
    TDocumentLock Lock(Doc);
    if (const int Error = Lock.Take())
        return Failed(Failure, Error == EISDIR ? AnsiString(Doc.Path(Doc.Record())) : Files.front().FileName, Error);
    // A writer killed before its record had the record's name left no record to find it by.
    RemoveLeftovers(Doc);
    std::vector<std::unique_ptr<FilesDetail::TAtomicFile>> Ready;
    std::vector<TStep> Steps;
    // The old files keep a second name, in the folder of each, until all new ones are in, to
    // go back to.
    const auto OldPath = [&](std::size_t I) { return FilesDetail::FolderOf(Ready[I]->Target()) + "/" + Steps[I].Old; };
    const auto Forget = [&] {
        for (std::size_t I = 0; I < Steps.size() && I < Ready.size(); ++I)
            if (!Steps[I].Old.empty())
                ::unlink(OldPath(I).c_str());
    };
    // Every temporary of the save goes before the record does (the lock is let go last).
    const auto Fail = [&](const AnsiString& FileName, int Error) {
        Forget();
        Ready.clear();
        Lock.Let();
        return Failed(Failure, FileName, Error);
    };
    for (std::size_t I = 0; I < Files.size(); ++I) {
        const TFileContent& F = Files[I];
        // A folder of the file's name is never replaced; said before anything is written.
        if (struct stat St; ::stat(Targets[I].c_str(), &St) == 0 && S_ISDIR(St.st_mode))
            return Fail(F.FileName, EISDIR);
        auto File = std::make_unique<FilesDetail::TAtomicFile>();
        File->SetTemporarySuffix(NewSuffix);
        std::string Host;
        (void)TryHostPath(F.FileName, Host);
        if (!File->Open(Host)) {
            const int Error = errno;
            Fail(F.FileName, Error);
            if (Failure)
                Failure->WinError = FilesDetail::CreateError(Error);
            return false;
        }
        if (const int Fault = FilesDetail::InjectedFault(TSafeSaveStep::Write))
            return Fail(F.FileName, Fault);
        if (!FilesDetail::WriteAll(File->Fd(), F.Bytes.data(), F.Bytes.size()) || !File->Prepare({}, false))
            return Fail(F.FileName, errno);
        struct stat St;
        if (::fstat(File->Fd(), &St) != 0)
            return Fail(F.FileName, errno);
        TStep S{BaseOf(File->Target()), BaseOf(File->Temporary()), {}, IdentityOf(St), {}};
        S.NewId.Hash = HashOfBytes(F.Bytes);
        Steps.push_back(std::move(S));
        Ready.push_back(std::move(File));
    }
    for (std::size_t I = 0; I < Ready.size(); ++I) {
        const std::string& Target = Ready[I]->Target();
        struct stat St;
        if (::lstat(Target.c_str(), &St) != 0)
            continue;
        const std::string Name = FilesDetail::TemporaryName(FilesDetail::FolderOf(Target), StemOf(BaseOf(Target)), OldSuffix);
        if (::link(Target.c_str(), Name.c_str()) != 0)
            return Fail(Files[I].FileName, errno);
        Steps[I].Old = BaseOf(Name);
        Steps[I].OldId = IdentityOf(St);
    }
    // The names the record gives must be on the disk before it is. Files of several folders
    // get no record (it could not name them): a kill between their renames is not finished.
    std::vector<std::string> Folders;
    for (const std::unique_ptr<FilesDetail::TAtomicFile>& F : Ready)
        if (std::find(Folders.begin(), Folders.end(), FilesDetail::FolderOf(F->Target())) == Folders.end())
            Folders.push_back(FilesDetail::FolderOf(F->Target()));
    const auto SyncFolders = [&] {
        return std::all_of(Folders.begin(), Folders.end(), [](const std::string& F) { return FilesDetail::SyncFolder(F); });
    };
    if (!SyncFolders() || (Doc.OneFolder && !WriteRecord(Lock.Fd(), RecordText(Steps))))
        return Fail(Files.front().FileName, errno);
    for (std::size_t I = 0; I < Ready.size(); ++I) {
        if (Ready[I]->Replace())
            continue;
        const int Error = errno;
        for (std::size_t J = 0; J < I; ++J) {
            TStep& S = Steps[J];
            const std::string& Target = Ready[J]->Target();
            if (S.Old.empty())
                ::unlink(Target.c_str());
            else if (::rename(OldPath(J).c_str(), Target.c_str()) == 0)
                S.Old.clear();
        }
        return Fail(Files[I].FileName, Error);
    }
    const bool Synced = SyncFolders();
    const int Error = errno;
    Forget();
    Steps.clear();
    Ready.clear();
    Lock.Let();
    if (!Synced)
        return Failed(Failure, Files.front().FileName, Error);
    return true;
}
