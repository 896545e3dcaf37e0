// Names, the template, new shapes, serialising one shape, and hit tests over the list.
#include "ShapeTestSupport.h"

#include "platform/rtl/BlockTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

using namespace ShapeTest;

void Rename(ShapeModel& Model, int I, std::string_view Text) {
    DefineTextoDoObjeto(*Model.PegaObjeto(I), Text);
}

// NovoNome compares the stem without regard to case and reads the digits after it up to a "|".
// Here poligono1 gives 1, "Poligono7|x" gives 7 and poligonoX gives nothing, so the next name is
// poligono8. For the stem retangulo, the rest "3d2" of retangulo3d2 is not a plain number, so the
// result is retangulo1.
TEST(ShapeModelTest, NovoNomeTakesTheLargestNumberPlusOne) {
    ShapeModel Model;
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono1") << "no list";
    // The four names these shapes get on adding are all overwritten by the renames below.
    for (int I = 0; I < 4; ++I)
        Add(Model, tvPoligono, stPoligono, {{1, 1}, {5, 1}, {3, 4}});
    Rename(Model, 0, "poligono1");
    Rename(Model, 1, "Poligono7|x");
    Rename(Model, 2, "poligonoX");
    Rename(Model, 3, "retangulo3d2");
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono8");
    EXPECT_EQ(Model.NovoNome("retangulo"), "retangulo1") << "rest 3d2 counts as 0";
    EXPECT_EQ(Model.NovoNome("elipse"), "elipse1");
}

// NovoNome keeps its numbers between calls: every way the list's names change must show in
// the next name (the largest number after the stem, plus one).
TEST(ShapeModelTest, NovoNomeFollowsEveryChangeOfTheNames) {
    // Even indexes get polygons and odd ones get ellipses, so the list holds poligono1..6 at
    // 0,2,..,10 and elipse1..6 at 1,3,..,11. The next names are therefore number 7.
    ShapeModel Model;
    for (int I = 0; I < 12; ++I)
        Add(Model, I % 2 ? tvElipse : tvPoligono, stPoligono, {{1, 1}, {5, 1}, {3, 4}});
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono7");
    EXPECT_EQ(Model.NovoNome("elipse"), "elipse7");
    // Index 0 held poligono1; as poligono40 it raises the largest number to 40.
    Rename(Model, 0, "poligono40");
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono41") << "a renamed shape";
    // A name with another stem drops out of the count, so the largest number falls back to
    // poligono6's 6.
    Rename(Model, 0, "tanque");
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono7") << "the largest renamed away";
    // Index 0 is now tanque, so the polygons left are poligono2..6 at 2..10. Deleting index 10
    // leaves 5 as the largest number.
    Model.ApagaObjeto(10); // poligono6
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono6") << "a deleted shape";
    Add(Model, tvPoligono, stPoligono, {{1, 1}, {5, 1}, {3, 4}});
    EXPECT_EQ(TextoDoObjeto(*Model.PegaObjeto(Model.NumeroDeObjetos() - 1)), "poligono6");
    EXPECT_EQ(Model.NovoNome("poligono"), "poligono7") << "the shape just added";
    EXPECT_EQ(Model.NovoNome("elipse"), "elipse7");
    // Index 1 is elipse1, so the copy inserted at 0 first shares that name before it is renamed.
    Model.InsereSerializado(0, Model.SerializaObjeto(1), false); // a copy of elipse1
    Rename(Model, 0, "elipse90");
    EXPECT_EQ(Model.NovoNome("elipse"), "elipse91") << "an inserted shape";
    const AnsiString Image = Model.SerializaObjetos();
    ShapeModel Other;
    // LeDados takes the image's bytes as a pointer and a length, so the AnsiString's chars are
    // viewed as uint8.
    Other.LeDados({reinterpret_cast<const std::uint8_t*>(Image.data()), Image.size()});
    EXPECT_EQ(Other.NovoNome("elipse"), "elipse91") << "a list read from an image";
    Model.LimpaObjetos();
    EXPECT_EQ(Model.NovoNome("elipse"), "elipse1") << "an emptied list";
    // The list was emptied above, so these get retangulo1..300 in order.
    for (int I = 0; I < 300; ++I)
        Add(Model, tvRetangulo, 0, {{1, 1}, {5, 9}});
    EXPECT_EQ(TextoDoObjeto(*Model.PegaObjeto(299)), "retangulo300");
    EXPECT_EQ(Model.NovoNome("retangulo"), "retangulo301");
    // After the stem retangulo3, the digits of retangulo31..39 give 1..9, while retangulo30 and
    // retangulo300 give 0. The largest is 9, so the result is retangulo3 followed by 10.
    EXPECT_EQ(Model.NovoNome("retangulo3"), "retangulo310") << "for this stem retangulo39 counts 9";
}

