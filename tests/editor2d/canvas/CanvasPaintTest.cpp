// What the canvas draws: the pixel mapping, the grid, the paint sequence and its hook, scales,
// text values, connector dots, the run-time view, and shapes a file can make hostile.
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/drawing/AMGB.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds one shape through the model's template: type and subtype, the points in the order given
// from index 0, and a text only when one is passed. The index returned is the last object's, which
// every test here treats as the new shape.
int Add(ShapeModel& M, int Tipo, int SubTipo, std::initializer_list<TPontoVetorial> Pontos,
        std::string_view Texto = {}) {
    TObjetoVetorial& T = M.Template();
    T.Tipo = Tipo;
    T.SubTipo = SubTipo;
    int I = 0;
    for (const TPontoVetorial P : Pontos)
        PoePonto(I++, T, 0, 0, P.x, P.y);
    if (!Texto.empty())
        DefineTextoDoObjeto(T, Texto);
    M.AdicionaObjeto();
    return M.NumeroDeObjetos() - 1;
}

TEST(CanvasPaintTest, PercentPointsMapToPixelsByLarguraAlturaAndZoom) {
    TObjPropy C(nullptr);
    C.Largura = 600;
    C.Altura = 300;
    Add(C, tvRetangulo, 0, {{10, 10}, {50, 40}});
    C.LimpaSelecao();
    // With Largura 600 and Altura 300 a percent is 6 pixels across and 3 down, so the corner (10,
    // 10) lands on (60, 30) and (50, 40) on (300, 120); zoom 200 doubles each. The grid is
    // detected through LineTo calls, since the rectangle itself comes as a single Rectangle call.
    struct Row { double Zoom; std::vector<int> Rect; bool Grid; const char* Why; };
    const Row Rows[] = {
        {100, {60, 30, 300, 120}, true, "zoom 100: the factor is skipped and the grid shows"},
        {200, {120, 60, 600, 240}, false, "zoom 200: doubled, no grid"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        C.SetZoom(R.Zoom);
        TRecordingCanvas Rec(700, 400);
        C.Pinta(Rec);
        const auto Rects = Rec.CallsNamed("Rectangle");
        ASSERT_EQ(Rects.size(), 1u);
        EXPECT_EQ(Rects[0].Args, R.Rect);
        EXPECT_EQ(!Rec.CallsNamed("LineTo").empty(), R.Grid);
    }
    C.SetZoom(0);
    EXPECT_EQ(C.Zoom(), 1.0);
}

TEST(CanvasPaintTest, GridLinesEveryTwoGridStepsInTheShadedBackground) {
    TObjPropy C(nullptr);
    C.SetBounds(0, 0, 617, 100);
    C.Largura = 617;
    C.Altura = 100;
    C.GradeX = 1;
    C.GradeY = 50;
    TRecordingCanvas Rec(617, 100);
    C.Pinta(Rec);
    // Vertical grid lines are the MoveTo calls that start on the top edge (y 0) away from the left
    // edge. With GradeX 1 they fall every 2 percent: 617 × 0.02 = 12.34 gives pixel 12 and 617 ×
    // 0.04 = 24.68 gives 25, so the pixel is rounded, not truncated.
    std::vector<int> Xs;
    for (const TCanvasCall& Call : Rec.CallsNamed("MoveTo"))
        if (Call.Args[1] == 0 && Call.Args[0] != 0)
            Xs.push_back(Call.Args[0]);
    ASSERT_GE(Xs.size(), 40u);
    EXPECT_EQ(Xs[0], 12); // 2 percent of 617
    EXPECT_EQ(Xs[1], 25);
    EXPECT_LT(Xs.back(), 617) << "no line is drawn past the control";
    // The grid pen is the control's colour with 17 taken from each channel through SomaCor.
    EXPECT_EQ(Rec.CallsNamed("LineTo")[0].PenColor, SomaCor(C.Color(), -17, -17, -17));
}

TEST(CanvasPaintTest, PaintFiresItsEventsAndTheAssociationHookInOrder) {
    TObjPropy C(nullptr);
    Add(C, tvRetangulo, 0, {{10, 10}, {20, 20}});
    Add(C, tvElipse, 0, {{30, 30}, {40, 50}});
    // The log keeps the handlers in the order Pinta calls them. The pixel boxes imply a 640 by 480
    // mapping when Largura and Altura are left alone: 10 percent is 64 across and 48 down, so the
    // first shape gives (64, 48, 128, 96) and the ellipse (192, 144, 256, 240), both with action
    // 1.
    std::vector<std::string> Log;
    C.OnAntesDesenha = [&](TObject*) { Log.push_back("antes"); };
    C.OnAplicaAssociacoes = [&](TObjPropy& P) {
        Log.push_back("associacoes");
        P.PegaObjeto(0)->CorLinha = 0x0000FF; // what the evaluator does before the shapes draw
    };
    C.OnDesenhaObjetoVetorial = [&](TObject*, int acao, void* o, void*, void*, int x1, int y1, int x2,
                                    int y2, TCanvas*, int&) {
        Log.push_back("objeto " + std::to_string(acao) + " " + std::to_string(x1) + "," +
                      std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2));
        EXPECT_NE(o, nullptr);
    };
    C.OnDepoisDesenha = [&](TObject*) { Log.push_back("depois"); };
    TRecordingCanvas Rec(700, 500);
    C.Pinta(Rec);
    EXPECT_EQ(Log, (std::vector<std::string>{"antes", "associacoes", "objeto 1 64,48,128,96",
                                             "objeto 1 192,144,256,240", "depois"}));
    // The pen colour set inside the association hook reaches the drawn rectangle, so the hook runs
    // before the shapes are painted and its changes are used by that same paint.
    EXPECT_EQ(Rec.CallsNamed("Rectangle").at(0).PenColor, TColor(0x0000FF));
}

