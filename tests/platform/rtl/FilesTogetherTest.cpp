// Files saved together and the record a cut-off save leaves: the record is outside input (a
// folder received from someone else, copied, restored, read by another user), so whatever it
// holds touches nothing but the document's own files, never stops an open or a save, and is
// followed only while the files are those its writer left. Real writers, really killed.
#include "platform/rtl/SafeSave.h"

#include "tests/support/FileBytes.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> EntriesIn(const fs::path& Dir) {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Dir))
        Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Bytes this process has read so far (all reads, of files and pipes alike).
long long BytesRead() {
    std::ifstream Io("/proc/self/io");
    std::string Key;
    long long Value = 0;
    while (Io >> Key >> Value)
        if (Key == "rchar:")
            return Value;
    return -1;
}

class FilesTogetherTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "docs";
        fs::create_directories(Dir);
        Shapes = Dir / "doc.lobjp";
        Ini = Dir / "doc.ini";
        Record = Dir / ".doc.lobjp.pair";
    }
    void TearDown() override { SetSafeSaveFault({}); }

    bool Open(TFilesToRead& Read, const fs::path& Folder) {
        const AnsiString Names[] = {(Folder / "doc.lobjp").string(), (Folder / "doc.ini").string()};
        return FinishFilesTogether(Names, Read);
    }
    bool Save(const fs::path& Folder, const std::string& Shapes, const std::string& Ini, TSaveFailure* Failure = nullptr) {
        const TFileContent Files[] = {{(Folder / "doc.lobjp").string(), Shapes}, {(Folder / "doc.ini").string(), Ini}};
        return SaveFilesTogether(Files, Failure);
    }
    // The old pair, then a writer of the new pair killed at the When-th ask of Step.
    void KillAWriterAt(TSafeSaveStep Step, int When) {
        ZentTest::WriteFileBytes(Shapes, "formas velhas");
        ZentTest::WriteFileBytes(Ini, "ini velho");
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            int Asks = 0;
            SetSafeSaveFault([&](TSafeSaveStep Now) {
                if (Now == Step && ++Asks == When)
                    ::raise(SIGKILL);
                return 0;
            });
            [[maybe_unused]] const bool Saved = Save(Dir, "formas novas", "ini novo");
            ::_exit(0);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer was killed";
    }
    void KillAWriterBetweenTheRenames() {
        KillAWriterAt(TSafeSaveStep::Rename, 2);
        ASSERT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas");
        ASSERT_EQ(ZentTest::ReadFileBytes(Ini), "ini velho");
        ASSERT_TRUE(fs::exists(Record));
    }
    // The name the new INI waits under, as the killed writer left it.
    fs::path WaitingIni() const {
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename().string().starts_with(".doc.ini.") && E.path().extension() == ".new")
                return E.path();
        return {};
    }

    fs::path Dir, Shapes, Ini, Record;
};

