// ZipTools: one test and one listing per tool, compared with what the writer was given.
#include "tests/maintenance/backup/ZipTools.h"

#include "tests/maintenance/backup/ZipReader.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ZipTest {
namespace {

// Wraps a path in single quotes for the shell, where nothing inside is special. Each quote in the
// path becomes '\'' (close, escaped quote, reopen), so a path it's yields 'it'\''s'.
std::string Quoted(const std::filesystem::path& Path) {
    std::string Result = "'";
    for (const char C : Path.string())
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

// Splits Text at newlines and keeps the lines that start with Prefix, with the prefix cut off.
// rfind at position 0 is a starts-with test, so the empty default keeps every line whole. For
// example "Path = a.txt" with prefix "Path = " gives "a.txt".
std::vector<std::string> Lines(const std::string& Text, const std::string& Prefix = {}) {
    std::vector<std::string> Result;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) {
        if (Line.rfind(Prefix, 0) == 0)
            Result.push_back(Line.substr(Prefix.size()));
    }
    return Result;
}

} // namespace

// Both result files sit at fixed names in the test home, so each run overwrites the last one's.
// The subshell gathers the tool's stdout and stderr into one file, and the echo after it records
// the subshell's status.
TToolRun RunTool(const std::string& Command) {
    const std::filesystem::path Log = ZentTest::TestHome() / "tool-output.txt";
    const std::filesystem::path Code = ZentTest::TestHome() / "tool-exit-code.txt";
    // The shell writes the exit code down itself: std::system's status is not portable.
    const std::string Line = "cd " + Quoted(ZentTest::TestHome()) + " && (LC_ALL=C.UTF-8 " +
                             Command + ") >" + Quoted(Log) + " 2>&1; echo $? >" + Quoted(Code);
    (void)std::system(Line.c_str());
    TToolRun Run;
    const std::string CodeText = ZentTest::ReadFileBytes(Code);
    // atoi reads the digits and stops at the echo's newline. With nothing read from the code file
    // the run keeps -1, which none of the expectations of 0 or 1 accepts.
    Run.ExitCode = CodeText.empty() ? -1 : std::atoi(CodeText.c_str());
    Run.Output = ZentTest::ReadFileBytes(Log);
    return Run;
}

void ExpectAcceptedByAllTools(const std::filesystem::path& Archive,
                              const std::vector<std::string>& Names) {
    const std::string Zip = Quoted(Archive);

    // unzip calls a valid archive without entries "empty" and exits with 1 (a warning).
    const TToolRun UnzipTest = RunTool("unzip -t " + Zip);
    if (Names.empty())
        EXPECT_TRUE(UnzipTest.ExitCode == 1 &&
                    UnzipTest.Output.find("zipfile is empty") != std::string::npos)
            << "unzip -t: " << UnzipTest.Output;
    else
        EXPECT_EQ(UnzipTest.ExitCode, 0) << "unzip -t: " << UnzipTest.Output;
    // Checked apart from the exit code, so a report of mismatching fields fails the test even when
    // unzip returns 0.
    EXPECT_EQ(UnzipTest.Output.find("mismatching"), std::string::npos) << UnzipTest.Output;
    // The name listing runs only when there are names; the empty case was already judged by the
    // test run above.
    if (!Names.empty()) {
        const TToolRun UnzipList = RunTool("unzip -Z1 " + Zip);
        EXPECT_EQ(Lines(UnzipList.Output), Names) << "unzip -Z1";
    }

    // Python is named by its absolute path, so the system interpreter runs rather than whichever
    // one comes first on PATH.
    const TToolRun PythonTest = RunTool("/usr/bin/python3 -m zipfile -t " + Zip);
    EXPECT_EQ(PythonTest.ExitCode, 0) << "python3 -m zipfile -t: " << PythonTest.Output;
    // The program prints each name of namelist() on its own line; the quoted archive path follows
    // the program and arrives as sys.argv[1].
    const TToolRun PythonList = RunTool(
        "/usr/bin/python3 -c 'import sys, zipfile; "
        "[print(n) for n in zipfile.ZipFile(sys.argv[1]).namelist()]' " + Zip);
    EXPECT_EQ(PythonList.ExitCode, 0) << PythonList.Output;
    EXPECT_EQ(Lines(PythonList.Output), Names) << "python3 zipfile namelist";

    const TToolRun SevenTest = RunTool("7zz t " + Zip);
    EXPECT_EQ(SevenTest.ExitCode, 0) << "7zz t: " << SevenTest.Output;
    EXPECT_NE(SevenTest.Output.find("Everything is Ok"), std::string::npos) << SevenTest.Output;
    EXPECT_EQ(SevenTest.Output.find("Warning"), std::string::npos) << SevenTest.Output;
    // The technical listing gives each entry's properties as "Key = value" lines with the headers
    // left out, so keeping the "Path = " lines yields the names in order.
    const TToolRun SevenList = RunTool("7zz l -slt -ba " + Zip);
    EXPECT_EQ(Lines(SevenList.Output, "Path = "), Names) << "7zz l";

    const TToolRun TarList = RunTool("bsdtar -tf " + Zip);
    EXPECT_EQ(TarList.ExitCode, 0) << "bsdtar -tf: " << TarList.Output;
    EXPECT_EQ(Lines(TarList.Output), Names) << "bsdtar -tf";
    // Extracting to stdout makes libarchive check every entry's CRC.
    const TToolRun TarRead = RunTool("bsdtar -xOf " + Zip);
    EXPECT_EQ(TarRead.ExitCode, 0) << "bsdtar -xOf: " << TarRead.Output;

    // And each tool puts every file on the disk under its own name (UTF-8, as Linux spells it).
    if (Names.empty())
        return;
    const struct {
        const char* Tool;
        std::string Command;
    } Extracts[] = {
        {"unzip", "unzip -q -o -d {} " + Zip},
        {"7zz", "7zz x -y -o{} " + Zip},
        {"bsdtar", "bsdtar -x -C {} -f " + Zip},
    };
    for (const auto& Extract : Extracts) {
        // Each tool gets its own directory, emptied before and removed after, so files from
        // another tool or an earlier run cannot pass the check below.
        const std::filesystem::path Into = ZentTest::TestHome() / (std::string("x-") + Extract.Tool);
        std::filesystem::remove_all(Into);
        std::filesystem::create_directories(Into);
        std::string Command = Extract.Command;
        // Each command holds one {} placeholder, replaced here by the quoted target directory.
        Command.replace(Command.find("{}"), 2, Quoted(Into));
        const TToolRun Run = RunTool(Command);
        EXPECT_EQ(Run.ExitCode, 0) << Extract.Tool << ": " << Run.Output;
        // Only that a regular file exists under each name is checked here, not its contents; the
        // data was already tested by each tool above.
        for (const std::string& Name : Names)
            EXPECT_TRUE(std::filesystem::is_regular_file(Into / Name))
                << Extract.Tool << " did not extract " << Name;
        std::filesystem::remove_all(Into);
    }
}

} // namespace ZipTest
