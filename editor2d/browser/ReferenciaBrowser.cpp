// The browser's text rules, kept apart from the forms so the chooser, the cache walk and the
// tests share one definition of every reference text.
#include "editor2d/browser/ReferenciaBrowser.h"

#include "foundation/aleph.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

namespace {

// The order matters: LimpaLinha removes only the first mark in this order that the text contains.
constexpr std::string_view Marcas = "'>!@#%*";

bool ComecaSemCaixa(std::string_view Texto, std::string_view Prefixo) {
    return Texto.size() >= Prefixo.size() && AnsiSameText(Texto.substr(0, Prefixo.size()), Prefixo);
}

// Replaces the first occurrence of De, in any case, by Para.
AnsiString TrocaPrimeiro(std::string_view Texto, std::string_view De, std::string_view Para) {
    // The position is found in an upper-cased copy and used on the original, so the replacement
    // keeps the rest of the text in its own case.
    const AnsiString Maiusculo = AnsiUpperCase(Texto);
    const auto Pos = Maiusculo.find(AnsiUpperCase(De));
    AnsiString R(Texto);
    if (Pos != AnsiString::npos)
        R.replace(Pos, De.size(), Para);
    return R;
}

bool EhLetra(char C) {
    const auto B = static_cast<unsigned char>(C);
    return (B >= 'a' && B <= 'z') || (B >= 'A' && B <= 'Z') || (B >= 0xC0 && B != 0xD7 && B != 0xF7);
}

bool EhValor(std::string_view P) { return AnsiSameText(P, "valor"); }

} // namespace

AnsiString LimpaLinha(std::string_view Linha) {
    AnsiString R(Linha);
    const auto Barra = R.find('|');
    const auto Ponto = R.rfind('.');
    // Panel lines starting "Painel.!&" keep what follows their comment: the text from the bar up
    // to the last dot goes, so "Painel.!&X|nota.Valor" becomes "Painel.!&X.Valor". Other lines
    // simply lose everything from the bar on.
    if (R.starts_with("Painel.!&") && Barra != AnsiString::npos && Ponto != AnsiString::npos && Barra < Ponto)
        R.erase(Barra, Ponto - Barra);
    else if (Barra != AnsiString::npos)
        R.resize(Barra);
    // Only one character is removed. In the example, "!" is the first mark found in Marcas order,
    // leaving "Painel.&X.Valor".
    for (const char Marca : Marcas)
        if (const auto Pos = R.find(Marca); Pos != AnsiString::npos) {
            R.erase(Pos, 1);
            break;
        }
    return R;
}

AnsiString TextoDaCelula(std::string_view Linha) {
    AnsiString T = LimpaLinha(Linha);
    if (ComecaSemCaixa(T, "tag="))
        T.erase(0, 4);
    else if (T.starts_with('&'))
        T.erase(0, 1);
    // The leading space is part of the cell text. When there is a backslash, only the file name is
    // kept and the space is added again.
    T = " " + T;
    if (T.find('\\') != AnsiString::npos)
        T = " " + ExtractFileName(T.substr(1));
    // "&&&" becomes "()", which is one character shorter, so the next search starts right after
    // the inserted "()". For example, "A&&&" ends as " A()".
    for (auto Pos = T.find("&&&"); Pos != AnsiString::npos; Pos = T.find("&&&", Pos + 2))
        T.replace(Pos, 3, "()");
    return T;
}

AnsiString AjustaTag(std::string_view Texto) {
    // Both searches ignore case, and only the first of each pattern is changed.
    return TrocaPrimeiro(TrocaPrimeiro(Texto, "TAG$&&&", "Tag$()"), "TAG&&&", "Tag()");
}

AnsiString FormataComando(std::string_view Entrada) {
    const AnsiString Texto = Trim(Entrada);
    AnsiString R;
    bool Aspas = false, NaPalavra = false;
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        const char C = Texto[I];
        const char Proximo = I + 1 < Texto.size() ? Texto[I + 1] : '\0';
        // An apostrophe outside quotes starts a comment, which is copied as it stands along with
        // everything after it.
        if (!Aspas && C == '\'') {
            R += Texto.substr(I);
            break;
        }
        if (C == '"')
            Aspas = !Aspas;
        if (Aspas || C == '"') {
            R += C;
            NaPalavra = false;
            continue;
        }
        // Words are capitalised: the first letter of a run is upper-cased and the rest
        // lower-cased. Digits and symbols end a run, so "x1y" becomes "X1Y".
        if (EhLetra(C) || C == '_') {
            const AnsiString Letra(1, C);
            R += NaPalavra ? AnsiLowerCase(Letra) : AnsiUpperCase(Letra);
            NaPalavra = true;
            continue;
        }
        NaPalavra = false;
        // A space is kept only before a letter, so runs of spaces shrink to the last one and
        // spaces before digits or symbols vanish. For example, "if  x=1 then" becomes "If X = 1
        // Then".
        if (C == ' ') {
            if (Proximo != ' ' && EhLetra(Proximo))
                R += C;
        } else if (AnsiString("<>()=").find(C) != AnsiString::npos) {
            R += ' ';
            R += C;
            if (Proximo == '=') {
                R += '=';
                ++I;
            }
            R += ' ';
        } else if (C == ',' || C == ':') {
            R += ' ';
            R += C;
        } else {
            R += C;
        }
    }
    return R;
}

