// ZipDirectory: the entries of an archive already on disk, as its central directory lists
// them, and their stored bytes, for a new archive to take over as they are.
#pragma once

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TRegularFileStream;

struct TZipStoredEntry {
    TZipListEntry Entry;     // its name and numbers; Header.Offset is where it lies in the archive
    std::int64_t Length = 0; // of the local header, name, extra field and compressed data
    // No other entry of the archive lies within its bytes, nor it within another's: a writer
    // never makes entries that share bytes, so such an entry is made up and is not taken over.
    bool Apart = true;
};

// An archive opened for reading at positions.
class TZipStoredArchive {
public:
    // Raises EFOpenError when the file cannot be opened or is not a regular file (a FIFO, a
    // device, a symbolic link): the open never waits for a writer that may never come.
    explicit TZipStoredArchive(const AnsiString& Path);
    ~TZipStoredArchive();

    const AnsiString& Path() const { return FPath; }
    // The file's size, -1 when it cannot be had.
    std::int64_t Size();
    // Reads all of Buffer from Offset; false (GetLastError says why) when it cannot.
    [[nodiscard]] bool ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer);

private:
    AnsiString FPath;
    std::unique_ptr<TRegularFileStream> FStream;
};

// The entries of the archive, in its directory's order, each checked against its local
// header: a deflated entry without a data descriptor whose name, flags and compressed size
// agree with the directory, lying whole before the directory. False when the archive cannot be
// read or is not such an archive throughout: nothing of it is taken then. Entries that share
// bytes are listed with Apart false.
[[nodiscard]] bool ReadZipDirectory(TZipStoredArchive& Archive, std::vector<TZipStoredEntry>& Entries);

// Follows an entry's compressed data as it is copied: the entry is whole when its data is one
// deflate stream that ends with the data's last byte and inflates to the stated size and CRC.
// Nothing else tells a damaged entry from a sound one: the directory repeats the numbers, not
// the data. Inflating stops as soon as the stream gives more than the stated size.
class TZipInflateCheck {
public:
    explicit TZipInflateCheck(const TPkHeader& Header);
    ~TZipInflateCheck();
    TZipInflateCheck(const TZipInflateCheck&) = delete;
    TZipInflateCheck& operator=(const TZipInflateCheck&) = delete;

    // The next bytes of the compressed data, in order.
    void Feed(std::span<const std::uint8_t> Compressed);
    // After the last of the data: whether it was what the entry says.
    [[nodiscard]] bool Whole() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
