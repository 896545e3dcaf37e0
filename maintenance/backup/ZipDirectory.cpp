// ZipDirectory: the end record found at the end of the file, the directory it points at, and
// each entry's local header read back to see that it is what the directory says.
#include "maintenance/backup/ZipDirectory.h"

#include "maintenance/backup/gzioext.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/RegularFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace {

// Little-endian signatures of the local header, central record and end record. The flag is bit 3
// of the general-purpose flags. MaxComment is the largest length a 16-bit comment field can state.
constexpr std::uint32_t LocalSignature = 0x04034B50;
constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::uint16_t DataDescriptorFlag = 0x0008;
constexpr std::int64_t MaxComment = 0xFFFF;

// Reads a little-endian 16-bit field, so bytes 0x34, 0x12 give 0x1234.
std::uint16_t Word(const std::uint8_t* From) {
    return static_cast<std::uint16_t>(From[0] | (From[1] << 8));
}

std::uint32_t Long(const std::uint8_t* From) {
    return static_cast<std::uint32_t>(From[0]) | (static_cast<std::uint32_t>(From[1]) << 8) |
           (static_cast<std::uint32_t>(From[2]) << 16) | (static_cast<std::uint32_t>(From[3]) << 24);
}

// The end record's position: the last signature whose comment reaches the end of the file.
std::int64_t FindEndRecord(TZipStoredArchive& Archive, std::int64_t Size) {
    // The end record starts at most its own size plus a 65535-byte comment from the end. A smaller
    // file is read whole, because Start is held at 0.
    const std::int64_t Start = std::max<std::int64_t>(0, Size - static_cast<std::int64_t>(ZipEndRecordSize) - MaxComment);
    std::vector<std::uint8_t> Tail(static_cast<std::size_t>(Size - Start));
    if (!Archive.ReadAt(Start, Tail))
        return -1;
    // Scans backward from the last place a whole record fits, so the last match wins. The comment
    // length at offset 20 must carry the record exactly to the tail's end. With a 100-byte tail
    // and a 22-byte record, a signature at 78 needs comment length 0. A signature found inside a
    // comment fails this sum.
    for (std::int64_t At = static_cast<std::int64_t>(Tail.size()) - static_cast<std::int64_t>(ZipEndRecordSize); At >= 0; --At) {
        const std::uint8_t* Record = Tail.data() + At;
        if (Long(Record) == EndSignature &&
            At + static_cast<std::int64_t>(ZipEndRecordSize) + Word(Record + 20) == static_cast<std::int64_t>(Tail.size()))
            return Start + At;
    }
    // No signature gave a record that ends the file.
    return -1;
}

bool LocalHeaderAgrees(TZipStoredArchive& Archive, TZipStoredEntry& Stored, std::uint16_t Flags,
                       std::int64_t DirectoryOffset) {
    const TPkHeader& Header = Stored.Entry.Header;
    std::array<std::uint8_t, ZipLocalHeaderSize> Local;
    // The flags, method, CRC, both sizes and name length must repeat the directory's. The local
    // extra-field length at 28 is not compared, because it may differ from the directory's.
    if (!Archive.ReadAt(Header.Offset, Local) || Long(&Local[0]) != LocalSignature ||
        Word(&Local[6]) != Flags || Word(&Local[8]) != ZipMethodDeflate ||
        Long(&Local[14]) != Header.Crc || Long(&Local[18]) != Header.CompressedSize ||
        Long(&Local[22]) != Header.UncompressedSize || Word(&Local[26]) != Stored.Entry.Name.size())
        return false;
    // The local name bytes must equal the directory name byte for byte.
    std::string Name(Stored.Entry.Name.size(), '\0');
    if (!Archive.ReadAt(Header.Offset + ZipLocalHeaderSize,
                        std::span(reinterpret_cast<std::uint8_t*>(Name.data()), Name.size())) ||
        Name != Stored.Entry.Name)
        return false;
    // Length spans the fixed header, name, local extra field and compressed data. The entry must
    // end at or before the directory, not run into it.
    Stored.Length = static_cast<std::int64_t>(ZipLocalHeaderSize + Name.size()) + Word(&Local[28]) +
                    Header.CompressedSize;
    return Header.Offset + Stored.Length <= DirectoryOffset;
}