// AchaObjeto compares only the part of a name before "|" or ";", without regard to case. It
// searches from the end of the list and gives -1 when nothing matches.
TEST(ShapeModelTest, AchaObjetoMatchesNamesFromTheLast) {
    ShapeModel Model;
    Add(Model, tvEscala, 0, {{1, 1}, {5, 9}});
    Add(Model, tvRetangulo, 0, {{1, 1}, {5, 9}});
    // The second rectangle is named retangulo2 until the rename makes it a second "retangulo1",
    // with a suffix after ";".
    Add(Model, tvRetangulo, 0, {{1, 1}, {5, 9}});
    Rename(Model, 2, "retangulo1;comentario");
    EXPECT_EQ(TextoDoObjeto(*Model.PegaObjeto(0)), "escala1|100|0|10|10");
    EXPECT_EQ(Model.AchaObjeto("ESCALA1"), 0);
    EXPECT_EQ(Model.AchaObjeto("Retangulo1"), 2) << "the later of two equal names";
    EXPECT_EQ(Model.AchaObjeto("nada"), -1);
    Rename(Model, 1, "válvula"_a);
    EXPECT_EQ(Model.AchaObjeto("VÁLVULA"_a), 1) << "accented letters fold too";
}

// One row for each kind of shape: the Tipo and SubTipo that are drawn, and the text and styles the
// new shape must have.
struct KindCase {
    std::int32_t Tipo, SubTipo;
    const char* Text;
    std::int32_t Espessura, CorLinha, CorPreenchimento;
    std::uint8_t Preenchimento;
};

TEST(ShapeModelTest, NewShapesTakeTheirKindsNameAndStyles) {
    const KindCase Cases[] = {
        {tvPoligono, stPoligono, "poligono1", 0, 0, 0xFFFFFF, 0},
        {tvPoligono, stCano, "cano1", 2, 0x02004040, 0x02000000, 0},
        {tvElipse, 0, "elipse1", 0, 0, 0xFFFFFF, 0},
        {tvCubo, 0, "cubo1", 0, 0, 0xFFFFFF, 0},
        {tvCilindro, 0, "cilindro1", 0, 0, 0xFFFFFF, 0},
        {tvRetanguloGradiente, 0, "retangulo1", 0, 0, 0xFFFFFF, 0},
        {tvRetangulo, 0, "retangulo1", 0, 0, 0xFFFFFF, 0},
        {tvRetangulo3D, 0, "retangulo3d1", 0, 0, static_cast<std::int32_t>(0x8000000F), 0},
        {tvLinha3D, 0, "linha3d1", 0, 0, 0xFFFFFF, 0},
        {tvEscala, 0, "escala1|100|0|10|10", 0, 0, 0xFFFFFF, 1},
        {tvTexto, 0, "texto1|texto1", 0, 0, 0xFFFFFF, 1},
        {tvPolilinha, 0, "", 7, 0, 0xFFFFFF, 1},
        {tvPoligonoTexto, 0, "1", 0, 0x808080, 0x808080, 0},
        {tvRetanguloTexto, 0, "1", 0, 0x008000, 0x008000, 0},
        {tvLinhas, 0, "linhas1", 0, 0, 0xFFFFFF, 1},
        {tvConector, stConector, "", 3, 0, 0xFFFFFF, 0},
    };
    for (const KindCase& C : Cases) {
        // Tipo * 1000 + SubTipo names the failing row in the trace.
        SCOPED_TRACE(C.Tipo * 1000 + C.SubTipo);
        // Each row gets a fresh model, so every name ends in 1.
        ShapeModel Model;
        Add(Model, C.Tipo, C.SubTipo, {{10, 10}, {20, 20}});
        const TObjetoVetorial& R = *Model.PegaObjeto(0);
        EXPECT_EQ(TextoDoObjeto(R), C.Text);
        // The unary plus copies the field into a temporary. These record fields are packed (see
        // Bloco below), and EXPECT_EQ would otherwise bind a reference to them.
        EXPECT_EQ(+R.Espessura, C.Espessura);
        EXPECT_EQ(+R.CorLinha, C.CorLinha);
        EXPECT_EQ(+R.CorPreenchimento, C.CorPreenchimento);
        EXPECT_EQ(+R.Preenchimento, C.Preenchimento);
        // Whatever the kind, these four are the same for every row: the second fill colour,
        // visibility "1", LigaInicio -1, and the focus on the shape just added.
        EXPECT_EQ(+R.CorPreenchimento2, 0x02404040);
        EXPECT_EQ(R.Visivel.Str(), "1");
        EXPECT_EQ(+R.LigaInicio, -1);
        EXPECT_EQ(Model.Focused(), 0);
    }
}

