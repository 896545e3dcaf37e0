// InstallList: the uninstall list "UNINST.INI" an installer writes, read whole into memory
// before anything is deleted, since the list itself may be among what goes.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>
#include <vector>

struct TInstallList {
    AnsiString Grupo;                  // [PRINCIPAL] Grupo: start-menu folder and uninstall key
    std::vector<AnsiString> Arquivos;  // [PRINCIPAL] Arquivo1 .. Arquivo<Itens>, in that order
    std::vector<AnsiString> Desktops;  // [LINKS] Desktop1 .. Desktop<NDesktops>
    std::vector<AnsiString> Links;     // [LINKS] Link1 .. Link<NLinks>
};

// Missing counts read as 0 and missing or empty entries are left out, so a count far beyond
// the entries the file holds costs nothing. A missing file reads as an empty list.
TInstallList ReadInstallList(std::string_view FileName);
