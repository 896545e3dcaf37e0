// Points, boxes, hit tests with their handle codes, ports and MoveBorda.
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace ShapeTest;

// A loose record with its own points, freed at the end of the test.
struct Shape {
    // R starts from ObjetoVazio and LiberaBlocos frees it in the destructor, so each loop
    // iteration below builds and frees its own record.
    TObjetoVetorial R = ObjetoVazio();
    Shape(std::int32_t Tipo, std::int32_t SubTipo, std::initializer_list<TPontoVetorial> Points) {
        R.Tipo = Tipo;
        R.SubTipo = SubTipo;
        int I = 0;
        // Points go in through PoePonto in order, so they pass the same clamping and per-kind
        // rules as any other write; the arrow test relies on the constructor's two repeated end
        // points being kept.
        for (const TPontoVetorial P : Points)
            PoePonto(I++, R, 0, 0, P.x, P.y);
    }
    ~Shape() { LiberaBlocos(R); }
    TPontoVetorial P(int I) const { return LePonto(R, I); }
};

// Canvas of 100 x 100 pixels: the near test is then 3 percent units.
constexpr int W = 100, H = 100;

// PoePonto clamps each coordinate into 0..100 (120 becomes 100, -5 becomes 0). An index past the
// end grows the block: index 3 on an empty record gives 4 points. Reading index 9 gives (0, 0),
// and index -1 changes nothing.
TEST(ShapeGeometryTest, PoePontoClampsAndAppends) {
    Shape S(tvPoligono, stPoligono, {});
    PoePonto(0, S.R, 0, 0, 120, -5);
    EXPECT_EQ(S.P(0).x, 100);
    EXPECT_EQ(S.P(0).y, 0);
    PoePonto(3, S.R, 0, 0, 50, 50);
    EXPECT_EQ(+S.R.NumPontos, 4) << "a point past the end grows the block";
    EXPECT_EQ(S.P(3).x, 50);
    EXPECT_EQ(PontoDoObjeto(9, S.R, 0, 0).x, 0) << "past the end reads (0, 0)";
    PoePonto(-1, S.R, 0, 0, 1, 1);
    EXPECT_EQ(+S.R.NumPontos, 4) << "a negative index writes nothing";
}

// (20, 20) already appears at indexes 1 and 2, so a third copy at index 3 is refused and the count
// stays 3; a different point, (30, 20), is appended.
TEST(ShapeGeometryTest, AnArrowRefusesAThirdRepeatedEndPoint) {
    Shape S(tvBloco, stSeta, {{10, 10}, {20, 20}, {20, 20}});
    PoePonto(3, S.R, 0, 0, 20, 20);
    EXPECT_EQ(+S.R.NumPontos, 3);
    PoePonto(3, S.R, 0, 0, 30, 20);
    EXPECT_EQ(+S.R.NumPontos, 4);
}

