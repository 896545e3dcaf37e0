// ZipDirectory: the entries of an archive already on disk, as its central directory lists
// them, and their stored bytes, for a new archive to take over as they are.
#pragma once

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TFileStream;

struct TZipStoredEntry {
    TZipListEntry Entry;     // its name and numbers; Header.Offset is where it lies in the archive
    std::int64_t Length = 0; // of the local header, name, extra field and compressed data
};

// An archive opened for reading at positions.
class TZipStoredArchive {
public:
    // Raises EFOpenError when the file cannot be opened.
    explicit TZipStoredArchive(const AnsiString& Path);
    ~TZipStoredArchive();

    const AnsiString& Path() const { return FPath; }
    // Reads all of Buffer from Offset; false (GetLastError says why) when it cannot.
    [[nodiscard]] bool ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer);

private:
    AnsiString FPath;
    std::unique_ptr<TFileStream> FStream;
};

// The entries of the archive, in its directory's order, each checked against its local
// header: a deflated entry without a data descriptor whose name, flags and compressed size
// agree with the directory, lying whole before the directory. False when the archive cannot be
// read or is not such an archive throughout: nothing of it is taken then.
[[nodiscard]] bool ReadZipDirectory(TZipStoredArchive& Archive, std::vector<TZipStoredEntry>& Entries);
