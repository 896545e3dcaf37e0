// gzioext: one archive entry on zlib's raw deflate: the 30-byte local header, the deflate
// data, and the CRC-32 and sizes patched into the header when the entry is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// The archive as the entry writer sees it: a file positioned at its end, patched once.
class TZipSink {
public:
    virtual ~TZipSink() = default;

    // The file's size in bytes; -1 when it cannot be told.
    [[nodiscard]] virtual std::int64_t Size() = 0;
    [[nodiscard]] virtual bool Seek(std::int64_t Position) = 0;
    // Writes all of Data at the current position, or fails.
    [[nodiscard]] virtual bool Write(std::span<const std::uint8_t> Data) = 0;
    // Cuts the file back to Length bytes (a failed entry leaves nothing behind).
    [[nodiscard]] virtual bool Truncate(std::int64_t Length) = 0;
    // Flushes and closes; false when the data may not have reached the file.
    [[nodiscard]] virtual bool Close() = 0;
};

constexpr std::uint32_t ZipLocalSignature = 0x04034B50;
constexpr std::uint16_t ZipVersion = 20;
constexpr std::uint16_t ZipMethodDeflate = 8;
constexpr std::uint16_t ZipUtf8Flag = 0x0800;
constexpr std::size_t ZipLocalHeaderSize = 30;
constexpr std::size_t ZipBufferSize = 16384;

// Flags of both headers: 2 (maximum compression), plus bit 11 when the name is UTF-8 that is
// not plain ASCII, so the readers take it as UTF-8 and not as the DOS code page.
std::uint16_t ZipEntryFlags(std::string_view StoredName);

struct TZipEntry; // the entry state: zlib's stream, the output buffer, CRC, offsets
struct TZipEntryDeleter {
    void operator()(TZipEntry* State) const;
};
using PZipEntry = std::unique_ptr<TZipEntry, TZipEntryDeleter>;

// Opens an entry at the end of Archive: writes the local header (CRC and sizes 0) and the
// name. Mode sets the level by a digit (default -1, zlib's own) and the strategy by "f"
// (filtered) or "h" (Huffman only). Empty when there is no archive or mode, when zlib or
// the memory fails, or when the header cannot be written.
[[nodiscard]] PZipEntry ZipEntryOpen(std::unique_ptr<TZipSink> Archive, std::string_view Mode,
                                     std::string_view Name, std::uint32_t DosDateTime);

// Feeds Data to the stream; gives the number of bytes the stream took (all of them unless
// zlib or a write to the archive failed).
[[nodiscard]] std::size_t ZipEntryWrite(TZipEntry& State, std::span<const std::uint8_t> Data);

// Writes out everything deflate holds for the given flush code: 0 or a zlib error, -1 for
// a failed write.
[[nodiscard]] int ZipEntryFlush(TZipEntry& State, int Flush);

// What a closed entry wrote: the numbers of its central directory record.
struct TZipEntryResult {
    std::uint32_t Crc = 0;
    std::int64_t HeaderOffset = 0;
    std::int64_t CompressedSize = 0;
    std::int64_t UncompressedSize = 0;
};

// Finishes the data, patches CRC-32 and sizes into the local header and frees the state:
// 0 (Result then holds the entry's numbers) or the error of the flush, the patch or the free.
[[nodiscard]] int ZipEntryClose(PZipEntry State, TZipEntryResult& Result);

// Ends the stream and closes the archive: zlib's end result, -1 when closing the archive
// failed, the stream's last error when that was negative, -2 for no state.
[[nodiscard]] int ZipEntryFree(PZipEntry State);

// Where the entry's local header starts in the archive.
std::int64_t ZipEntryHeaderOffset(const TZipEntry& State);

// Writes Value as 4 bytes, least significant first.
[[nodiscard]] bool PutLong(TZipSink& File, std::uint32_t Value);

// Little-endian stores into a header being built.
void PutWord(std::uint8_t* To, std::uint16_t Value);
void PutLong(std::uint8_t* To, std::uint32_t Value);
