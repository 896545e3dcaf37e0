// The path policy: name splitting, drive letters under $ZENT_ROOT, and the case-insensitive
// lookup of existing names.
#include "platform/rtl/Paths.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files_p.h"
#include "platform/rtl/TextCompare.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool HasDrive(std::string_view S) {
    return S.size() >= 2 && S[1] == DriveDelim &&
           ((S[0] >= 'A' && S[0] <= 'Z') || (S[0] >= 'a' && S[0] <= 'z'));
}

// Index just past the folder part: the last delimiter, or the drive's colon.
std::size_t FolderPartEnd(std::string_view S) {
    for (std::size_t I = S.size(); I > 0; --I)
        if (IsPathDelimiter(S[I - 1]))
            return I;
    return HasDrive(S) ? 2 : 0;
}

bool Exists(const std::string& Path) {
    struct stat St;
    return ::lstat(Path.c_str(), &St) == 0;
}

// The entry of Folder that equals Name without regard to case; the lowest in byte order when
// several do, so the choice never depends on the order the folder lists them in.
bool FindCaseInsensitive(const std::string& Folder, const std::string& Name, std::string& Found) {
    bool Spellable = true;
    const AnsiString Wanted = AnsiUpperCase(Cp1252::FromUtf8(Name, '?', &Spellable));
    if (!Spellable)
        return false;
    DIR* Dir = ::opendir(Folder.empty() ? "." : Folder.c_str());
    if (!Dir)
        return false;
    bool Any = false;
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string_view Candidate = Entry->d_name;
        if (Candidate == "." || Candidate == "..")
            continue;
        bool Lossless = true;
        const AnsiString Upper = AnsiUpperCase(Cp1252::FromUtf8(Candidate, '?', &Lossless));
        if (!Lossless || Upper != Wanted)
            continue;
        if (!Any || Candidate < Found)
            Found = Candidate;
        Any = true;
    }
    ::closedir(Dir);
    return Any;
}

std::vector<std::string_view> SplitComponents(std::string_view S) {
    std::vector<std::string_view> Parts;
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= S.size(); ++I) {
        if (I == S.size() || S[I] == '/') {
            if (I > Start)
                Parts.push_back(S.substr(Start, I - Start));
            Start = I + 1;
        }
    }
    return Parts;
}

// Walks the components, replacing each missing one by its case-insensitive twin.
std::string ResolveCase(const std::string& Path) {
    if (Path.empty() || Exists(Path))
        return Path;
    const bool Absolute = Path.front() == '/';
    std::string Resolved = Absolute ? "/" : "";
    bool Missing = false;
    for (const auto Part : SplitComponents(Path)) {
        std::string Name(Part);
        if (!Missing && Part != "." && Part != ".." && !Exists(Resolved + Name)) {
            std::string Twin;
            if (FindCaseInsensitive(Resolved, Name, Twin))
                Name = Twin;
            else
                Missing = true;
        }
        Resolved += Name;
        Resolved += '/';
    }
    if (Path.back() != '/' && !Resolved.empty() && Resolved != "/")
        Resolved.pop_back();
    return Resolved;
}

} // namespace

bool IsPathDelimiter(char C) {
    return C == '\\' || C == '/';
}

AnsiString ExtractFilePath(std::string_view FileName) {
    return AnsiString(FileName.substr(0, FolderPartEnd(FileName)));
}

AnsiString ExtractFileDir(std::string_view FileName) {
    std::size_t End = FolderPartEnd(FileName);
    // The root ("/", "c:\") keeps its delimiter, as the class library keeps "C:\".
    const std::size_t RootEnd = HasDrive(FileName) ? 3 : 1;
    if (End > RootEnd && IsPathDelimiter(FileName[End - 1]))
        --End;
    return AnsiString(FileName.substr(0, End));
}

AnsiString ExtractFileName(std::string_view FileName) {
    return AnsiString(FileName.substr(FolderPartEnd(FileName)));
}

AnsiString ExtractFileExt(std::string_view FileName) {
    const std::size_t NameStart = FolderPartEnd(FileName);
    const std::size_t Dot = FileName.rfind('.');
    if (Dot == std::string_view::npos || Dot < NameStart)
        return {};
    return AnsiString(FileName.substr(Dot));
}

AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension) {
    const std::size_t NameStart = FolderPartEnd(FileName);
    std::size_t Dot = FileName.rfind('.');
    if (Dot == std::string_view::npos || Dot < NameStart)
        Dot = FileName.size();
    AnsiString Out(FileName.substr(0, Dot));
    Out += Extension;
    return Out;
}

AnsiString IncludeTrailingPathDelimiter(std::string_view S) {
    AnsiString Out(S);
    if (Out.empty() || !IsPathDelimiter(Out.back()))
        Out += PathDelim;
    return Out;
}

AnsiString ExcludeTrailingPathDelimiter(std::string_view S) {
    AnsiString Out(S);
    if (!Out.empty() && IsPathDelimiter(Out.back()))
        Out.pop_back();
    return Out;
}

