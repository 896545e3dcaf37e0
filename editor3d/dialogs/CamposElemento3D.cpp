// The element name text's split and compose, in the steps of the dialog's own code.
#include "editor3d/dialogs/CamposElemento3D.h"

#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

#include <vector>

namespace {

constexpr std::string_view PrefixoEscala = "@escala|";
// The cut skips the "v|" field along with the prefix, whatever letter stands there, so the maximum
// is the first field read.
constexpr std::size_t CortaEscala = 10; // "@escala|v|"

// The text before the next "|" (all of it when there is none), and the rest after that "|".
AnsiString TiraCampo(std::string_view& Resto) {
    const std::size_t P = Resto.find('|');
    AnsiString Campo(Resto.substr(0, P));
    // With no "|" left, the rest becomes empty, so any later call returns an empty field instead
    // of repeating the last one.
    Resto = P == std::string_view::npos ? std::string_view() : Resto.substr(P + 1);
    return Campo;
}

// Splits at every "|" and keeps empty fields, so n bars give n + 1 fields; for example, "#a|0|t|"
// gives "#a", "0", "t" and "".
std::vector<std::string_view> Campos(std::string_view Texto) {
    std::vector<std::string_view> R;
    for (;;) {
        const std::size_t P = Texto.find('|');
        R.push_back(Texto.substr(0, P));
        if (P == std::string_view::npos)
            return R;
        Texto.remove_prefix(P + 1);
    }
}

// Field N (from 1) of the "|"-split text, or Padrao when the text has fewer.
AnsiString Campo(const std::vector<std::string_view>& Lista, std::size_t N, std::string_view Padrao) {
    // N counts from 1; for example, with three fields, Campo(Lista, 5, "0") returns "0".
    return AnsiString(N <= Lista.size() ? Lista[N - 1] : Padrao);
}

void DivideLigacao(std::string_view Resto, TCamposElemento3D& C) {
    Resto.remove_prefix(1); // the "!"
    C.Nome = TiraCampo(Resto);
    // Example: "!nome|cor=T1|2" gives Nome "nome", Propriedade "cor", Tag "T1" and Formato "2";
    // without "=", the property is "texto" and the whole rest is the tag.
    if (const std::size_t Igual = Resto.find('='); Igual != std::string_view::npos) {
        // The property is trimmed and lowercased so it can be looked up among the combo box's
        // lowercase items.
        C.Propriedade = AnsiLowerCase(Trim(Resto.substr(0, Igual)));
        Resto.remove_prefix(Igual + 1);
    } else {
        C.Propriedade = "texto";
    }
    // With a second "|", the tag and format are kept untrimmed; with none, the tag is trimmed and
    // Formato stays empty.
    if (Resto.find('|') != std::string_view::npos) {
        C.Tag = TiraCampo(Resto);
        C.Formato = TiraCampo(Resto);
    } else {
        C.Tag = Trim(Resto);
    }
}

void DivideEscala(std::string_view Resto, TCamposElemento3D& C) {
    C.Forma = feEscala;
    // std::min keeps a text shorter than "@escala|v|" from cutting past its end.
    Resto.remove_prefix(std::min(CortaEscala, Resto.size()));
    C.Maximo = TiraCampo(Resto);
    C.Minimo = TiraCampo(Resto);
    C.Divisao = TiraCampo(Resto);
    C.Subdivisao = TiraCampo(Resto);
}

void DivideSubobjeto(std::string_view Texto, TCamposElemento3D& C) {
    C.Forma = feSubobjeto;
    const auto Lista = Campos(Texto);
    // The first field loses its "#" and its extension, matching the bare name that the file
    // chooser stores.
    C.Arquivo = ChangeFileExt(Lista[0].substr(1), "");
    // Only fields 3, 5, 6 and 8 are read; the others are the constants that ComponeNomeElemento3D
    // writes back.
    C.Estados = Campo(Lista, 5, "0");
    C.Atual = Campo(Lista, 6, "1");
    C.TagArquivo = Campo(Lista, 3, "");
    C.Nome = Campo(Lista, 8, "");
}

} // namespace

TCamposElemento3D DivideNomeElemento3D(std::string_view Texto) {
    TCamposElemento3D C;
    // Any text without "|", the empty text included, is a plain name, so front() is reached only
    // on a non-empty text.
    if (Texto.find('|') == std::string_view::npos)
        C.Nome = AnsiString(Texto);
    else if (Texto.front() == '!')
        DivideLigacao(Texto, C);
    else if (Texto.substr(0, PrefixoEscala.size()) == PrefixoEscala)
        DivideEscala(Texto, C);
    else if (Texto.front() == '#')
        DivideSubobjeto(Texto, C);
    return C;
}

AnsiString ComponeNomeElemento3D(const TCamposElemento3D& C) {
    switch (C.Forma) {
    case feEscala:
        return "@escala|v|" + C.Maximo + "|" + C.Minimo + "|" + C.Divisao + "|" + C.Subdivisao + "|";
    case feSubobjeto:
        // Writes the fields at the same positions that DivideSubobjeto reads, with the constant
        // fields 2, 4, 7 and 9 in between.
        return "#" + C.Arquivo + "|0|" + C.TagArquivo + "|0|" + C.Estados + "|" + C.Atual + "|0|" + C.Nome + "|1";
    case feNormal:
    default:
        // A blank tag drops the property and the format and returns only the name; for example,
        // Nome "a", Propriedade "cor", Tag "T" and an empty Formato give "!a|cor=T|".
        if (Trim(C.Tag).empty())
            return C.Nome;
        return "!" + C.Nome + "|" + C.Propriedade + "=" + C.Tag + "|" + C.Formato;
    }
}
