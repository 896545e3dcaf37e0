// The attribute dialog's fields without a window: each kind's record read into the fields
// and written back, the mappings of the line, fill, pattern and gradient controls, the font
// and base-colour descriptions, and the shape's rows of the association grid.
#include "editor2d/atributos/CamposAtributos.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A record as the canvas holds it, its blocks freed at the end.
struct Registro {
    // The record the tests read and write. It is built empty and filled by the constructor below,
    // and the record's own functions free it once.
    TObjetoVetorial O = ObjetoVazio();
    // Every record starts visible, with two points at (10,20) and (40,60) and the given text. The
    // kind-105 test below relies on the second point's 40 and 60 when the page does not move it.
    Registro(std::int32_t Tipo, std::string_view Texto) {
        O.Tipo = Tipo;
        O.Visivel = "1";
        DefineNumPontos(O, 2);
        GravaPonto(O, 0, {10, 20});
        GravaPonto(O, 1, {40, 60});
        DefineTextoDoObjeto(O, Texto);
    }
    ~Registro() { LiberaBlocos(O); }
    // Copying is deleted so the blocks the destructor frees are never freed twice.
    Registro(const Registro&) = delete;
    Registro& operator=(const Registro&) = delete;
};

// Six drawing kinds share the main page. The two screen kinds share the screen page and the two 3D
// frame kinds share the frame page. Each remaining kind has its own page.
TEST(CamposAtributosTest, TheKindChoosesThePage) {
    const struct {
        std::int32_t Tipo;
        TPaginaAtributos Pagina;
    } Rows[] = {
        {tvSegmento, paPrincipal}, {tvPoligono, paPrincipal}, {tvElipse, paPrincipal},
        {tvRetangulo, paPrincipal}, {tvPolilinha, paPrincipal}, {tvLinhas, paPrincipal},
        {tvBloco3D, paBloco3D}, {tvPoligonoTexto, paTela}, {tvRetanguloTexto, paTela},
        {tvEscala, paEscala}, {tvTexto, paTexto}, {tvRetangulo3D, paFrame3D}, {tvLinha3D, paFrame3D},
    };
    for (const auto& Row : Rows)
        EXPECT_EQ(PaginaDoTipo(Row.Tipo), Row.Pagina) << "kind " << Row.Tipo;
}

