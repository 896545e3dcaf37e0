// The day's archive never loses what it held: files the run cannot read keep their earlier
// entries, an archive that cannot be written whole (a real full tmpfs) replaces nothing, and a
// run killed at any file leaves the earlier archive or one that holds at least its files, as
// Info-ZIP's unzip lists them.
#include "maintenance/kopiva/BackupLog.h"
#include "maintenance/kopiva/BackupRun.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/maintenance/kopiva/BackupTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace KopivaTest;

constexpr int Files = 40;

// Bytes deflate cannot shrink, so the archive's size is known.
std::string Noise(std::size_t Size, unsigned Seed) {
    std::mt19937 Gen(Seed);
    std::string Bytes(Size, '\0');
    for (char& C : Bytes)
        C = static_cast<char>(Gen() & 0xFF);
    return Bytes;
}

std::string FileName(int I) {
    return "f" + std::string(I < 10 ? "0" : "") + std::to_string(I) + ".tvx";
}

std::set<std::string> UnzipNames(const fs::path& Archive) {
    const ZipTest::TToolRun List = ZipTest::RunTool("unzip -Z1 '" + Archive.string() + "'");
    std::set<std::string> Names;
    std::size_t At = 0;
    for (std::size_t End; (End = List.Output.find('\n', At)) != std::string::npos; At = End + 1)
        Names.insert(List.Output.substr(At, End - At));
    return Names;
}

bool UnzipAccepts(const fs::path& Archive) {
    return ZipTest::RunTool("unzip -tq '" + Archive.string() + "'").ExitCode == 0;
}

class BackupKeepsTheDay : public ::testing::Test {
protected:
    void SetUp() override {
        Src = ZentTest::TestHome() / "origem";
        Dst = ZentTest::TestHome() / "destino";
        Config.Mascaras = {"*.tvx"};
        Config.Origem = Name(Src, true);
        Config.Destino = Name(Dst, true);
    }

    void TearDown() override {
        if (Mounted)
            ::umount2(Disk.c_str(), MNT_DETACH);
    }

    // The day's files, each Size bytes; Version makes their contents differ from run to run.
    void WriteTree(std::size_t Size, unsigned Version) {
        for (int I = 0; I < Files; ++I)
            WriteFileAt(Src / FileName(I), Noise(Size, Version * 1000 + static_cast<unsigned>(I)),
                        LocalEpoch(2024, 3, 5, 9, 0, I));
    }

    // The destination on a tmpfs of its own of that many MB; false when none can be mounted.
    bool SmallDisk(int Megabytes) {
        Disk = ZentTest::TestHome() / "disco";
        fs::create_directories(Disk);
        const std::string Options = "size=" + std::to_string(Megabytes) + "m";
        if (::mount("tmpfs", Disk.c_str(), "tmpfs", 0, Options.c_str()) != 0)
            return false;
        Mounted = true;
        Dst = Disk / "destino";
        Config.Destino = Name(Dst, true);
        return true;
    }

    fs::path Archive() const { return Dst / "BkUp 05 03 24.zip"; }

    fs::path Src, Dst, Disk;
    bool Mounted = false;
    TBackupSettings Config;
};

