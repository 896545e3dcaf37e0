// Case mapping and comparison of Windows-1252 texts.
//
// The plain routines (UpperCase, CompareText, CompareStr) work on ASCII letters and byte
// values only, as the class library's do. The Ansi routines use the code page's letters and a
// fixed collation that stands in for the Windows locale: blanks and symbols before digits
// before letters, accented letters beside their base letter ("é" between "e" and "f"), accents
// deciding only where the base letters tie, then case (lower before upper). It never depends
// on the machine's locale.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

char UpCase(char C);               // ASCII a..z only
char AnsiUpperChar(char C);        // every lower-case letter of the code page
char AnsiLowerChar(char C);

AnsiString UpperCase(std::string_view S);
AnsiString LowerCase(std::string_view S);
AnsiString AnsiUpperCase(std::string_view S);
AnsiString AnsiLowerCase(std::string_view S);

// Byte order; < 0, 0 or > 0.
int CompareStr(std::string_view S1, std::string_view S2);
// Byte order after folding a..z to A..Z.
int CompareText(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);

// The collation above; AnsiCompareText ignores case, AnsiCompareStr does not.
int AnsiCompareStr(std::string_view S1, std::string_view S2);
int AnsiCompareText(std::string_view S1, std::string_view S2);
bool AnsiSameText(std::string_view S1, std::string_view S2);
// A key that two texts share exactly when AnsiSameText holds for them: for hashing names.
AnsiString AnsiTextKey(std::string_view S);

// The base letter of an accented letter ("Ç" -> 'C', "ã" -> 'a'); other bytes stay.
char RemoveAccent(char C);