// A record of that name that is no whole record of a save of these files: it is not followed,
// the open goes on with the files as they are, nothing it names outside the document changes,
// a record larger than any real one is not read, and the next save works.
TEST_F(FilesTogetherTest, ADamagedRecordChangesNothing) {
    const fs::path Outside = ZentTest::TestHome() / "fora";
    fs::create_directories(Outside);
    const fs::path Victim = Outside / "vitima.txt", Bait = Outside / "isca.txt", Third = Outside / "terceiro.txt";
    const std::string Dead = "999999999";
    enum class Kind { Text, Fifo, Link, EmptyFolder, Sparse };
    const struct {
        Kind K;
        std::string Text;
        const char* Why;
    } Cases[] = {
        {Kind::Text, "", "empty"},
        {Kind::Text, Dead, "a number alone"},
        {Kind::Text, Dead + "\n", "a number and a line"},
        {Kind::Text, "x1\n" + Ini.string() + "\n" + (Dir / ".doc.ini.1-0-0.new").string() + "\n\n", "no number"},
        {Kind::Text, Dead + "\n" + Victim.string() + "\n" + Bait.string() + "\n" + Third.string() + "\n",
         "the old form naming files outside the folder"},
        {Kind::Text, Dead + "\n" + Ini.string() + "\n" + Bait.string() + "\n" + Third.string() + "\n",
         "the old form: the document's file as target, an outside new and old"},
        {Kind::Text,
         "zent files together 1\n1\n../fora/vitima.txt\n.doc.ini.1-0-0.new\n\n1 1 4 0 0\n\nend\n",
         "a path out of the folder as target"},
        {Kind::Text, "zent files together 1\n1\ndoc.ini\n../fora/isca.txt\n\n1 1 4 0 0\n\nend\n",
         "a path out of the folder as new"},
        {Kind::Text, "zent files together 1\n1\ndoc.ini\n.doc.ini.1-0-0.new\n../fora/terceiro.txt\n1 1 4 0 0\n1 1 4 0\nend\n",
         "a path out of the folder as old"},
        {Kind::Text, "zent files together 1\n1\noutro.txt\n.outro.txt.1-0-0.new\n\n1 1 4 0 0\n\nend\n",
         "a file not of the document as target"},
        {Kind::Text, "zent files together 1\n1\ndoc.ini\nisca.txt\n\n1 1 4 0 0\n\nend\n",
         "a new name not of the save's pattern"},
        {Kind::Text, "zent files together 1\n1\ndoc.ini\n.doc.ini.1-0-0.new\n\n1 1 4 0 0\n\n", "cut short"},
        {Kind::Fifo, "", "a FIFO"},
        {Kind::Link, "", "a link to a file outside"},
        {Kind::EmptyFolder, "", "an empty folder"},
        {Kind::Sparse, "", "1 GiB"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        ZentTest::WriteFileBytes(Shapes, "formas");
        ZentTest::WriteFileBytes(Ini, "ini");
        ZentTest::WriteFileBytes(Victim, "vitima");
        ZentTest::WriteFileBytes(Bait, "isca");
        ZentTest::WriteFileBytes(Third, "terceiro");
        switch (C.K) {
        case Kind::Text:
            ZentTest::WriteFileBytes(Record, C.Text);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(Record.c_str(), 0644), 0);
            break;
        case Kind::Link:
            fs::create_symlink(Victim, Record);
            break;
        case Kind::EmptyFolder:
            fs::create_directory(Record);
            break;
        case Kind::Sparse: {
            const int Fd = ::open(Record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(Fd, 0);
            ASSERT_EQ(::ftruncate(Fd, 1LL << 30), 0);
            ::close(Fd);
            break;
        }
        }
        TFilesToRead Read;
        const long long Before = BytesRead();
        ASSERT_TRUE(Open(Read, Dir));
        EXPECT_LT(BytesRead() - Before, 1 << 20) << "no more than a record's size is read";
        EXPECT_FALSE(Read.Unfinished);
        EXPECT_EQ(Read.Names, (std::vector<AnsiString>{Shapes.string(), Ini.string()}));
        EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas");
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini");
        EXPECT_EQ(ZentTest::ReadFileBytes(Victim), "vitima");
        EXPECT_EQ(ZentTest::ReadFileBytes(Bait), "isca");
        EXPECT_EQ(ZentTest::ReadFileBytes(Third), "terceiro");
        TSaveFailure Failure;
        ASSERT_TRUE(Save(Dir, "formas novas", "ini novo", &Failure)) << Failure.Error;
        EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas");
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini novo");
        EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{"doc.ini", "doc.lobjp"}));
        EXPECT_EQ(ZentTest::ReadFileBytes(Victim), "vitima");
        EXPECT_EQ(EntriesIn(Outside), (std::vector<std::string>{"isca.txt", "terceiro.txt", "vitima.txt"}));
    }
}

// What writers killed before their record had its name left (or writers of before the
// record's lock) goes with the next save: only the save's own temporaries of this document;
// another document's, a single file's save's and anything else stay.
TEST_F(FilesTogetherTest, TheNextSaveRemovesOnlyThisDocumentsLeftovers) {
    ZentTest::WriteFileBytes(Shapes, "formas");
    ZentTest::WriteFileBytes(Ini, "ini");
    for (const char* Name : {".doc.lobjp.1-0-0.rec", ".doc.ini.12-3-45.new", ".doc.lobjp.7-1-2.old",
                             ".outro.lobjp.1-0-0.new", ".doc.lobjp.1-0-0.tmp", ".doc.ini.x-0-0.new", "doc.ini.1-0-0.new"})
        ZentTest::WriteFileBytes(Dir / Name, "resto");
    fs::create_directory(Dir / ".doc.ini.2-0-0.new");
    ASSERT_TRUE(Save(Dir, "formas novas", "ini novo"));
    EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{".doc.ini.2-0-0.new", ".doc.ini.x-0-0.new", ".doc.lobjp.1-0-0.tmp",
                                                        ".outro.lobjp.1-0-0.new", "doc.ini", "doc.ini.1-0-0.new",
                                                        "doc.lobjp"}));
}