// LimpitesDoObjeto spans only the points the kind uses. A rectangle's stray (90, 90) is ignored,
// the cube's depth point (0, 30) is left out, and reversed points still give an ordered box. A
// record with no points gives -1 on all four sides.
TEST(ShapeGeometryTest, BoxesCountThePointsTheKindUses) {
    struct Case {
        std::int32_t Tipo;
        std::initializer_list<TPontoVetorial> Points;
        TBox Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {tvPoligono, {{10, 40}, {30, 5}, {20, 60}}, {10, 5, 30, 60}, "every point"},
        {tvRetangulo, {{10, 10}, {40, 30}, {90, 90}}, {10, 10, 40, 30}, "kind 27: two points"},
        {tvRetangulo3D, {{10, 10}, {40, 30}, {0, 0}}, {10, 10, 40, 30}, "kind 17: two points"},
        {tvCubo, {{10, 10}, {40, 30}, {0, 30}}, {10, 10, 40, 30}, "a cube leaves out its depth"},
        {tvCilindro, {{40, 30}, {10, 10}}, {10, 10, 40, 30}, "two points: both"},
        {tvElipse, {}, {-1, -1, -1, -1}, "no point"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        Shape S(C.Tipo, 0, C.Points);
        const TBox B = LimitesDoObjeto(S.R);
        EXPECT_EQ(B.x1, C.Expected.x1);
        EXPECT_EQ(B.y1, C.Expected.y1);
        EXPECT_EQ(B.x2, C.Expected.x2);
        EXPECT_EQ(B.y2, C.Expected.y2);
    }
}

// Each case is one TestaObjeto call. Focado turns on vertex and box handles, Hit is the expected
// return and Code is the handle code expected back.
struct HitCase {
    std::int32_t Tipo, SubTipo;
    std::initializer_list<TPontoVetorial> Points;
    bool Focado;
    double x, y;
    bool Hit;
    int Code;
    const char* Why;
};

// On the rectangle 10,10..40,30 the body gives 0 and the corners give 1 top-left, 2 bottom-left, 3
// bottom-right and 4 top-right. Edge middles give 5 left, 6 bottom, 7 top and 8 right. With W = H
// = 100 the near test still reaches (11, 11) and (39, 29). The depth handle is 9, and a focused
// vertex i gives 10 + i.
TEST(ShapeGeometryTest, HitTestsAndHandleCodes) {
    const HitCase Cases[] = {
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 25, 20, true, 0, "inside the box"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 45, 20, false, 0, "outside"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 11, 11, true, 1, "top-left corner"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 10, 30, true, 2, "bottom-left corner"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 39, 29, true, 3, "bottom-right"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 40, 10, true, 4, "top-right"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 10, 20, true, 5, "left middle"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 25, 30, true, 6, "bottom middle"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 25, 10, true, 7, "top middle"},
        {tvRetangulo, 0, {{10, 10}, {40, 30}}, false, 40, 20, true, 8, "right middle"},
        {tvBloco3D, 0, {{10, 10}, {40, 30}}, false, 11, 11, true, 0, "kind 102 has no handles"},
        {tvElipse, 0, {{40, 30}, {10, 10}}, false, 10, 10, true, 1, "ellipse box is ordered"},
        {tvCubo, 0, {{10, 10}, {50, 30}, {0, 50}}, false, 10, 20, true, 9,
         "the depth handle: 50 % of the height on a wide box, tested first"},
        {tvCilindro, 0, {{10, 10}, {30, 50}}, false, 16, 10, true, 9,
         "no depth point: 30 % of the width on a tall box"},
        {tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 50}}, false, 30, 20, true, 0,
         "inside a triangle"},
        {tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 50}}, false, 12, 40, false, 0,
         "outside the triangle but in its box"},
        {tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 50}}, true, 50, 10, true, 11,
         "focused: a vertex gives 10 + its index"},
        {tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 50}}, true, 10, 50, true, 2,
         "focused: then the box handles"},
        {tvPoligono, stCano, {{10, 10}, {50, 10}, {50, 50}}, true, 10, 50, false, 0,
         "a pipe has no box handles and is hit on its line only"},
        {tvPoligono, stCano, {{10, 10}, {50, 10}, {50, 50}}, false, 50, 30, true, 0,
         "on the pipe's second segment"},
        {tvPolilinha, 0, {{10, 10}, {50, 10}, {50, 50}}, false, 30, 30, false, 0,
         "an open polyline has no closing edge"},
        {tvLinhas, 0, {{10, 10}, {50, 50}}, false, 30, 30, true, 0, "two points: the segment"},
        {tvLinhas, 0, {{10, 10}, {50, 50}}, false, 11, 10, true, 1, "two points: p0 gives 1"},
        {tvLinhas, 0, {{10, 10}, {50, 50}}, false, 50, 49, true, 3, "two points: p1 gives 3"},
        {tvLinhas, 0, {{10, 10}, {50, 50}}, true, 50, 49, true, 11,
         "two points focused: p1 gives 11"},
        {tvRetanguloTexto, 0, {{10, 10}, {40, 30}}, false, 10, 10, true, 1,
         "kind 105 without text: as a scale"},
        {tvSegmento, 0, {{0, 0}, {40, 20}}, false, 20, 10, true, 0, "kind 0: the segment"},
        {99, 0, {{0, 0}, {40, 20}}, false, 20, 10, false, 0, "unknown kinds are never hit"},
    };
    for (const HitCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        Shape S(C.Tipo, C.SubTipo, C.Points);
        // Code starts at -7, which no case expects. Misses expect 0, so the call must write Code
        // even when it returns false.
        int Code = -7;
        // TestaObjeto takes y before x, so each case's x and y are passed in swapped order.
        EXPECT_EQ(TestaObjeto(S.R, 0, 0, C.Focado, W, H, C.y, C.x, Code), C.Hit);
        EXPECT_EQ(Code, C.Code);
    }
}