// OK with nothing changed: the text each page composes from the fields it read.
TEST(CamposAtributosTest, EachKindsTextComesBackThroughItsFields) {
    // Depois is both the text composed from the fields and the text GravaCampos stores, so the two
    // paths must agree. For example, "t2" grows to "t2||Esquerda|Arial,8|": name, empty text, the
    // first alignment, the default font and an empty format.
    const struct {
        std::int32_t Tipo;
        const char* Texto;
        const char* Depois;
        const char* Why;
    } Rows[] = {
        {tvPoligono, "p1", "p1", "the main page keeps the whole text"},
        {tvPoligono, "p1|x|y", "p1|x|y", "even with bars"},
        {tvTexto, "t1|abc|Centro|Arial,10,B|0.1", "t1|abc|Centro|Arial,10,B|0.1", "a text shape"},
        {tvTexto, "t2", "t2||Esquerda|Arial,8|", "a bare name: first alignment, the default font"},
        {tvTexto, "t3|x|Meio||hh:nn:ss", "t3|x|Esquerda|Arial,8|hh:nn:ss", "an unknown alignment reads the first"},
        {tvEscala, "", "escala1|100|0|10|10|Esquerda|15|Arial,8|Baixo-Cima/Esquerda-Direita",
         "an empty scale takes the nine defaults"},
        {tvEscala, "e2|50|-5|5|2|Topo|20|Courier,9,BI|Cima-Baixo/Direita-Esquerda",
         "e2|50|-5|5|2|Topo|20|Courier,9,BI|Cima-Baixo/Direita-Esquerda", "a full scale"},
        {tvEscala, "e3|||||Lado||||", "e3|100|0|10|10|Esquerda|15|Arial,8|Baixo-Cima/Esquerda-Direita",
         "empty fields take their defaults"},
        {tvBloco3D, "bomba.x3d\xA7" "1 0.501 0|90|TAG1|3|2|1|1", "bomba.x3d\xA7" "1 0.501 0|90|TAG1|3|2|1|1",
         "a 3D block with a base colour"},
        {tvBloco3D, "", "|0|||0|1|0", "an empty 3D block: rotation 0, states 0, state 1"},
        {tvBloco3D, "m.objeto3d|12,5|T||||x", "m.objeto3d|12.5|T||0|1|0", "the rotation is read and written again"},
        {tvRetanguloTexto, "2|TAGX", "2|TAGX", "page and tag of a kind 105 are kept"},
        {tvPoligonoTexto, "7", "7", "a page alone"},
        {tvPoligonoTexto, "", "", "nothing"},
        {tvRetangulo3D, "r3d", "r3d", "a 3D frame keeps its name"},
        {tvLinha3D, "l3d|a", "l3d|a", "a 3D line too"},
    };
    // Each row reads the fields, composes them, then writes them back into the same record. A
    // difference between the composed text and the stored text fails one check but not the other.
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        Registro R(Row.Tipo, Row.Texto);
        const TCamposAtributos C = LeCampos(R.O);
        EXPECT_EQ(TextoComposto(C), Row.Depois);
        GravaCampos(C, R.O);
        EXPECT_EQ(TextoDoObjeto(R.O), Row.Depois);
    }
}

TEST(CamposAtributosTest, ThePagesFieldsAsRead) {
    {
        Registro R(tvTexto, "t1|abc|Centro|Arial,10,B|0.1");
        const TCamposAtributos C = LeCampos(R.O);
        EXPECT_EQ(C.NomeTexto, "t1");
        EXPECT_EQ(C.Texto, "abc");
        EXPECT_EQ(C.AlinhamentoTexto, "Centro");
        EXPECT_EQ(C.FonteTexto, "Arial,10,B");
        EXPECT_EQ(C.Formato, "0.1");
    }
    {
        // The base colour after the mark holds channels from 0 to 1, scaled by 255: "0 1 0.2"
        // gives 0, 255 and 0.2 × 255 = 51.
        Registro R(tvBloco3D, "c:\\plan3d\\bomba.x3d\xA7" "0 1 0.2|45|TAG1|3|4|2|0");
        const TCamposAtributos C = LeCampos(R.O);
        EXPECT_EQ(C.Arquivo, "c:\\plan3d\\bomba.x3d");
        EXPECT_TRUE(C.TemCorBase);
        EXPECT_EQ(C.CorBase, PaletteRGB(0, 255, 51));
        EXPECT_EQ(C.Rotacao, "45");
        EXPECT_EQ(C.Tag, "TAG1");
        EXPECT_EQ(C.PaginaTag, "3");
        EXPECT_EQ(C.Estados, "4");
        EXPECT_EQ(C.Estado, "2");
        EXPECT_FALSE(C.DuploEstado);
    }
    {
        // An empty states field reads "0" and an empty state field reads "1", the same defaults
        // the empty-block row above writes back.
        Registro R(tvBloco3D, "b.x3d\xA7|0|||||7");
        const TCamposAtributos C = LeCampos(R.O);
        EXPECT_FALSE(C.TemCorBase) << "nothing after the mark";
        EXPECT_TRUE(C.DuploEstado) << "a non-zero integer";
        EXPECT_EQ(C.Estados, "0");
        EXPECT_EQ(C.Estado, "1");
    }
    {
        Registro R(tvRetanguloTexto, "12|TAG9");
        const TCamposAtributos C = LeCampos(R.O);
        EXPECT_EQ(C.Pagina, "12");
        EXPECT_EQ(C.TagForca, "TAG9");
    }
}

