// Global atoms: the session's table of names that programs hand each other as 16-bit numbers
// (window messages carry the number, not the text). Names of 1 to 255 characters compare
// without regard to case; each add of a name already held counts one more reference, each
// delete one less, and the name goes with its last reference. String atoms lie in
// 0xC000..0xFFFF. A name "#" followed by a decimal number from 1 to 0xBFFF is an integer
// atom: the number itself, never in the table, never counted, its name "#" and the number.
// The table is the session's, shared by its processes (platform/rtl/SessionFolder.h); every
// call is safe from any thread and any process.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

using ATOM = std::uint16_t;

constexpr ATOM MinStringAtom = 0xC000;
constexpr ATOM MaxIntegerAtom = 0xBFFF;
constexpr int MaxAtomName = 255;

// The atom of Name, made or with one more reference; 0 for an empty or too long name, an
// integer name out of range ("#0", "#49152"), or when the table is full.
ATOM GlobalAddAtom(std::string_view Name);
// The atom of Name without counting a reference; 0 when none holds it.
ATOM GlobalFindAtom(std::string_view Name);
// One reference less; 0 when done (always for an integer atom), the atom itself when no such
// atom exists (as Windows).
ATOM GlobalDeleteAtom(ATOM Atom);
// Copies the name as first added (at most Size - 1 characters and a terminating zero) and
// returns the characters copied; 0 for an atom that does not exist or a buffer of no room.
unsigned GlobalGetAtomName(ATOM Atom, char* Buffer, int Size);

// For tests: empties the table.
void ResetGlobalAtoms();
