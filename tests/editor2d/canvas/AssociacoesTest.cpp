// The association evaluator on a shape list: properties, conditions, expressions, the attributes
// and their geometry, scales, the table bounds, and the design kept apart from the display.
#include "editor2d/canvas/Associacoes.h"
#include "editor2d/ShapeModel.h"
#include "foundation/drawing/AMGB.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The shape is built in the model's template, and AdicionaObjeto adds it as the last shape. Its
// text is set afterwards on the stored copy at index K, the new count minus one. Text is the name,
// then "|" fields.
int Add(ShapeModel& M, int Tipo, std::initializer_list<TPontoVetorial> Pontos, std::string_view Texto) {
    TObjetoVetorial& T = M.Template();
    T.Tipo = Tipo;
    T.SubTipo = 0;
    int I = 0;
    for (const TPontoVetorial P : Pontos)
        PoePonto(I++, T, 0, 0, P.x, P.y);
    M.AdicionaObjeto();
    const int K = M.NumeroDeObjetos() - 1;
    DefineTextoDoObjeto(*M.PegaObjeto(K), Texto);
    return K;
}

// Tables as the main form fills them: the fixed rows, then what the test gives.
class AssociacoesTest : public ::testing::Test {
protected:
    // IniciaTabelas clears the shared property and association tables. Entry 0, "Valor", gets 77,
    // the value most rows below use.
    void SetUp() override {
        IniciaTabelas();
        Valor("77");
    }
    void Valor(std::string_view V) { PoePropriedade(0, "Valor", V, ""); }
    // Rows are written from index 0 in order, and rows past the list are not touched. A later,
    // shorter call therefore replaces only the first rows.
    void Associa(std::initializer_list<std::array<const char*, 3>> Linhas) {
        int I = 0;
        for (const auto& L : Linhas)
            PoeAssociacao(I++, L[0], L[1], L[2]);
    }
    TBox Caixa(int I) const { return LimitesDoObjeto(*M.PegaObjeto(I)); }

    ShapeModel M;
};

TEST_F(AssociacoesTest, GeometryFollowsTheValueThroughTheScale) {
    struct Row {
        const char* Atributo;
        const char* Escala;
        TBox Esperada;
        const char* Why;
    };
    // The rectangle spans x 20..40, y 20..50; the scale x 10..60, y 0..100, range 0..200.
    const Row Rows[] = {
        {"LARGURA", "", {20, 20, 77, 50}, "right edge at 77, left stays"},
        {"LARGURA", "ESCALA1", {20, 20, 29.25, 50}, "through the scale: 10 + 77/200 x 50"},
        {"X1", "", {77, 20, 97, 50}, "moved so its left is at 77"},
        {"X2", "", {57, 20, 77, 50}, "moved so its right is at 77"},
        {"X2ABS", "", {20, 20, 77, 50}, "right edge at 77, left stays"},
        {"Y1", "", {20, 23, 40, 53}, "top at 100 - 77"},
        {"Y2", "", {20, -7, 40, 23}, "bottom at 23, unclamped"},
        {"MY", "", {20, 8, 40, 38}, "middle at 23"},
        {"ALTURA", "", {20, 23, 40, 50}, "top edge at 23, bottom stays"},
        {"MX", "", {20, 20, 40, 50}, "no effect"},
        {"VISÍVEL", "", {20, 20, 40, 50}, "no effect"},
    };
    // Each row rebuilds both shapes and the tables, so geometry moved by one row never carries
    // into the next.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        M.LimpaObjetos();
        Add(M, tvRetangulo, {{20, 20}, {40, 50}}, "retangulo1");
        // In the scale text, 200 and 0 are the top and bottom of the range the value is read
        // against.
        Add(M, tvEscala, {{10, 0}, {60, 100}}, "escala1|200|0");
        IniciaTabelas();
        Valor("77");
        // The shape is named "retangulo1": object names match whatever their case, and so do scale
        // names, as "ESCALA1" shows.
        const std::string Objeto = std::string("Retangulo1.") + R.Atributo;
        PoeAssociacao(0, Objeto, "Valor", R.Escala);
        AplicaAssociacoes(M);
        const TBox B = Caixa(0);
        EXPECT_DOUBLE_EQ(B.x1, R.Esperada.x1);
        EXPECT_DOUBLE_EQ(B.y1, R.Esperada.y1);
        EXPECT_DOUBLE_EQ(B.x2, R.Esperada.x2);
        EXPECT_DOUBLE_EQ(B.y2, R.Esperada.y2);
    }
}

