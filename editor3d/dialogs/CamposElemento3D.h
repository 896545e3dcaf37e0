// The fields of a 3D element's name text as the attribute dialog edits them, and the two
// directions between text and fields: a plain name or a tag binding ("!name|property=tag|
// decimals"), a ruler ("@escala|v|max|min|division|subdivision|") or a sub-object
// ("#file|0|tag|0|states|current|0|name|1").
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

enum TFormaElemento3D : std::uint8_t { feNormal, feEscala, feSubobjeto };

struct TCamposElemento3D {
    TFormaElemento3D Forma = feNormal;
    AnsiString Nome;
    // Normal: the bound property ("" for none, or one the list does not hold), the tag and
    // the decimals.
    AnsiString Propriedade;
    AnsiString Tag;
    AnsiString Formato;
    // Ruler, with the dialog's starting texts.
    AnsiString Maximo = "100";
    AnsiString Minimo = "0";
    AnsiString Divisao = "10";
    AnsiString Subdivisao = "5";
    // Sub-object: the file without folder or extension, its tag, state count and state.
    AnsiString Arquivo;
    AnsiString TagArquivo;
    AnsiString Estados;
    AnsiString Atual;
};

// The dialog's starting fields filled from the name text; a text with "|" of no known form
// fills nothing.
TCamposElemento3D DivideNomeElemento3D(std::string_view Texto);
// The name text of the fields as the dialog returns it on OK.
AnsiString ComponeNomeElemento3D(const TCamposElemento3D& Campos);
