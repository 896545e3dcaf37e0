// The commands of opcclient, each writing what it did to Saida and answering the program's
// exit code (0 done, 1 refused by the server, 2 bad command line, 3 no server).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int ExecutaComando(const std::vector<std::string>& Args, std::ostream& Saida, std::ostream& Erros);
