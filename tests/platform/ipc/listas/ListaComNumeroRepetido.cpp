// One method listed twice: its number is taken twice, and method 3 is missing.
#include "tests/platform/ipc/listas/Lista.h"

template void Usa<Ipc::Metodos::TInterface<IExemplo, Exemplo::Um, Exemplo::Dois, Exemplo::Dois>>(Ipc::TProxyObject&);
