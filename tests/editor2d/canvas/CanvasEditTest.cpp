// Editing the canvas with real mouse and key events on the offscreen platform: drawing with
// a tool, polygons closed by a double-click, cycling through overlapping shapes, the rubber
// outline on the backing store, connectors between block ports and the Delete key.
#include "editor2d/canvas/AObjPropy.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ZentTest;

// Each test gets a shown form holding a 100 by 100 canvas, where one pixel is one percent, so
// mouse coordinates double as drawing coordinates. Every event handler appends a tag to the shared
// Log, so tests can check the order in which the canvas raises them, and Atitude keeps the last
// record passed to OnAtitudeDoObjetoVetorial. Shapes come in either through Add, which fills the
// template and appends it, or through Tool, which arms drawing so that real mouse presses build
// the shape. Points then reads a shape back as coordinate pairs, so a whole outline can be
// compared in one check.
class CanvasEditTest : public testing::Test {
protected:
    void SetUp() override {
        // The form owns the canvas and the other controls, so resetting this pointer destroys them
        // all together.
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 200, 200);
        C = new TObjPropy(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(0, 0, 100, 100); // 1 pixel = 1 percent
        // With a grid step of 1, a click at pixel (40, 30) lands as point (40, 30), which every
        // point list in these tests relies on.
        C->GradeX = C->GradeY = 1;
        C->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("mousedown"); };
        C->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("mouseup"); };
        C->OnFocou = [&](TObject*, int I) { Log.push_back("focou " + std::to_string(I)); };
        // The record pointer is null when the canvas reports that no record is active; the log
        // then reads "atitude nil".
        C->OnAtitudeDoObjetoVetorial = [&](TObject*, TObjetoVetorial* O, void*, void*, int&) {
            Log.push_back(O ? "atitude" : "atitude nil");
            Atitude = O;
        };
        C->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { Log.push_back("keydown"); };
        ASSERT_TRUE(ShowAndActivate(*Form));
        // Both sizes must match the 100-pixel bounds once the form is shown; otherwise the
        // pixel-to-percent mapping the tests assume does not hold.
        ASSERT_EQ(C->Largura, 100);
        ASSERT_EQ(C->Altura, 100);
    }

    // Only the first two points of the template are written. The return value is the new shape's
    // index, taken as the last one, e.g. 0 for the first Add and 1 for the second.
    int Add(int Tipo, int SubTipo, TPontoVetorial A, TPontoVetorial B) {
        TObjetoVetorial& T = C->Template();
        T.Tipo = Tipo;
        T.SubTipo = SubTipo;
        PoePonto(0, T, 0, 0, A.x, A.y);
        PoePonto(1, T, 0, 0, B.x, B.y);
        C->AdicionaObjeto();
        return C->NumeroDeObjetos() - 1;
    }

    // Only the template's kind is set here. Whatever points the template still holds are left for
    // the canvas's drawing mode to replace.
    void Tool(int Tipo, int SubTipo) {
        C->Template().Tipo = Tipo;
        C->Template().SubTipo = SubTipo;
        C->SetDesenhando(true);
    }

    // Each point is read through LePonto and copied, so later edits to the shape do not change the
    // returned list.
    std::vector<std::pair<double, double>> Points(int I) {
        std::vector<std::pair<double, double>> Out;
        const TObjetoVetorial& O = *C->PegaObjeto(I);
        for (int k = 0; k < O.NumPontos; ++k)
            Out.emplace_back(LePonto(O, k).x, LePonto(O, k).y);
        return Out;
    }

    std::unique_ptr<TForm> Form;
    TObjPropy* C = nullptr;
    std::vector<std::string> Log;
    TObjetoVetorial* Atitude = nullptr;
};

