// TIniFile: a model of the file's lines, refreshed whenever the file changes on the disk and
// written back whole through SafeSave.
#include "platform/rtl/IniFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include "platform/rtl/Files_p.h"
#include "platform/rtl/SafeSave_p.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace {

// One line as read; Key is set for "key=value" lines, which are the only ones the profile
// routines see. Comments, blank lines and lines without "=" are kept as they stand.
struct TLine {
    AnsiString Raw;
    AnsiString Key;
    bool IsKey = false;
};

struct TSection {
    AnsiString Name;
    std::vector<TLine> Lines; // Lines[0] is the header
};

TLine ParseLine(AnsiString Raw) {
    TLine Line{std::move(Raw), {}, false};
    const AnsiString Trimmed = Trim(Line.Raw);
    if (Trimmed.empty() || Trimmed[0] == ';')
        return Line;
    const std::size_t Equals = Line.Raw.find('=');
    if (Equals == AnsiString::npos)
        return Line;
    Line.Key = Trim(std::string_view(Line.Raw).substr(0, Equals));
    Line.IsKey = !Line.Key.empty();
    return Line;
}

// Trimmed, and one pair of matching quotes removed, as GetPrivateProfileString does.
AnsiString ValueOf(const TLine& Line) {
    AnsiString Value = Trim(std::string_view(Line.Raw).substr(Line.Raw.find('=') + 1));
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
        Value.back() == Value.front())
        Value = Value.substr(1, Value.size() - 2);
    return Value;
}

AnsiString OneLine(std::string_view Text) {
    AnsiString Out(Text);
    for (char& C : Out)
        if (C == '\r' || C == '\n')
            C = ' ';
    return Out;
}

bool HasFolder(std::string_view Name) {
    return ExtractFilePath(Name).size() > 0;
}

// Writers of INI files of one folder take turns, in this process and in others, so a key that
// another program writes at the same moment is never lost. The lock is an flock of the folder
// itself: no lock file appears beside the user's files. It is the folder where the file
// really is, the one the save writes in, however the file was named (a symbolic link).
class TFolderLock {
public:
    explicit TFolderLock(const AnsiString& FileName) {
        std::string Host;
        if (!TryHostPath(FileName, Host))
            return;
        Host = FilesDetail::FollowLinks(Host);
        const std::size_t Slash = Host.rfind('/');
        const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Host.substr(0, Slash);
        FFd = FilesDetail::TFd(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (FFd)
            while (::flock(FFd.Get(), LOCK_EX) != 0 && errno == EINTR) {
            }
    }

private:
    FilesDetail::TFd FFd;
};

// Each key of Section once, at its first line, as the profile routines list them: later lines
// of a name already seen (in any case) are skipped. The names seen are hashed, so a section of
// a hundred thousand keys is walked in one pass.
template <class TVisit>
void ForEachKey(const TSection& Section, TVisit Visit) {
    std::unordered_set<AnsiString> Seen;
    for (const auto& Line : Section.Lines)
        if (Line.IsKey && Seen.insert(AnsiTextKey(Line.Key)).second)
            Visit(Line);
}

} // namespace

struct TIniFile::Impl {
    AnsiString FileName; // as given
    AnsiString Path;     // where it is
    std::vector<TLine> Preamble;  // lines before the first section
    std::vector<TSection> Sections;
    struct stat Stamp {};
    bool Loaded = false;
    bool Unreadable = false; // there, but not read whole: never rewritten from a part
    std::uint32_t UnreadableCode = 0; // why, as GetLastError numbers it
    bool Adiado = false;     // a TMemIniFile: writes wait for UpdateFile
    bool Pendente = false;   // writes in memory that the disk does not have yet

    void Refresh();
    void Parse(std::string_view Bytes);
    AnsiString Serialize() const;
    void Save();
    void Changed() {
        if (Adiado)
            Pendente = true;
        else
            Save();
    }
    TSection* FindSection(std::string_view Name);
    TLine* FindKey(TSection& Section, std::string_view Ident);
};

