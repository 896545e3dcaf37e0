// Fonetica: the phonetic key of aleph, in which Portuguese spellings that read alike (chave
// and xave, casa and kasa, ação and acao) become one text; and the fold of DOS accents.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// The key of a text: upper case, trimmed, accents folded, then letters that sound alike
// made one ("chave" -> "SAUE", "Carro" -> "KARO"). Keys are made at query time and never
// stored.
AnsiString Fonetica(std::string_view Texto);

// Accented letters in the DOS (OEM, code page 850) codes become plain letters; every other
// byte stays.
AnsiString TiraAcentosOEM(std::string_view Texto);
