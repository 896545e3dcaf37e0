// One backup run on a temporary tree: which files are taken, the copies with their times, the
// day's archive as the real tools read it, and what a failing run leaves.
#include "maintenance/backup/ZipFile.h"
#include "maintenance/kopiva/BackupLog.h"
#include "maintenance/kopiva/BackupRun.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/maintenance/kopiva/BackupTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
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
        EXPECT_EQ(ZentTest::ReadFileBytes(Dst / File), ZentTest::ReadFileBytes(Src / File));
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
    const std::string Text = ZentTest::ReadFileBytes(Log);
    EXPECT_NE(Text.find("05/03/2024 23:30:00 Backup: 2 arquivo(s) copiado(s), 1 falha(s), incompleto\r\n"),
              std::string::npos) << Text;
    EXPECT_NE(Text.find("Falha: Falha ao copiar "), std::string::npos) << Text;
    EXPECT_NE(Text.rfind("05/03/2024 23:30:00 Backup"), Text.find("05/03/2024 23:30:00 Backup"));
    const AnsiString Tip = DicaDoBackup(Result);
    EXPECT_EQ(Tip, "Backup 05/03 23:30: incompleto, 1 falha(s), ver BKHIST.LOG");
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
    const std::string Bytes = ZentTest::ReadFileBytes(Dst / "BkUp 05 03 24.zip");
    EXPECT_EQ(Bytes, ZipTest::Raw("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"));
}

// The day's earlier archive is on disk whole at every moment of a new run: a run killed at any
// file leaves it as it was.
TEST_F(BackupRun, TheEarlierArchiveStaysWholeUntilTheNewOneIsDone) {
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    const std::string Earlier = ZentTest::ReadFileBytes(Archive);
    WriteFileAt(Src / "novo.tvx", std::string(200000, 'n'), LocalEpoch(2024, 3, 5, 20, 0, 0));

    int Seen = 0;
    Config.AntesDoArquivo = [&](const AnsiString&) {
        ++Seen;
        EXPECT_TRUE(ZipTest::SameBytes(ZentTest::ReadFileBytes(Archive), Earlier));
        EXPECT_TRUE(fs::exists(Dst / "BkUp 05 03 24.zip.parcial"));
    };
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Ok());
    EXPECT_EQ(Seen, 4);
    ZipTest::ExpectAcceptedByAllTools(Archive,
                                      {"hoje.tvx", "meianoite.tvx", "novo.tvx", "sub/medida.tvx"});
}

// A disk that fills up in the middle: the run stops at the file it was packing, the partial
// archive goes, and the earlier archive of the day is still there, whole.
TEST_F(BackupRun, AFailedRunLeavesTheEarlierArchiveAndNoPartialOne) {
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    const std::string Earlier = ZentTest::ReadFileBytes(Archive);
    WriteFileAt(Src / "grande.tvx", std::string(1 << 20, 'g'), LocalEpoch(2024, 3, 5, 20, 0, 0));

    Config.AntesDoArquivo = [](const AnsiString& File) {
        if (File.find("grande") != AnsiString::npos)
            SetZipWriteBudget(100);
    };
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    SetZipWriteBudget(-1);
    EXPECT_FALSE(Result.Ok());
    EXPECT_NE(Result.Erro.find("Falha ao compactar " + Config.Origem + "grande.tvx em "), AnsiString::npos) << Result.Erro;
    EXPECT_NE(Result.Erro.find(": n\xE3o h\xE1 espa\xE7o suficiente no disco."), AnsiString::npos) << Result.Erro;
    EXPECT_TRUE(ZipTest::SameBytes(ZentTest::ReadFileBytes(Archive), Earlier));
    EXPECT_FALSE(fs::exists(Dst / "BkUp 05 03 24.zip.parcial"));
    ZipTest::ExpectAcceptedByAllTools(Archive, {"hoje.tvx", "meianoite.tvx", "sub/medida.tvx"});
}