// Entries whose bytes overlap, in the order they lie in the archive, are marked.
void MarkOverlaps(std::vector<TZipStoredEntry>& Entries) {
    // Indices sorted by header offset, so each pair of neighbours in file order is compared, and
    // both members of an overlapping pair are marked.
    std::vector<std::size_t> Order(Entries.size());
    std::iota(Order.begin(), Order.end(), std::size_t{0});
    std::sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) {
        return Entries[A].Entry.Header.Offset < Entries[B].Entry.Header.Offset;
    });
    for (std::size_t I = 1; I < Order.size(); ++I) {
        TZipStoredEntry& Before = Entries[Order[I - 1]];
        TZipStoredEntry& After = Entries[Order[I]];
        if (Before.Entry.Header.Offset + Before.Length > After.Entry.Header.Offset)
            Before.Apart = After.Apart = false;
    }
}

} // namespace

TZipStoredArchive::TZipStoredArchive(const AnsiString& Path)
    : FPath(Path), FStream(std::make_unique<TRegularFileStream>(Path, false)) {}

TZipStoredArchive::~TZipStoredArchive() = default;

std::int64_t TZipStoredArchive::Size() {
    return FStream->Size();
}

// Seek gives the position reached, so any other value means Offset cannot be reached.
bool TZipStoredArchive::ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) {
    if (FStream->Seek(Offset, soBeginning) != Offset)
        return false;
    // Reads in slices of at most the int32 maximum, since the stream's Read counts in int32.
    for (std::size_t Done = 0; Done < Buffer.size();) {
        const auto Count = static_cast<std::int32_t>(
            std::min<std::size_t>(Buffer.size() - Done, std::numeric_limits<std::int32_t>::max()));
        SetLastError(0);
        const std::int32_t Got = FStream->Read(Buffer.data() + Done, Count);
        // A read of zero or less ends the loop, which would otherwise never finish at end of file.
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
    // A Size of -1 also fails this check.
    const std::int64_t End = Archive.Size();
    if (End < static_cast<std::int64_t>(ZipEndRecordSize))
        return false;
    const std::int64_t EndAt = FindEndRecord(Archive, End);
    std::array<std::uint8_t, ZipEndRecordSize> EndRecord;
    if (EndAt < 0 || !Archive.ReadAt(EndAt, EndRecord))
        return false;
    const std::uint16_t Count = Word(&EndRecord[10]);
    const std::int64_t DirectorySize = Long(&EndRecord[12]);
    const std::int64_t DirectoryOffset = Long(&EndRecord[16]);
    // Both disk numbers must be zero, the count on this disk must equal the total, and the
    // directory must end exactly where the end record begins, leaving no bytes between them.
    if (Word(&EndRecord[4]) != 0 || Word(&EndRecord[6]) != 0 || Word(&EndRecord[8]) != Count ||
        DirectoryOffset + DirectorySize != EndAt)
        return false;
    std::vector<std::uint8_t> Directory(static_cast<std::size_t>(DirectorySize));
    if (!Archive.ReadAt(DirectoryOffset, Directory))
        return false;
    std::size_t At = 0;
    for (std::uint16_t I = 0; I < Count; ++I) {
        // At never passes the buffer's size, because Next is checked against it below, so this
        // subtraction cannot wrap.
        if (Directory.size() - At < ZipCentralRecordSize)
            return false;
        const std::uint8_t* Record = Directory.data() + At;
        const std::size_t NameLength = Word(Record + 28);
        // Next skips the name, extra field and comment, whose lengths sit at 28, 30 and 32. A
        // record is refused when its method is not deflate, its data-descriptor bit is set, or its
        // start disk at 34 is not zero.
        const std::size_t Next = At + ZipCentralRecordSize + NameLength + Word(Record + 30) + Word(Record + 32);
        if (Long(Record) != CentralSignature || Next > Directory.size() || Word(Record + 10) != ZipMethodDeflate ||
            (Word(Record + 8) & DataDescriptorFlag) || Word(Record + 34) != 0)
            return false;
        TZipStoredEntry Stored;
        Stored.Entry.Name.assign(reinterpret_cast<const char*>(Record + ZipCentralRecordSize), NameLength);
        TPkHeader& Header = Stored.Entry.Header;
        // Directory offsets: date-time 12, CRC 16, compressed size 20, uncompressed size 24,
        // external attributes 38, local header offset 42.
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
    // Bytes left after Count records mean the directory holds more than it says.
    if (At != Directory.size())
        return false;
    // Overlaps are marked only once every entry has its Length.
    MarkOverlaps(Entries);
    return true;
}

// Crc and Out run across every Feed call, and Header gives the totals Whole compares them with.
struct TZipInflateCheck::TState {
    z_stream Stream{};
    bool Ready = false;
    bool Ended = false;   // the stream's end was met
    bool Broken = false;  // bad data, bytes after the end, or more than the stated size
    std::uint32_t Crc = 0;
    std::uint64_t Out = 0;
    TPkHeader Header;
};

TZipInflateCheck::TZipInflateCheck(const TPkHeader& Header) : FState(std::make_unique<TState>()) {
    FState->Header = Header;
    FState->Crc = static_cast<std::uint32_t>(::crc32(0, nullptr, 0));
    // Negative window bits inflate raw deflate with no zlib header. A failed init is Broken from
    // the start, so Whole is false.
    FState->Ready = ::inflateInit2(&FState->Stream, -MAX_WBITS) == Z_OK;
    FState->Broken = !FState->Ready;
}

TZipInflateCheck::~TZipInflateCheck() {
    if (FState->Ready)
        ::inflateEnd(&FState->Stream);
}

void TZipInflateCheck::Feed(std::span<const std::uint8_t> Compressed) {
    TState& S = *FState;
    // An empty span changes nothing, even after the stream's end.
    if (S.Broken || Compressed.empty())
        return;
    if (S.Ended) {
        S.Broken = true; // data past the stream's end belongs to no stream
        return;
    }
    std::array<std::uint8_t, ZipBufferSize> Block;
    S.Stream.next_in = const_cast<Bytef*>(Compressed.data());
    S.Stream.avail_in = static_cast<uInt>(Compressed.size());
    // Goes on while input remains or the last pass filled the block, since a full block may leave
    // output still waiting in zlib.
    while (!S.Ended && !S.Broken && (S.Stream.avail_in > 0 || S.Stream.avail_out == 0)) {
        S.Stream.next_out = Block.data();
        S.Stream.avail_out = static_cast<uInt>(Block.size());
        const int Result = ::inflate(&S.Stream, Z_NO_FLUSH);
        const std::size_t Made = Block.size() - S.Stream.avail_out;
        S.Out += Made;
        // Checked before the CRC, so inflating stops at the first block that passes the stated
        // size.
        if (S.Out > S.Header.UncompressedSize) {
            S.Broken = true;
            break;
        }
        // The CRC covers only output within the stated size.
        S.Crc = static_cast<std::uint32_t>(::crc32(S.Crc, Block.data(), static_cast<uInt>(Made)));
        if (Result == Z_STREAM_END)
            S.Ended = true;
        else if (Result != Z_OK && !(Result == Z_BUF_ERROR && Made == 0 && S.Stream.avail_in == 0))
            S.Broken = true;
        else if (Made == 0 && S.Stream.avail_in == 0)
            break; // all taken; the stream goes on in the next bytes
    }
    // The stream ended with input unread: the entry's data runs past its deflate stream.
    if (S.Ended && S.Stream.avail_in > 0)
        S.Broken = true;
}

bool TZipInflateCheck::Whole() const {
    const TState& S = *FState;
    // All four must hold. Data cut short leaves Ended false, and a wrong CRC with the right size
    // still fails.
    return !S.Broken && S.Ended && S.Out == S.Header.UncompressedSize && S.Crc == S.Header.Crc;
}
