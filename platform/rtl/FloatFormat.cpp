// Float to text: the class library's digit generation, its four formats and its masks.
#include "platform/rtl/FloatFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int MaxDigits = 18;
constexpr int MaskDigits = 15; // FormatFloat works from the double's 15 significant digits

// The value as 0.D1D2...Dn × 10^Exponent, trailing zeros dropped; no digits for zero.
struct TFloatRec {
    bool Negative = false;
    bool NaN = false;
    bool Infinite = false;
    int Exponent = 0;
    int Count = 0;
    char Digits[MaxDigits] = {};

    char Digit(int Index) const { return Index >= 0 && Index < Count ? Digits[Index] : '0'; }
};

// At most Precision significant digits and none beyond Decimals places after the point. The
// exact binary value is first written with 18 digits (the class library's Extended digits),
// then cut with halves going up, which is how the library rounds its decimal texts.
TFloatRec FloatToDecimal(double Value, int Precision, int Decimals) {
    TFloatRec R;
    R.Negative = std::signbit(Value);
    R.NaN = std::isnan(Value);
    R.Infinite = std::isinf(Value);
    if (R.NaN || R.Infinite || Value == 0)
        return R;
    char Text[40];
    const auto Written = std::to_chars(Text, Text + sizeof Text, std::fabs(Value),
                                       std::chars_format::scientific, MaxDigits - 1);
    char Raw[MaxDigits];
    int RawCount = 0;
    const char* P = Text;
    for (; P < Written.ptr && *P != 'e'; ++P)
        if (*P != '.')
            Raw[RawCount++] = *P;
    int Exp10 = 0;
    std::from_chars(P + (P[1] == '+' ? 2 : 1), Written.ptr, Exp10);
    R.Exponent = Exp10 + 1;

    const int Keep = std::min({Precision, R.Exponent + Decimals, RawCount});
    if (Keep < 0)
        return TFloatRec{R.Negative};
    std::copy(Raw, Raw + Keep, R.Digits);
    R.Count = Keep;
    if (Keep < RawCount && Raw[Keep] >= '5') {
        int I = Keep - 1;
        while (I >= 0 && R.Digits[I] == '9')
            R.Digits[I--] = '0';
        if (I >= 0) {
            ++R.Digits[I];
        } else { // 9.99 became 10.0
            R.Digits[0] = '1';
            R.Count = 1;
            ++R.Exponent;
        }
    }
    while (R.Count > 0 && R.Digits[R.Count - 1] == '0')
        --R.Count;
    if (R.Count == 0)
        R.Exponent = 0;
    return R;
}

AnsiString SpecialText(const TFloatRec& R) {
    if (R.NaN)
        return "NAN";
    return R.Negative ? "-INF" : "INF";
}

void AppendExponent(AnsiString& Out, int Exponent, bool AlwaysSign, int MinDigits) {
    if (Exponent < 0)
        Out += '-';
    else if (AlwaysSign)
        Out += '+';
    AnsiString Number = std::to_string(Exponent < 0 ? -Exponent : Exponent);
    if (static_cast<int>(Number.size()) < MinDigits)
        Out.append(static_cast<std::size_t>(MinDigits) - Number.size(), '0');
    Out += Number;
}

// "d.dddE-x": the significant digits only, the exponent signed only when negative.
AnsiString GeneralExponentText(const TFloatRec& R, int ExpDigits, char Point) {
    AnsiString Out = R.Negative ? "-" : "";
    Out += R.Digits[0];
    if (R.Count > 1) {
        Out += Point;
        Out.append(R.Digits + 1, R.Digits + R.Count);
    }
    Out += 'E';
    AppendExponent(Out, R.Exponent - 1, false, ExpDigits);
    return Out;
}

// The integer part's digits, "" below 1.
AnsiString IntegerDigits(const TFloatRec& R) {
    AnsiString Out;
    for (int I = 0; I < R.Exponent; ++I)
        Out += R.Digit(I);
    return Out;
}

