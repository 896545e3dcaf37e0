// The global atom table, shared by the session's processes: the file "atoms" in the session
// folder, mapped into each process, holds every string atom's references and name, with a
// hash of its upper-cased name for the lookups; every call holds an exclusive lock of the
// file. A file of the wrong size or mark is started afresh. Without a session folder the
// table lives in this process.
#include "platform/rtl/Atoms.h"

#include "platform/rtl/ForkSafeMutex.h"
#include "platform/rtl/SessionFolder.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Slots = 0x10000 - MinStringAtom;
constexpr std::uint32_t Mark = 0x4D54415A; // "ZATM"

struct TAtomTable {
    std::uint32_t Mark;
    std::uint32_t Version;
    std::uint32_t Reserved[14];
    std::uint32_t References[Slots];
    std::uint32_t Hash[Slots];
    std::uint8_t Length[Slots];
    char Name[Slots][MaxAtomName];
};

bool ValidName(std::string_view Name) { return !Name.empty() && Name.size() <= MaxAtomName; }

// The number of an integer atom's name: "#" and decimal digits only; -1 for a name that is
// a string atom's, 0 for one whose number no atom can have.
int IntegerName(std::string_view Name) {
    if (Name.size() < 2 || Name[0] != '#')
        return -1;
    long Value = 0;
    for (const char C : Name.substr(1)) {
        if (C < '0' || C > '9')
            return -1;
        Value = std::min(Value * 10 + (C - '0'), 0x10000L);
    }
    return Value >= 1 && Value <= MaxIntegerAtom ? static_cast<int>(Value) : 0;
}

// The slot of an atom, or -1 for a number that is not a string atom.
int SlotOf(ATOM Atom) { return Atom >= MinStringAtom ? Atom - MinStringAtom : -1; }

std::uint32_t HashOf(const AnsiString& Key) {
    std::uint32_t H = 2166136261u;
    for (const char C : Key)
        H = (H ^ static_cast<std::uint8_t>(C)) * 16777619u;
    return H;
}

// The table of one session folder, mapped while the process uses that folder. Its lock is an
// flock of the open file description, which a fork's child shares: the child opens the file
// again (Pid), or its lock and unlock would be its parent's.
struct TMapped {
    std::string Folder;
    pid_t Pid = 0;
    int Fd = -1;
    TAtomTable* Table = nullptr;
    ~TMapped() { Close(); }
    void Close() {
        if (Table)
            ::munmap(Table, sizeof(TAtomTable));
        if (Fd >= 0)
            ::close(Fd);
        Table = nullptr;
        Fd = -1;
        Folder.clear();
    }
};

// A fork's child may use the atoms too: the fork handlers hold the lock across it.
TForkSafeMutex& ProcessLock() {
    static TForkSafeMutex M;
    return M;
}

TAtomTable* LocalTable() {
    static std::unique_ptr<TAtomTable> T = std::make_unique<TAtomTable>();
    return T.get();
}

TMapped& Mapped() {
    static TMapped M;
    return M;
}

