// The registry store's file format and transactions.
//
// A store file is UTF-8 text, one section per key, every key written (empty ones too):
//
//   ZENT REGISTRY 1
//   [SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
//   "Backup Histórico"="/opt/zent/kopiva"
//   @="default value"
//   "Count"=dword:0000000a
//   "Blob"=hex:01,ff
//   "Path"=expand:"%TEMP%\x"
//
// Value names and strings are quoted with \\, \" and \xHH for control characters; key names
// in headers escape "%", "[", "]" and control characters as %HH. The file is replaced
// atomically under an exclusive flock of a lock file beside it. A line that cannot be read is
// skipped; before such a file is first rewritten, it is kept as "<file>.damaged" for the user.
#include "platform/rtl/RegistryStore_p.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/ForkSafeMutex.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave_p.h"
#include "platform/rtl/TextCompare.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace RegistryDetail {

// --- the tree ------------------------------------------------------------------------------

TKey* TKey::Child(std::string_view Wanted) const {
    // A linear scan using AnsiSameText, so lookups ignore case. The first match in insertion order
    // wins.
    for (const auto& Key : Keys)
        if (AnsiSameText(Key->Name, Wanted))
            return Key.get();
    return nullptr;
}

// An existing child matching without case is returned, so a different spelling never makes a
// second key. A new child keeps the spelling asked for and goes at the end, which is also where
// SerializeKey writes it.
TKey& TKey::ChildOrNew(std::string_view Wanted) {
    if (TKey* Found = Child(Wanted))
        return *Found;
    Keys.push_back(std::make_unique<TKey>());
    Keys.back()->Name = AnsiString(Wanted);
    return *Keys.back();
}

bool TKey::RemoveChild(std::string_view Wanted) {
    // Removes every child whose name matches without case and reports whether any went. Each
    // removed subtree is freed with its unique_ptr.
    return std::erase_if(Keys, [&](const auto& Key) { return AnsiSameText(Key->Name, Wanted); }) > 0;
}

// Matches without case like Child. The returned pointer points into Values, so a later push_back
// or RemoveValue can invalidate it.
TValue* TKey::Value(std::string_view Wanted) {
    for (auto& V : Values)
        if (AnsiSameText(V.Name, Wanted))
            return &V;
    return nullptr;
}

bool TKey::RemoveValue(std::string_view Wanted) {
    return std::erase_if(Values, [&](const TValue& V) { return AnsiSameText(V.Name, Wanted); }) > 0;
}

// Splits on backslashes and drops empty parts. For "A\\\\B": I=1 pushes "A" and Start becomes 2;
// I=2 pushes nothing and Start becomes 3; I=4 reaches the end and pushes "B". The views point into
// Path, which must outlive them.
static std::vector<std::string_view> Parts(std::string_view Path) {
    std::vector<std::string_view> Out;
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Path.size(); ++I)
        if (I == Path.size() || Path[I] == '\\') {
            if (I > Start)
                Out.push_back(Path.substr(Start, I - Start));
            Start = I + 1;
        }
    return Out;
}

// Walks one part at a time. An empty path, or one made only of separators, yields Root itself.
TKey* FindKey(TKey& Root, std::string_view Path) {
    TKey* Key = &Root;
    for (const auto Part : Parts(Path))
        if (!(Key = Key->Child(Part)))
            return nullptr;
    return Key;
}

// Existing parts keep their stored spelling, because ChildOrNew matches them without case.
TKey& MakeKey(TKey& Root, std::string_view Path) {
    TKey* Key = &Root;
    for (const auto Part : Parts(Path))
        Key = &Key->ChildOrNew(Part);
    return *Key;
}

// --- the format ----------------------------------------------------------------------------

static constexpr std::string_view Signature = "ZENT REGISTRY 1";
static constexpr char Hex[] = "0123456789abcdef";

// Only these seven predefined handles have names. Any other gives nullptr, which RegistryStoreFile
// turns into an empty file name and Serialize into "?".
static const char* RootName(HKEY Root) {
    switch (Root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    case HKEY_PERFORMANCE_DATA: return "HKEY_PERFORMANCE_DATA";
    case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
    case HKEY_DYN_DATA: return "HKEY_DYN_DATA";
    default: return nullptr;
    }
}