AnsiString WithThousands(const AnsiString& Digits, char Separator) {
    AnsiString Out;
    for (std::size_t I = 0; I < Digits.size(); ++I) {
        if (I > 0 && (Digits.size() - I) % 3 == 0)
            Out += Separator;
        Out += Digits[I];
    }
    return Out;
}

AnsiString GeneralText(double Value, int Precision, int ExpDigits, const TFormatSettings& S) {
    const TFloatRec R = FloatToDecimal(Value, Precision, 9999);
    if (R.NaN || R.Infinite)
        return SpecialText(R);
    if (R.Count == 0)
        return "0";
    // Fixed while the integer digits fit the precision and the value is at least 0.0001.
    if (R.Exponent > Precision || R.Exponent < -3)
        return GeneralExponentText(R, ExpDigits, S.DecimalSeparator);
    AnsiString Out = R.Negative ? "-" : "";
    if (R.Exponent <= 0) {
        Out += '0';
        Out += S.DecimalSeparator;
        Out.append(static_cast<std::size_t>(-R.Exponent), '0');
        Out.append(R.Digits, R.Digits + R.Count);
        return Out;
    }
    Out += IntegerDigits(R);
    if (R.Count > R.Exponent) {
        Out += S.DecimalSeparator;
        Out.append(R.Digits + R.Exponent, R.Digits + R.Count);
    }
    return Out;
}

AnsiString ExponentText(double Value, int Precision, int ExpDigits, const TFormatSettings& S) {
    const TFloatRec R = FloatToDecimal(Value, Precision, 9999);
    if (R.NaN || R.Infinite)
        return SpecialText(R);
    AnsiString Out = R.Negative && R.Count > 0 ? "-" : "";
    Out += R.Digit(0);
    if (Precision > 1) {
        Out += S.DecimalSeparator;
        for (int I = 1; I < Precision; ++I)
            Out += R.Digit(I);
    }
    Out += 'E';
    AppendExponent(Out, R.Count == 0 ? 0 : R.Exponent - 1, true, ExpDigits);
    return Out;
}

AnsiString FixedText(double Value, int Precision, int Decimals, bool Thousands,
                     const TFormatSettings& S) {
    const TFloatRec R = FloatToDecimal(Value, Precision, Decimals);
    if (R.NaN || R.Infinite)
        return SpecialText(R);
    if (R.Exponent > Precision) // more integer digits than the precision holds
        return GeneralExponentText(FloatToDecimal(Value, Precision, 9999),
                                   Decimals > 4 ? 4 : Decimals, S.DecimalSeparator);
    AnsiString Out = R.Negative && R.Count > 0 ? "-" : "";
    AnsiString Whole = IntegerDigits(R);
    if (Whole.empty())
        Whole.push_back('0');
    Out += Thousands ? WithThousands(Whole, S.ThousandSeparator) : Whole;
    if (Decimals > 0) {
        Out += S.DecimalSeparator;
        for (int I = 0; I < Decimals; ++I)
            Out += R.Digit(R.Exponent + I);
    }
    return Out;
}

} // namespace

AnsiString FloatToStr(double Value, const TFormatSettings& Settings) {
    return GeneralText(Value, 15, 0, Settings);
}

AnsiString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                       const TFormatSettings& Settings) {
    Precision = std::clamp(Precision, 1, MaxDigits);
    switch (Format) {
    case ffExponent:
        return ExponentText(Value, Precision, std::clamp(Digits, 0, 4), Settings);
    case ffFixed:
    case ffNumber:
        return FixedText(Value, Precision, std::clamp(Digits, 0, MaxDigits), Format == ffNumber,
                         Settings);
    case ffGeneral:
    default:
        return GeneralText(Value, Precision, std::clamp(Digits, 0, 4), Settings);
    }
}

// ---- FormatFloat masks -------------------------------------------------------------------

