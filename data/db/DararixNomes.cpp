/*
 * Builds the names of a data file's companion files by swapping its extension, and tests a name's
 * extension without regard to case.
 */
#include "data/db/DararixNomes.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

AnsiString NomeDerivado(std::string_view NomeDados, std::string_view Extensao) {
    return ChangeFileExt(NomeDados, Extensao);
}

AnsiString NomeLC(std::string_view NomeDados) { return NomeDerivado(NomeDados, ".LC"); }

AnsiString NomeIndiceCodigo(std::string_view NomeDados, int N) {
    // Code array N = 2 of "DADOS.DAT" is named "DADOS.I2".
    return NomeDerivado(NomeDados, ".I" + std::to_string(N));
}

AnsiString NomeColuna(std::string_view NomeDados, std::string_view Variavel) {
    // The variable name is used as it stands: Variavel "NOME" gives ".I_NOME".
    return NomeDerivado(NomeDados, ".I_" + AnsiString(Variavel));
}

bool TemExtensao(std::string_view Nome, std::string_view Extensao) {
    return AnsiCompareText(ExtractFileExt(Nome), Extensao) == 0;
}

bool NomeComCabecalhoLB7(std::string_view Nome) {
    return TemExtensao(Nome, ".LBX") || TemExtensao(Nome, ".$$$");
}

bool NomeDBF(std::string_view Nome) { return TemExtensao(Nome, ".DBF"); }
