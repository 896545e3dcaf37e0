// KVZip: entries are appended one by one; the central directory repeats each local header's
// numbers in the order the files were added, and the end record points at it.
#include "maintenance/backup/KVZip.h"

#include "maintenance/backup/ZipDirectory.h"
#include "maintenance/backup/ZipEntryName.h"
#include "maintenance/backup/gzioext.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileSystem.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;

const AnsiString ErrorOpening = "Error opening ";
const AnsiString ErrorClosing = "Error closing ";
const AnsiString ErrorReading = "Error reading from ";
const AnsiString ErrorWriting = "Error writing to ";
const AnsiString TooLarge = "Archive would reach 2 GB: ";
const AnsiString OutsideBase = "Entry name outside the base folder: ";
const AnsiString Damaged = "Damaged entry in ";

// The system's error number of a write that just failed; a short write without one is a full disk.
std::uint32_t WriteError() {
    const std::uint32_t Code = GetLastError();
    return Code ? Code : 112;
}

// A failed entry is cut off again, so a stream reader never meets a header whose sizes
// were never patched. The entry's own error is what the caller hears about.
void CutBack(const AnsiString& ArchivePath, const std::optional<TFileIdentity>& Made, std::int64_t Length) {
    if (auto Archive = OpenZipArchive(ArchivePath, Made)) {
        (void)Archive->Truncate(Length);
        (void)Archive->Close();
    }
}

// Version 2.0 made on MS-DOS, whose attributes the record carries. A UTF-8 name says NTFS
// (11 as Info-ZIP and 7-Zip number it) instead: the attributes mean the same there, and
// Info-ZIP's unzip reads every MS-DOS name as the DOS code page even when the name is
// flagged UTF-8, which would garble each accented letter.
std::uint16_t MadeBy(std::uint16_t Flags) {
    constexpr std::uint16_t HostNtfs = 11 << 8;
    return (Flags & ZipUtf8Flag) ? HostNtfs | ZipVersion : ZipVersion;
}

std::array<std::uint8_t, ZipCentralRecordSize> CentralRecord(const TZipListEntry& Entry) {
    std::array<std::uint8_t, ZipCentralRecordSize> Record{};
    const TPkHeader& Header = Entry.Header;
    PutLong(&Record[0], CentralSignature);
    const std::uint16_t Flags = ZipEntryFlags(Entry.Name);
    PutWord(&Record[4], MadeBy(Flags));
    PutWord(&Record[6], ZipVersion);
    PutWord(&Record[8], Flags);
    PutWord(&Record[10], ZipMethodDeflate);
    PutLong(&Record[12], Header.DateTime);
    PutLong(&Record[16], Header.Crc);
    PutLong(&Record[20], Header.CompressedSize);
    PutLong(&Record[24], Header.UncompressedSize);
    PutWord(&Record[28], static_cast<std::uint16_t>(Entry.Name.size()));
    // 30..37: extra and comment lengths, disk number, internal attributes: all 0.
    PutLong(&Record[38], Header.Attributes);
    PutLong(&Record[42], Header.Offset);
    return Record;
}

std::array<std::uint8_t, ZipEndRecordSize> EndRecord(std::size_t Count, std::int64_t Size,
                                                     std::int64_t Offset) {
    std::array<std::uint8_t, ZipEndRecordSize> Record{};
    PutLong(&Record[0], EndSignature);
    PutWord(&Record[8], static_cast<std::uint16_t>(Count));
    PutWord(&Record[10], static_cast<std::uint16_t>(Count));
    PutLong(&Record[12], static_cast<std::uint32_t>(Size));
    PutLong(&Record[16], static_cast<std::uint32_t>(Offset));
    return Record;
}

