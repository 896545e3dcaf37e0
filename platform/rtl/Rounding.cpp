// Rounding under the default round-to-nearest mode, checked against Int64's range.
#include "platform/rtl/Rounding.h"

#include <cmath>
#include <cstdlib>

namespace {

// 2^63: every double below it in magnitude converts to Int64 (and -2^63 itself does).
constexpr double Int64Limit = 9223372036854775808.0;

// NaN fails both comparisons, so it raises too.
std::int64_t ToInt64(double Whole) {
    if (!(Whole >= -Int64Limit && Whole < Int64Limit))
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<std::int64_t>(Whole);
}

} // namespace

std::int64_t Round(double Value) {
    // nearbyint rounds halves to even under the default mode and raises no inexact flag.
    return ToInt64(std::nearbyint(Value));
}

std::int64_t Trunc(double Value) {
    return ToInt64(std::trunc(Value));
}

double Int(double Value) {
    return std::trunc(Value);
}

double Frac(double Value) {
    return Value - std::trunc(Value);
}

std::int32_t MulDiv(std::int32_t Number, std::int32_t Numerator, std::int32_t Denominator) {
    if (Denominator == 0)
        return -1;
    // |Product| <= 2^62: the 64-bit product never overflows.
    const std::int64_t Product = static_cast<std::int64_t>(Number) * Numerator;
    const bool Negative = (Product < 0) != (Denominator < 0);
    const std::int64_t Magnitude = std::abs(Product);
    const std::int64_t Divisor = std::abs(static_cast<std::int64_t>(Denominator));
    // Halves go away from zero: the magnitude rounds up when twice the remainder reaches the
    // divisor.
    std::int64_t Quotient = Magnitude / Divisor;
    if ((Magnitude % Divisor) * 2 >= Divisor)
        ++Quotient;
    const std::int64_t Result = Negative ? -Quotient : Quotient;
    if (Result > INT32_MAX || Result < INT32_MIN)
        return -1;
    return static_cast<std::int32_t>(Result);
}