TEST(CanvasPaintTest, ALeftScaleShowsElevenLabelsAndNineMinorTicksBetweenNeighbours) {
    TObjPropy C(nullptr);
    C.Largura = C.Altura = 400;
    // At 400 by 400 the scale's box runs down from pixel 40 to 360, 320 pixels. With this text the
    // labels go from 100 to 0 in ten steps 32 pixels apart, which puts the first two majors at y
    // 40 and 72.
    Add(C, tvEscala, 0, {{10, 10}, {30, 90}}, "escala1|100|0|10|10");
    C.LimpaSelecao();
    TRecordingCanvas Rec(400, 400);
    C.DesenhaTudo(Rec);
    std::vector<std::string> Labels;
    std::vector<int> Ys;
    for (const TCanvasCall& T : Rec.CallsNamed("TextOut")) {
        Labels.push_back(T.Text);
        Ys.push_back(T.Args[1]);
    }
    EXPECT_EQ(Labels, (std::vector<std::string>{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}));
    EXPECT_TRUE(std::is_sorted(Ys.begin(), Ys.end())) << "100 at the top, 0 at the bottom";
    // Ticks between the first two majors (y 40 and 72): lengths from the MoveTo/LineTo pairs.
    const auto& Calls = Rec.Calls();
    std::set<int> Minor;
    int Middle = -1;
    // A tick is a MoveTo followed at once by a LineTo, its length the horizontal distance between
    // them. Nine minor ticks split the 32 pixels into ten parts of 3.2, so the fifth sits at 40 +
    // 16 = 56.
    for (std::size_t i = 0; i + 1 < Calls.size(); ++i)
        if (Calls[i].Name == "MoveTo" && Calls[i + 1].Name == "LineTo") {
            const int y = Calls[i].Args[1], len = Calls[i + 1].Args[0] - Calls[i].Args[0];
            if (y > 40 && y < 72) {
                Minor.insert(y);
                if (len == 9) // 0.6 x 15
                    Middle = y;
                else
                    EXPECT_EQ(len, 6) << "0.4 x 15 at y " << y;
            }
        }
    EXPECT_EQ(Minor.size(), 9u);
    EXPECT_EQ(Middle, 56) << "the fifth minor tick is the longer one";
}