// Names are counted per stem, so the second text is texto2 and the second scale is escala2,
// whatever other shapes lie between them.
TEST(ShapeModelTest, ScalesAndTextsKeepTheirFieldsUnderANewName) {
    ShapeModel Model;
    Add(Model, tvTexto, 0, {{1, 1}, {5, 5}});
    Add(Model, tvEscala, 0, {{1, 1}, {5, 5}});
    Add(Model, tvTexto, 0, {{1, 1}, {5, 5}});
    Add(Model, tvEscala, 0, {{1, 1}, {5, 5}});
    EXPECT_EQ(TextoDoObjeto(*Model.PegaObjeto(2)), "texto2|texto2");
    EXPECT_EQ(TextoDoObjeto(*Model.PegaObjeto(3)), "escala2|100|0|10|10");
    TObjetoVetorial& R = *Model.PegaObjeto(3);
    // The name "x" replaces escala2, so only escala1 is left to count and the next scale name is
    // escala2 again. The fields after the first "|" survive the new name.
    DefineTextoDoObjeto(R, "x|200|5|4");
    Model.IniciaObjetoNovo(R, true);
    EXPECT_EQ(TextoDoObjeto(R), "escala2|200|5|4") << "its own old name no longer counts";
}

// After AdicionaObjeto the new shape owns the template's point and text blocks. The template is
// left with no points, no block handles and no text.
TEST(ShapeModelTest, AdicionaObjetoHandsTheBlocksOverAndEmptiesTheTemplate) {
    ShapeModel Model;
    // The fourth point repeats the third, as a closing double-click leaves it, so the shape keeps
    // three points.
    Add(Model, tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 40}, {30, 40}});
    const TObjetoVetorial& R = *Model.PegaObjeto(0);
    EXPECT_EQ(+R.NumPontos, 3) << "the repeated final point of a double-click is dropped";
    EXPECT_EQ(+Model.Template().NumPontos, 0);
    EXPECT_EQ(+Model.Template().Pontos, 0u);
    EXPECT_EQ(+Model.Template().TextoObjeto, 0u);
    EXPECT_EQ(TextoDoObjeto(Model.Template()), "");

    // A cube drawn with two points gets a third point, (0, 30).
    Add(Model, tvCubo, 0, {{10, 10}, {30, 30}});
    EXPECT_EQ(+Model.PegaObjeto(1)->NumPontos, 3);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(1), 2).x, 0);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(1), 2).y, 30) << "the default depth";

    // Adding an arrow block leaves 0x800000 as the template's line colour.
    Add(Model, tvBloco, stSeta, {{10, 10}, {30, 30}});
    EXPECT_EQ(+Model.Template().CorLinha, 0x800000);
}

TEST(ShapeModelTest, InsereSerializadoShiftsByTheGridButNotTheDepth) {
    ShapeModel Model;
    Add(Model, tvCubo, 0, {{10, 10}, {30, 30}});
    Model.GradeX = 10;
    Model.GradeY = 10;
    const AnsiString Bytes = Model.SerializaObjeto(0);
    // 264 bytes: 211 for the record, 16 for each of the cube's three points, and 5, the length of
    // "cubo1".
    EXPECT_EQ(Bytes.size(), 211u + 3 * 16 + 5);
    EXPECT_EQ(+Model.PegaObjeto(0)->Indice, 0);
    // With GradeX = GradeY = 10, inserting with true moves the points: x 10 becomes 19 and y 30
    // becomes 39, while the third point's y stays 30.
    Model.InsereSerializado(3, Bytes, true);
    ASSERT_EQ(Model.NumeroDeObjetos(), 4) << "the list grows to index + 1";
    EXPECT_EQ(+Model.PegaObjeto(1)->Tipo, 0) << "the slots between are zero records";
    const TObjetoVetorial& Copy = *Model.PegaObjeto(3);
    EXPECT_EQ(LePonto(Copy, 0).x, 19);
    EXPECT_EQ(LePonto(Copy, 1).y, 39);
    EXPECT_EQ(LePonto(Copy, 2).y, 30);
    EXPECT_NE(+Copy.Pontos, +Model.PegaObjeto(0)->Pontos) << "fresh blocks";
    EXPECT_EQ(TextoDoObjeto(Copy), "cubo1");
    // A 220-byte prefix of the 264 bytes is refused, so index 0 still holds the original cube with
    // x 30.
    Model.InsereSerializado(0, Bytes.substr(0, 220), false);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(0), 1).x, 30) << "cut bytes are refused";
}

