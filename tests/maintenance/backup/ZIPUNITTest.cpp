// The front end: every mode with a mask, an existing and a missing file; what a mask skips;
// the report routine's counts.
#include "maintenance/backup/ZIPUNIT.h"

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/maintenance/backup/ZipFixture.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ZipTest;
namespace fs = std::filesystem;

class ZIPUNITTest : public ZipFixture {
protected:
    void SetUp() override {
        ZipFixture::SetUp();
        MakeFile("a.txt", "primeiro");
        MakeFile("b.txt", "segundo");
        MakeFile("c.dat", "outro tipo");
        // This folder matches "*.txt", yet no expected list below holds it, so a mask leaves
        // folders out.
        fs::create_directories(OnDisk(Folder() + "pasta.txt")); // a folder the mask finds
        MakeFile("antes.log", "já estava");
    }

    // The archive's entry names after it was finished.
    std::vector<std::string> Names() { return ReadArchiveNames(ArchiveOnDisk()); }
};

// Each case opens an archive, adds antes.log in mode 1, then makes the call under test. A case
// whose call finishes the archive itself starts a new archive, so antes.log is missing from its
// list.
TEST_F(ZIPUNITTest, ModesWithMasksAndSingleFiles) {
    const struct {
        int Mode;
        const char* File;
        bool Finished; // the call itself wrote the end record
        std::vector<std::string> Names;
        const char* Why;
    } Cases[] = {
        {0, "*.txt", true, {"a.txt", "b.txt"}, "mode 0, mask: a new archive of the mask's files"},
        {0, "a.txt", true, {"a.txt"}, "mode 0, file: a new archive of the file"},
        {0, "falta.txt", true, {}, "mode 0, missing file: an empty archive, end record included"},
        {1, "*.txt", false, {"antes.log", "a.txt", "b.txt"}, "mode 1, mask: added to the open one"},
        {1, "a.txt", false, {"antes.log", "a.txt"}, "mode 1, file: added to the open one"},
        {1, "falta.txt", false, {"antes.log"}, "mode 1, missing file: nothing"},
        {2, "*.txt", false, {"antes.log", "a.txt", "b.txt"}, "other mode, mask: as mode 1"},
        {2, "a.txt", true, {"a.txt"}, "other mode, file: as mode 0"},
        {2, "falta.txt", true, {}, "other mode, missing file: as mode 0"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each case starts a new archive at the same path, so entries from the previous case do
        // not carry over.
        ArchiveCreate(ArchivePath(), Folder());
        ArchiveAdd(Folder() + "antes.log", ArchivePath(), Folder(), 1);
        ArchiveAdd(Folder() + Case.File, ArchivePath(), Folder(), Case.Mode);
        EXPECT_EQ(KVZip().IsOpen(), !Case.Finished);
        // This is called in every case, including those the call already finished. Finishing a
        // second time must leave the written archive as it was.
        ArchiveFinish();
        EXPECT_EQ(Names(), Case.Names);
    }
}

// The archive sits in Folder(), where a.txt is. The second call is mode 0, so it replaces the
// first archive: 2 entries (a.txt, b.txt), not 3, and the folder pasta.txt is skipped.
TEST_F(ZIPUNITTest, NameWithoutFolderIsLookedForBesideTheArchive) {
    const AnsiString Archive = Folder() + "pacote.zip";
    ArchiveAdd("a.txt", Archive, Folder(), 0);
    EXPECT_EQ(ReadArchive(OnDisk(Archive)).Entries.at(0).Name, "a.txt");
    ArchiveAdd("*.txt", Archive, Folder(), 0);
    EXPECT_EQ(ReadArchive(OnDisk(Archive)).Entries.size(), 2u);
}

// A name of 256 characters counting its folder, one more than an entry may have.
AnsiString TooLongName() {
    // "sub\\" (4) + 248 + ".txt" (4) = 256 characters.
    return "sub\\" + std::string(248, 'x') + ".txt";
}

// The archive is written inside sub, so the mask "sub\\*" also matches tudo.zip itself. The
// expected names leave out the archive, the folder sub\\pasta and the 256-character name.
TEST_F(ZIPUNITTest, MaskSkipsWhatItCannotAddAndTheArchiveItself) {
    MakeFile("sub\\um.txt", "1");
    MakeFile(TooLongName(), "nome longo demais");
    MakeFile("sub\\dois.txt", "2");
    fs::create_directories(OnDisk(Folder() + "sub\\pasta"));
    const AnsiString Archive = Folder() + "sub\\tudo.zip";
    ArchiveAdd(Folder() + "sub\\*", Archive, Folder(), 0);
    std::vector<std::string> Found;
    for (const TReadEntry& Entry : ReadArchive(OnDisk(Archive)).Entries)
        Found.push_back(Entry.Name);
    // Sorted because the order in which the mask finds files is not fixed.
    std::sort(Found.begin(), Found.end());
    EXPECT_EQ(Found, (std::vector<std::string>{"sub/dois.txt", "sub/um.txt"}))
        << "no folder, no 256-character name, not the archive itself";
    ExpectAcceptedByAllTools(OnDisk(Archive), ReadArchiveNames(OnDisk(Archive)));
}

// A single file that cannot be added throws EGZipError in both modes; only what happens to the
// archive differs.
TEST_F(ZIPUNITTest, SingleFileErrorsReachTheCallerWithAnArchiveTheToolsOpen) {
    const AnsiString TooLong = MakeFile(TooLongName(), "nome longo demais");
    {
        SCOPED_TRACE("mode 0: the archive made by the call is finished before the error");
        EXPECT_THROW(ArchiveAdd(TooLong, ArchivePath(), Folder(), 0), EGZipError);
        EXPECT_FALSE(KVZip().IsOpen());
        ExpectAcceptedByAllTools(ArchiveOnDisk(), {});
    }
    {
        SCOPED_TRACE("mode 1: the caller's archive stays open and whole");
        ArchiveCreate(ArchivePath(), Folder());
        ArchiveAdd(Folder() + "a.txt", ArchivePath(), Folder(), 1);
        EXPECT_THROW(ArchiveAdd(TooLong, ArchivePath(), Folder(), 1), EGZipError);
        ASSERT_TRUE(KVZip().IsOpen());
        ArchiveFinish();
        ExpectAcceptedByAllTools(ArchiveOnDisk(), {"a.txt"});
    }
}

TEST_F(ZIPUNITTest, ArchiveLeftOpenByAnErrorIsFinishedByTheNextCreate) {
    // A day's run that stopped at an error and never called ArchiveFinish.
    const AnsiString Yesterday = Folder() + "BkUp 05 03 24.zip";
    ArchiveCreate(Yesterday, Folder());
    ArchiveAdd(Folder() + "a.txt", Yesterday, Folder(), 1);
    EXPECT_THROW(ArchiveAdd(MakeFile(TooLongName(), "x"), Yesterday, Folder(), 1), EGZipError);
    ArchiveCreate(ArchivePath(), Folder());
    ExpectAcceptedByAllTools(OnDisk(Yesterday), {"a.txt"});
    ArchiveFinish();
}

// An archive made only where nothing has the name (kopiva's partial one): a link planted there
// to another program's file fails the create (80) and the file stays byte for byte.
TEST_F(ZIPUNITTest, ANewOnlyArchiveIsNeverWrittenThroughALink) {
    const fs::path Outside = ZentTest::TestHome() / "fora.dat";
    const std::string Bytes = "de outro programa, que nada deve mudar";
    ZentTest::WriteFileBytes(Outside, Bytes);
    // The archive's path now names a link to Outside.
    fs::create_symlink(Outside, ArchiveOnDisk());
    try {
        // The third argument asks for an archive only where nothing has that name yet.
        ArchiveCreate(ArchivePath(), Folder(), true);
        ADD_FAILURE() << "created through the link";
    } catch (const EInOutError& E) {
        EXPECT_EQ(E.ErrorCode, 80);
    }
    EXPECT_FALSE(KVZip().IsOpen());
    EXPECT_EQ(ZentTest::ReadFileBytes(Outside), Bytes);
    // The link itself is left in place, not removed or replaced.
    EXPECT_TRUE(fs::is_symlink(ArchiveOnDisk()));

    // Once the link is gone, the same create succeeds, and Outside still holds its bytes.
    fs::remove(ArchiveOnDisk());
    ArchiveCreate(ArchivePath(), Folder(), true);
    ArchiveAdd(Folder() + "a.txt", ArchivePath(), Folder(), 1);
    ArchiveFinish();
    ExpectAcceptedByAllTools(ArchiveOnDisk(), {"a.txt"});
    EXPECT_EQ(ZentTest::ReadFileBytes(Outside), Bytes);
}

TEST_F(ZIPUNITTest, ProgressSwitchInstallsTheReportRoutine) {
    // ZipUnit() is shared by all tests, so Progress and Report are put back at the end.
    TZipUnit& Unit = ZipUnit();
    ArchiveAdd(Folder() + "a.txt", ArchivePath(), Folder(), 0);
    EXPECT_EQ(Unit.Report, nullptr) << "the switch is off: nothing is installed";
    Unit.Progress = true;
    // With Progress on, the routine is installed by the next ArchiveAdd, not when the switch is
    // set.
    ArchiveAdd(Folder() + "a.txt", ArchivePath(), Folder(), 0);
    EXPECT_EQ(Unit.Report, &ArchiveReport);
    Unit.Progress = false;
    Unit.Report = nullptr;
}

// Percent counts the bytes done out of Total: 1000 of 3000 gives 33, then 2500 gives 83, then 3000
// gives 100. The Start code resets the count to nothing done, and the File code adds no bytes. The
// text stays "Instalando..." until the End code sets "Finalizando...".
TEST(ZIPUNITReportTest, CountsBytesToAPercentage) {
    TZipUnit& Unit = ZipUnit();
    TArchiveReportRecord Record;
    std::strcpy(Record.FileName, "C:\\dados\\a.txt");
    Record.Total = 3000;
    const struct {
        int Code;
        int Percent;
        const char* Text;
        const char* Why;
    } Steps[] = {
        {ArchiveReportStart, 0, "Instalando...", "start: the total is taken, nothing done"},
        {1000, 33, "Instalando...", "a third: 33.3 rounds to 33"},
        {ArchiveReportFile, 33, "Instalando...", "one file: no bytes"},
        {1500, 83, "Instalando...", "2500 of 3000: 83.3"},
        {500, 100, "Instalando...", "all of it"},
        {ArchiveReportEnd, 100, "Finalizando...", "end"},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Why);
        ArchiveReport(Step.Code, Record);
        EXPECT_EQ(Unit.Percent, Step.Percent);
        EXPECT_EQ(Unit.ReportText, Step.Text);
    }
    // With ReportOn off, a Start that would set "Instalando..." leaves the previous text. The flag
    // is turned back on because the unit is shared.
    Unit.ReportOn = false;
    ArchiveReport(ArchiveReportStart, Record);
    EXPECT_EQ(Unit.ReportText, "Finalizando...") << "the report flag off: nothing changes";
    Unit.ReportOn = true;
}

} // namespace