// Mended: page "3" shows the stored page and tag, so OK no longer empties them; an emptied
// tag leaves the page alone.
TEST(CamposAtributosTest, OkOnAScreenShapeKeepsItsPageAndTag) {
    // Both screen kinds run the same two steps. A plain read and write keeps "1|TAG". A tag of
    // blanks then drops the tag field and leaves only the page.
    for (const std::int32_t Tipo : {tvPoligonoTexto, tvRetanguloTexto}) {
        Registro R(Tipo, "1|TAG");
        GravaCampos(LeCampos(R.O), R.O);
        EXPECT_EQ(TextoDoObjeto(R.O), "1|TAG") << "kind " << Tipo;
        TCamposAtributos C = LeCampos(R.O);
        C.TagForca = "  ";
        GravaCampos(C, R.O);
        EXPECT_EQ(TextoDoObjeto(R.O), "1") << "kind " << Tipo;
    }
}

TEST(CamposAtributosTest, AKind105WithAPageSetsItsSecondPoint50ToTheRight) {
    // Only kind 105 with page "3" moves the second point. With x1 = 10 the point moves from 40 to
    // 60. Page "0", a non-numeric page, an empty page and the other screen kind all leave x at 40.
    const struct {
        std::int32_t Tipo;
        const char* Pagina;
        double x1;
        double x2Depois;
    } Rows[] = {
        {tvRetanguloTexto, "3", 10, 60},      {tvRetanguloTexto, "3", 70, 100},
        {tvRetanguloTexto, "0", 10, 40},      {tvRetanguloTexto, "abc", 10, 40},
        {tvRetanguloTexto, "", 10, 40},       {tvPoligonoTexto, "3", 10, 40},
    };
    for (const auto& Row : Rows) {
        // The record starts with an empty text, and point 0 is overwritten so the row's x1 is the
        // only input that varies.
        Registro R(Row.Tipo, "");
        GravaPonto(R.O, 0, {Row.x1, 20});
        TCamposAtributos C = LeCampos(R.O);
        C.Pagina = Row.Pagina;
        GravaCampos(C, R.O);
        EXPECT_DOUBLE_EQ(LePonto(R.O, 1).x, Row.x2Depois) << Row.Tipo << " " << Row.Pagina;
        EXPECT_DOUBLE_EQ(LePonto(R.O, 1).y, 60) << "y stays";
    }
}