// A folder with something in it under the record's name is left as it is: the open goes on,
// the save says which name is in the way.
TEST_F(FilesTogetherTest, AFolderInTheRecordsPlaceIsLeftAsItIs) {
    ZentTest::WriteFileBytes(Shapes, "formas");
    ZentTest::WriteFileBytes(Ini, "ini");
    fs::create_directories(Record / "dentro");
    TFilesToRead Read;
    ASSERT_TRUE(Open(Read, Dir));
    EXPECT_FALSE(Read.Unfinished);
    TSaveFailure Failure;
    EXPECT_FALSE(Save(Dir, "formas novas", "ini novo", &Failure));
    EXPECT_EQ(Failure.Error, EISDIR);
    EXPECT_EQ(Failure.FileName, Record.string());
    EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas");
    EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini");
    EXPECT_TRUE(fs::is_directory(Record / "dentro"));
    EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{".doc.lobjp.pair", "doc.ini", "doc.lobjp"}));
}

// The record of a writer that still runs is its own: an open reads the files of one whole save
// and changes nothing, a save of the same files waits for no one and says the files are busy;
// once the writer is done, its save is there whole.
TEST_F(FilesTogetherTest, AReplacementInProgressIsLeftToItsWriter) {
    ZentTest::WriteFileBytes(Shapes, "formas velhas");
    ZentTest::WriteFileBytes(Ini, "ini velho");
    int Paused[2], Go[2];
    ASSERT_EQ(::pipe(Paused), 0);
    ASSERT_EQ(::pipe(Go), 0);
    const pid_t Writer = ::fork();
    ASSERT_GE(Writer, 0);
    if (Writer == 0) {
        int Renames = 0;
        SetSafeSaveFault([&](TSafeSaveStep Now) {
            if (Now == TSafeSaveStep::Rename && ++Renames == 2) {
                char B = 'p';
                [[maybe_unused]] const ssize_t W = ::write(Paused[1], &B, 1);
                [[maybe_unused]] const ssize_t R = ::read(Go[0], &B, 1);
            }
            return 0;
        });
        ::_exit(Save(Dir, "formas novas", "ini novo") ? 0 : 1);
    }
    char B;
    ASSERT_EQ(::read(Paused[0], &B, 1), 1) << "the writer is between its renames";
    const std::vector<std::string> Listing = EntriesIn(Dir);
    TFilesToRead Read;
    ASSERT_TRUE(Open(Read, Dir));
    EXPECT_FALSE(Read.Unfinished) << "a save in progress is no cut-off one";
    ASSERT_EQ(Read.Names.size(), 2u);
    EXPECT_EQ(ZentTest::ReadFileBytes(Read.Names[0]), "formas novas");
    EXPECT_EQ(ZentTest::ReadFileBytes(Read.Names[1]), "ini novo") << "one save, not the shapes of one and the INI of another";
    EXPECT_EQ(EntriesIn(Dir), Listing) << "nothing of the writer's is touched";
    TSaveFailure Failure;
    EXPECT_FALSE(Save(Dir, "formas de outro", "ini de outro", &Failure));
    EXPECT_EQ(Failure.Error, EBUSY);
    EXPECT_EQ(EntriesIn(Dir), Listing);
    ASSERT_EQ(::write(Go[1], "g", 1), 1);
    int Status = 0;
    ASSERT_EQ(::waitpid(Writer, &Status, 0), Writer);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    for (int Fd : {Paused[0], Paused[1], Go[0], Go[1]})
        ::close(Fd);
    EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas");
    EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini novo");
    EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{"doc.ini", "doc.lobjp"}));
}

