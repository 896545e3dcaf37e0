// Folder listings in Windows' shape.
#include "platform/rtl/FileFind.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/LocalTime.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

// One search's matches, already filtered and sorted, and the index of the one FindNext hands out
// next; held through a shared_ptr, so copies of a TSearchRec share one position.
struct TSearchRec::Impl {
    std::vector<TSearchRec> Found; // without handles
    std::size_t Next = 0;
};

namespace {

// Packs local time into a DOS date: years since 1980 (7 bits), month and day in the high half;
// hour, minute and seconds halved in the low half. tm_year 80..207 is 1980..2107; other years give
// 0.
std::int32_t DosTime(std::time_t Seconds) {
    std::tm Local{};
    LocalTimeOf(Seconds, Local);
    if (Local.tm_year < 80 || Local.tm_year > 207)
        return 0;
    const auto Date = static_cast<std::uint32_t>(((Local.tm_year - 80) << 9) | ((Local.tm_mon + 1) << 5) |
                                                 Local.tm_mday);
    const auto Time = static_cast<std::uint32_t>((Local.tm_hour << 11) | (Local.tm_min << 5) | (Local.tm_sec / 2));
    return static_cast<std::int32_t>((Date << 16) | Time);
}

std::int32_t Attributes(const struct stat& St, std::string_view Name, bool Link) {
    std::int32_t Attr = 0;
    if (S_ISDIR(St.st_mode))
        Attr |= faDirectory;
    if (!(St.st_mode & S_IWUSR))
        Attr |= faReadOnly;
    // Names with a leading dot are hidden, but "." and ".." are not.
    if (!Name.empty() && Name[0] == '.' && Name != "." && Name != "..")
        Attr |= faHidden;
    if (Link)
        Attr |= faSymLink;
    return Attr;
}

// Wildcard match with backtracking to the last star: on a mismatch that star takes one more
// character of the name. "a*c" against "abcbc" first ends at the inner "c", finds "bc" left over,
// retries and matches.
bool MatchFrom(std::string_view Name, std::string_view Mask) {
    std::size_t N = 0, M = 0, StarM = std::string_view::npos, StarN = 0;
    while (N < Name.size()) {
        if (M < Mask.size() && Mask[M] == '*') {
            StarM = M++;
            StarN = N;
        } else if (M < Mask.size() && (Mask[M] == '?' || AnsiUpperChar(Mask[M]) == AnsiUpperChar(Name[N]))) {
            ++M;
            ++N;
        } else if (StarM != std::string_view::npos) {
            M = StarM + 1;
            N = ++StarN;
        } else {
            return false;
        }
    }
    // Stars left in the mask match the empty rest of the name.
    while (M < Mask.size() && Mask[M] == '*')
        ++M;
    return M == Mask.size();
}

// NTFS order: by the upper-case spelling, in code-point order.
std::u16string SortKey(std::string_view Name) {
    std::u16string Key;
    for (const char C : AnsiUpperCase(Name))
        Key += static_cast<char16_t>(Cp1252::ToUnicode(static_cast<std::uint8_t>(C)));
    return Key;
}

// Copies only the found entry's public fields, so F keeps its ExcludeAttr and FindHandle.
void Fill(TSearchRec& F, const TSearchRec& From) {
    F.Time = From.Time;
    F.Size = From.Size;
    F.Attr = From.Attr;
    F.Name = From.Name;
}

} // namespace

bool MatchesFileMask(std::string_view Name, std::string_view Mask) {
    // Handled first, since MatchFrom would make "*.*" require a dot.
    if (Mask == "*.*" || Mask == "*")
        return true;
    // "*." against "readme" drops the dot and matches as "*"; against "a.txt" it fails here.
    if (!Mask.empty() && Mask.back() == '.' && Mask != "." && Mask != "..") {
        // "name." or "*.": names without an extension
        if (Name.find('.') != std::string_view::npos && Name != "." && Name != "..")
            return false;
        Mask.remove_suffix(1);
    }
    return MatchFrom(Name, Mask);
}

