// ZipFile: the writer's files on the C and C++ libraries' file access.
#include "maintenance/backup/ZipFile.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

fs::path DiskPath(const AnsiString& Path) {
    std::string Utf8 = Cp1252::ToUtf8(Path);
    for (char& C : Utf8)
        if (C == '\\')
            C = '/';
    return fs::path(Utf8);
}

struct TFileCloser {
    void operator()(std::FILE* File) const { std::fclose(File); }
};
using PFile = std::unique_ptr<std::FILE, TFileCloser>;

class TStdioSource : public TZipSource {
public:
    explicit TStdioSource(PFile File) : FFile(std::move(File)) {}
    std::ptrdiff_t Read(std::span<std::uint8_t> Buffer) override {
        const std::size_t Count = std::fread(Buffer.data(), 1, Buffer.size(), FFile.get());
        if (Count < Buffer.size() && std::ferror(FFile.get()))
            return -1;
        return static_cast<std::ptrdiff_t>(Count);
    }

private:
    PFile FFile;
};

class TStdioSink : public TZipSink {
public:
    TStdioSink(PFile File, fs::path Path) : FFile(std::move(File)), FPath(std::move(Path)) {}
    std::int64_t Size() override {
        if (!FFile || std::fflush(FFile.get()) != 0)
            return -1;
        std::error_code Error;
        const auto Length = fs::file_size(FPath, Error);
        return Error ? -1 : static_cast<std::int64_t>(Length);
    }
    bool Seek(std::int64_t Position) override {
        return FFile && std::fseek(FFile.get(), static_cast<long>(Position), SEEK_SET) == 0;
    }
    bool Write(std::span<const std::uint8_t> Data) override {
        return FFile && std::fwrite(Data.data(), 1, Data.size(), FFile.get()) == Data.size();
    }
    bool Truncate(std::int64_t Length) override {
        if (!FFile || std::fflush(FFile.get()) != 0)
            return false;
        std::error_code Error;
        fs::resize_file(FPath, static_cast<std::uintmax_t>(Length), Error);
        return !Error && Seek(Length);
    }
    bool Close() override {
        if (!FFile)
            return true;
        return std::fclose(FFile.release()) == 0;
    }

private:
    PFile FFile;
    fs::path FPath;
};

std::uint32_t DosDateTimeOf(fs::file_time_type Time) {
    const auto System = std::chrono::file_clock::to_sys(Time);
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(System);
    const std::tm* Local = std::localtime(&Seconds);
    if (!Local || Local->tm_year < 80)
        return (1 << 21) | (1 << 16);
    return static_cast<std::uint32_t>(((Local->tm_year - 80) << 25) | ((Local->tm_mon + 1) << 21) |
                                      (Local->tm_mday << 16) | (Local->tm_hour << 11) |
                                      (Local->tm_min << 5) | (Local->tm_sec / 2));
}

} // namespace

TZipSourceFile OpenZipSource(const AnsiString& Path) {
    const fs::path Disk = DiskPath(Path);
    std::error_code Error;
    const auto Status = fs::status(Disk, Error);
    PFile File(fs::is_regular_file(Status) ? std::fopen(Disk.c_str(), "rb") : nullptr);
    if (!File)
        throw EInOutError("File not found", 2);
    TZipSourceFile Source;
    Source.Size = static_cast<std::int64_t>(fs::file_size(Disk, Error));
    Source.DosDateTime = DosDateTimeOf(fs::last_write_time(Disk, Error));
    const bool ReadOnly = (Status.permissions() & fs::perms::owner_write) == fs::perms::none;
    Source.Attributes = 0x20 | (ReadOnly ? 0x01 : 0);
    Source.Stream = std::make_unique<TStdioSource>(std::move(File));
    return Source;
}

void CreateZipArchive(const AnsiString& Path) {
    PFile File(std::fopen(DiskPath(Path).c_str(), "wb"));
    if (!File)
        throw EInOutError("File access denied", 5);
}

std::unique_ptr<TZipSink> OpenZipArchive(const AnsiString& Path) {
    const fs::path Disk = DiskPath(Path);
    PFile File(std::fopen(Disk.c_str(), "r+b"));
    if (!File)
        return nullptr;
    return std::make_unique<TStdioSink>(std::move(File), Disk);
}

bool RemoveZipArchive(const AnsiString& Path) {
    std::error_code Error;
    return fs::remove(DiskPath(Path), Error);
}

bool ZipFileExists(const AnsiString& Path) {
    std::error_code Error;
    return fs::is_regular_file(DiskPath(Path), Error);
}

bool ZipSameFile(const AnsiString& Path1, const AnsiString& Path2) {
    std::error_code Error;
    return fs::equivalent(DiskPath(Path1), DiskPath(Path2), Error) && !Error;
}

namespace {

bool MatchesMask(std::string_view Name, std::string_view Mask) {
    if (Mask.empty())
        return Name.empty();
    if (Mask.front() == '*')
        return MatchesMask(Name, Mask.substr(1)) ||
               (!Name.empty() && MatchesMask(Name.substr(1), Mask));
    if (Name.empty())
        return false;
    const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C + 32) : C; };
    if (Mask.front() != '?' && Lower(Mask.front()) != Lower(Name.front()))
        return false;
    return MatchesMask(Name.substr(1), Mask.substr(1));
}

} // namespace

std::vector<AnsiString> ZipFindFiles(const AnsiString& Mask) {
    const AnsiString Folder = ZipFilePath(Mask);
    const AnsiString Pattern = Mask.substr(Folder.size());
    std::vector<AnsiString> Names;
    std::error_code Error;
    for (const auto& Entry : fs::directory_iterator(DiskPath(Folder.empty() ? "." : Folder), Error)) {
        const AnsiString Name = Cp1252::FromUtf8(Entry.path().filename().string());
        if (Entry.is_regular_file(Error) && MatchesMask(Name, Pattern))
            Names.push_back(Name);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

AnsiString ZipFilePath(const AnsiString& FileName) {
    const std::size_t Cut = FileName.find_last_of("\\/:");
    return Cut == AnsiString::npos ? AnsiString() : FileName.substr(0, Cut + 1);
}