// The folders of a name and what follows the last delimiter.
static std::vector<std::string_view> FolderParts(std::string_view Name) {
    std::vector<std::string_view> Parts;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Name.size(); ++I)
        if (IsPathDelimiter(Name[I])) {
            if (I > Start)
                Parts.push_back(Name.substr(Start, I - Start));
            Start = I + 1;
        }
    return Parts;
}

AnsiString ExtractRelativePath(std::string_view BaseName, std::string_view DestName) {
    const auto DriveOf = [](std::string_view S) {
        return HasDrive(S) ? AnsiUpperCase(S.substr(0, 2)) : AnsiString();
    };
    const auto Absolute = [](std::string_view S) {
        const std::string_view Rest = HasDrive(S) ? S.substr(2) : S;
        return !Rest.empty() && IsPathDelimiter(Rest.front());
    };
    if (DriveOf(BaseName) != DriveOf(DestName) || Absolute(BaseName) != Absolute(DestName))
        return AnsiString(DestName);
    const std::string_view BaseFolders = HasDrive(BaseName) ? BaseName.substr(2) : BaseName;
    const std::string_view DestFolders = HasDrive(DestName) ? DestName.substr(2) : DestName;
    const auto Base = FolderParts(BaseFolders);
    const auto Dest = FolderParts(DestFolders);
    std::size_t Common = 0;
    while (Common < Base.size() && Common < Dest.size() && AnsiSameText(Base[Common], Dest[Common]))
        ++Common;
    AnsiString Out;
    for (std::size_t I = Common; I < Base.size(); ++I)
        Out += "../";
    for (std::size_t I = Common; I < Dest.size(); ++I) {
        Out += Dest[I];
        Out += PathDelim;
    }
    Out += ExtractFileName(DestName);
    return Out;
}

AnsiString ExpandFileName(std::string_view FileName) {
    AnsiString Prefix; // "c:" or ""
    std::string_view Rest = FileName;
    if (HasDrive(Rest)) {
        Prefix = AnsiString(Rest.substr(0, 2));
        Rest.remove_prefix(2);
    }
    AnsiString Full;
    if (Rest.empty() || !IsPathDelimiter(Rest.front())) {
        if (Prefix.empty()) {
            std::string Cwd(4096, '\0');
            if (::getcwd(Cwd.data(), Cwd.size()))
                Full = FromHostPath(Cwd.c_str());
        }
        Full += '/';
    }
    Full += Rest;
    std::vector<std::string> Parts;
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Full.size(); ++I) {
        if (I < Full.size() && !IsPathDelimiter(Full[I]))
            continue;
        const std::string Part = Full.substr(Start, I - Start);
        Start = I + 1;
        if (Part.empty() || Part == ".")
            continue;
        if (Part == "..") {
            if (!Parts.empty())
                Parts.pop_back();
            continue;
        }
        Parts.push_back(Part);
    }
    AnsiString Out = Prefix;
    for (const auto& Part : Parts)
        Out += '/' + Part;
    if (Parts.empty() || (!FileName.empty() && IsPathDelimiter(FileName.back())))
        Out += '/';
    return Out;
}

std::string DriveRoot() {
    const char* Root = std::getenv("ZENT_ROOT");
    std::string Out = Root && *Root ? Root : "/";
    while (Out.size() > 1 && Out.back() == '/')
        Out.pop_back();
    return Out == "/" ? std::string() : Out;
}

bool TryHostPath(std::string_view FileName, std::string& Host) {
    if (FileName.empty() || FileName.find_first_of(std::string_view("?*\0", 3)) != FileName.npos)
        return FilesDetail::FailWin(123);
    std::string Path;
    if (HasDrive(FileName)) {
        // "." and ".." resolve here, so ".." stops at the drive's root as on Windows and a
        // name can never climb out of $ZENT_ROOT.
        const AnsiString Rest = AnsiString(FileName.substr(2)) + '/';
        std::vector<std::string_view> Parts;
        for (const auto Part : FolderParts(Rest)) {
            if (Part == "..") {
                if (!Parts.empty())
                    Parts.pop_back();
            } else if (Part != ".") {
                Parts.push_back(Part);
            }
        }
        Path = DriveRoot();
        for (const auto Part : Parts)
            Path += '/' + Cp1252::ToUtf8(Part);
        if (Parts.empty() || IsPathDelimiter(FileName.back()))
            Path += '/';
    } else {
        Path = Cp1252::ToUtf8(FileName);
    }
    for (char& C : Path)
        if (C == '\\')
            C = '/';
    if (Path.empty())
        Path.assign(1, '/');
    Host = ResolveCase(Path);
    return true;
}

std::string HostPath(std::string_view FileName) {
    std::string Host;
    if (!TryHostPath(FileName, Host))
        throw EInOutError("Invalid file name \"" + AnsiString(FileName) +
                              "\": the filename, directory name, or volume label syntax is "
                              "incorrect",
                          123);
    return Host;
}

AnsiString FromHostPath(std::string_view Host) {
    return Cp1252::FromUtf8(Host, '?');
}
