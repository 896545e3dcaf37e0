// opcclient: talks to the suite's OPC server from a terminal or a script.
#include "apps/opcclient/ClienteCLI.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> Args(argv + 1, argv + argc);
    return ExecutaComando(Args, std::cout, std::cerr);
}