// With no scale, y runs upward from 100: the value 30 puts the top at 100 − 30 = 70. The second
// run applies to the already moved shape. 250 is clamped to 100, so the top lands at 0.
TEST_F(AssociacoesTest, Y1ThirtyPutsTheTopAtSeventyAndValuesAreClampedToTheRange) {
    Add(M, tvRetangulo, {{20, 10}, {40, 20}}, "r");
    Associa({{"r.y1", "30", ""}});
    AplicaAssociacoes(M);
    EXPECT_DOUBLE_EQ(Caixa(0).y1, 70);
    Associa({{"r.y1", "250", ""}});
    AplicaAssociacoes(M);
    EXPECT_DOUBLE_EQ(Caixa(0).y1, 0) << "clamped to the maximum 100";
}

TEST_F(AssociacoesTest, ConditionsAndExpressions) {
    struct Row {
        const char* Valor;
        const char* Texto;
        const char* Esperado;
    };
    // An extra ";" field falls into the else part, so "0;2" comes back whole. A CASO with only a
    // default, or an unknown function, gives "".
    const Row Rows[] = {
        {"77", "=SE(VALOR>50;10;90)", "10"},
        {"40", "=SE(VALOR>50;10;90)", "90"},
        {"77", "=SE(VALOR>=77;1;0)", "1"},
        {"77", "=se(valor=77;A;B)", "A"},
        {"77", "=SE(VALOR<>77;1;0)", "0"},
        {"76", "=SE(VALOR<>77;1;0)", "1"},
        {"77", "=SE(VALOR<=77;1;0)", "1"},
        {"77", "=SE(VALOR<77;1;0)", "0"},
        {"77", "=SE(VALOR>>76;1;0)", "1"},
        {"77", "=SE(VALOR=>77;1;0)", "1"},     // "=>" compares texts
        {"77", "=SE(VALOR=>77.0;1;0)", "0"},
        {"77", "=SE(ABC=ABC;1;0)", "0"},       // the left side names nothing: an empty text
        {"77", "=SE(VALOR=SETPOINT;1;0)", "0"}, // "SETPOINT" is no property name here
        {"70", "=SE(VALOR=\"SET POINT\";1;0)", "1"},
        {"40", "=SE(VALOR>50;1;0;2)", "0;2"},
        {"5", "=CASO(VALOR<10;1;VALOR<50;2;3)", "1"},
        {"20", "=CASO(VALOR<10;1;VALOR<50;2;3)", "2"},
        {"60", "=CASO(VALOR<10;1;VALOR<50;2;3)", "3"},
        {"60", "=CASO(3)", ""},
        {"60", "=MAX(1;2)", ""},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Texto);
        SCOPED_TRACE(R.Valor);
        IniciaTabelas();
        Valor(R.Valor);
        // The property's name is stored with its quotes, so only the quoted "SET POINT" finds it.
        // The unquoted SETPOINT row compares against an empty text.
        PoePropriedade(3, "\"Set Point\"", "70", "");
        EXPECT_EQ(AvaliaExpressao(R.Texto, &M), R.Esperado);
    }
}

// Names match whatever their case, accented letters included, and blanks around them are ignored.
// A number is its own value. An unknown name and an empty text both give "".
TEST_F(AssociacoesTest, PropertyLookupIgnoresCaseAndTakesNumbersAsTheyStand) {
    PoePropriedade(8, "Nível"_a, "12.5", "");
    EXPECT_EQ(ValorDaPropriedade("NÍVEL"_a), "12.5");
    EXPECT_EQ(ValorDaPropriedade(" nível "_a), "12.5");
    EXPECT_EQ(ValorDaPropriedade("3.5"), "3.5");
    EXPECT_EQ(ValorDaPropriedade("TANQUE"), "");
    EXPECT_EQ(ValorDaPropriedade(""), "") << "an empty text names no empty table entry";
}

