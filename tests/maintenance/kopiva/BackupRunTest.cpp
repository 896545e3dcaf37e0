// One backup run on a temporary tree: which files are taken, the copies with their times, the
// day's archive as the real tools read it, and what a failing run leaves.
#include "maintenance/backup/ZipFile.h"
#include "maintenance/kopiva/BackupLog.h"
#include "maintenance/kopiva/BackupRun.h"
#include "platform/rtl/Paths.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/maintenance/kopiva/BackupTree.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace KopivaTest;

class BackupRun : public ::testing::Test {
protected:
    void SetUp() override {
        Src = ZentTest::TestHome() / "origem";
        Dst = ZentTest::TestHome() / "destino";
        const std::int64_t Noon = LocalEpoch(2024, 3, 5, 12, 0, 0);
        WriteFileAt(Src / "hoje.tvx", "medidas de hoje", Noon);
        WriteFileAt(Src / "meianoite.tvx", "gravado a 00:00:00", LocalEpoch(2024, 3, 5, 0, 0, 0));
        WriteFileAt(Src / "ontem.tvx", "gravado a 23:59:59 de ontem", LocalEpoch(2024, 3, 4, 23, 59, 59));
        WriteFileAt(Src / "outro.txt", "outra extensão", Noon);
        WriteFileAt(Src / "sub" / "medida.tvx", "a medida da sub-pasta", Noon);
        WriteFileAt(Src / "medida.tvx", "homónimo de ontem na origem", LocalEpoch(2024, 3, 4, 10, 0, 0));
        fs::create_directories(Src / "pasta.tvx"); // a folder the mask finds, written today
        Config.Origem = Name(Src, true);
        Config.Destino = Name(Dst, true);
        // The second line finds a file the first found already.
        Config.Mascaras = {"*.tvx", "hoje*.TVX", "", "sub\\*.tvx"};
    }

    fs::path Src, Dst;
    TBackupSettings Config;
};

TEST_F(BackupRun, TakesTodaysFilesOnceEachFromTheFolderTheMaskNames) {
    const std::vector<AnsiString> Files = ArquivosDoDia(Config, RunDay());
    ASSERT_EQ(Files.size(), 3u);
    EXPECT_EQ(Files[0], Name(Src / "hoje.tvx"));
    EXPECT_EQ(Files[1], Name(Src / "meianoite.tvx"));
    EXPECT_EQ(Files[2], Name(Src, true) + "sub\\medida.tvx");
}

TEST_F(BackupRun, CopiesKeepContentsAndTimes) {
    Config.Compactar = false;
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Ok()) << (Result.Falhas.empty() ? Result.Erro : Result.Falhas[0]);
    EXPECT_EQ(Result.Feitos, 3);
    EXPECT_TRUE(Result.Arquivo.empty());
    for (const char* File : {"hoje.tvx", "meianoite.tvx", "sub/medida.tvx"}) {
        SCOPED_TRACE(File);
        EXPECT_EQ(ZipTest::ReadBytes(Dst / File), ZipTest::ReadBytes(Src / File));
        EXPECT_EQ(LastWrite(Dst / File), LastWrite(Src / File));
    }
    // Yesterday's files, the other extension, the namesake and the folder stay behind.
    for (const char* File : {"ontem.tvx", "outro.txt", "medida.tvx", "pasta.tvx"})
        EXPECT_FALSE(fs::exists(Dst / File)) << File;
}

TEST_F(BackupRun, AFailedCopyIsReportedAndTheOthersAreMade) {
    Config.Compactar = false;
    fs::create_directories(Dst / "hoje.tvx"); // a folder where the copy must go
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    ASSERT_EQ(Result.Falhas.size(), 1u);
    EXPECT_NE(Result.Falhas[0].find("hoje.tvx"), AnsiString::npos) << Result.Falhas[0];
    EXPECT_EQ(Result.Feitos, 2);
    EXPECT_TRUE(fs::is_regular_file(Dst / "meianoite.tvx"));

    // The user sees it in the log and in the tray's tip.
    const fs::path Log = ZentTest::TestHome() / "BKHIST.LOG";
    ASSERT_TRUE(RegistraBackup(Name(Log), Result));
    ASSERT_TRUE(RegistraBackup(Name(Log), Result)); // appended, not replaced
    const std::string Text = ZipTest::ReadBytes(Log);
    EXPECT_NE(Text.find("05/03/2024 23:30:00 Backup: 2 arquivo(s) copiado(s), 1 falha(s)\r\n"),
              std::string::npos) << Text;
    EXPECT_NE(Text.find("Falha: Falha ao copiar "), std::string::npos) << Text;
    EXPECT_NE(Text.rfind("05/03/2024 23:30:00 Backup"), Text.find("05/03/2024 23:30:00 Backup"));
    const AnsiString Tip = DicaDoBackup(Result);
    EXPECT_EQ(Tip, "Backup 05/03 23:30: 1 falha(s), ver BKHIST.LOG");
    EXPECT_LT(Tip.size(), 64u);
}

