// The archive as a whole: the end record and central directory byte for byte, entries read
// back by a strict reader and by the real tools, and every refusal leaving the archive whole.
#include "maintenance/backup/KVZip.h"

#include "maintenance/backup/gzioext.h"
#include "platform/rtl/FileFind.h"
#include "tests/maintenance/backup/MemorySink.h"
#include "tests/maintenance/backup/ZipFixture.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

namespace {

using namespace ZipTest;
namespace fs = std::filesystem;

// Each test gets its own folder and archive path from ZipFixture; the archive functions reached
// through KVZip() keep their state between calls, so each test runs ZipCreate before adding and
// ZipFinish to close.
class KVZipTest : public ZipFixture {};

// The message of the EGZipError that Action raises, or a failure.
template <typename F>
std::string GZipErrorOf(F&& Action) {
    // Any exception other than EGZipError is not caught here and ends the test; if Action returns
    // normally, ADD_FAILURE records the failure and the empty string returned also fails the
    // caller's comparison.
    try {
        Action();
    } catch (const EGZipError& Error) {
        return Error.Message();
    }
    ADD_FAILURE() << "no EGZipError";
    return {};
}

TEST_F(KVZipTest, EmptyArchiveIsTheEndRecordAlone) {
    // With no ZipAddFile between create and finish, the file holds only the end record, with no
    // entries and an empty directory.
    ZipCreate(ArchivePath(), Folder());
    ZipFinish();
    EXPECT_TRUE(SameBytes(ZentTest::ReadFileBytes(ArchiveOnDisk()), Raw("PK\x05\x06" "\0\0\0\0\0\0\0\0\0"
                                                          "\0\0\0\0\0\0\0\0\0")));
    // After ZipFinish the archive is closed, so later add calls have nothing to write to.
    EXPECT_FALSE(KVZip().IsOpen());
    // The tools must accept an archive that lists no names at all.
    ExpectAcceptedByAllTools(ArchiveOnDisk(), {});
}

TEST_F(KVZipTest, NineDigitsArchiveIsByteExact) {
    // The fixed timestamp makes the header's date and time fields predictable, so every byte but
    // the attributes can be spelled out.
    const AnsiString Source = MakeFile("a.txt", "123456789", "2024-03-05 13:33:02");
    ZipCreate(ArchivePath(), Folder());
    ZipAddFile(Source, Folder());
    ASSERT_EQ(KVZip().Entries().size(), 1u);
    // The attributes come from the file system and can differ between machines, so they are read
    // from the entry before ZipFinish and spliced into the expected bytes as four little-endian
    // bytes.
    const std::uint32_t Attributes = KVZip().Entries()[0].Header.Attributes;
    ZipFinish();

    std::string Attr(4, '\0');
    PutLong(reinterpret_cast<std::uint8_t*>(Attr.data()), Attributes);
    // The local header and data (as in the entry writer's test), the central record at 46,
    // the end record pointing at it: 1 entry, directory of 51 bytes at offset 46.
    const std::string Expected =
        Raw("PK\x03\x04" "\x14\x00" "\x02\x00" "\x08\x00" "\x21\x6C\x65\x58"
            "\x26\x39\xF4\xCB" "\x0B\x00\x00\x00" "\x09\x00\x00\x00" "\x05\x00" "\x00\x00"
            "a.txt" "\x33\x34\x32\x36\x31\x35\x33\xB7\xB0\x04\x00"
            "PK\x01\x02" "\x14\x00" "\x14\x00" "\x02\x00" "\x08\x00" "\x21\x6C\x65\x58"
            "\x26\x39\xF4\xCB" "\x0B\x00\x00\x00" "\x09\x00\x00\x00" "\x05\x00" "\x00\x00"
            "\x00\x00" "\x00\x00" "\x00\x00") +
        Attr + Raw("\x00\x00\x00\x00" "a.txt"
                   "PK\x05\x06" "\x00\x00" "\x00\x00" "\x01\x00" "\x01\x00"
                   "\x33\x00\x00\x00" "\x2E\x00\x00\x00" "\x00\x00");
    EXPECT_TRUE(SameBytes(ZentTest::ReadFileBytes(ArchiveOnDisk()), Expected));
    ExpectAcceptedByAllTools(ArchiveOnDisk(), {"a.txt"});
}

TEST_F(KVZipTest, EntriesReadBackWithTheirNamesAndNumbers) {
    std::string Big;
    for (int I = 0; Big.size() < 300000; ++I)
        Big += "linha " + std::to_string(I * 7919 % 1000) + " da tabela de medições\r\n";
    const struct {
        AnsiString Name;
        std::string Stored;
        std::string Content;
        const char* Why;
    } Files[] = {
        {"plain.txt", "plain.txt", "texto simples", "an ASCII name stays as it is"},
        {"ação.dat"_a, "a\xC3\xA7\xC3\xA3o.dat", "acentos", "Windows-1252 name, stored UTF-8"},
        {"vazio.bin", "vazio.bin", "", "an empty file"},
        {"sub\\Relatório diário.csv"_a, "sub/Relat\xC3\xB3rio di\xC3\xA1rio.csv", Big,
         "a folder below the base: \"/\" between folders; several buffers of data"},
    };
    ZipCreate(ArchivePath(), Folder());
    for (const auto& File : Files)
        ZipAddFile(MakeFile(File.Name, File.Content), Folder());
    ZipFinish();

    const TReadArchive Archive = ReadArchive(ArchiveOnDisk());
    ASSERT_EQ(Archive.Entries.size(), std::size(Files));
    std::vector<std::string> Names;
    for (std::size_t I = 0; I < std::size(Files); ++I) {
        SCOPED_TRACE(Files[I].Why);
        const TReadEntry& Entry = Archive.Entries[I];
        EXPECT_EQ(Entry.Name, Files[I].Stored);
        EXPECT_TRUE(SameBytes(Entry.Data, Files[I].Content));
        EXPECT_EQ(Entry.LocalFlags, Entry.CentralFlags);
        // A name counts as plain only when it is stored exactly as given; the accented names and
        // the backslashed path are converted, so they differ.
        const bool Ascii = Files[I].Name == Files[I].Stored;
        EXPECT_EQ(Entry.CentralFlags, Ascii ? 2 : 0x0802);
        EXPECT_EQ(Entry.MadeBy, Ascii ? 20 : 0x0B14) << "MS-DOS, or NTFS for UTF-8 names";
        EXPECT_EQ(Entry.Needed, 20);
        EXPECT_EQ(Entry.Method, 8);
        Names.push_back(Entry.Name);
    }
    // Entry 2 is the empty file: its CRC is 0, yet the compressed stream for no input still takes
    // two bytes.
    EXPECT_EQ(Archive.Entries[2].Crc, 0u);
    EXPECT_EQ(Archive.Entries[2].CompressedSize, 2u);
    ExpectAcceptedByAllTools(ArchiveOnDisk(), Names);
}

TEST_F(KVZipTest, SecondCreateStartsTheArchiveAgain) {
    const AnsiString Source = MakeFile("a.txt", "primeiro");
    ZipCreate(ArchivePath(), Folder());
    ZipAddFile(Source, Folder());
    ZipFinish();
    // A second ZipCreate on the same path starts over, so after finishing, the file is the same
    // size as an empty archive.
    ZipCreate(ArchivePath(), Folder());
    ZipFinish();
    EXPECT_EQ(fs::file_size(ArchiveOnDisk()), ZipEndRecordSize);
}

TEST_F(KVZipTest, NothingHappensWithoutAnOpenArchive) {
    const AnsiString Source = MakeFile("a.txt", "x");
    // No ZipCreate came first, so both calls do nothing and no archive file appears.
    ZipAddFile(Source, Folder());
    ZipFinish();
    EXPECT_FALSE(fs::exists(ArchiveOnDisk()));
}

TEST_F(KVZipTest, FailedEntriesLeaveTheArchiveAsItWas) {
    const AnsiString Good = MakeFile("bom.txt", "conteúdo bom");
    MakeFile("sub\\x.dat", "x");
    // "sub\" plus 252 letters is 256 characters, one over the limit; TooLong, with 251 letters, is
    // 255 and is accepted below.
    const AnsiString Long = MakeFile("sub\\" + std::string(252, 'n'), "x");
    const AnsiString TooLong = MakeFile("sub\\" + std::string(251, 'n'), "x");
    const struct {
        AnsiString Source, Base, Message;
        const char* Why;
    } Cases[] = {
        {Folder() + "falta.txt", Folder(), "Error opening " + Folder() + "falta.txt",
         "a source that cannot be opened"},
        {Good, Folder() + "sub\\", "Entry name outside the base folder: " + Good,
         "a base below the source would store \"..\\bom.txt\""},
        {Long, Folder(), "Entry name longer than 255 characters: " + Long,
         "256 characters with the folder"},
    };
    ZipCreate(ArchivePath(), Folder());
    ZipAddFile(Good, Folder());
    ZipAddFile(TooLong, Folder()); // 255 characters: the longest name allowed
    // Taken after the two good entries, so each refusal below must leave exactly these bytes.
    const std::string Before = ZentTest::ReadFileBytes(ArchiveOnDisk());
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(GZipErrorOf([&] { ZipAddFile(Case.Source, Case.Base); }), Case.Message);
        EXPECT_TRUE(SameBytes(ZentTest::ReadFileBytes(ArchiveOnDisk()), Before));
    }
    ZipFinish();
    const TReadArchive Archive = ReadArchive(ArchiveOnDisk());
    ASSERT_EQ(Archive.Entries.size(), 2u);
    ExpectAcceptedByAllTools(ArchiveOnDisk(), {"bom.txt", "sub/" + std::string(251, 'n')});
}

