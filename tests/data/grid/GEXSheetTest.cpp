// TGEX's sheet texts: files written byte for byte (CR LF, TAB, Windows-1252), the stop row of
// the key column, appending, reading back from a cell, corrupt files that leave the grid as it
// was, and the string sheets with their bounds and line ends.
#include "data/grid/GEX.h"

#include "foundation/IMem32.h"
#include "platform/gui/Clipboard.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeSave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 4 x 6 grid, one fixed row, its cells filled from a table of rows.
class GEXSheetTest : public testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(4);
        Grid.SetRowCount(6);
        File = (ZentTest::TestHome() / "planilha.txt").string();
    }
    void Fill(std::initializer_list<std::initializer_list<const char*>> Rows) {
        int R = 0;
        for (const auto& Row : Rows) {
            int C = 0;
            for (const char* Text : Row)
                Grid.SetCells(C++, R, Text);
            ++R;
        }
    }
    std::string Snapshot(const TGEX& G, int Cols = 6, int Rows = 8) const {
        std::string S;
        for (int R = 0; R < Rows; ++R) {
            for (int C = 0; C < Cols; ++C)
                S += G.Cells(C, R) + "|";
            S += "\n";
        }
        return S;
    }

    TGEX Grid{nullptr};
    std::string File;
};

TEST_F(GEXSheetTest, WritesEveryLineEndedByCrLfWithAccentsAndEmptyEndCells) {
    Fill({{"Tag", "Descri\xE7\xE3o", "", ""},
          {"V\xE1lvula", "Press\xE3o alta", "", ""},
          {"", "", "", "\xDA" "ltima"},
          {"a", "", "", ""}});
    Grid.GravaArquivo(File, 0, 0, 3, 3, -1, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "Tag\tDescri\xE7\xE3o\t\t\r\n"
                                             "V\xE1lvula\tPress\xE3o alta\t\t\r\n"
                                             "\t\t\t\xDA" "ltima\r\n"
                                             "a\t\t\t\r\n");
}

TEST_F(GEXSheetTest, TheKeyColumnStopsTheWritingAtItsFirstBlankCell) {
    struct Case {
        const char* Why;
        std::initializer_list<std::initializer_list<const char*>> Rows;
        const char* Written;
    };
    const Case Cases[] = {
        {"a blank key in the first row with blanks before it writes nothing", {{" ", "", "x"}, {"b", "B", "y"}}, ""},
        {"cells before a blank key are written, then nothing more", {{"a", " ", "x"}, {"b", "B", "y"}}, "a\r\n"},
        {"rows before the stop row are whole", {{"a", "A", "x"}, {"b", "", "y"}, {"c", "C", "z"}},
         "a\tA\tx\r\nb\r\n"},
        {"no blank key: every row", {{"a", "A"}, {"b", "B"}}, "a\tA\t\r\nb\tB\t\r\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        Grid.limpatudo();
        Fill(C.Rows);
        Grid.GravaArquivo(File, 0, 0, 2, static_cast<int>(C.Rows.size()) - 1, 1, false);
        EXPECT_EQ(ZentTest::ReadFileBytes(File), C.Written);
    }
}

TEST_F(GEXSheetTest, DisplayTextsWriteYesAndNoAndColumnsPastTheGridEmpty) {
    Fill({{"#", "Nome", "Ativo", "Canal"}, {"1", "TAG1", "\xDE" "1", "C1"}, {"2", "TAG2", "\xDE" "0", "C2"}});
    Grid.SetCells(4, 1, "held past the last column"); // the store keeps it; the file must not
    int Raised = 0;
    Grid.OnTexto = [&](TObject*, AnsiString& Text, int Col, int) {
        ++Raised;
        if (Col == 3)
            Text = "[" + Text + "]";
    };
    // The item table's call: from row 1, one column past the last, the yes/no column as the key.
    Grid.GravaArquivo2(File, 0, 1, Grid.ColCount(), 2, 2, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "1\tTAG1\tSim\t[C1]\t\r\n2\tTAG2\tN\xE3o\t[C2]\t\r\n");
    EXPECT_EQ(Raised, 10);
    Grid.OnTexto = nullptr;
    Grid.GravaArquivo(File, 0, 1, 2, 1, -1, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "1\tTAG1\t\xDE" "1\r\n") << "cell texts as they stand";
}

TEST_F(GEXSheetTest, AppendingAddsLinesAfterTheLastLine) {
    Fill({{"a", "b"}});
    Grid.GravaArquivo(File, 0, 0, 1, 0, -1, false);
    Grid.GravaArquivo(File, 0, 0, 1, 0, -1, true);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "a\tb\r\na\tb\r\n");
    ZentTest::WriteFileBytes(File, "x\ty"); // a last line left unended by another program
    Grid.GravaArquivo(File, 0, 0, 1, 0, -1, true);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "x\ty\r\na\tb\r\n");
    fs::remove(File);
    Grid.GravaArquivo(File, 0, 0, 1, 0, -1, true);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "a\tb\r\n") << "appending to no file makes it";
}

