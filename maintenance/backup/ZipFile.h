// ZipFile: the files the writer reads and writes: the archive as a TZipSink, a source file
// with the facts its entry records.
#pragma once

#include "maintenance/backup/gzioext.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TZipSource {
public:
    virtual ~TZipSource() = default;
    // Reads up to Buffer's size: the count read (0 at the end), or -1 on a read error.
    [[nodiscard]] virtual std::ptrdiff_t Read(std::span<std::uint8_t> Buffer) = 0;
};

struct TZipSourceFile {
    std::unique_ptr<TZipSource> Stream;
    std::uint32_t DosDateTime = 0; // last write, local time
    std::uint32_t Attributes = 0;  // as Windows reports them
    std::int64_t Size = 0;
};

// Opens Path read-only without sharing restrictions; raises the class library's
// input/output error when it cannot, and when it is not a regular file (a FIFO, a device).
TZipSourceFile OpenZipSource(const AnsiString& Path);

// Creates the archive empty, cutting an existing one, or, when OnlyNew says so, only where
// nothing has the name (a link there is not followed: error 80); raises as OpenZipSource does.
// Gives the file made, which later opens of the name must find again.
TFileIdentity CreateZipArchive(const AnsiString& Path, bool OnlyNew = false);

// Opens an existing archive for reading and writing; empty when it cannot. With Made, only the
// file CreateZipArchive made: another put in its place (a link to another program's file)
// is not written (error 2, the archive is no longer there).
[[nodiscard]] std::unique_ptr<TZipSink> OpenZipArchive(const AnsiString& Path,
                                                       const std::optional<TFileIdentity>& Made = std::nullopt);

// Removes an archive that could not be finished; false when it stays.
bool RemoveZipArchive(const AnsiString& Path);

// Fault injection for tests: the archive files take only this many more bytes in all, as a
// full disk would; a negative count lifts the limit.
void SetZipWriteBudget(std::int64_t Bytes);

// A file (not a folder) of that name exists.
bool ZipFileExists(const AnsiString& Path);

// Both names reach the same file on disk.
bool ZipSameFile(const AnsiString& Path1, const AnsiString& Path2);

// The names of the files (no folders, no "." or "..") that Mask finds in its folder, in the
// order the search gives them.
std::vector<AnsiString> ZipFindFiles(const AnsiString& Mask);