TEST_F(KVZipTest, ArchiveThatVanishedIsReported) {
    const AnsiString Source = MakeFile("a.txt", "x");
    ZipCreate(ArchivePath(), Folder());
    // The archive is removed after creation, so the next add fails on opening it, and the message
    // names the archive rather than the source.
    fs::remove(ArchiveOnDisk());
    EXPECT_EQ(GZipErrorOf([&] { ZipAddFile(Source, Folder()); }),
              "Error opening " + ArchivePath());
    // A folder where the archive should be: the class library's input/output error.
    fs::create_directory(ArchiveOnDisk());
    EXPECT_THROW(ZipFinish(), EInOutError);
    // Even when finishing throws, the archive ends up closed.
    EXPECT_FALSE(KVZip().IsOpen());
    fs::remove(ArchiveOnDisk());
    EXPECT_THROW(ZipCreate(Folder() + "falta\\x.zip", Folder()), EInOutError);
    EXPECT_FALSE(KVZip().IsOpen()) << "an archive that was never made is not open";
}

TEST_F(KVZipTest, SizesBeyondTwoGigabytesAreRefused) {
    // Sparse files: the checks come before any data is read or written.
    const AnsiString Huge = MakeFile("enorme.bin", "");
    // A sparse file of 2^31 bytes, i.e. 2147483648, is refused on its size alone; the archive is
    // still 0 bytes long, so nothing was written.
    fs::resize_file(OnDisk(Huge), std::uintmax_t(1) << 31);
    const AnsiString Small = MakeFile("a.txt", "123456789");
    ZipCreate(ArchivePath(), Folder());
    EXPECT_EQ(GZipErrorOf([&] { ZipAddFile(Huge, Folder()); }),
              "File too large for the archive: " + Huge);
    EXPECT_EQ(fs::file_size(ArchiveOnDisk()), 0u);

    const std::uintmax_t Nearly = (std::uintmax_t(1) << 31) - 60;
    // 60 bytes under 2 GB leaves too little room for a local header, the name and data, so the
    // nine-digit file is refused and the archive keeps its size.
    fs::resize_file(ArchiveOnDisk(), Nearly);
    EXPECT_EQ(GZipErrorOf([&] { ZipAddFile(Small, Folder()); }),
              "Archive would reach 2 GB: " + ArchivePath());
    EXPECT_EQ(fs::file_size(ArchiveOnDisk()), Nearly);
    ZipFinish();
    // Finishing still works and adds only the end record.
    EXPECT_EQ(fs::file_size(ArchiveOnDisk()), Nearly + ZipEndRecordSize);
}

