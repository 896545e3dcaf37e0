// The entry writer: the local header and the patch byte for byte, the data as zlib's raw
// deflate gives it, and every failure reported through its result.
#include "maintenance/backup/gzioext.h"

#include "tests/maintenance/backup/MemorySink.h"
#include "tests/maintenance/backup/ZipReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

using namespace ZipTest;

// Views the string's bytes as a span without copying. The span lives only as long as Text; for a
// call like Bytes("abc") that is a temporary string, which stays alive until the end of the full
// expression that uses it.
std::span<const std::uint8_t> Bytes(const std::string& Text) {
    return {reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()};
}

// Text and noise, so that every strategy has something to do.
std::string MixedData(std::size_t Size) {
    // A fixed seed gives the same bytes on every run, so the writer's stream can be compared with
    // zlib's byte for byte. Each round adds the sentence and 40 bytes of noise (the low byte of
    // each draw), and the resize cuts the last round to exactly Size.
    std::mt19937 Random(1234);
    std::string Data;
    while (Data.size() < Size) {
        Data += "Registro de alarme: caldeira 3, pressão alta; ";
        for (int I = 0; I < 40; ++I)
            Data += static_cast<char>(Random());
    }
    Data.resize(Size);
    return Data;
}

// zlib's own raw deflate of Data in one call, the reference for the writer's data.
std::string ReferenceDeflate(const std::string& Data, int Level, int Strategy) {
    // -MAX_WBITS selects raw deflate, without zlib's header and trailer, as an entry's data is
    // stored. deflateBound, called after the init, sizes the output so that one Z_FINISH call must
    // end the stream, and total_out then trims the spare room. EXPECT, not ASSERT, lets a failure
    // still return what was made.
    z_stream Stream{};
    EXPECT_EQ(deflateInit2(&Stream, Level, Z_DEFLATED, -MAX_WBITS, 8, Strategy), Z_OK);
    std::string Out(deflateBound(&Stream, Data.size()), '\0');
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    Stream.avail_in = static_cast<uInt>(Data.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = static_cast<uInt>(Out.size());
    EXPECT_EQ(deflate(&Stream, Z_FINISH), Z_STREAM_END);
    Out.resize(Stream.total_out);
    deflateEnd(&Stream);
    return Out;
}

TEST(gzioextTest, NineDigitsEntryIsByteExact) {
    TMemoryFile File;
    // These are five bytes, so the header must start at offset 5 and the bytes before it must stay
    // untouched.
    File.Bytes = "PRIOR"; // the header goes where the archive ends
    const std::uint32_t DosDateTime = 0x58656C21; // 2024-03-05 13:33:02
    PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "a.txt", DosDateTime);
    ASSERT_TRUE(State);
    EXPECT_EQ(ZipEntryHeaderOffset(*State), 5);
    EXPECT_EQ(ZipEntryWrite(*State, Bytes("123456789")), 9u);
    TZipEntryResult Result;
    ASSERT_EQ(ZipEntryClose(std::move(State), Result), 0);
    EXPECT_TRUE(File.Closed);

    // Local header: signature, version 20, flags 2, deflate, DOS date-time, then the CRC of
    // "123456789" (0xCBF43926, the check value of CRC-32) and the sizes patched in; no
    // extra field; the name; zlib's 11 bytes for the nine digits (one fixed-code block).
    const std::string Expected = Raw("PRIOR"
        "\x50\x4B\x03\x04" "\x14\x00" "\x02\x00" "\x08\x00" "\x21\x6C\x65\x58"
        "\x26\x39\xF4\xCB" "\x0B\x00\x00\x00" "\x09\x00\x00\x00" "\x05\x00" "\x00\x00"
        "a.txt"
        "\x33\x34\x32\x36\x31\x35\x33\xB7\xB0\x04\x00");
    EXPECT_TRUE(SameBytes(File.Bytes, Expected));
    EXPECT_EQ(Result.Crc, 0xCBF43926u);
    EXPECT_EQ(Result.HeaderOffset, 5);
    EXPECT_EQ(Result.CompressedSize, 11);
    EXPECT_EQ(Result.UncompressedSize, 9);
}

TEST(gzioextTest, EmptyEntryHoldsTheEmptyStream) {
    TMemoryFile File;
    PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "vazio.dat", 0);
    ASSERT_TRUE(State);
    TZipEntryResult Result;
    ASSERT_EQ(ZipEntryClose(std::move(State), Result), 0);
    EXPECT_EQ(Result.Crc, 0u);
    EXPECT_EQ(Result.UncompressedSize, 0);
    // The data starts after the 30-byte fixed part of the local header and the 9-byte name
    // "vazio.dat".
    EXPECT_EQ(File.Bytes.substr(30 + 9), Raw("\x03\x00")); // an empty fixed block
    // CRC 0, compressed size 2, uncompressed size 0.
    EXPECT_EQ(File.Bytes.substr(14, 12), Raw("\0\0\0\0\x02\0\0\0\0\0\0\0"));
}

