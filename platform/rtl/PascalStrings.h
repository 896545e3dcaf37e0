// The Pascal string routines the suite is written with: 1-based positions, and the class
// library's forgiving treatment of indexes out of range.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// Count bytes from the 1-based Index; an Index below 1 counts from 1, past the end gives "".
AnsiString Copy(std::string_view S, int Index, int Count);

// 1-based position of the first Substr in S, 0 when absent; an empty Substr is never found.
int Pos(std::string_view Substr, std::string_view S);

// As Pos, starting the search at the 1-based Offset (0 when Offset is out of range).
int PosEx(std::string_view Substr, std::string_view S, int Offset = 1);

// Removes Count bytes from the 1-based Index; does nothing when Index is out of range.
void Delete(AnsiString& S, int Index, int Count);

// Inserts Source before the 1-based Index (clamped to 1 .. Length + 1).
void Insert(std::string_view Source, AnsiString& S, int Index);

// Trimming removes every byte up to blank (control characters included), as the class
// library does.
AnsiString Trim(std::string_view S);
AnsiString TrimLeft(std::string_view S);
AnsiString TrimRight(std::string_view S);

AnsiString StringOfChar(char Ch, int Count);

// Length as the Pascal Integer the routines above take.
inline int Length(std::string_view S) {
    return static_cast<int>(S.size());
}