// Backslash and quote get a backslash before them. Control bytes become \xHH in lowercase hex, so
// a tab (0x09) gives "\x09". Every other byte is taken as CP1252 and written in its UTF-8 form.
static std::string QuoteText(std::string_view Ansi) {
    std::string Out = "\"";
    for (const char C : Ansi) {
        const auto B = static_cast<unsigned char>(C);
        if (C == '\\' || C == '"') {
            Out += '\\';
            Out += C;
        } else if (B < 0x20 || B == 0x7F) {
            Out += "\\x";
            Out += Hex[B >> 4];
            Out += Hex[B & 15];
        } else {
            Out += Cp1252::ToUtf8(std::string_view(&C, 1));
        }
    }
    return Out + "\"";
}

// "[" and "]" are escaped so a header's own brackets stay unambiguous, and "%" so ParseKeyPath can
// undo the escaping. For example, "50%" is written as "50%25".
static std::string EscapeKeyName(std::string_view Ansi) {
    std::string Out;
    for (const char C : Ansi) {
        const auto B = static_cast<unsigned char>(C);
        if (C == '%' || C == '[' || C == ']' || B < 0x20 || B == 0x7F) {
            Out += '%';
            Out += Hex[B >> 4];
            Out += Hex[B & 15];
        } else {
            Out += Cp1252::ToUtf8(std::string_view(&C, 1));
        }
    }
    return Out;
}

// Writes the header, then the values in stored order, then recurses depth-first into the children.
// Each key's section therefore precedes its subkeys', and every key gets a header even when it is
// empty. The root's own header is "[]", which Parse maps back to the root.
static void SerializeKey(const TKey& Key, const std::string& Path, std::string& Out) {
    Out += "[" + Path + "]\n";
    for (const auto& V : Key.Values) {
        // The default value, whose name is empty, is written as @. ParseValue rejects an empty
        // quoted name, so a quoted "" could not be read back.
        Out += V.Name.empty() ? std::string("@") : QuoteText(V.Name);
        Out += '=';
        // The DWORD is assembled little-endian from up to four bytes of Data, and missing bytes
        // count as zero. For example, Data 0a gives dword:0000000a.
        if (V.Type == rdInteger) {
            std::uint32_t Word = 0;
            for (std::size_t I = 0; I < 4 && I < V.Data.size(); ++I)
                Word |= static_cast<std::uint32_t>(static_cast<unsigned char>(V.Data[I])) << (8 * I);
            char Digits[9];
            std::snprintf(Digits, sizeof Digits, "%08x", Word);
            Out += "dword:";
            Out += Digits;
        } else if (V.Type == rdBinary) {
            Out += "hex:";
            for (std::size_t I = 0; I < V.Data.size(); ++I) {
                const auto B = static_cast<unsigned char>(V.Data[I]);
                if (I)
                    Out += ',';
                Out += Hex[B >> 4];
                Out += Hex[B & 15];
            }
        } else {
            if (V.Type == rdExpandString)
                Out += "expand:";
            Out += QuoteText(V.Data);
        }
        Out += '\n';
    }
    for (const auto& Child : Key.Keys)
        SerializeKey(*Child, Path.empty() ? EscapeKeyName(Child->Name) : Path + "\\" + EscapeKeyName(Child->Name), Out);
}

// The signature comes first, then a line naming the root that begins with ";", which Parse skips
// like any comment.
std::string Serialize(const TKey& Root, HKEY RootKey) {
    std::string Out(Signature);
    Out += "\n; ";
    const char* Name = RootName(RootKey);
    Out += Name ? Name : "?";
    Out += "\n";
    SerializeKey(Root, "", Out);
    return Out;
}

