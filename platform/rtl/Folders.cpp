// The program, Windows, temporary and special folders.
#include "platform/rtl/Folders.h"

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Env(const char* Name) {
    const char* Value = std::getenv(Name);
    // An unset variable and one set to "" both come back as "", so callers only need to test
    // empty().
    return Value && *Value ? Value : std::string();
}

std::string WithoutTrailingSlash(std::string Path) {
    // The size() > 1 test keeps a lone "/" as the root, while "/home/a//" becomes "/home/a".
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

std::string Home() {
    return WithoutTrailingSlash(Env("HOME"));
}

std::string XdgFolder(const char* Variable, const char* Default) {
    const std::string Folder = WithoutTrailingSlash(Env(Variable));
    // An unset or empty Variable falls back to the home plus Default; with no home either, this
    // yields Default alone, such as "/.local/share".
    return Folder.empty() ? Home() + Default : Folder;
}

// The configuration home, or "/.config" when no home is known (as an unset $HOME gave).
std::string ConfigFolder() {
    const std::string Config = HostConfigHome();
    return Config.empty() ? "/.config" : Config;
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a quoted path, absolute or starting with $HOME.
std::string DesktopFolder() {
    std::ifstream File(ConfigFolder() + "/user-dirs.dirs");
    std::string Line;
    while (std::getline(File, Line)) {
        const std::string Key = "XDG_DESKTOP_DIR=";
        // rfind(Key, 0) is a prefix test, so indented or commented-out lines never match.
        if (Line.rfind(Key, 0) != 0)
            continue;
        std::string Value = Line.substr(Key.size());
        if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
            Value = Value.substr(1, Value.size() - 2);
        if (Value.rfind("$HOME", 0) == 0)
            return WithoutTrailingSlash(Home() + Value.substr(5));
        if (!Value.empty() && Value.front() == '/')
            return WithoutTrailingSlash(Value);
    }
    // Reached when the file is missing or no matching line holds an absolute or $HOME path.
    return Home() + "/Desktop";
}

} // namespace

std::string HostConfigHome() {
    const std::string Config = WithoutTrailingSlash(Env("XDG_CONFIG_HOME"));
    if (!Config.empty() && Config.front() == '/')
        return Config;
    const std::string Home = ::Home();
    if (!Home.empty() && Home.front() == '/')
        return Home == "/" ? "/.config" : Home + "/.config";
    return {};
}

std::string HostProgramFile() {
    std::string Exe(4096, '\0');
    const ssize_t Length = ::readlink("/proc/self/exe", Exe.data(), Exe.size());
    // readlink gives -1 on failure and writes no terminating NUL, so the buffer is cut to the
    // bytes it wrote, or to "".
    Exe.resize(Length > 0 ? static_cast<std::size_t>(Length) : 0);
    return Exe;
}

AnsiString ProgramFolder() {
    std::string Folder = Env("ZENT_HOME");
    if (Folder.empty()) {
        const std::string Exe = HostProgramFile();
        // rfind + 1 keeps the final "/"; with no "/", npos + 1 wraps to 0 and the folder is "".
        Folder = Exe.substr(0, Exe.rfind('/') + 1);
    }
    return IncludeTrailingPathDelimiter(FromHostPath(Folder));
}

AnsiString WindowsFolder() {
    std::string Folder = Env("ZENT_WINDIR");
    if (Folder.empty())
        Folder = ConfigFolder() + "/zent";
    const AnsiString Name = FromHostPath(WithoutTrailingSlash(Folder));
    // Called on every request, so a folder deleted meanwhile is made again.
    ForceDirectories(Name);
    return Name;
}

AnsiString HomeFolder() {
    const std::string Folder = Home();
    return Folder.empty() ? AnsiString() : FromHostPath(Folder);
}

AnsiString TempFolder() {
    const std::string Folder = Env("TMPDIR");
    return IncludeTrailingPathDelimiter(FromHostPath(Folder.empty() ? "/tmp" : Folder));
}

AnsiString SpecialFolder(int Csidl) {
    switch (Csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return FromHostPath(DesktopFolder());
    case CSIDL_PROGRAMS:
        return FromHostPath(XdgFolder("XDG_DATA_HOME", "/.local/share") + "/applications");
    default:
        // Any other CSIDL has no Linux place and gives "".
        return {};
    }
}