TEST(CamposAtributosTest, RecordFieldsToControlsAndBack) {
    // The record's three bytes, followed by what the line, fill, pattern and direction controls
    // should show for them.
    struct Caso {
        std::int32_t Tipo = tvPoligono;
        std::uint8_t Estilo = 0, Preenchimento = 0, Direcao = 0;
        // What the controls show.
        bool Linha = true;
        int IndiceEstilo = 0;
        bool Preenche = true;
        int Padrao = 0;
        int Dir = 0;
        const char* Why = "";
    };
    // Style bytes 0 to 4 are list indices. Style 5 unchecks the line with no item. Fill 0 is
    // solid, fill 1 unchecks the fill, and fills 2 to 7 show patterns 1 to 6. Bytes out of range
    // show -1 with the box still checked.
    const Caso Rows[] = {
        {tvPoligono, 0, 0, 0, true, 0, true, 0, 0, "solid line, solid fill, direction 0"},
        {tvPoligono, 5, 1, 3, false, -1, false, 0, 3, "no line, no fill"},
        {tvPoligono, 3, 2, 4, true, 3, true, 1, 4, "dash-dot, the first hatch"},
        {tvPoligono, 4, 7, 1, true, 4, true, 6, 1, "the last style and pattern"},
        {tvPoligono, 6, 9, 9, true, -1, true, -1, -1, "values no control shows"},
        {tvElipse, 0, 0, 1, true, 0, true, 0, 4, "an ellipse shows direction 4"},
    };
    for (const Caso& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        Registro R(Row.Tipo, "x");
        R.O.EstiloLinha = Row.Estilo;
        R.O.Preenchimento = Row.Preenchimento;
        R.O.DirecaoGradiente = Row.Direcao;
        const TCamposAtributos C = LeCampos(R.O);
        EXPECT_EQ(C.Linha, Row.Linha);
        EXPECT_EQ(C.Estilo, Row.IndiceEstilo);
        EXPECT_EQ(C.Preenchimento, Row.Preenche);
        EXPECT_EQ(C.Padrao, Row.Padrao);
        EXPECT_EQ(C.Direcao, Row.Dir);
    }

    // What OK stores for each state of the controls.
    const struct {
        std::int32_t Tipo;
        bool Linha;
        int Estilo;
        bool Preenche;
        int Padrao;
        int Dir;
        std::uint8_t EstiloLinha, Preenchimento, DirecaoGradiente;
    } Escritos[] = {
        {tvPoligono, false, 3, true, 0, 0, 5, 0, 0},    // unchecked line: 5
        {tvPoligono, true, 0, true, 0, 1, 0, 0, 1},     // checked with item 0: 0
        {tvPoligono, true, -1, true, 0, 2, 0, 0, 2},    // no item: 0
        {tvPoligono, true, 2, false, 4, 3, 2, 1, 3},    // unchecked fill: 1
        {tvPoligono, true, 4, true, 1, 4, 4, 2, 4},     // item "2" is index 1 + 1
        {tvPoligono, true, 1, true, 6, -1, 1, 7, 2},    // no direction button: 2
        {tvElipse, true, 1, true, 0, 0, 1, 0, 4},       // an ellipse stores 4
        {tvElipse, true, 1, true, 0, -1, 1, 0, 4},
    };
    for (const auto& E : Escritos) {
        Registro R(E.Tipo, "x");
        TCamposAtributos C = LeCampos(R.O);
        C.Linha = E.Linha;
        C.Estilo = E.Estilo;
        C.Preenchimento = E.Preenche;
        C.Padrao = E.Padrao;
        C.Direcao = E.Dir;
        GravaCampos(C, R.O);
        EXPECT_EQ(R.O.EstiloLinha, E.EstiloLinha);
        EXPECT_EQ(R.O.Preenchimento, E.Preenchimento);
        EXPECT_EQ(R.O.DirecaoGradiente, E.DirecaoGradiente);
    }
}

TEST(CamposAtributosTest, ColoursStateGradientThicknessAndFrameType) {
    // A 3D frame, so the frame type (Parametro) and a thickness above the line styles' range are
    // both exercised.
    Registro R(tvRetangulo3D, "r");
    R.O.CorLinha = 0x112233;
    R.O.CorPreenchimento = 0x445566;
    // A colour with the high bit set is copied into the field and back unchanged, not converted to
    // RGB.
    R.O.CorPreenchimento2 = static_cast<TColor>(0x80000005);
    R.O.Estado = 0;
    R.O.Gradiente = 1;
    R.O.Espessura = 12; // a frame of twelve rings
    R.O.Parametro = 3;
    TCamposAtributos C = LeCampos(R.O);
    EXPECT_EQ(C.CorLinha, 0x112233);
    EXPECT_EQ(C.CorFundo, 0x445566);
    EXPECT_EQ(C.CorFundo2, static_cast<TColor>(0x80000005));
    // Ativado reads the inverse of Estado: 0 is active and 1 is not. The second write below stores
    // 1 for an inactive shape.
    EXPECT_TRUE(C.Ativado);
    EXPECT_TRUE(C.Gradiente);
    EXPECT_EQ(C.Espessura, 12);
    EXPECT_EQ(C.TipoFrame, 3);
    EXPECT_TRUE(C.Visivel);
    GravaCampos(C, R.O);
    EXPECT_EQ(int{R.O.Espessura}, 12) << "a thickness above 7 comes back as it was";
    EXPECT_EQ(int{R.O.Parametro}, 3);
    EXPECT_EQ(int{R.O.Estado}, 0);
    EXPECT_EQ(R.O.Gradiente, 1);

    C.Ativado = false;
    C.Gradiente = false;
    C.CorLinha = clRed;
    C.TipoFrame = 1;
    C.Espessura = 2;
    GravaCampos(C, R.O);
    EXPECT_EQ(int{R.O.Estado}, 1);
    EXPECT_EQ(R.O.Gradiente, 0);
    EXPECT_EQ(int{R.O.CorLinha}, clRed);
    EXPECT_EQ(int{R.O.Parametro}, 1);
    EXPECT_EQ(int{R.O.Espessura}, 2);

    R.O.Visivel = "0";
    EXPECT_FALSE(LeCampos(R.O).Visivel);
    R.O.Estado = 1;
    EXPECT_FALSE(LeCampos(R.O).Ativado);
    // Visibility is stored as the text "1" or "0", and LeCampos reads "0" as hidden.
    EXPECT_STREQ(TextoVisivel(true), "1");
    EXPECT_STREQ(TextoVisivel(false), "0");
}