// The source taken away in the middle of a run: every file it could not read keeps the entry,
// bytes and time of the day's earlier archive; the log names each, and the tip and the box
// say the run was incomplete. A file of the earlier archive that is no longer in the run's
// list (removed before the run) is not the run's to keep.
TEST_F(BackupKeepsTheDay, FilesThatCannotBeReadKeepTheirEarlierEntries) {
    const struct {
        bool Remove;        // the folder removed, else renamed
        bool DroppedBefore; // one file of the earlier archive gone before the run started
        const char* Why;
    } Cases[] = {
        {false, false, "renamed at the third file"},
        {true, false, "removed at the third file"},
        {false, true, "renamed, and a file the listing no longer finds"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Src);
        fs::remove_all(Dst);
        fs::remove_all(ZentTest::TestHome() / "guardada");
        Config.AntesDoArquivo = nullptr;
        WriteTree(3000, 1);
        ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
        const ZipTest::TReadArchive Earlier = ZipTest::ReadArchive(Archive());
        ASSERT_EQ(Earlier.Entries.size(), static_cast<std::size_t>(Files));

        WriteTree(3000, 2);
        if (C.DroppedBefore)
            fs::remove(Src / FileName(Files - 1));
        int Seen = 0;
        Config.AntesDoArquivo = [&](const AnsiString&) {
            if (++Seen != 3)
                return;
            if (C.Remove)
                fs::remove_all(Src);
            else
                fs::rename(Src, ZentTest::TestHome() / "guardada");
        };
        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        EXPECT_TRUE(Result.Erro.empty()) << Result.Erro;
        EXPECT_EQ(Result.Feitos, 2);
        const int Kept = C.DroppedBefore ? Files - 3 : Files - 2;
        EXPECT_EQ(Result.Falhas.size(), static_cast<std::size_t>(Kept));
        EXPECT_EQ(Result.Anteriores.size(), static_cast<std::size_t>(Kept));
        EXPECT_TRUE(Result.Perdidos.empty());

        // Every file of the earlier archive, the two read now with today's bytes.
        ASSERT_TRUE(UnzipAccepts(Archive()));
        std::set<std::string> Expected;
        for (const auto& E : Earlier.Entries)
            Expected.insert(E.Name);
        if (C.DroppedBefore)
            Expected.erase(FileName(Files - 1));
        EXPECT_EQ(UnzipNames(Archive()), Expected);
        std::map<std::string, const ZipTest::TReadEntry*> Before;
        for (const auto& E : Earlier.Entries)
            Before[E.Name] = &E;
        const ZipTest::TReadArchive Now = ZipTest::ReadArchive(Archive());
        int Fresh = 0;
        for (const auto& E : Now.Entries) {
            SCOPED_TRACE(E.Name);
            const ZipTest::TReadEntry& Old = *Before.at(E.Name);
            if (E.Data == Old.Data) {
                EXPECT_EQ(E.DateTime, Old.DateTime);
                EXPECT_EQ(E.Attributes, Old.Attributes);
            } else {
                ++Fresh;
                EXPECT_EQ(E.Data, Noise(3000, 2000 + static_cast<unsigned>(std::stoi(E.Name.substr(1, 2)))));
            }
        }
        EXPECT_EQ(Fresh, 2);

        const fs::path Log = ZentTest::TestHome() / "BKHIST.LOG";
        fs::remove(Log);
        ASSERT_TRUE(RegistraBackup(Name(Log), Result));
        const std::string Text = ZentTest::ReadFileBytes(Log);
        EXPECT_NE(Text.find(std::to_string(Kept) + " mantido(s) do arquivo anterior"), std::string::npos) << Text;
        EXPECT_NE(Text.find("incompleto"), std::string::npos) << Text;
        for (int I = 2; I < Files; ++I)
            EXPECT_EQ(Text.find("Mantido do arquivo anterior: " + std::string(Name(Src / FileName(I)))) != std::string::npos,
                      !(C.DroppedBefore && I == Files - 1)) << FileName(I);
        EXPECT_NE(DicaDoBackup(Result).find("incompleto"), AnsiString::npos) << DicaDoBackup(Result);
        EXPECT_LT(DicaDoBackup(Result).size(), 64u);
        const AnsiString Aviso = AvisoDoBackup(Result);
        EXPECT_TRUE(Aviso.starts_with("Backup incompleto: ")) << Aviso;
        EXPECT_NE(Aviso.find(std::to_string(Kept) + " mantido(s) como estavam em " + Name(Archive())),
                  AnsiString::npos) << Aviso;
    }
}