void TIniFile::Impl::Refresh() {
    if (Adiado && Loaded)
        return; // what is in memory is the file, pending writes and all
    std::string Host;
    struct stat Now {};
    const bool Exists = TryHostPath(Path, Host) && ::stat(Host.c_str(), &Now) == 0;
    if (Loaded && Now.st_dev == Stamp.st_dev && Now.st_ino == Stamp.st_ino &&
        Now.st_size == Stamp.st_size && Now.st_mtim.tv_sec == Stamp.st_mtim.tv_sec &&
        Now.st_mtim.tv_nsec == Stamp.st_mtim.tv_nsec)
        return;
    std::string Bytes;
    Unreadable = false;
    if (Exists && !S_ISREG(Now.st_mode)) {
        // A folder (or a device) of the file's name reads as an empty profile, as on Windows,
        // and is never written over.
        Unreadable = true;
        UnreadableCode = S_ISDIR(Now.st_mode) ? FilesDetail::WinErrorFromErrno(EISDIR) : 5;
    } else if (Exists) {
        UnreadableCode = 30; // a read error of the disk
        try {
            std::ifstream File(Host, std::ios::binary);
            if (!File.is_open())
                UnreadableCode = FilesDetail::WinErrorFromErrno(errno ? errno : EACCES);
            Bytes.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
            Unreadable = !File.is_open() || File.bad();
        } catch (const std::ios_base::failure&) {
            Unreadable = true; // libstdc++ raises from the iterator on a read error
        }
        if (Unreadable)
            Bytes.clear();
    }
    Parse(Bytes);
    const struct stat Missing {};
    Stamp = Exists ? Now : Missing;
    Loaded = true;
}

void TIniFile::Impl::Parse(std::string_view Bytes) {
    Preamble.clear();
    Sections.clear();
    std::size_t Start = 0;
    while (Start < Bytes.size()) {
        std::size_t End = Bytes.find_first_of("\r\n", Start);
        if (End == std::string_view::npos)
            End = Bytes.size();
        AnsiString Raw(Bytes.substr(Start, End - Start));
        Start = End;
        if (Start < Bytes.size() && Bytes[Start] == '\r')
            ++Start;
        if (Start < Bytes.size() && Bytes[Start] == '\n')
            ++Start;
        const AnsiString Trimmed = Trim(Raw);
        if (!Trimmed.empty() && Trimmed[0] == '[') {
            // Up to the last "]", so a section name holding "]" reads back as written.
            const std::size_t Close = Trimmed.rfind(']');
            TSection Section;
            Section.Name = Trim(std::string_view(Trimmed).substr(1, Close == AnsiString::npos ? AnsiString::npos : Close - 1));
            Section.Lines.push_back(TLine{std::move(Raw), {}, false});
            Sections.push_back(std::move(Section));
            continue;
        }
        auto& Into = Sections.empty() ? Preamble : Sections.back().Lines;
        Into.push_back(ParseLine(std::move(Raw)));
    }
}

AnsiString TIniFile::Impl::Serialize() const {
    AnsiString Out;
    for (const auto& Line : Preamble)
        Out += Line.Raw + "\r\n";
    for (const auto& Section : Sections)
        for (const auto& Line : Section.Lines)
            Out += Line.Raw + "\r\n";
    return Out;
}

void TIniFile::Impl::Save() {
    std::uint32_t Code = Unreadable ? UnreadableCode : 0;
    if (!Unreadable) {
        try {
            SaveFileSafely(Path, Serialize());
        } catch (const EStreamError& E) {
            Code = E.ErrorCode ? E.ErrorCode : 29;
        }
    }
    Loaded = false; // read the disk again next time, whether the save went through or not
    if (Code)
        throw EIniFileException("Unable to write to " + FileName, Path, Code);
}

TSection* TIniFile::Impl::FindSection(std::string_view Name) {
    const AnsiString Wanted = Trim(Name);
    for (auto& Section : Sections)
        if (AnsiSameText(Section.Name, Wanted))
            return &Section;
    return nullptr;
}

TLine* TIniFile::Impl::FindKey(TSection& Section, std::string_view Ident) {
    const AnsiString Wanted = Trim(Ident);
    for (auto& Line : Section.Lines)
        if (Line.IsKey && AnsiSameText(Line.Key, Wanted))
            return &Line;
    return nullptr;
}

TIniFile::TIniFile(std::string_view FileName) : TIniFile(FileName, false) {}

TIniFile::TIniFile(std::string_view FileName, bool Adiado) : FImpl(std::make_unique<Impl>()) {
    FImpl->Adiado = Adiado;
    FImpl->FileName = AnsiString(FileName);
    FImpl->Path = HasFolder(FileName) ? FImpl->FileName
                                      : IncludeTrailingPathDelimiter(WindowsFolder()) + FImpl->FileName;
}

TIniFile::~TIniFile() = default;

void TIniFile::UpdateFile() {
    if (!FImpl->Pendente)
        return;
    FImpl->Save();
    FImpl->Pendente = false;
}

bool TIniFile::TextToSave(AnsiString& Text) const {
    FImpl->Refresh();
    if (FImpl->Unreadable)
        return false;
    Text = FImpl->Serialize();
    return true;
}

