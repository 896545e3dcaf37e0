// The 23 script callbacks: exported by name, called from a loaded extension, and each one's
// contract with its edges (capacities, slots, the stream, hooks).
#include "editor2d/exports/stscript.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A script string with canary bytes after its capacity, to show nothing writes past it.
class Str {
public:
    // The buffer holds a 2-byte capacity, a 2-byte length, the characters and then 8 canary bytes.
    // Every byte starts as 0xCC, so the room between the text and the capacity holds 0xCC, not
    // zeros. A capacity below the text's length is raised to it: Str("", 4) is 16 bytes with
    // capacity 4 and length 0, while Str("abc") gets capacity 3.
    explicit Str(std::string_view Text, std::uint16_t Capacidade = 0)
        : FBytes(4 + std::max<std::size_t>(Capacidade, Text.size()) + 8, 0xCC) {
        const std::uint16_t Cap = std::max<std::uint16_t>(Capacidade, Text.size());
        const std::uint16_t Len = static_cast<std::uint16_t>(Text.size());
        std::memcpy(FBytes.data(), &Cap, 2);
        std::memcpy(FBytes.data() + 2, &Len, 2);
        std::memcpy(FBytes.data() + 4, Text.data(), Text.size());
    }
    // Overloading address-of lets a test pass &Str wherever a TScriptString pointer is taken; the
    // pointer is the start of the header.
    TScriptString* operator&() { return reinterpret_cast<TScriptString*>(FBytes.data()); }
    std::uint16_t Len() const {
        std::uint16_t L;
        std::memcpy(&L, FBytes.data() + 2, 2);
        return L;
    }
    // Reads the length from the header, so it shows what the callee set and never depends on a
    // terminating zero.
    std::string Text() const { return std::string(Chars(), Len()); }
    const char* Chars() const { return reinterpret_cast<const char*>(FBytes.data() + 4); }
    // Only the 8 bytes past the capacity are checked; bytes within the capacity may be written
    // freely.
    bool CanariesIntact() const {
        for (std::size_t I = FBytes.size() - 8; I < FBytes.size(); ++I)
            if (FBytes[I] != 0xCC)
                return false;
        return true;
    }

private:
    std::vector<std::uint8_t> FBytes;
};

// The hooks, breakpoints, running script and step flag are set through ScriptHost. Resetting it
// before and after each test keeps one test from seeing another's settings.
class ScriptExportsTest : public ::testing::Test {
protected:
    void SetUp() override { ScriptHost::Reset(); }
    void TearDown() override { ScriptHost::Reset(); }
};

constexpr const char* Names[23] = {
    "zentFREELIBRARY",
    "zentGETPROCADDRESS",
    "zentLOADLIBRARY",
    "zentscriptprocLEGLOBAL259",
    "zentscriptprocLEGLOBAL8",
    "zentscriptZENTDEBUG",
    "zentIntDbl",
    "zentDblInt",
    "zentscriptprocGRAVAGLOBAL259",
    "zentscriptprocGRAVAGLOBAL8",
    "zentscriptprocZENTWATCHESTRINGOK",
    "zentscriptprocZENTWATCHESOK",
    "zentscriptprocINICIAGRAVAGLOBAL",
    "zentscriptDBLCOMP3",
    "zentscriptDBLCOMP2",
    "zentPoeString",
    "zentAcrescentaString",
    "zentFtStrNormal",
    "zentPoeParametro",
    "zentscriptprocDBLCOMP",
    "zentStrFt",
    "zentFtStr",
    "zentscriptGeral",
};

TEST_F(ScriptExportsTest, TheProgramExportsAllTwentyThreeByName) {
    // dlopen with a null name returns the main program's handle, so dlsym finds a name only if the
    // program exports it dynamically.
    void* Self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(Self, nullptr);
    for (const char* Name : Names) {
        SCOPED_TRACE(Name);
        EXPECT_NE(dlsym(Self, Name), nullptr);
    }
    dlclose(Self);
}

