// Deleting, z-order moves, copy and paste, space and region selection; connectors stay glued
// to the shapes they were glued to through all of them.
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ShapeTest;

// Five rectangles r1..r5 side by side (r1 at x 0..10, r2 at 20..30, ...).
class ShapeListOpsTest : public ::testing::Test {
protected:
    // The setup builds a 100 × 100 model with grid step 1 and five rectangles named
    // retangulo1..retangulo5 at indexes 0..4, all at y 80..90, and leaves nothing focused.
    void SetUp() override {
        Model.Largura = Model.Altura = 100;
        Model.GradeX = Model.GradeY = 1;
        for (int I = 0; I < 5; ++I)
            Add(Model, tvRetangulo, 0, {{20.0 * I, 80}, {20.0 * I + 10, 90}});
        Model.SetFocused(-1);
    }
    // The connector's points are placeholders; only LigaInicio and LigaFim matter, and each holds
    // the index of a shape in the list. Focus is cleared so later selection starts clean.
    int AddConnector(int From, int To) {
        const int C = Add(Model, tvConector, stConector, {{1, 1}, {2, 2}});
        Model.PegaObjeto(C)->LigaInicio = From;
        Model.PegaObjeto(C)->LigaFim = To;
        Model.SetFocused(-1);
        return C;
    }
    // The name a connector's link names, "" for none.
    std::string Linked(int Connector, bool End) {
        const TObjetoVetorial& C = *Model.PegaObjeto(Connector);
        const int L = End ? C.LigaFim : C.LigaInicio;
        // A negative link means none; otherwise the name is read from the shape now at that index.
        return L < 0 ? "" : NomeDoObjeto(*Model.PegaObjeto(L));
    }
    int Find(const char* Name) { return Model.AchaObjeto(Name); }
    // Select replaces any earlier selection with exactly these indexes.
    void Select(std::initializer_list<int> Indexes) {
        Model.LimpaSelecao();
        for (const int I : Indexes)
            Model.Seleciona(I);
    }
    ShapeModel Model;
};

// Deleting index 2 (retangulo3) moves every later shape down one, so the connectors are now at C -
// 1. A link to the deleted shape becomes -1, a link above it drops by one (4 to 3), and a link
// below it is unchanged.
TEST_F(ShapeListOpsTest, DeletingAShapeRenumbersLinks) {
    const int C1 = AddConnector(2, 4);
    const int C2 = AddConnector(1, 3);
    Model.ApagaObjeto(2);
    EXPECT_EQ(+Model.PegaObjeto(C1 - 1)->LigaInicio, -1) << "a link to the deleted shape";
    EXPECT_EQ(+Model.PegaObjeto(C1 - 1)->LigaFim, 3);
    EXPECT_EQ(Linked(C2 - 1, false), "retangulo2");
    EXPECT_EQ(Linked(C2 - 1, true), "retangulo4");
}

// The polygon is the only selection, and the pointer rests on vertex 2, handle 10 + 2.
// ApagaSelecionados then removes just that vertex: 4 points become 3, old point 3 (5, 30) moves to
// index 2, and the shape count stays 6. Focus and selection are cleared, and OnFocou receives -1.
TEST_F(ShapeListOpsTest, DeleteWithAGrabbedVertexDeletesOnlyTheVertex) {
    const int P = Add(Model, tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 40}, {5, 30}});
    Model.LimpaSelecao();
    Model.Seleciona(P);
    ASSERT_EQ(Model.AchaNoPonto(40, 30), P);
    ASSERT_EQ(Model.HandleCode(), 12) << "the pointer rests on the third vertex";
    int Focou = -9;
    Model.OnFocou = [&](TObject*, int I) { Focou = I; };
    Model.ApagaSelecionados();
    ASSERT_EQ(Model.NumeroDeObjetos(), 6);
    EXPECT_EQ(+Model.PegaObjeto(P)->NumPontos, 3);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(P), 2).x, 5);
    EXPECT_EQ(Focou, -1);
    EXPECT_EQ(Model.Focused(), -1);
    EXPECT_EQ(Model.Selecao(), nullptr);
}

// Deleting indexes 1 and 3 leaves r1, r3, r5 and the nameless connector, now at C - 2. Its start
// link to the deleted r2 is cleared, and its end link follows r5 down to index 2. The batch raises
// OnAtitudeDoObjetoVetorial once, with a null object.
TEST_F(ShapeListOpsTest, DeletingSeveralDeletesExactlyTheSelected) {
    const int C = AddConnector(1, 4);
    Select({1, 3});
    int Atitudes = 0;
    Model.OnAtitudeDoObjetoVetorial = [&](TObject*, TObjetoVetorial* O, void*, void*, int&) {
        EXPECT_EQ(O, nullptr);
        ++Atitudes;
    };
    Model.ApagaSelecionados();
    EXPECT_EQ(Names(Model), (std::vector<std::string>{"retangulo1", "retangulo3", "retangulo5",
                                                      ""}));
    EXPECT_EQ(Linked(C - 2, false), "");
    EXPECT_EQ(Linked(C - 2, true), "retangulo5");
    EXPECT_EQ(Atitudes, 1);
}

