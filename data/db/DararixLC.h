// DararixLC: the scrambled form of an ".LC" declaration file. Keyless: it hides the
// declarations from a casual look, it protects nothing.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The four letters and "(" that open a scrambled text.
inline constexpr std::string_view MarcadorLC = "EMBR(";

// Each byte c becomes the pair (r, r xor c), r from Sorteio (0..254; the run-time layer's
// Random when none is given); bytes of the pairs below "0" or above 251 are written "%HH".
AnsiString embaralhalc(std::string_view Texto, const std::function<std::uint8_t()>& Sorteio = {});
// A text without the marker comes back unchanged. Otherwise the pairs are undone and the last
// character dropped (the stored text's line end forms one extra pair); a byte left without a
// partner at the end is dropped too.
AnsiString desembaralhalc(std::string_view Texto);
