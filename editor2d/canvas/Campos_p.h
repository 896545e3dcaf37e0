// The fields of a shape's text: "name|field 2|field 3|...", numbered from 1 as the editor's
// attribute dialog numbers them.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// Field N (1-based), or Padrao when the text has fewer fields or the field is empty.
AnsiString CampoDoTexto(std::string_view Texto, int N, std::string_view Padrao);
// A field read as a number (a point as decimal separator); Padrao when it is not one.
double NumeroDoCampo(std::string_view Texto, int N, double Padrao);
