// MensagemDeErro: the Portuguese texts of the error numbers the layer gives.
#include "foundation/MensagemDeErro.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntConvert.h"

// Codes not listed fall to the default, "erro do sistema " plus the number in decimal, so every
// code yields some text; 0 gives "operação concluída".
AnsiString DescricaoDoErro(std::uint32_t Codigo) {
    switch (Codigo) {
    case 0: return "operação concluída"_a;
    case 2: return "o arquivo não foi encontrado"_a;
    case 3: return "a pasta não foi encontrada"_a;
    case 4: return "arquivos abertos demais";
    case 5: return "acesso negado";
    case 6: return "identificador inválido"_a;
    case 8: return "memória insuficiente"_a;
    case 17: return "não é possível mover o arquivo para outro disco"_a;
    case 19: return "o disco está protegido contra gravação"_a;
    case 29: return "erro de gravação no disco"_a;
    case 30: return "erro de leitura no disco"_a;
    case 31: return "o dispositivo não está funcionando"_a;
    case 32: return "o arquivo está sendo usado por outro programa"_a;
    case 80: return "o arquivo já existe"_a;
    case 87: return "parâmetro incorreto"_a;
    case 112: return "não há espaço suficiente no disco"_a;
    case 123: return "o nome do arquivo ou da pasta é inválido"_a;
    case 145: return "a pasta não está vazia"_a;
    case 206: return "o nome do arquivo é longo demais"_a;
    case 336: return "há uma pasta com esse nome"_a;
    case 1921: return "o nome do arquivo não pôde ser resolvido"_a;
    default: return "erro do sistema " + IntToStr(Codigo);
    }
}

// Joins verb, file and reason without quoting either. For example, Acao "gravar", Arquivo "a.txt"
// and Codigo 5 give "Não foi possível gravar a.txt: acesso negado.".
AnsiString FalhaNoArquivo(std::string_view Acao, std::string_view Arquivo, std::uint32_t Codigo) {
    return "Não foi possível "_a + AnsiString(Acao) + " " + AnsiString(Arquivo) + ": " +
           DescricaoDoErro(Codigo) + ".";
}

// The casts are tried in order and the first match wins. An exception of none of these four kinds,
// or one whose stored code is 0, yields 0, which callers read as having no file-layer number.
std::uint32_t CodigoDoErro(const Exception& Erro) {
    if (const auto* E = dynamic_cast<const EStreamError*>(&Erro))
        return E->ErrorCode;
    if (const auto* E = dynamic_cast<const EInOutError*>(&Erro))
        return static_cast<std::uint32_t>(E->ErrorCode);
    if (const auto* E = dynamic_cast<const EIniFileException*>(&Erro))
        return E->ErrorCode;
    if (dynamic_cast<const EOutOfMemory*>(&Erro))
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    return 0;
}

AnsiString FalhaAoSalvar(std::string_view Arquivo, const Exception& Erro) {
    const std::uint32_t Codigo = CodigoDoErro(Erro);
    // A code of 0 means there is no number to describe, so the exception's own message is returned
    // unchanged instead of a sentence about the file.
    return Codigo ? FalhaNoArquivo("gravar", Arquivo, Codigo) : Erro.Message();
}

AnsiString FalhaAoAbrir(std::string_view Arquivo, const Exception& Erro) {
    if (const std::uint32_t Codigo = CodigoDoErro(Erro))
        return FalhaNoArquivo("abrir", Arquivo, Codigo);
    // Without a code the file name still leads, and the error's own text follows on a new line.
    return "Não foi possível abrir "_a + AnsiString(Arquivo) + ":\n" + Erro.Message();
}

void RelancaFalhaDoIni(const EIniFileException& Erro) {
    // Rebuilds only the message through FalhaAoSalvar and keeps FileName and ErrorCode, so a
    // handler of EIniFileException still sees the same file and cause.
    throw EIniFileException(FalhaAoSalvar(Erro.FileName, Erro), Erro.FileName, Erro.ErrorCode);
}