TEST(gzioextTest, ModeTextSetsLevelAndStrategy) {
    const std::string Data = MixedData(200000);
    const struct {
        const char* Mode;
        int Level, Strategy;
        const char* Why;
    } Cases[] = {
        {"9", 9, Z_DEFAULT_STRATEGY, "the writer's own mode"},
        {"w", Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY, "no digit: zlib's default level"},
        {"0", 0, Z_DEFAULT_STRATEGY, "level 0 stores"},
        {"f9", 9, Z_FILTERED, "f: filtered"},
        {"h1", 1, Z_HUFFMAN_ONLY, "h: Huffman only"},
        {"w3f", 3, Z_FILTERED, "letters and digit in any order"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), Case.Mode, "x", 0);
        ASSERT_TRUE(State);
        // Fed in odd pieces, as files arrive; the stream does not depend on the pieces.
        for (std::size_t At = 0; At < Data.size(); At += 7777) {
            const std::string Piece = Data.substr(At, 7777);
            ASSERT_EQ(ZipEntryWrite(*State, Bytes(Piece)), Piece.size());
        }
        TZipEntryResult Result;
        ASSERT_EQ(ZipEntryClose(std::move(State), Result), 0);
        // 31 is the 30-byte fixed header plus the one-byte name "x"; everything after it is the
        // entry's data.
        const std::string Packed = File.Bytes.substr(31);
        // Stored blocks follow the pieces fed in; every other level gives zlib's one stream.
        if (Case.Level == 0)
            EXPECT_TRUE(SameBytes(InflateRaw(Packed, Data.size()), Data));
        else
            EXPECT_TRUE(SameBytes(Packed, ReferenceDeflate(Data, Case.Level, Case.Strategy)));
        EXPECT_EQ(Result.Crc, Crc32(Data));
        EXPECT_EQ(Result.UncompressedSize, static_cast<std::int64_t>(Data.size()));
        EXPECT_EQ(Result.CompressedSize, static_cast<std::int64_t>(File.Bytes.size() - 31));
    }
}

TEST(gzioextTest, NonAsciiNamesCarryTheUtf8Flag) {
    // Bit 11 (0x0800), the ZIP format's UTF-8 name flag, is added only for a name with bytes above
    // 0x7F; both names keep the 2 of the plain case.
    EXPECT_EQ(ZipEntryFlags("plain.txt"), 2);
    EXPECT_EQ(ZipEntryFlags("a\xC3\xA7\xC3\xA3o.dat"), 0x0802);
    TMemoryFile File;
    PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "a\xC3\xA7\xC3\xA3o.dat", 0);
    ASSERT_TRUE(State);
    // The state is dropped without a close, so the flags are checked in the header as it was
    // written at open.
    State.reset();
    // Bytes 6 and 7 of the local header hold the flags little-endian, so 0x0802 reads 02 08.
    EXPECT_EQ(File.Bytes.substr(6, 2), std::string("\x02\x08", 2));
}

TEST(gzioextTest, OpenGivesNoStateWhenItCannotStart) {
    TMemoryFile File;
    EXPECT_FALSE(ZipEntryOpen(nullptr, "9", "x", 0)) << "no archive";
    EXPECT_FALSE(ZipEntryOpen(SinkOf(File), "", "x", 0)) << "no mode";
    // 65536 is one more than 65535, the largest name length a 16-bit field can hold.
    EXPECT_FALSE(ZipEntryOpen(SinkOf(File), "9", std::string(65536, 'n'), 0))
        << "a name the 16-bit length cannot hold";
    // 29 bytes fall short of the 31 that the fixed header and the name "x" take.
    File.WriteBudget = 29;
    EXPECT_FALSE(ZipEntryOpen(SinkOf(File), "9", "x", 0)) << "the header cannot be written";
}

TEST(gzioextTest, FailuresReachTheResults) {
    const std::string Data = MixedData(100000);
    {
        SCOPED_TRACE("the archive fills up while data is written");
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), "0", "x", 0);
        ASSERT_TRUE(State);
        // The budget is set after open, so the header is written. Level 0 keeps the output about
        // as large as the input, so the budget runs out while the 100000 bytes are written rather
        // than at close.
        File.WriteBudget = ZipBufferSize + 10;
        EXPECT_LT(ZipEntryWrite(*State, Bytes(Data)), Data.size());
        TZipEntryResult Result;
        EXPECT_NE(ZipEntryClose(std::move(State), Result), 0);
    }
    {
        SCOPED_TRACE("the final flush cannot be written");
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "x", 0);
        ASSERT_TRUE(State);
        ASSERT_EQ(ZipEntryWrite(*State, Bytes("abc")), 3u);
        // Three bytes were taken in; with no byte allowed to be written, the flush at close fails
        // with Z_ERRNO.
        File.WriteBudget = 0;
        TZipEntryResult Result;
        EXPECT_EQ(ZipEntryClose(std::move(State), Result), Z_ERRNO);
    }
    {
        SCOPED_TRACE("the archive cannot be closed");
        TMemoryFile File;
        // Header and data write fine here; only the sink's close fails, and ZipEntryClose returns
        // -1 for it.
        File.FailClose = true;
        PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "x", 0);
        ASSERT_TRUE(State);
        TZipEntryResult Result;
        EXPECT_EQ(ZipEntryClose(std::move(State), Result), -1);
    }
    EXPECT_EQ(ZipEntryFree(nullptr), Z_STREAM_ERROR) << "no state";
}

