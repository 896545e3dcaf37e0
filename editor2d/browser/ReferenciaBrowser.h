// The text rules of the browser's lists: how a line of the host is cleaned up, drawn and turned
// into the reference text that the user inserts into an expression, with its mark and comment.
// Lines carry marks in their first character ("!", "#", "@", "$", "%", "*", ">", "'"), "|"
// starts a comment, "&&&" stands for an argument list and a category ending in "." is a prefix.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// The display clean-up: the comment cut away (for a "Painel.!&" line only the part between
// the "|" and the last "."), then the first of the mark characters found removed once.
AnsiString LimpaLinha(std::string_view Linha);

// The text a list cell shows: cleaned up, without a leading "tag=" or "&", behind one blank,
// only the file name of a path, and "&&&" as "()".
AnsiString TextoDaCelula(std::string_view Linha);

// The first "TAG$&&&" (any case) becomes "Tag$()", then the first "TAG&&&" becomes "Tag()".
AnsiString AjustaTag(std::string_view Texto);

// The tidy-up of a script line: words capitalised outside quotes, blanks around comparison
// signs and brackets, no double blanks; a single quote ends it.
AnsiString FormataComando(std::string_view Texto);

// The selection of the three lists. Geral, Item and Prop are the lines as the grids hold them.
struct TSelecaoBrowser {
    bool TemGeral = false, TemItem = false;
    AnsiString Geral, Item, Prop;
    bool PropsVisivel = false; // the property list is shown and holds lines
};

struct TReferencia {
    AnsiString Texto;
    AnsiString Marca; // "#", "@" or empty
};

// The reference text of a selection and its mark, starting from the mark the chooser had.
TReferencia ReferenciaDaSelecao(const TSelecaoBrowser& S, const AnsiString& MarcaAnterior = {});

// The comment shown below the lists for the selection whose reference text is Referencia.
AnsiString ComentarioDaSelecao(const TSelecaoBrowser& S, const AnsiString& Referencia);

// The name of the picture of a category line: "EXP_" + the category without its mark
// ("!", "#", "@"), without a final "." and without accents.
AnsiString NomeDaFigura(std::string_view Categoria);

// The chosen text handed to the host: "Obj." dropped unless a Prop call with a quoted name
// follows, and a final ".Valor" dropped.
AnsiString TextoParaOHost(std::string_view Referencia);
