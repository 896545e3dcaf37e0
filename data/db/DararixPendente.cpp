// TDararix: the operations this build does not have yet (the lookups through a key and form
// binding). Each raises
// EDararixNaoConstruido: Le, Grava and Abre turn that into their error number, any other caller
// gets the exception, and none can take an unbuilt operation for one that succeeded.
#include "data/db/Dararix.h"

#include <algorithm>

void TDararix::lecampoachado(std::string_view, std::string_view, AnsiString&, std::string_view) { NaoConstruido("lecampoachado"); }

void TDararix::lecampoachado2(std::string_view, std::string_view, AnsiString&, std::string_view) { NaoConstruido("lecampoachado2"); }

void TDararix::lecampoachado3(std::string_view, std::string_view, AnsiString&, std::string_view) { NaoConstruido("lecampoachado3"); }