TEST_F(CanvasEditTest, TheRectangleToolTakesTwoPressesAndTurnsItselfOff) {
    Tool(tvRetangulo, 0);
    MouseClick(*C, 10, 10);
    MouseMove(*C, 40, 30);
    MousePress(*C, 40, 30);
    ASSERT_EQ(C->NumeroDeObjetos(), 1);
    // The second press itself completes the rectangle, with no release needed, and switches the
    // tool off.
    EXPECT_EQ(Points(0), (std::vector<std::pair<double, double>>{{10, 10}, {40, 30}}));
    EXPECT_FALSE(C->Desenhando());
    EXPECT_EQ(Atitude, C->PegaObjeto(0));
    EXPECT_EQ(Log.back(), "atitude");
    // The record is announced after OnMouseDown for that same press, so it comes second to last in
    // the log.
    EXPECT_EQ(Log[Log.size() - 2], "mousedown") << "OnMouseDown first, then the new record";
    // The release comes after the checks so that no press is left held when the test ends.
    MouseRelease(*C, 40, 30);
}

TEST_F(CanvasEditTest, APolygonEndsOnADoubleClickWithoutRepeatingItsLastPoint) {
    Tool(tvPoligono, stPoligono);
    MouseClick(*C, 10, 10);
    for (const TPoint P : {TPoint{50, 10}, TPoint{50, 50}}) {
        MouseMove(*C, P.X, P.Y);
        MouseClick(*C, P.X, P.Y);
    }
    MouseMove(*C, 10, 50);
    // The double-click's own point at (10, 50) is stored once, so the outline has four points, not
    // five.
    MouseDoubleClick(*C, 10, 50);
    ASSERT_EQ(C->NumeroDeObjetos(), 1);
    EXPECT_EQ(Points(0), (std::vector<std::pair<double, double>>{{10, 10}, {50, 10}, {50, 50}, {10, 50}}));
    EXPECT_FALSE(C->Desenhando());
    // Only one record is announced, and only when the polygon ends.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "atitude"), 1);
}

// The first click selects the shape under the mouse (the upper of two); further clicks
// without moving walk down through the shapes there and wrap to the top, whatever was
// focused or selected before.
TEST_F(CanvasEditTest, ClicksWithoutMovingWalkDownThroughOverlappingShapes) {
    struct Before {
        const char* Why;
        std::function<void()> Prepare;
    };
    const Before Cases[] = {
        {"the upper shape focused as the last one added", [] {}},
        {"another shape selected", [&] { MouseClick(*C, 90, 90); }},
        {"nothing focused", [&] { C->LimpaSelecao(); }},
    };
    for (const Before& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        C->LimpaObjetos();
        Add(tvRetangulo, 0, {10, 10}, {60, 60}); // A, below
        Add(tvRetangulo, 0, {30, 30}, {80, 80}); // B, above
        Add(tvRetangulo, 0, {85, 85}, {95, 95}); // elsewhere
        Case.Prepare();
        // The click at (40, 40) lies inside both A and B but not inside the third shape, so the
        // focus alternates 1, 0, 1, 0.
        for (const int Expected : {1, 0, 1, 0}) {
            MouseClick(*C, 40, 40);
            EXPECT_EQ(C->ShapeModel::Focused(), Expected);
            ASSERT_NE(C->Selecao(), nullptr);
            EXPECT_EQ(*C->Selecao(), std::vector<std::int32_t>{Expected}) << "only it is selected";
        }
    }
}

TEST_F(CanvasEditTest, ShiftAddsToTheSelectionAndAPlainClickReplacesIt) {
    Add(tvRetangulo, 0, {5, 5}, {20, 20});
    Add(tvRetangulo, 0, {40, 40}, {60, 60});
    Add(tvRetangulo, 0, {70, 70}, {90, 90});
    C->LimpaSelecao();
    MouseClick(*C, 10, 10);
    // With Shift held, the click adds shape 1 to the selection and shape 0 stays selected.
    MouseClick(*C, 50, 50, mbLeft, {ssShift});
    EXPECT_TRUE(C->EstaSelecionado(0));
    EXPECT_TRUE(C->EstaSelecionado(1));
    MouseClick(*C, 80, 80);
    EXPECT_FALSE(C->EstaSelecionado(0));
    EXPECT_FALSE(C->EstaSelecionado(1));
    EXPECT_TRUE(C->EstaSelecionado(2));
}

