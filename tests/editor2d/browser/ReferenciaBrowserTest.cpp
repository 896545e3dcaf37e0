// The browser's text rules: clean-up, cell text, the tag spelling, the reference text of a
// selection with its mark and comment, and the text handed to the host.
#include "editor2d/browser/ReferenciaBrowser.h"

#include <gtest/gtest.h>

namespace {

// Entrada is a plain char pointer, so Latin-1 bytes can be written as escapes in the tables.
struct TCasoTexto {
    const char* Entrada;
    AnsiString Esperado;
};

// The comment runs from "|" up to the next "." or the end of the text. Text after that "." stays,
// so "Painel.!&botao1|Bot\xE3o de partida.Texto" keeps ".Texto". At most one mark is removed, and
// "'" and "@" count as marks. An empty text stays empty.
TEST(ReferenciaBrowserTest, ACleanedUpLineLosesItsCommentAndOneMark) {
    const TCasoTexto Casos[] = {
        {"!&caixa1|Caixa de entrada", "&caixa1"},
        {"Painel.!&botao1|Bot\xE3o de partida.Texto", "Painel.&botao1.Texto"},
        {"Painel.!&botao1|sem ponto depois", "Painel.&botao1"},
        {"'um coment\xE1rio", "um coment\xE1rio"},
        {"x>y#", "xy#"},        // ">" is tried before "#"
        {"a#b!c", "a#bc"},      // "!" before "#"
        {"@global", "global"},
        {"%*x", "*x"},          // only one mark goes, "%" before "*"
        {"semmarca", "semmarca"},
        {"", ""},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(LimpaLinha(C.Entrada), C.Esperado) << C.Entrada;
}

// The cell keeps only what follows "=", and only the file name of a path. Every "&&&" becomes
// "()", and the result is put behind one blank.
TEST(ReferenciaBrowserTest, ACellShowsTheCleanedLineBehindABlank) {
    const TCasoTexto Casos[] = {
        {"!&caixa1|Caixa de entrada", " caixa1"},
        {"#tag=Nivel", " Nivel"},
        {"Tag=Nivel", " Nivel"},
        {"c:\\dados\\planilha.lb", " planilha.lb"},
        {"Tag&&&", " Tag()"},
        {"Soma&&& e Media&&&", " Soma() e Media()"},
        {">Painel", " Painel"},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TextoDaCelula(C.Entrada), C.Esperado) << C.Entrada;
}

// Only the first "TAG$&&&" and the first "TAG&&&", in any case, are rewritten. Later ones are
// kept, and a text without them passes unchanged.
TEST(ReferenciaBrowserTest, TagArgumentListsAreSpelledAsCalls) {
    const TCasoTexto Casos[] = {
        {"TAG$&&&.valor", "Tag$().valor"},
        {"tag&&&", "Tag()"},
        {"Tag$&&&+TAG&&&", "Tag$()+Tag()"},
        {"tag$&&& tag$&&&", "Tag$() tag$&&&"}, // the first of each only
        {"Nivel", "Nivel"},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(AjustaTag(C.Entrada), C.Esperado) << C.Entrada;
}

// Runs of blanks outside quotes shrink to one, and each word gets one capital letter. Signs get
// blanks around them: ">=" stays whole, while ":=" and "<>" are split. The text after "'" is kept
// as written, and the blank before it goes.
TEST(ReferenciaBrowserTest, AScriptLineIsTidiedUp) {
    const TCasoTexto Casos[] = {
        {"  se  x>=1 entao  ", "Se X >= 1 Entao"},
        {"a=\"texto  livre\"", "A = \"texto  livre\""},
        {"x(1,2)", "X ( 1 ,2 ) "},
        {"y:=3 'Coment\xE1rio  aqui", "Y : = 3'Coment\xE1rio  aqui"},
        {"MAIUSCULA minuscula", "Maiuscula Minuscula"},
        {"a<>b", "A <  > B"}, // only "=" joins a sign
    };
    for (const auto& C : Casos)
        EXPECT_EQ(FormataComando(C.Entrada), C.Esperado) << C.Entrada;
}

// Both lists count as non-empty. The property list counts as visible only when Prop is given;
// otherwise Prop is "".
TSelecaoBrowser Sel(const char* Geral, const char* Item, const char* Prop = nullptr) {
    TSelecaoBrowser S;
    S.TemGeral = S.TemItem = true;
    S.Geral = Geral;
    S.Item = Item;
    S.PropsVisivel = Prop != nullptr;
    S.Prop = Prop ? Prop : "";
    return S;
}

// The cases fix the mark: "#" for a "!" or "#" item, "@" for an "@" category, none otherwise. They
// also fix the property spelling: accents and "'" go, and a blank becomes "_". Under tags, "valor"
// adds nothing to the tag and other properties are appended.
TEST(ReferenciaBrowserTest, TheReferenceTextOfASelection) {
    struct {
        TSelecaoBrowser S;
        AnsiString Texto, Marca;
    } const Casos[] = {
        {Sel("Objetos.", "!&caixa1|Caixa de entrada"), "Objetos.&caixa1", "#"},
        {Sel("Objetos.", ">Painel"), "Painel", ""}, // stands alone
        {Sel("Arquivos.", "c:\\dados\\rel.txt"), "rel.txt", ""},
        {Sel("Objetos.", "!&caixa1", "Texto"), "Objetos.&caixa1.Texto", "#"},
        // An item with a comment keeps the property chosen (it went after the comment and
        // was cut away with it).
        {Sel("Objetos.", "!&caixa1|Caixa de entrada", "Texto"), "Objetos.&caixa1.Texto", "#"},
        {Sel("Painel.", "!&botao1|Bot\xE3o de partida", "Texto"), "Painel.&botao1.Texto", "#"},
        {Sel("Objetos.", "!&caixa1", "M\xE1ximo Escala"), "Objetos.&caixa1.Maximo_Escala", "#"},
        {Sel("Objetos.", "!&caixa1", "'Vis\xEDvel"), "Objetos.&caixa1.Visivel", "#"},
        {Sel("Propriedades", "Valor"), "Valor", ""},
        {Sel("TAGS", "#tag=Nivel", "valor"), "tag=Nivel", "#"},
        {Sel("TAGS", "#tag=Nivel", "Alarme"), "tag=Nivel.Alarme", "#"},
        {Sel("TAGS", "Motor", "Ligado"), "Ligado", ""}, // the property line itself
        {Sel("Tags", "#tag=Caldeira.Temp|Temperatura", "Alarme"), "Caldeira.Temp.Alarme", "#"},
        {Sel("Tags", "#tag=Caldeira.Temp", "Valor"), "Caldeira.Temp", "#"},
        {Sel("Obj.", "Tanque.", "Valor"), "Obj.Tanque.Valor", ""}, // ".." loses one "."
        {Sel("@Globais.", "Contador"), "Globais.Contador", "@"},
        {Sel("MATEMATICA", "=SE(Valor<50;0;1)|SE(condi\xE7\xE3o;ent\xE3o;sen\xE3o)"), "=SE(Valor<50;0;1)", ""},
    };
    for (const auto& C : Casos) {
        const TReferencia R = ReferenciaDaSelecao(C.S);
        EXPECT_EQ(R.Texto, C.Texto) << C.S.Geral << " / " << C.S.Item << " / " << C.S.Prop;
        EXPECT_EQ(R.Marca, C.Marca) << C.S.Geral << " / " << C.S.Item << " / " << C.S.Prop;
    }
}

// The texts in Geral and Item are ignored once either list reports itself empty.
TEST(ReferenciaBrowserTest, AnEmptyListGivesNoReference) {
    TSelecaoBrowser S = Sel("Objetos.", "!&caixa1");
    S.TemItem = false;
    EXPECT_EQ(ReferenciaDaSelecao(S).Texto, "");
    S = Sel("Objetos.", "!&caixa1");
    S.TemGeral = false;
    EXPECT_EQ(ReferenciaDaSelecao(S).Texto, "");
}

// An item comment gives "reference:\r\ncomment". A chosen property gives "Objeto:" over the
// reference. EsteObjeto under Painel has a fixed help text. Anything else gives "".
TEST(ReferenciaBrowserTest, TheCommentOfASelection) {
    const auto Item = Sel("Objetos.", "!&caixa1|Caixa de entrada");
    EXPECT_EQ(ComentarioDaSelecao(Item, "Objetos.&caixa1"), "Objetos.&caixa1:\r\nCaixa de entrada");
    const auto ComProps = Sel("Objetos.", "!&caixa1", "Texto");
    EXPECT_EQ(ComentarioDaSelecao(ComProps, "Objetos.&caixa1.Texto"), "Objeto:\r\nObjetos.&caixa1.Texto");
    EXPECT_EQ(ComentarioDaSelecao(Sel("Propriedades", "Valor"), "Valor"), "");
    EXPECT_EQ(ComentarioDaSelecao(Sel("Painel.", "EsteObjeto", "Texto"), "Painel.EsteObjeto.Texto"),
              "Objeto visual relativo ao evento atual. Ex: s=Painel.EsteObjeto.Texto");
}

// A leading "Obj." and the last ".part" are dropped from a plain name. A Prop(...) call keeps its
// "Obj." prefix. Text not starting with "Obj." passes unchanged.
TEST(ReferenciaBrowserTest, TheTextHandedToTheHost) {
    const TCasoTexto Casos[] = {
        {"Obj.Tanque.Valor", "Tanque"},
        {"Obj.Prop(\"N\xEDvel do tanque\").Valor", "Obj.Prop(\"N\xEDvel do tanque\")"},
        {"Obj.Motor", "Motor"},
        {"Tanque.Valor", "Tanque.Valor"}, // only after "Obj."
        {"Objetos.&caixa1.Texto", "Objetos.&caixa1.Texto"},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TextoParaOHost(C.Entrada), C.Esperado) << C.Entrada;
}

// "EXP_" goes before the category name. The leading mark, the trailing "." and accents are
// removed, and the case is kept.
TEST(ReferenciaBrowserTest, ACategoryPictureIsNamedAfterIt) {
    EXPECT_EQ(NomeDaFigura("!Matem\xE1tica."), "EXP_Matematica");
    EXPECT_EQ(NomeDaFigura("TEMPO"), "EXP_TEMPO");
    EXPECT_EQ(NomeDaFigura("#TAGs"), "EXP_TAGs");
    EXPECT_EQ(NomeDaFigura("Objetos."), "EXP_Objetos");
}

} // namespace
