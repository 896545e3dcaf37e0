// The autostart entry: written whole through the save helper, read back line by line.
#include "maintenance/registry/AutoStartEntry.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/StringList.h"

#include <cstdlib>

namespace {

std::string UnescapeStringValue(std::string_view Value) {
    std::string Out;
    for (std::size_t I = 0; I < Value.size(); ++I) {
        // A backslash that ends the value has nothing after it to escape, so it is copied as it
        // stands.
        if (Value[I] != '\\' || I + 1 == Value.size()) {
            Out += Value[I];
            continue;
        }
        switch (const char Next = Value[++I]) {
        case 's': Out += ' '; break;
        case 'n': Out += '\n'; break;
        case 't': Out += '\t'; break;
        case 'r': Out += '\r'; break;
        case '\\': Out += '\\'; break;
        default: // not a string escape: left for the Exec quoting rules
            Out += '\\';
            Out += Next;
        }
    }
    return Out;
}

// ReadAutoStartEntry uses this test to switch InGroup on each header, whatever group it names.
bool IsGroupHeader(std::string_view Line) {
    return !Line.empty() && Line.front() == '[';
}

} // namespace

std::string RunningProgramPath() {
    return HostProgramFile();
}

AnsiString AutoStartFolder() {
    const std::string Config = HostConfigHome();
    // An empty config home means there is no folder. The trailing "/" lets AutoStartFileName
    // append the file name directly.
    return Config.empty() ? AnsiString() : FromHostPath(Config + "/autostart/");
}

AnsiString AutoStartFileName() {
    const AnsiString Folder = AutoStartFolder();
    // The file name loses its folder and extension, so a program at /opt/k/kopiva.bin gives the
    // entry kopiva.desktop.
    const AnsiString Program = ChangeFileExt(ExtractFileName(FromHostPath(RunningProgramPath())), "");
    if (Folder.empty() || Program.empty())
        return {};
    return Folder + Program + ".desktop";
}

// Each escape goes before its character. For example, a"b%c becomes "a\"b%%c": the quote gets a
// backslash and the percent sign is doubled.
std::string QuoteExecArgument(std::string_view Utf8) {
    std::string Out = "\"";
    for (const char C : Utf8) {
        if (C == '"' || C == '`' || C == '$' || C == '\\')
            Out += '\\';
        else if (C == '%')
            Out += '%';
        Out += C;
    }
    return Out + '"';
}

std::string EscapeStringValue(std::string_view Utf8) {
    std::string Out;
    for (const char C : Utf8) {
        switch (C) {
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        // Only a blank that is the first character becomes \s, because ReadAutoStartEntry trims
        // the left of each value and would otherwise lose it. Later blanks stay literal.
        case ' ': Out += Out.empty() ? "\\s" : " "; break;
        default: Out += C;
        }
    }
    return Out;
}

TEntryEnvironment RunningProgramEnvironment() {
    TEntryEnvironment Environment;
    // ZENT_HOME is always added. The other three are added only when they are set and not empty,
    // in the order listed.
    std::string Home = HostPath(ProgramFolder());
    Environment.emplace_back("ZENT_HOME", Home);
    for (const char* Name : {"ZENT_ROOT", "ZENT_WINDIR", "ZENT_REGISTRY"})
        if (const char* Value = std::getenv(Name); Value && *Value)
            Environment.emplace_back(Name, Value);
    return Environment;
}

std::string AutoStartEntryText(std::string_view Name, std::string_view ProgramPath, bool Hidden,
                               const TEntryEnvironment& Environment) {
    std::string Exec;
    // Each NAME=value pair is quoted as one argument. For example, with ZENT_HOME=/opt/k and path
    // /opt/k/kopiva, Exec is env "ZENT_HOME=/opt/k" "/opt/k/kopiva".
    if (!Environment.empty()) {
        Exec = "env ";
        for (const auto& [Variable, Value] : Environment)
            Exec += QuoteExecArgument(Variable + "=" + Value) + " ";
    }
    Exec += QuoteExecArgument(ProgramPath);
    // The quoted Exec is escaped again as a string value, so each backslash that quoting added is
    // doubled in the file. Name is converted from Windows-1252 to UTF-8 before escaping.
    std::string Text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" + EscapeStringValue(Cp1252::ToUtf8(Name)) + "\n"
                       "Exec=" + EscapeStringValue(Exec) + "\n";
    if (Hidden)
        Text += "Hidden=true\n";
    return Text;
}

TAutoStartEntry ReadAutoStartEntry(std::string_view FileName) {
    TAutoStartEntry Entry;
    if (FileName.empty() || !FileExists(FileName))
        return Entry;
    TStringList Lines;
    try {
        Lines.LoadFromFile(FileName);
    } catch (const Exception&) {
        return Entry; // unreadable: as if there were no entry
    }
    // Exists is true once the file loads, even when no key is found in it.
    Entry.Exists = true;
    bool InGroup = false;
    for (int I = 0; I < Lines.Count(); ++I) {
        const AnsiString Line = Lines[I];
        if (IsGroupHeader(Line)) {
            InGroup = Line == "[Desktop Entry]";
            continue;
        }
        const std::size_t Equals = Line.find('=');
        // Lines before the first header, lines in other groups, comments and lines without '=' are
        // skipped.
        if (!InGroup || Line.empty() || Line.front() == '#' || Equals == AnsiString::npos)
            continue;
        const AnsiString Key = Trim(std::string_view(Line).substr(0, Equals));
        // Only the left of the value is trimmed, and then it is unescaped. A repeated key is
        // overwritten, so the last one wins.
        const std::string Value = UnescapeStringValue(TrimLeft(std::string_view(Line).substr(Equals + 1)));
        if (Key == "Name")
            Entry.Name = Cp1252::FromUtf8(Value);
        else if (Key == "Exec")
            Entry.Exec = Value;
        else if (Key == "Hidden")
            Entry.Hidden = Trim(Value) == "true";
    }
    return Entry;
}

void WriteAutoStartEntry(std::string_view FileName, std::string_view Name,
                         std::string_view ProgramPath, bool Hidden,
                         const TEntryEnvironment& Environment) {
    const AnsiString Folder = ExtractFilePath(FileName);
    // The folder is made first so that SaveFileSafely has somewhere to write the file.
    if (!Folder.empty() && !DirectoryExists(Folder))
        ForceDirectories(Folder);
    SaveFileSafely(FileName, AutoStartEntryText(Name, ProgramPath, Hidden, Environment));
}