bool WriteDirectory(TZipSink& Archive, const std::vector<TZipListEntry>& Entries) {
    const std::int64_t Offset = Archive.Size();
    if (Offset < 0 || !Archive.Seek(Offset))
        return false;
    for (const TZipListEntry& Entry : Entries) {
        const auto* Name = reinterpret_cast<const std::uint8_t*>(Entry.Name.data());
        if (!Archive.Write(CentralRecord(Entry)) ||
            !Archive.Write(std::span(Name, Entry.Name.size())))
            return false;
    }
    const std::int64_t End = Archive.Size();
    return End >= 0 && Archive.Write(EndRecord(Entries.size(), End - Offset, Offset));
}

} // namespace

int ZipCopyFile(TZipSource& Source, TZipEntry& State) {
    std::array<std::uint8_t, ZipBufferSize> Block;
    for (;;) {
        const std::ptrdiff_t Count = Source.Read(Block);
        if (Count < 0)
            return 1;
        if (Count == 0)
            return 0;
        const std::span<const std::uint8_t> Data(Block.data(), static_cast<std::size_t>(Count));
        if (ZipEntryWrite(State, Data) != Data.size())
            return 2;
    }
}

AnsiString TKVZip::ModeText() const {
    AnsiString Mode;
    if (Strategy == 1)
        Mode += 'f';
    else if (Strategy == 2)
        Mode += 'h';
    const AnsiString Digits = std::to_string(Level);
    Mode += Digits.front();
    return Mode;
}

std::int64_t TKVZip::CentralDirectorySize(std::size_t ExtraNameBytes) const {
    const auto Records = static_cast<std::int64_t>(FEntries.size() + (ExtraNameBytes ? 1 : 0));
    return Records * static_cast<std::int64_t>(ZipCentralRecordSize) + FNameBytes +
           static_cast<std::int64_t>(ExtraNameBytes) + static_cast<std::int64_t>(ZipEndRecordSize);
}

void TKVZip::Forget() {
    FArchivePath.clear();
    FBaseFolder.clear();
    FEntries.clear();
    FNameBytes = 0;
    FArchiveId.reset();
}

void TKVZip::ZipCreate(const AnsiString& ArchivePath, const AnsiString& BaseFolder, bool OnlyNew) {
    // A caller that stopped at an error never finished the last archive; its entries are whole,
    // so it gets its directory now rather than stay an archive no tool opens.
    if (IsOpen() && !ZipSameFile(FArchivePath, ArchivePath)) {
        try {
            ZipFinish();
        } catch (const Exception&) {
        }
    }
    Forget();
    FArchiveId = CreateZipArchive(ArchivePath, OnlyNew);
    FArchivePath = ArchivePath;
    FBaseFolder = BaseFolder;
}

// Appends the entry and gives its numbers; a failure cuts the archive back to where the entry
// began and raises.
TZipEntryResult TKVZip::WriteEntry(TZipSource& Source, const AnsiString& SourcePath,
                                   const std::string& Name, std::uint32_t DosDateTime) {
    auto Archive = OpenZipArchive(FArchivePath, FArchiveId);
    const std::int64_t HeaderOffset = Archive ? Archive->Size() : -1;
    if (HeaderOffset < 0)
        throw EGZipError(ErrorOpening + FArchivePath, TZipFault::Archive, GetLastError());
    if (HeaderOffset + static_cast<std::int64_t>(ZipLocalHeaderSize + Name.size()) +
            CentralDirectorySize(Name.size()) > ZipMaxSize)
        throw EGZipError(TooLarge + FArchivePath);
    SetLastError(0);
    PZipEntry State = ZipEntryOpen(std::move(Archive), ModeText(), Name, DosDateTime);
    if (!State) {
        const std::uint32_t Code = WriteError();
        CutBack(FArchivePath, FArchiveId, HeaderOffset); // half a header may have been written
        throw EGZipError(ErrorOpening + FArchivePath, TZipFault::Archive, Code);
    }
    SetLastError(0);
    const int Copied = ZipCopyFile(Source, *State);
    if (Copied != 0) {
        const std::uint32_t Code = Copied == 1 ? GetLastError() : WriteError();
        State.reset();
        CutBack(FArchivePath, FArchiveId, HeaderOffset);
        if (Copied == 1)
            throw EGZipError(ErrorReading + SourcePath, TZipFault::Source, Code);
        throw EGZipError(ErrorWriting + FArchivePath, TZipFault::Archive, Code);
    }
    TZipEntryResult Result;
    SetLastError(0);
    if (ZipEntryClose(std::move(State), Result) != 0) {
        const std::uint32_t Code = WriteError();
        CutBack(FArchivePath, FArchiveId, HeaderOffset);
        throw EGZipError(ErrorClosing + FArchivePath, TZipFault::Archive, Code);
    }
    // Everything the end record will point at must stay below 2 GB, the directory included.
    const std::int64_t EntryEnd = Result.HeaderOffset +
                                  static_cast<std::int64_t>(ZipLocalHeaderSize + Name.size()) +
                                  Result.CompressedSize;
    if (Result.UncompressedSize > ZipMaxSize ||
        EntryEnd + CentralDirectorySize(Name.size()) > ZipMaxSize) {
        CutBack(FArchivePath, FArchiveId, HeaderOffset);
        throw EGZipError(TooLarge + FArchivePath);
    }
    return Result;
}

