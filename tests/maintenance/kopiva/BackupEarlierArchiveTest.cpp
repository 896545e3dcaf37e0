// The day's earlier archive is outside input: whoever can write to the destination can damage
// or make it up. A run takes over from it only whole entries of files of its own list, under
// the names the writer gives, and never reads what is not a regular file there or among the
// day's files. The new archive is read back by unzip, Python's zipfile, 7-Zip and bsdtar.
#include "maintenance/kopiva/BackupLog.h"
#include "maintenance/kopiva/BackupRun.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/maintenance/kopiva/BackupTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace KopivaTest;

std::string Noise(std::size_t Size, unsigned Seed) {
    std::mt19937 Gen(Seed);
    std::string Bytes(Size, '\0');
    for (char& C : Bytes)
        C = static_cast<char>(Gen() & 0xFF);
    return Bytes;
}

// Text deflate codes with Huffman tables, so a changed byte breaks the stream or its CRC.
std::string Lines(int Count, unsigned Version) {
    std::string Text;
    for (int I = 0; I < Count; ++I)
        Text += "linha " + std::to_string(I * 7 + static_cast<int>(Version)) + " da medida;\r\n";
    return Text;
}

std::uint32_t Long(const std::string& Bytes, std::size_t At) {
    std::uint32_t Value = 0;
    std::memcpy(&Value, Bytes.data() + At, 4);
    return Value;
}

void PutLong(std::string& Bytes, std::size_t At, std::uint32_t Value) {
    std::memcpy(Bytes.data() + At, &Value, 4);
}

// Where an entry's local header and central record lie in the archive's bytes.
struct TPlace {
    std::size_t Local = 0, Central = 0;
    std::uint32_t Compressed = 0;
    std::size_t NameLength = 0;
};

TPlace PlaceOf(const std::string& Bytes, const std::string& Name) {
    const ZipTest::TReadArchive Read = ZipTest::ReadArchive(ZentTest::TestHome() / "destino" / "BkUp 05 03 24.zip");
    TPlace Place;
    std::size_t Central = Read.DirectoryOffset;
    for (const ZipTest::TReadEntry& E : Read.Entries) {
        if (E.Name == Name) {
            Place = {E.Offset, Central, E.CompressedSize, E.Name.size()};
            return Place;
        }
        Central += 46 + E.Name.size();
    }
    ADD_FAILURE() << Name << " is not in the archive of " << Bytes.size() << " bytes";
    return Place;
}

// The same number in both headers, as a whole archive would hold it.
void PatchBoth(std::string& Bytes, const TPlace& P, std::size_t LocalField, std::uint32_t Value) {
    PutLong(Bytes, P.Local + LocalField, Value);
    PutLong(Bytes, P.Central + LocalField + 2, Value); // the central record's fields lie 2 further
}

void Rename(std::string& Bytes, const TPlace& P, const std::string& Name) {
    ASSERT_EQ(Name.size(), P.NameLength);
    Bytes.replace(P.Local + 30, Name.size(), Name);
    Bytes.replace(P.Central + 46, Name.size(), Name);
}

bool Fifo(const fs::path& Path) {
    return ::mkfifo(Path.c_str(), 0600) == 0;
}

class BackupEarlierArchive : public ::testing::Test {
protected:
    void SetUp() override {
        Src = ZentTest::TestHome() / "origem";
        Dst = ZentTest::TestHome() / "destino";
        Config.Mascaras = {"*.tvx"};
        Config.Origem = Name(Src, true);
        Config.Destino = Name(Dst, true);
    }

    fs::path Archive() const { return Dst / "BkUp 05 03 24.zip"; }

    // f00.tvx .. f04.tvx of the run's day; f02 is text, the others noise.
    void WriteTree(unsigned Version) {
        for (int I = 0; I < 5; ++I)
            WriteFileAt(Src / ("f0" + std::to_string(I) + ".tvx"),
                        I == 2 ? Lines(2000, Version) : Noise(3000, Version * 100 + static_cast<unsigned>(I)),
                        LocalEpoch(2024, 3, 5, 9, 0, I));
    }

    std::string LogOf(const TBackupResult& Result) {
        const fs::path Log = ZentTest::TestHome() / "BKHIST.LOG";
        fs::remove(Log);
        EXPECT_TRUE(RegistraBackup(Name(Log), Result));
        return ZentTest::ReadFileBytes(Log);
    }