TEST_F(CanvasEditTest, TheRubberOutlineIsDrawnOnTheBackingStoreAndUndoneByTheNextMove) {
    Tool(tvRetangulo, 0);
    // (30, 10) lies on the top edge of the outline about to be drawn from (10, 10) to (60, 40).
    const TColor Before = Grab(*C).Pixel(30, 10);
    MouseClick(*C, 10, 10);
    MouseMove(*C, 60, 40);
    ASSERT_TRUE(PumpUntil([&] { return Grab(*C).Pixel(30, 10) != Before; }))
        << "the outline shows outside paint";
    // Moving to (20, 5) must erase the old outline first, including its bottom edge at y = 40.
    MouseMove(*C, 20, 5);
    EXPECT_TRUE(PumpUntil([&] { return Grab(*C).Pixel(30, 40) == Grab(*C).Pixel(30, 41) ||
                                       Grab(*C).Pixel(30, 40) == Before; }));
    // (45, 40) lay on the old bottom edge; once it is erased, it matches the plain pixel two rows
    // below.
    EXPECT_EQ(Grab(*C).Pixel(45, 40), Grab(*C).Pixel(45, 40 + 2)) << "the old bottom edge is gone";
    // The outline is only a rubber band: no shape exists until the second press.
    EXPECT_EQ(C->NumeroDeObjetos(), 0);
}

TEST_F(CanvasEditTest, AConnectorRunsFromAnOutputPortToAnInputPort) {
    const int A = Add(tvBloco, stBlocoGeral7, {10, 10}, {30, 30});
    const int B = Add(tvBloco, stBlocoGeral7, {60, 10}, {80, 30});
    C->PegaObjeto(A)->NumSaidas = 1;
    C->PegaObjeto(B)->NumEntradas = 1;
    C->LimpaSelecao();
    const TPontoVetorial Out = PontoDeConexao(*C->PegaObjeto(A), ldSaida, 0, 0, 0);
    const TPontoVetorial In = PontoDeConexao(*C->PegaObjeto(B), ldEntrada, 0, 0, 0);
    // Port points are cast to whole pixels so that the click falls on the port.
    MouseClick(*C, static_cast<int>(Out.x), static_cast<int>(Out.y));
    ASSERT_TRUE(C->Desenhando()) << "a press on an output port starts a connector";
    MouseMove(*C, static_cast<int>(In.x), static_cast<int>(In.y));
    MouseClick(*C, static_cast<int>(In.x), static_cast<int>(In.y));
    // The connector is appended after the two blocks, at index 2.
    ASSERT_EQ(C->NumeroDeObjetos(), 3);
    const TObjetoVetorial& K = *C->PegaObjeto(2);
    EXPECT_EQ(+K.Tipo, tvConector);
    EXPECT_EQ(+K.LigaInicio, A);
    EXPECT_EQ(+K.LadoInicio, ldSaida);
    EXPECT_EQ(+K.LigaFim, B);
    EXPECT_EQ(+K.LadoFim, ldEntrada);
    EXPECT_FALSE(C->Desenhando());
}

TEST_F(CanvasEditTest, TheDeleteKeyDeletesTheSelectionBeforeOnKeyDown) {
    Add(tvRetangulo, 0, {10, 10}, {30, 30});
    Add(tvRetangulo, 0, {50, 50}, {70, 70});
    C->LimpaSelecao();
    C->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return C->TWinControl::Focused(); }));
    MouseClick(*C, 20, 20);
    // Clearing the log keeps only what the Delete key raises: the record goes, then the focus goes
    // to -1, and OnKeyDown comes last.
    Log.clear();
    KeyClick(VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return C->NumeroDeObjetos() == 1; }));
    EXPECT_EQ(Log, (std::vector<std::string>{"atitude nil", "focou -1", "keydown"}));
}