TEST_F(AssociacoesTest, SomaCorAddsPerChannelFromAPropertyOrAShape) {
    PoePropriedade(1, "Cor da frente", "&H00102030", "");
    const int T = Add(M, tvRetangulo, {{0, 0}, {10, 10}}, "tanque");
    M.PegaObjeto(T)->CorPreenchimento = 0x00F0F0F0;
    M.PegaObjeto(T)->CorPreenchimento2 = 0x00000010;
    struct Row {
        const char* Texto;
        std::string Esperado;
    };
    // Channels are clamped to 0..255. In the second row, red 0xF0 + 32 gives 0xFF and blue 0xF0 −
    // 300 gives 0, while green stays 0xF0. That makes 0x0000F0FF.
    const Row Rows[] = {
        // Red 0x30 + 1, green 0x20 + 3 (the fourth field), blue 0x10 + 2 (the third).
        {"=SOMACOR(COR DA FRENTE;1;2;3)", std::to_string(CorPaletaRelativa | 0x00122331)},
        {"=SOMACOR(TANQUE.CORPREENCHIMENTO;32;-300;0)", std::to_string(CorPaletaRelativa | 0x0000F0FF)},
        {"=SOMACOR(TANQUE.CORPREENCHIMENTO2;0;0;0)", std::to_string(CorPaletaRelativa | 0x00000010)},
        {"=SOMACOR(TANQUE.CORLINHA;5;0;0)", std::to_string(CorPaletaRelativa | 0x00000005)},
        {"=SOMACOR(NINGUEM.CORPREENCHIMENTO;1;2;3)", ""},
        {"=SOMACOR(COR DA FRENTE;x;2;3)", ""},
        {"=SOMACOR(COR DA FRENTE;1;2)", ""},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Texto);
        EXPECT_EQ(AvaliaExpressao(R.Texto, &M), R.Esperado);
    }
    // Without a model, a shape colour cannot be looked up, so the result is "".
    EXPECT_EQ(AvaliaExpressao("=SOMACOR(TANQUE.CORPREENCHIMENTO;0;0;0)", nullptr), "");
}

// A text association replaces the first field after the name, and the text is rebuilt as the name
// plus four fields. A colour comes from a property holding a "&H" hex value or from a plain
// number.
TEST_F(AssociacoesTest, ColoursAndTextsAreRebuiltAndBadColoursLeaveTheAttribute) {
    const int T = Add(M, tvTexto, {{0, 0}, {10, 10}}, "t1|old");
    const int E = Add(M, tvEscala, {{0, 0}, {10, 10}}, "esc|100|0|a|b|c|d|e|f|g");
    M.PegaObjeto(T)->CorLinha = 0x123456;
    PoePropriedade(8, "Texto", "novo", "");
    PoePropriedade(9, "Cor", "&H000000FF", "");
    PoePropriedade(10, "Ruim", "&HZZ", "");
    Associa({{"t1.texto", "5", ""},
             {"t1.CorPreenchimento", "Cor", ""},
             {"t1.CorPreenchimento2", "65280", ""},
             {"t1.CorLinha", "Ruim", ""}});
    // MáximoEscala and MínimoEscala write the scale text's first and second fields.
    PoeAssociacao(4, "esc.MáximoEscala"_a, "250", "");
    PoeAssociacao(5, "esc.MínimoEscala"_a, "-5", "");
    AplicaAssociacoes(M);
    const TObjetoVetorial& O = *M.PegaObjeto(T);
    EXPECT_EQ(TextoDoObjeto(O), "t1|5|||");
    EXPECT_EQ(O.CorPreenchimento, 0xFF);
    EXPECT_EQ(O.CorPreenchimento2, 65280);
    EXPECT_EQ(O.CorLinha, 0x123456) << "an unreadable colour leaves the line colour";
    EXPECT_EQ(TextoDoObjeto(*M.PegaObjeto(E)), "esc|250|-5|a|b|c|d|e|f");
}

