// An earlier archive read back through its directory, its entries taken over into a new
// archive as they are stored, and archives damaged in each field the reading relies on.
#include "maintenance/backup/ZipDirectory.h"

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Exceptions.h"
#include "tests/maintenance/backup/ZipFixture.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

namespace {

using namespace ZipTest;
namespace fs = std::filesystem;

class ZipDirectoryTest : public ZipFixture {
protected:
    // An archive of two files (one of them with an accented name), as the writer makes it.
    std::string MakeArchive() {
        const AnsiString A = MakeFile("um.txt", std::string(5000, 'u') + "fim", "2024-03-05 10:00:00");
        const AnsiString B = MakeFile("a\xE7\xE3o.dat", "dois", "2024-03-05 11:30:10");
        ZipCreate(ArchivePath(), Folder());
        ZipAddFile(A, Folder());
        ZipAddFile(B, Folder());
        ZipFinish();
        return ZentTest::ReadFileBytes(ArchiveOnDisk());
    }

    bool Read(std::vector<TZipStoredEntry>& Entries) {
        TZipStoredArchive Archive(ArchivePath());
        return ReadZipDirectory(Archive, Entries);
    }
};

TEST_F(ZipDirectoryTest, TheEntriesTakenOverAreWhatTheEarlierArchiveHeld) {
    MakeArchive();
    const TReadArchive Earlier = ReadArchive(ArchiveOnDisk());
    std::vector<TZipStoredEntry> Entries;
    ASSERT_TRUE(Read(Entries));
    ASSERT_EQ(Entries.size(), 2u);
    for (std::size_t I = 0; I < 2; ++I) {
        EXPECT_EQ(Entries[I].Entry.Name, Earlier.Entries[I].Name);
        EXPECT_EQ(Entries[I].Entry.Header.Crc, Earlier.Entries[I].Crc);
        EXPECT_EQ(Entries[I].Entry.Header.DateTime, Earlier.Entries[I].DateTime);
        EXPECT_EQ(Entries[I].Entry.Header.Offset, Earlier.Entries[I].Offset);
        EXPECT_EQ(Entries[I].Length, 30 + static_cast<std::int64_t>(Earlier.Entries[I].Name.size()) +
                                         Earlier.Entries[I].CompressedSize);
    }

    // A new archive with one file of its own and the earlier entries after it.
    fs::rename(ArchiveOnDisk(), ArchiveOnDisk().string() + ".antigo");
    TZipStoredArchive From(ArchivePath() + ".antigo");
    const AnsiString C = MakeFile("novo.txt", "novo", "2024-03-05 12:00:00");
    ZipCreate(ArchivePath(), Folder());
    ZipAddFile(C, Folder());
    KVZip().ZipCopyEntry(From, Entries[1]);
    KVZip().ZipCopyEntry(From, Entries[0]);
    ZipFinish();
    ExpectAcceptedByAllTools(ArchiveOnDisk(), {"novo.txt", Earlier.Entries[1].Name, "um.txt"});
    const TReadArchive Now = ReadArchive(ArchiveOnDisk());
    ASSERT_EQ(Now.Entries.size(), 3u);
    EXPECT_EQ(Now.Entries[1].Data, "dois");
    EXPECT_EQ(Now.Entries[1].DateTime, Earlier.Entries[1].DateTime);
    EXPECT_EQ(Now.Entries[1].Attributes, Earlier.Entries[1].Attributes);
    EXPECT_EQ(Now.Entries[2].Data, std::string(5000, 'u') + "fim");
}

// An earlier archive that lost its end while an entry was being taken over: the new archive is
// cut back and the error says it was the earlier archive that could not be read.
TEST_F(ZipDirectoryTest, AnEarlierArchiveCutShortFailsAsTheSource) {
    MakeArchive();
    std::vector<TZipStoredEntry> Entries;
    ASSERT_TRUE(Read(Entries));
    const fs::path Old = ArchiveOnDisk().string() + ".antigo";
    fs::rename(ArchiveOnDisk(), Old);
    TZipStoredArchive From(ArchivePath() + ".antigo");
    fs::resize_file(Old, Entries[0].Length / 2);
    ZipCreate(ArchivePath(), Folder());
    try {
        KVZip().ZipCopyEntry(From, Entries[0]);
        ADD_FAILURE() << "no EGZipError";
    } catch (const EGZipError& E) {
        EXPECT_EQ(E.Fault, TZipFault::Source);
        EXPECT_NE(E.Message().find(".antigo"), AnsiString::npos) << E.Message();
    }
    EXPECT_EQ(fs::file_size(ArchiveOnDisk()), 0u);
    ZipFinish();
}

// Each damage of a field the reading relies on: nothing of the archive is taken.
TEST_F(ZipDirectoryTest, ADamagedArchiveGivesNoEntries) {
    const std::string Good = MakeArchive();
    const std::size_t End = Good.size() - 22;
    const std::size_t Directory = Good.find("PK\x01\x02");
    const std::size_t Second = Good.find("PK\x03\x04", 4);
    ASSERT_NE(Directory, std::string::npos);
    ASSERT_NE(Second, std::string::npos);
    const struct {
        const char* Why;
        std::size_t At; // where a byte is changed, or npos for a cut
        char Byte;
        std::size_t CutTo;
    } Cases[] = {
        {"empty", std::string::npos, 0, 0},
        {"shorter than an end record", std::string::npos, 0, 21},
        {"cut in the directory", std::string::npos, 0, Directory + 20},
        {"end record's signature", End, 'X', 0},
        {"entry count", End + 10, '\x03', 0},
        {"entries on this disk differ from the total", End + 8, '\x01', 0},
        {"directory size", End + 12, '\x10', 0},
        {"directory offset", End + 16, '\x01', 0},
        {"central record's signature", Directory + 2, 'X', 0},
        {"method stored", Directory + 10, '\x00', 0},
        {"data descriptor flag", Directory + 8, '\x0A', 0},
        {"central name length", Directory + 28, '\x07', 0},
        {"local header's signature", 1, 'X', 0},
        {"local flags", 6, '\x00', 0},
        {"local compressed size", 18, '\x01', 0},
        {"local CRC", 14, '\x00', 0},
        {"local name", 30, 'U', 0},
        {"second local header moved", Second, 'Q', 0},
        {"header offset past the directory", Directory + 42 + 3, '\x7F', 0},
        {"a comment that does not reach the end", End + 20, '\x05', 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        std::string Bad = Good;
        if (C.At == std::string::npos)
            Bad.resize(C.CutTo);
        else
            Bad[C.At] = C.Byte;
        ASSERT_NE(Bad, Good);
        ASSERT_TRUE(ZentTest::WriteFileBytes(ArchiveOnDisk(), Bad));
        std::vector<TZipStoredEntry> Entries;
        EXPECT_FALSE(Read(Entries));
    }
    // Garbage before a sound archive changes nothing of where its entries are found relative
    // to the directory, but the offsets no longer agree: refused too.
    ASSERT_TRUE(ZentTest::WriteFileBytes(ArchiveOnDisk(), "lixo" + Good));
    std::vector<TZipStoredEntry> Entries;
    EXPECT_FALSE(Read(Entries));
}

TEST_F(ZipDirectoryTest, AMissingArchiveCannotBeOpened) {
    EXPECT_THROW({ TZipStoredArchive Archive(ArchivePath()); }, EFOpenError);
}

} // namespace
