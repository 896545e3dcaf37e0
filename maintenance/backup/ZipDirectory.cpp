// ZipDirectory: the end record found at the end of the file, the directory it points at, and
// each entry's local header read back to see that it is what the directory says.
#include "maintenance/backup/ZipDirectory.h"

#include "maintenance/backup/gzioext.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr std::uint32_t LocalSignature = 0x04034B50;
constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::uint16_t DataDescriptorFlag = 0x0008;
constexpr std::int64_t MaxComment = 0xFFFF;

std::uint16_t Word(const std::uint8_t* From) {
    return static_cast<std::uint16_t>(From[0] | (From[1] << 8));
}

std::uint32_t Long(const std::uint8_t* From) {
    return static_cast<std::uint32_t>(From[0]) | (static_cast<std::uint32_t>(From[1]) << 8) |
           (static_cast<std::uint32_t>(From[2]) << 16) | (static_cast<std::uint32_t>(From[3]) << 24);
}

// The end record's position: the last signature whose comment reaches the end of the file.
std::int64_t FindEndRecord(TZipStoredArchive& Archive, std::int64_t Size) {
    const std::int64_t Start = std::max<std::int64_t>(0, Size - static_cast<std::int64_t>(ZipEndRecordSize) - MaxComment);
    std::vector<std::uint8_t> Tail(static_cast<std::size_t>(Size - Start));
    if (!Archive.ReadAt(Start, Tail))
        return -1;
    for (std::int64_t At = static_cast<std::int64_t>(Tail.size()) - static_cast<std::int64_t>(ZipEndRecordSize); At >= 0; --At) {
        const std::uint8_t* Record = Tail.data() + At;
        if (Long(Record) == EndSignature &&
            At + static_cast<std::int64_t>(ZipEndRecordSize) + Word(Record + 20) == static_cast<std::int64_t>(Tail.size()))
            return Start + At;
    }
    return -1;
}

bool LocalHeaderAgrees(TZipStoredArchive& Archive, TZipStoredEntry& Stored, std::uint16_t Flags,
                       std::int64_t DirectoryOffset) {
    const TPkHeader& Header = Stored.Entry.Header;
    std::array<std::uint8_t, ZipLocalHeaderSize> Local;
    if (!Archive.ReadAt(Header.Offset, Local) || Long(&Local[0]) != LocalSignature ||
        Word(&Local[6]) != Flags || Word(&Local[8]) != ZipMethodDeflate ||
        Long(&Local[14]) != Header.Crc || Long(&Local[18]) != Header.CompressedSize ||
        Long(&Local[22]) != Header.UncompressedSize || Word(&Local[26]) != Stored.Entry.Name.size())
        return false;
    std::string Name(Stored.Entry.Name.size(), '\0');
    if (!Archive.ReadAt(Header.Offset + ZipLocalHeaderSize,
                        std::span(reinterpret_cast<std::uint8_t*>(Name.data()), Name.size())) ||
        Name != Stored.Entry.Name)
        return false;
    Stored.Length = static_cast<std::int64_t>(ZipLocalHeaderSize + Name.size()) + Word(&Local[28]) +
                    Header.CompressedSize;
    return Header.Offset + Stored.Length <= DirectoryOffset;
}

} // namespace

TZipStoredArchive::TZipStoredArchive(const AnsiString& Path)
    : FPath(Path), FStream(std::make_unique<TFileStream>(Path, fmOpenRead | fmShareDenyNone)) {}

TZipStoredArchive::~TZipStoredArchive() = default;

bool TZipStoredArchive::ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) {
    if (FStream->Seek(Offset, soBeginning) != Offset)
        return false;
    for (std::size_t Done = 0; Done < Buffer.size();) {
        const auto Count = static_cast<std::int32_t>(
            std::min<std::size_t>(Buffer.size() - Done, std::numeric_limits<std::int32_t>::max()));
        SetLastError(0);
        const std::int32_t Got = FStream->Read(Buffer.data() + Done, Count);
        if (Got <= 0) {
            if (GetLastError() == 0)
                SetLastError(38); // the file ends before the entry does
            return false;
        }
        Done += static_cast<std::size_t>(Got);
    }
    return true;
}

bool ReadZipDirectory(TZipStoredArchive& Archive, std::vector<TZipStoredEntry>& Entries) {
    Entries.clear();
    const std::int64_t End = [&] {
        try {
            TFileStream Probe(Archive.Path(), fmOpenRead | fmShareDenyNone);
            return Probe.Size();
        } catch (const Exception&) {
            return std::int64_t{-1};
        }
    }();
    if (End < static_cast<std::int64_t>(ZipEndRecordSize))
        return false;
    const std::int64_t EndAt = FindEndRecord(Archive, End);
    std::array<std::uint8_t, ZipEndRecordSize> EndRecord;
    if (EndAt < 0 || !Archive.ReadAt(EndAt, EndRecord))
        return false;
    const std::uint16_t Count = Word(&EndRecord[10]);
    const std::int64_t DirectorySize = Long(&EndRecord[12]);
    const std::int64_t DirectoryOffset = Long(&EndRecord[16]);
    if (Word(&EndRecord[4]) != 0 || Word(&EndRecord[6]) != 0 || Word(&EndRecord[8]) != Count ||
        DirectoryOffset + DirectorySize != EndAt)
        return false;
    std::vector<std::uint8_t> Directory(static_cast<std::size_t>(DirectorySize));
    if (!Archive.ReadAt(DirectoryOffset, Directory))
        return false;
    std::size_t At = 0;
    for (std::uint16_t I = 0; I < Count; ++I) {
        if (Directory.size() - At < ZipCentralRecordSize)
            return false;
        const std::uint8_t* Record = Directory.data() + At;
        const std::size_t NameLength = Word(Record + 28);
        const std::size_t Next = At + ZipCentralRecordSize + NameLength + Word(Record + 30) + Word(Record + 32);
        if (Long(Record) != CentralSignature || Next > Directory.size() || Word(Record + 10) != ZipMethodDeflate ||
            (Word(Record + 8) & DataDescriptorFlag) || Word(Record + 34) != 0)
            return false;
        TZipStoredEntry Stored;
        Stored.Entry.Name.assign(reinterpret_cast<const char*>(Record + ZipCentralRecordSize), NameLength);
        TPkHeader& Header = Stored.Entry.Header;
        Header.DateTime = Long(Record + 12);
        Header.Crc = Long(Record + 16);
        Header.CompressedSize = Long(Record + 20);
        Header.UncompressedSize = Long(Record + 24);
        Header.Attributes = Long(Record + 38);
        Header.Offset = Long(Record + 42);
        // The new directory's flags are worked out from the name again: they must be these.
        if (Word(Record + 8) != ZipEntryFlags(Stored.Entry.Name) ||
            !LocalHeaderAgrees(Archive, Stored, Word(Record + 8), DirectoryOffset))
            return false;
        Entries.push_back(std::move(Stored));
        At = Next;
    }
    return At == Directory.size();
}
