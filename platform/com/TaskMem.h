// Task memory: every array and string a server hands to a client is allocated here and freed
// by whoever receives it. The live block count is the tests' leak check. Wide strings are
// UTF-16 (what the standard's LPWSTR holds); the suite's texts are Windows-1252.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstddef>
#include <string_view>

using WCHAR = char16_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;

void* CoTaskMemAlloc(std::size_t Size);
void CoTaskMemFree(void* Block);
// Blocks allocated and not yet freed.
long TaskMemEmUso();

// Test hook: the Nth allocation from now (1 = the next) fails, 0 = none fails. Returns the
// previous setting.
long TaskMemFalhaNa(long N);

// A task-memory copy of the text as a wide string (null on allocation failure).
LPWSTR TaskMemWide(std::string_view Ansi);
LPWSTR TaskMemWideCopy(LPCWSTR Text);
// The length of a wide string, and its text in the suite's code page ('?' for what it
// cannot spell). A null pointer reads as "".
std::size_t WideLen(LPCWSTR Text);
AnsiString WideToAnsi(LPCWSTR Text);
std::u16string AnsiToWide(std::string_view Ansi);

// BSTR: a length-prefixed wide string, the string of a VARIANT; counted with task memory.
using BSTR = char16_t*;
BSTR SysAllocString(LPCWSTR Text);
BSTR SysAllocStringLen(LPCWSTR Text, std::size_t Length);
void SysFreeString(BSTR Text);
std::size_t SysStringLen(BSTR Text);
BSTR AnsiToBstr(std::string_view Ansi);
