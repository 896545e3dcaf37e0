// The Format subset: a small parser over the format text, each specifier checked against its
// argument before anything is written.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"

#include <string>

namespace {

// A width or precision beyond this is a hostile format, not a layout.
constexpr int MaxWidth = 4096;

// One formatter per Format call: Run copies literal text into FOut and hands each "%" to
// Specifier, which takes its arguments through NextArg. FNextArg carries over between specifiers,
// so "%1:d %d" reads arguments 1 then 2.
class TFormatter {
public:
    TFormatter(std::string_view Fmt, std::span<const TVarRec> Args, const TFormatSettings& S)
        : FFmt(Fmt), FArgs(Args), FSettings(S) {}

    AnsiString Run();

private:
    void Specifier();
    bool ReadCount(int& Value); // digits or "*"; false when neither is there
    const TVarRec& NextArg();
    std::int64_t IntArg(const TVarRec& Arg) const;
    [[noreturn]] void Invalid() const;
    std::string_view SpecifierText() const { return FFmt.substr(FStart, FPos - FStart); }

    AnsiString Integer(char Type, const TVarRec& Arg, int Precision) const;
    AnsiString Floating(char Type, const TVarRec& Arg, int Precision) const;

    std::string_view FFmt;
    std::span<const TVarRec> FArgs;
    const TFormatSettings& FSettings;
    std::size_t FPos = 0;
    std::size_t FStart = 0; // the "%" of the specifier being read
    std::size_t FNextArg = 0;
    AnsiString FOut;
};

void TFormatter::Invalid() const {
    // Quotes only what has been read of the specifier so far, from its "%" up to FPos.
    throw EConvertError("Format '" + AnsiString(SpecifierText()) +
                        "' invalid or incompatible with argument");
}

const TVarRec& TFormatter::NextArg() {
    if (FNextArg >= FArgs.size())
        throw EConvertError("No argument for format '" + AnsiString(SpecifierText()) + "'");
    // An index set by "%n:" beyond the arguments is caught here as well, not where it is read.
    return FArgs[FNextArg++];
}

std::int64_t TFormatter::IntArg(const TVarRec& Arg) const {
    if (Arg.Kind() != TVarRec::TKind::Integer && Arg.Kind() != TVarRec::TKind::Int64)
        Invalid();
    // Int64 is accepted for every integer type; Extended and String arguments raise.
    return Arg.Int();
}

bool TFormatter::ReadCount(int& Value) {
    if (FPos < FFmt.size() && FFmt[FPos] == '*') {
        ++FPos;
        const std::int64_t Count = IntArg(NextArg());
        // A negative "*" width raises; it is not taken as left alignment.
        if (Count < 0 || Count > MaxWidth)
            Invalid();
        Value = static_cast<int>(Count);
        return true;
    }
    if (FPos >= FFmt.size() || FFmt[FPos] < '0' || FFmt[FPos] > '9')
        return false;
    Value = 0;
    bool TooBig = false;
    for (; FPos < FFmt.size() && FFmt[FPos] >= '0' && FFmt[FPos] <= '9'; ++FPos) {
        Value = Value * 10 + (FFmt[FPos] - '0');
        // Clamping keeps Value * 10 from overflowing int while the loop still consumes every
        // digit; for "99999", 9999 is clamped to 4096 and the whole run is then rejected.
        if (Value > MaxWidth) {
            TooBig = true;
            Value = MaxWidth;
        }
    }
    if (TooBig)
        Invalid();
    return true;
}

AnsiString TFormatter::Integer(char Type, const TVarRec& Arg, int Precision) const {
    const std::int64_t Value = IntArg(Arg);
    const bool Wide = Arg.Kind() == TVarRec::TKind::Int64;
    // u and x see the bits: a negative Integer is its 32-bit two's complement.
    const std::uint64_t Bits =
        Wide ? static_cast<std::uint64_t>(Value) : static_cast<std::uint32_t>(Value);
    AnsiString Digits, Sign;
    if (Type == 'X') {
        Digits = Wide ? IntToHex(Value, 1) : IntToHex(static_cast<std::int32_t>(Value), 1);
    } else if (Type == 'U') {
        Digits = std::to_string(Bits);
    } else {
        // Negating in uint64 lets INT64_MIN print as 9223372036854775808 without signed overflow.
        Digits = std::to_string(Value < 0 ? 0 - static_cast<std::uint64_t>(Value)
                                          : static_cast<std::uint64_t>(Value));
        if (Value < 0)
            Sign.push_back('-');
    }
    // Zeros go between the sign and the digits: -5 with "%.3d" gives "-005".
    if (Precision >= 0 && static_cast<int>(Digits.size()) < Precision)
        Digits.insert(0, static_cast<std::size_t>(Precision) - Digits.size(), '0');
    return Sign + Digits;
}

AnsiString TFormatter::Floating(char Type, const TVarRec& Arg, int Precision) const {
    if (Arg.Kind() != TVarRec::TKind::Extended)
        Invalid();
    const double Value = Arg.Float();
    switch (Type) {
    case 'F':
        // 15 significant digits, with Precision or 2 as the decimals.
        return FloatToStrF(Value, ffFixed, 15, Precision < 0 ? 2 : Precision, FSettings);
    case 'N':
        return FloatToStrF(Value, ffNumber, 15, Precision < 0 ? 2 : Precision, FSettings);
    case 'E':
        // Precision is the digit count and 3 the exponent's digits, which gives "E+004".
        return FloatToStrF(Value, ffExponent, Precision < 0 ? 15 : Precision, 3, FSettings);
    default: // 'G'
        return FloatToStrF(Value, ffGeneral, Precision < 0 ? 15 : Precision, 0, FSettings);
    }
}

void TFormatter::Specifier() {
    FStart = FPos++;
    if (FPos < FFmt.size() && FFmt[FPos] == '%') {
        FOut += '%';
        ++FPos;
        return;
    }
    // "%1:d": an index is digits followed by ":".
    std::size_t Digits = FPos;
    while (Digits < FFmt.size() && FFmt[Digits] >= '0' && FFmt[Digits] <= '9')
        ++Digits;
    // Digits not followed by ":" are left in place to be read as the width; an index above 4096
    // raises from ReadCount, and ++FPos then skips the ":".
    if (Digits > FPos && Digits < FFmt.size() && FFmt[Digits] == ':') {
        int Index = 0;
        ReadCount(Index);
        ++FPos;
        FNextArg = static_cast<std::size_t>(Index);
    }
    const bool Left = FPos < FFmt.size() && FFmt[FPos] == '-';
    if (Left)
        ++FPos;
    int Width = 0, Precision = -1;
    ReadCount(Width);
    if (FPos < FFmt.size() && FFmt[FPos] == '.') {
        ++FPos;
        // "%.f" with no digits after the point means precision 0.
        if (!ReadCount(Precision))
            Precision = 0;
    }
    // A format ending inside a specifier, such as "%5", raises.
    if (FPos >= FFmt.size())
        Invalid();
    // Type letters are folded to upper case, so "%x" and "%X" both print upper-case hex.
    const char Type = static_cast<char>(FFmt[FPos] >= 'a' && FFmt[FPos] <= 'z'
                                            ? FFmt[FPos] - 'a' + 'A'
                                            : FFmt[FPos]);
    ++FPos;
    AnsiString Text;
    switch (Type) {
    case 'D':
    case 'U':
    case 'X':
        Text = Integer(Type, NextArg(), Precision);
        break;
    case 'F':
    case 'N':
    case 'E':
    case 'G':
        Text = Floating(Type, NextArg(), Precision);
        break;
    case 'S': {
        const TVarRec& Arg = NextArg();
        if (Arg.Kind() != TVarRec::TKind::String)
            Invalid();
        // Precision counts bytes of the text.
        Text = Arg.Text().substr(0, Precision < 0 ? std::string_view::npos
                                                  : static_cast<std::size_t>(Precision));
        break;
    }
    default:
        Invalid();
    }
    // Text longer than the width is never cut; the padding is just zero.
    const std::size_t Pad = static_cast<std::size_t>(Width) > Text.size()
                                ? static_cast<std::size_t>(Width) - Text.size()
                                : 0;
    if (!Left)
        FOut.append(Pad, ' ');
    FOut += Text;
    if (Left)
        FOut.append(Pad, ' ');
}

AnsiString TFormatter::Run() {
    while (FPos < FFmt.size()) {
        const std::size_t Percent = FFmt.find('%', FPos);
        // With no "%" left, Percent - FPos is huge and substr stops at the end, so the rest is
        // copied before the break.
        FOut.append(FFmt.substr(FPos, Percent - FPos));
        if (Percent == std::string_view::npos)
            break;
        FPos = Percent;
        Specifier();
    }
    return std::move(FOut);
}

} // namespace

AnsiString Format(std::string_view Fmt, std::span<const TVarRec> Args,
                  const TFormatSettings& Settings) {
    return TFormatter(Fmt, Args, Settings).Run();
}

AnsiString Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                  const TFormatSettings& Settings) {
    // The span views the initializer list, which lives until this call returns.
    return Format(Fmt, std::span<const TVarRec>(Args.begin(), Args.size()), Settings);
}