TEST_F(KVZipTest, EntryCountStopsAt65535) {
    const AnsiString Source = MakeFile("vazio", "");
    // Level is shared through KVZip(), so it is set back to 9 once the 65535 entries are written.
    KVZip().Level = 1;
    ZipCreate(ArchivePath(), Folder());
    for (std::size_t I = 0; I < ZipMaxEntries; ++I)
        ZipAddFile(Source, Folder());
    const auto Size = fs::file_size(ArchiveOnDisk());
    EXPECT_EQ(GZipErrorOf([&] { ZipAddFile(Source, Folder()); }),
              "Too many entries for one archive: " + ArchivePath());
    EXPECT_EQ(fs::file_size(ArchiveOnDisk()), Size);
    ZipFinish();
    KVZip().Level = 9;
    const std::string Bytes = ZentTest::ReadFileBytes(ArchiveOnDisk());
    // The end record is the last 22 bytes here; 8 bytes into it lie the two 16-bit entry counts,
    // both 65535, that is size minus 14.
    EXPECT_EQ(Bytes.substr(Bytes.size() - 14, 4), Raw("\xFF\xFF\xFF\xFF"));
    const TToolRun Python = RunTool("/usr/bin/python3 -m zipfile -t " + ArchiveOnDisk().string());
    EXPECT_EQ(Python.ExitCode, 0) << Python.Output;
}

