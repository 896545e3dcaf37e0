// Strict decimal parsing: the syntax is checked here, the digits are converted by from_chars,
// which is correctly rounded and never looks at the C locale.
#include "platform/rtl/FloatParse.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// Copies the number in S into Clean in from_chars' syntax ("-12.5e3"); false when S is not
// one number.
bool CleanNumber(std::string_view S, char Point, std::string& Clean) {
    std::size_t I = 0, End = S.size();
    while (I < End && S[I] == ' ')
        ++I;
    while (End > I && S[End - 1] == ' ')
        --End;
    if (I < End && (S[I] == '+' || S[I] == '-')) {
        if (S[I] == '-')
            Clean += '-';
        ++I;
    }
    int Digits = 0;
    for (; I < End && IsDigit(S[I]); ++I, ++Digits)
        Clean += S[I];
    if (I < End && S[I] == Point) {
        Clean += '.';
        for (++I; I < End && IsDigit(S[I]); ++I, ++Digits)
            Clean += S[I];
    }
    if (Digits == 0) // "", "-", ".", "E5"
        return false;
    if (I < End && (S[I] == 'E' || S[I] == 'e')) {
        Clean += 'e';
        ++I;
        if (I < End && (S[I] == '+' || S[I] == '-'))
            Clean += S[I++];
        int ExpDigits = 0;
        for (; I < End && IsDigit(S[I]); ++I, ++ExpDigits)
            Clean += S[I];
        if (ExpDigits == 0)
            return false;
    }
    return I == End;
}

// from_chars reports out of range both for overflow and for a value that underflows to zero;
// only the first is an error. The decimal magnitude of the first significant digit decides.
bool Underflows(const std::string& Clean) {
    const std::size_t E = Clean.find('e');
    const std::string_view Mantissa = std::string_view(Clean).substr(0, E);
    const std::size_t Point = std::min(Mantissa.find('.'), Mantissa.size());
    const std::size_t First = Mantissa.find_first_of("123456789");
    if (First == std::string_view::npos)
        return true; // all zeros never overflows
    long Magnitude = First < Point ? static_cast<long>(Point - First)
                                   : -static_cast<long>(First - Point - 1);
    if (E == std::string::npos)
        return Magnitude < 0;
    const char* From = Clean.data() + E + 1;
    if (*From == '+')
        ++From;
    long Exponent = 0;
    if (std::from_chars(From, Clean.data() + Clean.size(), Exponent).ec != std::errc())
        return Clean[E + 1] == '-'; // an exponent beyond long: its sign decides
    return Magnitude + Exponent < 0;
}

} // namespace

bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings) {
    std::string Clean;
    if (!CleanNumber(S, Settings.DecimalSeparator, Clean))
        return false;
    double Parsed = 0;
    const auto Result = std::from_chars(Clean.data(), Clean.data() + Clean.size(), Parsed,
                                        std::chars_format::general);
    if (Result.ec == std::errc::result_out_of_range) {
        if (!Underflows(Clean))
            return false;
        Parsed = Clean[0] == '-' ? -0.0 : 0.0;
    } else if (Result.ec != std::errc() || Result.ptr != Clean.data() + Clean.size()) {
        return false;
    }
    Value = Parsed;
    return true;
}

double StrToFloat(std::string_view S, const TFormatSettings& Settings) {
    double Value = 0;
    if (!TryStrToFloat(S, Value, Settings))
        throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
    return Value;
}

double StrToFloatDef(std::string_view S, double Default, const TFormatSettings& Settings) {
    double Value = 0;
    return TryStrToFloat(S, Value, Settings) ? Value : Default;
}
