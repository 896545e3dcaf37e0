// Windows-1252 case tables and the fixed collation.
#include "platform/rtl/TextCompare.h"

#include <array>
#include <cstdint>

namespace {

using Byte = std::uint8_t;

// Starts from the identity, then moves a..z and 0xE0..0xFE down by 32 (0xE9 becomes 0xC9),
// skipping the division sign. It finally maps the four lower-case letters whose capitals sit
// outside that pairing.
constexpr std::array<Byte, 256> MakeUpperTable() {
    std::array<Byte, 256> T{};
    for (int I = 0; I < 256; ++I)
        T[I] = static_cast<Byte>(I);
    for (int I = 'a'; I <= 'z'; ++I)
        T[I] = static_cast<Byte>(I - 32);
    for (int I = 0xE0; I <= 0xFE; ++I)
        if (I != 0xF7) // division sign
            T[I] = static_cast<Byte>(I - 32);
    T[0x9A] = 0x8A; // š
    T[0x9C] = 0x8C; // œ
    T[0x9E] = 0x8E; // ž
    T[0xFF] = 0x9F; // ÿ
    return T;
}

// Inverts every entry the upper table changed, so Upper[0xE9] = 0xC9 gives Lower[0xC9] = 0xE9. No
// two bytes share an upper-case image, so no entry is written twice.
constexpr std::array<Byte, 256> MakeLowerTable(const std::array<Byte, 256>& Upper) {
    std::array<Byte, 256> T{};
    for (int I = 0; I < 256; ++I)
        T[I] = static_cast<Byte>(I);
    for (int I = 0; I < 256; ++I)
        if (Upper[I] != I)
            T[Upper[I]] = static_cast<Byte>(I);
    return T;
}

constexpr auto UpperTable = MakeUpperTable();
constexpr auto LowerTable = MakeLowerTable(UpperTable);

// Accent marks, in the order they break ties between equal base letters.
enum Mark : Byte {
    // mkNone is 0, so at the secondary level a plain letter sorts before any accented form of it:
    // e, then é (acute, 1), then è (grave, 2).
    mkNone, mkAcute, mkGrave, mkCircumflex, mkTilde, mkDiaeresis, mkRing, mkCedilla,
    mkCaron, mkStroke, mkLigature, mkHook, mkOrdinal, mkSuperscript
};

// Primary weights by class: controls, then blanks and symbols, then digits, then letters.
constexpr std::uint16_t ControlBase = 0x0001;
// Each class plus its largest offset stays below the next base: controls end below 0x100, symbols
// reach at most 0x1FF, digits take 0x300..0x309 and letters start at 0x400.
constexpr std::uint16_t SymbolBase = 0x0100;
constexpr std::uint16_t DigitBase = 0x0300;
constexpr std::uint16_t LetterBase = 0x0400;

struct Weight {
    // A zero second primary means the byte is a single element, which is the test CollationCursor
    // makes.
    std::uint16_t Primary[2]; // a second weight for ligatures that sort as two letters
    Byte Secondary;
    Byte Tertiary;            // 1 for upper case
};

constexpr std::uint16_t Letter(char Lower) {
    return static_cast<std::uint16_t>(LetterBase + (Lower - 'a'));
}

constexpr std::array<Weight, 256> MakeWeights() {
    std::array<Weight, 256> W{};
    for (int I = 0; I < 256; ++I) {
        // Control bytes get ControlBase plus their own value and every other byte gets SymbolBase
        // plus its value, so unlisted bytes keep byte order among themselves. The loops below
        // overwrite digits and letters.
        const bool Control = I < 0x20 || I == 0x7F || I == 0x81 || I == 0x8D || I == 0x8F ||
                             I == 0x90 || I == 0x9D;
        W[I] = {{static_cast<std::uint16_t>((Control ? ControlBase : SymbolBase) + I), 0},
                mkNone, 0};
    }
    for (int I = '0'; I <= '9'; ++I)
        W[I] = {{static_cast<std::uint16_t>(DigitBase + I - '0'), 0}, mkNone, 0};
    // Superscript digits share their digit's primary (superscript two ties with '2' at 0x302) and
    // differ only at the secondary level.
    W[0xB9] = {{DigitBase + 1, 0}, mkSuperscript, 0};
    W[0xB2] = {{DigitBase + 2, 0}, mkSuperscript, 0};
    W[0xB3] = {{DigitBase + 3, 0}, mkSuperscript, 0};
    // Each ASCII letter pair shares primary and secondary. Tertiary 0 for lower and 1 for upper
    // puts "a" before "A" when case counts.
    for (int I = 'a'; I <= 'z'; ++I) {
        W[I] = {{Letter(static_cast<char>(I)), 0}, mkNone, 0};
        W[I - 32] = {{Letter(static_cast<char>(I)), 0}, mkNone, 1};
    }
    // Accented letters of the lower half of Latin-1, in pairs: upper case at I, lower at I+32.
    struct Accented {
        Byte Upper;
        char Base;
        Mark Accent;
    };
    constexpr Accented Letters[] = {
        {0xC0, 'a', mkGrave},      {0xC1, 'a', mkAcute},     {0xC2, 'a', mkCircumflex},
        {0xC3, 'a', mkTilde},      {0xC4, 'a', mkDiaeresis}, {0xC5, 'a', mkRing},
        {0xC7, 'c', mkCedilla},    {0xC8, 'e', mkGrave},     {0xC9, 'e', mkAcute},
        {0xCA, 'e', mkCircumflex}, {0xCB, 'e', mkDiaeresis}, {0xCC, 'i', mkGrave},
        {0xCD, 'i', mkAcute},      {0xCE, 'i', mkCircumflex}, {0xCF, 'i', mkDiaeresis},
        {0xD0, 'd', mkStroke},     {0xD1, 'n', mkTilde},     {0xD2, 'o', mkGrave},
        {0xD3, 'o', mkAcute},      {0xD4, 'o', mkCircumflex}, {0xD5, 'o', mkTilde},
        {0xD6, 'o', mkDiaeresis},  {0xD8, 'o', mkStroke},    {0xD9, 'u', mkGrave},
        {0xDA, 'u', mkAcute},      {0xDB, 'u', mkCircumflex}, {0xDC, 'u', mkDiaeresis},
        {0xDD, 'y', mkAcute},
    };
    // Each entry fills both cases: 0xC9 gets e with acute and tertiary 1, and 0xE9 gets the same
    // with tertiary 0.
    for (const auto& L : Letters) {
        W[L.Upper] = {{Letter(L.Base), 0}, L.Accent, 1};
        W[L.Upper + 32] = {{Letter(L.Base), 0}, L.Accent, 0};
    }
    constexpr std::uint16_t Thorn = LetterBase + 26;
    constexpr std::uint16_t Mu = LetterBase + 27;
    W[0xDE] = {{Thorn, 0}, mkNone, 1};
    W[0xFE] = {{Thorn, 0}, mkNone, 0};
    W[0xB5] = {{Mu, 0}, mkNone, 0};
    // Ligatures carry two primaries, so æ ties with "ae" at the primary level and is told apart
    // only by mkLigature at the secondary level.
    W[0xC6] = {{Letter('a'), Letter('e')}, mkLigature, 1}; // Æ
    W[0xE6] = {{Letter('a'), Letter('e')}, mkLigature, 0}; // æ
    W[0x8C] = {{Letter('o'), Letter('e')}, mkLigature, 1}; // Œ
    W[0x9C] = {{Letter('o'), Letter('e')}, mkLigature, 0}; // œ
    W[0xDF] = {{Letter('s'), Letter('s')}, mkLigature, 0}; // ß
    W[0x8A] = {{Letter('s'), 0}, mkCaron, 1};              // Š
    W[0x9A] = {{Letter('s'), 0}, mkCaron, 0};              // š
    W[0x8E] = {{Letter('z'), 0}, mkCaron, 1};              // Ž
    W[0x9E] = {{Letter('z'), 0}, mkCaron, 0};              // ž
    W[0x9F] = {{Letter('y'), 0}, mkDiaeresis, 1};          // Ÿ
    W[0xFF] = {{Letter('y'), 0}, mkDiaeresis, 0};          // ÿ
    W[0x83] = {{Letter('f'), 0}, mkHook, 0};               // ƒ
    W[0xAA] = {{Letter('a'), 0}, mkOrdinal, 0};            // ª
    W[0xBA] = {{Letter('o'), 0}, mkOrdinal, 0};            // º
    return W;
}

constexpr auto Weights = MakeWeights();

// Walks a text as a sequence of collation elements (a ligature gives two).
class CollationCursor {
public:
    explicit CollationCursor(std::string_view Text) : FText(Text) {}