// Shape A is at index 0 (10..50) and B at index 1 (30..70). Point (40,40) lies in both, and the
// later index wins. At (60,60) only B is hit, so a walk starting from 0 wraps to index 1.
TEST(ShapeModelTest, AchaNoPontoWalksFromTheTopAndKeepsAFocusedShape) {
    ShapeModel Model;
    Model.Largura = Model.Altura = 100;
    Add(Model, tvRetangulo, 0, {{10, 10}, {50, 50}}); // A, below
    Add(Model, tvRetangulo, 0, {{30, 30}, {70, 70}}); // B, above
    EXPECT_EQ(Model.AchaNoPonto(40, 40), 1);
    EXPECT_EQ(Model.AchaNoPontoAbaixo(0, 40, 40), 0)
        << "started at the focused shape, it stays when still under the pointer";
    EXPECT_EQ(Model.AchaNoPontoAbaixo(0, 60, 60), 1) << "else the walk wraps to the top";
    EXPECT_EQ(Model.AchaNoPonto(90, 90), -1);
    // (10,11) is on A's corner, where the hit also reports handle code 1.
    EXPECT_EQ(Model.AchaNoPonto(10, 11), 0);
    EXPECT_EQ(Model.HandleCode(), 1);
    Model.PegaObjeto(1)->Pagina = 1;
    EXPECT_EQ(Model.AchaNoPonto(40, 40), 0) << "shapes of other pages are not hit";
}

// Shapes 0 and 1 share group 3. The pipe at index 2 has no group and keeps the thickness 2 that
// new pipes get.
TEST(ShapeModelTest, GroupedShapesAreHitAndFramedTogether) {
    ShapeModel Model;
    Add(Model, tvRetangulo, 0, {{10, 10}, {20, 20}});
    Add(Model, tvRetangulo, 0, {{40, 40}, {50, 50}});
    Add(Model, tvPoligono, stCano, {{60, 60}, {70, 60}, {70, 70}});
    Model.PegaObjeto(0)->Bloco = Model.PegaObjeto(1)->Bloco = 3;
    // The union of 10..20 and 40..50 is 10..50, with y1 then lowered to 9.
    const TBox G = Model.LimitesDoGrupo(0);
    EXPECT_EQ(G.x1, 10);
    EXPECT_EQ(G.y1, 9) << "the top is lowered by one";
    EXPECT_EQ(G.x2, 50);
    EXPECT_EQ(G.y2, 50);
    // (30,30) lies in neither rectangle but inside the group box. The hit gives index 1 with
    // handle code 0.
    EXPECT_EQ(Model.AchaNoPonto(30, 30), 1) << "inside the group box, between its shapes";
    EXPECT_EQ(Model.HandleCode(), 0);
    EXPECT_EQ(Model.AchaNoPonto(48, 49), 1);
    EXPECT_EQ(Model.HandleCode(), 3);
    const TBox Pipe = Model.LimitesDoGrupo(2);
    // The pipe's points start at 60 and its thickness is 2: 60 - 3*2 = 54 for x1, and 54 - 1 = 53
    // for y1.
    EXPECT_EQ(Pipe.x1, 54) << "a pipe counts three times its thickness";
    EXPECT_EQ(Pipe.y1, 53);
    // The selection's box is the plain union of the shapes, so y1 is 10, not the group's 9.
    Model.SelecionaGrupo(3);
    ASSERT_NE(Model.Selecao(), nullptr);
    EXPECT_EQ(*Model.Selecao(), (std::vector<std::int32_t>{0, 1}));
    const TBox S = Model.LimitesDaSelecao();
    EXPECT_EQ(S.y1, 10);
    EXPECT_EQ(S.x2, 50);
}

