// ZipReader: the archive read back by offsets, as the tools read it.
#include "tests/support/FileBytes.h"
#include "tests/maintenance/backup/ZipReader.h"

#include <gtest/gtest.h>
#include <zlib.h>


namespace ZipTest {
namespace {

// Reads Width bytes little-endian, so the bytes 50 4B 05 06 give 0x06054B50. std::string::at
// throws std::out_of_range past the end, so a short archive stops the read instead of giving
// garbage.
std::uint32_t Get(const std::string& Bytes, std::size_t At, int Width) {
    std::uint32_t Value = 0;
    for (int I = Width - 1; I >= 0; --I)
        Value = (Value << 8) | static_cast<std::uint8_t>(Bytes.at(At + I));
    return Value;
}

} // namespace

// Negative window bits make zlib read raw deflate data with no zlib header, as the archive stores
// it.
std::string InflateRaw(const std::string& Packed, std::size_t Expected) {
    z_stream Stream{};
    EXPECT_EQ(inflateInit2(&Stream, -MAX_WBITS), Z_OK);
    std::string Out(Expected + 1, '\0'); // one more: a longer stream shows up
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data()));
    Stream.avail_in = static_cast<uInt>(Packed.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = static_cast<uInt>(Out.size());
    // A single Z_FINISH call must consume the whole stream, since the output buffer already has
    // room for all of it.
    EXPECT_EQ(inflate(&Stream, Z_FINISH), Z_STREAM_END) << "the data is not one whole stream";
    EXPECT_EQ(Stream.avail_in, 0u) << "bytes after the deflate stream";
    Out.resize(Stream.total_out);
    inflateEnd(&Stream);
    return Out;
}

::testing::AssertionResult SameBytes(const std::string& Actual, const std::string& Expected) {
    // On a mismatch, At stops at the first differing byte. If one string is a prefix of the other,
    // At is the shorter length.
    if (Actual == Expected)
        return ::testing::AssertionSuccess();
    std::size_t At = 0;
    while (At < Actual.size() && At < Expected.size() && Actual[At] == Expected[At])
        ++At;
    return ::testing::AssertionFailure()
           << Actual.size() << " bytes where " << Expected.size() << " were expected; the first "
           << "difference is at offset " << At;
}

std::vector<std::string> ReadArchiveNames(const std::filesystem::path& Path) {
    std::vector<std::string> Names;
    for (const TReadEntry& Entry : ReadArchive(Path).Entries)
        Names.push_back(Entry.Name);
    return Names;
}

std::uint32_t Crc32(const std::string& Data) {
    // zlib's crc32 seeded with 0 gives the standard CRC-32 that the archive stores.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
}

// The end record must be the last 22 bytes, so an archive comment is not allowed. The directory is
// walked record by record, and each local header is checked against its central record before the
// data is inflated and its CRC compared. Failures are EXPECTs, so reading goes on and reports
// every mismatch.
TReadArchive ReadArchive(const std::filesystem::path& Path) {
    const std::string Bytes = ZentTest::ReadFileBytes(Path);
    TReadArchive Archive;
    if (Bytes.size() < 22) {
        ADD_FAILURE() << "no end record: " << Bytes.size() << " bytes";
        return Archive;
    }
    const std::size_t End = Bytes.size() - 22;
    EXPECT_EQ(Get(Bytes, End, 4), 0x06054B50u) << "the file must end in the end record";
    const std::uint32_t Count = Get(Bytes, End + 10, 2);
    // The entries on this disk must equal the total, since only one disk is expected.
    EXPECT_EQ(Get(Bytes, End + 8, 2), Count);
    Archive.DirectorySize = Get(Bytes, End + 12, 4);
    Archive.DirectoryOffset = Get(Bytes, End + 16, 4);
    // For example, a directory at offset 100 with a size of 92 must end where the end record
    // starts, at 192.
    EXPECT_EQ(Archive.DirectoryOffset + Archive.DirectorySize, End)
        << "the directory must end where the end record starts";
    std::size_t At = Archive.DirectoryOffset;
    for (std::uint32_t I = 0; I < Count; ++I) {
        TReadEntry Entry;
        EXPECT_EQ(Get(Bytes, At, 4), 0x02014B50u);
        Entry.MadeBy = static_cast<std::uint16_t>(Get(Bytes, At + 4, 2));
        Entry.Needed = static_cast<std::uint16_t>(Get(Bytes, At + 6, 2));
        Entry.CentralFlags = static_cast<std::uint16_t>(Get(Bytes, At + 8, 2));
        Entry.Method = static_cast<std::uint16_t>(Get(Bytes, At + 10, 2));
        Entry.DateTime = Get(Bytes, At + 12, 4);
        Entry.Crc = Get(Bytes, At + 16, 4);
        Entry.CompressedSize = Get(Bytes, At + 20, 4);
        Entry.UncompressedSize = Get(Bytes, At + 24, 4);
        const std::uint32_t NameLength = Get(Bytes, At + 28, 2);
        EXPECT_EQ(Get(Bytes, At + 30, 2) + Get(Bytes, At + 32, 2), 0u) << "extra, comment";
        EXPECT_EQ(Get(Bytes, At + 34, 2) + Get(Bytes, At + 36, 2), 0u) << "disk, internal";
        Entry.Attributes = Get(Bytes, At + 38, 4);
        Entry.Offset = Get(Bytes, At + 42, 4);
        Entry.Name = Bytes.substr(At + 46, NameLength);
        At += 46 + NameLength;

        const std::size_t Local = Entry.Offset;
        EXPECT_EQ(Get(Bytes, Local, 4), 0x04034B50u);
        EXPECT_EQ(Get(Bytes, Local + 4, 2), Entry.Needed);
        Entry.LocalFlags = static_cast<std::uint16_t>(Get(Bytes, Local + 6, 2));
        EXPECT_EQ(Get(Bytes, Local + 8, 2), Entry.Method);
        EXPECT_EQ(Get(Bytes, Local + 10, 4), Entry.DateTime);
        EXPECT_EQ(Get(Bytes, Local + 14, 4), Entry.Crc);
        EXPECT_EQ(Get(Bytes, Local + 18, 4), Entry.CompressedSize);
        EXPECT_EQ(Get(Bytes, Local + 22, 4), Entry.UncompressedSize);
        EXPECT_EQ(Get(Bytes, Local + 26, 2), NameLength);
        // The local extra length must be zero, so the data starts right after the 30 fixed bytes
        // and the name.
        EXPECT_EQ(Get(Bytes, Local + 28, 2), 0u);
        EXPECT_EQ(Bytes.substr(Local + 30, NameLength), Entry.Name);
        const std::string Packed = Bytes.substr(Local + 30 + NameLength, Entry.CompressedSize);
        Entry.Data = InflateRaw(Packed, Entry.UncompressedSize);
        EXPECT_EQ(Entry.Data.size(), Entry.UncompressedSize);
        EXPECT_EQ(Crc32(Entry.Data), Entry.Crc);
        Archive.Entries.push_back(std::move(Entry));
    }
    // The walk must land exactly on the end record, leaving no bytes between the last central
    // record and it.
    EXPECT_EQ(At, End);
    return Archive;
}

} // namespace ZipTest