TReferencia ReferenciaDaSelecao(const TSelecaoBrowser& S, const AnsiString& MarcaAnterior) {
    // The previous mark is kept unless the code below decides a new one. Without both a category
    // and an item, the text is empty.
    TReferencia Ref{{}, MarcaAnterior};
    if (!S.TemGeral || !S.TemItem)
        return Ref;
    AnsiString L = S.Item;
    // A category containing a dot prefixes its items, unless the item is a path, which keeps only
    // its file name, or starts with ">", which just drops that character.
    if (S.Geral.find('.') != AnsiString::npos) {
        if (L.find('\\') != AnsiString::npos)
            L = ExtractFileName(L);
        else if (L.starts_with('>'))
            L.erase(0, 1);
        else
            L = S.Geral + L;
    }
    AnsiString R = L;
    if (S.PropsVisivel) {
        AnsiString P = S.Prop;
        const bool Tag = L.starts_with("#tag=");
        if (L.find('.') == AnsiString::npos) {
            // An item without a dot, when it is not a tag, is replaced by the chosen property
            // alone.
            if (!Tag) {
                R = P;
            } else {
                R = L;
                // The property "valor", in any case, and an empty property are left off tag
                // references.
                if (!P.empty() && !EhValor(P))
                    R += "." + P;
                // The tag's own first character, "#", becomes the mark.
                Ref.Marca = AnsiString(1, L[0]);
            }
        } else {
            if (P.starts_with('\''))
                P.erase(0, 1);
            // A property with spaces or accents is rewritten without them before being appended.
            if (P.find(' ') != AnsiString::npos || TiraAcentos(P) != P)
                P = TiraAcentosEspacos(P);
            P = LimpaLinha(P);
            if (!Tag) {
                // Before the item's comment: appended after it, the clean-up that cuts the
                // comment took the chosen property away with it.
                R = L;
                if (const auto Barra = R.find('|'); Barra != AnsiString::npos)
                    R.insert(Barra, "." + P);
                else
                    R += "." + P;
            } else {
                R = L;
                R.erase(1, 4); // "#tag=" keeps its "#"
                if (!P.empty() && !EhValor(P)) {
                    if (const auto Barra = R.find('|'); Barra != AnsiString::npos)
                        R.insert(Barra, "." + P);
                    else
                        R += "." + P;
                }
            }
        }
        // Collapses only the first ".." that the joins produced, for example an item ending in "."
        // followed by ".Prop".
        if (const auto Dois = R.find(".."); Dois != AnsiString::npos)
            R.erase(Dois, 1);
    }
    const AnsiString Antes = R.substr(0, R.find('|'));
    // Only the part before the comment decides the mark: any of ">", "!" or "#" gives "#", and a
    // leading "@" gives "@".
    if (Antes.find_first_of(">!#") != AnsiString::npos)
        Ref.Marca = "#";
    else if (Antes.starts_with('@'))
        Ref.Marca = "@";
    // Each pass of LimpaLinha removes one mark, so two passes can remove two.
    Ref.Texto = LimpaLinha(LimpaLinha(R));
    return Ref;
}

AnsiString ComentarioDaSelecao(const TSelecaoBrowser& S, const AnsiString& Referencia) {
    AnsiString C;
    // The item's comment after its bar is shown under the reference. When there is none and
    // properties are visible, the reference is shown under "Objeto:".
    if (const auto Barra = S.Item.find('|'); S.TemItem && Barra != AnsiString::npos)
        C = Referencia + ":\r\n" + S.Item.substr(Barra + 1);
    else if (S.PropsVisivel)
        C = "Objeto:\r\n" + Referencia;
    // This text replaces whatever was built above.
    if (Referencia.starts_with("Painel.EsteObjeto."))
        C = "Objeto visual relativo ao evento atual. Ex: s=Painel.EsteObjeto.Texto";
    return C;
}

AnsiString NomeDaFigura(std::string_view Categoria) {
    AnsiString N(Categoria);
    // One leading "!", "#" or "@" and one trailing dot are removed before the accents, so "#Soma."
    // gives "EXP_Soma".
    if (!N.empty() && (N[0] == '!' || N[0] == '#' || N[0] == '@'))
        N.erase(0, 1);
    if (N.ends_with('.'))
        N.pop_back();
    return "EXP_" + TiraAcentos(N);
}

AnsiString TextoParaOHost(std::string_view Referencia) {
    AnsiString T(Referencia);
    // Only references starting with "Obj." change. "Obj.Botao.Valor" gives "Botao", while a
    // reference with '.Prop("' keeps its "Obj." and only loses a trailing ".Valor".
    if (T.starts_with("Obj.")) {
        if (T.find(".Prop(\"") == AnsiString::npos)
            T.erase(0, 4);
        if (T.ends_with(".Valor"))
            T.resize(T.size() - 6);
    }
    return T;
}
