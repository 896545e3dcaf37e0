// Every method, numbered 1 to 3: compiles.
#include "tests/platform/ipc/listas/Lista.h"

template void Usa<Ipc::Metodos::TInterface<IExemplo, Exemplo::Um, Exemplo::Dois, Exemplo::Tres>>(Ipc::TProxyObject&);
