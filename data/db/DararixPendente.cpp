// TDararix: the operations this build does not have yet (the lookups through a key and form
// binding). Each raises
// EDararixNaoConstruido: Le, Grava and Abre turn that into their error number, any other caller
// gets the exception, and none can take an unbuilt operation for one that succeeded.
#include "data/db/Dararix.h"

#include <algorithm>

void TDararix::AssociaForm(TComponent*) { NaoConstruido("AssociaForm"); }

void TDararix::form2banco(TComponent*) { NaoConstruido("form2banco"); }

void TDararix::banco2form(TComponent*) { NaoConstruido("banco2form"); }

void TDararix::leform(TComponent*) { NaoConstruido("leform"); }

void TDararix::gravaform(TComponent*) { NaoConstruido("gravaform"); }
