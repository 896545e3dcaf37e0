// Shared by the standard controls: alignment, accelerator characters in captions.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// The class library's IsAccel: Key is the character after a single "&" of Caption, case
// ignored as the code page folds it.
bool IsAccel(char Key, const AnsiString& Caption);