TEST_F(ScriptExportsTest, ALoadedExtensionCallsEveryOne) {
    // ZENT_SCRIPT_PLUGIN is the extension's path given by the build. RunScriptChecks answers 0
    // when every call behaved; otherwise the assertion prints the text it left in Log.
    void* Plugin = dlopen(ZENT_SCRIPT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Plugin, nullptr) << dlerror();
    using TRun = int (*)(char*, int);
    const auto Run = reinterpret_cast<TRun>(dlsym(Plugin, "RunScriptChecks"));
    ASSERT_NE(Run, nullptr);
    char Log[256] = {};
    EXPECT_EQ(Run(Log, sizeof Log), 0) << Log;
    dlclose(Plugin);
}

TEST_F(ScriptExportsTest, CopiesRespectTheDestinationsCapacity) {
    // Dest has capacity 4, so copying ten characters keeps "0123". Appending to the full string
    // adds nothing, and both appends return the resulting length.
    Str Dest("", 4), Source("0123456789");
    zentPoeString(&Dest, &Source);
    EXPECT_EQ(Dest.Text(), "0123");
    EXPECT_TRUE(Dest.CanariesIntact());
    EXPECT_EQ(zentAcrescentaString(&Dest, &Source), 4) << "full: nothing appended";
    EXPECT_TRUE(Dest.CanariesIntact());

    Str Room("ab", 6), More("cdefgh");
    EXPECT_EQ(zentAcrescentaString(&Room, &More), 6);
    EXPECT_EQ(Room.Text(), "abcdef");
    EXPECT_TRUE(Room.CanariesIntact());

    // The number's text is cut at capacity 3. With capacity 23, the 17 characters of 1/3 leave
    // room, so a zero is written at index 17.
    Str Tiny("", 3);
    zentFtStr(&Tiny, -1234.5);
    EXPECT_EQ(Tiny.Text(), "-12") << "the number's text is cut to the capacity";
    EXPECT_TRUE(Tiny.CanariesIntact());
    Str Wide("", 23);
    zentFtStr(&Wide, 1.0 / 3);
    EXPECT_EQ(Wide.Text(), "0.333333333333333");
    EXPECT_EQ(Wide.Chars()[17], '\0') << "a zero follows when there is room";
    zentFtStr(&Wide, std::nan(""));
    EXPECT_EQ(Wide.Text(), "NAN");

    // zentFtStrNormal writes a length-prefixed string: byte 0 is the count, 3 for "100", followed
    // by the characters and a zero.
    std::array<std::uint8_t, 32> Normal{};
    zentFtStrNormal(Normal.data(), 100);
    EXPECT_EQ(Normal[0], 3);
    EXPECT_EQ(std::memcmp(Normal.data() + 1, "100\0", 4), 0);
}

TEST_F(ScriptExportsTest, ParameterSlots) {
    // Slots are 287 bytes, slot n starting (n - 1) × 287 bytes after the pointer given, with a
    // length byte and then the characters. For 300 characters the length byte is 300 mod 256 = 44,
    // and only 44 characters are copied, to offsets 288 through 331.
    std::vector<std::uint8_t> Block(3 * 287 + 8, 0xEE);
    Str Long(std::string(300, 'x'));
    EXPECT_EQ(zentPoeParametro(2, Block.data(), Long.Chars()), 44) << "300's low byte";
    EXPECT_EQ(Block[287], 44);
    EXPECT_EQ(Block[288 + 43], 'x');
    EXPECT_EQ(Block[288 + 44], 0xEE) << "only the length byte's count is copied";
    EXPECT_EQ(Block[286], 0xEE) << "slot 1 untouched";
    // With the pointer moved 287 bytes in, slot 0 would start at Block[0] and slot -5 further
    // before it. Both calls return 0, and Block[0] keeps its 0xEE.
    EXPECT_EQ(zentPoeParametro(0, Block.data() + 287, Long.Chars()), 0);
    EXPECT_EQ(zentPoeParametro(-5, Block.data() + 287, Long.Chars()), 0);
    EXPECT_EQ(Block[0], 0xEE) << "slots below 1 would write before the block";
}