const AnsiString& TIniFile::FileName() const {
    return FImpl->FileName;
}

AnsiString TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                std::string_view Default) const {
    FImpl->Refresh();
    TSection* const Found = FImpl->FindSection(Section);
    const TLine* const Line = Found ? FImpl->FindKey(*Found, Ident) : nullptr;
    return Line ? ValueOf(*Line) : AnsiString(Default);
}

std::int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Ident,
                                   std::int32_t Default) const {
    return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
    const TFolderLock Lock(FImpl->Path);
    FImpl->Refresh();
    const AnsiString Key = Trim(OneLine(Ident));
    const AnsiString Text = Key + "=" + OneLine(Value);
    TSection* Found = FImpl->FindSection(OneLine(Section));
    if (!Found) {
        const bool Empty = FImpl->Sections.empty() && FImpl->Preamble.empty();
        if (!Empty) {
            // A blank line between sections, unless the file already ends with one.
            const auto& Last = FImpl->Sections.empty() ? FImpl->Preamble : FImpl->Sections.back().Lines;
            if (!Last.empty() && !Trim(Last.back().Raw).empty()) {
                auto& Into = FImpl->Sections.empty() ? FImpl->Preamble : FImpl->Sections.back().Lines;
                Into.push_back(TLine{});
            }
        }
        TSection New;
        New.Name = Trim(OneLine(Section));
        New.Lines.push_back(TLine{"[" + New.Name + "]", {}, false});
        FImpl->Sections.push_back(std::move(New));
        Found = &FImpl->Sections.back();
    }
    if (TLine* Line = FImpl->FindKey(*Found, Key)) {
        // The key keeps the spelling it has in the file.
        Line->Raw = Line->Key + "=" + OneLine(Value);
    } else {
        // After the section's last non-blank line, so blank lines that part sections stay.
        std::size_t At = Found->Lines.size();
        while (At > 1 && Trim(Found->Lines[At - 1].Raw).empty())
            --At;
        Found->Lines.insert(Found->Lines.begin() + static_cast<std::ptrdiff_t>(At), TLine{Text, Key, true});
    }
    FImpl->Changed();
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Ident, std::int32_t Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::ReadSection(std::string_view Section, TStrings& Strings) const {
    FImpl->Refresh();
    const TUpdateScope Scope(Strings);
    Strings.Clear();
    TSection* const Found = FImpl->FindSection(Section);
    if (!Found)
        return;
    ForEachKey(*Found, [&](const TLine& Line) { Strings.Add(Line.Key); });
}

void TIniFile::ReadSections(TStrings& Strings) const {
    FImpl->Refresh();
    const TUpdateScope Scope(Strings);
    Strings.Clear();
    std::unordered_set<AnsiString> Seen;
    for (const auto& Section : FImpl->Sections)
        if (Seen.insert(AnsiTextKey(Section.Name)).second)
            Strings.Add(Section.Name);
}

void TIniFile::ReadSectionValues(std::string_view Section, TStrings& Strings) const {
    FImpl->Refresh();
    const TUpdateScope Scope(Strings);
    Strings.Clear();
    TSection* const Found = FImpl->FindSection(Section);
    if (!Found)
        return;
    ForEachKey(*Found, [&](const TLine& Line) { Strings.Add(Line.Key + "=" + ValueOf(Line)); });
}

bool TIniFile::SectionExists(std::string_view Section) const {
    FImpl->Refresh();
    return FImpl->FindSection(Section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view Section, std::string_view Ident) const {
    FImpl->Refresh();
    TSection* const Found = FImpl->FindSection(Section);
    return Found && FImpl->FindKey(*Found, Ident);
}

void TIniFile::EraseSection(std::string_view Section) {
    const TFolderLock Lock(FImpl->Path);
    FImpl->Refresh();
    const AnsiString Wanted = Trim(Section);
    auto& All = FImpl->Sections;
    const auto Before = All.size();
    std::erase_if(All, [&](const TSection& S) { return AnsiSameText(S.Name, Wanted); });
    if (All.size() != Before)
        FImpl->Changed();
}

void TIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
    const TFolderLock Lock(FImpl->Path);
    FImpl->Refresh();
    TSection* const Found = FImpl->FindSection(Section);
    if (!Found)
        return;
    const AnsiString Wanted = Trim(Ident);
    const auto Before = Found->Lines.size();
    std::erase_if(Found->Lines, [&](const TLine& L) { return L.IsKey && AnsiSameText(L.Key, Wanted); });
    if (Found->Lines.size() != Before)
        FImpl->Changed();
}