TEST_F(CanvasEditTest, CancelamouseEndsTheRubberBandWithoutSelecting) {
    Add(tvRetangulo, 0, {10, 10}, {30, 30});
    C->LimpaSelecao();
    MousePress(*C, 5, 5);
    MouseMove(*C, 50, 50);
    // Setting the flag mid-band makes the canvas drop the band. The next move and release clear
    // the flag and select nothing.
    C->cancelamouse = true;
    MouseMove(*C, 60, 60);
    MouseRelease(*C, 60, 60);
    EXPECT_FALSE(C->cancelamouse);
    EXPECT_FALSE(C->EstaSelecionado(0));
}

TEST_F(CanvasEditTest, SwitchingAToolOffMidDrawingDropsItsPoints) {
    Tool(tvPoligono, stPoligono);
    MouseClick(*C, 10, 10);
    MouseMove(*C, 30, 10);
    MouseClick(*C, 30, 10);
    // The second polygon must not carry over the dropped points (10, 10) and (30, 10).
    C->SetDesenhando(false); // the main form does this on every repaint
    Tool(tvPoligono, stPoligono);
    MouseClick(*C, 50, 50);
    MouseMove(*C, 70, 50);
    MouseClick(*C, 70, 50);
    MouseMove(*C, 70, 70);
    MouseDoubleClick(*C, 70, 70);
    ASSERT_EQ(C->NumeroDeObjetos(), 1);
    EXPECT_EQ(Points(0), (std::vector<std::pair<double, double>>{{50, 50}, {70, 50}, {70, 70}}));
}

// A Shift rubber band asks before it pulls the shapes together; the question is in the
// suite's Windows-1252 texts (a plain UTF-8 literal showed "espaÃ§o" and "CONFIRMAÃ‡ÃƒO").
TEST_F(CanvasEditTest, AShiftRubberBandAsksInPortugueseBeforeItRemovesSpace) {
    Add(tvRetangulo, 0, {40, 40}, {60, 60});
    C->LimpaSelecao();
    // No comes first so the shape is still in place for the Yes round; each round expects exactly
    // one question.
    for (const int Answer : {IDNO, IDYES}) {
        SCOPED_TRACE(Answer == IDYES ? "yes" : "no");
        ScriptedDialogs Dialogs;
        Dialogs.Answer(Answer);
        MousePress(*C, 20, 5, mbLeft, TShiftState{ssShift});
        MouseMove(*C, 25, 10, TShiftState{ssShift});
        MouseMove(*C, 30, 15, TShiftState{ssShift});
        MouseRelease(*C, 30, 15, mbLeft, TShiftState{ssShift});
        ASSERT_EQ(Dialogs.Requests().size(), 1u);
        const TMessageBoxRequest& Q = Dialogs.Requests()[0].Request;
        EXPECT_EQ(Q.Text, "Deseja mesmo eliminar espa\xE7o?");
        EXPECT_EQ(Q.Caption, "CONFIRMA\xC7\xC3O");
        // The flags must be exactly Yes/No with the question icon, nothing more.
        EXPECT_EQ(Q.Flags, static_cast<std::uint32_t>(MB_YESNO | MB_ICONQUESTION));
        if (Answer == IDNO)
            EXPECT_EQ(Points(0), (std::vector<std::pair<double, double>>{{40, 40}, {60, 60}})) << "No moves nothing";
    }
    // Yes: every point right of the band's left edge moves left by its width, every point
    // below its top up by its height.
    EXPECT_EQ(Points(0), (std::vector<std::pair<double, double>>{{30, 30}, {50, 50}}));
}

} // namespace
