// Number conversions of the script callbacks.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>

namespace ScriptNumbers {

// Halves to even, as the processor converts; a NaN or a value outside the 32-bit range gives
// the processor's "integer indefinite", INT32_MIN.
std::int32_t RoundToInt32(double Valor);

// The suite's lenient reading of a number text (the foundation's TextoParaNumero).
double TextoParaNumero(const AnsiString& Texto);

} // namespace ScriptNumbers
