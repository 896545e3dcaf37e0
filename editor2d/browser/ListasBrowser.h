// The browser's files: the two lists shipped beside the program ("CMDLISTA.DAT", the reference
// text of every entry in walk order; "CMDBROWSER.DAT", "[NAME]" sections of command lines) and
// the position cache "CMDBROWSER.DA5" in the user's own folder, one line per entry:
// upper-cased text cut before "(" and "[", TAB, type, TAB, category row, TAB, item row, TAB,
// property row (-1 without properties), TAB; lines end in CR LF.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>
#include <vector>

class TStrings;

inline constexpr std::string_view ArquivoListaDeComandos = "CMDLISTA.DAT";
inline constexpr std::string_view ArquivoListaDoBrowser = "CMDBROWSER.DAT";
inline constexpr std::string_view ArquivoCacheDoBrowser = "CMDBROWSER.DA5";

enum class TFormatoLista { Comandos, Secoes };

// Reads a list into Linhas. A missing file is an empty list. A file that cannot be read or
// that is not such a list leaves Linhas empty and says why in Erro (false).
bool LeListaDoBrowser(const AnsiString& Arquivo, TFormatoLista Formato, TStrings& Linhas, AnsiString& Erro);

// The section names of a "[NAME]" list, in file order, and the lines of one section.
std::vector<AnsiString> SecoesDaLista(const TStrings& Linhas);
std::vector<AnsiString> LinhasDaSecao(const TStrings& Linhas, std::string_view Secao);

struct TLinhaCache {
    AnsiString Texto;
    int Tipo = 0, Geral = 0, Item = 0, Prop = -1;
};

// The cache's key of a reference text: upper case, cut before its first "(" and its first
// "[", trimmed.
AnsiString ChaveDoCache(std::string_view Referencia);
AnsiString FormataLinhaCache(const TLinhaCache& Linha);
// False for a line the cache format cannot hold.
bool LeLinhaCache(std::string_view Linha, TLinhaCache& Saida);

// Where the cache lives: the user's folder of the suite (rtl's WindowsFolder), never the
// program's folder, which may be read-only.
AnsiString ArquivoDoCache();

// Loads the cache file: false, and Linhas empty, when it is missing, damaged or cut short
// (the caller then builds it again).
bool LeCache(const AnsiString& Arquivo, TStrings& Linhas);
// Writes the cache through the save helper; false with the reason in Erro.
bool GravaCache(const AnsiString& Arquivo, const TStrings& Linhas, AnsiString& Erro);