// Copy mode keeps the earlier copy of each file it cannot read, and says the run was incomplete.
TEST_F(BackupKeepsTheDay, CopyModeKeepsTheEarlierCopies) {
    Config.Compactar = false;
    WriteTree(1000, 1);
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    WriteTree(1000, 2);
    int Seen = 0;
    Config.AntesDoArquivo = [&](const AnsiString&) {
        if (++Seen == 3)
            fs::rename(Src, ZentTest::TestHome() / "guardada");
    };
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_EQ(Result.Feitos, 2);
    for (int I = 0; I < Files; ++I)
        EXPECT_EQ(ZentTest::ReadFileBytes(Dst / FileName(I)), Noise(1000, (I < 2 ? 2000 : 1000) + static_cast<unsigned>(I)))
            << FileName(I);
    EXPECT_NE(DicaDoBackup(Result).find("incompleto"), AnsiString::npos);
    EXPECT_TRUE(AvisoDoBackup(Result).starts_with("Backup incompleto: "));
}

// The hidden files of a folder (a copy's temporaries), below it too.
std::vector<std::string> HiddenIn(const fs::path& Folder) {
    std::vector<std::string> Names;
    for (const auto& E : fs::recursive_directory_iterator(Folder))
        if (E.path().filename().string().starts_with("."))
            Names.push_back(E.path().filename().string());
    return Names;
}

// A copy-mode run killed between naming a copy's temporary and renaming it leaves the
// temporary (".f08.tvx.<pid>-<n>-<r>.tmp"): the next run removes it once its writer is gone.
// Then runs killed (SIGKILL, in a child process) at random moments of their copying: after the
// next run the destination holds every file of the day and nothing hidden.
TEST_F(BackupKeepsTheDay, NoTemporaryOfAKilledCopyRunOutlivesTheNextRun) {
    Config.Compactar = false;
    WriteTree(200000, 1);
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const pid_t Dead = ::fork();
    if (Dead == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(Dead, nullptr, 0), Dead);
    const std::string Left = ".f08.tvx." + std::to_string(Dead) + "-8-51234.tmp";
    ASSERT_TRUE(ZentTest::WriteFileBytes(Dst / Left, Noise(200000, 1008)));
    WriteTree(200000, 2);
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    EXPECT_EQ(HiddenIn(Dst), std::vector<std::string>{});

    std::mt19937 Gen(63);
    for (unsigned Round = 3; Round < 13; ++Round) {
        SCOPED_TRACE(Round);
        WriteTree(200000, Round);
        int Started[2];
        ASSERT_EQ(::pipe(Started), 0);
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::close(Started[0]);
            Config.AntesDoArquivo = [&](const AnsiString&) {
                if (Started[1] >= 0) {
                    (void)!::write(Started[1], "1", 1);
                    ::close(Started[1]);
                    Started[1] = -1;
                }
            };
            (void)ExecutaBackup(Config, RunDay());
            ::_exit(0);
        }
        ::close(Started[1]);
        char Byte = 0;
        ASSERT_EQ(::read(Started[0], &Byte, 1), 1);
        ::close(Started[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(Gen() % 20000)); // the moment of the kill
        ::kill(Child, SIGKILL);
        ASSERT_EQ(::waitpid(Child, nullptr, 0), Child);

        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        EXPECT_TRUE(Result.Ok());
        EXPECT_EQ(HiddenIn(Dst), std::vector<std::string>{});
        for (int I = 0; I < Files; I += 13)
            EXPECT_EQ(ZentTest::ReadFileBytes(Dst / FileName(I)), Noise(200000, Round * 1000 + static_cast<unsigned>(I)));
    }
}