// After text is set, the kind-105 rectangle reports only 7 along its top edge and 6 along its
// bottom edge, even at the corners where a plain rectangle gives 1..4. The body still gives 0.
TEST(ShapeGeometryTest, TextRectangleHandlesMoveOnlyTopOrBottom) {
    Shape S(tvRetanguloTexto, 0, {{10, 10}, {40, 30}});
    DefineTextoDoObjeto(S.R, "1|TAG");
    const struct {
        double x, y;
        int Code;
    } Cases[] = {{10, 10, 7}, {40, 10, 7}, {25, 10, 7}, {10, 30, 6}, {40, 30, 6}, {25, 30, 6},
                 {25, 20, 0}};
    for (const auto& C : Cases) {
        int Code = -1;
        EXPECT_TRUE(TestaObjeto(S.R, 0, 0, false, W, H, C.y, C.x, Code));
        EXPECT_EQ(Code, C.Code) << C.x << "," << C.y;
    }
}

// Both records should hit the same points: (x 30, y 30) is inside, (x 60, y 30) is outside and (x
// 50, y 30) lies on the right edge.
TEST(ShapeGeometryTest, PolygonClosingEdgeAndVerticalEdges) {
    // Last point equal to the first: no closing edge is added, the shape is the same.
    Shape Closed(tvPoligono, stPoligono, {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}});
    Shape Open(tvPoligono, stPoligono, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    for (Shape* S : {&Closed, &Open}) {
        int Code;
        EXPECT_TRUE(TestaObjeto(S->R, 0, 0, false, W, H, 30, 30, Code));
        EXPECT_FALSE(TestaObjeto(S->R, 0, 0, false, W, H, 30, 60, Code));
        // On the vertical edge x = 50: that crossing counts for neither side.
        EXPECT_FALSE(TestaObjeto(S->R, 0, 0, false, W, H, 30, 50, Code));
    }
}

// Block 10,20..30,60 has 2 inputs on its left side and 1 output on its right. The expected ports
// match y1 + (slot + 0.5) * height / count: inputs at 20 + 0.5 * 20 = 30 and 20 + 1.5 * 20 = 50,
// and the output at 20 + 0.5 * 40 = 40.
TEST(ShapeGeometryTest, BlockPortsBeforeHandlesAndGeralOnTheOutline) {
    Shape B(tvBloco, 0, {{10, 20}, {30, 60}});
    B.R.NumEntradas = 2;
    B.R.NumSaidas = 1;
    const TPontoVetorial In0 = PontoDeConexao(B.R, ldEntrada, 0, 0, 0);
    const TPontoVetorial In1 = PontoDeConexao(B.R, ldEntrada, 1, 0, 0);
    EXPECT_EQ(In0.x, 10);
    EXPECT_EQ(In0.y, 30);
    EXPECT_EQ(In1.y, 50);
    EXPECT_EQ(PontoDeConexao(B.R, ldSaida, 0, 0, 0).x, 30);
    EXPECT_EQ(PontoDeConexao(B.R, ldSaida, 0, 0, 0).y, 40);
    EXPECT_EQ(PontoDeConexao(B.R, ldPonto, 1, 0, 0).y, 60) << "side 3: a point of the shape";
    // On a 600-pixel canvas the port tolerance is half a unit across, two units along.
    constexpr int Big = 600;
    int Code;
    // The point is x 13, y 50, next to input 1 at (10, 50). Port codes start above 1000 for both
    // sides: input 1 gives 1002 and output 0 gives 1001.
    EXPECT_TRUE(TestaObjeto(B.R, 0, 0, true, Big, Big, 50, 13, Code));
    EXPECT_EQ(Code, 1002) << "input port 1, tested before the box handles";
    EXPECT_TRUE(TestaObjeto(B.R, 0, 0, true, Big, Big, 40, 27, Code));
    EXPECT_EQ(Code, 1001) << "output port 0 shares the code range";
    EXPECT_TRUE(TestaObjeto(B.R, 0, 0, true, Big, Big, 20, 10, Code));
    EXPECT_EQ(Code, 1) << "focused: the corner";
    EXPECT_TRUE(TestaObjeto(B.R, 0, 0, false, Big, Big, 20, 10, Code));
    EXPECT_EQ(Code, 0) << "not focused: no box handles";
    // Unfocused, the block's interior (x 20, y 35) is still hit; the GERAL case below turns this
    // same point into a miss.
    EXPECT_TRUE(TestaObjeto(B.R, 0, 0, false, Big, Big, 35, 20, Code));

    // Like TestaObjeto, AchaConexao takes y first. (x 12, y 45) is nearest input 1 at y 50, giving
    // side 0 and slot 1. (x 28, y 45) is nearest output 0, giving side 1 and slot 0. (x 50, y 45)
    // lies off the block, so the side is -1.
    int Lado, Slot;
    AchaConexao(B.R, 45, 12, 0, 0, Lado, Slot);
    EXPECT_EQ(Lado, 0);
    EXPECT_EQ(Slot, 1);
    AchaConexao(B.R, 45, 28, 0, 0, Lado, Slot);
    EXPECT_EQ(Lado, 1);
    EXPECT_EQ(Slot, 0);
    AchaConexao(B.R, 45, 50, 0, 0, Lado, Slot);
    EXPECT_EQ(Lado, -1);

    // With this subtype and class, only the outline counts: y 20.5 on the top edge y = 20 is hit,
    // but the interior is not.
    B.R.SubTipo = stBlocoGeral7;
    B.R.Classe = "GERAL";
    EXPECT_FALSE(TestaObjeto(B.R, 0, 0, false, Big, Big, 35, 20, Code)) << "GERAL: not inside";
    EXPECT_TRUE(TestaObjeto(B.R, 0, 0, false, Big, Big, 20.5, 20, Code)) << "its top edge";
}