namespace {

using namespace ZipTest;

class ZIPUNITLogTest : public ZipFixture {};

// With LogFolder set, Start opens the log, each File record adds the next numbered "Arquivo" key,
// and End closes the log.
TEST_F(ZIPUNITLogTest, FilesReportedAreLoggedInTheUninstallList) {
    TZipUnit& Unit = ZipUnit();
    Unit.LogFolder = Folder();
    TArchiveReportRecord Record;
    ArchiveReport(ArchiveReportStart, Record);
    for (const char* Path : {"C:\\Programa\\kopiva.exe", "C:\\Programa\\BKHIST.INI"}) {
        std::strcpy(Record.FileName, Path);
        ArchiveReport(ArchiveReportFile, Record);
    }
    // A record whose path fills all 260 bytes without its zero: the path stops there.
    std::memset(Record.FileName, 'x', sizeof(Record.FileName));
    // Reserved follows FileName, and its 'y' bytes would show up in Arquivo3 if the path were read
    // past FileName's 260 bytes.
    std::memset(Record.Reserved, 'y', sizeof(Record.Reserved));
    ArchiveReport(ArchiveReportFile, Record);
    ArchiveReport(ArchiveReportEnd, Record);
    // Cleared so that later tests using the shared unit do not write a log.
    Unit.LogFolder.clear();
    EXPECT_FALSE(Unit.Log) << "the end closes the log";

    const TIniFile Log(Folder() + "UNINST.INI");
    // Three File records give a count of 3, numbered from 1 in the order they were reported.
    EXPECT_EQ(Log.ReadInteger("PRINCIPAL", "Itens", 0), 3);
    EXPECT_EQ(Log.ReadString("PRINCIPAL", "Arquivo3", ""), std::string(260, 'x'));
    EXPECT_EQ(Log.ReadString("PRINCIPAL", "Arquivo1", ""), "C:\\Programa\\kopiva.exe");
    EXPECT_EQ(Log.ReadString("PRINCIPAL", "Arquivo2", ""), "C:\\Programa\\BKHIST.INI");
}

} // namespace