TEST(CamposAtributosTest, FontDescriptions) {
    // Each description is read, then written again from what was read. The Escrita column shows
    // the normal form.
    const struct {
        const char* Descricao;
        const char* Nome;
        int Tamanho;
        TFontStyles Estilos;
        const char* Escrita;
    } Rows[] = {
        {"Arial,10,B", "Arial", 10, {fsBold}, "Arial,10,B"},
        {"Arial,8", "Arial", 8, {}, "Arial,8"},
        {"Courier New,12,SUIB", "Courier New", 12, {fsBold, fsItalic, fsUnderline, fsStrikeOut}, "Courier New,12,BIUS"},
        {"Times,x,i", "Times", 8, {fsItalic}, "Times,8,I"},
        {"", "Arial", 8, {}, "Arial,8"},
        {"   ", "Arial", 8, {}, "Arial,8"},
        {"Verdana", "Verdana", 8, {}, "Verdana,8"},
        {",,,,", "", 8, {}, ",8"},
        {"Arial,99999999999999", "Arial", 8, {}, "Arial,8"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Descricao);
        const TFonteLida F = LeDescricaoDaFonte(Row.Descricao);
        EXPECT_EQ(F.Nome, Row.Nome);
        EXPECT_EQ(F.Tamanho, Row.Tamanho);
        EXPECT_TRUE(F.Estilos == Row.Estilos);
        EXPECT_EQ(DescricaoDaFonte(F.Nome, F.Tamanho, F.Estilos), Row.Escrita);
    }
}

TEST(CamposAtributosTest, BaseColourTexts) {
    // Each channel is divided by 255 and cut, not rounded, to three decimals. So 128/255 = 0.50196
    // gives "0.501", 1/255 = 0.0039 gives "0.003", and 255 gives "1".
    EXPECT_EQ(TextoDaCorBase(RGB(255, 128, 0)), "\xA7" "1 0.501 0");
    EXPECT_EQ(TextoDaCorBase(RGB(1, 51, 100)), "\xA7" "0.003 0.2 0.392");
    // Reading multiplies by 255 and rounds: 0.501 × 255 = 127.755 gives 128, so cutting on write
    // does not lose the channel.
    EXPECT_EQ(CorBaseDoTexto("\xA7" "1 0.501 0"), PaletteRGB(255, 128, 0));
    // Three decimals hold every channel: written and read again, each comes back.
    for (int V = 0; V < 256; ++V) {
        const auto C = static_cast<std::uint8_t>(V);
        const auto D = static_cast<std::uint8_t>(255 - V);
        ASSERT_EQ(CorBaseDoTexto(TextoDaCorBase(RGB(C, D, C))), PaletteRGB(C, D, C)) << V;
    }
    // Texts no editor wrote still give a colour.
    const struct {
        const char* Texto;
        TColor Cor;
    } Corrompidos[] = {
        {"\xA7", PaletteRGB(0, 0, 0)},
        {"\xA7" "abc", PaletteRGB(0, 0, 0)},
        {"\xA7" "1", PaletteRGB(255, 0, 0)},
        {"\xA7" "2 -1 NAN", PaletteRGB(255, 0, 0)},
        {"\xA7" "1e308 0,5 0.5", PaletteRGB(255, 128, 128)},
        {"\xA7   1    1   1  ", PaletteRGB(255, 255, 255)},
    };
    for (const auto& Row : Corrompidos)
        EXPECT_EQ(CorBaseDoTexto(Row.Texto), Row.Cor) << Row.Texto;
}