// A disk that fills up while the new archive is written: the day's archive stays as it was,
// and the run's error names the file being packed and the cause.
TEST_F(BackupKeepsTheDay, AnArchiveThatCannotBeWrittenWholeReplacesNothing) {
    if (!SmallDisk(4))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    WriteTree(60000, 1);
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const std::string Earlier = ZentTest::ReadFileBytes(Archive());
    WriteTree(60000, 2);

    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_FALSE(Result.Ok());
    EXPECT_TRUE(Result.Mantido);
    EXPECT_TRUE(ZipTest::SameBytes(ZentTest::ReadFileBytes(Archive()), Earlier));
    EXPECT_FALSE(fs::exists(Dst / "BkUp 05 03 24.zip.parcial"));
    EXPECT_EQ(UnzipNames(Archive()).size(), static_cast<std::size_t>(Files));
    EXPECT_TRUE(Result.Erro.starts_with("Falha ao compactar " + Config.Origem + "f")) << Result.Erro;
    EXPECT_TRUE(Result.Erro.ends_with(" em " + Name(Archive()) + ": n\xE3o h\xE1 espa\xE7o suficiente no disco."))
        << Result.Erro;

    const fs::path Log = ZentTest::TestHome() / "BKHIST.LOG";
    ASSERT_TRUE(RegistraBackup(Name(Log), Result));
    const std::string Text = ZentTest::ReadFileBytes(Log);
    EXPECT_NE(Text.find("mantido " + std::string(Name(Archive())) + ", interrompido: " + std::string(Result.Erro)),
              std::string::npos) << Text;
    EXPECT_EQ(DicaDoBackup(Result), "Backup 05/03 23:30: interrompido, ver BKHIST.LOG");
}

// A run killed (SIGKILL, in a child process) before any of its files, with the source taken
// away at its third file, on a roomy disk and on a full one: what is left under the day's name
// is the earlier archive or a whole one that holds all of its files.
TEST_F(BackupKeepsTheDay, AKilledRunLeavesTheDaysArchiveWholeAndComplete) {
    for (const bool Full : {false, true}) {
        SCOPED_TRACE(Full ? "full disk" : "roomy disk");
        if (Full && !SmallDisk(4)) {
            std::cout << "no tmpfs can be mounted here: only the roomy disk\n";
            break;
        }
        fs::remove_all(Src);
        fs::remove_all(Dst);
        Config.AntesDoArquivo = nullptr;
        WriteTree(Full ? 60000 : 2000, 1);
        ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
        for (const int KillAt : {1, 2, 3, 4, 10, 25, Files, Files + 1}) {
            SCOPED_TRACE(KillAt);
            const std::string Earlier = ZentTest::ReadFileBytes(Archive());
            const std::set<std::string> EarlierNames = UnzipNames(Archive());
            ASSERT_EQ(EarlierNames.size(), static_cast<std::size_t>(Files));
            WriteTree(Full ? 60000 : 2000, static_cast<unsigned>(KillAt) + 2);
            const pid_t Child = ::fork();
            ASSERT_GE(Child, 0);
            if (Child == 0) {
                int Seen = 0;
                Config.AntesDoArquivo = [&](const AnsiString&) {
                    ++Seen;
                    if (Seen == 3)
                        fs::rename(Src, ZentTest::TestHome() / "guardada");
                    if (Seen == KillAt)
                        ::raise(SIGKILL);
                };
                (void)ExecutaBackup(Config, RunDay());
                ::_exit(0);
            }
            int Status = 0;
            ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
            if (!Full) {
                EXPECT_EQ(WIFSIGNALED(Status), KillAt <= Files);
            }
            if (ZentTest::ReadFileBytes(Archive()) != Earlier) {
                EXPECT_TRUE(UnzipAccepts(Archive()));
                const std::set<std::string> Now = UnzipNames(Archive());
                EXPECT_TRUE(std::includes(Now.begin(), Now.end(), EarlierNames.begin(), EarlierNames.end()))
                    << Now.size() << " of " << EarlierNames.size();
            }
            if (fs::exists(ZentTest::TestHome() / "guardada")) {
                fs::remove_all(Src);
                fs::rename(ZentTest::TestHome() / "guardada", Src);
            }
            fs::remove(Dst / "BkUp 05 03 24.zip.parcial"); // a killed run's, for the next one
        }
    }
}

} // namespace
