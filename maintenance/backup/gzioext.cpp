// gzioext: the entry writer. The flush loop is gzio's: write out what the buffer holds, then
// deflate again, until deflate leaves room in the buffer or the stream has ended.
#include "maintenance/backup/gzioext.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <vector>

// The level and strategy a stream was made with: a spare stream serves only the same ones.
struct TModeSettingsKey {
    int Level = -1;
    int Strategy = 0;
    bool operator==(const TModeSettingsKey&) const = default;
};

struct TZipEntry {
    std::unique_ptr<TZipSink> Archive;
    z_stream Stream{};
    bool StreamReady = false;
    std::vector<std::uint8_t> Buffer; // ZipBufferSize bytes; Stream.avail_out is its free count
    std::uint32_t Crc = 0;            // crc32 of nothing
    std::int64_t HeaderOffset = 0;
    std::int64_t DataOffset = 0;
    std::int64_t CompressedSize = 0;
    std::int64_t UncompressedSize = 0;
    int LastError = Z_OK;
    std::uint32_t DosDateTime = 0;
    TModeSettingsKey Settings;
};

namespace {

using TModeSettings = TModeSettingsKey;

TModeSettings ParseMode(std::string_view Mode) {
    TModeSettings Settings{Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY};
    for (const char C : Mode) {
        if (C >= '0' && C <= '9')
            Settings.Level = C - '0';
        else if (C == 'f')
            Settings.Strategy = Z_FILTERED;
        else if (C == 'h')
            Settings.Strategy = Z_HUFFMAN_ONLY;
    }
    return Settings;
}

// Writes the full part of the output buffer and gives the whole buffer back to deflate.
bool DrainBuffer(TZipEntry& State) {
    const std::size_t Used = ZipBufferSize - State.Stream.avail_out;
    if (Used == 0)
        return true;
    if (!State.Archive->Write(std::span(State.Buffer.data(), Used)))
        return false;
    State.Stream.next_out = State.Buffer.data();
    State.Stream.avail_out = ZipBufferSize;
    return true;
}

bool WriteLocalHeader(TZipEntry& State, std::string_view Name) {
    // Header and name go out in one write.
    std::vector<std::uint8_t> Header(ZipLocalHeaderSize + Name.size());
    PutLong(&Header[0], ZipLocalSignature);
    PutWord(&Header[4], ZipVersion);
    PutWord(&Header[6], ZipEntryFlags(Name));
    PutWord(&Header[8], ZipMethodDeflate);
    PutLong(&Header[10], State.DosDateTime);
    // 14..25: CRC-32 and both sizes, patched when the entry is closed.
    PutWord(&Header[26], static_cast<std::uint16_t>(Name.size()));
    // 28: no extra field.
    std::copy(Name.begin(), Name.end(), Header.begin() + ZipLocalHeaderSize);
    return State.Archive->Write(Header);
}

// One finished entry's state kept for the next entry: making a level-9 stream and ending it
// hands some 260 KB back to the system per entry, which the next entry then touches afresh.
// deflateReset gives the same output as a new stream. One per thread, as zlib's streams are.
struct TSpareEntry {
    ~TSpareEntry() {
        if (Entry && Entry->StreamReady)
            (void)deflateEnd(&Entry->Stream);
    }
    std::unique_ptr<TZipEntry> Entry;
};
thread_local TSpareEntry Spare;

// A state for a new entry: the spare one when it was made with the same settings.
std::unique_ptr<TZipEntry> TakeEntry(const TModeSettings& Settings) {
    if (Spare.Entry && Spare.Entry->Settings == Settings)
        return std::move(Spare.Entry);
    auto State = std::unique_ptr<TZipEntry>(new (std::nothrow) TZipEntry);
    if (!State)
        return nullptr;
    // Window bits -15: raw deflate, no zlib header; the archive carries its own CRC.
    if (deflateInit2(&State->Stream, Settings.Level, Z_DEFLATED, -MAX_WBITS, 8,
                     Settings.Strategy) != Z_OK)
        return nullptr;
    State->StreamReady = true;
    State->Settings = Settings;
    State->Buffer.resize(ZipBufferSize);
    return State;
}

// Keeps a finished stream for the next entry; false when the caller must end it.
bool KeepEntry(std::unique_ptr<TZipEntry>& State) {
    if (Spare.Entry || !State->StreamReady || State->LastError != Z_STREAM_END ||
        deflateReset(&State->Stream) != Z_OK)
        return false;
    TZipEntry& Kept = *State;
    Kept.Archive.reset();
    Kept.Crc = 0;
    Kept.HeaderOffset = Kept.DataOffset = Kept.CompressedSize = Kept.UncompressedSize = 0;
    Kept.LastError = Z_OK;
    Kept.DosDateTime = 0;
    Spare.Entry = std::move(State);
    return true;
}

} // namespace

void PutWord(std::uint8_t* To, std::uint16_t Value) {
    To[0] = static_cast<std::uint8_t>(Value);
    To[1] = static_cast<std::uint8_t>(Value >> 8);
}

void PutLong(std::uint8_t* To, std::uint32_t Value) {
    for (int I = 0; I < 4; ++I)
        To[I] = static_cast<std::uint8_t>(Value >> (8 * I));
}

bool PutLong(TZipSink& File, std::uint32_t Value) {
    std::array<std::uint8_t, 4> Bytes{};
    PutLong(Bytes.data(), Value);
    return File.Write(Bytes);
}

std::uint16_t ZipEntryFlags(std::string_view StoredName) {
    constexpr std::uint16_t MaximumCompression = 2;
    const bool Ascii = std::all_of(StoredName.begin(), StoredName.end(),
                                   [](char C) { return static_cast<unsigned char>(C) < 0x80; });
    return Ascii ? MaximumCompression : MaximumCompression | ZipUtf8Flag;
}