// InserePonto also takes y first. (x 30, y 10) lies on edge 0..1, so it goes in at index 1 and
// shifts the old point 1 to index 2. (x 30, y 30) lies on the closing edge from (50, 50) back to
// (10, 10), so it is appended at index 4. A point on no edge returns -1 and leaves the count at 5.
TEST(ShapeGeometryTest, InserePontoOnAnEdgeAndOnTheClosingEdge) {
    Shape S(tvPoligono, stPoligono, {{10, 10}, {50, 10}, {50, 50}});
    EXPECT_EQ(InserePonto(S.R, 0, 0, 10, 30), 1);
    EXPECT_EQ(S.P(1).x, 30);
    EXPECT_EQ(S.P(2).x, 50);
    EXPECT_EQ(+S.R.NumPontos, 4);
    EXPECT_EQ(InserePonto(S.R, 0, 0, 30, 30), 4) << "from the last point back to the first";
    EXPECT_EQ(S.P(4).y, 30);
    EXPECT_EQ(InserePonto(S.R, 0, 0, 90, 90), -1);
    EXPECT_EQ(+S.R.NumPontos, 5);
}

// MoveBorda takes the clamp flag, then dy, then dx, then the handle code.
TEST(ShapeGeometryTest, MoveBordaCodes) {
    {
        // Dragging the right edge 70 left puts it past the left edge, so the right edge is set to
        // the left edge 10 and then to 10 + 1 = 11.
        Shape S(tvRetangulo, 0, {{10, 10}, {30, 30}});
        MoveBorda(S.R, 0, 0, true, 0, -70, haMeioDir);
        EXPECT_EQ(S.P(0).x, 10);
        EXPECT_EQ(S.P(1).x, 11) << "right = left, then left + 1 with clamping";
    }
    {
        // Code -8 with dy 20 and dx 10 shifts every polygon point by (10, 20), and nothing is
        // clamped here.
        Shape S(tvPoligono, stPoligono, {{0, 0}, {30, 10}, {15, 40}});
        MoveBorda(S.R, 0, 0, false, 20, 10, -8);
        EXPECT_EQ(S.P(0).x, 10);
        EXPECT_EQ(S.P(0).y, 20);
        EXPECT_EQ(S.P(1).x, 40);
        EXPECT_EQ(S.P(1).y, 30);
        EXPECT_EQ(S.P(2).x, 25);
        EXPECT_EQ(S.P(2).y, 60);
    }
    {
        // With the clamp flag on, the ellipse's 95 + 20 stops at 100; the polygon's 95 + 20
        // becomes 115.
        Shape S(tvElipse, 0, {{90, 90}, {95, 95}});
        MoveBorda(S.R, 0, 0, true, 20, 20, haCorpo);
        EXPECT_EQ(S.P(1).x, 100) << "translation clamps for ellipses";
        Shape P(tvPoligono, stPoligono, {{90, 90}, {95, 95}, {92, 99}});
        MoveBorda(P.R, 0, 0, true, 20, 20, haCorpo);
        EXPECT_EQ(P.P(1).x, 115) << "the clamp flag is ignored for other kinds";
    }
    {
        // Moving the body shifts points 0 and 1 by 5 but leaves the depth point alone. haPonto + 7
        // names a point past the cube's three, so the dx 1 move lands on point 0 and takes it from
        // 15 to 16.
        Shape S(tvCubo, 0, {{10, 10}, {30, 30}, {0, 30}});
        MoveBorda(S.R, 0, 0, false, 5, 5, haCorpo);
        EXPECT_EQ(S.P(0).x, 15);
        EXPECT_EQ(S.P(2).y, 30) << "a cube's depth point does not move";
        MoveBorda(S.R, 0, 0, false, 0, 0, haPonto + 7);
        MoveBorda(S.R, 0, 0, false, 1, 1, haPonto + 7);
        EXPECT_EQ(S.P(0).x, 16) << "a point past the last moves point 0";
    }
    {
        // Depth on a wide box runs along the height: 10..50 x 10..30, depth 50 at y = 20.
        Shape S(tvCubo, 0, {{10, 10}, {50, 30}, {0, 50}});
        // The handle is at y = 10 + 50% of 20 = 20. Moving it 5 down adds 5 / 20 = 25 percent,
        // taking the depth from 50 to 75, and both coordinates of point 2 take that value.
        MoveBorda(S.R, 0, 0, false, 5, 0, haProfundidade);
        EXPECT_EQ(S.P(2).x, 75);
        EXPECT_EQ(S.P(2).y, 75);
    }
    {
        // Width 0 first becomes 1 (x2 = 21), and then dx 5 gives 26.
        Shape S(tvRetangulo, 0, {{20, 20}, {20, 40}});
        MoveBorda(S.R, 0, 0, true, 0, 5, haMeioDir);
        EXPECT_EQ(S.P(1).x, 26) << "a zero-width box first gets width 1";
    }
}