// The boxes of all groups at once are the boxes asked group by group: members in any order
// of the list, pipes with their thickness, groups of one, shapes of other pages.
TEST(ShapeModelTest, AllGroupBoxesAtOnceAreEachGroupsBox) {
    ShapeModel Model;
    // A fixed seed gives the same 300 shapes on every run.
    std::mt19937 Gen(17);
    std::uniform_real_distribution<double> Pos(0, 90), Size(0.5, 9);
    std::uniform_int_distribution<int> Group(0, 40), Kind(0, 2);
    for (int I = 0; I < 300; ++I) {
        const double X = Pos(Gen), Y = Pos(Gen), W = Size(Gen), H = Size(Gen);
        switch (Kind(Gen)) {
        case 0: Add(Model, tvRetangulo, 0, {{X, Y}, {X + W, Y + H}}); break;
        case 1: Add(Model, tvPoligono, stCano, {{X, Y}, {X + W, Y}, {X, Y + H}}); break;
        // The ellipse gets its corners in reverse order, so a box must not assume that the first
        // point is the top-left.
        default: Add(Model, tvElipse, 0, {{X + W, Y + H}, {X, Y}}); break;
        }
        TObjetoVetorial& O = *Model.PegaObjeto(I);
        // Up to 40 groups, with members spread anywhere in the list; about 1 shape in 41 gets 0,
        // which means no group.
        O.Bloco = Group(Gen); // 0: no group
        // The thickness cycles 0..3, which changes the boxes of the pipes.
        O.Espessura = I % 4;
        // Every seventh shape is moved to page 1.
        O.Pagina = I % 7 == 0;
    }
    const auto Boxes = Model.LimitesDosGrupos();
    std::set<std::int32_t> Groups;
    for (int I = 0; I < Model.NumeroDeObjetos(); ++I) {
        const std::int32_t Bloco = Model.PegaObjeto(I)->Bloco; // a packed field: copied
        if (Bloco < 1)
            continue;
        Groups.insert(Bloco);
        SCOPED_TRACE("shape " + std::to_string(I) + ", group " + std::to_string(Bloco));
        // ASSERT ends the test at the first missing group, before at() would throw.
        ASSERT_EQ(Boxes.count(Bloco), 1u);
        const TBox One = Model.LimitesDoGrupo(I), All = Boxes.at(Bloco);
        EXPECT_EQ(All.x1, One.x1);
        EXPECT_EQ(All.y1, One.y1);
        EXPECT_EQ(All.x2, One.x2);
        EXPECT_EQ(All.y2, One.y2);
    }
    // Every group seen has a box, so equal sizes mean that no box exists for a number no shape
    // carries.
    EXPECT_EQ(Boxes.size(), Groups.size()) << "no box for a group without shapes";
}

} // namespace

namespace {

// Every operation that copies records gives the copies fresh blocks and frees what it
// replaces: the block table holds no more blocks afterwards than before.
TEST(ShapeModelTest, NoOperationLeaksOrDoubleFreesABlock) {
    // The table's count before any model exists. The model below lives in its own scope so that
    // its destructor runs before the final check.
    const std::size_t Before = TBlockTable::Instance().LiveCount();
    {
        ShapeModel Model;
        Add(Model, tvRetangulo, 0, {{10, 10}, {20, 20}});
        Add(Model, tvTexto, 0, {{30, 30}, {40, 40}});
        Add(Model, tvPoligono, stPoligono, {{1, 1}, {9, 1}, {5, 9}});
        // Swaps, reordering, selection, copy and paste twice, an empty insert and deletes each
        // create or release blocks.
        Model.TrocaComProximo(0);
        Model.TrocaComAnterior(2);
        Model.SetFocused(1);
        Model.TrazParaFrente();
        Model.EnviaParaTras();
        Model.LimpaSelecao();
        Model.Seleciona(0);
        Model.Seleciona(2);
        Model.CopiaObjetos();
        Model.ColaObjetos();
        Model.ColaObjetos();
        Model.InsereVazio(1);
        Model.ApagaSelecionados();
        Model.MoveParaFim(0);
        const std::string Image = Model.SerializaObjetos();
        // Reading the model's own image replaces every record, so the old blocks must be freed.
        Model.LeDados(Bytes(Image));
        // An image cut by 3 bytes must throw, and it must neither leak nor double-free what was
        // read before.
        EXPECT_THROW(Model.LeDados(Bytes(Image.substr(0, Image.size() - 3))), EShapeFileError);
        // While the model is alive the count is higher, which shows the check below really
        // measures this model's blocks.
        EXPECT_GT(TBlockTable::Instance().LiveCount(), Before);
    }
    EXPECT_EQ(TBlockTable::Instance().LiveCount(), Before);
}

} // namespace
