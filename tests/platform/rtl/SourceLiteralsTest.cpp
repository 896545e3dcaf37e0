// The suite's texts are Windows-1252 bytes, and sources are UTF-8: a narrow string literal that
// holds a non-ASCII character reaches those texts right only through the `_a` literal, which
// turns it into Windows-1252 at compile time. A plain "espaço" shows as "espaÃ§o". This test
// reads every source of the programs and their libraries as it stands and names each narrow
// literal with non-ASCII bytes that lacks the conversion. The terminal client (apps/opcclient)
// is left out: it writes UTF-8 to a terminal, not to the suite's texts. Tests are left out
// too: their literals also speak to the file system, to peers and to the terminal in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Finding {
    int Line;
    std::string What; // "literal: <text>" or what stopped the reading
    bool operator==(const Finding&) const = default;
};

void PrintTo(const Finding& F, std::ostream* Out) { *Out << F.Line << ": " << F.What; }

bool IsIdentifierChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || static_cast<unsigned char>(C) >= 0x80;
}

bool HasNonAscii(std::string_view Text) {
    return std::any_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; });
}

// Reads C and C++ source: comments, numbers (with digit separators), identifiers, character
// and string literals (with their encoding prefixes, raw forms and suffixes). Adjacent string
// literals are one literal, as the compiler joins them, and a suffix on any piece applies to
// all of them.
class LiteralScanner {
public:
    explicit LiteralScanner(std::string_view Source) : S(Source) {}

    std::vector<Finding> Scan() {
        while (I < S.size()) {
            const char C = S[I];
            if (C == '\n') {
                ++Line; // blanks, line ends and comments join adjacent literals
                ++I;
            } else if (S.substr(I, 2) == "//") {
                while (I < S.size() && S[I] != '\n')
                    ++I;
            } else if (S.substr(I, 2) == "/*") {
                if (!SkipBlockComment())
                    return Stop("comment not closed");
            } else if (C == '"' || C == '\'') {
                if (!Literal(I, false))
                    return Stop("literal not closed");
            } else if (std::isdigit(static_cast<unsigned char>(C))) {
                Number();
            } else if (IsIdentifierChar(C)) {
                if (!Identifier())
                    return Stop("literal not closed");
            } else if (std::isspace(static_cast<unsigned char>(C))) {
                ++I;
            } else {
                EndGroup();
                ++I;
            }
        }
        EndGroup();
        return Found;
    }

private:
    std::vector<Finding> Stop(const std::string& Why) {
        EndGroup();
        Found.push_back({Line, Why});
        return Found;
    }

    bool SkipBlockComment() {
        const std::size_t End = S.find("*/", I + 2);
        if (End == std::string_view::npos)
            return false;
        Line += static_cast<int>(std::count(S.begin() + I, S.begin() + End, '\n'));
        I = End + 2;
        return true;
    }

    void Number() {
        EndGroup();
        // A pp-number: digits, letters, dots, exponent signs and digit separators (1'000).
        while (I < S.size()) {
            const char C = S[I];
            if (IsIdentifierChar(C) || C == '.')
                ++I;
            else if ((C == '+' || C == '-') && std::string_view("eEpP").find(S[I - 1]) != std::string_view::npos)
                ++I;
            else if (C == '\'' && I + 1 < S.size() && IsIdentifierChar(S[I + 1]))
                ++I;
            else
                break;
        }
    }

    bool Identifier() {
        const std::size_t Start = I;
        while (I < S.size() && IsIdentifierChar(S[I]))
            ++I;
        const std::string_view Name = S.substr(Start, I - Start);
        const bool Quote = I < S.size() && (S[I] == '"' || S[I] == '\'');
        static constexpr std::string_view Prefixes[] = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
        if (Quote && std::find(std::begin(Prefixes), std::end(Prefixes), Name) != std::end(Prefixes))
            return Literal(Start, Name != "R");
        EndGroup();
        return true;
    }

    // The literal whose prefix (if any) starts at Start and whose quote is at I.
    bool Literal(std::size_t Start, bool Wide) {
        const int First = Line;
        const bool Raw = I > Start && S[I - 1] == 'R';
        const char Quote = S[I];
        if (Raw) {
            const std::size_t Open = S.find('(', I);
            if (Open == std::string_view::npos)
                return false;
            const std::string Close = ")" + std::string(S.substr(I + 1, Open - I - 1)) + "\"";
            const std::size_t End = S.find(Close, Open);
            if (End == std::string_view::npos)
                return false;
            Line += static_cast<int>(std::count(S.begin() + I, S.begin() + End, '\n'));
            I = End + Close.size();
        } else {
            ++I;
            while (I < S.size() && S[I] != Quote) {
                if (S[I] == '\n')
                    return false;
                I += S[I] == '\\' ? 2 : 1;
            }
            if (I >= S.size())
                return false;
            ++I;
        }
        const std::string_view Text = S.substr(Start, I - Start);
        std::string_view Suffix;
        const std::size_t SuffixStart = I;
        while (I < S.size() && IsIdentifierChar(S[I]))
            ++I;
        Suffix = S.substr(SuffixStart, I - SuffixStart);
        if (Quote == '\'') {
            EndGroup();
            if (!Wide && HasNonAscii(Text))
                Found.push_back({First, "literal: " + std::string(Text)});
            return true;
        }
        if (!InGroup) {
            InGroup = true;
            GroupLine = First;
            GroupText.clear();
            GroupNonAscii = GroupConverted = GroupWide = false;
        }
        GroupText += std::string(Text);
        GroupNonAscii = GroupNonAscii || HasNonAscii(Text);
        GroupConverted = GroupConverted || Suffix == "_a";
        GroupWide = GroupWide || Wide;
        return true;
    }

