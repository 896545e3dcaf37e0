// KVZip: the archive being built: its list of entries, the central directory and the end
// record, and the adding of one file as one entry.
#pragma once

#include "maintenance/backup/ZipFile.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TZipEntry;
struct TZipStoredEntry;
class TZipStoredArchive;

// What an error of the writer concerns: the file being added (it could not be read), the
// archive (it could not be written: what it holds is not whole), or the entry itself (refused
// by a limit of the format or by its name).
enum class TZipFault { Source, Archive, Entry };

// The writer's error; its message is "Error opening ", "Error closing ", "Error reading from "
// or "Error writing to " followed by a file path, or names the limit an entry passed.
// ErrorCode is the system's error number (GetLastError's) where one was given.
class EGZipError : public EInOutError {
public:
    explicit EGZipError(std::string Message, TZipFault What = TZipFault::Entry, std::uint32_t Code = 0)
        : EInOutError(std::move(Message), static_cast<int>(Code)), Fault(What) {}
    TZipFault Fault;
};

// One finished entry, as its central directory record gives it.
struct TPkHeader {
    std::uint32_t DateTime = 0; // DOS time in the low 16 bits, date in the high 16
    std::uint32_t Offset = 0;   // of the local header
    std::uint32_t Crc = 0;
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
    std::uint32_t Attributes = 0; // Windows file attributes of the source
};

struct TZipListEntry {
    std::string Name; // the stored name: UTF-8, "/" between folders
    TPkHeader Header;
};

// What the format allows: a 16-bit entry count, signed 32-bit sizes and offsets.
constexpr std::size_t ZipMaxEntries = 65535;
constexpr std::size_t ZipMaxNameLength = 255; // characters of the name
constexpr std::int64_t ZipMaxSize = 0x7FFFFFFF;
constexpr std::size_t ZipCentralRecordSize = 46;
constexpr std::size_t ZipEndRecordSize = 22;

// Copies Source into the entry: 0 done, 1 read error, 2 write error.
[[nodiscard]] int ZipCopyFile(TZipSource& Source, TZipEntry& State);

// The unit's archive: one per program, used from the main thread.
class TKVZip {
public:
    // Starts a new entry list and creates the archive empty (an existing file is cut to 0,
    // unless OnlyNew asks for a name nothing has: CreateZipArchive); another archive left open
    // is finished first. A file that cannot be created raises the class library's input/output
    // error.
    void ZipCreate(const AnsiString& ArchivePath, const AnsiString& BaseFolder, bool OnlyNew = false);

    // Adds Source as one entry named by its path relative to BaseFolder; does nothing when
    // no archive is open. Raises EGZipError; a failed entry leaves the archive as it was.
    void ZipAddFile(const AnsiString& Source, const AnsiString& BaseFolder);

    // Appends an entry of an earlier archive as it is stored there (local header, name,
    // compressed data), with its name and numbers; does nothing when no archive is open.
    // Only a whole entry is taken: its data must inflate to its stated size and CRC, and its
    // name be one this writer gives. Raises EGZipError: Source when the earlier archive cannot
    // be read, Archive when this one cannot be written, Entry for a name outside the base
    // folder ("Entry name outside the base folder: "), a damaged entry ("Damaged entry in
    // <archive>: <name>") or a limit; a failed entry leaves the archive as it was.
    void ZipCopyEntry(TZipStoredArchive& From, const TZipStoredEntry& Stored);

    // Appends the central directory and the end record and closes the archive; does
    // nothing when none is open. An archive that cannot be finished is removed.
    void ZipFinish();

    bool IsOpen() const { return !FArchivePath.empty(); }
    const AnsiString& ArchivePath() const { return FArchivePath; }
    // The file the open archive is (nullopt when none is open).
    const std::optional<TFileIdentity>& ArchiveIdentity() const { return FArchiveId; }
    const AnsiString& BaseFolder() const { return FBaseFolder; }
    const std::vector<TZipListEntry>& Entries() const { return FEntries; }

    int Level = 9;
    int Strategy = 0; // 0 default, 1 filtered, 2 Huffman only

private:
    AnsiString ModeText() const;
    TZipEntryResult WriteEntry(TZipSource& Source, const AnsiString& SourcePath,
                               const std::string& Name, std::uint32_t DosDateTime);
    std::int64_t CentralDirectorySize(std::size_t ExtraNameBytes) const;
    void Append(const TZipListEntry& Entry);
    void Forget();

    AnsiString FArchivePath;
    // The file ZipCreate made: each entry's open of the name must find it again, not another
    // file put in its place.
    std::optional<TFileIdentity> FArchiveId;
    AnsiString FBaseFolder;
    std::vector<TZipListEntry> FEntries;
    std::int64_t FNameBytes = 0; // of every stored name, for the central directory's size
};

// The program's archive, and the unit's routines on it.
TKVZip& KVZip();
void ZipCreate(const AnsiString& ArchivePath, const AnsiString& BaseFolder, bool OnlyNew = false);
void ZipAddFile(const AnsiString& Source, const AnsiString& BaseFolder);
void ZipFinish();
