// Streams: the class library's TStream family. THandleStream works on a descriptor it does
// not own; TFileStream opens a file with the class library's open and share modes; and
// TMemoryStream holds its bytes in memory.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };
constexpr std::uint16_t soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2;

// Open modes: an access in the low bits, a share mode in bits 4..6. fmCreate makes (or
// empties) the file and opens it for reading and writing; alone it shares nothing, as the
// class library's file creation does, and with a share mode it shares as that mode says.
enum : std::uint16_t {
    fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000, fmShareExclusive = 0x0010, fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030, fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

class TStream : public TObject {
public:
    // Bytes moved, fewer at the end of the data or on an error.
    virtual std::int32_t Read(void* Buffer, std::int32_t Count) = 0;
    virtual std::int32_t Write(const void* Buffer, std::int32_t Count) = 0;
    // The new position, -1 on an error.
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t Value) { Seek(Value, soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t NewSize) = 0;

    // Exactly Count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* Buffer, std::int32_t Count);
    void WriteBuffer(const void* Buffer, std::int32_t Count);
    void WriteBuffer(std::string_view Bytes);

    // Copies Count bytes from Source's position (Count 0: all of Source from its start);
    // returns the count.
    std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

class THandleStream : public TStream {
public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}

    int Handle() const { return FHandle; }

    std::int32_t Read(void* Buffer, std::int32_t Count) override;
    std::int32_t Write(const void* Buffer, std::int32_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(std::int64_t NewSize) override; // EWriteError when the file cannot change size
    // Count bytes written at Offset in one positioned write (again for the rest of a short
    // one), the position left where it was: the bytes written, fewer on an error.
    std::int32_t WriteAt(std::int64_t Offset, const void* Buffer, std::int32_t Count);
    // Up to Count bytes read at Offset in one positioned read (again for the rest of a short
    // one), the position left where it was: the bytes read, fewer at the end of the file; -1
    // on a failed read (the error for GetLastError), so that it is never taken for the end.
    std::int32_t ReadAt(std::int64_t Offset, void* Buffer, std::int32_t Count);

protected:
    int FHandle;
};

// The class library's FileOpen/FileCreate/FileClose: a descriptor holding the share mode
// against every other open of the file through them, in this process or another; -1 when
// the file cannot be opened or the share modes clash (GetLastError: 32, sharing violation).
int FileOpen(std::string_view FileName, std::uint32_t Mode);
int FileCreate(std::string_view FileName, std::uint32_t Mode = fmShareExclusive);
// FileCreate for a file that must be new: made only where nothing has the name, a symbolic
// link never followed; -1 with 80 (file exists) when something has it, which stays as it is
// (a folder: the error FileCreate gives).
int FileCreateNew(std::string_view FileName, std::uint32_t Mode = fmShareExclusive);
void FileClose(int Handle);

// The writers' turn of a file: an exclusive open-file-description lock on one byte beside the
// share-mode bytes, taken on the handle's own open (FileOpen or FileCreate with write access)
// and held until FileUnlockWriters or FileClose. A taker waits while another open, in this
// process or another, holds the turn; a second take through the same handle is no turn of its
// own (the first give-back ends it). Advisory, as the share modes are: only the suite's
// writers take it. False, with the error for GetLastError, when the handle cannot hold the
// lock (it was opened for reading only); on a file system without locks the turn is given at
// once, there being nothing to enforce.
bool FileLockWriters(int Handle);
void FileUnlockWriters(int Handle);

// The turn taken only when it is free: Busy while another open holds it, Failed (with the
// error for GetLastError) when the handle cannot hold it.
enum class TWritersTry { Taken, Busy, Failed };
TWritersTry FileTryLockWriters(int Handle);
// A taker that finds the turn busy says so while it waits (FileLockWriters does), so that a
// holder keeping the turn between its writes can tell whether anybody waits for it.
bool FileWritersWaiting(int Handle);
// Waits until every open that waited for the turn when this was called has had it: a holder
// that gave the turn up for the waiters lets them go first instead of taking it straight back.
void FileLetWaitersFirst(int Handle);

class TFileStream : public THandleStream {
public:
    // Raises EFCreateError ("Cannot create file ...") or EFOpenError ("Cannot open file ...").
    TFileStream(std::string_view FileName, std::uint32_t Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    const AnsiString& FileName() const { return FFileName; }

private:
    AnsiString FFileName;
};

class TMemoryStream : public TStream {
public:
    std::int32_t Read(void* Buffer, std::int32_t Count) override;
    std::int32_t Write(const void* Buffer, std::int32_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
    void SetSize(std::int64_t NewSize) override;

    std::uint8_t* Memory() { return FData.data(); }
    const std::uint8_t* Memory() const { return FData.data(); }
    void Clear();

    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;
    void LoadFromFile(std::string_view FileName); // EFOpenError
    void SaveToFile(std::string_view FileName);   // atomically, through SafeSave

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};
