// The save helper: the old file stays whole until the new one is complete, whatever step
// fails; links stay links; the mode is kept.
#include "platform/rtl/SafeSave.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

long EntriesIn(const fs::path& Dir) {
    return std::distance(fs::directory_iterator(Dir), fs::directory_iterator());
}

class SafeSaveTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "docs";
        fs::create_directories(Dir);
        Target = Dir / "tanque.lobjp";
    }
    void TearDown() override { SetSafeSaveFault({}); }
    fs::path Dir, Target;
};

// A file made only where none is: the content goes in whole, an existing file is left as it
// is (error 80), and programs creating one file at once make exactly one, which none of them
// empties or replaces.
TEST_F(SafeSaveTest, ACreateOnlyWhereNoneIsNeverReplacesAFile) {
    ASSERT_TRUE(TryCreateFileSafely(Target.string(), "primeiro"));
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "primeiro");
    EXPECT_FALSE(TryCreateFileSafely(Target.string(), "segundo"));
    EXPECT_EQ(GetLastError(), 80u);
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "primeiro");
    ASSERT_TRUE(TryCreateFileSafely((Dir / "vazio.dat").string(), ""));
    EXPECT_EQ(fs::file_size(Dir / "vazio.dat"), 0u);
    for (int Prova = 0; Prova < 20; ++Prova) {
        const fs::path Alvo = Dir / ("corrida" + std::to_string(Prova));
        std::vector<pid_t> Filhos;
        for (int K = 0; K < 4; ++K) {
            const pid_t F = ::fork();
            if (F == 0)
                ::_exit(TryCreateFileSafely(Alvo.string(), std::string(1000, static_cast<char>('a' + K))) ? 0 : 1);
            Filhos.push_back(F);
        }
        int Criaram = 0;
        for (const pid_t F : Filhos) {
            int Status = 0;
            ASSERT_EQ(::waitpid(F, &Status, 0), F);
            Criaram += WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
        }
        EXPECT_EQ(Criaram, 1) << "trial " << Prova;
        const std::string Conteudo = ZentTest::ReadFileBytes(Alvo);
        ASSERT_EQ(Conteudo.size(), 1000u);
        EXPECT_EQ(Conteudo, std::string(1000, Conteudo[0])) << "one writer's whole content";
    }
    EXPECT_EQ(EntriesIn(Dir), 22) << "no temporary file is left";
}

TEST_F(SafeSaveTest, ReplacesTheContentAndKeepsTheMode) {
    ZentTest::WriteFileBytes(Target, "velho conteudo, mais longo que o novo");
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    SaveFileSafely(Target.string(), "novo");
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "novo");
    EXPECT_EQ(fs::status(Target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntriesIn(Dir), 1) << "no temporary file stays";
    SaveFileSafely((Dir / "novo.ini").string(), "");
    EXPECT_TRUE(fs::exists(Dir / "novo.ini")) << "an empty file is a file";
}

TEST_F(SafeSaveTest, FollowsASymbolicLinkAndKeepsIt) {
    fs::create_directories(Dir / "real");
    ZentTest::WriteFileBytes(Dir / "real" / "dados.ini", "1");
    fs::create_symlink("real/dados.ini", Dir / "atalho.ini");
    SaveFileSafely((Dir / "atalho.ini").string(), "2");
    EXPECT_TRUE(fs::is_symlink(Dir / "atalho.ini"));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "real" / "dados.ini"), "2");
    fs::create_symlink("real/ainda-nao.ini", Dir / "pendente.ini");
    SaveFileSafely((Dir / "pendente.ini").string(), "3");
    EXPECT_TRUE(fs::is_symlink(Dir / "pendente.ini")) << "a dangling link gets its file made";
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "real" / "ainda-nao.ini"), "3");
}