// Rows without ".", on unknown shapes or with an unknown scale are skipped, and an empty object
// ends the table. The width row with scale "nenhuma" is skipped too. Otherwise the right edge
// would move to 10 before x1 moves the shape. Instead x1 = 5 shifts 20..40 to 5..25.
TEST_F(AssociacoesTest, RowsStopAtTheFirstEmptyObjectAndSkipMissingShapesAndScales) {
    Add(M, tvRetangulo, {{20, 20}, {40, 50}}, "r");
    Associa({{"semponto", "10", ""},
             {"ninguem.largura", "10", ""},
             {"r.largura", "10", "nenhuma"},
             {"r.x1", "5", ""},
             {"", "", ""},
             {"r.largura", "90", ""}});
    AplicaAssociacoes(M);
    const TBox B = Caixa(0);
    EXPECT_DOUBLE_EQ(B.x1, 5);
    EXPECT_DOUBLE_EQ(B.x2, 25) << "the row after the empty one is not applied";
}

// Indexes 0..249 are accepted, while 250 and -1 are refused and not stored. With every row filled,
// they apply in index order, so the last, 249 % 90 = 69, sets x1.
TEST_F(AssociacoesTest, TheTablesHoldTwoHundredFiftyEntries) {
    EXPECT_TRUE(PoePropriedade(MaxEntradasAssociacoes - 1, "Ultima", "1", ""));
    EXPECT_FALSE(PoePropriedade(MaxEntradasAssociacoes, "Alem", "1", ""));
    EXPECT_FALSE(PoeAssociacao(MaxEntradasAssociacoes, "r.x1", "1", ""));
    EXPECT_FALSE(PoeAssociacao(-1, "r.x1", "1", ""));
    EXPECT_EQ(ValorDaPropriedade("ULTIMA"), "1");
    EXPECT_EQ(ValorDaPropriedade("ALEM"), "");

    // Every entry in use: all 250 are applied and nothing past them is read.
    Add(M, tvRetangulo, {{20, 20}, {40, 50}}, "r");
    for (int I = 0; I < MaxEntradasAssociacoes; ++I)
        PoeAssociacao(I, "r.x1", std::to_string(I % 90), "");
    AplicaAssociacoes(M);
    EXPECT_DOUBLE_EQ(Caixa(0).x1, (MaxEntradasAssociacoes - 1) % 90);
}

TEST_F(AssociacoesTest, TheDesignComesBackAfterTheDisplay) {
    const int R = Add(M, tvRetangulo, {{20, 20}, {40, 50}}, "r|a");
    M.PegaObjeto(R)->CorPreenchimento = 0x111111;
    Associa({{"r.largura", "Valor", ""}, {"r.texto", "Valor", ""}, {"r.CorPreenchimento", "255", ""},
             {"r.x1", "10", ""}});
    TDesenhoOriginal Original;
    // Original records each shape's design before the display values change it.
    AplicaAssociacoes(M, &Original);
    EXPECT_DOUBLE_EQ(Caixa(R).x2, 67) << "77 then moved left by 10";
    EXPECT_EQ(TextoDoObjeto(*M.PegaObjeto(R)), "r|77|||");
    EXPECT_EQ(M.PegaObjeto(R)->CorPreenchimento, 255);
    // Restaura puts geometry, text and colours back and leaves Original empty.
    Original.Restaura(M);
    EXPECT_TRUE(Original.Vazio());
    const TBox B = Caixa(R);
    EXPECT_DOUBLE_EQ(B.x1, 20);
    EXPECT_DOUBLE_EQ(B.x2, 40);
    EXPECT_EQ(TextoDoObjeto(*M.PegaObjeto(R)), "r|a");
    EXPECT_EQ(M.PegaObjeto(R)->CorPreenchimento, 0x111111);
}

} // namespace