void TKVZip::ZipAddFile(const AnsiString& Source, const AnsiString& BaseFolder) {
    if (!IsOpen())
        return;
    // Read while it grows, the archive would chase its own end up to the size limit.
    if (ZipSameFile(Source, FArchivePath))
        throw EGZipError("An archive cannot hold itself: " + Source);
    TZipSourceFile File;
    try {
        File = OpenZipSource(Source);
    } catch (const EInOutError& E) {
        throw EGZipError(ErrorOpening + Source, TZipFault::Source, static_cast<std::uint32_t>(E.ErrorCode));
    } catch (const Exception&) {
        throw EGZipError(ErrorOpening + Source, TZipFault::Source, GetLastError());
    }
    const std::string Name = ZipEntryName(Source, BaseFolder);
    if (FEntries.size() >= ZipMaxEntries)
        throw EGZipError("Too many entries for one archive: " + FArchivePath);
    if (File.Size > ZipMaxSize)
        throw EGZipError("File too large for the archive: " + Source);

    const TZipEntryResult Result = WriteEntry(*File.Stream, Source, Name, File.DosDateTime);
    TPkHeader Header;
    Header.DateTime = File.DosDateTime;
    Header.Offset = static_cast<std::uint32_t>(Result.HeaderOffset);
    Header.Crc = Result.Crc;
    Header.CompressedSize = static_cast<std::uint32_t>(Result.CompressedSize);
    Header.UncompressedSize = static_cast<std::uint32_t>(Result.UncompressedSize);
    Header.Attributes = File.Attributes;
    Append({Name, Header});
}

void TKVZip::Append(const TZipListEntry& Entry) {
    FEntries.push_back(Entry);
    FNameBytes += static_cast<std::int64_t>(Entry.Name.size());
}