    // The run in a child process, so a run that waits for ever fails the test instead of
    // holding it; the child is killed once the bound passes. The exit code says whether the
    // run went to its end without an error.
    bool RunEnds(bool& Clean) {
        const pid_t Child = ::fork();
        if (Child == 0) {
            const TBackupResult Result = ExecutaBackup(Config, RunDay());
            ::_exit(Result.Erro.empty() ? 0 : 1);
        }
        int Status = 0;
        const bool Ended = ZentTest::WaitUntil([&] { return ::waitpid(Child, &Status, WNOHANG) == Child; },
                                               std::chrono::seconds(60));
        if (!Ended) {
            ::kill(Child, SIGKILL);
            ::waitpid(Child, &Status, 0);
            return false;
        }
        Clean = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
        return true;
    }

    fs::path Src, Dst;
    TBackupSettings Config;
};

// f02's entry in the day's earlier archive damaged in one way at a time, and f02 gone when the
// run reaches it: a whole entry is kept; any other is not carried into the new archive, and
// the log names f02 as lost in this run.
TEST_F(BackupEarlierArchive, AnEarlierEntryThatIsNotWholeIsLostNotCarried) {
    const struct {
        const char* Why;
        std::function<void(std::string&, const TPlace& Victim, const TPlace& Next)> Damage;
    } Cases[] = {
        {"no damage", nullptr},
        {"a byte of its data changed",
         [](std::string& B, const TPlace& P, const TPlace&) { B[P.Local + 30 + P.NameLength + P.Compressed / 2] ^= 0x55; }},
        {"its last byte of data changed",
         [](std::string& B, const TPlace& P, const TPlace&) { B[P.Local + 30 + P.NameLength + P.Compressed - 1] ^= 0x01; }},
        {"its CRC, in both headers",
         [](std::string& B, const TPlace& P, const TPlace&) { PatchBoth(B, P, 14, Long(B, P.Local + 14) ^ 0x00010000); }},
        {"its uncompressed size larger, in both headers",
         [](std::string& B, const TPlace& P, const TPlace&) { PatchBoth(B, P, 22, Long(B, P.Local + 22) + 1); }},
        {"its uncompressed size smaller, in both headers",
         [](std::string& B, const TPlace& P, const TPlace&) { PatchBoth(B, P, 22, Long(B, P.Local + 22) - 1); }},
        {"its compressed size one short, in both headers",
         [](std::string& B, const TPlace& P, const TPlace&) { PatchBoth(B, P, 18, P.Compressed - 1); }},
        {"its compressed size running over the next entry, in both headers",
         [](std::string& B, const TPlace& P, const TPlace& N) {
             PatchBoth(B, P, 18, static_cast<std::uint32_t>(N.Local + 30 + N.NameLength + N.Compressed -
                                                            (P.Local + 30 + P.NameLength)));
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Src);
        fs::remove_all(Dst);
        Config.AntesDoArquivo = nullptr;
        WriteTree(1);
        ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
        std::string Bytes = ZentTest::ReadFileBytes(Archive());
        if (C.Damage) {
            const TPlace Victim = PlaceOf(Bytes, "f02.tvx");
            const TPlace Next = PlaceOf(Bytes, "f03.tvx");
            C.Damage(Bytes, Victim, Next);
            ASSERT_TRUE(ZentTest::WriteFileBytes(Archive(), Bytes));
        }

        WriteTree(2);
        const AnsiString Victim = Name(Src / "f02.tvx");
        Config.AntesDoArquivo = [&](const AnsiString& Arquivo) {
            if (Arquivo == Victim)
                fs::remove(Src / "f02.tvx");
        };
        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        EXPECT_TRUE(Result.Erro.empty()) << Result.Erro;
        EXPECT_EQ(Result.Feitos, 4);
        ASSERT_EQ(Result.Falhas.size(), 1u);
        if (!C.Damage) {
            ZipTest::ExpectAcceptedByAllTools(Archive(), {"f00.tvx", "f01.tvx", "f02.tvx", "f03.tvx", "f04.tvx"});
            EXPECT_EQ(Result.Anteriores, std::vector<AnsiString>{Victim});
            EXPECT_TRUE(Result.Perdidos.empty());
            EXPECT_EQ(ZipTest::ReadArchive(Archive()).Entries[2].Data, Lines(2000, 1));
            continue;
        }
        ZipTest::ExpectAcceptedByAllTools(Archive(), {"f00.tvx", "f01.tvx", "f03.tvx", "f04.tvx"});
        EXPECT_TRUE(Result.Anteriores.empty());
        ASSERT_EQ(Result.Perdidos.size(), 1u);
        EXPECT_TRUE(Result.Perdidos[0].starts_with(Victim + " (Entrada danificada em " + Name(Archive()) + ": f02.tvx"))
            << Result.Perdidos[0];
        const std::string Text = LogOf(Result);
        EXPECT_NE(Text.find("Perdido nesta execu\xE7\xE3o: " + std::string(Victim)), std::string::npos) << Text;
        EXPECT_NE(Text.find(", 1 perdido(s), 1 falha(s), incompleto"), std::string::npos) << Text;
        EXPECT_NE(DicaDoBackup(Result).find("incompleto"), AnsiString::npos);
        EXPECT_TRUE(AvisoDoBackup(Result).starts_with("Backup incompleto: ")) << AvisoDoBackup(Result);
    }
}

// The earlier archive holds, beside three files of the list, entries renamed to names the
// writer refuses for its own and one of a file of no mask; the source goes away in the middle
// of the run, so the run keeps what the new archive lacks of its own list. Nothing else comes
// over.
TEST_F(BackupEarlierArchive, OnlyTheRunsOwnFilesUnderTheWritersNamesAreCarried) {
    const struct {
        const char* Source; // packed by the earlier run, then renamed in its archive to
        const char* Stored;
    } Made[] = {
        {"xxxevil.tvx", "../evil.tvx"},
        {"xabs-evil.tvx", "/abs-evil.tvx"},
        {"subxxxxxxxevil.tvx", "sub/../../evil.tvx"},
        {"yyyevil.tvx", "..\\evil.tvx"},
        {"zzz.tvx", "zzz.exe"},
        {"xxxx.tvx", "c:\\x.tvx"},
        {"xxxxxx.tvx", "f01.tvx/.."},
        {"yyyyyy.tvx", "sub//f.tvx"},
    };
    for (int I = 0; I < 3; ++I)
        WriteFileAt(Src / ("f0" + std::to_string(I) + ".tvx"), Noise(2000, 10 + static_cast<unsigned>(I)),
                    LocalEpoch(2024, 3, 5, 8, 0, I));
    for (const auto& M : Made)
        WriteFileAt(Src / M.Source, "feito para subir", LocalEpoch(2024, 3, 5, 8, 30, 0));
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    std::string Bytes = ZentTest::ReadFileBytes(Archive());
    for (const auto& M : Made) {
        SCOPED_TRACE(M.Stored);
        Rename(Bytes, PlaceOf(Bytes, M.Source), M.Stored);
        fs::remove(Src / M.Source);
    }
    ASSERT_TRUE(ZentTest::WriteFileBytes(Archive(), Bytes));

    for (int I = 0; I < 3; ++I)
        WriteFileAt(Src / ("f0" + std::to_string(I) + ".tvx"), Noise(2000, 20 + static_cast<unsigned>(I)),
                    LocalEpoch(2024, 3, 5, 9, 0, I));
    int Seen = 0;
    Config.AntesDoArquivo = [&](const AnsiString&) {
        if (++Seen == 2)
            fs::rename(Src, ZentTest::TestHome() / "guardada");
    };
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Erro.empty()) << Result.Erro;
    EXPECT_EQ(Result.Feitos, 1);
    EXPECT_EQ(Result.Anteriores, (std::vector<AnsiString>{Name(Src / "f01.tvx"), Name(Src / "f02.tvx")}));
    EXPECT_TRUE(Result.Perdidos.empty());
    ZipTest::ExpectAcceptedByAllTools(Archive(), {"f00.tvx", "f01.tvx", "f02.tvx"});
    const ZipTest::TReadArchive Now = ZipTest::ReadArchive(Archive());
    ASSERT_EQ(Now.Entries.size(), 3u);
    EXPECT_EQ(Now.Entries[0].Data, Noise(2000, 20));
    EXPECT_EQ(Now.Entries[1].Data, Noise(2000, 11));
    EXPECT_EQ(Now.Entries[2].Data, Noise(2000, 12));
}

