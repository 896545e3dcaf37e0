// The attribute dialog from the editor's main form: a double-click on a drawn shape opens it,
// OK writes the shape and the association grid and marks the document modified, Cancel
// changes nothing.
#include "apps/panorel/panorel1.h"

#include "data/grid/GEX.h"
#include "editor2d/atributos/AObjPropy1.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/StringList.h"
#include "tests/apps/panorel/PanorelFixture.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace ZentTest;

class AtributosTest : public PanorelFixture {
protected:
    // A rectangle drawn with the palette's rectangle tool, as the user draws it.
    void DesenhaRetangulo(double x1, double y1, double x2, double y2) {
        // Tool 5 is chosen on the form directly rather than by a click on the palette. The pump
        // lets the choice take effect before the mouse reaches the canvas. The first click fixes a
        // corner and the second ends the shape; for (10, 40, 30, 60) the rectangle's middle is
        // (20, 50), where the tests double-click.
        Form->Mulfig1DepoisSeleciona(5);
        PumpEvents();
        // Each click is preceded by a move, so the canvas sees the pointer at the point before the
        // button goes down.
        MouseMove(*C, Px(x1), Py(y1));
        MouseClick(*C, Px(x1), Py(y1));
        MouseMove(*C, Px(x2), Py(y2));
        MouseClick(*C, Px(x2), Py(y2));
        PumpEvents();
    }

    // Runs Action inside the dialog's modal loop once it is up; true when it ran.
    void QuandoAberto(std::function<void(TF_ObjvAtributosPropy1&)> Action) {
        // The timer ticks every 5 ms. Each tick looks the dialog up by component name and returns
        // until it exists, is active and its name edit has the focus, so that what Action types
        // reaches that edit.
        auto* Tick = new TTimer(Form.get());
        Tick->SetInterval(5);
        Tick->OnTimer = [this, Tick, Action](TObject*) {
            auto* D = dynamic_cast<TF_ObjvAtributosPropy1*>(Form->FindComponent("F_ObjvAtributosPropy1"));
            if (!D || !D->Active() || !D->ENome->Focused())
                return;
            // The timer is disabled before Action runs, because Action pumps events itself and a
            // later tick would otherwise run Action a second time.
            Tick->SetEnabled(false);
            Aberto = true;
            Action(*D);
            // An ASSERT failing inside Action returns from it early and may leave the dialog up;
            // closing it lets the test go on instead of hanging.
            if (testing::Test::HasFatalFailure())
                D->Close();
        };
    }

    // Set by the timer once the dialog was found, so the tests can tell a dialog that opened and
    // closed from one that never opened.
    bool Aberto = false;
};

TEST_F(AtributosTest, ADoubleClickOnAShapeEditsItAndMarksTheDocumentModified) {
    DesenhaRetangulo(10, 40, 30, 60);
    ASSERT_EQ(C->NumeroDeObjetos(), 1);
    const AnsiString Nome = TextoDoObjeto(*C->PegaObjeto(0));
    ASSERT_FALSE(Nome.empty());
    // Drawing alone leaves the document unmodified, so the true expected later comes from the
    // dialog's OK.
    EXPECT_FALSE(Form->Modificado());
    AnsiString Visto;
    QuandoAberto([&](TF_ObjvAtributosPropy1& F) {
        Visto = F.ENome->Text();
        F.ENome->SelectAll();
        TypeText("tanque");
        // The click at (4, 8) on the line combo is what gives the style 5 checked below.
        MouseClick(*F.CLinha, 4, 8);
        F.EPropriedadeCorFundo->SetFocus();
        TypeText("Valor");
        // Button2 acts as OK, as the expectations after the dialog closes show.
        MouseClick(*F.Button2, 10, 10);
    });
    // The timer is armed before this double-click because the dialog runs its own loop once it
    // opens.
    MouseDoubleClick(*C, Px(20), Py(50));
    // Waits for both the action having run and the dialog being gone from the form; false means it
    // never opened or never closed.
    ASSERT_TRUE(PumpUntil([&] { return Aberto && !Form->FindComponent("F_ObjvAtributosPropy1"); }));
    PumpEvents();
    EXPECT_EQ(Visto, Nome);
    EXPECT_EQ(TextoDoObjeto(*C->PegaObjeto(0)), "tanque");
    EXPECT_EQ(C->PegaObjeto(0)->EstiloLinha, 5);
    EXPECT_TRUE(Form->Modificado());
    // OK turned the text typed in the background colour field into association row 1: column 0
    // names the renamed shape's CorPreenchimento, and column 2 holds the typed value.
    EXPECT_EQ(Form->gassociacoes1->Cells(0, 1), "tanque.CorPreenchimento");
    EXPECT_EQ(Form->gassociacoes1->Cells(2, 1), "Valor");
    // The list of names may update after the dialog is gone, so it is polled.
    ASSERT_TRUE(PumpUntil([&] { return Form->Lista1->Items().IndexOf("tanque") >= 0; }))
        << "the list of names shows the new name";
}

TEST_F(AtributosTest, CancelLeavesTheShapeAndTheDocumentUnmodified) {
    DesenhaRetangulo(10, 40, 30, 60);
    const AnsiString Nome = TextoDoObjeto(*C->PegaObjeto(0));
    const int Estilo = C->PegaObjeto(0)->EstiloLinha;
    QuandoAberto([&](TF_ObjvAtributosPropy1& F) {
        F.ENome->SelectAll();
        TypeText("outro");
        MouseClick(*F.CLinha, 4, 8);
        // Escape closes the dialog after its name and line style controls were already changed,
        // and nothing of that is written back.
        KeyClick(VK_ESCAPE);
    });
    MouseDoubleClick(*C, Px(20), Py(50));
    ASSERT_TRUE(PumpUntil([&] { return Aberto && !Form->FindComponent("F_ObjvAtributosPropy1"); }));
    EXPECT_EQ(TextoDoObjeto(*C->PegaObjeto(0)), Nome);
    EXPECT_EQ(C->PegaObjeto(0)->EstiloLinha, Estilo);
    EXPECT_FALSE(Form->Modificado());
    // The association grid gets no row on Cancel.
    EXPECT_EQ(Form->gassociacoes1->Cells(0, 1), "");
}

} // namespace
