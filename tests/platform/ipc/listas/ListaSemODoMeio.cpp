// Method 2 left out of the list: the numbers leave a gap.
#include "tests/platform/ipc/listas/Lista.h"

template void Usa<Ipc::Metodos::TInterface<IExemplo, Exemplo::Um, Exemplo::Tres>>(Ipc::TProxyObject&);