// The killed writer's process number given to another program (here the writer itself turns
// into another program, so the number lives on): the save is still finished, and saves work.
TEST_F(FilesTogetherTest, AProcessNumberGivenToAnotherProgramHoldsNothing) {
    ZentTest::WriteFileBytes(Shapes, "formas velhas");
    ZentTest::WriteFileBytes(Ini, "ini velho");
    int Input[2], Output[2];
    ASSERT_EQ(::pipe(Input), 0);
    ASSERT_EQ(::pipe(Output), 0);
    const pid_t Writer = ::fork();
    ASSERT_GE(Writer, 0);
    if (Writer == 0) {
        int Renames = 0;
        SetSafeSaveFault([&](TSafeSaveStep Now) {
            if (Now == TSafeSaveStep::Rename && ++Renames == 2) {
                ::dup2(Input[0], 0);
                ::dup2(Output[1], 1);
                ::close(Input[1]);
                ::close(Output[0]);
                ::execlp("cat", "cat", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            return 0;
        });
        [[maybe_unused]] const bool Saved = Save(Dir, "formas novas", "ini novo");
        ::_exit(1);
    }
    ::close(Input[0]);
    // Another program now, wholly: it echoes what it is given, so its exec is over.
    ::close(Output[1]);
    ASSERT_EQ(::write(Input[1], "x", 1), 1);
    ::fcntl(Output[0], F_SETFL, O_NONBLOCK);
    char Echo = 0;
    ASSERT_TRUE(ZentTest::WaitUntil([&] { return ::read(Output[0], &Echo, 1) == 1; }, 30s))
        << "the writer's number now runs another program";
    ASSERT_EQ(Echo, 'x');
    ASSERT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas");
    ASSERT_EQ(ZentTest::ReadFileBytes(Ini), "ini velho");
    TFilesToRead Read;
    ASSERT_TRUE(Open(Read, Dir));
    EXPECT_FALSE(Read.Unfinished);
    EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas");
    EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini novo");
    EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{"doc.ini", "doc.lobjp"}));
    TSaveFailure Failure;
    EXPECT_TRUE(Save(Dir, "formas de agora", "ini de agora", &Failure)) << Failure.Error;
    EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini de agora");
    ::close(Input[1]);
    ::close(Output[0]);
    int Status = 0;
    ASSERT_EQ(::waitpid(Writer, &Status, 0), Writer);
}

// A folder copied or moved after a cut-off save finishes its own save, from its own files;
// the original folder is left to its own next open.
TEST_F(FilesTogetherTest, ACopiedOrMovedFolderFinishesItsOwnSave) {
    const struct {
        std::vector<std::string> Command; // then the folder and its copy
        bool Moved;
        const char* Why;
    } Cases[] = {
        {{"cp", "-a"}, false, "cp -a: times and links kept"},
        {{"cp", "-r"}, false, "cp -r: new times, no links"},
        {{"mv"}, true, "the folder moved"},
    };
    const fs::path Copy = ZentTest::TestHome() / "copia";
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dir);
        fs::remove_all(Copy);
        fs::create_directories(Dir);
        KillAWriterBetweenTheRenames();
        std::vector<std::string> Args = C.Command;
        Args.push_back(Dir.string());
        Args.push_back(Copy.string());
        pid_t Tool = ZentTest::SpawnProgram(Args);
        ASSERT_GT(Tool, 0);
        int Status = 0;
        ASSERT_TRUE(ZentTest::WaitForProgramEnd(Tool, Status, 60s));
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        const std::vector<std::string> Original = C.Moved ? std::vector<std::string>() : EntriesIn(Dir);

        TFilesToRead Read;
        ASSERT_TRUE(Open(Read, Copy));
        EXPECT_FALSE(Read.Unfinished);
        EXPECT_EQ(ZentTest::ReadFileBytes(Copy / "doc.lobjp"), "formas novas");
        EXPECT_EQ(ZentTest::ReadFileBytes(Copy / "doc.ini"), "ini novo");
        EXPECT_EQ(EntriesIn(Copy), (std::vector<std::string>{"doc.ini", "doc.lobjp"}));
        EXPECT_TRUE(Save(Copy, "formas da copia", "ini da copia"));
        if (C.Moved)
            continue;
        EXPECT_EQ(EntriesIn(Dir), Original) << "the original folder is not touched";
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini velho");
        ASSERT_TRUE(Open(Read, Dir));
        EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas");
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini novo");
        EXPECT_EQ(ZentTest::ReadFileBytes(Copy / "doc.ini"), "ini da copia");
    }
}