TEST_F(ScriptExportsTest, NumberComparisons) {
    const double NaN = std::nan("");
    const struct {
        double A, B, Op;
        bool Expected;
        const char* Why;
    } Cases[] = {
        {2, 2, 0, true, "="},      {3, 2, 1, true, ">"},      {2, 3, 2, true, "<"},
        {2, 2, 3, true, ">="},     {2, 2, 4, true, "<="},     {2, 2, 5, false, "<> equal"},
        {2, 3, 7, false, "unknown operator"},                  {NaN, NaN, 5, false, "NaN <>"},
        {NaN, 1, 2, false, "NaN <"}, {1, NaN, 3, false, "NaN >="},
    };
    // The operator is passed as a number: 0 is =, 1 >, 2 <, 3 >=, 4 <= and 5 <>, and any other
    // answers false. NaN makes every comparison false, <> included.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(zentscriptprocDBLCOMP(C.A, C.B, C.Op), C.Expected ? 1 : 0);
        EXPECT_EQ(zentscriptDBLCOMP2(C.A, C.B, C.Op), C.Expected ? 1.0 : 0.0);
    }
    // zentDblInt rounds halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2). NaN and
    // values outside int32, such as 1e12, give INT32_MIN.
    EXPECT_EQ(zentDblInt(2.5), 2);
    EXPECT_EQ(zentDblInt(3.5), 4);
    EXPECT_EQ(zentDblInt(-2.5), -2);
    EXPECT_EQ(zentDblInt(NaN), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(zentDblInt(1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(zentIntDbl(std::numeric_limits<std::int32_t>::min()), -2147483648.0);
}

TEST_F(ScriptExportsTest, TextComparisonsStayInsideTheStrings) {
    Str A("abc", 10), B("abc", 40), C("abd"), Shorter("ab");
    // Strings are compared by their lengths, not their capacities. Operator 1 means greater and 2
    // means less, and "ab" sorts before "abc" as a proper prefix. Operator 3 gives 0 for these two
    // equal strings.
    EXPECT_EQ(zentscriptDBLCOMP3(&A, &B, 0), 1) << "capacities may differ";
    EXPECT_EQ(zentscriptDBLCOMP3(&A, &Shorter, 0), 0);
    EXPECT_EQ(zentscriptDBLCOMP3(&C, &A, 1), 1);
    EXPECT_EQ(zentscriptDBLCOMP3(&A, &C, 2), 1);
    EXPECT_EQ(zentscriptDBLCOMP3(&A, &Shorter, 1), 1) << "a proper prefix sorts first";
    EXPECT_EQ(zentscriptDBLCOMP3(&A, &B, 1), 0);
    EXPECT_EQ(zentscriptDBLCOMP3(&A, &B, 3), 0);
    // Without a zero after the characters the comparison still ends with the string: the
    // canaries after these are not zeros, and ASan watches the reads.
    Str NoZero("zz"), Other("zz", 2);
    EXPECT_EQ(zentscriptDBLCOMP3(&NoZero, &Other, 1), 0);
}

TEST_F(ScriptExportsTest, TheGlobalsStreamAlternatesPasses) {
    std::array<std::uint8_t, 8> A{1, 2, 3, 4, 5, 6, 7, 8}, C{9, 9, 9, 9, 8, 8, 8, 8};
    std::array<std::uint8_t, 259> B{};
    B.fill(0x42);
    // INICIAGRAVAGLOBAL starts a write pass. The writes append 8, 259 and 8 bytes, 275 in all, and
    // the first read after them starts at the beginning, taking back the same sizes in the same
    // order.
    zentscriptprocINICIAGRAVAGLOBAL();
    zentscriptprocGRAVAGLOBAL8(A.data());
    zentscriptprocGRAVAGLOBAL259(B.data());
    zentscriptprocGRAVAGLOBAL8(C.data());
    std::array<std::uint8_t, 8> A2{}, C2{};
    std::array<std::uint8_t, 259> B2{};
    zentscriptprocLEGLOBAL8(A2.data());
    zentscriptprocLEGLOBAL259(B2.data());
    zentscriptprocLEGLOBAL8(C2.data());
    EXPECT_EQ(A2, A);
    EXPECT_EQ(B2, B);
    EXPECT_EQ(C2, C);
    // A write after reads starts again at the beginning, and the stream never shrinks.
    zentscriptprocGRAVAGLOBAL8(C.data());
    zentscriptprocLEGLOBAL8(A2.data());
    zentscriptprocLEGLOBAL259(B2.data());
    EXPECT_EQ(A2, C);
    EXPECT_EQ(B2, B);
    // Past what was ever written the area reads as zeros.
    std::array<std::uint8_t, 259> Past;
    Past.fill(0x77);
    // Reading now stands at 267, so this 259-byte read takes bytes 267 to 274, which is C from the
    // first pass, and zeros for the other 251.
    zentscriptprocLEGLOBAL259(Past.data());
    EXPECT_EQ(Past[0], 9) << "the stream's last 8 bytes: C";
    EXPECT_EQ(Past[7], 8);
    EXPECT_EQ(Past[8], 0);
    EXPECT_EQ(Past[258], 0);
    // Both calls must return when given a null area.
    zentscriptprocGRAVAGLOBAL8(nullptr);
    zentscriptprocLEGLOBAL8(nullptr);
}

TEST_F(ScriptExportsTest, ReadingAStreamNeverWrittenGivesZeros) {
    std::array<std::uint8_t, 8> Area;
    Area.fill(0x55);
    zentscriptprocLEGLOBAL8(Area.data());
    EXPECT_EQ(Area, (std::array<std::uint8_t, 8>{}));
}

TEST_F(ScriptExportsTest, DebugStepsAndBreakpoints) {
    // Without a debug hook the call answers 1 at once.
    EXPECT_EQ(zentscriptZENTDEBUG(5), 1) << "no hook: always 1";
    int Calls = 0;
    bool Stop = true;
    ScriptHost::SetRunningScript("tanque");
    ScriptHost::SetDebugHook([&](const AnsiString& Script, const AnsiString& Vazio, int Linha,
                                 bool& Continua, bool& Segundo) {
        ++Calls;
        EXPECT_EQ(Script, "tanque");
        EXPECT_TRUE(Vazio.empty());
        EXPECT_FALSE(Segundo);
        EXPECT_GT(Linha, 0);
        if (Stop)
            Continua = false;
    });
    EXPECT_EQ(zentscriptZENTDEBUG(1.4), 0) << "the step flag is on at start";
    EXPECT_FALSE(ScriptHost::StepFlag());
    EXPECT_EQ(zentscriptZENTDEBUG(2), 1) << "no step, no breakpoint: no call";
    EXPECT_EQ(Calls, 1);
    ScriptHost::AddBreakpoint("tanque", 7);
    Stop = false;
    // At the breakpoint the hook leaves Continua as it received it, so the call answers 1, and the
    // step flag reads on afterwards.
    EXPECT_EQ(zentscriptZENTDEBUG(6.6), 1) << "line 6.6 rounds to the breakpoint 7";
    EXPECT_EQ(Calls, 2);
    EXPECT_TRUE(ScriptHost::StepFlag());
}

TEST_F(ScriptExportsTest, WatchHooks) {
    AnsiString Seen;
    ScriptHost::SetStringWatchHook(
        [&](const AnsiString& Nome, const AnsiString& Valor) { Seen = Nome + "=" + Valor; });
    ScriptHost::SetWatchHook([&](const AnsiString& Nome, std::int32_t A, std::int32_t B) {
        Seen += ";" + Nome + std::to_string(A + B);
        // The exception must not leave zentscriptprocZENTWATCHESOK. Seen shows that both hooks ran
        // and that the int hook got 3 + 4 = 7.
        throw std::runtime_error("a hook's error stays in the host");
    });
    Str Nome("nivel"), Valor("12");
    zentscriptprocZENTWATCHESTRINGOK(&Nome, &Valor);
    zentscriptprocZENTWATCHESOK(&Nome, 3, 4);
    EXPECT_EQ(Seen, "nivel=12;nivel7");
}

TEST_F(ScriptExportsTest, TheGeneralCall) {
    struct Case {
        int PBack, QBack;
        bool Throws;
        const char* Why;
    };
    // The hook gets P and Q as int32 references, R rounded from the caller's double (2.4 gives 2),
    // N as passed and a pointer to the 8-byte value. What it writes to P, Q and Texto goes back to
    // the caller's doubles and result.
    ScriptHost::SetGeneralHook([](const AnsiString& Comando, std::int32_t& P, std::uint8_t&,
                                  bool& Flag, std::int32_t N, const void* Valor8,
                                  AnsiString& Texto, std::int32_t R, std::int32_t& Q) {
        EXPECT_FALSE(Flag);
        EXPECT_EQ(N, 5);
        EXPECT_NE(Valor8, nullptr);
        EXPECT_EQ(R, 2) << "r rounded";
        Texto = "resposta longa";
        if (Comando == "BYTES") {
            P = 1;
            Q = 0;
        } else if (Comando == "TEXTO") {
            P = 1;
            Q = 3;
        } else {
            P = 1;
            Q = 4;
            throw std::runtime_error("swallowed");
        }
    });
    const double Value = 6.25;
    {
        Str Cmd("BYTES"), Arg("x", 20);
        double P = 0.4, Q = 2.6, R = 2.4;
        double Result = 0;
        // P 0.4 and Q 2.6 are overwritten by the hook's 1 and 0. With that pair the result area is
        // taken as a double and receives the value's 8 bytes, 6.25.
        zentscriptGeral(&Cmd, &P, &Q, &R, &Arg, &Value, 5, &Result);
        EXPECT_EQ(P, 1);
        EXPECT_EQ(Q, 0);
        EXPECT_EQ(Result, 6.25) << "P 1, Q 0: the 8 bytes of the value";
    }
    {
        // With Q 3 the result is a script string, and the 14-character answer is cut to capacity
        // 8.
        Str Cmd("TEXTO"), Arg("x", 20), Result("", 8);
        double P = 0, Q = 0, R = 2;
        zentscriptGeral(&Cmd, &P, &Q, &R, &Arg, &Value, 5, &Result);
        EXPECT_EQ(Q, 3);
        EXPECT_EQ(Result.Text(), "resposta") << "clamped to the capacity";
        EXPECT_TRUE(Result.CanariesIntact());
    }
    {
        // The hook throws after setting P, Q and Texto. The call swallows the exception and still
        // writes back Q 4 and the whole text, followed by a zero, since capacity 30 leaves room.
        Str Cmd("ERRO"), Arg("x", 20), Result("", 30);
        double P = 0, Q = 0, R = 2;
        zentscriptGeral(&Cmd, &P, &Q, &R, &Arg, &Value, 5, &Result);
        EXPECT_EQ(Q, 4) << "the values set before the error still come back";
        EXPECT_EQ(Result.Text(), "resposta longa");
        EXPECT_EQ(Result.Chars()[14], '\0');
    }
}

TEST_F(ScriptExportsTest, TextToNumberReadsTheSuitesForms) {
    const struct {
        AnsiString Text;
        double Expected;
        const char* Why;
    } Cases[] = {
        {"3.5", 3.5, "point"},
        {"3,5", 3.5, "comma"},
        {"-10", -10, "sign"},
        {"10°30'"_a, 10.5, "degrees and minutes"},
        {"abc", 0, "not a number"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        Str S(C.Text);
        EXPECT_EQ(zentStrFt(&S), C.Expected);
    }
    Str NaN("NAN");
    EXPECT_TRUE(std::isnan(zentStrFt(&NaN)));
}

} // namespace