// Another program puts a link to a file of its own in place of the partial archive, once it
// was made (before the run: the run removes it) or in the middle of the run: nothing is ever
// written through it. The run's archive fails, the day's earlier one stays, the file outside
// stays byte for byte.
TEST_F(BackupRun, ALinkPlantedAtThePartialArchivesNameIsNeverWrittenThrough) {
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    const fs::path Parcial = Dst / "BkUp 05 03 24.zip.parcial";
    const fs::path Outside = ZentTest::TestHome() / "fora.dat";
    const std::string Bytes = "de outro programa, que nada deve mudar";
    ZentTest::WriteFileBytes(Outside, Bytes);
    WriteFileAt(Src / "novo.tvx", std::string(20000, 'n'), LocalEpoch(2024, 3, 5, 20, 0, 0));
    for (const int At : {0, 1, 2}) {
        SCOPED_TRACE(At);
        const std::string Earlier = ZentTest::ReadFileBytes(Archive);
        if (At == 0)
            fs::create_symlink(Outside, Parcial);
        int Seen = 0;
        Config.AntesDoArquivo = [&](const AnsiString&) {
            if (++Seen == At) {
                fs::remove(Parcial);
                fs::create_symlink(Outside, Parcial);
            }
        };
        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        EXPECT_EQ(ZentTest::ReadFileBytes(Outside), Bytes);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Parcial)));
        if (At == 0) {
            EXPECT_TRUE(Result.Ok()) << Result.Erro; // a leftover of that name goes before the run
            continue;
        }
        EXPECT_FALSE(Result.Ok());
        EXPECT_FALSE(fs::is_symlink(Archive));
        EXPECT_TRUE(ZipTest::SameBytes(ZentTest::ReadFileBytes(Archive), Earlier));
    }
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

// The source folder taken away (renamed, a drive unplugged) or in no state to be listed: the
// run is an error the user sees, and the day's archive, or the copies, stay as they were.
TEST_F(BackupRun, ASourceFolderThatIsGoneKeepsTheDaysBackupAndSaysSo) {
    const struct {
        bool ArquivoNoLugar; // a file where the folder was
        bool Compactar;
        const char* Why;
    } Casos[] = {
        {false, true, "renamed, ZIP"},
        {true, true, "a file in its place, ZIP"},
        {false, false, "renamed, copies"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dst);
        fs::remove_all(ZentTest::TestHome() / "guardada");
        if (fs::is_regular_file(Src))
            fs::remove(Src);
        if (!fs::exists(Src))
            SetUp();
        Config.Compactar = C.Compactar;
        ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
        const fs::path Archive = Dst / "BkUp 05 03 24.zip";
        const std::string Antes = C.Compactar ? ZentTest::ReadFileBytes(Archive) : ZentTest::ReadFileBytes(Dst / "hoje.tvx");
        fs::rename(Src, ZentTest::TestHome() / "guardada");
        if (C.ArquivoNoLugar)
            WriteFileAt(Src, "n\xE3o sou uma pasta", LocalEpoch(2024, 3, 5, 12, 0, 0));

        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        EXPECT_FALSE(Result.Ok());
        EXPECT_NE(Result.Erro.find("N\xE3o foi poss\xEDvel ler a pasta de origem " + Config.Origem), AnsiString::npos)
            << Result.Erro;
        EXPECT_EQ(Result.Feitos, 0);
        if (C.Compactar) {
            EXPECT_EQ(ZentTest::ReadFileBytes(Archive), Antes) << "the day's archive is kept";
            EXPECT_FALSE(fs::exists(Dst / "BkUp 05 03 24.zip.parcial"));
        } else {
            EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "hoje.tvx"), Antes);
        }
        // The user sees it in the log and in the tray's tip.
        const fs::path Log = ZentTest::TestHome() / "BKHIST.LOG";
        fs::remove(Log);
        ASSERT_TRUE(RegistraBackup(Name(Log), Result));
        EXPECT_NE(ZentTest::ReadFileBytes(Log).find("interrompido: N\xE3o foi poss\xEDvel ler a pasta de origem"),
                  std::string::npos);
        EXPECT_EQ(DicaDoBackup(Result), "Backup 05/03 23:30: interrompido, ver BKHIST.LOG");
        if (C.ArquivoNoLugar)
            fs::remove(Src);
        fs::rename(ZentTest::TestHome() / "guardada", Src);
    }
}

// A run that finds nothing of today to pack keeps the day's archive; one with no archive yet
// still makes the empty one.
TEST_F(BackupRun, ARunThatFindsNoFileKeepsTheDaysArchive) {
    ASSERT_TRUE(ExecutaBackup(Config, RunDay()).Ok());
    const fs::path Archive = Dst / "BkUp 05 03 24.zip";
    const std::string Antes = ZentTest::ReadFileBytes(Archive);
    Config.Mascaras = {"*.nada"};
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    EXPECT_TRUE(Result.Ok()) << Result.Erro;
    EXPECT_TRUE(Result.Mantido);
    EXPECT_EQ(ZentTest::ReadFileBytes(Archive), Antes);
    ZipTest::ExpectAcceptedByAllTools(Archive, {"hoje.tvx", "meianoite.tvx", "sub/medida.tvx"});
    const fs::path Log = ZentTest::TestHome() / "BKHIST.LOG";
    ASSERT_TRUE(RegistraBackup(Name(Log), Result));
    EXPECT_NE(ZentTest::ReadFileBytes(Log).find("Backup: 0 arquivo(s), mantido " + Name(Archive)), std::string::npos)
        << ZentTest::ReadFileBytes(Log);
}

