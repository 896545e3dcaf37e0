// MensagemDeErro: what failed, in the user's words. The layer reports file failures as the
// Windows error numbers of GetLastError; the suite's boxes and logs show them in Portuguese,
// with the file they concern.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

// The reason, without a final full stop: 5 gives "acesso negado".
AnsiString DescricaoDoErro(std::uint32_t Codigo);

// "Não foi possível <Acao> <Arquivo>: <reason>." (Acao as "gravar", "copiar", "ler").
AnsiString FalhaNoArquivo(std::string_view Acao, std::string_view Arquivo, std::uint32_t Codigo);