void TZipEntryDeleter::operator()(TZipEntry* State) const {
    (void)ZipEntryFree(PZipEntry(State));
}

PZipEntry ZipEntryOpen(std::unique_ptr<TZipSink> Archive, std::string_view Mode,
                       std::string_view Name, std::uint32_t DosDateTime) {
    if (!Archive || Mode.empty() || Name.size() > std::numeric_limits<std::uint16_t>::max())
        return nullptr;
    PZipEntry State(TakeEntry(ParseMode(Mode)).release());
    if (!State)
        return nullptr;
    State->Stream.next_out = State->Buffer.data();
    State->Stream.avail_out = ZipBufferSize;
    State->DosDateTime = DosDateTime;

    State->HeaderOffset = Archive->Size();
    if (State->HeaderOffset < 0 || !Archive->Seek(State->HeaderOffset))
        return nullptr;
    State->Archive = std::move(Archive);
    if (!WriteLocalHeader(*State, Name))
        return nullptr;
    State->DataOffset =
        State->HeaderOffset + static_cast<std::int64_t>(ZipLocalHeaderSize + Name.size());
    return State;
}

std::size_t ZipEntryWrite(TZipEntry& State, std::span<const std::uint8_t> Data) {
    z_stream& Stream = State.Stream;
    // zlib counts in uInt; a larger block goes in slices.
    std::size_t Taken = 0;
    while (Taken < Data.size() && State.LastError == Z_OK) {
        const std::size_t Slice =
            std::min<std::size_t>(Data.size() - Taken, std::numeric_limits<uInt>::max());
        Stream.next_in = const_cast<Bytef*>(Data.data() + Taken);
        Stream.avail_in = static_cast<uInt>(Slice);
        while (Stream.avail_in != 0) {
            if (Stream.avail_out == 0 && !DrainBuffer(State)) {
                State.LastError = Z_ERRNO;
                break;
            }
            State.LastError = deflate(&Stream, Z_NO_FLUSH);
            if (State.LastError != Z_OK)
                break;
        }
        Taken += Slice - Stream.avail_in;
        if (Stream.avail_in != 0)
            break;
    }
    // As gzio does, the CRC covers all the data given; a short count fails the entry anyway.
    State.Crc = static_cast<std::uint32_t>(
        crc32_z(State.Crc, Data.data(), static_cast<z_size_t>(Data.size())));
    return Taken;
}

int ZipEntryFlush(TZipEntry& State, int Flush) {
    z_stream& Stream = State.Stream;
    Stream.avail_in = 0;
    bool Done = false;
    for (;;) {
        const std::size_t Pending = ZipBufferSize - Stream.avail_out;
        if (!DrainBuffer(State)) {
            State.LastError = Z_ERRNO;
            return Z_ERRNO;
        }
        if (Done)
            break;
        State.LastError = deflate(&Stream, Flush);
        // A second flush in a row finds nothing to do: not an error.
        if (Pending == 0 && State.LastError == Z_BUF_ERROR)
            State.LastError = Z_OK;
        // Deflate is through only when it left room in the buffer.
        Done = Stream.avail_out != 0 || State.LastError == Z_STREAM_END;
        if (State.LastError != Z_OK && State.LastError != Z_STREAM_END)
            break;
    }
    return State.LastError == Z_STREAM_END ? Z_OK : State.LastError;
}

int ZipEntryClose(PZipEntry State, TZipEntryResult& Result) {
    if (!State)
        return Z_STREAM_ERROR;
    if (const int Error = ZipEntryFlush(*State, Z_FINISH); Error != Z_OK) {
        (void)ZipEntryFree(std::move(State));
        return Error;
    }
    TZipSink& Archive = *State->Archive;
    State->UncompressedSize = static_cast<std::int64_t>(State->Stream.total_in);
    const std::int64_t End = Archive.Size();
    State->CompressedSize = End - State->DataOffset;
    // Sizes beyond 32 bits are the caller's to refuse; the patch keeps the low bits.
    std::array<std::uint8_t, 12> Patch{};
    PutLong(&Patch[0], State->Crc);
    PutLong(&Patch[4], static_cast<std::uint32_t>(State->CompressedSize));
    PutLong(&Patch[8], static_cast<std::uint32_t>(State->UncompressedSize));
    const bool Patched = End >= 0 && Archive.Seek(State->HeaderOffset + 14) &&
                         Archive.Write(Patch) && Archive.Seek(End);
    Result = {State->Crc, State->HeaderOffset, State->CompressedSize, State->UncompressedSize};
    const int Freed = ZipEntryFree(std::move(State));
    if (!Patched)
        return Z_ERRNO;
    return Freed;
}

std::int64_t ZipEntryHeaderOffset(const TZipEntry& State) {
    return State.HeaderOffset;
}

int ZipEntryFree(PZipEntry State) {
    if (!State)
        return Z_STREAM_ERROR;
    TZipEntry* Raw = State.release(); // freed here, not again by the deleter
    std::unique_ptr<TZipEntry> Owned(Raw);
    int Result = Z_OK;
    if (Owned->Archive && !Owned->Archive->Close())
        Result = Z_ERRNO;
    else if (Owned->LastError < 0)
        Result = Owned->LastError;
    // A finished stream is what deflateEnd reports Z_OK for; any other is ended as before.
    if (!KeepEntry(Owned) && Owned->StreamReady) {
        const int Ended = deflateEnd(&Owned->Stream);
        if (Result == Z_OK)
            Result = Ended;
    }
    return Result;
}