// Both files of an earlier save restored (from a backup) while a record is left: the record
// no longer tells of these files, so it is dropped with what its writer left, and the restored
// pair opens as it is.
TEST_F(FilesTogetherTest, FilesRestoredSinceACutOffSaveOpenAsTheyAre) {
    const fs::path Backup = ZentTest::TestHome() / "copia";
    const struct {
        bool InPlace; // cp over the files, else new files renamed over them
        const char* Why;
    } Cases[] = {{true, "copied over the files"}, {false, "new files put in their place"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        fs::create_directories(Backup);
        ZentTest::WriteFileBytes(Backup / "doc.lobjp", "formas de ontem");
        ZentTest::WriteFileBytes(Backup / "doc.ini", "ini de ontem!");
        KillAWriterBetweenTheRenames();
        for (const char* Name : {"doc.lobjp", "doc.ini"}) {
            if (C.InPlace) {
                pid_t Tool = ZentTest::SpawnProgram({"cp", (Backup / Name).string(), (Dir / Name).string()});
                ASSERT_GT(Tool, 0);
                int Status = 0;
                ASSERT_TRUE(ZentTest::WaitForProgramEnd(Tool, Status, 60s));
                ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
            } else {
                fs::copy_file(Backup / Name, Dir / "restaurando");
                fs::rename(Dir / "restaurando", Dir / Name);
            }
        }
        TFilesToRead Read;
        ASSERT_TRUE(Open(Read, Dir));
        EXPECT_FALSE(Read.Unfinished);
        EXPECT_EQ(Read.Names, (std::vector<AnsiString>{Shapes.string(), Ini.string()}));
        EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas de ontem");
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini de ontem!");
        EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{"doc.ini", "doc.lobjp"}));
        EXPECT_TRUE(Save(Dir, "formas de agora", "ini de agora"));
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini de agora");
    }
}

// A user who may read the folder but not write it (here another user) opens the files of one
// whole save, the one the record says is complete, or the old pair when it is not; nothing on
// disk changes, and the reader is told that the save was not finished and why.
TEST_F(FilesTogetherTest, AReaderWhoMayNotWriteTheFolderOpensOneWholeSave) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can read the folder as another user here";
    const struct {
        TSafeSaveStep Step;
        int When;
        bool New;
        const char* Why;
    } Cases[] = {
        {TSafeSaveStep::Rename, 2, true, "between the renames: the new save"},
        {TSafeSaveStep::Rename, 1, true, "before the first rename: the new save"},
        {TSafeSaveStep::Write, 2, false, "while writing: the old pair"},
    };
    for (const fs::path& P : {ZentTest::TestHome(), Dir})
        ASSERT_EQ(::chmod(P.c_str(), 0755), 0);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        KillAWriterAt(C.Step, C.When);
        const auto Snapshot = [&] {
            std::string S;
            for (const std::string& N : EntriesIn(Dir))
                S += N + "=" + ZentTest::ReadFileBytes(Dir / N) + ";";
            return S;
        };
        const std::string Before = Snapshot();
        int Out[2];
        ASSERT_EQ(::pipe(Out), 0);
        const pid_t Reader = ::fork();
        ASSERT_GE(Reader, 0);
        if (Reader == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            TFilesToRead Read;
            if (!Open(Read, Dir) || Read.Names.size() != 2)
                ::_exit(4);
            const std::string Text = ZentTest::ReadFileBytes(Read.Names[0]) + "|" +
                                     ZentTest::ReadFileBytes(Read.Names[1]) + "|" + (Read.Unfinished ? "1" : "0") +
                                     "|" + std::to_string(Read.Error);
            ::_exit(::write(Out[1], Text.data(), Text.size()) == static_cast<ssize_t>(Text.size()) ? 0 : 5);
        }
        ::close(Out[1]);
        int Status = 0;
        ASSERT_EQ(::waitpid(Reader, &Status, 0), Reader);
        ASSERT_TRUE(WIFEXITED(Status));
        ASSERT_EQ(WEXITSTATUS(Status), 0);
        char Buffer[256];
        const ssize_t Got = ::read(Out[0], Buffer, sizeof Buffer);
        ::close(Out[0]);
        ASSERT_GT(Got, 0);
        EXPECT_EQ(std::string(Buffer, static_cast<std::size_t>(Got)),
                  C.New ? "formas novas|ini novo|1|5" : "formas velhas|ini velho|0|0");
        EXPECT_EQ(Snapshot(), Before) << "nothing on disk changed";
        // The owner of the folder opens it later and finishes it.
        TFilesToRead Read;
        ASSERT_TRUE(Open(Read, Dir));
        EXPECT_EQ(ZentTest::ReadFileBytes(Ini), C.New ? "ini novo" : "ini velho");
        EXPECT_EQ(EntriesIn(Dir), (std::vector<std::string>{"doc.ini", "doc.lobjp"}));
        EXPECT_TRUE(Save(Dir, "formas de agora", "ini de agora"));
    }
    ::chmod(ZentTest::TestHome().c_str(), 0700);
}

} // namespace