namespace {

// What one section of a mask asks for.
struct TMask {
    std::string_view Text;
    int IntPlaces = 0;     // "0"/"#" before the point
    int FirstIntZero = -1; // index of the first "0" among them
    int DecPlaces = 0;     // "0"/"#" after the point
    int DecZeros = 0;      // decimals up to the last "0": always shown
    bool Thousands = false;
    bool Scientific = false;
};

bool IsPlaceholder(char C) {
    return C == '0' || C == '#';
}

bool IsQuote(char C) {
    return C == '"' || C == '\'';
}

// Index just past the quoted text that starts at I (an unclosed quote runs to the end).
std::size_t SkipQuoted(std::string_view Text, std::size_t I) {
    const std::size_t Close = Text.find(Text[I], I + 1);
    return Close == std::string_view::npos ? Text.size() : Close + 1;
}

bool StartsExponent(std::string_view Text, std::size_t I) {
    return (Text[I] == 'E' || Text[I] == 'e') && I + 1 < Text.size() &&
           (Text[I + 1] == '+' || Text[I + 1] == '-');
}

TMask ScanMask(std::string_view Text) {
    TMask M;
    M.Text = Text;
    bool Point = false;
    for (std::size_t I = 0; I < Text.size();) {
        const char C = Text[I];
        if (IsQuote(C)) {
            I = SkipQuoted(Text, I);
            continue;
        }
        if (M.Scientific) { // everything after the exponent is text
            ++I;
            continue;
        }
        if (IsPlaceholder(C)) {
            if (!Point) {
                if (C == '0' && M.FirstIntZero < 0)
                    M.FirstIntZero = M.IntPlaces;
                ++M.IntPlaces;
            } else {
                ++M.DecPlaces;
                if (C == '0')
                    M.DecZeros = M.DecPlaces;
            }
        } else if (C == '.') {
            Point = true;
        } else if (C == ',') {
            M.Thousands = true;
        } else if (StartsExponent(Text, I)) {
            M.Scientific = true;
        }
        ++I;
    }
    return M;
}

// Splits at ";" outside quotes into at most three sections.
int SplitSections(std::string_view Format, std::string_view (&Sections)[3]) {
    int Count = 0;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Format.size();) {
        if (IsQuote(Format[I])) {
            I = SkipQuoted(Format, I);
        } else if (Format[I] == ';' && Count < 2) {
            Sections[Count++] = Format.substr(Start, I - Start);
            Start = ++I;
        } else {
            ++I;
        }
    }
    Sections[Count++] = Format.substr(Start);
    return Count;
}

// The digits a section puts in its placeholders.
struct TMaskDigits {
    bool Zero = true;     // every digit shown is zero
    AnsiString Whole;     // integer digits, padded to the "0" placeholders
    AnsiString Fraction;  // decimals, trailing optional zeros dropped
    int Exponent = 0;
};

TMaskDigits PlaceDigits(double Magnitude, const TMask& M) {
    TMaskDigits D;
    const int MinWhole = M.FirstIntZero >= 0 ? M.IntPlaces - M.FirstIntZero : 0;
    TFloatRec R;
    int Shift = 0; // digits of R before the point
    if (M.Scientific) {
        const int Places = std::max(1, M.IntPlaces + M.DecPlaces);
        R = FloatToDecimal(Magnitude, std::min(Places, MaskDigits), 9999);
        Shift = M.IntPlaces;
        D.Exponent = R.Count == 0 ? 0 : R.Exponent - M.IntPlaces;
        for (int I = 0; I < M.IntPlaces; ++I)
            D.Whole += R.Digit(I);
        if (R.Count == 0)
            D.Whole = AnsiString(static_cast<std::size_t>(MinWhole), '0');
    } else {
        R = FloatToDecimal(Magnitude, MaskDigits, M.DecPlaces);
        Shift = R.Exponent;
        D.Whole = IntegerDigits(R);
    }
    D.Zero = R.Count == 0;
    if (static_cast<int>(D.Whole.size()) < MinWhole)
        D.Whole.insert(0, static_cast<std::size_t>(MinWhole) - D.Whole.size(), '0');
    for (int I = 0; I < M.DecPlaces; ++I)
        D.Fraction += R.Digit(Shift + I);
    while (static_cast<int>(D.Fraction.size()) > M.DecZeros && D.Fraction.back() == '0')
        D.Fraction.pop_back();
    return D;
}