TEST_F(BackupRun, TheDaysArchiveIsReadByEveryTool) {
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Ok()) << (Result.Falhas.empty() ? Result.Erro : Result.Falhas[0]);
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    EXPECT_EQ(Result.Arquivo, Name(Archive));
    EXPECT_EQ(Result.Feitos, 3);
    ZipTest::ExpectAcceptedByAllTools(Archive, {"hoje.tvx", "meianoite.tvx", "sub/medida.tvx"});
    const ZipTest::TReadArchive Read = ZipTest::ReadArchive(Archive);
    ASSERT_EQ(Read.Entries.size(), 3u);
    EXPECT_EQ(Read.Entries[2].Data, "a medida da sub-pasta"); // not the namesake
    EXPECT_FALSE(fs::exists(Name(Archive) + ".parcial"));
    EXPECT_EQ(DicaDoBackup(Result), "Backup 05/03 23:30: 3 arquivo(s)");
}

TEST_F(BackupRun, NoFileOfTheDayGivesTheEmptyArchive) {
    Config.Mascaras = {"*.nada"};
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Ok());
    const std::string Bytes = ZipTest::ReadBytes(Dst / "BkUp 05 03 24.zip");
    EXPECT_EQ(Bytes, ZipTest::Raw("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"));
}

// The day's earlier archive is on disk whole at every moment of a new run: a run killed at any
// file leaves it as it was.
TEST_F(BackupRun, TheEarlierArchiveStaysWholeUntilTheNewOneIsDone) {
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    const std::string Earlier = ZipTest::ReadBytes(Archive);
    WriteFileAt(Src / "novo.tvx", std::string(200000, 'n'), LocalEpoch(2024, 3, 5, 20, 0, 0));

    int Seen = 0;
    Config.AntesDoArquivo = [&](const AnsiString&) {
        ++Seen;
        EXPECT_TRUE(ZipTest::SameBytes(ZipTest::ReadBytes(Archive), Earlier));
        EXPECT_TRUE(fs::exists(Dst / "BkUp 05 03 24.zip.parcial"));
    };
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Ok());
    EXPECT_EQ(Seen, 4);
    ZipTest::ExpectAcceptedByAllTools(Archive,
                                      {"hoje.tvx", "meianoite.tvx", "novo.tvx", "sub/medida.tvx"});
}

// A disk that fills up in the middle: the files are reported, the partial archive goes, and the
// earlier archive of the day is still there, whole.
TEST_F(BackupRun, AFailedRunLeavesTheEarlierArchiveAndNoPartialOne) {
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    const std::string Earlier = ZipTest::ReadBytes(Archive);
    WriteFileAt(Src / "grande.tvx", std::string(1 << 20, 'g'), LocalEpoch(2024, 3, 5, 20, 0, 0));

    Config.AntesDoArquivo = [](const AnsiString& File) {
        if (File.find("grande") != AnsiString::npos)
            SetZipWriteBudget(100);
    };
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    SetZipWriteBudget(-1);
    EXPECT_FALSE(Result.Ok());
    EXPECT_FALSE(Result.Falhas.empty());
    EXPECT_FALSE(Result.Erro.empty());
    EXPECT_TRUE(ZipTest::SameBytes(ZipTest::ReadBytes(Archive), Earlier));
    EXPECT_FALSE(fs::exists(Dst / "BkUp 05 03 24.zip.parcial"));
    ZipTest::ExpectAcceptedByAllTools(Archive, {"hoje.tvx", "meianoite.tvx", "sub/medida.tvx"});
}

// The source is the destination and the mask takes everything: neither the archive being
// written nor the day's earlier one is packed.
TEST_F(BackupRun, TheArchiveNeverHoldsItself) {
    const TDateTime Agora = Now();
    fs::remove_all(Src);
    const std::int64_t Recent = static_cast<std::int64_t>(std::time(nullptr)) - 1;
    WriteFileAt(Src / "a.dat", "a", Recent);
    Config.Destino = Config.Origem;
    Config.Mascaras = {"*", "*.zip", "*.parcial"};
    ASSERT_TRUE(ExecutaBackup(Config, Agora).Ok());
    const TBackupResult Second = ExecutaBackup(Config, Agora);
    ASSERT_TRUE(Second.Ok());
    EXPECT_EQ(Second.Feitos, 1);
    EXPECT_EQ(ZipTest::ReadArchiveNames(fs::path(HostPath(Second.Arquivo))),
              std::vector<std::string>{"a.dat"});
}

TEST_F(BackupRun, AMaskOutsideTheSourceIsRefused) {
    WriteFileAt(ZentTest::TestHome() / "fora" / "x.tvx", "fora", LocalEpoch(2024, 3, 5, 9, 0, 0));
    for (bool Compactar : {false, true}) {
        SCOPED_TRACE(Compactar);
        Config.Compactar = Compactar;
        Config.Mascaras = {"..\\fora\\*.tvx", "hoje.tvx"};
        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        ASSERT_EQ(Result.Falhas.size(), 1u);
        EXPECT_NE(Result.Falhas[0].find("Fora da pasta de origem"), AnsiString::npos);
        EXPECT_EQ(Result.Feitos, 1);
        EXPECT_FALSE(fs::exists(ZentTest::TestHome() / "x.tvx"));
    }
}

TEST_F(BackupRun, NoDestinationEndsTheRunWithItsError) {
    Config.Destino = "";
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_NE(Result.Erro.find("Unable to create directory"), AnsiString::npos) << Result.Erro;
    EXPECT_EQ(Result.Feitos, 0);
}

} // namespace