// Composite texts no editor wrote: every page still reads defined fields and composes again.
TEST(CamposAtributosTest, CorruptCompositeTextsReadWithoutHarm) {
    // A hundred thousand bars, embedded NUL bytes, repeated mark bytes and a long unbroken text
    // test every kind's splitting.
    const std::string Longa(100000, '|');
    const std::string Nul("a\0b|c\0d", 7);
    for (const std::int32_t Tipo : {tvEscala, tvTexto, tvBloco3D, tvRetanguloTexto, tvRetangulo3D}) {
        for (const std::string& Texto : {std::string("|"), std::string("||||||||||||||||"), Longa, Nul,
                                         std::string("\xA7\xA7\xA7|\xA7"), std::string(5000, 'x')}) {
            // The check is only that composing is stable after one pass. The first composed text
            // may differ from the corrupt input.
            Registro R(Tipo, Texto);
            const TCamposAtributos C = LeCampos(R.O);
            const AnsiString Uma = TextoComposto(C);
            Registro S(Tipo, Uma);
            EXPECT_EQ(TextoComposto(LeCampos(S.O)), Uma) << "kind " << Tipo << ": a second pass changes nothing";
        }
    }
}

// ---- associations ----

TLinhasAssociacao Grade(std::initializer_list<std::initializer_list<const char*>> Linhas, int Total = 10) {
    // Row 0 is the header with five column captions. Each given row is padded to five cells, and
    // the grid is padded with empty rows until it has Total rows, header included.
    TLinhasAssociacao G;
    G.push_back({"Objeto", "Oper.", "Propriedade", "Escala", "Condi\xE7\xE3o"});
    for (const auto& L : Linhas) {
        std::vector<AnsiString> Linha;
        for (const char* C : L)
            Linha.emplace_back(C);
        Linha.resize(5);
        G.push_back(Linha);
    }
    while (static_cast<int>(G.size()) < Total)
        G.emplace_back(5);
    return G;
}

// One string per row below the header: object, property and scale (columns 0, 2 and 3). The
// operator and condition columns are not compared.
std::vector<std::string> Objetos(const TLinhasAssociacao& G) {
    std::vector<std::string> R;
    for (std::size_t I = 1; I < G.size(); ++I)
        R.push_back(G[I][0] + "=" + G[I][2] + "/" + G[I][3]);
    return R;
}

