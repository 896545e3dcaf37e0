// What the grid's record binding asks of the record database without raising its errors:
// whether a name is a field. The database's own lookup reports an unknown name as error 29,
// and the grid asks about names that may well not be fields (array elements, "!" columns).
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

class TDararix;

// The field's number (from 1), 0 when the name is not a field; Erro is left alone.
int NumeroDoCampo(TDararix& Banco, std::string_view Nome);
