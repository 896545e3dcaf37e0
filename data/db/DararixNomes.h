// DararixNomes: how the record database names the files that go with a data file. One rule
// for all of them: the data file's name with its last extension replaced (".LC", ".I0" ...,
// ".I_NOME", ".$$x"), folder and base name spelled as the data file's. Existing files are
// found without regard to case by the run-time layer; new ones take this spelling.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

AnsiString NomeDerivado(std::string_view NomeDados, std::string_view Extensao);
AnsiString NomeLC(std::string_view NomeDados);
AnsiString NomeIndiceCodigo(std::string_view NomeDados, int N);
AnsiString NomeColuna(std::string_view NomeDados, std::string_view Variavel);

// The name's extension, compared without regard to case ("x.lbx" has ".LBX").
bool TemExtensao(std::string_view Nome, std::string_view Extensao);
// ".LBX" and ".$$$" files carry the "LB7" header.
bool NomeComCabecalhoLB7(std::string_view Nome);
bool NomeDBF(std::string_view Nome);