TEST(AssociacoesDoDialogoTest, TheShapesKnownRowsAreTakenAndOthersLeftAlone) {
    const TLinhasAssociacao G = Grade({
        {"p1.X1", " =", "nivel", "escala1"},
        {"p2.X1", " =", "outra", ""},
        {"p1.Cor", " =", "cor", ""},
        {"semponto", " =", "x", ""},
        {"P1.largura", " =", "vazao", "e2"},
        {"p1.m\xE1ximoescala", " =", "max", ""},
        {"p1.M\xCDNIMOESCALA", " =", "min", ""},
        {"p1.CorPreenchimento", " =", "fundo", ""},
        {"p1.CORLINHA", " =", "linha", ""},
        {"p1.Texto", " =", "txt", ""},
        {"p1.Y2ABS", " =", "y2", "e3"},
        {"p10.X1", " =", "engano", ""},
    }, 20);
    TLigacoes L;
    // The shape's name is the text before the first bar, matched against the part before the dot
    // in any case. So "P1.largura" is taken but "p10.X1" and "p2.X1" are not. Unknown properties
    // such as "Cor" and rows without a dot stay in the grid.
    const std::vector<int> Tomadas = TomaAssociacoes(G, "P1|qualquer", false, L);
    // Indices are grid rows, with the header at row 0. Rows 2, 3, 4, 10 and 12 are left out here.
    EXPECT_EQ(Tomadas, (std::vector<int>{1, 5, 6, 7, 8, 9, 11}));
    // X1 fills dimension 0, Largura dimension 2 and Y2ABS dimension 11. The scale column travels
    // with each property.
    EXPECT_EQ(L.Dimensoes[0].Propriedade, "nivel");
    EXPECT_EQ(L.Dimensoes[0].Escala, "escala1");
    EXPECT_EQ(L.Dimensoes[3].Propriedade, "");
    EXPECT_EQ(L.Dimensoes[2].Propriedade, "vazao") << "Largura is the third row";
    EXPECT_EQ(L.Dimensoes[2].Escala, "e2");
    EXPECT_EQ(L.Dimensoes[11].Propriedade, "y2");
    EXPECT_EQ(L.PropMaximo, "max") << "upper-cased in Windows-1252";
    EXPECT_EQ(L.PropMinimo, "min");
    EXPECT_EQ(L.PropCorFundo, "fundo");
    EXPECT_EQ(L.PropCorLinha, "linha");
    EXPECT_EQ(L.TextoTag, "") << "Texto counts on the text page only";

    TLigacoes NoTexto;
    // With the text page flag set, the Texto row (10) is taken as well.
    EXPECT_EQ(TomaAssociacoes(G, "p1", true, NoTexto), (std::vector<int>{1, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(NoTexto.TextoTag, "txt");
}

TEST(AssociacoesDoDialogoTest, BindingX1AndLarguraLeavesExactlyTwoRowsFromTheFirstEmptyOne) {
    TLinhasAssociacao G = Grade({
        {"p1.X1", " =", "velha", "escala9"},
        {"p2.Y1", " =", "b", ""},
        {"p1.Largura", " =", "velha2", ""},
        {"p1.Cor", " =", "c", ""},
        {"p3.X1", " =", "d", ""},
    });
    TLigacoes L;
    // Rows 1 (p1.X1) and 3 (p1.Largura) are the shape's; the other three belong to other shapes or
    // to an unknown property.
    const std::vector<int> Tomadas = TomaAssociacoes(G, "p1", false, L);
    ASSERT_EQ(Tomadas, (std::vector<int>{1, 3}));
    TLigacoes Novas;
    Novas.Dimensoes[0] = {"nivel", "escala1"};
    Novas.Dimensoes[2] = {"vazao", "escala1"};
    // The taken rows are removed and the rest move up. The new bindings go from the first empty
    // row in dimension order. The old scale escala9 is not kept.
    DevolveAssociacoes(G, Tomadas, "p1", Novas, false);
    EXPECT_EQ(Objetos(G), (std::vector<std::string>{
                              "p2.Y1=b/", "p1.Cor=c/", "p3.X1=d/", "p1.X1=nivel/escala1", "p1.Largura=vazao/escala1",
                              "=/", "=/", "=/", "=/"}))
        << "the taken rows go (the right ones), the others move up, the new rows follow";
    EXPECT_EQ(G.size(), 10U) << "the grid keeps its rows";
}

TEST(AssociacoesDoDialogoTest, EveryBindingIsWrittenInItsOrder) {
    TLinhasAssociacao G = Grade({});
    TLigacoes L;
    L.Dimensoes[1] = {"a", "e1"};
    L.Dimensoes[9] = {"b", ""};
    L.PropMaximo = "max";
    L.PropMinimo = "min";
    L.PropCorFundo = "fundo";
    L.PropCorLinha = "linha";
    L.TextoTag = "txt";
    // Empty dimensions write no row. The rest follow in this order: the dimensions by index, then
    // maximum, minimum, fill colour, line colour and Texto. The shape name "t1" is cut from the
    // text at the first bar.
    DevolveAssociacoes(G, {}, "t1|abc|Centro", L, true);
    EXPECT_EQ(Objetos(G), (std::vector<std::string>{
                              "t1.Y1=a/e1", "t1.Y1ABS=b/", "t1.M\xE1ximoEscala=max/", "t1.M\xEDnimoEscala=min/",
                              "t1.CorPreenchimento=fundo/", "t1.CorLinha=linha/", "t1.Texto=txt/", "=/", "=/"}));
    TLinhasAssociacao H = Grade({});
    DevolveAssociacoes(H, {}, "t1", L, false);
    EXPECT_EQ(Objetos(H)[6], "=/") << "no Texto row off the text page";
}

// Mended: rows past a blank row and rows past the grid's end are not lost.
TEST(AssociacoesDoDialogoTest, NoRowIsLostWhenTheGridIsFullOrHasGaps) {
    // A grid of four rows (header plus three full rows) grows by two rows to hold both bindings.
    TLinhasAssociacao Cheia = Grade({{"a.X1", "", "1", ""}, {"b.X1", "", "2", ""}, {"c.X1", "", "3", ""}}, 4);
    TLigacoes L;
    L.Dimensoes[0] = {"nivel", "escala1"};
    L.Dimensoes[1] = {"vazao", "escala1"};
    DevolveAssociacoes(Cheia, {}, "p1", L, false);
    EXPECT_EQ(Objetos(Cheia), (std::vector<std::string>{"a.X1=1/", "b.X1=2/", "c.X1=3/", "p1.X1=nivel/escala1",
                                                         "p1.Y1=vazao/escala1"}));
    EXPECT_EQ(Cheia[4].size(), 5U) << "new rows have every column";

    // The first binding fills the blank row between a and c. The second goes to the next empty row
    // after c, and the grid keeps its six rows.
    TLinhasAssociacao Lacuna = Grade({{"a.X1", "", "1", ""}, {"", "", "", ""}, {"c.X1", "", "3", ""}}, 6);
    DevolveAssociacoes(Lacuna, {}, "p1", L, false);
    EXPECT_EQ(Objetos(Lacuna), (std::vector<std::string>{"a.X1=1/", "p1.X1=nivel/escala1", "c.X1=3/",
                                                          "p1.Y1=vazao/escala1", "=/"}));
}

TEST(AssociacoesDoDialogoTest, TakingAndWritingBackUnchangedKeepsTheBindings) {
    // Here the shape's rows are 2 and 3.
    TLinhasAssociacao G = Grade({{"x.X1", "", "k", ""}, {"p1.X1", "", "nivel", "escala1"}, {"p1.CorLinha", "", "c", ""}});
    TLigacoes L;
    const auto T = TomaAssociacoes(G, "p1", false, L);
    // After removal x.X1 stays first, and the shape's two rows come back after it in binding
    // order: X1 before CorLinha.
    DevolveAssociacoes(G, T, "p1", L, false);
    EXPECT_EQ(Objetos(G)[0], "x.X1=k/");
    EXPECT_EQ(Objetos(G)[1], "p1.X1=nivel/escala1");
    EXPECT_EQ(Objetos(G)[2], "p1.CorLinha=c/");
    EXPECT_EQ(Objetos(G)[3], "=/");
}

} // namespace
