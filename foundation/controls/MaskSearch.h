// MaskSearch: name masks ("*.objeto3d;*.x3d", "*", "rel?") turned into a mask list and names
// tested against it. "*" is any run of characters, "?" one character.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

class TStrings;
class TStringList;

// Clears List and fills it with the masks of Text, cut at ";" and ",", each trimmed and
// lower-cased unless CaseSensitive; an empty Text gives "*". With AddWildcards a mask of
// plain letters becomes "*mask*", and one without "." that does not end in "*" gets a "*".
// List is left sorted, later duplicates dropped.
void MaskListFromText(std::string_view Text, TStringList& List, bool AddWildcards, bool CaseSensitive);

// Whether Name fits Mask, case as given. A mask without "*" and "?" fits a name equal to it
// (Exact) or containing it (not Exact). A literal after "*" is matched at its first
// occurrence, so "*ab" does not fit "abxab".
bool NameFitsMask(std::string_view Name, std::string_view Mask, bool Exact);

// Whether Name (lower-cased unless CaseSensitive) fits one of the masks of List; an empty
// name fits, an empty or missing list fits nothing.
bool NameFitsMaskList(std::string_view Name, const TStrings* List, bool Exact, bool CaseSensitive);
