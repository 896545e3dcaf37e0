// The 2D editor's document without its form: the shapes file "<name>.lobjp", the property and
// association grids as the INI file "<name>.ini" keeps them (sections PROP and ASSOCIA), the
// icon "<name>.bmp", opening and saving the three, and the document named on the command
// line.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <string_view>

class ShapeModel;
class TGEX;
class TIniFile;

// Property grid rows: titles, then the eight fixed properties, then the user's from row 9.
inline constexpr int LinhasFixasDePropriedades = 8;

// The document a command-line argument names. An absolute path ("/x", "\x", "c:\x") stands as
// it is; a path with "\" after its first character (the suite's "objs\x.lobjp") is taken from
// the program's folder; any other from the current folder.
AnsiString ResolveArgumento(std::string_view Argumento, std::string_view PastaPrograma,
                            std::string_view PastaAtual);
// The documents' folder the file dialogs start in: the program folder's "objs/", made when it
// is missing (a folder that cannot be made is left to the dialog, which then starts elsewhere).
AnsiString PastaDosDocumentos(std::string_view PastaPrograma);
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

// The document's other files: the name with its extension changed to ".ini" or ".bmp".
AnsiString NomeDoIni(const AnsiString& Nome);
AnsiString NomeDoIcone(const AnsiString& Nome);

// Reads the shapes file Nome into Objetos, then the grids from "<name>.ini" when it exists
// (defaults otherwise). A shapes file that cannot be read raises (EShapeFileError,
// EFOpenError) before the shapes or the grids change. A save of the two files that was cut off
// between their renames is finished first; where it cannot be (a folder the user may not
// write), the two files of one whole save are read, nothing on disk changes, and Aviso says so
// (GravacaoNaoTerminada; empty otherwise).
void AbreDocumento(const AnsiString& Nome, ShapeModel& Objetos, TGEX& Propriedades, TGEX& Associacoes,
                   AnsiString* Aviso = nullptr);
// What the user is told then: "A última gravação de <name> foi interrompida e não pôde ser
// terminada: <reason>. ...".
AnsiString GravacaoNaoTerminada(const AnsiString& Nome, std::uint32_t Codigo);

// Saves the document as Nome: the shapes file and the INI file are both written beside their
// names and replace the old ones only once both are written, so on a failure neither changes.
// False then, with Erro saying, in Portuguese, which file and why. Then the icon (Icone, the
// bitmap's bytes; none when empty): an icon that cannot be written leaves the old one, and the
// document counts as saved.
bool SalvaDocumento(const AnsiString& Nome, const ShapeModel& Objetos, const TGEX& Propriedades,
                    const TGEX& Associacoes, std::string_view Icone, AnsiString& Erro);