// The session's table, locked; null when there is no session folder (the local table is used).
TAtomTable* OpenShared() {
    std::string Folder;
    try {
        Folder = SessionFolder();
    } catch (...) {
        return nullptr;
    }
    TMapped& M = Mapped();
    if (M.Folder != Folder || M.Pid != ::getpid()) {
        M.Close();
        const int Fd = ::open((Folder + "/atoms").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (Fd < 0)
            return nullptr;
        ::flock(Fd, LOCK_EX);
        struct stat St {};
        if (::fstat(Fd, &St) != 0 || St.st_size != static_cast<off_t>(sizeof(TAtomTable))) {
            // New, or not a table: started afresh (zeros are an empty table).
            if (::ftruncate(Fd, 0) != 0 || ::ftruncate(Fd, sizeof(TAtomTable)) != 0) {
                ::close(Fd);
                return nullptr;
            }
        }
        void* P = ::mmap(nullptr, sizeof(TAtomTable), PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
        if (P == MAP_FAILED) {
            ::close(Fd);
            return nullptr;
        }
        M.Fd = Fd;
        M.Table = static_cast<TAtomTable*>(P);
        M.Folder = Folder;
        M.Pid = ::getpid();
    } else {
        ::flock(M.Fd, LOCK_EX);
        // Another program may have replaced or cut the file: a cut map would fault.
        struct stat Aberto {}, NoCaminho {};
        if (::fstat(M.Fd, &Aberto) != 0 || ::stat((Folder + "/atoms").c_str(), &NoCaminho) != 0 ||
            Aberto.st_ino != NoCaminho.st_ino || Aberto.st_dev != NoCaminho.st_dev) {
            M.Close();
            return OpenShared();
        }
        if (Aberto.st_size != static_cast<off_t>(sizeof(TAtomTable)) &&
            (::ftruncate(M.Fd, 0) != 0 || ::ftruncate(M.Fd, sizeof(TAtomTable)) != 0)) {
            ::flock(M.Fd, LOCK_UN);
            return nullptr;
        }
    }
    if (M.Table->Mark != Mark || M.Table->Version != 1) {
        std::memset(static_cast<void*>(M.Table), 0, sizeof(TAtomTable));
        M.Table->Mark = Mark;
        M.Table->Version = 1;
    }
    return M.Table;
}

// Runs Use on the session's table under its lock.
template <class F>
auto WithTable(F Use) {
    const std::lock_guard Guard(ProcessLock());
    TAtomTable* Shared = OpenShared();
    TAtomTable* T = Shared ? Shared : LocalTable();
    auto Result = Use(*T);
    if (Shared)
        ::flock(Mapped().Fd, LOCK_UN);
    return Result;
}

std::string_view NameOf(const TAtomTable& T, int I) { return {T.Name[I], T.Length[I]}; }

// The slot holding the name (any case), or -1.
int FindName(const TAtomTable& T, std::string_view Name) {
    const AnsiString Key = AnsiUpperCase(Name);
    const std::uint32_t H = HashOf(Key);
    for (int I = 0; I < Slots; ++I)
        if (T.Hash[I] == H && T.References[I] != 0 && T.Length[I] == Name.size() &&
            AnsiUpperCase(NameOf(T, I)) == Key)
            return I;
    return -1;
}

} // namespace

ATOM GlobalAddAtom(std::string_view Name) {
    if (!ValidName(Name))
        return 0;
    if (const int Integer = IntegerName(Name); Integer >= 0)
        return static_cast<ATOM>(Integer);
    return WithTable([&](TAtomTable& T) -> ATOM {
        if (const int Found = FindName(T, Name); Found >= 0) {
            ++T.References[Found];
            return static_cast<ATOM>(MinStringAtom + Found);
        }
        // The search for a free slot goes on from the last one given, so that a deleted
        // atom's number is not handed out again at once.
        const int Start = static_cast<int>(T.Reserved[0] % Slots);
        for (int Tried = 0; Tried < Slots; ++Tried) {
            const int I = (Start + Tried) % Slots;
            if (T.References[I] != 0)
                continue;
            T.References[I] = 1;
            T.Length[I] = static_cast<std::uint8_t>(Name.size());
            std::memcpy(T.Name[I], Name.data(), Name.size());
            T.Hash[I] = HashOf(AnsiUpperCase(Name));
            T.Reserved[0] = static_cast<std::uint32_t>((I + 1) % Slots);
            return static_cast<ATOM>(MinStringAtom + I);
        }
        return ATOM(0);
    });
}

ATOM GlobalFindAtom(std::string_view Name) {
    if (!ValidName(Name))
        return 0;
    if (const int Integer = IntegerName(Name); Integer >= 0)
        return static_cast<ATOM>(Integer);
    return WithTable([&](TAtomTable& T) -> ATOM {
        const int Found = FindName(T, Name);
        return Found < 0 ? ATOM(0) : static_cast<ATOM>(MinStringAtom + Found);
    });
}

ATOM GlobalDeleteAtom(ATOM Atom) {
    if (Atom >= 1 && Atom <= MaxIntegerAtom)
        return 0;
    const int I = SlotOf(Atom);
    if (I < 0)
        return Atom;
    return WithTable([&](TAtomTable& T) -> ATOM {
        if (T.References[I] == 0)
            return Atom;
        if (--T.References[I] == 0) {
            T.Length[I] = 0;
            T.Hash[I] = 0;
        }
        return ATOM(0);
    });
}

namespace {

unsigned CopyName(std::string_view Name, char* Buffer, int Size) {
    const std::size_t N = std::min(Name.size(), static_cast<std::size_t>(Size - 1));
    std::memcpy(Buffer, Name.data(), N);
    Buffer[N] = 0;
    return static_cast<unsigned>(N);
}

} // namespace

unsigned GlobalGetAtomName(ATOM Atom, char* Buffer, int Size) {
    if (Atom == 0 || !Buffer || Size <= 0)
        return 0;
    if (Atom <= MaxIntegerAtom)
        return CopyName("#" + std::to_string(Atom), Buffer, Size);
    const int I = SlotOf(Atom);
    return WithTable([&](TAtomTable& T) -> unsigned {
        return T.References[I] == 0 ? 0u : CopyName(NameOf(T, I), Buffer, Size);
    });
}

void ResetGlobalAtoms() {
    WithTable([](TAtomTable& T) {
        std::memset(static_cast<void*>(&T), 0, sizeof T);
        T.Mark = Mark;
        T.Version = 1;
        return 0;
    });
}