// Values beyond the range give an end value (150 gives 10, and both 0 and -50 give 90). An empty
// range (7..7) in InterpolaEscala and a = c in InterpolaLinear both give 0.
TEST(ShapeGeometryTest, Interpolation) {
    EXPECT_EQ(InterpolaEscala(150, 10, 100, 90, 0), 10);
    EXPECT_EQ(InterpolaEscala(0, 10, 100, 90, 0), 90);
    EXPECT_EQ(InterpolaEscala(-50, 10, 100, 90, 0), 90);
    EXPECT_EQ(InterpolaEscala(5, 10, 7, 90, 7), 0) << "min = max";
    EXPECT_EQ(InterpolaLinear(0, 10, 100, 60, 50), 35);
    EXPECT_EQ(InterpolaLinear(5, 10, 5, 60, 50), 0) << "a = c";
}

} // namespace

namespace {

// A file may hold any double as the depth point; the depth that is drawn and hit stays
// within what the editor itself can give (0..100), and a missing or senseless one is 30.
TEST(ShapeGeometryTest, TheDepthFromAFileIsBounded) {
    struct Case {
        double Stored, Depth;
    };
    const double Inf = std::numeric_limits<double>::infinity();
    const Case Cases[] = {{50, 50},        {100, 100}, {150, 100}, {1e300, 100}, {Inf, 100},
                          {0, 30},         {-Inf, 30}, {-5, 30},   {std::nan(""), 30}};
    // Cube, cylinder and gradient rectangle must all apply the same bounds to the depth.
    for (const std::int32_t Tipo : {tvCubo, tvCilindro, tvRetanguloGradiente}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::to_string(Tipo) + " " + std::to_string(C.Stored));
            // The constructor writes point 2 through PoePonto, which clamps into 0..100, so
            // GravaPonto then overwrites it with the raw value, such as infinity or NaN.
            Shape S(Tipo, 0, {{10, 10}, {50, 30}, {0, 30}});
            GravaPonto(S.R, 2, {0, C.Stored}); // as a file holds it: not clamped
            EXPECT_EQ(ProfundidadeDoObjeto(S.R), C.Depth);
        }
    }
}

} // namespace