// TrazParaFrente moves the selected shapes to the end in their original order, and the connector's
// links follow them by name. EnviaParaTras puts each selected shape at index 0 in turn, which
// reverses their order: r3, r5 become r5, r3.
TEST_F(ShapeListOpsTest, BringToFrontAndSendToBackKeepConnectorsGlued) {
    const int C = AddConnector(1, 3);
    Select({1, 3});
    Model.TrazParaFrente();
    EXPECT_EQ(Names(Model), (std::vector<std::string>{"retangulo1", "retangulo3", "retangulo5",
                                                      "", "retangulo2", "retangulo4"}));
    EXPECT_EQ(Model.Selecao(), nullptr);
    const int Conn = 3;
    EXPECT_EQ(Linked(Conn, false), "retangulo2");
    EXPECT_EQ(Linked(Conn, true), "retangulo4");

    Select({Find("retangulo3"), Find("retangulo5")});
    Model.EnviaParaTras();
    EXPECT_EQ(Names(Model), (std::vector<std::string>{"retangulo5", "retangulo3", "retangulo1",
                                                      "", "retangulo2", "retangulo4"}));
    EXPECT_EQ(Linked(Conn, false), "retangulo2");
    EXPECT_EQ(Linked(Conn, true), "retangulo4");
    (void)C;
}

TEST_F(ShapeListOpsTest, TheDocumentedOrders) {
    Select({1, 3});
    Model.TrazParaFrente();
    EXPECT_EQ(Names(Model), (std::vector<std::string>{"retangulo1", "retangulo3", "retangulo5",
                                                      "retangulo2", "retangulo4"}));
    ShapeModel Other;
    for (int I = 0; I < 5; ++I)
        Add(Other, tvRetangulo, 0, {{1, 1}, {2, 2}});
    Other.LimpaSelecao();
    Other.Seleciona(1);
    Other.Seleciona(2);
    Other.EnviaParaTras();
    EXPECT_EQ(Names(Other), (std::vector<std::string>{"retangulo3", "retangulo2", "retangulo1",
                                                      "retangulo4", "retangulo5"}));
}

// The focused connector is moved itself. At the back it is index 0 and still focused, and its
// links are renumbered (r1 0 to 1, r5 4 to 5). At the front it is index 5 with the same names.
TEST_F(ShapeListOpsTest, MovingAConnectorItselfKeepsItsLinks) {
    const int C = AddConnector(0, 4);
    Model.SetFocused(C);
    Model.EnviaParaTras();
    EXPECT_EQ(Model.Focused(), 0);
    EXPECT_EQ(Linked(0, false), "retangulo1");
    EXPECT_EQ(Linked(0, true), "retangulo5");
    Model.TrazParaFrente();
    EXPECT_EQ(Linked(5, false), "retangulo1");
    EXPECT_EQ(Linked(5, true), "retangulo5");
}

// UmParaFrente swaps r3 with the shape after it and moves focus to index 3, and the connector's
// start link follows r3. Two UmParaTras steps take r3 from 3 to 1. TrocaComProximo(3) then swaps
// r4 and r5, and the end link still names r4.
TEST_F(ShapeListOpsTest, OneStepMovesAndSwapsKeepLinks) {
    const int C = AddConnector(2, 3);
    Select({2});
    Model.UmParaFrente();
    EXPECT_EQ(Names(Model)[3], "retangulo3");
    EXPECT_EQ(Linked(C, false), "retangulo3");
    EXPECT_EQ(Linked(C, true), "retangulo4");
    EXPECT_EQ(Model.Focused(), 3);
    Model.UmParaTras();
    Model.UmParaTras();
    EXPECT_EQ(Names(Model)[1], "retangulo3");
    EXPECT_EQ(Linked(C, false), "retangulo3");
    Model.TrocaComProximo(3);
    EXPECT_EQ(Linked(C, true), "retangulo4");

    Select({C});
    Model.UmParaFrente();
    EXPECT_EQ(Model.NumeroDeObjetos() - 1, C) << "at the last index nothing moves";
}