// A source whose reads fail (EIO from /proc/self/mem) must not go in as a short entry.
TEST_F(KVZipTest, ASourceThatCannotBeReadIsReported) {
    ZipCreate(ArchivePath(), Folder());
    // Reading this file fails with an input/output error; the base "/proc/self/" makes the entry
    // name "mem", and the message names the source, not the archive.
    EXPECT_EQ(GZipErrorOf([&] { ZipAddFile("/proc/self/mem", "/proc/self/"); }),
              "Error reading from /proc/self/mem");
    ZipFinish();
}

TEST(ZipCopyFileTest, ReportsReadAndWriteErrors) {
    class TFailingSource : public TZipSource {
    public:
        explicit TFailingSource(int GoodReads) : FGoodReads(GoodReads) {}
        std::ptrdiff_t Read(std::span<std::uint8_t> Buffer) override {
            if (FGoodReads-- <= 0)
                return FGoodReads < -1 ? 0 : -1;
            std::fill(Buffer.begin(), Buffer.end(), 'a');
            return static_cast<std::ptrdiff_t>(Buffer.size());
        }

    private:
        int FGoodReads;
    };
    {
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), "9", "x", 0);
        TFailingSource Source(3);
        // ZipCopyFile returns 1 when the source reports an error.
        EXPECT_EQ(ZipCopyFile(Source, *State), 1) << "a read error";
    }
    {
        TMemoryFile File;
        PZipEntry State = ZipEntryOpen(SinkOf(File), "0", "x", 0);
        // The budget is set only after ZipEntryOpen has written the header, so the limit falls on
        // the copied data, and ZipCopyFile returns 2.
        File.WriteBudget = 100;
        TFailingSource Source(3);
        EXPECT_EQ(ZipCopyFile(Source, *State), 2) << "the archive is full";
    }
}

} // namespace

namespace {

using namespace ZipTest;

class KVZipSourceTest : public ZipFixture {};

TEST_F(KVZipSourceTest, DateTimeAndAttributesComeFromTheSource) {
    const struct {
        const char* Name;
        const char* LocalTime;
        std::uint32_t DosDateTime;
        const char* Why;
    } Cases[] = {
        {"a.txt", "2024-03-05 13:33:02", 0x58656C21, "an even second"},
        {"b.txt", "2024-03-05 13:33:03", 0x58656C21, "odd seconds round down: 2-second steps"},
        {"c.txt", "1975-06-01 10:00:00", 0x00210000, "before 1980: the format's first day"},
        {"d.txt", "2107-12-31 23:59:59", 0xFF9FBF7D, "the format's last second"},
    };
    ZipCreate(ArchivePath(), Folder());
    for (const auto& Case : Cases)
        ZipAddFile(MakeFile(Case.Name, "x", Case.LocalTime), Folder());
    // A name starting with a dot carries Windows' hidden attribute, and the entry must keep it.
    const AnsiString Hidden = MakeFile(".oculto", "x");
    ZipAddFile(Hidden, Folder());
    ZipFinish();
    const TReadArchive Archive = ReadArchive(ArchiveOnDisk());
    ASSERT_EQ(Archive.Entries.size(), std::size(Cases) + 1);
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(Cases[I].Why);
        // Each entry's DOS date and time must match the value listed for its case; the archive is
        // read back in the order the files were added.
        EXPECT_EQ(Archive.Entries[I].DateTime, Cases[I].DosDateTime);
        EXPECT_EQ(Archive.Entries[I].Attributes,
                  static_cast<std::uint32_t>(FileGetAttr(Folder() + Cases[I].Name)));
    }
    EXPECT_EQ(Archive.Entries.back().Attributes, static_cast<std::uint32_t>(FileGetAttr(Hidden)));
    EXPECT_TRUE(Archive.Entries.back().Attributes & faHidden) << "Windows' hidden attribute";
}