// A FIFO, a link or a FIFO among the day's files: each run ends (in a child process, killed
// if it did not), never reads what is not a regular file, and leaves a whole archive of what
// it could read under the day's name (a file of its own, not whatever a link pointed at).
TEST_F(BackupEarlierArchive, WhatIsNotARegularFileIsNeverReadAndNeverBlocks) {
    const struct {
        const char* Why;
        bool Compactar;
        std::function<bool(const fs::path& Archive, const fs::path& Home)> Make; // false: skip
        std::vector<std::string> Names; // in the new archive
    } Cases[] = {
        {"a FIFO named as the day's archive", true,
         [](const fs::path& A, const fs::path&) { return Fifo(A); },
         {"f00.tvx", "f01.tvx", "f02.tvx"}},
        {"a link to a FIFO named as the day's archive", true,
         [](const fs::path& A, const fs::path& H) { return Fifo(H / "fifo") && (fs::create_symlink(H / "fifo", A), true); },
         {"f00.tvx", "f01.tvx", "f02.tvx"}},
        {"a link to an archive elsewhere named as the day's archive", true,
         [](const fs::path& A, const fs::path& H) {
             fs::copy_file(A.string() + ".antes", H / "alheio.zip");
             fs::create_symlink(H / "alheio.zip", A);
             return true;
         },
         {"f00.tvx", "f01.tvx", "f02.tvx"}},
        {"a FIFO named as the partial archive", true,
         [](const fs::path& A, const fs::path&) { return Fifo(A.string() + ".parcial"); },
         {"f00.tvx", "f01.tvx", "f02.tvx"}},
        {"a FIFO among the day's files", true,
         [](const fs::path&, const fs::path& H) {
             return Fifo(H / "origem" / "f01.tvx");
         },
         {"f00.tvx", "f01.tvx", "f02.tvx"}},
        {"a FIFO among the day's files, copy mode", false,
         [](const fs::path&, const fs::path& H) { return Fifo(H / "origem" / "f01.tvx"); }, {}},
    };
    const fs::path Home = ZentTest::TestHome();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Src);
        fs::remove_all(Dst);
        fs::remove_all(Home / "fifo");
        fs::remove_all(Home / "alheio.zip");
        Config.Compactar = C.Compactar;
        for (int I = 0; I < 3; ++I)
            WriteFileAt(Src / ("f0" + std::to_string(I) + ".tvx"), Noise(2000, 30 + static_cast<unsigned>(I)),
                        LocalEpoch(2024, 3, 5, 8, 0, I));
        ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
        if (C.Compactar)
            fs::rename(Archive(), Archive().string() + ".antes");
        const std::string Alheio = C.Compactar ? ZentTest::ReadFileBytes(Archive().string() + ".antes") : "";
        if (std::string(C.Why).find("day's files") != std::string::npos)
            fs::remove(Src / "f01.tvx");
        if (!C.Make(Archive(), Home))
            GTEST_SKIP() << "no FIFO can be made here";
        if (std::string(C.Why).find("day's files") != std::string::npos) {
            const struct timespec Times[2] = {{LocalEpoch(2024, 3, 5, 8, 0, 1), 0}, {LocalEpoch(2024, 3, 5, 8, 0, 1), 0}};
            ::utimensat(AT_FDCWD, (Src / "f01.tvx").c_str(), Times, 0);
            if (C.Compactar)
                fs::rename(Archive().string() + ".antes", Archive()); // its f01 is kept
        }

        bool Clean = false;
        ASSERT_TRUE(RunEnds(Clean)) << "the run did not end";
        EXPECT_TRUE(Clean);
        if (!C.Compactar) {
            EXPECT_EQ(fs::symlink_status(Dst / "f01.tvx").type(), fs::file_type::regular); // the earlier copy
            EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "f02.tvx"), Noise(2000, 32));
            continue;
        }
        EXPECT_EQ(fs::symlink_status(Archive()).type(), fs::file_type::regular);
        ZipTest::ExpectAcceptedByAllTools(Archive(), C.Names);
        if (fs::exists(Home / "alheio.zip")) {
            EXPECT_EQ(ZentTest::ReadFileBytes(Home / "alheio.zip"), Alheio); // neither read nor written
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(Archive().string() + ".parcial")));
    }
}

} // namespace
