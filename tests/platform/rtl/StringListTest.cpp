// String lists: the class library's quoting rules of CommaText and DelimitedText, sorted lists
// and their duplicates, name=value lines, and lines kept as Windows-1252 bytes in files.
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<AnsiString>;

// Items copies a list's lines in index order into a vector, so whole lists can be compared in one
// expectation.
Lines Items(const TStrings& List) {
    Lines Out;
    for (int I = 0; I < List.Count(); ++I)
        Out.push_back(List[I]);
    return Out;
}

// ListOf builds an unsorted TStringList by calling Add for each value in the given order.
TStringList ListOf(const Lines& Values) {
    TStringList List;
    for (const auto& V : Values)
        List.Add(V);
    return List;
}

// Each case checks the list's CommaText, then parses that text into a fresh list and checks that
// the same lines come back.
TEST(StringListTest, CommaTextQuotesWhatWouldNotReadBack) {
    struct Case {
        Lines Values;
        AnsiString Text;
        const char* Why;
    };
    // For example, {"a b","c"} becomes "\"a b\",c" because an unquoted blank would split the item
    // on reading. A lone empty line needs "\"\"", since an empty text reads back as no lines.
    const Case Cases[] = {
        {{"a", "b"}, "a,b", "plain words"},
        {{"a b", "c"}, "\"a b\",c", "a blank is quoted"},
        {{"x,y"}, "\"x,y\"", "a comma is quoted"},
        {{"diz \"oi\""}, "\"diz \"\"oi\"\"\"", "quotes are doubled inside quotes"},
        {{"a", "", "b"}, "a,,b", "an empty line among others is left empty"},
        {{""}, "\"\"", "a single empty line gives two quotes"},
        {{}, "", "no lines"},
        {{"tab\tx"}, "\"tab\tx\"", "a control character is quoted"},
        {{"ação"_a}, "ação"_a, "accented letters need no quotes"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        const TStringList List = ListOf(C.Values);
        EXPECT_EQ(List.CommaText(), C.Text);
        TStringList Back;
        Back.SetCommaText(C.Text);
        EXPECT_EQ(Items(Back), C.Values) << "reads back";
    }
}

TEST(StringListTest, AnyListReadsBackFromItsCommaText) {
    // Seeded, so a failure repeats: lines of any bytes, quotes, commas, blanks and NULs among
    // them, including empty lines anywhere.
    std::mt19937 Gen(20261216);
    // The length 13 is passed explicitly so the embedded NUL is kept. Building the string from the
    // pointer alone would stop at the NUL.
    const std::string Alphabet = std::string("ab ,\"\t\0;'\xE7\xFF=", 13);
    for (int Round = 0; Round < 500; ++Round) {
        // Each round makes up to 5 lines of up to 4 characters each.
        Lines Values(Gen() % 6);
        for (auto& V : Values)
            for (unsigned N = Gen() % 5; N > 0; --N)
                V += Alphabet[Gen() % Alphabet.size()];
        TStringList Back;
        Back.SetCommaText(ListOf(Values).CommaText());
        // ASSERT stops at the first round that fails, and the message names that round.
        ASSERT_EQ(Items(Back), Values) << "round " << Round;
    }
}

TEST(StringListTest, SetCommaTextSplitsAtCommasAndBlanks) {
    struct Case {
        AnsiString Text;
        Lines Values;
        const char* Why;
    };
    // For example, in "a b,c" the blank outside quotes ends "a" just as the comma ends "b", giving
    // three items.
    const Case Cases[] = {
        {"a b,c", {"a", "b", "c"}, "a blank outside quotes separates too"},
        {"  a ,  b  ", {"a", "b"}, "blanks around items go"},
        {"a,", {"a", ""}, "a last comma gives a last empty item"},
        {"a,,b", {"a", "", "b"}, "two commas hold an empty item"},
        {"\"a b\"c,d", {"a b", "c", "d"}, "text after a closing quote starts the next item"},
        {"\"sem fim", {"sem fim"}, "an unclosed quote runs to the end"},
        {"\"\"\"\"", {"\""}, "a doubled quote inside quotes"},
        {"", {}, "nothing"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TStringList List;
        // "old" is added first to show that SetCommaText replaces the lines rather than appending
        // to them.
        List.Add("old");
        List.SetCommaText(C.Text);
        EXPECT_EQ(Items(List), C.Values);
    }
}

// Delimiter and QuoteChar affect only DelimitedText. CommaText still uses the comma and the double
// quote, and the semicolon and apostrophe need no quoting there.
TEST(StringListTest, DelimitedTextUsesTheListsOwnCharacters) {
    TStringList List;
    List.Delimiter = ';';
    List.QuoteChar = '\'';
    List.SetDelimitedText("um;'dois;tres';'it''s'");
    EXPECT_EQ(Items(List), (Lines{"um", "dois;tres", "it's"}));
    EXPECT_EQ(List.DelimitedText(), "um;'dois;tres';'it''s'");
    EXPECT_EQ(List.CommaText(), "um,dois;tres,it's") << "CommaText keeps its own characters";
}

TEST(StringListTest, TextJoinsWithCrLfAndSplitsAtAnyLineEnd) {
    TStringList List;
    // CR LF, a lone LF and a lone CR each end a line.
    List.SetText("a\r\nb\nc\rd");
    EXPECT_EQ(Items(List), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(List.Text(), "a\r\nb\r\nc\r\nd\r\n");
    // "a\r\n\r\n" holds two line ends, which give "a" and one empty line, with no third line after
    // the last break.
    List.SetText("a\r\n\r\n");
    EXPECT_EQ(Items(List), (Lines{"a", ""})) << "a last line break makes no empty line";
    List.SetText(std::string("x\0y\r\nz", 6));
    EXPECT_EQ(Items(List), (Lines{std::string("x\0y", 3), "z"})) << "a NUL is an ordinary byte";
}

// In a sorted list that ignores case, "PERA" matches "pera". Under either duplicates mode, Add
// returns the index of the line already there.
TEST(StringListTest, SortedListsAndTheirDuplicates) {
    struct Case {
        TDuplicates Duplicates;
        int ExpectedCount;
        const char* Why;
    };
    const Case Cases[] = {
        {dupIgnore, 3, "the second copy is dropped"},
        {dupAccept, 4, "the second copy is kept"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TStringList List;
        List.Duplicates = C.Duplicates;
        List.SetSorted(true);
        List.Add("pera");
        List.Add("Maçã"_a);
        List.Add("abacate");
        const int Index = List.Add("PERA");
        EXPECT_EQ(List.Count(), C.ExpectedCount);
        EXPECT_EQ(Index, 2) << "case is ignored: the index of the line already there";
        EXPECT_EQ(List[0], "abacate");
        EXPECT_EQ(List[1], "Maçã"_a);
    }
    // With dupError, a duplicate that differs only in case raises. A sorted list also refuses
    // positional Insert and SetStrings.
    TStringList Strict;
    Strict.Duplicates = dupError;
    Strict.SetSorted(true);
    Strict.Add("a");
    EXPECT_THROW(Strict.Add("A"), EStringListError);
    EXPECT_THROW(Strict.Insert(0, "b"), EStringListError) << "no Insert on a sorted list";
    EXPECT_THROW(Strict.SetStrings(0, "b"), EStringListError);
    Strict.SetCaseSensitive(true);
    EXPECT_NO_THROW(Strict.Add("A")) << "case-sensitive lists tell A from a";

    TStringList Plain = ListOf({"b", "a", "b"});
    // Assignment copies Plain's lines and its unsorted state, so Strict stops being sorted.
    Strict = Plain;
    EXPECT_EQ(Items(Strict), (Lines{"b", "a", "b"})) << "assigning copies the other list as it stands";
    EXPECT_FALSE(Strict.Sorted());
}

TEST(StringListTest, SortingUsesTheFixedCollationAndKeepsObjects) {
    TObject Mark;
    TStringList List;
    List.Add("f");
    List.AddObject("é"_a, &Mark);
    List.Add("e");
    List.Add("E");
    // Sorting carries each object with its line, so `Mark` moves with "é" from index 1 to 2.
    List.SetSorted(true);
    EXPECT_EQ(Items(List), (Lines{"e", "E", "é"_a, "f"})) << "accents beside their letter; equal lines keep their order";
    EXPECT_EQ(List.Objects(2), &Mark);
    int Index = -1;
    EXPECT_TRUE(List.Find("É"_a, Index));
    EXPECT_EQ(Index, 2);
    // A failed Find still sets Index to where the line would be inserted.
    EXPECT_FALSE(List.Find("ee", Index));
    EXPECT_EQ(Index, 3) << "where it would go: base letters first, so after \"é\"";
    // IndexOf ignores case here, so "F" finds "f" at 3.
    EXPECT_EQ(List.IndexOf("F"), 3);
    EXPECT_EQ(List.IndexOfObject(&Mark), 2);
}

TEST(StringListTest, NameValueLines) {
    TStringList List;
    // The middle line has no '=', and the last line has two.
    List.SetText("Cor=azul\r\nsem igual\r\nTamanho=10=cm\r\n");
    EXPECT_EQ(List.Values("COR"), "azul") << "names are found without regard to case";
    EXPECT_EQ(List.Values("tamanho"), "10=cm") << "the first = separates";
    EXPECT_EQ(List.Values("sem igual"), "") << "a line without = has no name";
    EXPECT_EQ(List.Names(1), "");
    EXPECT_EQ(List.Names(2), "Tamanho");
    EXPECT_EQ(List.ValueFromIndex(0), "azul");
    // SetValues rewrites the line whose name matches ignoring case, writing the name as given:
    // "Cor=azul" becomes "cor=verde".
    List.SetValues("cor", "verde");
    EXPECT_EQ(List[0], "cor=verde");
    // A name not yet present is appended, at index 3 after the three lines.
    List.SetValues("Novo", "1");
    EXPECT_EQ(List[3], "Novo=1");
    List.SetValues("Tamanho", "");
    EXPECT_EQ(List.IndexOfName("tamanho"), -1) << "an empty value removes the line";
    EXPECT_EQ(List.Count(), 3);
}

// OnChanging and OnChange fire once for a bulk operation like SetText rather than once per line.
// Add and Delete then fire once each, bringing Changes to 3.
TEST(StringListTest, ChangesNotifyOncePerOperation) {
    TStringList List;
    int Changes = 0, Changings = 0;
    List.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &List);
        ++Changes;
    };
    List.OnChanging = [&](TObject*) { ++Changings; };
    List.SetText("a\r\nb\r\nc");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Changings, 1);
    List.Add("d");
    List.Delete(0);
    EXPECT_EQ(Changes, 3);
    List.Duplicates = dupError;
    List.SetSorted(true);
    Changes = 0;
    // On a sorted list with dupError, the second "x" raises part-way through the text. The update
    // count still returns to 0 and OnChange fires once.
    EXPECT_THROW(List.SetCommaText("x,x"), EStringListError);
    EXPECT_EQ(List.UpdateCount(), 0) << "a raise half-way still ends the update";
    EXPECT_EQ(Changes, 1);
}

TEST(StringListTest, IndexesOutOfRangeRaise) {
    TStringList List = ListOf({"a"});
    try {
        List.Get(5);
        FAIL();
    } catch (const EStringListError& E) {
        // The message carries the bad index.
        EXPECT_EQ(E.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(List.Delete(-1), EStringListError);
    // Index 2 lies beyond a one-line list, whereas index 1 equals Count and appends.
    EXPECT_THROW(List.Insert(2, "x"), EStringListError);
    EXPECT_NO_THROW(List.Insert(1, "x")) << "inserting at the end is fine";
    // Move takes "x" from index 1 and places it at 0, shifting "a" down.
    List.Move(1, 0);
    EXPECT_EQ(Items(List), (Lines{"x", "a"}));
    List.Exchange(0, 1);
    EXPECT_EQ(Items(List), (Lines{"a", "x"}));
}

TEST(StringListTest, FilesHoldWindows1252BytesWithCrLf) {
    const fs::path File = ZentTest::TestHome() / "lista.txt";
    TStringList List = ListOf({"ação"_a, "fim"});
    List.SaveToFile(File.string());
    std::ifstream In(File, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    // Each line ends with CR LF, and each accented letter takes a single byte.
    EXPECT_EQ(Bytes, "a\xE7\xE3o\r\nfim\r\n");
    TStringList Back;
    Back.LoadFromFile(File.string());
    EXPECT_TRUE(Back.Equals(List));
    EXPECT_THROW(Back.LoadFromFile((ZentTest::TestHome() / "nada.txt").string()), EFOpenError);
    EXPECT_EQ(Back.Count(), 2) << "a failed load keeps the lines";
    TStringList Assigned;
    Assigned.Assign(Back);
    EXPECT_EQ(Items(Assigned), Items(Back));
}

} // namespace