TEST_F(KVZipSourceTest, SourceOnAnotherDriveIsRefused) {
    // Drive letters stand for $ZENT_ROOT: C:\dados\a.txt exists, the base is on D:.
    const fs::path Root = ZentTest::TestHome() / "root" / "dados";
    fs::create_directories(Root);
    ZentTest::WriteFileBytes(Root / "a.txt", "x");
    ZipCreate(ArchivePath(), Folder());
    // The base is on another drive, so no relative name exists and the source is refused.
    EXPECT_EQ(GZipErrorOf([] { ZipAddFile("C:\\dados\\a.txt", "D:\\dados\\"); }),
              "Entry name outside the base folder: C:\\dados\\a.txt")
        << "the relative-path rule would store the whole path, drive included";
    // Drive letter and folder are compared without regard to case, so "c:\DADOS\" is the base of
    // "C:\dados\a.txt" and the entry is stored as "a.txt".
    ZipAddFile("C:\\dados\\a.txt", "c:\\DADOS\\");
    ZipFinish();
    EXPECT_EQ(ReadArchiveNames(ArchiveOnDisk()), std::vector<std::string>{"a.txt"})
        << "the same drive and folder in other letter case";
}

} // namespace

namespace {

using namespace ZipTest;

class KVZipDiskFullTest : public ZipFixture {};

TEST_F(KVZipDiskFullTest, EntryCutShortIsCutOff) {
    const AnsiString Good = MakeFile("bom.txt", "cabe");
    std::string Noise;
    // Each byte is bits 16 to 23 of a linear congruential sequence, giving 200000 bytes with no
    // repeating pattern, so the compressed entry is far larger than the 50000-byte budget.
    for (std::uint32_t I = 0, X = 1; I < 200000; ++I, X = X * 1103515245 + 12345)
        Noise += static_cast<char>(X >> 16);
    const AnsiString Big = MakeFile("grande.bin", Noise);
    ZipCreate(ArchivePath(), Folder());
    ZipAddFile(Good, Folder());
    const std::string Before = ZentTest::ReadFileBytes(ArchiveOnDisk());
    const struct {
        std::int64_t Budget;
        const char* Why;
    } Cases[] = {
        {10, "the local header does not fit: the entry cannot be opened"},
        {50000, "the disk fills while the data is written"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // A budget of 10 stops the local header, so the open fails; 50000 stops the data, so a
        // write fails; either message is accepted.
        SetZipWriteBudget(Case.Budget);
        const std::string Message = GZipErrorOf([&] { ZipAddFile(Big, Folder()); });
        EXPECT_TRUE(Message == "Error opening " + ArchivePath() ||
                    Message == "Error writing to " + ArchivePath())
            << Message;
        // A budget of -1 lifts the limit, so the archive can be read back and compared with
        // Before.
        SetZipWriteBudget(-1);
        EXPECT_TRUE(SameBytes(ZentTest::ReadFileBytes(ArchiveOnDisk()), Before));
    }
    ZipFinish();
    ExpectAcceptedByAllTools(ArchiveOnDisk(), {"bom.txt"});
}

TEST_F(KVZipDiskFullTest, ArchiveThatCannotBeFinishedIsRemoved) {
    ZipCreate(ArchivePath(), Folder());
    ZipAddFile(MakeFile("a.txt", "123456789"), Folder());
    // Thirty bytes cannot hold the central directory and end record, so ZipFinish fails, deletes
    // the file and leaves the archive closed.
    SetZipWriteBudget(30);
    EXPECT_EQ(GZipErrorOf([] { ZipFinish(); }), "Error writing to " + ArchivePath());
    EXPECT_FALSE(fs::exists(ArchiveOnDisk())) << "without its end record no tool opens it";
    EXPECT_FALSE(KVZip().IsOpen());
}

} // namespace