TEST_F(GEXSheetTest, ATabOrLineBreakInACellIsWrittenAsABlank) {
    Fill({{"a\tb", "c\r\nd", "e\nf"}, {"g", "h", "i"}});
    Grid.GravaArquivo(File, 0, 0, 2, 1, -1, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "a b\tc  d\te f\r\ng\th\ti\r\n");
    TGEX Back(nullptr);
    Back.LeArquivo(File);
    EXPECT_EQ(Back.Cells(0, 1), "g") << "the rows stay where they were";
    EXPECT_EQ(Back.Cells(2, 0), "e f");
}

// The file's form of a cell: TAB, CR and LF become blanks, every other byte stays.
std::string Written(std::string Cell) {
    for (char& C : Cell)
        if (C == '\t' || C == '\r' || C == '\n')
            C = ' ';
    return Cell;
}

TEST_F(GEXSheetTest, EveryByteAtEveryPlaceOfACellIsWrittenAsItStands) {
    // Cells of 1 to 40 bytes, their bytes running through 1..255 so that every byte value,
    // TAB, CR and LF among them, falls at many places of many lengths.
    constexpr int Longest = 40, PerLength = 12;
    TGEX G(nullptr);
    G.SetColCount(PerLength);
    G.SetRowCount(Longest);
    std::string Expected;
    int Next = 0;
    for (int Length = 1; Length <= Longest; ++Length) {
        for (int C = 0; C < PerLength; ++C) {
            std::string Cell;
            for (int I = 0; I < Length; ++I)
                Cell += static_cast<char>(1 + Next++ % 255);
            G.SetCells(C, Length - 1, Cell);
            Expected += (C ? "\t" : "") + Written(Cell);
        }
        Expected += "\r\n";
    }
    G.GravaArquivo(File, 0, 0, PerLength - 1, Longest - 1, -1, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), Expected);
}

// Rows that mix empty, short and long cells, short cells whose texts were long before (their
// room still the long one's) and line breaks at the ends of the short cells' words.
TEST_F(GEXSheetTest, ShortLongEmptyAndShrunkCellsSideBySideAreWrittenAsTheyStand) {
    const std::string Longo(40, 'L');
    const std::vector<std::vector<std::string>> Rows = {
        {"", "a", "", Longo, "b", ""},
        {Longo + "1", "", "\tprimeiro", "oito....", "oito...\n", "quinze........\r"},
        {"quinze.........", "dezesseis.......", "", "", "", ""},
        {"\xE7\xE3o", Longo, Longo + Longo, "x", "\t", "\r\n"},
    };
    TGEX G(nullptr);
    G.SetColCount(6);
    G.SetRowCount(static_cast<int>(Rows.size()));
    std::string Expected;
    for (std::size_t R = 0; R < Rows.size(); ++R) {
        for (std::size_t C = 0; C < Rows[R].size(); ++C) {
            // Every cell held a long text first: a short one then keeps the long one's room.
            if (R % 2 == 1)
                G.SetCells(static_cast<int>(C), static_cast<int>(R), Longo + Longo);
            G.SetCells(static_cast<int>(C), static_cast<int>(R), Rows[R][C]);
            Expected += (C ? "\t" : "") + Written(Rows[R][C]);
        }
        Expected += "\r\n";
    }
    G.GravaArquivo(File, 0, 0, 5, static_cast<int>(Rows.size()) - 1, -1, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), Expected);
    G.GravaArquivo(File, 1, 1, 3, 2, -1, false);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "\t primeiro\toito....\r\ndezesseis.......\t\t\r\n") << "a part of the rows";
}

// Where two long texts first differ ("" when they are the same), so that a failure shows the
// place instead of megabytes.
std::string Difference(const std::string& Got, const std::string& Want) {
    const auto [G, W] = std::mismatch(Got.begin(), Got.end(), Want.begin(), Want.end());
    if (G == Got.end() && W == Want.end())
        return "";
    const auto At = static_cast<std::size_t>(G - Got.begin());
    return "at byte " + std::to_string(At) + " of " + std::to_string(Got.size()) + " (want " +
           std::to_string(Want.size()) + "): got \"" + Got.substr(At, 40) + "\", want \"" + Want.substr(At, 40) + "\"";
}

// Columns 0..Cols-1 of rows 0..Rows-1 of G as a save of them writes the cells: TABs between,
// CR LF after every row.
std::string AsSaved(TGEX& G, int Cols, int Rows) {
    std::string Out;
    for (int R = 0; R < Rows; ++R)
        for (int C = 0; C < Cols; ++C)
            Out += G.Cells(C, R) + (C + 1 < Cols ? "\t" : "\r\n");
    return Out;
}