// Walks the section, putting digits into placeholders and copying the rest. Integer digits
// beyond the placeholders go before the first one; separators follow the number's digits.
AnsiString ApplyMask(const TMask& M, const TMaskDigits& D, bool Minus, const TFormatSettings& S) {
    AnsiString Out = Minus ? "-" : "";
    const int WholeCount = static_cast<int>(D.Whole.size());
    const bool Thousands = M.Thousands && !M.Scientific;
    auto EmitWholeDigit = [&](int FromRight) { // 1-based position from the right
        Out += D.Whole[static_cast<std::size_t>(WholeCount - FromRight)];
        if (Thousands && FromRight > 1 && (FromRight - 1) % 3 == 0)
            Out += S.ThousandSeparator;
    };
    bool WholeDone = false;
    auto EmitWholeUpTo = [&](int FromRight) { // the digits left of placeholder FromRight
        if (!WholeDone)
            for (int P = WholeCount; P > FromRight; --P)
                EmitWholeDigit(P);
        WholeDone = true;
    };
    int IntSeen = 0, DecSeen = 0;
    bool Point = false;
    const std::string_view T = M.Text;
    for (std::size_t I = 0; I < T.size();) {
        const char C = T[I];
        if (IsQuote(C)) {
            const std::size_t Close = T.find(C, I + 1);
            const bool Closed = Close != std::string_view::npos;
            Out.append(T.substr(I + 1, Closed ? Close - I - 1 : std::string_view::npos));
            I = Closed ? Close + 1 : T.size();
            continue;
        }
        if (IsPlaceholder(C) && !Point) {
            const int FromRight = M.IntPlaces - IntSeen++;
            EmitWholeUpTo(FromRight);
            if (FromRight <= WholeCount)
                EmitWholeDigit(FromRight);
        } else if (IsPlaceholder(C)) {
            EmitWholeUpTo(0);
            if (DecSeen < static_cast<int>(D.Fraction.size()))
                Out += D.Fraction[static_cast<std::size_t>(DecSeen)];
            ++DecSeen;
        } else if (C == '.') {
            if (!Point) {
                EmitWholeUpTo(0);
                if (!D.Fraction.empty())
                    Out += S.DecimalSeparator;
            }
            Point = true;
        } else if (C == ',') {
            // only switches separators on
        } else if (StartsExponent(T, I)) {
            EmitWholeUpTo(0);
            Out += C;
            const bool AlwaysSign = T[I + 1] == '+';
            I += 2;
            int Zeros = 0;
            for (; I < T.size() && IsPlaceholder(T[I]); ++I)
                Zeros += T[I] == '0';
            AppendExponent(Out, D.Exponent, AlwaysSign, std::min(Zeros, 4));
            Out.append(T.substr(I)); // the mask ends with its exponent; the rest is text
            break;
        } else {
            Out += C;
        }
        ++I;
    }
    return Out;
}

} // namespace

AnsiString FormatFloat(std::string_view Format, double Value, const TFormatSettings& Settings) {
    if (std::isnan(Value) || std::isinf(Value))
        return SpecialText(FloatToDecimal(Value, 1, 0));
    std::string_view Sections[3];
    const int Count = SplitSections(Format, Sections);
    const bool Negative = Value < 0;
    const double Magnitude = std::fabs(Value);

    int Index = Negative && Count > 1 && !Sections[1].empty() ? 1 : 0;
    if (Sections[Index].empty())
        return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
    TMask Mask = ScanMask(Sections[Index]);
    TMaskDigits Digits = PlaceDigits(Magnitude, Mask);
    if (Digits.Zero) {
        // What shows as zero takes the zero section, else the positive one without a sign.
        Index = Count > 2 && !Sections[2].empty() ? 2 : 0;
        if (Sections[Index].empty())
            return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
        Mask = ScanMask(Sections[Index]);
        Digits = PlaceDigits(Magnitude, Mask);
    }
    return ApplyMask(Mask, Digits, Negative && Index == 0 && !Digits.Zero, Settings);
}
