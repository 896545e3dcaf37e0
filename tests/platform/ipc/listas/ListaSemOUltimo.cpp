// The last method left out of the list: no gap, but the proxy's member sends a method the
// stub would not answer.
#include "tests/platform/ipc/listas/Lista.h"

template void Usa<Ipc::Metodos::TInterface<IExemplo, Exemplo::Um, Exemplo::Dois>>(Ipc::TProxyObject&);
