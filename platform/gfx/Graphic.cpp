// TGraphic: file loading and saving shared by every graphic. A save writes a temporary file
// beside the target and renames it over, so a failed save never leaves half a picture.
#include "platform/gfx/Graphic.h"
#include "platform/rtl/Cp1252.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string SystemMessage(int Error) { return std::strerror(Error); }

std::vector<std::uint8_t> ReadWholeFile(const AnsiString& FileName) {
    const std::string Path = Cp1252::ToUtf8(FileName);
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw EFOpenError("Cannot open file \"" + FileName + "\". " + SystemMessage(errno));
    std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad())
        throw EReadError("Cannot read file \"" + FileName + "\". " + SystemMessage(errno));
    return Bytes;
}

// A symbolic link is followed: the file it names is replaced, the link stays.
std::string RealTarget(const std::string& Path) {
    std::error_code Error;
    if (!std::filesystem::is_symlink(Path, Error))
        return Path;
    const auto Target = std::filesystem::weakly_canonical(Path, Error);
    return Error ? Path : Target.string();
}

void WriteWholeFileAtomically(const AnsiString& FileName, const std::vector<std::uint8_t>& Bytes) {
    const std::string Path = RealTarget(Cp1252::ToUtf8(FileName));
    std::string Temporary = Path + ".zent-XXXXXX";
    const int Fd = ::mkstemp(Temporary.data());
    auto Failed = [&](int Error) {
        throw EFCreateError("Cannot create file \"" + FileName + "\". " + SystemMessage(Error));
    };
    if (Fd < 0)
        Failed(errno);
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0) {
            const int Error = errno;
            ::close(Fd);
            ::unlink(Temporary.c_str());
            Failed(Error);
        }
        Done += static_cast<std::size_t>(N);
    }
    struct stat Old {};
    const mode_t Mode = ::stat(Path.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : 0644;
    ::fchmod(Fd, Mode);
    if (::fsync(Fd) != 0 || ::close(Fd) != 0) {
        const int Error = errno;
        ::unlink(Temporary.c_str());
        Failed(Error);
    }
    if (::rename(Temporary.c_str(), Path.c_str()) != 0) {
        const int Error = errno;
        ::unlink(Temporary.c_str());
        Failed(Error);
    }
    // The rename itself reaches the disk with the folder's entry.
    const std::string Folder = std::filesystem::path(Path).parent_path().string();
    const int Dir = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (Dir >= 0) {
        ::fsync(Dir);
        ::close(Dir);
    }
}

} // namespace

void TGraphic::SetTransparent(bool Value) {
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    Changed();
}

void TGraphic::LoadFromFile(const AnsiString& FileName) { LoadFromBytes(ReadWholeFile(FileName)); }

void TGraphic::SaveToFile(const AnsiString& FileName) const {
    WriteWholeFileAtomically(FileName, SaveToBytes());
}

void TGraphic::Changed() {
    if (OnChange)
        OnChange(this);
}