TEST(gzioextTest, FlushFollowsGzio) {
    TMemoryFile File;
    PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "x", 0);
    ASSERT_TRUE(State);
    ASSERT_EQ(ZipEntryWrite(*State, Bytes("abcabcabc")), 9u);
    EXPECT_EQ(ZipEntryFlush(*State, Z_SYNC_FLUSH), Z_OK);
    const std::size_t Flushed = File.Bytes.size();
    // 31 is the header with the name "x", so anything beyond it came from the flush.
    EXPECT_GT(Flushed, 31u) << "a sync flush writes the data out";
    EXPECT_EQ(ZipEntryFlush(*State, Z_SYNC_FLUSH), Z_OK) << "a second flush has nothing to do";
    TZipEntryResult Result;
    ASSERT_EQ(ZipEntryClose(std::move(State), Result), 0);
    // The compressed size counts the flush's output along with the rest: all that follows the
    // header.
    EXPECT_EQ(Result.CompressedSize, static_cast<std::int64_t>(File.Bytes.size() - 31));
}

// Entries one after another share one stream (reset between them): each entry must still be
// zlib's stream of its own data, whatever came before it (another level, an abandoned
// entry, a failed one).
TEST(gzioextTest, EntriesInARowEachGiveTheirOwnStream) {
    const std::string Data = MixedData(150000);
    const struct {
        const char* Mode;
        int Level, Strategy;
        std::size_t Size;
        bool Abandon;
    } Steps[] = {
        {"9", 9, Z_DEFAULT_STRATEGY, 150000, false}, {"9", 9, Z_DEFAULT_STRATEGY, 70000, false},
        {"9", 9, Z_DEFAULT_STRATEGY, 1000, true},    {"9", 9, Z_DEFAULT_STRATEGY, 40000, false},
        {"f5", 5, Z_FILTERED, 90000, false},         {"9", 9, Z_DEFAULT_STRATEGY, 0, false},
        {"9", 9, Z_DEFAULT_STRATEGY, 120000, false},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(std::string(Step.Mode) + " " + std::to_string(Step.Size));
        // Each entry starts at another place of the data, so a stale window would show.
        const std::string Piece = Data.substr(Data.size() - Step.Size);
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), Step.Mode, "x", 0);
        ASSERT_TRUE(State);
        ASSERT_EQ(ZipEntryWrite(*State, Bytes(Piece)), Piece.size());
        if (Step.Abandon) {
            // Z_DATA_ERROR is what zlib's deflateEnd returns for a stream freed before its end.
            EXPECT_EQ(ZipEntryFree(std::move(State)), Z_DATA_ERROR) << "freed in mid-stream";
            continue;
        }
        TZipEntryResult Result;
        ASSERT_EQ(ZipEntryClose(std::move(State), Result), 0);
        EXPECT_EQ(Result.UncompressedSize, static_cast<std::int64_t>(Piece.size()));
        // zlib's own crc32, starting from 0, is the reference for the entry's CRC.
        EXPECT_EQ(Result.Crc, crc32(0, reinterpret_cast<const Bytef*>(Piece.data()),
                                    static_cast<uInt>(Piece.size())));
        EXPECT_TRUE(SameBytes(File.Bytes.substr(31), ReferenceDeflate(Piece, Step.Level, Step.Strategy)));
    }
    {
        SCOPED_TRACE("after an entry whose final flush failed");
        TMemoryFile Full;
        PZipEntry Failed = ZipEntryOpen(SinkOf(Full), "9", "x", 0);
        ASSERT_TRUE(Failed);
        ASSERT_EQ(ZipEntryWrite(*Failed, Bytes(Data)), Data.size());
        // With 150000 bytes taken in at level 9 and the budget then set to 0, the close fails with
        // data still in the stream; the next entry must carry none of it.
        Full.WriteBudget = 0;
        TZipEntryResult Ignored;
        EXPECT_NE(ZipEntryClose(std::move(Failed), Ignored), 0);
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "x", 0);
        ASSERT_TRUE(State);
        ASSERT_EQ(ZipEntryWrite(*State, Bytes("123456789")), 9u);
        TZipEntryResult Result;
        ASSERT_EQ(ZipEntryClose(std::move(State), Result), 0);
        EXPECT_TRUE(SameBytes(File.Bytes.substr(31), ReferenceDeflate("123456789", 9, Z_DEFAULT_STRATEGY)));
    }
}

TEST(gzioextTest, PutLongIsLittleEndian) {
    TMemoryFile File;
    TMemorySink Sink(File);
    // 0xCBF43926 must come out lowest byte first: 26 39 F4 CB.
    ASSERT_TRUE(PutLong(Sink, 0xCBF43926));
    EXPECT_EQ(File.Bytes, "\x26\x39\xF4\xCB");
}

} // namespace
