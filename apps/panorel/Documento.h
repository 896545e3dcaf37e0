// The 2D editor's document beside its shapes: the property and association grids as the INI
// file "<name>.ini" keeps them (sections PROP and ASSOCIA), and the document named on the
// command line.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

#include <string_view>

class TGEX;
class TIniFile;

// Property grid rows: titles, then the eight fixed properties, then the user's from row 9.
inline constexpr int LinhasFixasDePropriedades = 8;

// The document a command-line argument names. An absolute path ("/x", "\x", "c:\x") stands as
// it is; a path with "\" after its first character (the suite's "objs\x.lobjp") is taken from
// the program's folder; any other from the current folder.
AnsiString ResolveArgumento(std::string_view Argumento, std::string_view PastaPrograma,
                            std::string_view PastaAtual);
// The long form of a path: a path here has no other.
AnsiString NomeLongo(std::string_view Caminho);

// Empties both grids and writes the titles and the fixed property rows.
void IniciaGrades(TGEX& Propriedades, TGEX& Associacoes);
// 8 + the user rows from row 9 up to the first blank name.
int NumPropriedades(const TGEX& Propriedades);
// The rows from row 1 whose "Objeto" is not blank, up to the first blank one.
int NumAssociacoes(const TGEX& Associacoes);

// Fills the grids from the document's INI file; a missing key gives its default.
void LeIniDoDocumento(const TIniFile& Ini, TGEX& Propriedades, TGEX& Associacoes);
// Writes the document's keys over the file's (other keys stay). Every colour is read before
// the first key is written: a cell that is no colour raises EConvertError, naming it, and
// writes nothing.
void GravaIniDoDocumento(TIniFile& Ini, const TGEX& Propriedades, const TGEX& Associacoes);
