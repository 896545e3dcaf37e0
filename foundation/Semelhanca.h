// Semelhanca: how alike two texts are, from 0.0 (nothing alike) to 1.0 (equal), for the
// query engine's "reads like" comparisons.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// On: Semelhanca compares the phonetic keys of its texts (Fonetica) instead of the texts.
// True at start-up.
extern bool UsaFonetica;

// Not symmetric: the bonuses for a prefix and for a contained text go only to a first text
// shorter than the second.
double Semelhanca(std::string_view A, std::string_view B);