TEST_F(SafeSaveTest, AFailedStepLeavesTheOldFileIntact) {
    struct Case {
        TSafeSaveStep Step;
        int Errno;
        const char* Why;
    };
    const Case Cases[] = {
        {TSafeSaveStep::CreateTemporary, EACCES, "the temporary file cannot be made"},
        {TSafeSaveStep::Write, ENOSPC, "the disk fills up while writing"},
        {TSafeSaveStep::Sync, EIO, "the flush to the disk fails"},
        {TSafeSaveStep::Rename, EXDEV, "the rename fails"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        ZentTest::WriteFileBytes(Target, "original");
        SetSafeSaveFault([&](TSafeSaveStep Step) { return Step == C.Step ? C.Errno : 0; });
        try {
            SaveFileSafely(Target.string(), "substituto");
            ADD_FAILURE() << "the save reported success";
        } catch (const EStreamError& E) {
            EXPECT_NE(E.Message().find("tanque.lobjp"), std::string::npos) << E.Message();
        }
        AnsiString Error;
        EXPECT_FALSE(TrySaveFileSafely(Target.string(), "substituto", &Error));
        EXPECT_FALSE(Error.empty());
        EXPECT_EQ(ZentTest::ReadFileBytes(Target), "original");
        EXPECT_EQ(EntriesIn(Dir), 1) << "the temporary file is gone";
    }
}

TEST_F(SafeSaveTest, AFailedFolderFlushIsReportedWithTheNewContentInPlace) {
    ZentTest::WriteFileBytes(Target, "original");
    SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::SyncFolder ? EIO : 0; });
    EXPECT_THROW(SaveFileSafely(Target.string(), "novo"), EWriteError);
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "novo");
    EXPECT_EQ(EntriesIn(Dir), 1);
}

int OpenDescriptors() { return static_cast<int>(EntriesIn("/proc/self/fd")); }

// A large file replaced is let go of after the save (its blocks freed off the caller's path):
// the new content is in place when the save returns, with or without a failed folder flush,
// and the old file's handle is closed soon after. A second name keeps the old content.
TEST_F(SafeSaveTest, ALargeReplacedFileIsLetGoOfAfterTheSave) {
    const std::string Antigo(3 << 20, 'v'), Novo(2 << 20, 'n');
    const int Antes = OpenDescriptors();
    const auto Fechados = [&] {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (OpenDescriptors() != Antes && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::yield();
        return OpenDescriptors() == Antes;
    };
    for (const bool FalhaNaPasta : {false, true}) {
        SCOPED_TRACE(FalhaNaPasta ? "the folder flush fails" : "saved");
        ZentTest::WriteFileBytes(Target, Antigo);
        SetSafeSaveFault([FalhaNaPasta](TSafeSaveStep Step) { return FalhaNaPasta && Step == TSafeSaveStep::SyncFolder ? EIO : 0; });
        if (FalhaNaPasta)
            EXPECT_THROW(SaveFileSafely(Target.string(), Novo), EWriteError);
        else
            SaveFileSafely(Target.string(), Novo);
        EXPECT_EQ(ZentTest::ReadFileBytes(Target), Novo);
        EXPECT_TRUE(Fechados());
        EXPECT_EQ(EntriesIn(Dir), 1);
    }
    SetSafeSaveFault({});
    ZentTest::WriteFileBytes(Target, Antigo);
    fs::create_hard_link(Target, Dir / "copia");
    SaveFileSafely(Target.string(), Novo);
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), Novo);
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "copia"), Antigo);
    EXPECT_TRUE(Fechados());
}

TEST_F(SafeSaveTest, MissingFoldersAndFilesInTheWayFail) {
    ZentTest::WriteFileBytes(Dir / "arquivo", "x");
    EXPECT_THROW(SaveFileSafely((Dir / "sem" / "pasta.ini").string(), "x"), EFCreateError);
    EXPECT_THROW(SaveFileSafely((Dir / "arquivo" / "dentro.ini").string(), "x"), EFCreateError)
        << "a file where a folder is expected";
    EXPECT_THROW(SaveFileSafely("", "x"), EFCreateError);
    EXPECT_FALSE(fs::exists(Dir / "sem"));
    fs::create_directory(Dir / "pasta");
    EXPECT_THROW(SaveFileSafely((Dir / "pasta").string(), "x"), EWriteError) << "a folder where a file is expected";
    EXPECT_TRUE(fs::is_directory(Dir / "pasta"));
    EXPECT_EQ(EntriesIn(Dir), 2) << "no temporary file stays";
    const std::string Long(250, 'n');
    SaveFileSafely((Dir / Long).string(), "nome longo");
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / Long), "nome longo") << "the temporary name fits the file system";
}