TEST(CanvasPaintTest, FormataValorFormatsNumbersDatesAndRejectsWhatDoesNotFit) {
    struct Row { const char* Valor; const char* Formato; const char* Esperado; const char* Why; };
    const Row Rows[] = {
        {"3.14159", "0.1", "3.1", "the dialog's 0.1 becomes %0.1f"},
        {"0", "0...", "", "0... hides a zero"},
        {"5", "0...0.2", "5.00", "0... is removed from the rest"},
        {"0", "dd/mm/yyyy", "", "a date format shows nothing for 0"},
        {"abc", "0.1", "abc", "not a number: unchanged"},
        {"  ", "0.1", "", "an empty value"},
        {"0.5", "%0.0f%%", "50%", "%% multiplies by 100"},
        {"12", "%s%n%p", "", "what does not fit one number is refused, never handed to printf"},
        {"12", "%d", "12", "an integer format takes the value read as an integer"},
    };
    // Each row passes one value and one format through FormataValor. Dialog short forms, date
    // patterns and printf-style specifiers are all accepted, but a format that is not a single
    // number conversion must give an empty string.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(FormataValor(R.Valor, R.Formato), R.Esperado);
    }
}

TEST(CanvasPaintTest, ConnectorDotsAreWhiteOnTheRightSideAndGreenOnTheWrongOne) {
    TObjPropy C(nullptr);
    C.Largura = C.Altura = 200;
    // A has one output; B has one input and one output, so either side of B can take the
    // connector's end. The connector starts glued to A's output port 0 in every row.
    const int A = Add(C, tvBloco, stBlocoGeral7, {{10, 10}, {30, 30}});
    const int B = Add(C, tvBloco, stBlocoGeral7, {{60, 10}, {80, 30}});
    C.PegaObjeto(A)->NumSaidas = 1;
    C.PegaObjeto(B)->NumEntradas = 1;
    C.PegaObjeto(B)->NumSaidas = 1;
    struct Row { int LadoFim; TColor End; const char* Why; };
    for (const Row& R : {Row{ldEntrada, clWhite, "output to input"}, Row{ldSaida, TColor(0x008000), "end on an output"}}) {
        SCOPED_TRACE(R.Why);
        // Deletes the previous row's connector, so each row starts with just the two blocks and
        // the new connector lands at index 2.
        while (C.NumeroDeObjetos() > 2)
            C.ApagaObjeto(2);
        // The connector's own points are replaced by the glue when it is drawn: point 0 starts at
        // (0, 0) and after DesenhaTudo has x 30, A's right edge.
        const int K = Add(C, tvConector, stConector, {{0, 0}, {1, 1}});
        TObjetoVetorial& O = *C.PegaObjeto(K);
        O.LigaInicio = A; O.PortaInicio = 0; O.LadoInicio = ldSaida;
        O.LigaFim = B; O.PortaFim = 0; O.LadoFim = R.LadoFim;
        C.LimpaSelecao();
        TRecordingCanvas Rec(200, 200);
        C.DesenhaTudo(Rec);
        // Exactly two ellipses, one dot per end. The start, on an output, is white; the end is
        // white on an input and green when glued to an output.
        const auto Dots = Rec.CallsNamed("Ellipse");
        ASSERT_EQ(Dots.size(), 2u);
        EXPECT_EQ(Dots[0].BrushColor, clWhite);
        EXPECT_EQ(Dots[1].BrushColor, R.End);
        // Glued: the first point sits on A's output port.
        EXPECT_EQ(LePonto(O, 0).x, 30);
    }
}

TEST(CanvasPaintTest, AHiddenShapeShowsInTheEditorAndNotInTheRunTimeView) {
    TObjPropy C(nullptr);
    Add(C, tvRetangulo, 0, {{10, 10}, {20, 20}});
    // Visivel is a text field. With "0" the shape is still drawn in the editor and left out only
    // in the run-time view set by SetVisaoDeExecucao.
    C.PegaObjeto(0)->Visivel = "0";
    C.LimpaSelecao();
    for (const bool Execucao : {false, true}) {
        SCOPED_TRACE(Execucao ? "run-time view" : "editor");
        C.SetVisaoDeExecucao(Execucao);
        TRecordingCanvas Rec(700, 500);
        C.DesenhaTudo(Rec);
        EXPECT_EQ(Rec.CallsNamed("Rectangle").size(), Execucao ? 0u : 1u);
    }
}

