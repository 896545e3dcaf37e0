// The command-line OPC client run as a third process: what it prints, and its exit code.
#pragma once

#include "tests/support/TestHome.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace ZentTest {

inline std::string RodaCliente(const std::string& Args, int& Codigo) {
    const std::string Saida = (TestHome() / "saida.txt").string();
    Codigo = std::system(("'" + std::string(ZENT_OPCCLIENT) + "' " + Args + " > '" + Saida + "' 2>&1").c_str());
    Codigo = WIFEXITED(Codigo) ? WEXITSTATUS(Codigo) : -1;
    std::ifstream In(Saida);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace ZentTest