void TKVZip::ZipCopyEntry(TZipStoredArchive& From, const TZipStoredEntry& Stored) {
    if (!IsOpen())
        return;
    const std::string& Name = Stored.Entry.Name;
    const TPkHeader& Header = Stored.Entry.Header;
    // The earlier archive is outside input: what this writer would not have written itself is
    // not taken over either.
    const AnsiString Shown = Cp1252::FromUtf8(Name); // messages are Windows-1252
    if (!ZipStoredNameAccepted(Name))
        throw EGZipError(OutsideBase + Shown);
    if (!Stored.Apart || Header.UncompressedSize > ZipMaxSize || Header.CompressedSize > ZipMaxSize ||
        Stored.Length < static_cast<std::int64_t>(Header.CompressedSize))
        throw EGZipError(Damaged + From.Path() + ": " + Shown);
    if (FEntries.size() >= ZipMaxEntries)
        throw EGZipError("Too many entries for one archive: " + FArchivePath);
    auto Archive = OpenZipArchive(FArchivePath, FArchiveId);
    const std::int64_t HeaderOffset = Archive ? Archive->Size() : -1;
    if (HeaderOffset < 0 || !Archive->Seek(HeaderOffset))
        throw EGZipError(ErrorOpening + FArchivePath, TZipFault::Archive, GetLastError());
    if (HeaderOffset + Stored.Length + CentralDirectorySize(Name.size()) > ZipMaxSize)
        throw EGZipError(TooLarge + FArchivePath);
    // The data is inflated as it goes by: only an entry that gives back its stated bytes is kept.
    TZipInflateCheck Check(Header);
    const std::int64_t DataAt = Stored.Length - static_cast<std::int64_t>(Header.CompressedSize);
    std::array<std::uint8_t, ZipBufferSize> Block;
    for (std::int64_t Done = 0; Done < Stored.Length;) {
        const auto Count = static_cast<std::size_t>(std::min<std::int64_t>(Stored.Length - Done, Block.size()));
        const std::span Part(Block.data(), Count);
        if (!From.ReadAt(Header.Offset + Done, Part)) {
            const std::uint32_t Code = GetLastError();
            Archive.reset();
            CutBack(FArchivePath, FArchiveId, HeaderOffset);
            throw EGZipError(ErrorReading + From.Path(), TZipFault::Source, Code);
        }
        if (Done + static_cast<std::int64_t>(Count) > DataAt) {
            const auto Skip = static_cast<std::size_t>(std::max<std::int64_t>(0, DataAt - Done));
            Check.Feed(std::span<const std::uint8_t>(Part).subspan(Skip));
        }
        SetLastError(0);
        if (!Archive->Write(Part)) {
            const std::uint32_t Code = WriteError();
            Archive.reset();
            CutBack(FArchivePath, FArchiveId, HeaderOffset);
            throw EGZipError(ErrorWriting + FArchivePath, TZipFault::Archive, Code);
        }
        Done += static_cast<std::int64_t>(Count);
    }
    if (!Check.Whole()) {
        Archive.reset();
        CutBack(FArchivePath, FArchiveId, HeaderOffset);
        throw EGZipError(Damaged + From.Path() + ": " + Shown);
    }
    if (!Archive->Close()) {
        const std::uint32_t Code = WriteError();
        CutBack(FArchivePath, FArchiveId, HeaderOffset);
        throw EGZipError(ErrorClosing + FArchivePath, TZipFault::Archive, Code);
    }
    TZipListEntry Entry = Stored.Entry;
    Entry.Header.Offset = static_cast<std::uint32_t>(HeaderOffset);
    Append(Entry);
}

void TKVZip::ZipFinish() {
    if (!IsOpen())
        return;
    const AnsiString Path = FArchivePath;
    const std::vector<TZipListEntry> Entries = std::move(FEntries);
    const std::optional<TFileIdentity> Made = FArchiveId;
    Forget();
    auto Archive = OpenZipArchive(Path, Made);
    if (!Archive)
        throw EInOutError(SysErrorMessage(GetLastError()), static_cast<int>(GetLastError()));
    SetLastError(0);
    const bool Written = WriteDirectory(*Archive, Entries);
    const std::uint32_t Code = Written ? 0 : WriteError();
    if (Archive->Close() && Written)
        return;
    // Without its end record no reader would open the archive: better none than a broken one.
    RemoveZipArchive(Path);
    throw EGZipError(ErrorWriting + Path, TZipFault::Archive, Code ? Code : WriteError());
}

TKVZip& KVZip() {
    static TKVZip Unit;
    return Unit;
}

void ZipCreate(const AnsiString& ArchivePath, const AnsiString& BaseFolder, bool OnlyNew) {
    KVZip().ZipCreate(ArchivePath, BaseFolder, OnlyNew);
}

void ZipAddFile(const AnsiString& Source, const AnsiString& BaseFolder) {
    KVZip().ZipAddFile(Source, BaseFolder);
}

void ZipFinish() {
    KVZip().ZipFinish();
}
