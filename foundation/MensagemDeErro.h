// MensagemDeErro: what failed, in the user's words. The layer reports file failures as the
// Windows error numbers of GetLastError; the suite's boxes and logs show them in Portuguese,
// with the file they concern.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <string_view>

// The reason, without a final full stop: 5 gives "acesso negado".
AnsiString DescricaoDoErro(std::uint32_t Codigo);

// "Não foi possível <Acao> <Arquivo>: <reason>." (Acao as "gravar", "copiar", "ler").
AnsiString FalhaNoArquivo(std::string_view Acao, std::string_view Arquivo, std::uint32_t Codigo);


// The error number the file layer gave with Erro (EStreamError, EInOutError,
// EIniFileException), 8 for memory that could not be had (EOutOfMemory); 0 for none.
std::uint32_t CodigoDoErro(const Exception& Erro);

// A save of Arquivo that failed with Erro, as every program tells it: "Não foi possível gravar
// <Arquivo>: <reason>.", the reason from the error number the file layer gave (EStreamError,
// EInOutError). An error without one (a value that cannot be written) keeps its own text.
AnsiString FalhaAoSalvar(std::string_view Arquivo, const Exception& Erro);

// An open of Arquivo that failed with Erro: "Não foi possível abrir <Arquivo>: <reason>." for
// the file layer's errors, "Não foi possível abrir <Arquivo>:" and a line with the error's own
// text for the others (a file found damaged says how).
AnsiString FalhaAoAbrir(std::string_view Arquivo, const Exception& Erro);

// An INI file's write that failed, raised again in the words of every failed save: an
// EIniFileException "Não foi possível gravar <file>: <reason>." with the same file and cause.
[[noreturn]] void RelancaFalhaDoIni(const EIniFileException& Erro);

// Runs Grava, the writes of one INI file, so that a failed write tells it as every save does.
template <class TGrava>
void GravaNoIni(TGrava&& Grava) {
    try {
        Grava();
    } catch (const EIniFileException& E) {
        RelancaFalhaDoIni(E);
    }
}
