// aleph's text routines, word taking, accent folding, boxes and start-up state.
#include "foundation/aleph.h"

#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture that calls IniciaAleph before each test, so every test starts from the unit's start-up
// state even when an earlier test changed globals such as FimDoTexto or MesPrimeiro.
class AlephTest : public testing::Test {
protected:
    void SetUp() override { IniciaAleph(); }
};

// Converts a UTF-8 literal to a Windows-1252 AnsiString, so accented literals compare byte for
// byte with what the routines return.
AnsiString A(const char* Utf8) {
    return Cp1252::FromUtf8(Utf8);
}

TEST_F(AlephTest, Trimming) {
    struct Case {
        const char* Text;
        const char* Apara;
        const char* AparaVazio;
        bool Vazio;
    };
    // Columns are the input, the expected Apara result, the expected AparaVazio result and Vazio.
    // For empty or blank-only text, Apara gives a single blank and AparaVazio gives an empty
    // string. Once any non-blank is present, the two agree.
    const Case Cases[] = {
        {"", " ", "", true},
        {"   ", " ", "", true},
        {" a b ", "a b", "a b", false},
        {"\tx\t", "\tx\t", "\tx\t", false}, // tabs are not blanks
        {"x", "x", "x", false},
    };
    for (const auto& C : Cases) {
        // The brackets make the empty and blank-only rows tell apart in failure output.
        SCOPED_TRACE(std::string("[") + C.Text + "]");
        EXPECT_EQ(Apara(C.Text), C.Apara);
        EXPECT_EQ(AparaVazio(C.Text), C.AparaVazio);
        EXPECT_EQ(Vazio(C.Text), C.Vazio);
        // NaoVazio is checked as the exact negation of Vazio on every row.
        EXPECT_EQ(NaoVazio(C.Text), !C.Vazio);
    }
    // MaiusculoAparado trims first, then raises the letters with the Windows-1252 mapping, so the
    // accented lower-case letters get their single-byte capitals.
    EXPECT_EQ(MaiusculoAparado(A("  ação ÿ ")), A("AÇÃO Ÿ")) << "Windows-1252 upper case";
    EXPECT_EQ(MaiusculoAparado(A("straße µ")), A("STRAßE µ")) << "ß and µ have no capital";
}

