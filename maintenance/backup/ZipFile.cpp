// ZipFile: the writer's files through the run-time layer: its streams with the class
// library's share modes, its path policy, FindFirst, FileAge and FileGetAttr.
#include "maintenance/backup/ZipFile.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RegularFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <limits>

namespace {

std::int64_t WriteBudget = -1;

// Reads in blocks; a block cut short by an error, or a file that ends before the size it had
// when it was opened, is a read error: a backup must not take half a file for a whole one.
class TStreamSource : public TZipSource {
public:
    TStreamSource(std::unique_ptr<TRegularFileStream> Stream, std::int64_t Size)
        : FStream(std::move(Stream)), FExpected(Size) {}

    std::ptrdiff_t Read(std::span<std::uint8_t> Buffer) override {
        const auto Count = static_cast<std::int32_t>(
            std::min<std::size_t>(Buffer.size(), std::numeric_limits<std::int32_t>::max()));
        SetLastError(0);
        const std::int32_t Got = FStream->Read(Buffer.data(), Count);
        if (Got < Count && GetLastError() != 0)
            return -1;
        FRead += Got;
        if (Got == 0 && FRead < FExpected)
            return -1;
        return Got;
    }

private:
    std::unique_ptr<TRegularFileStream> FStream;
    std::int64_t FExpected;
    std::int64_t FRead = 0;
};

// Keeps the size and position itself: the writer asks for the size at every entry, and each
// question would cost the stream three seeks.
class TStreamSink : public TZipSink {
public:
    explicit TStreamSink(std::unique_ptr<TFileStream> Stream)
        : FStream(std::move(Stream)), FSize(FStream->Size()) {}

    std::int64_t Size() override { return FStream ? FSize : -1; }
    bool Seek(std::int64_t Position) override {
        if (!FStream || FStream->Seek(Position, soBeginning) != Position)
            return false;
        FPosition = Position;
        return true;
    }
    bool Write(std::span<const std::uint8_t> Data) override {
        if (!FStream || Data.size() > std::numeric_limits<std::int32_t>::max())
            return false;
        const auto Count = static_cast<std::int32_t>(Data.size());
        if (WriteBudget >= 0) {
            if (Count > WriteBudget) {
                SetLastError(112); // as the disk would say
                return false;
            }
            WriteBudget -= Count;
        }
        const std::int32_t Written = FStream->Write(Data.data(), Count);
        FPosition += Written;
        FSize = std::max(FSize, FPosition);
        return Written == Count;
    }
    bool Truncate(std::int64_t Length) override {
        if (!FStream)
            return false;
        try {
            FStream->SetSize(Length);
        } catch (const EStreamError&) {
            return false;
        }
        FSize = Length;
        return Seek(Length);
    }
    bool Close() override {
        FStream.reset();
        return true;
    }

private:
    std::unique_ptr<TFileStream> FStream;
    std::int64_t FSize;
    std::int64_t FPosition = 0;
};

// The last write as a DOS date-time, held to the years the format can count.
std::uint32_t DosDateTime(const AnsiString& Path) {
    constexpr std::uint32_t Earliest = (1 << 21) | (1 << 16); // 1980-01-01 00:00:00
    constexpr std::uint32_t Latest = 0xFF9FBF7D;              // 2107-12-31 23:59:58
    TDateTime Age = 0;
    if (!FileAge(Path, Age))
        return Earliest;
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Age, Year, Month, Day);
    if (Year < 1980)
        return Earliest;
    if (Year > 2107)
        return Latest;
    return static_cast<std::uint32_t>(DateTimeToFileDate(Age));
}

} // namespace

void SetZipWriteBudget(std::int64_t Bytes) {
    WriteBudget = Bytes;
}

TZipSourceFile OpenZipSource(const AnsiString& Path) {
    // A FIFO or a device among the files would hold the run in its open or its reads.
    auto Stream = std::make_unique<TRegularFileStream>(Path, true);
    TZipSourceFile Source;
    Source.Size = Stream->Size();
    Source.DosDateTime = DosDateTime(Path);
    const std::int32_t Attributes = FileGetAttr(Path);
    Source.Attributes =
        static_cast<std::uint32_t>(Attributes < 0 ? std::int32_t{faArchive} : Attributes);
    Source.Stream = std::make_unique<TStreamSource>(std::move(Stream), Source.Size);
    return Source;
}

TFileIdentity CreateZipArchive(const AnsiString& Path, bool OnlyNew) {
    const int Handle = OnlyNew ? FileCreateNew(Path) : FileCreate(Path);
    if (Handle < 0) {
        const std::uint32_t Code = GetLastError();
        throw EInOutError(SysErrorMessage(Code), static_cast<int>(Code));
    }
    const std::optional<TFileStamp> Stamp = HandleStamp(Handle);
    FileClose(Handle);
    return Stamp ? Stamp->Identity : TFileIdentity{};
}

std::unique_ptr<TZipSink> OpenZipArchive(const AnsiString& Path, const std::optional<TFileIdentity>& Made) {
    try {
        auto File = std::make_unique<TFileStream>(Path, fmOpenReadWrite | fmShareDenyNone);
        if (Made) {
            const std::optional<TFileStamp> Stamp = HandleStamp(File->Handle());
            if (!Stamp || Stamp->Identity != *Made) {
                SetLastError(2);
                return nullptr;
            }
        }
        return std::make_unique<TStreamSink>(std::move(File));
    } catch (const EStreamError&) {
        return nullptr;
    }
}

bool RemoveZipArchive(const AnsiString& Path) {
    return DeleteFile(Path);
}

bool ZipFileExists(const AnsiString& Path) {
    return FileExists(Path);
}

bool ZipSameFile(const AnsiString& Path1, const AnsiString& Path2) {
    // Names that differ in more than case cannot reach one file: no need to look them up.
    if (!AnsiSameText(ExtractFileName(Path1), ExtractFileName(Path2)))
        return false;
    std::string Host1, Host2;
    return TryHostPath(ExpandFileName(Path1), Host1) && TryHostPath(ExpandFileName(Path2), Host2) &&
           Host1 == Host2;
}

std::vector<AnsiString> ZipFindFiles(const AnsiString& Mask) {
    std::vector<AnsiString> Names;
    TSearchRec Found;
    for (int Result = FindFirst(Mask, faAnyFile, Found); Result == 0; Result = FindNext(Found)) {
        if (Found.Name == "." || Found.Name == ".." || (Found.Attr & (faDirectory | faVolumeID)))
            continue;
        Names.push_back(Found.Name);
    }
    FindClose(Found);
    return Names;
}
