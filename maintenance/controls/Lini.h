// Lini: one INI value read or written, and every INI-bound control of a form saved.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

class TComponent;

// Value := the INI value, or Default when missing. The file is named as CaminhoINI names it.
void LeIni(std::string_view Arquivo, std::string_view Secao, std::string_view Chave, AnsiString& Valor,
           std::string_view Default);
// INI write failures reach the caller.
void GravaIni(std::string_view Arquivo, std::string_view Secao, std::string_view Chave, std::string_view Valor);

// Saves every INI-bound edit, check box and combo box the form owns that names an INI file,
// and the inner edit of every such TLSpinEdit.
void SalvaIniForm(TComponent& Form);