TEST_F(SafeSaveTest, AFileHeldDenyingWritersIsNotReplaced) {
    ZentTest::WriteFileBytes(Target, "em uso");
    {
        TFileStream Held(Target.string(), fmOpenRead | fmShareDenyWrite);
        EXPECT_THROW(SaveFileSafely(Target.string(), "novo"), EFCreateError) << "a sharing violation";
        EXPECT_EQ(ZentTest::ReadFileBytes(Target), "em uso");
    }
    TFileStream Shared(Target.string(), fmOpenRead | fmShareDenyNone);
    SaveFileSafely(Target.string(), "novo");
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "novo") << "an open that shares writing does not stop it";
}

TEST_F(SafeSaveTest, AStreamWritesSeeksAndCommits) {
    ZentTest::WriteFileBytes(Target, "antigo");
    {
        TSafeSaveStream Stream(Target.string());
        Stream.WriteBuffer("0000corpo");
        Stream.SetPosition(0);
        Stream.WriteBuffer("0009"); // a header patched once the size is known
        EXPECT_EQ(ZentTest::ReadFileBytes(Target), "antigo") << "nothing shows before Commit";
        Stream.Commit();
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "0009corpo");
    {
        TSafeSaveStream Abandoned(Target.string());
        Abandoned.WriteBuffer("meio arquivo");
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "0009corpo") << "a stream dropped without Commit changes nothing";
    EXPECT_EQ(EntriesIn(Dir), 1);
}

} // namespace

namespace {

// A writer killed in the middle of a save (SIGKILL: no destructor runs) leaves nothing beside
// the file, whatever step it was at; the old content stays.
TEST_F(SafeSaveTest, AWriterKilledInTheMiddleLeavesNothingBehind) {
    for (const TSafeSaveStep Step : {TSafeSaveStep::Write, TSafeSaveStep::Sync, TSafeSaveStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(Step));
        ZentTest::WriteFileBytes(Target, "antigo");
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            SetSafeSaveFault([Step](TSafeSaveStep Now) {
                if (Now == Step)
                    ::raise(SIGKILL);
                return 0;
            });
            [[maybe_unused]] const bool Saved = TrySaveFileSafely(Target.string(), std::string(100000, 'n'));
            ::_exit(0);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer was killed";
        EXPECT_EQ(ZentTest::ReadFileBytes(Target), "antigo");
        EXPECT_EQ(EntriesIn(Dir), 1) << "only the document is there";
    }
}

// The temporaries that writers gone before this fix left behind go with the next save of the
// file; one of a live writer stays.
TEST_F(SafeSaveTest, TheNextSaveRemovesTheTemporariesOfWritersThatAreGone) {
    const pid_t Gone = ::fork();
    ASSERT_GE(Gone, 0);
    if (Gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(Gone, nullptr, 0), Gone);
    const fs::path Stale = Dir / (".tanque.lobjp." + std::to_string(Gone) + "-0-123.tmp");
    const fs::path Live = Dir / (".tanque.lobjp." + std::to_string(::getppid()) + "-0-123.tmp");
    const fs::path OtherFile = Dir / (".outro.lobjp." + std::to_string(Gone) + "-0-123.tmp");
    for (const fs::path& P : {Stale, Live, OtherFile})
        ZentTest::WriteFileBytes(P, "resto");
    ASSERT_TRUE(TrySaveFileSafely(Target.string(), "novo"));
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "novo");
    EXPECT_FALSE(fs::exists(Stale)) << "its writer is gone";
    EXPECT_TRUE(fs::exists(Live)) << "its writer still runs";
    EXPECT_TRUE(fs::exists(OtherFile)) << "another file's temporaries wait for its own save";
}

} // namespace