// Accepts both cases of hex digit, although the writer emits only lowercase.
static int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// A quoted text at Line[Pos]; advances Pos past the closing quote.
static bool ParseQuoted(std::string_view Line, std::size_t& Pos, std::string& Ansi) {
    // Builds UTF-8 first and converts to CP1252 only at the closing quote, since a \xHH escape
    // adds a raw byte to that UTF-8 text. It fails on a missing closing quote, a dangling
    // backslash, an unknown escape, or text that CP1252 cannot hold exactly.
    if (Pos >= Line.size() || Line[Pos] != '"')
        return false;
    std::string Utf8;
    for (++Pos; Pos < Line.size(); ++Pos) {
        const char C = Line[Pos];
        if (C == '"') {
            ++Pos;
            bool Lossless = true;
            Ansi = Cp1252::FromUtf8(Utf8, '?', &Lossless);
            return Lossless;
        }
        if (C != '\\') {
            Utf8 += C;
            continue;
        }
        if (++Pos >= Line.size())
            return false;
        if (Line[Pos] == '\\' || Line[Pos] == '"') {
            Utf8 += Line[Pos];
        } else if (Line[Pos] == 'x' && Pos + 2 < Line.size() && HexValue(Line[Pos + 1]) >= 0 &&
                   HexValue(Line[Pos + 2]) >= 0) {
            Utf8 += static_cast<char>(HexValue(Line[Pos + 1]) * 16 + HexValue(Line[Pos + 2]));
            Pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

// Uses the same two-step decoding as ParseQuoted but with %HH. A "%" not followed by two hex
// digits fails the whole header.
static bool ParseKeyPath(std::string_view Escaped, std::string& Ansi) {
    std::string Utf8;
    for (std::size_t I = 0; I < Escaped.size(); ++I) {
        if (Escaped[I] != '%') {
            Utf8 += Escaped[I];
            continue;
        }
        if (I + 2 >= Escaped.size() || HexValue(Escaped[I + 1]) < 0 || HexValue(Escaped[I + 2]) < 0)
            return false;
        Utf8 += static_cast<char>(HexValue(Escaped[I + 1]) * 16 + HexValue(Escaped[I + 2]));
        I += 2;
    }
    bool Lossless = true;
    Ansi = Cp1252::FromUtf8(Utf8, '?', &Lossless);
    return Lossless;
}

// The name stays "" for "@". On failure V may be partly filled, and Parse then discards it.
static bool ParseValue(std::string_view Line, TValue& V) {
    std::size_t Pos = 0;
    if (!Line.empty() && Line[0] == '@') {
        Pos = 1;
    } else {
        std::string Name;
        if (!ParseQuoted(Line, Pos, Name) || Name.empty())
            return false;
        V.Name = Name;
    }
    // The name must be followed directly by "=", and no spaces are allowed around it.
    if (Pos >= Line.size() || Line[Pos++] != '=')
        return false;
    const std::string_view Rest = Line.substr(Pos);
    // Requires exactly eight hex digits, most significant first, which are stored back as four
    // little-endian bytes. For example, "0000000a" gives Word 10 and Data 0a 00 00 00.
    if (Rest.starts_with("dword:")) {
        const std::string_view Digits = Rest.substr(6);
        if (Digits.size() != 8)
            return false;
        std::uint32_t Word = 0;
        for (const char C : Digits) {
            if (HexValue(C) < 0)
                return false;
            Word = Word << 4 | static_cast<std::uint32_t>(HexValue(C));
        }
        V.Type = rdInteger;
        V.Data.clear();
        for (int I = 0; I < 4; ++I)
            V.Data += static_cast<char>((Word >> (8 * I)) & 0xFF);
        return true;
    }
    if (Rest.starts_with("hex:")) {
        V.Type = rdBinary;
        V.Data.clear();
        const std::string_view Bytes = Rest.substr(4);
        // Steps by three: each digit pair must be followed by a comma or the end. "01,ff" gives
        // 0x01 then 0xff. "01," fails at I=3, where I+2 exceeds the size.
        for (std::size_t I = 0; I < Bytes.size(); I += 3) {
            if (I + 2 > Bytes.size() || HexValue(Bytes[I]) < 0 || HexValue(Bytes[I + 1]) < 0 ||
                (I + 2 < Bytes.size() && Bytes[I + 2] != ','))
                return false;
            V.Data += static_cast<char>(HexValue(Bytes[I]) * 16 + HexValue(Bytes[I + 1]));
        }
        return true;
    }
    // Anything else must be one quoted text, optionally after "expand:", with nothing after the
    // closing quote.
    std::size_t At = 0;
    std::string_view Text = Rest;
    V.Type = rdString;
    if (Text.starts_with("expand:")) {
        V.Type = rdExpandString;
        Text.remove_prefix(7);
    }
    return ParseQuoted(Text, At, V.Data) && At == Text.size();
}

// Reads LF or CRLF lines and skips blank lines, ";" comments and the signature. Values go to the
// key of the last good header. A bad header sets Current to null, so the values under it are each
// counted as damaged instead of landing in the previous key. A repeated value name replaces the
// earlier one, so the last in the file wins. A repeated header reopens the same key through
// MakeKey.
std::unique_ptr<TKey> Parse(std::string_view Text, int& Damaged) {
    auto Root = std::make_unique<TKey>();
    Damaged = 0;
    TKey* Current = nullptr;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos)
            End = Text.size();
        std::string_view Line = Text.substr(Start, End - Start);
        Start = End + 1;
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        if (Line.empty() || Line[0] == ';' || Line == Signature)
            continue;
        // A line starting with "[" but not ending with "]" falls through to ParseValue and is
        // counted as damaged.
        if (Line.front() == '[' && Line.back() == ']') {
            std::string Path;
            Current = ParseKeyPath(Line.substr(1, Line.size() - 2), Path) ? &MakeKey(*Root, Path) : nullptr;
            Damaged += Current ? 0 : 1;
            continue;
        }
        TValue V;
        if (!Current || !ParseValue(Line, V)) {
            ++Damaged;
            continue;
        }
        if (TValue* Old = Current->Value(V.Name))
            *Old = std::move(V);
        else
            Current->Values.push_back(std::move(V));
    }
    return Root;
}

// --- the files -----------------------------------------------------------------------------

static std::string StoreFolder() {
    // A non-empty ZENT_REGISTRY names the folder outright. Otherwise the folder is zent/registry
    // under the host config home, or under "/.config" when that home is empty.
    if (const char* Dir = std::getenv("ZENT_REGISTRY"); Dir && *Dir)
        return Dir;
    const std::string Config = HostConfigHome();
    return (Config.empty() ? "/.config" : Config) + "/zent/registry";
}

namespace {

// The tree of one root as last read, and how the file looked then.
struct TCached {
    std::unique_ptr<TKey> Tree;
    // The file's stat at the last read; all fields are zero when the file was missing.
    struct stat Stamp {};
    bool Loaded = false;
    // Set once a damaged copy has been attempted for the current reading, so at most one attempt
    // is made per load.
    bool DamageKept = false;
    bool Unreadable = false; // there, but not read whole: never rewritten from a part
    int Damaged = 0;
};

// One transaction of this process at a time; a fork's child may write the store too.
TForkSafeMutex StoreMutex;
// Keyed by store file path. Entries are never erased, and std::map references stay valid across
// later insertions.
std::map<std::string, TCached> Cache;

// Device, inode, size and nanosecond mtime must all match. A rename-based save brings a new inode,
// so a replaced file counts as changed even within one mtime tick.
bool SameFile(const struct stat& A, const struct stat& B) {
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino && A.st_size == B.st_size &&
           A.st_mtim.tv_sec == B.st_mtim.tv_sec && A.st_mtim.tv_nsec == B.st_mtim.tv_nsec;
}

// Skips the read when the cached tree still matches the file, or when the file was missing then
// and still is. Otherwise it reads again. An open or read failure parses as empty text and sets
// Unreadable, so that Change never writes that empty tree over the file.
void Load(const std::string& File, TCached& Entry) {
    struct stat Now {};
    const bool Exists = ::stat(File.c_str(), &Now) == 0;
    if (Entry.Loaded && Exists && SameFile(Now, Entry.Stamp))
        return;
    if (Entry.Loaded && !Exists && Entry.Stamp.st_ino == 0)
        return;
    std::string Text;
    Entry.Unreadable = false;
    if (Exists) {
        std::ifstream In(File, std::ios::binary);
        Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
        Entry.Unreadable = !In.is_open() || In.bad();
        if (Entry.Unreadable)
            Text.clear();
    }
    // Parse always returns a tree, so Entry.Tree is non-null after every Load.
    Entry.Tree = Parse(Text, Entry.Damaged);
    const struct stat Missing {};
    Entry.Stamp = Exists ? Now : Missing;
    Entry.Loaded = true;
    // A fresh reading gets its own chance at a damaged copy.
    Entry.DamageKept = false;
}

// Creates each prefix ending before a slash, then the whole path, ignoring results such as EEXIST.
// Starting the search at 1 skips the leading "/". For "/h/u/r" it creates "/h", then "/h/u", then
// "/h/u/r".
void MakeFolders(const std::string& Folder) {
    for (std::size_t Slash = Folder.find('/', 1); ; Slash = Folder.find('/', Slash + 1)) {
        ::mkdir(Folder.substr(0, Slash).c_str(), 0700);
        if (Slash == std::string::npos)
            return;
    }
}

// An flock on "<file>.lock", released on destruction.
class TStoreLock {
public:
    // Only an exclusive locker creates the folders. If the lock file cannot be opened, no lock is
    // taken and the caller goes on. flock is retried while a signal interrupts it. The lock lasts
    // until FFd is closed with this object.
    TStoreLock(const std::string& File, bool Exclusive) {
        if (Exclusive)
            MakeFolders(StoreFolder());
        FFd = FilesDetail::TFd(::open((File + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (FFd)
            while (::flock(FFd.Get(), Exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
    }

private:
    FilesDetail::TFd FFd;
};

// Copies the file as it is on disk now, before the first rewrite after a damaged reading.
// DamageKept is set even when the copy failed. The notice goes to stderr only when the copy was
// saved.
void KeepDamagedCopy(const std::string& File, TCached& Entry) {
    if (Entry.Damaged == 0 || Entry.DamageKept)
        return;
    const std::string Copy = File + ".damaged";
    std::ifstream In(File, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (FilesDetail::SaveHostFileSafely(Copy, Text)) {
        // Said to the user's terminal, in the suite's language and in UTF-8 (host paths are).
        const std::string Nota =
            Cp1252::ToUtf8("linha(s) ilegível(is) deixada(s) de lado; o arquivo como estava está em"_a);
        std::fprintf(stderr, "registro %s: %d %s %s\n", File.c_str(), Entry.Damaged, Nota.c_str(), Copy.c_str());
    }
    Entry.DamageKept = true;
}

} // namespace

// For a root with no store file, Body gets an empty temporary tree. The shared file lock covers
// only the load; Body then runs on the cached tree under StoreMutex alone.
void Read(HKEY Root, const std::function<void(TKey&)>& Body) {
    const std::string File = RegistryStoreFile(Root);
    if (File.empty()) {
        TKey Nothing;
        Body(Nothing);
        return;
    }
    const std::lock_guard Guard(StoreMutex);
    TCached& Entry = Cache[File];
    {
        const TStoreLock Lock(File, false);
        Load(File, Entry);
    }
    Body(*Entry.Tree);
}

// StoreMutex and the exclusive lock are held across the load, Body and the save. This keeps the
// read-modify-write from interleaving with other writers that take the lock. When Body returns
// false, nothing is written and the call reports success.
bool Change(HKEY Root, const std::function<bool(TKey&)>& Body) {
    const std::string File = RegistryStoreFile(Root);
    if (File.empty())
        return false;
    const std::lock_guard Guard(StoreMutex);
    TCached& Entry = Cache[File];
    const TStoreLock Lock(File, true);
    Load(File, Entry);
    if (!Body(*Entry.Tree))
        return true;
    // A file that was not read whole is never replaced by the partial tree. Clearing Loaded drops
    // Body's edits, and the next call reads the disk again.
    if (Entry.Unreadable) {
        Entry.Loaded = false;
        return false;
    }
    KeepDamagedCopy(File, Entry);
    const bool Saved = FilesDetail::SaveHostFileSafely(File, Serialize(*Entry.Tree, Root));
    // Even after a failed save, the edited tree is dropped, so a later Read sees the disk, not
    // unsaved changes.
    Entry.Loaded = false; // read the disk again next time, whatever happened
    return Saved;
}

} // namespace RegistryDetail

// A handle without a name gives an empty string, which Read and Change treat as having no store.
// HKEY_CURRENT_USER, for example, maps to HKEY_CURRENT_USER.store in the store folder.
std::string RegistryStoreFile(HKEY Root) {
    const char* Name = RegistryDetail::RootName(Root);
    return Name ? RegistryDetail::StoreFolder() + "/" + Name + ".store" : std::string();
}