// The copy holds two blocks (5, 6), connector C between them, and Stray from r1 (not copied) to
// block 6. Pasting appends them at 9..12. The links between copied shapes are renumbered to 9 and
// 10, Stray's copy drops its link to r1, and the pasted set becomes the selection with no focus.
// The paste raises one batch notification.
TEST_F(ShapeListOpsTest, CopyAndPasteSeveralRelinksTheirConnector) {
    Add(Model, tvBloco, 0, {{10, 10}, {20, 20}});
    Add(Model, tvBloco, 0, {{40, 10}, {50, 20}});
    const int C = AddConnector(5, 6);
    const int Stray = AddConnector(0, 6);
    Select({5, 6, C, Stray});
    Model.CopiaObjetos();
    int Atitudes = 0;
    Model.OnAtitudeDoObjetoVetorial = [&](TObject*, TObjetoVetorial*, void*, void*, int&) {
        ++Atitudes;
    };
    Model.ColaObjetos();
    ASSERT_EQ(Model.NumeroDeObjetos(), 13);
    EXPECT_EQ(+Model.PegaObjeto(11)->LigaInicio, 9);
    EXPECT_EQ(+Model.PegaObjeto(11)->LigaFim, 10);
    EXPECT_EQ(+Model.PegaObjeto(12)->LigaInicio, -1)
        << "a link to a shape that was not copied is cleared, not left on another shape";
    EXPECT_EQ(+Model.PegaObjeto(12)->LigaFim, 10);
    EXPECT_EQ(+Model.PegaObjeto(C)->LigaInicio, 5) << "the originals keep theirs";
    ASSERT_NE(Model.Selecao(), nullptr);
    EXPECT_EQ(*Model.Selecao(), (std::vector<std::int32_t>{9, 10, 11, 12}));
    EXPECT_EQ(Model.Focused(), -1);
    EXPECT_EQ(Atitudes, 1);
}

// With grid 10, each paste of the single focused rectangle lands 9 to the right and 9 down from
// the original (0, 80). Names continue the numbering, and the last pasted shape is focused. The
// second CopiaObjetos has neither focus nor selection, so the earlier buffer is kept; its first
// 32-bit value is 1 for this one-shape copy.
TEST_F(ShapeListOpsTest, PastingOneShapeShiftsItRenamesItAndFocusesIt) {
    Model.GradeX = Model.GradeY = 10;
    Model.SetFocused(0);
    Model.CopiaObjetos();
    Model.LimpaSelecao();
    Model.CopiaObjetos(); // nothing focused, no selection: the buffer stays
    Model.ColaObjetos();
    Model.ColaObjetos();
    ASSERT_EQ(Model.NumeroDeObjetos(), 7);
    const TObjetoVetorial& Copy = *Model.PegaObjeto(5);
    EXPECT_EQ(LePonto(Copy, 0).x, 9);
    EXPECT_EQ(LePonto(Copy, 0).y, 89);
    EXPECT_EQ(NomeDoObjeto(Copy), "retangulo6");
    EXPECT_EQ(NomeDoObjeto(*Model.PegaObjeto(6)), "retangulo7");
    EXPECT_EQ(Model.Focused(), 6);
    EXPECT_EQ(Int32At(Model.CopyBuffer(), 0), 1);
    EXPECT_EQ(Int32At(Model.CopyBuffer(), 4), 211 + 32 + 10);
}

// The region 20,0..30,10 inserts 10 across and 10 down. Points with x above 20 move right (30 to
// 40), every y above 0 moves down (80 to 90), and r5's 100 + 10 clamps to 100. Removing 4 columns
// is under the grid step 5 and does nothing; removing 10 takes 40 back to 30.
TEST_F(ShapeListOpsTest, InsertAndDeleteSpace) {
    Model.InsereEspaco(20, 0, 30, 10);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(0), 1).x, 10) << "x not above 20 stays";
    EXPECT_EQ(LePonto(*Model.PegaObjeto(1), 0).x, 20);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(1), 1).x, 40);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(0), 0).y, 90) << "every y above 0 moves down";
    EXPECT_EQ(LePonto(*Model.PegaObjeto(4), 1).x, 100) << "clamped to the right edge";
    Model.GradeX = 5;
    Model.EliminaEspaco(20, 0, 24, 0);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(1), 1).x, 40) << "narrower than a grid step";
    Model.EliminaEspaco(20, 0, 30, 0);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(1), 1).x, 30);
}

// Corners may come in any order. A shape that only overlaps the region is still taken: r3 (x
// 40..50) is only partly inside 15..45.
TEST_F(ShapeListOpsTest, SelectingARegion) {
    Model.SelecionaRegiao(45, 70, 15, 95);
    ASSERT_NE(Model.Selecao(), nullptr);
    EXPECT_EQ(*Model.Selecao(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Model.Focused(), -1);
    Model.SelecionaRegiao(58, 85, 72, 95);
    EXPECT_EQ(Model.Selecao(), nullptr) << "one shape: it becomes the focus";
    EXPECT_EQ(Model.Focused(), 3);
    // Visivel is written as 31 characters from a 40-character string. Shape 1, which is no longer
    // selected, keeps "1".
    Model.Seleciona(4);
    Model.PoeVisivel(std::string(40, '0'));
    EXPECT_EQ(Model.PegaObjeto(4)->Visivel.Str(), std::string(31, '0'));
    EXPECT_EQ(Model.PegaObjeto(1)->Visivel.Str(), "1");
}

// Outside editing mode, the reorder and copy calls leave the order unchanged and the copy buffer
// empty.
TEST_F(ShapeListOpsTest, NothingMovesOutsideTheEditingMode) {
    Select({1});
    Model.SetEditing(false);
    Model.UmParaFrente();
    Model.TrazParaFrente();
    Model.CopiaObjetos();
    EXPECT_EQ(Names(Model)[1], "retangulo2");
    EXPECT_TRUE(Model.CopyBuffer().empty());
}

} // namespace
