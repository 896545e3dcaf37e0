// TextoDoErro: the English text of a result code, for GetErrorString.
#pragma once

#include "platform/com/HResult.h"
#include "platform/rtl/AnsiString.h"

AnsiString TextoDoErro(HRESULT Codigo);