namespace {

// An open of the two files as a program does it: FinishFilesTogether with both names.
bool OpenPair(const fs::path& Shapes, const fs::path& Ini, TFilesToRead& Read, TSaveFailure* Failure = nullptr) {
    const AnsiString Names[] = {Shapes.string(), Ini.string()};
    return FinishFilesTogether(Names, Read, Failure);
}

// A document's two files saved together by a writer (a child process) that is killed at a
// step of the save. Between the two renames it leaves the new shapes beside the old INI; the
// next open (FinishFilesTogether) or save finishes the replacement, so both files come from one
// save, and nothing of the save is left beside them, after the open as after the save. Killed
// before the renames, it leaves the old pair.
TEST_F(SafeSaveTest, AWriterKilledBetweenThePairsRenamesIsFinishedByTheNextOpenOrSave) {
    const fs::path Shapes = Dir / "doc.lobjp", Ini = Dir / "doc.ini";
    const struct {
        TSafeSaveStep Step;
        int When; // the ask of that step at which the writer dies
        bool IniExisted;
        bool NextIsSave; // else an open
        bool New;        // the pair is the new one afterwards
        const char* Why;
    } Cases[] = {
        {TSafeSaveStep::Rename, 2, true, false, true, "between the renames, then an open"},
        {TSafeSaveStep::Rename, 2, false, false, true, "between the renames, a new INI, then an open"},
        {TSafeSaveStep::Rename, 2, true, true, true, "between the renames, then a save"},
        {TSafeSaveStep::Rename, 1, true, false, true, "before the first rename, its record written"},
        {TSafeSaveStep::Rename, 1, false, true, true, "before the first rename, a new INI, then a save"},
        {TSafeSaveStep::Sync, 2, true, true, false, "while the INI is flushed, then a save"},
        {TSafeSaveStep::Sync, 1, true, false, false, "while the shapes are flushed, then an open"},
        {TSafeSaveStep::Write, 2, true, false, false, "while the INI is written, then an open"},
        {TSafeSaveStep::Write, 1, true, false, false, "while the shapes are written, then an open"},
        {TSafeSaveStep::CreateTemporary, 2, true, false, false, "while the INI's temporary is made, then an open"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        ZentTest::WriteFileBytes(Shapes, "formas velhas");
        if (C.IniExisted)
            ZentTest::WriteFileBytes(Ini, "ini velho");
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            int Asks = 0;
            SetSafeSaveFault([&](TSafeSaveStep Now) {
                if (Now == C.Step && ++Asks == C.When)
                    ::raise(SIGKILL);
                return 0;
            });
            const TFileContent Files[] = {{Shapes.string(), "formas novas"}, {Ini.string(), "ini novo"}};
            [[maybe_unused]] const bool Saved = SaveFilesTogether(Files);
            ::_exit(0);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer was killed";
        if (C.Step == TSafeSaveStep::Rename && C.When == 2) {
            EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas novas") << "the kill came between the renames";
            EXPECT_EQ(fs::exists(Ini) ? ZentTest::ReadFileBytes(Ini) : "", C.IniExisted ? "ini velho" : "");
        }

        if (C.NextIsSave) {
            const TFileContent Files[] = {{Shapes.string(), "formas de agora"}, {Ini.string(), "ini de agora"}};
            ASSERT_TRUE(SaveFilesTogether(Files));
            EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), "formas de agora");
            EXPECT_EQ(ZentTest::ReadFileBytes(Ini), "ini de agora");
        } else {
            TSaveFailure Failure;
            TFilesToRead Read;
            ASSERT_TRUE(OpenPair(Shapes, Ini, Read, &Failure)) << Failure.Error;
            EXPECT_FALSE(Read.Unfinished);
            EXPECT_EQ(Read.Names, (std::vector<AnsiString>{Shapes.string(), Ini.string()}));
            EXPECT_EQ(ZentTest::ReadFileBytes(Shapes), C.New ? "formas novas" : "formas velhas");
            EXPECT_EQ(fs::exists(Ini) ? ZentTest::ReadFileBytes(Ini) : "",
                      C.New ? "ini novo" : (C.IniExisted ? "ini velho" : ""));
            // What the killed writer left goes with the open already.
            EXPECT_EQ(EntriesIn(Dir), fs::exists(Ini) ? 2 : 1) << "only the document's files are there";
            const TFileContent Files[] = {{Shapes.string(), "formas de agora"}, {Ini.string(), "ini de agora"}};
            ASSERT_TRUE(SaveFilesTogether(Files));
        }
        EXPECT_EQ(EntriesIn(Dir), 2) << "only the two files are there";
    }
}

} // namespace