// How many writes a save of those cells into File makes, counted through the save's fault hook.
int WritesOfASave(TGEX& G, const std::string& File, int Cols, int Rows) {
    int Writes = 0;
    const auto Previous = SetSafeSaveFault([&](TSafeSaveStep S) { return S == TSafeSaveStep::Write ? (++Writes, 0) : 0; });
    G.GravaArquivo(File, 0, 0, Cols - 1, Rows - 1, -1, false);
    SetSafeSaveFault(Previous);
    return Writes;
}

// A sheet many times larger than one write: the rows, a row longer than any write, the stop
// row of the key column far down, appending, and a write failing after the first ones.
TEST_F(GEXSheetTest, ALargeSheetIsWrittenWholeAndAFailureLeavesTheOldFile) {
    constexpr int Rows = 40'000;
    TGEX G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(Rows);
    const std::string Long(3 << 20, 'L');
    std::vector<std::string> Lines;
    for (int R = 0; R < Rows; ++R) {
        const std::string Key = "r" + std::to_string(R);
        const std::string Last = R == 10'000 ? Long : "Press\xE3o\t" + std::to_string(R % 7);
        G.SetCells(0, R, Key + "c0");
        G.SetCells(1, R, Key);
        G.SetCells(2, R, Last);
        Lines.push_back(Key + "c0\t" + Key + "\t" + Written(Last) + "\r\n");
    }
    const auto Joined = [&](int Count) {
        std::string Text;
        for (int R = 0; R < Count; ++R)
            Text += Lines[static_cast<std::size_t>(R)];
        return Text;
    };
    const std::string Whole = Joined(Rows);
    G.GravaArquivo(File, 0, 0, 2, Rows - 1, -1, false);
    ASSERT_EQ(Difference(ZentTest::ReadFileBytes(File), Whole), "");

    G.SetCells(1, 30'000, " ");
    G.GravaArquivo(File, 0, 0, 2, Rows - 1, 1, false);
    EXPECT_EQ(Difference(ZentTest::ReadFileBytes(File), Joined(30'000) + "r30000c0\r\n"), "") << "the cells before the blank key, then no more";

    G.GravaArquivo(File, 0, 0, 2, 29'999, 1, true);
    EXPECT_EQ(Difference(ZentTest::ReadFileBytes(File), Joined(30'000) + "r30000c0\r\n" + Joined(30'000)), "");

    G.SetCells(1, 30'000, "r30000");
    G.GravaArquivo(File, 0, 0, 2, Rows - 1, -1, false);
    int Writes = 0;
    const auto Previous = SetSafeSaveFault([&](TSafeSaveStep S) { return S == TSafeSaveStep::Write && ++Writes == 2 ? ENOSPC : 0; });
    G.SetCells(0, 0, "changed");
    EXPECT_THROW(G.GravaArquivo(File, 0, 0, 2, Rows - 1, -1, false), EInOutError);
    SetSafeSaveFault(Previous);
    EXPECT_EQ(Writes, 2) << "the writing ends at the failure";
    EXPECT_EQ(Difference(ZentTest::ReadFileBytes(File), Whole), "") << "the old file is whole";
    for (const auto& Entry : fs::directory_iterator(fs::path(File).parent_path()))
        EXPECT_FALSE(Entry.path().filename().string().starts_with(".planilha.txt")) << "a temporary file is left";
}

TEST_F(GEXSheetTest, AFailedSaveRaisesAndLeavesTheOldFile) {
    ZentTest::WriteFileBytes(File, "old\r\n");
    Fill({{"new"}});
    const auto Previous = SetSafeSaveFault([](TSafeSaveStep S) { return S == TSafeSaveStep::Write ? ENOSPC : 0; });
    EXPECT_THROW(Grid.GravaArquivo(File, 0, 0, 0, 0, -1, false), EInOutError);
    EXPECT_THROW(Grid.GravaArquivo(File, 0, 0, 0, 0, -1, true), EInOutError);
    SetSafeSaveFault(Previous);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "old\r\n");
    EXPECT_THROW(Grid.GravaArquivo((ZentTest::TestHome() / "no" / "folder.txt").string(), 0, 0, 0, 0, -1, false),
                 EInOutError);
}

TEST_F(GEXSheetTest, AnOwnersFailureWhileWritingPassesAsItIsAndLeavesTheOldFile) {
    ZentTest::WriteFileBytes(File, "old\r\n");
    Fill({{"a", "b"}, {"c", "d"}});
    Grid.OnTexto = [](TObject*, AnsiString&, int Col, int Lin) {
        if (Col == 1 && Lin == 1)
            throw EConvertError("the owner's own failure");
    };
    EXPECT_THROW(Grid.GravaArquivo2(File, 0, 0, 1, 1, -1, false), EConvertError);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "old\r\n");
    for (const auto& Entry : fs::directory_iterator(fs::path(File).parent_path()))
        EXPECT_FALSE(Entry.path().filename().string().starts_with(".planilha.txt")) << "a temporary file is left";
}

TEST_F(GEXSheetTest, ReadingStoresEveryPieceFromTheGivenCellAndKeepsTheCounts) {
    ZentTest::WriteFileBytes(File, "a\t\tb\r\n\r\nc\td\te\tf\tg\t\r\n");
    Grid.LeArquivoXY(File, 1, 2);
    EXPECT_EQ(Grid.Cells(1, 2), "a");
    EXPECT_EQ(Grid.Cells(2, 2), "");
    EXPECT_EQ(Grid.Cells(3, 2), "b");
    EXPECT_EQ(Grid.Cells(1, 4), "c");
    EXPECT_EQ(Grid.Cells(5, 4), "g") << "pieces past the last column are held";
    EXPECT_EQ(Grid.ColCount(), 4);
    EXPECT_EQ(Grid.RowCount(), 6);
    Grid.SetColCount(7);
    EXPECT_EQ(Grid.LeCell(5, 4), "g") << "and shown once the grid grows";
}

TEST_F(GEXSheetTest, EveryLineEndReadsTheSame) {
    const char* Texts[] = {"a\tb\r\nc\td\r\n", "a\tb\nc\td\n", "a\tb\rc\td\r", "a\tb\r\nc\td", "a\tb\nc\td\r\n"};
    for (const char* Text : Texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(Text)));
        TGEX G(nullptr);
        ZentTest::WriteFileBytes(File, Text);
        G.LeArquivo(File);
        EXPECT_EQ(Snapshot(G, 3, 3), "a|b||\nc|d||\n|||\n");
    }
}

TEST_F(GEXSheetTest, MissingAndEmptyFilesChangeNothing) {
    Fill({{"x", "y"}});
    const std::string Before = Snapshot(Grid);
    Grid.LeArquivo((ZentTest::TestHome() / "nada.txt").string());
    ZentTest::WriteFileBytes(File, "");
    Grid.LeArquivo(File);
    EXPECT_EQ(Snapshot(Grid), Before);
}

// The resident memory this process reached while Run ran, above what it held before: the
// kernel's high-water mark, reset first (Linux: /proc/self/clear_refs).
long long PeakResidentGrowth(const std::function<void()>& Run) {
    const auto Status = [](const char* Key) {
        std::ifstream In("/proc/self/status");
        for (std::string Line; std::getline(In, Line);)
            if (Line.starts_with(Key))
                return std::stoll(Line.substr(std::strlen(Key))) * 1024;
        return -1LL;
    };
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long Before = Status("VmRSS:");
    if (Status("VmHWM:") > Before + (4 << 20)) // the mark could not be reset: no measure
        return -1;
    Run();
    return Status("VmHWM:") - Before;
}

// A hostile sheet of nothing but separators: whatever its pieces and rows, a read holds about
// the file itself and no cell for an empty piece where the grid holds none. (16 MiB keeps the
// run short under the sanitizers; a list of its pieces alone would be 256 MiB, 16 times it.)
TEST_F(GEXSheetTest, ReadingSeparatorsHoldsAboutTheFileItself) {
    constexpr std::size_t Size = 16u << 20;
    struct Case {
        const char* Why;
        char Fill;
        std::string_view Tail;
    };
    const Case Cases[] = {
        {"one line of TABs", '\t', ""},
        {"one line of TABs, a text at its end", '\t', "fim"},
        {"bare line ends", '\n', "fim"},
        {"lone CRs", '\r', "fim"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        {
            std::ofstream Out(File, std::ios::binary);
            const std::string Block(1u << 20, C.Fill);
            for (std::size_t Written = 0; Written < Size; Written += Block.size())
                Out.write(Block.data(), static_cast<std::streamsize>(Block.size()));
            Out << C.Tail;
        }
        TGEX G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(6);
        G.SetCells(1, 0, "antes");
        G.SetCells(5000, 0, "longe"); // a cell far out in the row: the empty pieces clear it too
        const long long Growth = PeakResidentGrowth([&] { G.LeArquivo(File); });
        ASSERT_GE(Growth, 0) << "the peak of resident memory cannot be measured here";
        EXPECT_LE(Growth, 4 * static_cast<long long>(Size)) << Growth / (1 << 20) << " MiB at the peak";
        if (C.Fill == '\t') {
            EXPECT_EQ(G.Cells(1, 0), "") << "an empty piece is stored";
            EXPECT_EQ(G.Cells(5000, 0), "");
            EXPECT_EQ(G.Cells(static_cast<int>(Size), 0), AnsiString(C.Tail));
        } else {
            EXPECT_EQ(G.Cells(1, 0), "antes") << "row 0 is one empty piece";
            EXPECT_EQ(G.Cells(5000, 0), "longe");
            EXPECT_EQ(G.Cells(0, static_cast<int>(Size)), AnsiString(C.Tail));
        }
        EXPECT_EQ(G.ColCount(), 4);
        EXPECT_EQ(G.RowCount(), 6);
    }
}

TEST_F(GEXSheetTest, CorruptFilesRaiseAndLeaveTheGridAsItWas) {
    Fill({{"x", "y"}, {"z", "w"}});
    const std::string Before = Snapshot(Grid);
    struct Case {
        const char* Why;
        std::function<void()> Make;
        int X, Y;
    };
    const Case Cases[] = {
        {"a NUL byte in the middle", [&] { ZentTest::WriteFileBytes(File, std::string("a\tb\r\nc\0d\r\n", 10)); }, 0, 0},
        {"a NUL byte at the end", [&] { ZentTest::WriteFileBytes(File, std::string("a\tb\r\n\0", 6)); }, 0, 0},
        {"binary bytes", [&] { ZentTest::WriteFileBytes(File, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); }, 0, 0},
        {"larger than any sheet",
         [&] {
             ZentTest::WriteFileBytes(File, "a\r\n");
             fs::resize_file(File, (256u << 20) + 1); // sparse: nothing is written
         },
         0, 0},
        {"a start cell of its own that no row can have", [&] { ZentTest::WriteFileBytes(File, "a\r\n"); }, -1, 0},
        {"rows past the last row number", [&] { ZentTest::WriteFileBytes(File, "a\r\nb\r\n"); }, 0, 2147483646},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        C.Make();
        try {
            Grid.LeArquivoXY(File, C.X, C.Y);
            ADD_FAILURE() << "no EInOutError";
        } catch (const EInOutError& E) {
            // Shown to the user as it is: in Portuguese, naming the file.
            EXPECT_TRUE(E.Message().starts_with("A planilha " + File + " ")) << E.Message();
        }
        EXPECT_EQ(Snapshot(Grid), Before);
    }
}

TEST_F(GEXSheetTest, AFileWrittenReadsBackIntoTheSameCells) {
    Fill({{"Nome", "Descri\xE7\xE3o", "", "\xC1gua"}, {"", "", "", ""}, {"1", "", "3", ""}});
    Grid.GravaArquivo(File, 0, 0, 3, 2, -1, false);
    TGEX Back(nullptr);
    Back.SetColCount(4);
    Back.SetRowCount(6);
    Back.LeArquivo(File);
    EXPECT_EQ(Snapshot(Back), Snapshot(Grid));
}

// String sheets ---------------------------------------------------------------------------

// A row read from a sheet file goes out again as its line while it holds what the line did;
// whatever happened to the grid since (writes, sorts, other reads, cells left from before),
// every save must be the grid's cells joined by TABs, each row ended by CR LF, as if no line
// had been kept.
TEST_F(GEXSheetTest, ASaveAfterAnyChangeWritesTheCellsAsTheyAre) {
    std::mt19937 Sorte(45);
    const auto Texto = [&] {
        static const char* const Partes[] = {"", "a", "bb", "Ação", "12,5", "x y", "0123456789abcdefXYZ", "\t", "z"};
        return std::string(Partes[Sorte() % std::size(Partes)]);
    };
    const auto Esperado = [](const TGEX& G, int Col1, int Col2, int Lin2) {
        std::string S;
        for (int R = 0; R <= Lin2; ++R) {
            for (int C = Col1; C <= Col2; ++C) {
                std::string Cell = G.Cells(C, R);
                std::replace_if(Cell.begin(), Cell.end(), [](char Ch) { return Ch == '\t' || Ch == '\r' || Ch == '\n'; }, ' ');
                S += (C == Col1 ? "" : "\t") + Cell;
            }
            S += "\r\n";
        }
        return S;
    };
    for (int Volta = 0; Volta < 100; ++Volta) {
        SCOPED_TRACE("round " + std::to_string(Volta));
        TGEX G(nullptr);
        G.SetColCount(6);
        G.SetRowCount(12);
        // Cells left from before the read, some past the lines' pieces.
        for (int I = 0; I < 6; ++I)
            G.SetCells(static_cast<int>(Sorte() % 6), static_cast<int>(Sorte() % 12), Texto() == "" ? "antes" : "velho");
        std::string Arquivo;
        const int Linhas = static_cast<int>(Sorte() % 12);
        for (int L = 0; L < Linhas; ++L) {
            // Half the lines as wide as the saves (their rows go out as runs of lines).
            const int Pecas = Sorte() % 2 ? 6 : static_cast<int>(Sorte() % 7); // 0: an empty line
            for (int P = 0; P < Pecas; ++P) {
                std::string T = Texto();
                if (T == "\t")
                    T.clear();
                Arquivo += (P == 0 ? "" : "\t") + T;
            }
            static const char* const Fins[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
            if (L + 1 < Linhas || Sorte() % 2)
                Arquivo += Fins[Sorte() % std::size(Fins)];
        }
        ZentTest::WriteFileBytes(File, Arquivo);
        // Now and then the lines go to rows below the top, as a sheet read under its titles.
        G.LeArquivoXY(File, 0, Sorte() % 4 == 0 ? 1 : 0);
        constexpr int Passos = 14;
        for (int Passo = 0; Passo < Passos; ++Passo) {
            switch (Sorte() % 13) {
            case 0: G.SetCells(static_cast<int>(Sorte() % 7), static_cast<int>(Sorte() % 12), Texto()); break;
            case 1: G.SetCells(0, static_cast<int>(Sorte() % 12), G.Cells(0, static_cast<int>(Sorte() % 12))); break;
            case 2: G.ordena(static_cast<int>(Sorte() % 6)); break;
            case 3: G.Rows(static_cast<int>(Sorte() % 12)).Delete(static_cast<int>(Sorte() % 6)); break;
            case 4: G.Cols(static_cast<int>(Sorte() % 6)).Put(static_cast<int>(Sorte() % 12), Texto()); break;
            case 5:
                ZentTest::WriteFileBytes(File, "p\tq\r\nr\r\n");
                G.LeArquivoXY(File, static_cast<int>(Sorte() % 3), static_cast<int>(Sorte() % 10));
                break;
            case 6: G.multiordena({static_cast<int>(Sorte() % 6), 0}); break;
            case 7: G.inserelinha(static_cast<int>(Sorte() % 13) - 1); break;
            case 8: G.apagalinha(static_cast<int>(Sorte() % 13) - 1); break;
            case 9: G.ordenafloat(static_cast<int>(Sorte() % 6)); break;
            case 10:
                G.multiordena({static_cast<int>(Sorte() % 6)});
                G.ordena(static_cast<int>(Sorte() % 6));
                break;
            default: break; // a save of the grid as read
            }
            // Some changes follow each other without a save between them.
            if (Passo + 1 < Passos && Sorte() % 3 == 0)
                continue;
            const int Col1 = Sorte() % 4 == 0 ? 1 : 0, Col2 = Sorte() % 4 == 0 ? 2 : 5;
            G.GravaArquivo(File, Col1, 0, Col2, 11, -1, false);
            ASSERT_EQ(ZentTest::ReadFileBytes(File), Esperado(G, Col1, Col2, 11)) << "file read:\n" << Arquivo;
        }
    }
}

// A sheet read and then sorted, edited or shifted is written in a few large writes, not a
// write per row or per run of rows still as read, and its rows moved by an insertion or a
// deletion keep their lines of the file.
TEST_F(GEXSheetTest, AChangedSheetIsWrittenInAFewLargeWrites) {
    constexpr int Rows = 3'000;
    std::string Text;
    for (int R = 0; R < Rows; ++R)
        Text += "r" + std::to_string(R) + "\t" + std::to_string(R * 7919 % 101) + "\tx\r\n";
    struct TCaso {
        const char* Nome;
        std::function<void(TGEX&)> Muda;
    };
    const TCaso Casos[] = {
        {"sorted", [](TGEX& G) { G.multiordena({1}); }},
        {"sorted twice", [](TGEX& G) { G.ordena(1); G.multiordena({2, 0}); }},
        {"1 % of the rows edited", [](TGEX& G) { for (int R = 5; R < Rows; R += 100) G.SetCells(2, R, "e"); }},
        {"rows inserted at the top", [](TGEX& G) { for (int I = 0; I < 10; ++I) G.inserelinha(0); }},
        {"rows deleted at the top", [](TGEX& G) { for (int I = 0; I < 10; ++I) G.apagalinha(0); }},
        {"sorted, edited, shifted", [](TGEX& G) {
             G.multiordena({1});
             G.SetCells(0, 77, "novo");
             G.inserelinha(3);
             G.apagalinha(1'000);
         }},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        TGEX G(nullptr);
        G.SetColCount(3);
        G.SetRowCount(Rows);
        ZentTest::WriteFileBytes(File, Text);
        G.LeArquivo(File);
        Caso.Muda(G);
        const std::string Expected = AsSaved(G, 3, Rows);
        EXPECT_LE(WritesOfASave(G, File, 3, Rows), 2) << "a sheet of " << Expected.size() << " bytes";
        EXPECT_EQ(ZentTest::ReadFileBytes(File), Expected);
        int Kept = 0;
        for (int R = 0; R < Rows; ++R)
            Kept += G.RowSource(R).has_value();
        EXPECT_GE(Kept, Rows - 30) << "rows that still hold their lines' cells keep the lines";
    }
}

// After a sort the rows' lines of the file lie in the kept text in row order, each with its
// CR LF: a save of the sorted sheet is the cells joined as ever, written in one straight
// write of that text (the sheet is larger than the save's buffer, which would otherwise take
// the lines in pieces of a buffer's size).
TEST_F(GEXSheetTest, ASortedSheetIsWrittenStraightFromItsLinesInRowOrder) {
    constexpr int Rows = 45'000;
    std::string Text;
    for (int R = 0; R < Rows; ++R)
        Text += "linha" + std::to_string(R) + "\t" + std::to_string(R * 7919 % 1009) + "\tpalavra" +
                std::to_string(R % 13) + "\tum texto de enchimento mais longo\r\n";
    ASSERT_GT(Text.size(), 2U << 20);
    struct TCaso {
        const char* Nome;
        std::function<void(TGEX&)> Ordena;
    };
    const TCaso Casos[] = {
        {"sorted by a column", [](TGEX& G) { G.multiordena({1}); }},
        {"sorted by two columns, then again", [](TGEX& G) { G.multiordena({2, 1}); G.ordena(1); }},
        {"sorted by number", [](TGEX& G) { G.ordenafloat(1); }},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        TGEX G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(Rows);
        ZentTest::WriteFileBytes(File, Text);
        G.LeArquivo(File);
        Caso.Ordena(G);
        const std::string Expected = AsSaved(G, 4, Rows);
        // Compared as a whole: a listing of the differences of megabytes would take gigabytes.
        ASSERT_FALSE(Expected == Text) << "the sort moved rows";
        EXPECT_TRUE(G.RowSourceBytes() == Expected) << "the kept lines in row order";
        const char* Next = G.RowSourceBytes().data();
        for (int R = 0; R < Rows; ++R) {
            const auto Line = G.RowSource(R);
            ASSERT_TRUE(Line) << R;
            ASSERT_EQ(Line->Bytes.data(), Next) << R;
            Next += Line->Bytes.size() + 2;
        }
        EXPECT_EQ(WritesOfASave(G, File, 4, Rows), 1);
        EXPECT_TRUE(ZentTest::ReadFileBytes(File) == Expected);
    }
}

// A sheet whose rows hold their lines in all sorts of ways (lines ended by CR LF, LF or CR,
// a last line without an end, rows edited, rows holding cells left from before the read past
// their lines, rows past the file's lines), sorted and saved: every save is the cells, and a
// row keeps its line after the sort exactly when it did before.
TEST_F(GEXSheetTest, ASortedSheetOfMixedRowsIsWrittenAsItsCells) {
    constexpr int Lines = 40, Rows = 50;
    static const char* const Ends[] = {"\r\n", "\r\n", "\n", "\r\n", "\r"};
    std::string Text;
    std::vector<std::string> LineOf(Rows);
    for (int L = 0; L < Lines; ++L) {
        // Column 0 names the row; column 1 is the sort's key.
        LineOf[L] = "t" + std::to_string(L) + "\t" + std::to_string(L * 37 % 11) + (L % 3 ? "\tx" : "");
        Text += LineOf[L] + (L + 1 < Lines ? Ends[L % 5] : "");
    }
    const auto Save = [&](TGEX& G) {
        const std::string S = AsSaved(G, 4, Rows);
        G.GravaArquivo(File, 0, 0, 3, Rows - 1, -1, false);
        return ZentTest::ReadFileBytes(File) == S;
    };
    TGEX G(nullptr);
    G.SetColCount(4);
    G.SetRowCount(Rows);
    G.SetCells(3, 7, "antes"); // past line 7's cells: no line kept for it
    for (int R = Lines; R < Rows; R += 2) {
        G.SetCells(0, R, "t" + std::to_string(R));
        G.SetCells(1, R, std::to_string(R % 5));
    }
    ZentTest::WriteFileBytes(File, Text);
    G.LeArquivo(File);
    for (const int R : {4, 21, 33})
        G.SetCells(2, R, "editada");
    // Whether each row, by its name, holds its line.
    std::vector<bool> Kept(Rows);
    for (int L = 0; L < Lines; ++L)
        Kept[L] = L != 7 && L != 4 && L != 21 && L != 33;
    ASSERT_TRUE(Save(G));
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE("sort " + std::to_string(Round));
        if (Round == 1)
            G.multiordena({1, 2});
        else
            G.ordena(Round == 0 ? 1 : 0);
        ASSERT_TRUE(Save(G));
        for (int R = 0; R < Rows; ++R) {
            const std::string Name = G.Cells(0, R);
            const int Was = Name.empty() ? -1 : std::stoi(Name.substr(1));
            const auto Line = G.RowSource(R);
            const bool Has = Was >= 0 && Kept[static_cast<std::size_t>(Was)];
            ASSERT_EQ(Line.has_value(), Has) << "row " << R << " " << Name;
            if (Has)
                EXPECT_EQ(Line->Bytes, LineOf[static_cast<std::size_t>(Was)]) << Name;
        }
        ASSERT_TRUE(Save(G));
    }
}

TEST_F(GEXSheetTest, StringSheetsGoBackWithinTheirBounds) {
    Fill({{"a", "b", "c"}, {"d", "_e", "f"}, {"g", "h", "i"}});
    EXPECT_EQ(Grid.plan2string(0, 0, 2, 1), "a\tb\tc\r\nd\t_e\tf");
    TGEX Other(nullptr);
    Other.string2plan(Grid.plan2string(0, 0, 2, 2), 1, 1, 2, 2);
    EXPECT_EQ(Snapshot(Other, 4, 4), "||||\n|a|b||\n|d|_e||\n||||\n")
        << "pieces past column 2 and lines past row 2 are dropped; protected texts are written";
    Other.string2plan("x\ty\r\n", 1, 1, 2, 2);
    EXPECT_EQ(Other.Cells(1, 2), "d") << "a last line end brings no empty line";
    Other.string2plan("1\t2\n3\t4", 0, 0, 0, 0);
    EXPECT_EQ(Snapshot(Other, 2, 2), "1||\n|x|\n") << "the range (0,0)-(0,0) takes only the first cell";
    Other.string2plan("p\rq\r\nr", 3, 0, 3, 5);
    EXPECT_EQ(Other.Cells(3, 0) + Other.Cells(3, 1) + Other.Cells(3, 2), "pqr") << "every line end";
    Other.pointer2plan("s\tt", 0, 3, 5, 3);
    EXPECT_EQ(Other.Cells(1, 3), "t");
    Other.pointer2plan(nullptr, 0, 3, 5, 3);
}

TEST_F(GEXSheetTest, ThePointerSheetCopiesOnlyIntoABufferThatHoldsIt) {
    Fill({{"ab", "c"}});
    char Buffer[8];
    std::memset(Buffer, '#', sizeof Buffer);
    EXPECT_FALSE(Grid.plan2pointer(0, 0, 1, 0, Buffer, 4));
    EXPECT_EQ(Buffer[0], '#') << "nothing copied";
    ASSERT_TRUE(Grid.plan2pointer(0, 0, 1, 0, Buffer, 5));
    EXPECT_STREQ(Buffer, "ab\tc");
    EXPECT_EQ(Buffer[5], '#');
}

TEST_F(GEXSheetTest, TheLevelPasteStopsAtAnotherLevel) {
    Grid.RowLevels = std::make_unique<TIMem32>();
    Grid.RowLevels->TamElemento = 2;
    Grid.RowLevels->DefineTotal(6);
    for (int R = 0; R < 6; ++R)
        static_cast<std::uint8_t*>(Grid.RowLevels->PonteiroDe(R))[1] = R < 3 ? 1 : 2;
    Grid.colarplanilha2("a\nb\nc\nd", 0, 1, 3, 5, 0, 0);
    EXPECT_EQ(Grid.Cells(0, 1) + Grid.Cells(0, 2) + "|" + Grid.Cells(0, 3), "ab|");
}

TEST_F(GEXSheetTest, ThePasteReadsAtMost32000CharactersAndHandles10001Cells) {
    TGEX G(nullptr);
    G.SetColCount(2);
    G.SetRowCount(10'200);
    std::string Lines;
    for (int R = 0; R < 10'100; ++R)
        Lines += "x\r\n"; // 30,300 characters, within the text the paste reads
    Clipboard()->SetAsText(Lines);
    G.colarplanilha(0, 0, 1, G.RowCount() - 1);
    EXPECT_EQ(G.Cells(0, 10'000), "x") << "the 10,001st cell";
    EXPECT_EQ(G.Cells(0, 10'001), "") << "no more";

    Clipboard()->SetAsText(std::string(32'005, 'a'));
    G.colarplanilha(1, 0, 1, 0);
    EXPECT_EQ(G.Cells(1, 0).size(), 32'000u);

    // Eight lines of 4,000 characters and their line ends: the text read ends 3,986
    // characters into the eighth line (7 x 4,002 + 3,986 = 32,000).
    std::string Rows;
    for (int R = 0; R < 8; ++R)
        Rows += std::string(4'000, static_cast<char>('a' + R)) + "\r\n";
    Clipboard()->SetAsText(Rows);
    G.colarplanilha(1, 1, 1, 9);
    EXPECT_TRUE(G.Cells(1, 7) == std::string(4'000, 'g'));
    EXPECT_TRUE(G.Cells(1, 8) == std::string(3'986, 'h')) << G.Cells(1, 8).size();
    EXPECT_EQ(G.Cells(1, 9), "");
}

TEST_F(GEXSheetTest, CountingLinesAndCells) {
    struct Case {
        const char* Text;
        int Lines, Cells;
    };
    const Case Cases[] = {
        {"", 0, 0},
        {"a", 1, 1},
        {"a\r\nb\r\n", 3, 1},
        {"a\tb\r\nc\td\te", 2, 2},
        {"\t\t", 1, 3},
        {"a\tb\nc\td\te\n", 3, 2},
        {"a\rb\tc", 2, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(C.Text)));
        EXPECT_EQ(Grid.stringlinhas(C.Text), C.Lines);
        EXPECT_EQ(Grid.stringcolunas(C.Text), C.Cells);
    }
    Clipboard()->SetAsText("a\tb\tc\nd");
    EXPECT_EQ(Grid.numerodecolunasdoclipboard(), 3);
    Clipboard()->SetAsText("");
    EXPECT_EQ(Grid.numerodecolunasdoclipboard(), 0);
}

} // namespace