TEST(CanvasPaintTest, HostileShapesNeitherCrashNorHangAPaint) {
    constexpr double Huge = 1e300, NaN = std::numeric_limits<double>::quiet_NaN();
    struct Row { int Tipo, SubTipo; std::vector<TPontoVetorial> P; const char* Texto; const char* Why;
                 void (*Mexe)(TObjetoVetorial&); };
    // Each row is a malformed shape as a file could hold it: links past the object list, scales
    // with zero, huge or unreadable fields, a format made of printf specifiers, zero-size boxes,
    // NaN or huge coordinates and enormous counts. A row passes when every paint returns and
    // records at least one call.
    const Row Rows[] = {
        {tvConector, stConector, {{1, 1}, {5, 5}}, "", "stale links past the list",
         [](TObjetoVetorial& O) { O.LigaInicio = 99; O.PortaInicio = 0; O.LigaFim = 1 << 30; O.PortaFim = 3; }},
        {tvEscala, 0, {{10, 10}, {40, 90}}, "e|100|0|0|0", "a scale with 0 divisions", nullptr},
        {tvEscala, 0, {{10, 10}, {40, 90}}, "e|100|0|999999999|999999999", "a scale with a billion divisions", nullptr},
        {tvEscala, 0, {{10, 10}, {40, 90}}, "e|x|y|z|w|q|r|Arial,abc", "a scale of unreadable fields", nullptr},
        {tvTexto, 0, {{10, 10}, {40, 20}}, "t|12|Centro|Arial,8,BI|%s%s%s%n", "a printf attack as format", nullptr},
        {tvRetangulo, 0, {{10, 10}, {10, 10}}, "", "a zero-size rectangle", nullptr},
        {tvElipse, 0, {{50, 50}, {50, 50}}, "", "a zero-size gradient ellipse",
         [](TObjetoVetorial& O) { O.Gradiente = 1; }},
        {tvElipse, 0, {{0, 0}, {1, 1}}, "", "a gradient ellipse with huge coordinates",
         [](TObjetoVetorial& O) { O.Gradiente = 1; GravaPonto(O, 1, {Huge, Huge}); }},
        {tvPoligono, stPoligono, {{0, 0}, {1, 1}, {2, 0}}, "", "a gradient polygon through NaN and huge",
         [](TObjetoVetorial& O) { O.Gradiente = 1; GravaPonto(O, 1, {NaN, -Huge}); GravaPonto(O, 2, {Huge, 3}); }},
        {tvRetangulo3D, 0, {{10, 10}, {30, 30}}, "", "a 3D frame with a billion rings",
         [](TObjetoVetorial& O) { O.Espessura = 1000000000; }},
        {tvBloco, stBlocoGeral7, {{10, 10}, {10, 10}}, "", "a flat block with many ports",
         [](TObjetoVetorial& O) { O.NumEntradas = 1000; O.NumSaidas = 1000; }},
        {tvCubo, 0, {{10, 10}, {30, 30}}, "", "a cube deeper than its box",
         [](TObjetoVetorial& O) { GravaPonto(O, 2, {0, 1e9}); }},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TObjPropy C(nullptr);
        // The shape is added with no points and its points are then set by GravaPonto, so NaN and
        // 1e300 reach the shape without passing through PoePonto.
        const int I = Add(C, R.Tipo, R.SubTipo, {}, R.Texto);
        TObjetoVetorial& O = *C.PegaObjeto(I);
        DefineNumPontos(O, static_cast<int>(R.P.size()));
        for (std::size_t k = 0; k < R.P.size(); ++k)
            GravaPonto(O, static_cast<int>(k), R.P[k]);
        if (R.Mexe)
            R.Mexe(O);
        // A zoom of 1e12 pushes even ordinary coordinates far past the range of an int pixel.
        for (const double Zoom : {100.0, 400.0, 1e12}) {
            C.SetZoom(Zoom);
            TRecordingCanvas Rec(300, 300);
            C.Pinta(Rec); // the shape is selected, so its marks are drawn too
            EXPECT_FALSE(Rec.Calls().empty());
        }
    }
}

} // namespace