    // A ligature comes back in two calls. The first call gives Primary[0] and sets FPending, and
    // the next rereads the same byte at FPos - 1 for Primary[1] with the same secondary and
    // tertiary. For "æb" the calls give 0x400, 0x404, then 0x401.
    bool Next(std::uint16_t& Primary, Byte& Secondary, Byte& Tertiary) {
        if (FPending) {
            const Weight& W = Weights[static_cast<Byte>(FText[FPos - 1])];
            Primary = W.Primary[1];
            Secondary = W.Secondary;
            Tertiary = W.Tertiary;
            FPending = false;
            return true;
        }
        if (FPos >= FText.size())
            return false;
        const Weight& W = Weights[static_cast<Byte>(FText[FPos++])];
        Primary = W.Primary[0];
        Secondary = W.Secondary;
        Tertiary = W.Tertiary;
        FPending = W.Primary[1] != 0;
        return true;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
    bool FPending = false;
};

enum class Level { Primary, Secondary, Tertiary };

// Steps both texts one element at a time, comparing only the chosen level. The text that runs out
// first sorts first, so "ab" < "abc" at every level.
int CompareAtLevel(std::string_view S1, std::string_view S2, Level L) {
    CollationCursor C1(S1), C2(S2);
    for (;;) {
        std::uint16_t P1 = 0, P2 = 0;
        Byte Sec1 = 0, Sec2 = 0, T1 = 0, T2 = 0;
        const bool More1 = C1.Next(P1, Sec1, T1);
        const bool More2 = C2.Next(P2, Sec2, T2);
        if (!More1 || !More2)
            return More1 ? 1 : More2 ? -1 : 0;
        const int A = L == Level::Primary ? P1 : L == Level::Secondary ? Sec1 : T1;
        const int B = L == Level::Primary ? P2 : L == Level::Secondary ? Sec2 : T2;
        if (A != B)
            return A < B ? -1 : 1;
    }
}

// Each level scans both whole texts before the next level is tried, so a later base letter
// outranks an earlier accent: "éa" against "eb" gives -1 from a < b at the primary level. Case
// (tertiary) is consulted only when IgnoreCase is false.
int Collate(std::string_view S1, std::string_view S2, bool IgnoreCase) {
    if (const int R = CompareAtLevel(S1, S2, Level::Primary))
        return R;
    if (const int R = CompareAtLevel(S1, S2, Level::Secondary))
        return R;
    return IgnoreCase ? 0 : CompareAtLevel(S1, S2, Level::Tertiary);
}

template <typename Map>
AnsiString MapBytes(std::string_view S, Map M) {
    AnsiString Out(S);
    for (char& C : Out)
        C = M(C);
    return Out;
}

} // namespace

char UpCase(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C;
}

// Has internal linkage; it is the ASCII counterpart of UpCase and serves LowerCase.
static char LoCase(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C;
}

char AnsiUpperChar(char C) {
    return static_cast<char>(UpperTable[static_cast<Byte>(C)]);
}

char AnsiLowerChar(char C) {
    return static_cast<char>(LowerTable[static_cast<Byte>(C)]);
}

AnsiString UpperCase(std::string_view S) {
    return MapBytes(S, UpCase);
}

AnsiString LowerCase(std::string_view S) {
    return MapBytes(S, LoCase);
}

AnsiString AnsiUpperCase(std::string_view S) {
    return MapBytes(S, AnsiUpperChar);
}

AnsiString AnsiLowerCase(std::string_view S) {
    return MapBytes(S, AnsiLowerChar);
}

int CompareStr(std::string_view S1, std::string_view S2) {
    const int R = S1.compare(S2);
    return R < 0 ? -1 : R > 0 ? 1 : 0;
}

int CompareText(std::string_view S1, std::string_view S2) {
    const std::size_t N = std::min(S1.size(), S2.size());
    for (std::size_t I = 0; I < N; ++I) {
        // Bytes are compared unsigned, so anything at 0x80 or above sorts after ASCII. "abc"
        // against "ABD" folds to C against D and gives -1.
        const auto A = static_cast<Byte>(UpCase(S1[I]));
        const auto B = static_cast<Byte>(UpCase(S2[I]));
        if (A != B)
            return A < B ? -1 : 1;
    }
    // Once the common prefix ties, only length decides, with the shorter text first.
    return S1.size() < S2.size() ? -1 : S1.size() > S2.size() ? 1 : 0;
}

bool SameText(std::string_view S1, std::string_view S2) {
    // The length test is a shortcut, since texts of different lengths never compare equal.
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

int AnsiCompareStr(std::string_view S1, std::string_view S2) {
    return Collate(S1, S2, false);
}

int AnsiCompareText(std::string_view S1, std::string_view S2) {
    return Collate(S1, S2, true);
}

bool AnsiSameText(std::string_view S1, std::string_view S2) {
    return AnsiCompareText(S1, S2) == 0;
}

AnsiString AnsiTextKey(std::string_view S) {
    // The primary and secondary weights of each collation element: exactly what
    // AnsiCompareText looks at.
    AnsiString Key;
    // Each element gives three bytes: the high and low bytes of the primary, then the secondary.
    // The tertiary is left out, so É and é both give 0x04 0x04 0x01. A ligature byte yields two
    // elements and so six bytes.
    Key.reserve(S.size() * 3);
    CollationCursor Cursor(S);
    std::uint16_t Primary = 0;
    Byte Secondary = 0, Tertiary = 0;
    while (Cursor.Next(Primary, Secondary, Tertiary)) {
        Key += static_cast<char>(Primary >> 8);
        Key += static_cast<char>(Primary & 0xFF);
        Key += static_cast<char>(Secondary);
    }
    return Key;
}

char RemoveAccent(char C) {
    const Weight& W = Weights[static_cast<Byte>(C)];
    // Only bytes with one primary in a..z and an accent from acute through stroke qualify.
    // Ligatures, ƒ, ª, º, superscripts, thorn and mu come back unchanged.
    const bool PlainLetter = W.Primary[1] == 0 && W.Primary[0] >= LetterBase &&
                             W.Primary[0] < LetterBase + 26 &&
                             W.Secondary >= mkAcute && W.Secondary <= mkStroke;
    if (!PlainLetter)
        return C;
    // The base letter is rebuilt from the primary's offset and upper-cased when the tertiary marks
    // a capital: 0xC7 has c with tertiary 1, so it gives 'C'.
    const char Base = static_cast<char>('a' + (W.Primary[0] - LetterBase));
    return W.Tertiary ? UpCase(Base) : Base;
}