TEST_F(AlephTest, Alignment) {
    struct Case {
        const char* Text;
        int N;
        const char* Left;
        const char* Right;
        const char* Why;
    };
    // AlinhaEsquerda keeps the first N characters or pads with blanks on the right. AlinhaDireita
    // keeps the last N or pads on the left. A width of zero or below gives an empty string rather
    // than an error. Example: "12345" at width 3 gives "123" and "345".
    const Case Cases[] = {
        {"12345", 3, "123", "345", "longer texts are cut"},
        {"7", 3, "7  ", "  7", "padding with blanks"},
        {"ab", 0, "", "", "no width"},
        {"ab", -4, "", "", "negative width"},
        {"", 2, "  ", "  ", "empty text"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(AlinhaEsquerda(C.Text, C.N), C.Left);
        EXPECT_EQ(AlinhaDireita(C.Text, C.N), C.Right);
    }
    // A field wider than the 80-blank filler still comes back as wide as asked.
    EXPECT_EQ(AlinhaEsquerda("ab", 200), "ab" + std::string(198, ' '));
    // The mirror case: 198 blanks, then "ab", 200 characters in all.
    EXPECT_EQ(AlinhaDireita("ab", 200), std::string(198, ' ') + "ab");
}

TEST_F(AlephTest, Pieces) {
    // Direita returns the last N characters. An N past the length gives the whole text, and an N
    // of zero or below gives an empty string.
    EXPECT_EQ(Direita("abcdef", 2), "ef");
    EXPECT_EQ(Direita("ab", 5), "ab");
    EXPECT_EQ(Direita("ab", 0), "");
    EXPECT_EQ(Direita("ab", -1), "");
    // CopiaFaixa takes 1-based inclusive bounds: positions 2 to 4 of "abcdef" are "bcd". A start
    // after the end gives an empty string, and an end past the length is clipped to "ef".
    EXPECT_EQ(CopiaFaixa("abcdef", 2, 4), "bcd");
    EXPECT_EQ(CopiaFaixa("abcdef", 4, 3), "");
    EXPECT_EQ(CopiaFaixa("abcdef", 5, 99), "ef");
    // PosicaoCR gives the 1-based position of the carriage return, or 0 when there is none. A bare
    // line feed does not count.
    EXPECT_EQ(PosicaoCR("ab\r\ncd"), 3);
    EXPECT_EQ(PosicaoCR("ab\ncd"), 0);
    EXPECT_EQ(RepeteCaractere('x', 3), "xxx");
    EXPECT_EQ(RepeteCaractere('x', 0), "");
    // Only the four letters S, s, Y and y read as yes; every other character tried reads as no.
    for (const char C : std::string("SsYy"))
        EXPECT_TRUE(EhSim(C)) << C;
    for (const char C : std::string("NnXx1 "))
        EXPECT_FALSE(EhSim(C)) << C;
}

// One PegaPalavra result: the word taken and the FimDoTexto value right after taking it.
struct Taken {
    std::string Word;
    bool End;
};

// Calls PegaPalavra repeatedly on the same Text, which each call shortens by the word taken. It
// stops once FimDoTexto is set or after Limit calls, so a text that never ends cannot hang the
// test.
std::vector<Taken> TakeAll(AnsiString Text, int Limit = 10) {
    std::vector<Taken> Out;
    for (int I = 0; I < Limit; ++I) {
        // Word is primed with "stale", so a call that leaves Word untouched instead of writing an
        // empty word shows up as a mismatch.
        AnsiString Word = "stale";
        PegaPalavra(Text, Word);
        Out.push_back({Word, FimDoTexto});
        // PegaPalavra also stores the word in UltimaPalavra, and each call checks that the two
        // agree.
        EXPECT_EQ(UltimaPalavra, Word);
        if (FimDoTexto)
            break;
    }
    return Out;
}

TEST_F(AlephTest, PegaPalavra) {
    struct Case {
        const char* Text;
        std::vector<Taken> Words;
        const char* Why;
    };
    // Each row lists the words in order, with FimDoTexto set only on the last. For "\"um
    // dois\",tres", the quotes keep the blank inside "um dois". The comma that follows then yields
    // an empty word, and "tres" ends the text.
    const Case Cases[] = {
        {"\"um dois\",tres", {{"um dois", false}, {"", false}, {"tres", true}},
         "quoted words, then the comma stands first"},
        {"a,b c", {{"a", false}, {"b", false}, {"c", true}}, "comma and blank separate"},
        {"", {{"", true}}, "nothing to take"},
        {"    ", {{"", true}}, "blanks only"},
        {"  solo  ", {{"solo", true}}, "one word, trimmed"},
        {"\"aberto", {{"aberto", true}}, "no closing quote: the rest is the word"},
        {"\"\"x", {{"", false}, {"x", true}}, "a closing quote right away: empty word"},
        {"\"fim\"   ", {{"fim", true}}, "nothing but blanks after the quotes"},
        {"ab\"cd\" e", {{"ab", false}, {"cd", false}, {"e", true}},
         "a quote inside a word ends it"},
        {"a \"b\"", {{"a", false}, {"b", true}}, "a quote after a separator"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        const auto Got = TakeAll(C.Text);
        // The size is asserted first, so the loop below never indexes past either vector.
        ASSERT_EQ(Got.size(), C.Words.size());
        for (std::size_t I = 0; I < Got.size(); ++I) {
            EXPECT_EQ(Got[I].Word, C.Words[I].Word) << "word " << I;
            EXPECT_EQ(Got[I].End, C.Words[I].End) << "word " << I;
        }
    }
}

TEST_F(AlephTest, TiraAcentosTable) {
    // Both strings hold every byte value 0 to 255 in order, including the null byte. One
    // comparison therefore checks the whole mapping, and any byte not listed in Folds must come
    // back unchanged.
    std::string All(256, '\0'), Expected(256, '\0');
    for (int I = 0; I < 256; ++I)
        All[I] = Expected[I] = static_cast<char>(I);
    const std::pair<std::vector<int>, char> Folds[] = {
        {{0xC0, 0xC1, 0xC3}, 'A'}, {{0xC7}, 'C'},
        {{0xC8, 0xC9, 0xCA}, 'E'}, {{0xCC, 0xCD}, 'I'},
        {{0xCE, 0xEC, 0xED}, 'i'}, {{0xD2, 0xD3, 0xD4, 0xD5}, 'O'},
        {{0xD9, 0xDA}, 'U'},       {{0xE0, 0xE1, 0xE2, 0xE3}, 'a'},
        {{0xE7}, 'c'},             {{0xE8, 0xE9, 0xEA}, 'e'},
        {{0xF2, 0xF3, 0xF4, 0xF5}, 'o'}, {{0xF9, 0xFA, 0xFB}, 'u'},
    };
    for (const auto& [Codes, Letter] : Folds)
        for (const int Code : Codes)
            Expected[Code] = Letter;
    // A single call over all 256 bytes checks every fold and every identity at once.
    EXPECT_EQ(TiraAcentos(All), Expected);
    EXPECT_EQ(TiraAcentos(""), "");
    // TiraAcentosEspacos also turns each blank into an underscore, without trimming or collapsing,
    // so two blanks become "__".
    EXPECT_EQ(TiraAcentosEspacos(A("São Paulo")), "Sao_Paulo");
    EXPECT_EQ(TiraAcentosEspacos(A("  ")), "__");
}

TEST_F(AlephTest, StartUpState) {
    EXPECT_EQ(Brancos80, std::string(80, ' '));
    EXPECT_EQ(Brancos255, std::string(255, ' '));
    EXPECT_EQ(Linhas80, std::string(80, '\xC4')) << "OEM box line, byte 196";
    EXPECT_EQ(Sublinhados80, std::string(80, '_'));
    EXPECT_EQ(Tracos80, std::string(80, '-'));
    EXPECT_EQ(Pontos80, std::string(80, '.'));
    EXPECT_TRUE(JanelaDeSeculo);
    EXPECT_FALSE(MesPrimeiro);
    // VersaoWindows must equal the four bytes read lowest first. The top byte is widened to uint32
    // before the shift by 24, so the result does not overflow int.
    EXPECT_EQ(VersaoWindowsBytes[0] | VersaoWindowsBytes[1] << 8 | VersaoWindowsBytes[2] << 16 |
                  static_cast<std::uint32_t>(VersaoWindowsBytes[3]) << 24,
              VersaoWindows);
    EXPECT_EQ(AspasPalavra, '"');
    // The switches are changed and IniciaAleph is called again, which shows that it resets state
    // every time, not only on the first call.
    MesPrimeiro = true;
    FimDoTexto = true;
    IniciaAleph();
    EXPECT_FALSE(MesPrimeiro) << "the reset puts the switches back";
    EXPECT_FALSE(FimDoTexto);
}

TEST_F(AlephTest, Folders) {
    // The test's own home: ZENT_HOME, ZENT_WINDIR and TMPDIR point into it.
    const std::string Home = ZentTest::TestHome().string();
    // The program and Windows folders come from the test home and end with a slash.
    EXPECT_EQ(PastaPrograma, Home + "/app/");
    EXPECT_EQ(PastaDoWindows, Home + "/windows/");
    EXPECT_EQ(PastaWindows(), PastaDoWindows);
    EXPECT_TRUE(DirectoryExists(PastaDoWindows)) << "the Windows folder always exists";
    // This is an assertion so that back() is never called on an empty string.
    ASSERT_FALSE(PastaTemporaria().empty());
    EXPECT_EQ(PastaTemporaria().back(), '/');
}

// Installs a message-box handler that records each request and returns Answer, so Aviso and
// Confirma run without a real dialog. TearDown puts the handler that was replaced back for later
// tests.
class BoxTest : public AlephTest {
protected:
    void SetUp() override {
        AlephTest::SetUp();
        // SetMessageBoxHandler returns the handler it replaces, which is kept in Previous.
        Previous = SetMessageBoxHandler([this](const TMessageBoxRequest& R) {
            Asked.push_back(R);
            return Answer;
        });
    }
    void TearDown() override { SetMessageBoxHandler(Previous); }

    TMessageBoxHandler Previous;
    std::vector<TMessageBoxRequest> Asked;
    // Tests set Answer before a call to choose the reply the box gives.
    int Answer = IDOK;
};

TEST_F(BoxTest, AvisoIsAWarningWithOk) {
    const AnsiString Long(1000, 'x'); // longer than the original's 255-byte buffer
    Aviso(Long);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, Long) << "shown whole";
    EXPECT_EQ(Asked[0].Caption, "AVISO");
    EXPECT_EQ(Asked[0].Flags, static_cast<std::uint32_t>(MB_OK | MB_ICONWARNING));
}

TEST_F(BoxTest, ConfirmaIsTrueOnlyForYes) {
    // Only IDYES gives true; IDNO and IDCANCEL both give false.
    const std::pair<int, bool> Answers[] = {{IDYES, true}, {IDNO, false}, {IDCANCEL, false}};
    for (const auto& [Given, Expected] : Answers) {
        Answer = Given;
        EXPECT_EQ(Confirma(A("Apagar o arquivo?")), Expected) << Given;
    }
    ASSERT_EQ(Asked.size(), 3u);
    // The three requests are made alike, so only the first is inspected.
    EXPECT_EQ(Asked[0].Caption, A("CONFIRMAÇÃO"));
    EXPECT_EQ(Asked[0].Text, A("Apagar o arquivo?"));
    EXPECT_EQ(Asked[0].Flags, static_cast<std::uint32_t>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(BoxTest, FallsBackToThePlainDialogs) {
    int Calls = 0;
    // This handler throws on the first call of each pair. Aviso and Confirma must catch that and
    // retry with a plain dialog, which makes two requests per call. For Aviso, the retry is marked
    // Plain.
    SetMessageBoxHandler([&](const TMessageBoxRequest& R) {
        Asked.push_back(R);
        if (++Calls == 1)
            throw Exception("no window to own the box");
        return IDYES;
    });
    Aviso("x");
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_TRUE(Asked[1].Plain) << "ShowMessage";
    EXPECT_EQ(Asked[1].Text, "x");
    // Calls is reset so that Confirma's first try throws again. Its retry keeps the yes/no flags,
    // and the IDYES it gets gives true.
    Calls = 0;
    EXPECT_TRUE(Confirma("y"));
    ASSERT_EQ(Asked.size(), 4u);
    EXPECT_EQ(Asked[3].Flags, static_cast<std::uint32_t>(MB_YESNO | MB_ICONQUESTION));
    // This handler always throws. Confirma then reads the missing answer as false.
    SetMessageBoxHandler([](const TMessageBoxRequest&) -> int { throw Exception("no"); });
    EXPECT_FALSE(Confirma("z")) << "no answer at all is No";
    Aviso("z"); // and never raises
}

TEST_F(AlephTest, OverlongTexts) {
    const std::string Long(100000, 'a');
    // 100000 characters pass through each routine whole, so no fixed-size buffer limits them.
    EXPECT_EQ(Apara(" " + Long + " "), Long);
    EXPECT_EQ(AlinhaEsquerda(Long, 5), "aaaaa");
    // A width of 100001 pads exactly one blank on the left.
    EXPECT_EQ(AlinhaDireita(Long, 100001), " " + Long);
    EXPECT_EQ(TiraAcentosEspacos(Long), Long);
    AnsiString Text = Long + ",b";
    AnsiString Word;
    PegaPalavra(Text, Word);
    EXPECT_EQ(Word, Long);
    // PegaPalavra removes the word and its comma from Text, leaving "b".
    EXPECT_EQ(Text, "b");
}

} // namespace