// What failed, in Portuguese, with the file it concerns.
TEST_F(BackupRun, ErrorsNameTheFileAndSayWhatFailedInPortuguese) {
    const struct {
        const char* Estorvo; // a folder or file put in the way, below the test's home
        bool Pasta;
        bool Compactar;
        const char* Texto;   // what the error or the failure says (before the file's name)
        const char* Arquivo; // the file it names, below the test's home
        const char* Motivo;
        const char* Why;
    } Casos[] = {
        {"destino/BkUp 05 03 24.zip.parcial", true, true, "N\xE3o foi poss\xEDvel criar o arquivo compactado ",
         "destino/BkUp 05 03 24.zip", ": h\xE1 uma pasta com esse nome.", "the archive cannot be made"},
        {"destino", false, true, "N\xE3o foi poss\xEDvel criar a pasta de destino ", "destino/",
         ": o arquivo j\xE1 existe.", "a file where the destination folder should be"},
        {"destino/hoje.tvx", true, false, "Falha ao copiar ", "origem/hoje.tvx", ": h\xE1 uma pasta com esse nome.",
         "a copy that cannot be made"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dst);
        const fs::path Estorvo = ZentTest::TestHome() / C.Estorvo;
        if (C.Pasta)
            fs::create_directories(Estorvo / "dentro");
        else
            WriteFileAt(Estorvo, "estorvo", LocalEpoch(2024, 3, 4, 12, 0, 0));
        Config.Compactar = C.Compactar;
        const TBackupResult Result = ExecutaBackup(Config, RunDay());
        const AnsiString Texto = Result.Erro.empty() ? (Result.Falhas.empty() ? AnsiString() : Result.Falhas[0]) : Result.Erro;
        const AnsiString Arquivo = ZentTest::TestHome().string() + "/" + C.Arquivo;
        EXPECT_NE(Texto.find(C.Texto + Arquivo), AnsiString::npos) << Texto;
        EXPECT_NE(Texto.find(C.Motivo), AnsiString::npos) << Texto;
        EXPECT_EQ(Texto.find("denied"), AnsiString::npos) << Texto;
        fs::remove_all(Estorvo);
    }
}

// Each copy replaces its file in one step, but the run is flushed to the disk once, at its end.
TEST_F(BackupRun, CopiesAreFlushedOnceAtTheEndOfTheRun) {
    Config.Compactar = false;
    WriteFileAt(Dst / "hoje.tvx", "a c\xF3pia de ontem", LocalEpoch(2024, 3, 4, 12, 0, 0));
    int Flushes = 0, FolderFlushes = 0;
    const TSafeSaveFault Antes = SetSafeSaveFault([&](TSafeSaveStep Step) {
        Flushes += Step == TSafeSaveStep::Sync;
        FolderFlushes += Step == TSafeSaveStep::SyncFolder;
        return 0;
    });
    const TBackupResult Result = ExecutaBackup(Config, RunDay());
    SetSafeSaveFault(Antes);
    EXPECT_TRUE(Result.Ok()) << Result.Erro;
    EXPECT_EQ(Result.Feitos, 3);
    EXPECT_EQ(Flushes, 1);
    EXPECT_EQ(FolderFlushes, 0);
    EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "hoje.tvx"), "medidas de hoje");
    EXPECT_EQ(LastWrite(Dst / "hoje.tvx"), LastWrite(Src / "hoje.tvx"));
    int Sobras = 0;
    for (const auto& E : fs::recursive_directory_iterator(Dst))
        Sobras += E.path().filename().string().starts_with(".");
    EXPECT_EQ(Sobras, 0) << "no temporary file is left";

    // A flush that fails makes the run's error: the copies may not survive a crash.
    SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Sync ? EIO : 0; });
    const TBackupResult Falhou = ExecutaBackup(Config, RunDay());
    SetSafeSaveFault(Antes);
    EXPECT_NE(Falhou.Erro.find("N\xE3o foi poss\xEDvel gravar no disco as c\xF3pias em " + Config.Destino), AnsiString::npos)
        << Falhou.Erro;
}

} // namespace