    void EndGroup() {
        if (InGroup && GroupNonAscii && !GroupConverted && !GroupWide)
            Found.push_back({GroupLine, "literal: " + GroupText});
        InGroup = false;
    }

    std::string_view S;
    std::size_t I = 0;
    int Line = 1;
    std::vector<Finding> Found;
    bool InGroup = false;
    int GroupLine = 0;
    std::string GroupText;
    bool GroupNonAscii = false, GroupConverted = false, GroupWide = false;
};

std::vector<Finding> Scan(std::string_view Source) { return LiteralScanner(Source).Scan(); }

TEST(SourceLiteralsTest, TheScannerFindsPlainNonAsciiLiteralsAndOnlyThose) {
    struct Row {
        const char* Why;
        const char* Source;
        std::vector<Finding> Expected;
    };
    const Row Rows[] = {
        {"a plain literal", "f(\"espaço\");", {{1, "literal: \"espaço\""}}},
        {"converted", "f(\"espaço\"_a);", {}},
        {"ASCII needs nothing", "f(\"espaco\", \"\\xE7\");", {}},
        {"joined pieces, the last converted", "f(\"não \"\n  \"cabe\"_a);", {}},
        {"joined pieces, none converted", "f(\"a\"\n  \"é\");", {{1, "literal: \"a\"\"é\""}}},
        {"two arguments, one converted", "f(\"sim\"_a, \"não\");", {{1, "literal: \"não\""}}},
        {"in comments", "// \"espaço\"\n/* \"ação\"\n */ int x;", {}},
        {"counted lines after a block comment", "/*\n\n*/ f(\"é\");", {{3, "literal: \"é\""}}},
        {"a raw literal", "f(R\"x(ação \" )\" )x\");", {{1, "literal: R\"x(ação \" )\" )x\""}}},
        {"wide and UTF-8 literals", "f(u8\"ç\", u\"ç\", U\"ç\", L\"ç\", u'ç');", {}},
        {"a narrow character", "char c = 'ç';", {{1, "literal: 'ç'"}}},
        {"an escaped quote", "f(\"a\\\"é\");", {{1, "literal: \"a\\\"é\""}}},
        {"digit separators", "int n = 1'000'000; f(\"é\");", {{1, "literal: \"é\""}}},
        {"an identifier ending in a prefix letter", "f(valU\"é\"_a);", {}},
        {"an unclosed literal", "f(\"é);\nint x;", {{1, "literal not closed"}}},
        {"an unclosed comment", "int x; /* \"é\"", {{1, "comment not closed"}}},
        {"an unclosed raw literal", "f(R\"x(é)y\");", {{1, "literal not closed"}}},
        {"an empty file", "", {}},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(Scan(R.Source), R.Expected);
    }
}

bool IsSource(const fs::path& P) {
    static constexpr std::string_view Kinds[] = {".cpp", ".h", ".c", ".cc", ".hpp"};
    const std::string E = P.extension().string();
    return std::find(std::begin(Kinds), std::end(Kinds), E) != std::end(Kinds);
}

TEST(SourceLiteralsTest, NoPlainNonAsciiLiteralReachesTheSuitesTexts) {
    const fs::path Root(ZENT_SOURCE_DIR);
    const char* Trees[] = {"platform", "foundation", "data", "editor2d", "editor3d", "opcserver",
                           "maintenance", "apps", "bench"};
    const fs::path Terminal = Root / "apps" / "opcclient";
    int Files = 0;
    std::ostringstream Report;
    for (const char* Tree : Trees) {
        ASSERT_TRUE(fs::is_directory(Root / Tree)) << (Root / Tree);
        for (const auto& Entry : fs::recursive_directory_iterator(Root / Tree)) {
            const fs::path& P = Entry.path();
            if (!Entry.is_regular_file() || !IsSource(P))
                continue;
            const std::string Text = P.string();
            if (Text.compare(0, Terminal.string().size() + 1, Terminal.string() + "/") == 0)
                continue;
            std::ifstream In(P, std::ios::binary);
            const std::string Source((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            ++Files;
            for (const Finding& F : Scan(Source))
                Report << fs::relative(P, Root).string() << ":" << F.Line << ": " << F.What << "\n";
        }
    }
    EXPECT_GT(Files, 200) << "the tree was read";
    EXPECT_EQ(Report.str(), "");
}

} // namespace