std::int32_t FindFirst(std::string_view Path, std::int32_t Attr, TSearchRec& F) {
    // Drops any earlier search, so a reused record starts afresh.
    FindClose(F);
    const AnsiString Folder = ExtractFilePath(Path);
    AnsiString Mask = ExtractFileName(Path);
    if (Mask.empty())
        Mask.assign(1, '*'); // not = "*": GCC 12 warns falsely (-Wrestrict)
    std::string Host;
    if (!TryHostPath(Folder.empty() ? "." : Folder, Host))
        return 3;
    DIR* Dir = ::opendir(Host.c_str());
    if (!Dir) {
        // Whatever opendir's error, the answer is 3.
        FilesDetail::Fail(errno);
        return 3;
    }
    if (Host.back() != '/')
        Host += '/';
    // Bits among hidden, system, volume and directory that Attr did not ask for: Attr 0 excludes
    // all four, faAnyFile none; the read-only and link bits are never excluded.
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    auto State = std::make_shared<TSearchRec::Impl>();
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string Utf8 = Entry->d_name;
        TSearchRec Rec;
        Rec.Name = FromHostPath(Utf8);
        if (!MatchesFileMask(Rec.Name, Mask))
            continue;
        struct stat St;
        const std::string Full = Host + Utf8;
        bool Link = false;
        // An entry that vanished since readdir is skipped.
        if (::lstat(Full.c_str(), &St) != 0)
            continue;
        // A link reports its target's attributes and size when the target exists; a dangling link
        // keeps its own, and both carry faSymLink.
        if (S_ISLNK(St.st_mode)) {
            Link = true;
            struct stat Target;
            if (::stat(Full.c_str(), &Target) == 0)
                St = Target;
        }
        Rec.Attr = Attributes(St, Rec.Name, Link);
        if (Rec.Attr & F.ExcludeAttr)
            continue;
        Rec.Size = S_ISDIR(St.st_mode) ? 0 : static_cast<std::int64_t>(St.st_size);
        Rec.Time = DosTime(St.st_mtim.tv_sec);
        State->Found.push_back(std::move(Rec));
    }
    ::closedir(Dir);
    std::vector<std::pair<std::u16string, std::size_t>> Order;
    Order.reserve(State->Found.size());
    for (std::size_t I = 0; I < State->Found.size(); ++I)
        Order.emplace_back(SortKey(State->Found[I].Name), I);
    // Names equal in upper case fall back to byte order, so the result does not depend on the
    // folder's own order.
    std::sort(Order.begin(), Order.end(), [&](const auto& A, const auto& B) {
        return A.first != B.first ? A.first < B.first : State->Found[A.second].Name < State->Found[B.second].Name;
    });
    std::vector<TSearchRec> Sorted;
    Sorted.reserve(Order.size());
    for (const auto& Entry : Order)
        Sorted.push_back(std::move(State->Found[Entry.second]));
    State->Found = std::move(Sorted);
    // F is left without a handle, so a following FindNext answers 18.
    if (State->Found.empty()) {
        SetLastError(2);
        return 2;
    }
    F.FindHandle = std::move(State);
    // The first match is filled in through FindNext, which returns 0.
    return FindNext(F);
}

std::int32_t FindNext(TSearchRec& F) {
    if (!F.FindHandle || F.FindHandle->Next >= F.FindHandle->Found.size()) {
        SetLastError(18);
        return 18;
    }
    Fill(F, F.FindHandle->Found[F.FindHandle->Next++]);
    return 0;
}

void FindClose(TSearchRec& F) {
    F.FindHandle.reset();
}

std::int32_t FileGetAttr(std::string_view FileName) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        return -1;
    struct stat St;
    bool Link = false;
    if (::lstat(Host.c_str(), &St) != 0)
        return FilesDetail::Fail(errno), -1;
    if (S_ISLNK(St.st_mode)) {
        Link = true;
        struct stat Target;
        if (::stat(Host.c_str(), &Target) == 0)
            St = Target;
    }
    return Attributes(St, ExtractFileName(FileName), Link);
}
